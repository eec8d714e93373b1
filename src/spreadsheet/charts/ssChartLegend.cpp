/*
 * Reads, writes, copies and lays out the legend of a chart. The XML side turns child elements into
 * entries, font, shape and manual layout, and writes them back in one of two orders. The layout
 * side starts at BuildLegend, which collects items from the chart groups through
 * GatherLegendItems, measures their texts, chooses the box and hands both to ArrangeLegendItems.
 * The items, box and key sizes it leaves in the legend are results of that last run, so a change
 * to series, font or zoom needs another BuildLegend before they are read.
 */
#include "spreadsheet/charts/ssChartLegend.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartBar.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

const QString kChartLegendModule = QStringLiteral("Spreadsheet/UssChartLegend");
// Hundredths of a point.
constexpr std::int32_t kLegendFontSize = 1000;

// Starts from a 10-point font, so a txPr without a size should still give a usable one. Without a
// chart there are no theme colours to resolve against, and null is passed on.
std::unique_ptr<TssChartFont> ReadFont(TssChart* chart, const TssColorXmlElement& txPr)
{
    auto font = std::make_unique<TssChartFont>(kLegendFontSize);
    font->LoadFromTxPr(txPr, chart ? chart->ThemeColors() : nullptr);
    return font;
}

} // namespace

// Entries -------------------------------------------------------------------------------------

void TssLegendEntry::LoadFromXml(const TssColorXmlElement& element)
{
    // Back to the defaults first, because an absent child element means the default and must not
    // leave a value from an earlier load.
    m_index = -1;
    m_deleted = false;
    m_font.reset();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("idx"))
            m_index = ReadChartInt(*child, -1);
        else if (name == QLatin1String("delete"))
            m_deleted = ReadChartBool(*child, true);
        else if (name == QLatin1String("txPr"))
            m_font = ReadFont(m_legend ? m_legend->Chart() : nullptr, *child);
    }
    // Catches a missing idx as well as a negative one, since -1 is both the reset value and the
    // fallback handed to the reader. The legend uses the index as its map key.
    HX_ASSERT(m_index >= 0, kChartLegendModule, __LINE__);
}

void TssLegendEntry::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("legendEntry"));
    WriteChartVal(writer, QStringLiteral("idx"), m_index);
    // Absence stands for false: loading resets the flag, so an entry that is not deleted reads
    // back the same without the element.
    if (m_deleted)
        WriteChartVal(writer, QStringLiteral("delete"), QStringLiteral("1"));
    if (m_font)
        m_font->SaveToTxPr(writer);
    writer.EndElement();
}

// The copy points to the legend passed in, not to this entry's own, because loading an entry font
// later reaches the theme colours through that legend's chart.
std::unique_ptr<TssLegendEntry> TssLegendEntry::Clone(TssLegend* legend) const
{
    auto copy = std::make_unique<TssLegendEntry>(legend);
    copy->m_index = m_index;
    copy->m_deleted = m_deleted;
    copy->m_font = m_font ? m_font->Clone() : nullptr;
    return copy;
}

// The legend ----------------------------------------------------------------------------------

TssLegend::TssLegend(TssChart* chart) : m_chart(chart)
{
    // ItemFont and BuildLegend use the chart without checking it again.
    HX_ASSERT(chart != nullptr, kChartLegendModule, __LINE__);
}

TssLegend::~TssLegend() = default;

// Leaves the key sizes and spacing of the last layout as they are; BuildLegend sets them again
// once it has items.
void TssLegend::Clear()
{
    m_overlay = false;
    m_entries.clear();
    SetShapeProperties(nullptr);
    m_font.reset();
    m_manualLayout.reset();
    m_items.clear();
    m_box = TRect{0, 0, 0, 0};
}

void TssLegend::LoadFromXml(const TssColorXmlElement& element)
{
    // As Clear leaves the position alone, a legend element without legendPos keeps the position
    // the object already had, which is Bottom for a new one.
    Clear();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("layout")) {
            if (const TssColorXmlElement* manual = child->FindChild(QStringLiteral("manualLayout"))) {
                m_manualLayout = std::make_unique<TssManualLayout>();
                m_manualLayout->LoadFromXml(*manual);
            }
        } else if (name == QLatin1String("spPr")) {
            auto properties = std::make_unique<TssShapeProperties>(m_chart);
            properties->LoadFromXml(*child);
            properties->ApplyDefaults(ssColorNone, ssColorNone, 0);
            SetShapeProperties(std::move(properties));
        } else if (name == QLatin1String("txPr")) {
            m_font = ReadFont(m_chart, *child);
        } else if (name == QLatin1String("legendPos")) {
            m_position = ParseLegendPosition(child->GetAttr(QStringLiteral("val")));
        } else if (name == QLatin1String("overlay")) {
            m_overlay = ReadChartBool(*child, true);
        } else if (name == QLatin1String("legendEntry")) {
            auto entry = std::make_unique<TssLegendEntry>(this);
            entry->LoadFromXml(*child);
            const std::int32_t index = entry->Index();
            // A second entry with the same index is not inserted but ends the load with an
            // exception. What was read up to then stays in the legend.
            if (!m_entries.emplace(index, std::move(entry)).second)
                throw Exception(QStringLiteral("TCustomDictionary.Duplicate value"));
        }
    }
    // Entries that all carry the same font give it to the whole legend.
    if (m_entries.empty())
        return;
    // The first entry's font is the yardstick. One entry without a font, or with a different one,
    // leaves the legend font untouched; a single entry with a font is enough to set it. The shared
    // font replaces what the legend's own txPr gave, and the entries keep theirs.
    TssChartFont* common = m_entries.begin()->second->Font();
    for (const auto& [index, entry] : m_entries)
        if (!common || !entry->Font() || !entry->Font()->Equals(common))
            return;
    if (!m_font)
        m_font = std::make_unique<TssChartFont>(kLegendFontSize);
    m_font->Assign(*common);
}

void TssLegend::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("legend"));
    const QString position = ToText(m_position);
    const QString overlay = m_overlay ? QStringLiteral("1") : QStringLiteral("0");
    // Loading goes by element name, so either order reads back; only the written sequence differs
    // between the two forms.
    if (writer.Context().OwnForm()) {
        if (m_manualLayout)
            m_manualLayout->SaveToXml(writer);
        SaveBoxAndFont(writer);
        WriteChartVal(writer, QStringLiteral("legendPos"), position);
        WriteChartVal(writer, QStringLiteral("overlay"), overlay);
        SaveEntries(writer);
    } else {
        // The XLSX schema: position, entries, layout, overlay, shape, text.
        WriteChartVal(writer, QStringLiteral("legendPos"), position);
        SaveEntries(writer);
        if (m_manualLayout)
            m_manualLayout->SaveToXml(writer);
        WriteChartVal(writer, QStringLiteral("overlay"), overlay);
        SaveBoxAndFont(writer);
    }
    writer.EndElement();
}

void TssLegend::SaveBoxAndFont(IssChartXmlWriter& writer) const
{
    if (TssShapeProperties* properties = ShapeProperties())
        properties->SaveToXml(writer);
    if (m_font)
        m_font->SaveToTxPr(writer);
}

void TssLegend::SaveEntries(IssChartXmlWriter& writer) const
{
    // The map is sorted by key, so entries are written in ascending index whatever order they were
    // read in.
    for (const auto& [index, entry] : m_entries)
        entry->SaveToXml(writer);
}

// Copies what the XML describes but not the layout results: items, box and key sizes of the copy
// are empty until its own BuildLegend runs. Shape properties are cloned for the new chart and
// entries for the new legend, so neither points back to this one.
std::unique_ptr<TssLegend> TssLegend::Clone(TssChart* chart) const
{
    auto copy = std::make_unique<TssLegend>(chart);
    copy->m_position = m_position;
    copy->m_overlay = m_overlay;
    copy->m_font = m_font ? m_font->Clone() : nullptr;
    copy->m_manualLayout = m_manualLayout ? m_manualLayout->Clone() : nullptr;
    if (TssShapeProperties* properties = ShapeProperties())
        copy->SetShapeProperties(properties->Clone(chart));
    for (const auto& [index, entry] : m_entries)
        copy->m_entries.emplace(index, entry->Clone(copy.get()));
    return copy;
}

// Arrangement ---------------------------------------------------------------------------------

int LegendColumns(double room, double maxWidth)
{
    // Items narrower than a pixel still divide by one, never by zero; an
    // item wider than the room still takes one column.
    const double whole = std::max(1.0, std::isfinite(maxWidth) ? std::trunc(maxWidth) : 1.0);
    // Both sizes are cut to whole pixels first: room 200.9 and width 60.7 give 200 / 60, so 3
    // columns. Room 50 and width 80 give 0, raised to 1. The upper bound keeps the conversion to
    // int defined for huge rooms.
    const double columns = std::isfinite(room) ? std::floor(std::trunc(room) / whole) : 1;
    return int(std::clamp(columns, 1.0, 1e6));
}

int LegendRows(int items, int columns, double height, double maxHeight, bool limitToHeight)
{
    columns = std::max(columns, 1);
    // Division rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (std::max(items, 0) + columns - 1) / columns;
    if (limitToHeight && std::isfinite(height)) {
        const double whole = std::max(1.0, std::isfinite(maxHeight) ? std::trunc(maxHeight) : 1.0);
        // With height 50 and items 20.5 high, 50 / 20 leaves 2 rows, so of those 7 items only 6
        // get a cell.
        rows = std::min(rows, int(std::clamp(std::floor(std::trunc(height) / whole), 0.0, 1e6)));
    }
    return std::max(rows, 1);
}

void ArrangeLegendItems(std::vector<TssLegendItem>& items, const QRectF& box, const TssLegendMeasure& measure,
                        bool manualLayout)
{
    const int n = int(items.size());
    if (n == 0)
        return;
    const double width = box.width();
    const double height = box.height();
    // The total is truncated, so a row that is too wide by a fraction of a pixel stays one row
    // instead of breaking into a grid.
    if (std::trunc(measure.TotalWidth) > width) {
        const int columns = LegendColumns(width, measure.MaxWidth);
        // A legend placed by its position gets no more rows than fit its height. One with a manual
        // layout gets a row for every item, even when they overrun the box.
        const int rows = LegendRows(n, columns, height, measure.MaxHeight, !manualLayout);
        // Width 200 with 3 columns of 60 gives (200 - 180) / 4 = 5, so the columns start at 5, 70
        // and 135. The lower bound is needed because LegendColumns counts with truncated widths:
        // three columns of 60.7 are allowed in 180 but need 182.1.
        const double gap = std::max(0.0, (width - columns * measure.MaxWidth) / (columns + 1));
        // May turn negative with a manual layout: 3 rows of 20 in a height of 50 give -2.5, so the
        // rows overlap a little and stick out equally at top and bottom.
        const double vgap = (height - rows * measure.MaxHeight) / (rows + 1);
        int i = 0;
        for (int row = 0; row < rows && i < n; ++row)
            for (int column = 0; column < columns && i < n; ++column, ++i)
                items[std::size_t(i)].Box =
                    QRectF(box.left() + gap + (measure.MaxWidth + gap) * column,
                           box.top() + vgap + (measure.MaxHeight + vgap) * row, measure.MaxWidth, measure.MaxHeight);
        return;
    }
    const double top = box.top() + (height - measure.MaxHeight) / 2;
    // One gap before, between and after the items: widths 30 and 40 in a box of 100, with a total
    // of 70, give gaps of 10 and items at 10 and 50. BuildLegend's total also holds two spacings,
    // which makes the gaps smaller.
    const double gap = (width - measure.TotalWidth) / (n + 1);
    double x = box.left() + gap;
    for (TssLegendItem& item : items) {
        // In the single row each item keeps its own width, unlike the grid, where every cell is as
        // wide as the widest item.
        item.Box = QRectF(x, top, item.Box.width(), measure.MaxHeight);
        x += item.Box.width() + gap;
    }
}

// Items, layout ---------------------------------------------------------------------------------

namespace {

// The text's size as the legend draws it (left-aligned, wrapped within
// `limit`), heightened by the spacing between items.
QSizeF MeasureLegendText(const QFont& font, const QString& text, const QSizeF& limit, double spacing)
{
    // A limit of zero or less counts as no limit, so the text is not wrapped into nothing.
    const double width = limit.width() > 0 ? limit.width() : 1e6;
    const double height = limit.height() > 0 ? limit.height() : 1e6;
    const QFontMetricsF metrics(font);
    QSizeF size =
        metrics.boundingRect(QRectF(0, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text)
            .size();
    // The cap applies to the text alone; the spacing comes on top, so the result can exceed the
    // limit by that much.
    size.setHeight(std::min(size.height(), height) + spacing);
    return size;
}

// A marker is taken when the group shows markers or the series has one of its own. Otherwise the
// marker styles stay empty and the symbol says None.
void TakeMarker(TssChartSeries& series, TssChartGraphic& group, int point, bool ignorePoint, TssLegendItem& item)
{
    if (group.ShowsMarkers() || series.Marker()) {
        item.Marker = series.GetMarkerSymbol(point, ignorePoint);
        series.GetMarkerStyle(point, item.MarkerStyles, ignorePoint);
    } else {
        item.Marker = TssMarkerSymbol::None;
    }
}

} // namespace

// BuildLegend measures with this font, so drawing the texts with another one would not match the
// boxes.
QFont TssLegend::ItemFont() const
{
    const TssChartFont fallback(kLegendFontSize);
    return (m_font ? m_font.get() : &fallback)->CreateFont(m_chart->Zoom());
}

void TssLegend::GatherLegendItems(TssChartGraphic* group)
{
    HX_ASSERT(group != nullptr, kChartLegendModule, __LINE__);
    // A copy of the list, so sorting and shortening it below leaves the group's series alone.
    std::vector<TssChartSeries*> list = group->VisibleSeries();
    // Stacked series read from the top down, as they stand; horizontal bars
    // run upwards, so their order turns once more.
    std::int64_t sign = 1;
    if (const auto* grouped = dynamic_cast<const TssChartWithGrouping*>(group);
        grouped && group->HasGrouping() && grouped->GroupingKind() != TssChartWithGrouping::Standard)
        sign = -1;
    // For orders 0, 1, 2 the legend reads 0, 1, 2 for standard columns, 2, 1, 0 for stacked
    // columns or standard horizontal bars, and 0, 1, 2 again for stacked horizontal bars.
    if (const auto* bar = dynamic_cast<const TssBarChart*>(group); bar && bar->Horizontal())
        sign = -sign;
    const TssChartPlotArea* plotArea = group->PlotArea();
    const std::size_t groups = plotArea ? plotArea->Groups().size() : 1;
    // The rings of a doughnut with varied colours would each list the categories again, so just
    // the series with the lowest index is kept.
    if (group->VaryColors() && group->GetElementName() == QLatin1String("doughnutChart") && groups == 1) {
        std::stable_sort(list.begin(), list.end(),
                         [](const TssChartSeries* a, const TssChartSeries* b) { return a->Index() < b->Index(); });
        if (list.size() > 1)
            list.resize(1);
    } else {
        std::stable_sort(list.begin(), list.end(), [sign](const TssChartSeries* a, const TssChartSeries* b) {
            return a->Order() * sign < b->Order() * sign;
        });
    }
    const bool perCategory = group->VaryColors() && groups < 2;
    for (TssChartSeries* series : list) {
        if (perCategory) {
            // Dimension 0 holds the categories. Their formatted text names the item; the colour
            // the number format may give is not used.
            TssSeriesDatas& categories = series->GetSeriesValues(0);
            for (int k = 0; k < categories.Count(); ++k) {
                TssLegendItem item;
                std::uint32_t color = 0;
                series->FormatDataValue(categories, k, series->GetPointNumberFormat(0, k), item.Text, color, false,
                                        false, 0);
                item.Group = group;
                series->GetPointStyle(k, item.Styles, false);
                TakeMarker(*series, *group, k, false, item);
                m_items.push_back(std::move(item));
            }
        } else {
            TssLegendItem item;
            item.Text = series->GetSeriesName(false);
            item.Group = group;
            // Point -1 with the ignore flag asks for the look of the series as a whole, not of one
            // of its points.
            series->GetPointStyle(-1, item.Styles, true);
            TakeMarker(*series, *group, -1, true, item);
            m_items.push_back(std::move(item));
        }
    }
}

void TssLegend::BuildLegend(const TRect& rect, bool automatic, TRect& box)
{
    // Everything is emptied before the early returns, so a chart without plot area or items shows
    // no leftovers and takes no room. The items hold plain pointers to their groups and must not
    // be used once those groups are gone.
    m_items.clear();
    m_box = TRect{0, 0, 0, 0};
    box = m_box;
    m_lineKeys = false;
    TssChartPlotArea* plotArea = m_chart->PlotArea();
    if (!plotArea)
        return;
    std::vector<TssChartGraphic*> groups;
    for (const auto& group : plotArea->Groups())
        groups.push_back(group.get());
    // Sorts a separate list of pointers, so the plot area keeps its own order; groups with equal
    // index stay as they stand there.
    std::stable_sort(groups.begin(), groups.end(), [](const TssChartGraphic* a, const TssChartGraphic* b) {
        return a->GroupIndex() < b->GroupIndex();
    });
    for (TssChartGraphic* group : groups)
        GatherLegendItems(group);
    if (m_items.empty())
        return;
    // False only when a manual layout exists and the caller did not ask for automatic placing.
    // Hence at least one of the two measuring passes below runs, and with automatic and a manual
    // layout both do.
    const bool placedByPosition = automatic || !m_manualLayout;
    const double W = rect.Right - rect.Left;
    const double H = rect.Bottom - rect.Top;
    const bool across = m_position == TssLegendPosition::Bottom || m_position == TssLegendPosition::Top;
    // In a room of 400 by 300 a legend at the side may use 140 by 105 for an item, one at the top
    // or bottom 400 by 105.
    QSizeF limit(across ? W : 0.35 * W, 0.35 * H);
    // One visible line is enough to widen the keys of all items, which keeps their texts starting
    // at the same offset.
    for (const TssLegendItem& item : m_items)
        if (item.Group->IsLineKind() && item.Styles.LineFill && !dynamic_cast<TssNoFill*>(item.Styles.LineFill)) {
            m_lineKeys = true;
            break;
        }
    const double z = m_chart->Zoom();
    // Scale against the 10-point default: a 20-point font at zoom 1 gives 2, so the marker key is
    // 16 and the spacing 7. The key width follows the zoom alone.
    const double v = m_font ? m_font->GetSizeInPoints() / 10 : 1;
    m_markerKeySize = 8 * z * v;
    const double keyWidth = m_lineKeys ? 28 * z : 8 * z;
    const double s = m_spacing = 3.5 * z * v;
    const QFont font = ItemFont();
    // The sample has a tall letter and a descender, so the key is as high as a normal line of
    // text, spacing included. It also serves as the least height of an item.
    m_keySize = QSizeF(keyWidth, MeasureLegendText(font, QStringLiteral("Wg"), limit, s).height());

    // Overwrites the text size and box of each item, so a second pass fully replaces the first.
    // Texts 40 and 60 wide with key 8 and spacing 3.5 give items of 55 and 75, a widest of 75 and
    // a total of 130 + 7 = 137.
    const auto measureAll = [&](const QSizeF& textLimit) {
        TssLegendMeasure measure;
        for (TssLegendItem& item : m_items) {
            item.TextSize = MeasureLegendText(font, item.Text, textLimit, s);
            const double width = item.TextSize.width() + keyWidth + 2 * s;
            const double height = std::max(item.TextSize.height(), m_keySize.height());
            item.Box = QRectF(0, 0, width, height);
            measure.MaxWidth = std::max(measure.MaxWidth, width);
            measure.MaxHeight = std::max(measure.MaxHeight, height);
            measure.TotalWidth += width;
        }
        measure.TotalWidth += 2 * s;
        return measure;
    };

    TssLegendMeasure measure;
    // Placed by its position, the legend tells the caller the room it takes; a legend that stands where its own
    // layout says takes none.
    if (placedByPosition) {
        // Key and spacings are taken off first, so that the whole item, not just its text, keeps
        // to the limit.
        measure = measureAll(QSizeF(limit.width() - keyWidth - 2 * s, limit.height()));
        const double n = double(m_items.size());
        TRect& placed = m_box;
        switch (m_position) {
        case TssLegendPosition::Left:
        case TssLegendPosition::Right:
        case TssLegendPosition::TopRight: {
            // One row per item: 4 items of 20 with spacing 3.5 need 87, which in a height of 300
            // puts the top at 106 and the bottom at 193. The box is only one item plus two
            // spacings wide, so ArrangeLegendItems breaks several items into a single column.
            const int height = ChartTrunc(std::min(H, n * measure.MaxHeight + 2 * s));
            placed.Top = ChartTrunc((H - height) / 2 + rect.Top);
            placed.Bottom = placed.Top + height;
            if (m_position == TssLegendPosition::Left) {
                placed.Left = rect.Left;
                placed.Right = ChartRound(rect.Left + measure.MaxWidth + 2 * s);
            } else {
                placed.Left = ChartRound(rect.Right - measure.MaxWidth - 2 * s);
                placed.Right = rect.Right;
            }
            break;
        }
        default: {
            double width = measure.TotalWidth;
            double height = measure.MaxHeight + 2 * s;
            // Too wide for one row, so the box is sized for a grid: 10 items of 75 by 20 in a
            // width of 350 give 4 columns and 3 rows, a box of 321 by 67 with spacing 3.5. Half
            // the height is the most it takes; rows beyond that are dropped when the items are
            // arranged.
            if (ChartTrunc(measure.TotalWidth) > W) {
                const int columns = LegendColumns(W, measure.MaxWidth);
                const int rows = LegendRows(int(m_items.size()), columns, H, measure.MaxHeight, false);
                width = (measure.MaxWidth + s) * columns + 2 * s;
                height = std::min(H / 2, rows * measure.MaxHeight + 2 * s);
            }
            placed.Left = ChartTrunc((W - width) / 2 + rect.Left);
            placed.Right = ChartTrunc(placed.Left + width);
            if (m_position == TssLegendPosition::Top) {
                placed.Top = rect.Top;
                placed.Bottom = rect.Top + ChartTrunc(height);
            } else {
                placed.Bottom = rect.Bottom;
                placed.Top = rect.Bottom - ChartTrunc(height);
            }
            break;
        }
        }
        box = placed;
    }
    // Its own layout decides where the legend stands whoever asked for room (the room stays taken).
    if (m_manualLayout) {
        // The manual layout is resolved against the plot area's outer rectangle, which therefore
        // has to be set before this call. The items are measured again because texts wrap to the
        // width of this box, while the caller's box keeps the earlier result.
        m_box = m_manualLayout->PlotRect(plotArea->OuterRect);
        measure = measureAll(QSizeF(m_box.Right - m_box.Left - keyWidth - 2 * s, m_box.Bottom - m_box.Top));
    }
    ArrangeLegendItems(m_items, QRectF(m_box.Left, m_box.Top, m_box.Right - m_box.Left, m_box.Bottom - m_box.Top),
                       measure, m_manualLayout != nullptr);
}
