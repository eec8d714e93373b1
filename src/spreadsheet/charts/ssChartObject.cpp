// The chart as a sheet drawing: its anchor and identity, copies onto other
// sheets, and the upkeep of the references it reads when sheets are renamed,
// rows move or number formats are replaced.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartLegend.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartPresentation.h"
#include "spreadsheet/charts/ssChartTextMetrics.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/model/references/SheetDependency.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include "common/base/HxException.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssCharting");

// An absolute anchor has no cell to follow, and From stays null when a part gave no usable cell.
// In both cases row shifts pass the anchor by.
bool AnchorHasCell(const TssDrawingAnchor& anchor)
{
    return anchor.Kind != TssAnchorKind::Absolute && !anchor.From.IsNull();
}

} // namespace

void TssChart::SetAnchor(const TssDrawingAnchor& anchor)
{
    m_anchor = anchor;
    // The old layout was made for the old anchor, so it has to be built again.
    m_state = TssChartState::NeedsLayout;
}

void TssChart::SetTitle(std::unique_ptr<TssTitle> title)
{
    m_title = std::move(title);
}

bool TssChart::ReferencesArea(TssSheet* changedSheet, const TssRect& band) const
{
    if (AnchorHasCell(m_anchor) && m_sheet) {
        TSheetDependency cell;
        // The anchor cell is dressed up as a one-cell dependency, so the row-shift rules for
        // references decide whether it is touched.
        cell.InitCell(m_sheet->Name(), m_anchor.From, true, true);
        if (changedSheet && DependencyAffectedByRowShift(changedSheet->Name(), band, cell))
            return true;
    }
    if (m_title && m_title->Text().IsAffectedByRowShift(changedSheet, band))
        return true;
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            if (group->IsAffectedByRowShift(changedSheet, band))
                return true;
    return false;
}

bool TssChart::ShiftReferences(TssSheet* changedSheet, const TssRect& band, int rowDelta)
{
    if (AnchorHasCell(m_anchor) && m_sheet && changedSheet) {
        TSheetDependency cell;
        cell.InitCell(m_sheet->Name(), m_anchor.From, true, true);
        // If the shift leaves the cell invalid, the chart keeps its present anchor instead of
        // moving to a cell that no longer exists.
        if (ShiftDependencyRows(changedSheet->Name(), band, rowDelta, cell) && cell.IsValid())
            MoveDrawingAnchor(m_anchor, cell.Range.TopLeft);
    }
    if (m_title)
        m_title->Text().ShiftRows(changedSheet, band, rowDelta);
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            group->ShiftRows(changedSheet, band, rowDelta);
    // The result does not tell whether anything moved; ReferencesArea answers that beforehand.
    return true;
}

std::shared_ptr<ISheetChart> TssChart::CloneToSheet(TssSheet* target, const TNumberFormatMap* map) const
{
    HX_ASSERT(target != nullptr && target->ClassName() == QLatin1String("TssSheet"), kModule, __LINE__);
    auto copy = std::make_shared<TssChart>(target);
    // Must be set before the Assign and Clone calls below, since MapClonedObject asserts that a
    // clone is under way. It points at the caller's map, so it is reset on success and on failure
    // alike.
    copy->m_cloneMap = map;
    try {
        copy->m_anchor = m_anchor;
        copy->m_name = m_name;
        copy->m_zOrder = m_zOrder;
        copy->m_displayBlanksAs = m_displayBlanksAs;
        copy->m_plotVisibleOnly = m_plotVisibleOnly;
        copy->m_titleDeleted = m_titleDeleted;
        copy->m_style = m_style;
        copy->m_version = m_version;
        copy->m_themeColors = m_themeColors;
        copy->m_namingHook = m_namingHook;
        if (const TssChartPlotArea* plotArea = PlotArea())
            copy->PlotArea()->Assign(*plotArea);
        // Plot area, chart area, legend and title are deep copies that belong to the new chart.
        // The presentation is not copied here; Presentation() makes one when first asked.
        copy->m_chartArea->Assign(m_chartArea.get());
        if (m_legend)
            copy->m_legend = m_legend->Clone(copy.get());
        if (m_title) {
            copy->m_title = std::make_unique<TssTitle>(copy.get());
            copy->m_title->Assign(*m_title);
        }
    } catch (...) {
        copy->m_cloneMap.reset();
        throw;
    }
    copy->m_cloneMap.reset();
    copy->m_state = TssChartState::NeedsLayout;
    return copy;
}

// Translates a number format while a chart is being cloned. The optional has three states: no
// value means no clone is running, a null map means the copy shares the source's formats, and a
// real map gives the replacement.
TNumberFormat* TssChart::MapClonedObject(const TNumberFormat* source) const
{
    HX_ASSERT(m_cloneMap.has_value(), kModule, __LINE__);
    if (!source)
        return nullptr;
    const TNumberFormatMap* map = *m_cloneMap;
    if (!map)
        return const_cast<TNumberFormat*>(source);
    const auto found = map->find(source);
    // A format absent from the map breaks the caller's side of the bargain: the map has to cover
    // each format the chart uses.
    HX_ASSERT(found != map->end(), kModule, __LINE__);
    return found->second;
}

void TssChart::RenameSheetReferences(const QString& oldName, const QString& newName)
{
    // Sheet names are compared without case, so renaming "Data" to "DATA" leaves the references as
    // they are.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0)
        return;
    if (m_title)
        m_title->RenameSheet(oldName, newName);
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            group->RenameSheet(oldName, newName);
}

void TssChart::ReplaceNumberFormat(const TNumberFormat* oldFormat, TNumberFormat* newFormat)
{
    // Axes keep no number format of their own yet; groups pass the pair to their labels and series.
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            group->ReplaceNumberFormat(const_cast<TNumberFormat*>(oldFormat), newFormat);
}

bool TssChart::IsChartAreaTransparent() const
{
    TssShapeFillStyle* fill = m_chartArea->Fill();
    // No fill at all counts as transparent.
    return !fill || fill->IsTransparent();
}

int TssChart::GetTextMargin() const
{
    // The margin is 4 pixels at zoom 1 and 6 at zoom 1.5; at 0.9 the 3.6 rounds back to 4.
    return int(std::lround(4.0 * m_zoom));
}

QSizeF TssChart::MeasureText(const QString& text, const TssChartFont* font, std::int32_t defaultSize,
                             const QSizeF& limit) const
{
    return MeasureText(text, font, defaultSize, limit, ScreenChartTextMetrics());
}

QSizeF TssChart::MeasureText(const QString& text, const TssChartFont* font, std::int32_t defaultSize,
                             const QSizeF& limit, const IssChartTextMetrics& metrics) const
{
    const TssChartFont fallback(defaultSize);
    // A limit of no width leaves the text on its own lines.
    const double width = limit.width() > 0 ? limit.width() : 1e6;
    const double height = limit.height() > 0 ? limit.height() : 1e6;
    const QSizeF size =
        metrics.WrappedSize((font ? font : &fallback)->CreateFont(m_zoom), text, QSizeF(width, height));
    // The margin counts on both sides, so at zoom 1 a text of 100 by 20 measures 108 by 28. The
    // limit applies to the text alone, so the result can exceed it by these margins.
    const double margins = 2.0 * GetTextMargin();
    return QSizeF(size.width() + margins, size.height() + margins);
}

IssChartPresentation* TssChart::Presentation()
{
    // Made on first use. Without a registered factory the result is null and the next call tries
    // again, so callers of Renderer and Hints must be ready for null.
    if (!m_presentation)
        if (const TssChartPresentationFactory make = ChartPresentationFactory())
            m_presentation = make(*this);
    return m_presentation.get();
}

IssDrawingRenderer* TssChart::Renderer()
{
    IssChartPresentation* presentation = Presentation();
    return presentation ? &presentation->Renderer() : nullptr;
}

IssDrawingHints* TssChart::Hints()
{
    IssChartPresentation* presentation = Presentation();
    return presentation ? &presentation->Hints() : nullptr;
}

void TssChart::SetPresentation(std::unique_ptr<IssChartPresentation> presentation)
{
    // Pointers obtained earlier from Renderer() or Hints() came from the old presentation and must
    // not be kept. Passing null makes the next Presentation() call ask the factory again.
    m_presentation = std::move(presentation);
}
