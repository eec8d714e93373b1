/*
 * Loads, saves, copies and links the chart groups and axes of one plot area, and holds the
 * behaviour that the group kinds share. The plot area turns child elements into axes and groups,
 * asking a replaceable factory for each group by element name; the group then reads its own
 * series, labels and axis ids. Ids become pointers in LinkAxes, the last step of both loading and
 * assigning. PrepareSeries has to run before point counts or value ranges are asked for, because
 * both read the list of visible series it fills. Groups hold plain pointers to axes that the plot
 * area owns.
 */
#include "spreadsheet/charts/ssChartPlotArea.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartBar.h"
#include "spreadsheet/charts/ssChartPie.h"
#include "spreadsheet/charts/ssChartLine.h"
#include "spreadsheet/charts/ssChartRadar.h"
#include "spreadsheet/charts/ssChartScatter.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/base/HxFormat.h"
#include "common/base/ServiceSlot.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The chart model's texts keep the format tools' English in an English session.
const TLanguageStrings kTypeNotSupported{u"type de graphique \"%s\" non pris en charge",
                                         u"chart type \"%s\" not supported"};
const TLanguageStrings kDateAxis{u"axe de dates non pris en charge", u"date axis not supported"};
const TLanguageStrings kInvalidAxes{u"un groupe de séries renvoie à un axe que le graphique ne définit pas",
                                    u"Invalid axes list"};

const QString kChartPlotAreaModule = QStringLiteral("Spreadsheet/UssCharting");
// Constant-initialised, so the slot is usable even from initialisers of other translation units.
// It holds no factory until SetChartGraphics or InstallChartGraphics puts one in.
constinit TServiceSlot<TssChartGraphicFactory> gGraphics;

} // namespace

// ---------------------------------------------------------------- group base

TssChartGraphic::TssChartGraphic(TssChartPlotArea* plotArea) : m_plotArea(plotArea) {}

TssChartGraphic::~TssChartGraphic() = default;

// Null for a group without a plot area, so callers have to test the result, as GetNumericValue
// does.
TssChart* TssChartGraphic::Chart() const
{
    return m_plotArea ? m_plotArea->Chart() : nullptr;
}

// Leaves m_groupIndex alone: the plot area numbers a group before calling its LoadFromXml, which
// clears first, so a reset here would lose the number.
void TssChartGraphic::Clear()
{
    m_series.clear();
    m_axisIds.clear();
    m_visibleSeries.clear();
    m_axes.clear();
    m_labels.reset();
    m_varyColors = false;
    m_replacedFirstAxis = nullptr;
}

// The source must be another object of the same class, since Clear runs before anything is copied.
// Axis ids are copied but axis pointers are not, so the copy has no axes until its plot area runs
// LinkAxes, and no visible series until PrepareSeries.
void TssChartGraphic::Assign(const TssChartGraphic& source)
{
    HX_ASSERT(typeid(source) == typeid(*this), kChartPlotAreaModule, __LINE__);
    Clear();
    m_varyColors = source.m_varyColors;
    m_groupIndex = source.m_groupIndex;
    m_axisIds = source.m_axisIds;
    for (const auto& series : source.m_series)
        m_series.push_back(series->Clone(this));
    if (source.m_labels)
        m_labels = source.m_labels->Clone(this, nullptr);
}

// CreateEmpty returns an object of the derived class, which satisfies the type assertion in Assign
// and lets the virtual call copy the subclass's own options too.
std::unique_ptr<TssChartGraphic> TssChartGraphic::Clone(TssChartPlotArea* plotArea) const
{
    auto copy = CreateEmpty(plotArea);
    copy->Assign(*this);
    return copy;
}

void TssChartGraphic::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("varyColors")) {
            // Without this element the flag stays false, as Clear left it.
            m_varyColors = ReadChartBool(*child, true);
        } else if (name == QLatin1String("ser")) {
            m_series.push_back(CreateSeries());
            m_series.back()->LoadFromXml(*child);
        } else if (name == QLatin1String("axId")) {
            m_axisIds.push_back(ReadUInt32Val(*child));
        } else if (name == QLatin1String("dLbls")) {
            m_labels = std::make_unique<TssDataLabels>(this, nullptr);
            m_labels->LoadFromXml(*child);
        } else {
            // The bool it returns is not looked at, so the load goes on whatever the subclass
            // answers.
            LoadChildElement(*child);
        }
    }
    // The number of series is known only after the loop. With two series the flag is dropped
    // unless the kind allows it, as the pie kinds do; with one series it is kept.
    if (m_varyColors && m_series.size() > 1 && !VaryColorsWithManySeries())
        m_varyColors = false;
    // Runs last so that an override finds series, labels and axis ids already read.
    AfterLoad();
}

// The chart schema fixes the order of child elements. That is why a kind's own options are split
// between SaveHeader, ahead of varyColors, and SaveTrailer, between the labels and the axis ids.
void TssChartGraphic::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(GetElementName());
    SaveHeader(writer);
    WriteChartBool(writer, QStringLiteral("varyColors"), m_varyColors);
    for (const auto& series : m_series)
        series->SaveToXml(writer);
    if (m_labels)
        m_labels->SaveToXml(writer);
    SaveTrailer(writer);
    for (std::uint32_t id : m_axisIds)
        WriteChartVal(writer, QStringLiteral("axId"), QString::number(id));
    writer.EndElement();
}

// A series whose Prepare returns true is left out. The list holds plain pointers into m_series, so
// it must be rebuilt after series are added or removed.
void TssChartGraphic::PrepareSeries()
{
    m_visibleSeries.clear();
    for (const auto& series : m_series)
        if (!series->Prepare())
            m_visibleSeries.push_back(series.get());
}

// The longest visible series decides: 3 and 5 points give 5. Without visible series the result is
// 0.
int TssChartGraphic::GetMaxPointCount(int dimension)
{
    int count = 0;
    for (TssChartSeries* series : m_visibleSeries)
        count = std::max(count, series->GetSeriesValues(dimension).Count());
    return count;
}

// Widens the minimum and maximum passed in instead of starting afresh, so a caller can fold
// several groups into one range but must supply the starting values. categoryLike is only ever
// raised here, never reset, while outFlag is set to false on each call.
void TssChartGraphic::GetValueRange(int dimension, double& minimum, bool& outFlag, bool& categoryLike,
                                    double& maximum)
{
    outFlag = false;
    for (TssChartSeries* series : m_visibleSeries) {
        const TssSeriesDatas& data = series->GetSeriesValues(dimension);
        // Generated or textual data is ranged by position: four text points widen an incoming 1..3
        // to 0..4. Dimension 1 is exempt from the text rule, so there only generated data counts
        // this way.
        if (data.Generated || (!data.Numeric && dimension != 1)) {
            categoryLike = true;
            minimum = std::min(minimum, 0.0);
            maximum = std::max(maximum, double(data.Count()));
        } else {
            minimum = std::min(minimum, data.Minimum);
            maximum = std::max(maximum, data.Maximum);
        }
    }
}

QSize TssChartGraphic::GetMaxLabelSize() const
{
    // A third wider than one step of the first axis (a category, or the x
    // axis' unit), so that a label of several fields wraps before it reaches
    // its neighbour; a group without axes leaves labels on their own lines.
    const int height = m_plotArea ? RectHeight(m_plotArea->PlotRect) / 2 : 0;
    if (m_axes.empty() || !m_axes[0])
        return QSize(0, height);
    return QSize(LabelWidthOfUnit(*m_axes[0], m_axes[0]->Range().Unit), height);
}

// A unit 60 pixels long gives int(79.8) = 79. The cap of 1e6 keeps very long units within what an
// int can hold, as converting a larger double would be undefined.
int TssChartGraphic::LabelWidthOfUnit(const TssChartAxis& axis, double unit)
{
    return int(std::min(1.33 * axis.LengthToPixels(unit), 1e6));
}

// False means the point has no value, and number is then 0. N/A never counts; an empty cell counts
// only when the chart shows blanks as zero, so a group without a chart treats it as missing.
bool TssChartGraphic::GetNumericValue(const TssValue& value, double& number) const
{
    number = 0;
    if (value.IsNA())
        return false;
    if (value.IsEmpty()) {
        const TssChart* chart = Chart();
        if (!chart || chart->DisplayBlanksAs() != TssDisplayBlanksAs::Zero)
            return false;
    }
    number = value.IsBoolean() ? (value.GetBoolean() ? 1 : 0) : value.AsNumber();
    return true;
}

std::unique_ptr<TssShapeFillStyle> TssChartGraphic::GetDefaultSeriesFill(const TssChartSeries& series, int point)
{
    return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
}

std::unique_ptr<TssShapeFillStyle> TssChartGraphic::GetDefaultSeriesLineFill(const TssChartSeries& /*series*/,
                                                                             int /*point*/)
{
    return std::make_unique<TssNoFill>(Chart());
}

// Uses the same automatic colour as the series fill and the marker outline, so in these base
// versions all three match for a given point.
std::unique_ptr<TssShapeFillStyle> TssChartGraphic::GetDefaultMarkerFill(const TssChartSeries& series, int point)
{
    return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
}

std::unique_ptr<TssShapeFillStyle> TssChartGraphic::GetDefaultMarkerLineFill(const TssChartSeries& series,
                                                                             int point)
{
    return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
}

bool TssChartGraphic::AllSeriesComplete() const
{
    // Needed because all_of is true for an empty range, which would report a group without series
    // as complete.
    if (m_series.empty())
        return false;
    return std::all_of(m_series.begin(), m_series.end(), [](const auto& s) { return s->IsComplete(); });
}

void TssChartGraphic::RenameSheet(const QString& oldName, const QString& newName)
{
    if (m_labels)
        m_labels->RenameSheet(oldName, newName);
    for (auto& series : m_series)
        series->RenameSheet(oldName, newName);
}

bool TssChartGraphic::IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const
{
    if (m_labels && m_labels->IsAffectedByRowShift(sheet, range))
        return true;
    return std::any_of(m_series.begin(), m_series.end(),
                       [&](const auto& s) { return s->IsAffectedByRowShift(sheet, range); });
}

// Returns true even when nothing refers to the range; IsAffectedByRowShift is the call that tells
// whether anything does.
bool TssChartGraphic::ShiftRows(const TssSheet* sheet, const TssRect& range, int count)
{
    if (m_labels)
        m_labels->ShiftRows(sheet, range, count);
    for (auto& series : m_series)
        series->ShiftRows(sheet, range, count);
    return true;
}

void TssChartGraphic::ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat)
{
    if (m_labels)
        m_labels->ReplaceNumberFormat(oldFormat, newFormat);
    for (auto& series : m_series)
        series->ReplaceNumberFormat(oldFormat, newFormat);
}

// ---------------------------------------------------------------- factory

std::shared_ptr<TssChartGraphicFactory> ChartGraphics()
{
    // Null while nothing is installed. The caller shares ownership, so a factory it is using
    // outlives a removal.
    return gGraphics.Get();
}

void SetChartGraphics(std::shared_ptr<TssChartGraphicFactory> factory)
{
    gGraphics.Set(std::move(factory));
}

// Keeps a factory that is already there, so a repeated call does not lose types registered on it.
void InstallChartGraphics()
{
    if (!ChartGraphics())
        SetChartGraphics(std::make_shared<TssChartGraphicFactory>());
}

// Plot areas loaded afterwards read their axes but skip the group elements, as LoadFromXml does
// without a factory.
void RemoveChartGraphics()
{
    SetChartGraphics(nullptr);
}

TssChartGraphicFactory::TssChartGraphicFactory()
{
    // These names are known but cannot be drawn. Listing them makes a load fail with a message
    // instead of passing over the group.
    for (const char* name : {"area3DChart", "bar3DChart", "line3DChart", "pie3DChart", "stockChart",
                             "surface3DChart", "surfaceChart"})
        m_unsupported.insert(QString::fromLatin1(name));
    Register(QStringLiteral("barChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssBarChart>(plotArea); });
    Register(QStringLiteral("pieChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssPieChart>(plotArea); });
    Register(QStringLiteral("ofPieChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssOfPieChart>(plotArea); });
    Register(QStringLiteral("doughnutChart"),
             [](TssChartPlotArea* plotArea) { return std::make_unique<TssDoughnutChart>(plotArea); });
    Register(QStringLiteral("lineChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssLineChart>(plotArea); });
    Register(QStringLiteral("areaChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssAreaChart>(plotArea); });
    Register(QStringLiteral("scatterChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssScatterChart>(plotArea); });
    Register(QStringLiteral("bubbleChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssBubbleChart>(plotArea); });
    Register(QStringLiteral("radarChart"), [](TssChartPlotArea* plotArea) { return std::make_unique<TssRadarChart>(plotArea); });
}

// A second registration under the same name replaces the first; groups already created are not
// affected.
void TssChartGraphicFactory::Register(const QString& elementName, TMaker maker)
{
    m_classes[elementName] = std::move(maker);
}

void TssChartGraphicFactory::Unregister(const QString& elementName)
{
    m_classes.erase(elementName);
}

// Unsupported names count as chart elements too, so that the plot area passes them on to
// CreateGraphic, which throws.
bool TssChartGraphicFactory::IsChartElement(const QString& name) const
{
    return m_classes.count(name) > 0 || m_unsupported.count(name) > 0;
}

std::unique_ptr<TssChartGraphic> TssChartGraphicFactory::CreateGraphic(const QString& name,
                                                                       TssChartPlotArea* plotArea) const
{
    // Tested before the makers, so registering a maker for a name such as "pie3DChart" does not
    // enable it. A name in neither list yields null.
    if (m_unsupported.count(name))
        throw Exception(EngineTextFmt(kTypeNotSupported, name));
    const auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second(plotArea);
}

// ---------------------------------------------------------------- plot area

TssChartPlotArea::TssChartPlotArea(TssChart* chart)
    : m_chart(chart), m_shapeProperties(std::make_unique<TssShapeProperties>(chart))
{
}

TssChartPlotArea::~TssChartPlotArea()
{
    // Groups point at axes: they go first.
    m_groups.clear();
    m_axes.clear();
}

void TssChartPlotArea::Clear()
{
    m_layout.reset();
    m_groups.clear();
    m_axes.clear();
    // Emptied, not replaced: the object made in the constructor stays for the plot area's
    // lifetime, so other methods use it without a null test.
    m_shapeProperties->Clear();
}

// The source must be another object, since Clear runs first. LinkAxes then resolves the cloned ids
// against the cloned axes, so that no link leads back into the source's axes.
void TssChartPlotArea::Assign(const TssChartPlotArea& source)
{
    Clear();
    m_shapeProperties->Assign(source.m_shapeProperties.get());
    if (source.m_layout)
        m_layout = source.m_layout->Clone();
    for (const auto& axis : source.m_axes)
        m_axes.push_back(axis->Clone(this));
    for (const auto& group : source.m_groups)
        m_groups.push_back(group->Clone(this));
    LinkAxes();
}

void TssChartPlotArea::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    // Held for the whole loop, so the factory stays alive even if it is removed during the load.
    const std::shared_ptr<const TssChartGraphicFactory> factory = ChartGraphics();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("layout")) {
            // A layout element without a manual layout leaves m_layout null, and SaveToXml then
            // writes none.
            if (const TssColorXmlElement* manual = child->FindChild(QStringLiteral("manualLayout"))) {
                m_layout = std::make_unique<TssManualLayout>();
                m_layout->LoadFromXml(*manual);
            }
        } else if (name == QLatin1String("catAx") || name == QLatin1String("valAx")) {
            m_axes.push_back(std::make_unique<TssChartAxis>(
                this, name == QLatin1String("valAx") ? TssChartAxis::Value : TssChartAxis::Category));
            m_axes.back()->LoadFromXml(*child);
        } else if (name == QLatin1String("dateAx")) {
            throw Exception(EngineText(kDateAxis));
        } else if (name == QLatin1String("spPr")) {
            m_shapeProperties->LoadFromXml(*child);
        } else if (factory && factory->IsChartElement(name)) {
            std::unique_ptr<TssChartGraphic> group = factory->CreateGraphic(name, this);
            // A registered maker may return null; the element is then skipped and takes no group
            // number.
            if (!group)
                continue;
            // The index is the group's position in m_groups, counted from 0, and is set before the
            // group reads its content.
            group->SetGroupIndex(std::int32_t(m_groups.size()));
            m_groups.push_back(std::move(group));
            m_groups.back()->LoadFromXml(*child);
        }
    }
    // Has to follow the loop, since it depends on whether any axis was read: the first default
    // colour is white with axes and none without, as for a lone pie.
    m_shapeProperties->ApplyDefaults(m_axes.empty() ? ssColorNone : TColor(0xFFFFFF), ssColorNone, 0.75f);
    // Axes come after the groups in the file, so the ids can be resolved only once all children
    // are read.
    LinkAxes();
}

void TssChartPlotArea::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("plotArea"));
    if (m_layout)
        m_layout->SaveToXml(writer);
    for (const auto& group : m_groups)
        group->SaveToXml(writer);
    for (const auto& axis : m_axes)
        axis->SaveToXml(writer);
    m_shapeProperties->SaveToXml(writer);
    writer.EndElement();
}

// Settles every range before the first cross value. In a single loop an axis would compute its
// cross value while the axes after it still lacked their ranges.
void TssChartPlotArea::ComputeAxisRanges()
{
    for (const auto& axis : m_axes)
        axis->ComputeRange();
    for (const auto& axis : m_axes)
        axis->ComputeCrossValue();
}

// Turns axis ids into pointers in three stages: cross axes, then each group's axes and the primary
// flags, then substitutes for deleted axes. The last stage needs its own loop because it asks
// which axes are primary, which is settled only after all groups are seen. Substitution changes
// pointers and not the ids, so saving still writes the original references.
void TssChartPlotArea::LinkAxes()
{
    std::unordered_map<std::uint32_t, TssChartAxis*> byId;
    for (const auto& axis : m_axes) {
        axis->SetCrossAxis(nullptr);
        axis->SetRadar(false);
        axis->SetPrimary(false);
        // An id must name exactly one axis; emplace reports a repeated id by returning false.
        if (!byId.emplace(axis->Id(), axis.get()).second)
            throw Exception(QStringLiteral("TCustomDictionary.Duplicate value"));
    }
    for (const auto& axis : m_axes) {
        const auto it = byId.find(axis->CrossAxisId());
        // An unknown cross id is tolerated and leaves the cross axis null, whereas an unknown id
        // in a group's list below throws.
        if (it != byId.end())
            axis->SetCrossAxis(it->second);
    }
    bool primaryFound = false;
    for (const auto& group : m_groups) {
        group->Axes().clear();
        for (std::uint32_t id : group->AxisIds()) {
            const auto it = byId.find(id);
            if (it == byId.end())
                throw Exception(EngineText(kInvalidAxes));
            TssChartAxis* axis = it->second;
            group->Axes().push_back(axis);
            if (group->IsRadarKind())
                axis->SetRadar(true);
            // The first axis not deleted, in group and then id order, becomes primary together
            // with its cross axis, unless that one is deleted. With groups on axes 1, 2 and 3, 4,
            // each pair crossing, 1 and 2 are primary. If 1 is deleted, only 2 is.
            if (!primaryFound && !axis->Deleted()) {
                primaryFound = true;
                axis->SetPrimary(true);
                if (axis->CrossAxis() && !axis->CrossAxis()->Deleted())
                    axis->CrossAxis()->SetPrimary(true);
            }
        }
    }
    for (const auto& group : m_groups) {
        auto& axes = group->Axes();
        // A group with grouping whose own value axis is deleted and not primary is measured on the
        // visible primary value axis instead, if there is one.
        if (group->HasGrouping() && axes.size() > 1 && axes[1]->IsValueAxis() && axes[1]->Deleted() &&
            !axes[1]->IsPrimary()) {
            for (const auto& axis : m_axes) {
                if (axis.get() != axes[1] && axis->IsValueAxis() && axis->IsPrimary() && !axis->Deleted()) {
                    axes[1] = axis.get();
                    break;
                }
            }
        }
        // An x/y group whose first axis is deleted borrows the first other axis at the same
        // position, whether or not that one is deleted too. The original is remembered through
        // SetReplacedFirstAxis. Without a match the deleted axis stays in use.
        if (group->IsXYKind() && !axes.empty() && axes[0]->Deleted()) {
            for (const auto& axis : m_axes) {
                if (axis.get() == axes[0] || axis->Position() != axes[0]->Position())
                    continue;
                group->SetReplacedFirstAxis(axes[0]);
                axes[0] = axis.get();
                TssChartAxis* cross = axis->CrossAxis();
                // The group's second axis takes over the CrossesBetween setting of the value axis
                // that crosses the borrowed one, so both follow the same setting along it.
                if (axes.size() > 1 && axes[1]->IsValueAxis() && cross && cross->IsValueAxis())
                    axes[1]->SetCrossBetween(cross->CrossesBetween());
                break;
            }
        }
    }
}

// The first group that asks for a shape decides for the whole plot: a pie followed by an of-pie
// gives Square, not TwoByOne.
TssPlotShape TssChartPlotArea::GetPlotShape() const
{
    for (const auto& group : m_groups)
        if (group->GetPlotShape() != TssPlotShape::None)
            return group->GetPlotShape();
    return TssPlotShape::None;
}
