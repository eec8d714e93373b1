// The chart part: the "chartSpace" and "chart" levels in the questionnaire's
// own form (a version and the "qst" extension) and in the XLSX form (the
// style's compatibility block), and the chart-area defaults a read chart gets.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartLegend.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/xml/XmlElementCount.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Each message pairs a French text with an English one. Both need the same placeholders in the
// same order, because one argument list serves either language.
const TLanguageStrings kAnchorCell{u"cellule d'ancrage \"%s\" illisible ou hors de la feuille",
                                   u"anchor cell \"%s\" unreadable or outside the sheet"};
const TLanguageStrings kBoundsOutOfRange{u"position ou taille du graphique hors limites",
                                         u"the chart's position or size is out of range"};
const TLanguageStrings kTooDeep{u"partie de graphique refusée : des éléments imbriqués sur plus de %d niveaux",
                                u"chart part refused: elements nested deeper than %d levels"};
const TLanguageStrings kTooManyElements{u"partie de graphique refusée : plus de %d éléments",
                                        u"chart part refused: more than %d elements"};
const TLanguageStrings kTooManyBytes{u"partie de graphique refusée : %d octets, plus de %d",
                                     u"chart part refused: %d bytes, more than %d"};
const TLanguageStrings kNotChartPart{u"<%s> où <chartSpace> est attendu", u"<%s> where <chartSpace> is expected"};

const QString kC14Namespace = QStringLiteral("http://schemas.microsoft.com/office/drawing/2010/chart");

TssAnchorKind AnchorKindFromText(const QString& text)
{
    if (text == QLatin1String("absolute"))
        return TssAnchorKind::Absolute;
    if (text == QLatin1String("oneCell"))
        return TssAnchorKind::OneCell;
    // Unknown text means a two-cell anchor. A missing editAs never gets here as empty, because the
    // reader passes "absolute" in its place.
    return TssAnchorKind::TwoCell;
}

// "pos" is column, comma, row; a comma first or missing leaves the cell unset.
void ReadAnchorCell(const QString& pos, TssDrawingAnchor& anchor)
{
    const qsizetype comma = pos.indexOf(u',');
    if (comma < 1)
        return;
    bool okCol = false;
    bool okRow = false;
    const int col = pos.left(comma).trimmed().toInt(&okCol);
    const int row = pos.mid(comma + 1).trimmed().toInt(&okRow);
    // "3, 12" reads as column 3, row 12, as blanks around the numbers are trimmed. "3,12,5" is
    // refused because "12,5" is no integer. The message quotes at most 40 characters of the text.
    if (!okCol || !okRow || !IsValidColRow(col, row))
        throw EConvertError(EngineTextFmt(kAnchorCell, pos.left(40)));
    anchor.From = ssPoint(col, row);
}

std::int32_t EmuAttr(const TssColorXmlElement& element, const QString& name)
{
    return element.GetAttrInt(name, 0);
}

std::int32_t PixelsAsEmu(long long pixels)
{
    // The product is formed in 64 bits and checked before it is narrowed. At 96 pixels per inch a
    // pixel is 9525 EMU, so 225457 pixels still fit and 225458 are refused.
    const std::int64_t emu = PixelsToEmu(pixels, ScreenPixelsPerInch());
    if (emu < INT32_MIN || emu > INT32_MAX)
        throw EConvertError(EngineText(kBoundsOutOfRange));
    return std::int32_t(emu);
}

// The elements under `element` (itself included), stopping at the bounds.
void CheckPartBounds(const TssColorXmlElement& element, int depth, int& count)
{
    // Tested before going down to the children, so the recursion itself cannot go deeper than one
    // call past the limit.
    if (depth > TssChart::MaxPartDepth)
        throw Exception(EngineTextFmt(kTooDeep, TssChart::MaxPartDepth));
    // The count is shared by reference across the whole tree, so it limits the total and not the
    // children of one element.
    if (++count > TssChart::MaxPartElements)
        throw Exception(EngineTextFmt(kTooManyElements, TssChart::MaxPartElements));
    for (const auto& child : element.Children())
        CheckPartBounds(*child, depth + 1, count);
}

} // namespace

int TssChart::CountPartElements(const QByteArray& part, int limit)
{
    // Capped at one more than the limit, which is enough to tell that it was passed: with a limit
    // of 100, a part of 5000 elements gives 101. Capping in 64 bits keeps the cast to int in
    // range.
    return int(std::min<std::int64_t>(CountXmlElements(part, {}, limit).Elements, std::int64_t(limit) + 1));
}

std::int64_t TssChart::DataCells() const
{
    std::int64_t cells = 0;
    if (!m_plotArea)
        return 0;
    // Added up series by series, so cells read by two series count twice.
    for (const auto& group : m_plotArea->Groups())
        for (const auto& series : group->Series())
            cells += series->DataCells(m_sheet);
    return cells;
}

void TssChart::LoadFromXmlText(const QByteArray& part)
{
    // The checks run from cheapest to dearest: size, elements in the text, parsing, depth, root
    // name. No member changes before LoadFromXml, so a part refused here leaves the chart as it
    // was.
    if (part.size() > MaxPartBytes)
        throw Exception(EngineTextFmt(kTooManyBytes, int64_t(part.size()), int64_t(MaxPartBytes)));
    // Counted in the text before any tree is built: a part of a million
    // literal points once took half a minute and 1.2 GiB to be refused.
    if (CountPartElements(part, MaxPartElements) > MaxPartElements)
        throw Exception(EngineTextFmt(kTooManyElements, MaxPartElements));
    // The part is named by whoever read it: the parser says where and why.
    const std::unique_ptr<TssColorXmlElement> root = TssColorXmlElement::Parse(part, QString());
    int count = 0;
    // The root is level 1. The text was only counted for elements, so this walk is what enforces
    // the nesting limit.
    CheckPartBounds(*root, 1, count);
    if (root->LocalName() != QLatin1String("chartSpace"))
        throw Exception(EngineTextFmt(kNotChartPart, root->LocalName()));
    LoadFromXml(*root);
}

void TssChart::LoadFromXml(const TssColorXmlElement& chartSpace)
{
    // Everything reset here may be absent from the part, and an absent element must not leave the
    // previous chart's value behind. The name and z-order are not reset and stay unless the part
    // gives new ones.
    PlotArea()->Clear();
    m_style = 2;
    m_state = TssChartState::LoadingForeign;
    m_displayBlanksAs = TssDisplayBlanksAs::Gap;
    m_plotVisibleOnly = false;
    m_chartArea->Clear();
    m_title.reset();
    m_legend.reset();
    m_titleDeleted = false;
    ClearDrawingAnchor(m_anchor);
    m_version = 0;

    if (const TssColorXmlElement* version = chartSpace.FindChild(QStringLiteral("version"))) {
        m_version = version->GetAttrInt(QStringLiteral("val"), 0);
        // A version other than 0 marks the questionnaire's own form. The state is settled before
        // the plot area, title and legend are loaded.
        if (m_version != 0)
            m_state = TssChartState::LoadingOwn;
    }
    if (const TssColorXmlElement* style = chartSpace.FindChild(QStringLiteral("style")))
        m_style = style->GetAttrInt(QStringLiteral("val"), 2);
    // Read after the plain style and so wins over it. Only the Fallback branch is used, because it
    // holds the style number as it is, while Choice holds it raised by 100.
    if (const TssColorXmlElement* alternate = chartSpace.FindChild(QStringLiteral("AlternateContent")))
        if (const TssColorXmlElement* fallback = alternate->FindChild(QStringLiteral("Fallback")))
            if (const TssColorXmlElement* style = fallback->FindChild(QStringLiteral("style")))
                m_style = style->GetAttrInt(QStringLiteral("val"), 2);
    if (const TssColorXmlElement* qst = chartSpace.FindChild(QStringLiteral("qst"))) {
        for (const auto& child : qst->Children()) {
            const QString& name = child->LocalName();
            if (name == QLatin1String("name")) {
                m_name = child->GetAttr(QStringLiteral("val"));
            } else if (name == QLatin1String("zorder")) {
                m_zOrder = child->GetAttrInt(QStringLiteral("val"), 0);
            } else if (name == QLatin1String("bounds")) {
                // Held as long long so that the differences below cannot overflow: r of 2000000000
                // and l of -2000000000 give 4000000000, which PixelsAsEmu then refuses.
                const long long l = child->GetAttrInt(QStringLiteral("l"), 0);
                const long long t = child->GetAttrInt(QStringLiteral("t"), 0);
                const long long r = child->GetAttrInt(QStringLiteral("r"), 0);
                const long long b = child->GetAttrInt(QStringLiteral("b"), 0);
                m_anchor.Kind = TssAnchorKind::Absolute;
                m_anchor.FromX = PixelsAsEmu(l);
                m_anchor.FromY = PixelsAsEmu(t);
                m_anchor.Width = PixelsAsEmu(r - l);
                m_anchor.Height = PixelsAsEmu(b - t);
            } else if (name == QLatin1String("position")) {
                // Unlike "bounds", which is in pixels and gives two corners, "position" is already
                // in EMU and gives a width and height. If a part has both, the later one wins.
                m_anchor.Kind = AnchorKindFromText(child->GetAttr(QStringLiteral("editAs"), QStringLiteral("absolute")));
                m_anchor.FromX = EmuAttr(*child, QStringLiteral("l"));
                m_anchor.FromY = EmuAttr(*child, QStringLiteral("t"));
                m_anchor.Width = EmuAttr(*child, QStringLiteral("w"));
                m_anchor.Height = EmuAttr(*child, QStringLiteral("h"));
                if (m_anchor.Kind != TssAnchorKind::Absolute)
                    ReadAnchorCell(child->GetAttr(QStringLiteral("pos")), m_anchor);
            }
        }
    }
    const TssColorXmlElement* chart = chartSpace.FindChild(QStringLiteral("chart"));
    // A part without a chart element ends here, before the chart area is read or given its default
    // fill and border.
    if (!chart)
        return;
    if (const TssColorXmlElement* area = chartSpace.FindChild(QStringLiteral("spPr")))
        m_chartArea->LoadFromXml(*area);
    // Children are matched by name in whatever order they come, and names not listed are passed
    // over.
    for (const auto& child : chart->Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("plotArea")) {
            PlotArea()->LoadFromXml(*child);
        } else if (name == QLatin1String("dispBlanksAs")) {
            m_displayBlanksAs = ParseDisplayBlanksAs(child->GetAttr(QStringLiteral("val")));
        } else if (name == QLatin1String("plotVisOnly")) {
            m_plotVisibleOnly = ReadChartBool(*child, true);
        } else if (name == QLatin1String("title")) {
            m_title = std::make_unique<TssTitle>(this);
            m_title->LoadFromXml(*child);
        } else if (name == QLatin1String("autoTitleDeleted")) {
            m_titleDeleted = ReadChartBool(*child, true);
        } else if (name == QLatin1String("legend")) {
            m_legend = std::make_unique<TssLegend>(this);
            m_legend->LoadFromXml(*child);
        }
    }
    // A chart area the part leaves open is white with a grey border, drawn inside it.
    if (!m_chartArea->Fill())
        m_chartArea->SetFill(TssSolidFill::CreateFromColor(this, RGBToColor(255, 255, 255)));
    if (!m_chartArea->LineFill())
        m_chartArea->SetLineFill(TssSolidFill::CreateFromColor(this, RGBToColor(134, 134, 134)));
    // The line style has to exist before the alignment is set through it. The inset then applies
    // to every chart area, including one whose part brought its own line.
    if (!m_chartArea->Line())
        m_chartArea->SetLine(std::make_unique<TssShapeLineStyle>(this));
    m_chartArea->Line()->SetAlignment(TssPenAlignment::Inset);
}

void TssChart::SaveToXml(IssChartXmlWriter& writer)
{
    // Set in both forms but written only in the own form, where a value other than 0 makes
    // LoadFromXml recognise the part as its own.
    m_version = 1;
    const bool xlsx = !writer.Context().OwnForm();
    // Done before the first element is written, and only for XLSX, so the series are ready when
    // the plot area is saved.
    if (xlsx)
        if (TssChartPlotArea* plotArea = PlotArea())
            for (const auto& group : plotArea->Groups())
                group->PrepareSeries();

    // A prefix holds until its scope object is destroyed, so the braces below decide which prefix
    // an element gets. This one covers the whole part, and the inner ones give way to it again
    // when their blocks end.
    TChartPrefixScope chartPrefix(writer, QStringLiteral("c"));
    writer.StartElement(QStringLiteral("chartSpace"));
    WriteXmlnsAttribute(writer, QStringLiteral("c"));
    WriteXmlnsAttribute(writer, QStringLiteral("a"));
    WriteXmlnsAttribute(writer, QStringLiteral("r"));
    if (xlsx) {
        WriteChartVal(writer, QStringLiteral("date1904"), 0);
        WriteChartVal(writer, QStringLiteral("roundedCorners"), 0);
        {
            TChartPrefixScope mc(writer, QStringLiteral("mc"));
            writer.StartElement(QStringLiteral("AlternateContent"));
            WriteXmlnsAttribute(writer, QStringLiteral("mc"));
            writer.StartElement(QStringLiteral("Choice"));
            writer.AddAttribute(QStringLiteral("Requires"), QStringLiteral("c14"));
            writer.AddAttribute(QStringLiteral("xmlns:c14"), kC14Namespace);
            {
                TChartPrefixScope c14(writer, QStringLiteral("c14"));
                // Style 2 goes out as 102 here and as 2 in the Fallback. A reader that does not
                // know the c14 namespace takes the Fallback.
                WriteChartVal(writer, QStringLiteral("style"), m_style + 100);
            }
            writer.EndElement();
            writer.StartElement(QStringLiteral("Fallback"));
            {
                TChartPrefixScope c(writer, QStringLiteral("c"));
                WriteChartVal(writer, QStringLiteral("style"), m_style);
            }
            writer.EndElement();
            writer.EndElement();
        }
    } else {
        WriteChartVal(writer, QStringLiteral("version"), m_version);
        WriteChartVal(writer, QStringLiteral("style"), m_style);
        writer.StartElement(QStringLiteral("qst"));
        WriteChartVal(writer, QStringLiteral("name"), m_name);
        writer.EndElement();
    }
    writer.StartElement(QStringLiteral("chart"));
    if (m_title)
        m_title->SaveToXml(writer);
    // The chart element is a sequence in the schema too: title, this flag, plot area, legend, and
    // then the settings below.
    WriteChartBool(writer, QStringLiteral("autoTitleDeleted"), m_titleDeleted);
    if (TssChartPlotArea* plotArea = PlotArea())
        plotArea->SaveToXml(writer);
    if (m_legend)
        m_legend->SaveToXml(writer);
    // The schema orders plotVisOnly before dispBlanksAs.
    WriteChartBool(writer, QStringLiteral("plotVisOnly"), m_plotVisibleOnly);
    WriteChartVal(writer, QStringLiteral("dispBlanksAs"), ToText(m_displayBlanksAs));
    WriteChartVal(writer, QStringLiteral("showDLblsOverMax"), 0);
    writer.EndElement();
    // The area's properties belong to chartSpace and follow the closed chart element, which is why
    // LoadFromXml looks for spPr on chartSpace and not inside chart.
    m_chartArea->SaveToXml(writer);
    writer.EndElement();
}
