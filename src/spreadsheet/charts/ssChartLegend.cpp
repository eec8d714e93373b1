#include "spreadsheet/charts/ssChartLegend.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssChartLegend");
constexpr std::int32_t kLegendFontSize = 10;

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
    HX_ASSERT(m_index >= 0, kModule, __LINE__);
}

void TssLegendEntry::SaveToXml(IChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("legendEntry"));
    WriteChartVal(writer, QStringLiteral("idx"), m_index);
    if (m_deleted)
        WriteChartVal(writer, QStringLiteral("delete"), QStringLiteral("1"));
    if (m_font)
        m_font->SaveToTxPr(writer);
    writer.EndElement();
}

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
    HX_ASSERT(chart != nullptr, kModule, __LINE__);
}

TssLegend::~TssLegend() = default;

void TssLegend::Clear()
{
    m_overlay = false;
    m_entries.clear();
    SetShapeProperties(nullptr);
    m_font.reset();
    m_manualLayout.reset();
}

void TssLegend::LoadFromXml(const TssColorXmlElement& element)
{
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
            if (!m_entries.emplace(index, std::move(entry)).second)
                throw Exception(QStringLiteral("TCustomDictionary.Duplicate value"));
        }
    }
    // Entries that all carry the same font give it to the whole legend.
    if (m_entries.empty())
        return;
    TssChartFont* common = m_entries.begin()->second->Font();
    for (const auto& [index, entry] : m_entries)
        if (!common || !entry->Font() || !entry->Font()->Equals(common))
            return;
    if (!m_font)
        m_font = std::make_unique<TssChartFont>(kLegendFontSize);
    m_font->Assign(*common);
}

void TssLegend::SaveToXml(IChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("legend"));
    const QString position = ToText(m_position);
    const QString overlay = m_overlay ? QStringLiteral("1") : QStringLiteral("0");
    if (!m_chart || m_chart->SavingOwnForm()) {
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

void TssLegend::SaveBoxAndFont(IChartXmlWriter& writer) const
{
    if (TssShapeProperties* properties = ShapeProperties())
        properties->SaveToXml(writer);
    if (m_font)
        m_font->SaveToTxPr(writer);
}

void TssLegend::SaveEntries(IChartXmlWriter& writer) const
{
    for (const auto& [index, entry] : m_entries)
        entry->SaveToXml(writer);
}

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
    const double columns = std::isfinite(room) ? std::floor(std::trunc(room) / whole) : 1;
    return int(std::clamp(columns, 1.0, 1e6));
}

int LegendRows(int items, int columns, double height, double maxHeight, bool limitToHeight)
{
    columns = std::max(columns, 1);
    int rows = (std::max(items, 0) + columns - 1) / columns;
    if (limitToHeight && std::isfinite(height)) {
        const double whole = std::max(1.0, std::isfinite(maxHeight) ? std::trunc(maxHeight) : 1.0);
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
    if (std::trunc(measure.TotalWidth) > width) {
        const int columns = LegendColumns(width, measure.MaxWidth);
        const int rows = LegendRows(n, columns, height, measure.MaxHeight, !manualLayout);
        const double gap = std::max(0.0, (width - columns * measure.MaxWidth) / (columns + 1));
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
    const double gap = (width - measure.TotalWidth) / (n + 1);
    double x = box.left() + gap;
    for (TssLegendItem& item : items) {
        item.Box = QRectF(x, top, item.Box.width(), measure.MaxHeight);
        x += item.Box.width() + gap;
    }
}
