/*
 * Holds one axis of a chart: reads it from XML, works out its range and crossing point, maps it to
 * pixels and writes it back. Loading begins with a reset, so an element the part lacks keeps its
 * default. For layout, ComputeRange fills m_range, which the unit getters, SetPixelRange and the
 * crossing axis's ComputeCrossValue read, so it has to run on both axes of a pair before those. A
 * percent axis is rescaled in place, once, from fractions to a scale of 100, and saving divides
 * the factor out again. Number formats come either from the axis itself or, while it is
 * source-linked, from a series drawn on it.
 */
#include "spreadsheet/charts/ssChartAxis.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/xml/XmlMessages.h"
#include "common/base/HxFormat.h"

#include <algorithm>
#include <cmath>

namespace {

const TLanguageStrings kInvalidCrosses{u"point de croisement d'axe \"%s\" invalide",
                                       u"invalid axis crosses value: \"%s\""};

const QString kModule = QStringLiteral("Spreadsheet/UssChartAxis");
constexpr TColor MajorGridlineColor = 0x868686;
constexpr TColor MinorGridlineColor = 0xB7B7B7;
constexpr TColor AxisLineColor = 0x868686;
// In hundredths of a point, so 10 pt.
constexpr std::int32_t AxisFontSize = 1000;

// Returns an object even when the element has no "spPr": the presence of a gridlines element is
// what turns the lines on, and a null pointer means there are none.
std::unique_ptr<TssShapeProperties> ReadLineProperties(TssChart* chart, const TssColorXmlElement& element,
                                                       TColor lineColor)
{
    auto properties = std::make_unique<TssShapeProperties>(chart);
    if (const TssColorXmlElement* spPr = element.FindChild(QStringLiteral("spPr")))
        properties->LoadFromXml(*spPr);
    properties->ApplyDefaults(ssColorNone, lineColor, 0);
    return properties;
}

// Null stays null, so an axis without gridlines is copied as one without. The clone is made for
// the target's chart, not the source's.
std::unique_ptr<TssShapeProperties> CopyProperties(const TssShapeProperties* source, TssChart* chart)
{
    return source ? source->Clone(chart) : nullptr;
}

void WriteGridlines(IssChartXmlWriter& writer, const QString& name, TssShapeProperties* properties)
{
    if (!properties)
        return;
    writer.StartElement(name);
    properties->SaveToXml(writer);
    writer.EndElement();
}

// The match is exact and case-sensitive; other text raises, with the quoted value cut to 40
// characters to keep the message short.
TssAxisCrosses ParseCrosses(const QString& text)
{
    if (text == QLatin1String("autoZero"))
        return TssAxisCrosses::AutoZero;
    if (text == QLatin1String("max"))
        return TssAxisCrosses::Max;
    if (text == QLatin1String("min"))
        return TssAxisCrosses::Min;
    throw Exception(EngineTextFmt(kInvalidCrosses, text.left(40)));
}

// The At case has no word of its own and would come out as "min" here, so SaveToXml handles it
// first by writing "crossesAt".
QString CrossesText(TssAxisCrosses crosses)
{
    switch (crosses) {
    case TssAxisCrosses::AutoZero:
        return QStringLiteral("autoZero");
    case TssAxisCrosses::Max:
        return QStringLiteral("max");
    default:
        return QStringLiteral("min");
    }
}

// Units and skips are kept as the file gives them, written back the same;
// the walks along the axis read the unusable ones as automatic or as 1.
double ReadUnit(const TssColorXmlElement& element)
{
    // A missing or non-finite unit becomes 0, which stands for automatic and is left out again on
    // saving.
    const double unit = element.GetAttrFloat(QStringLiteral("val"), 0);
    return std::isfinite(unit) ? unit : 0;
}

std::int32_t ReadSkip(const TssColorXmlElement& element)
{
    return element.GetAttrInt(QStringLiteral("val"), 1);
}

// A skip below 1 would stall the label and tick walks.
std::int32_t UsableSkip(std::int32_t skip)
{
    // A stored skip of 0 or -3 counts as 1 here, while the field keeps the file's number for
    // saving.
    return std::max<std::int32_t>(1, skip);
}

}  // namespace

std::uint32_t ReadUInt32Val(const TssColorXmlElement& element)
{
    // Read as a signed 64-bit number, as the XML elements' unsigned getter
    // reads: a sign is allowed and a negative id stands for its magnitude.
    const QString text = element.GetAttr(QStringLiteral("val"));
    bool ok = false;
    // Empty or non-numeric text leaves ok false and raises below, as does a number too large for
    // 64 bits.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    // The negation is done in unsigned arithmetic because negating the smallest signed 64-bit
    // number would overflow. "-5" gives 5, while "4294967296" is one past the 32-bit limit and is
    // refused.
    const std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    if (!ok || magnitude > 0xFFFFFFFFull)
        throw EConvertError(XmlInvalidAttributeInEngine(text, QStringLiteral("val")));
    return std::uint32_t(magnitude);
}

TssChartAxis::TssChartAxis(TssChartPlotArea* plotArea, Kind kind) : m_plotArea(plotArea), m_kind(kind)
{
    HX_ASSERT(plotArea != nullptr, kModule, __LINE__);
    // The line and the font are created here so that Clear, LoadFromXml and SaveToXml can use them
    // without a null check.
    m_line = std::make_unique<TssShapeProperties>(Chart());
    m_font = std::make_unique<TssChartFont>(AxisFontSize);
    m_line->ApplyDefaults(ssColorNone, AxisLineColor, 0);
}

TssChartAxis::~TssChartAxis() = default;

TssChart* TssChartAxis::Chart() const
{
    return m_plotArea ? m_plotArea->Chart() : nullptr;
}

// The copy keeps the ids by which axes name each other, but not m_crossAxis, m_radar, the computed
// range or the pixel map. Those have to be set up again on the target plot area.
std::unique_ptr<TssChartAxis> TssChartAxis::Clone(TssChartPlotArea* plotArea) const
{
    auto copy = std::make_unique<TssChartAxis>(plotArea, m_kind);
    copy->Assign(*this);
    return copy;
}

void TssChartAxis::Assign(const TssChartAxis& source)
{
    // The kind is fixed at construction and is not copied, so both sides must already agree on it.
    HX_ASSERT(source.m_kind == m_kind, kModule, __LINE__);
    TssChart* chart = Chart();
    m_id = source.m_id;
    m_crossAxisId = source.m_crossAxisId;
    m_deleted = source.m_deleted;
    m_position = source.m_position;
    m_crossBetween = source.m_crossBetween;
    m_scaling.Assign(source.m_scaling);
    m_crosses = source.m_crosses;
    m_crossesAt = source.m_crossesAt;
    m_majorTickMark = source.m_majorTickMark;
    m_minorTickMark = source.m_minorTickMark;
    m_tickLabelPosition = source.m_tickLabelPosition;
    m_tickMarkSkip = source.m_tickMarkSkip;
    m_tickLabelSkip = source.m_tickLabelSkip;
    m_auto = source.m_auto;
    m_majorUnit = source.m_majorUnit;
    m_minorUnit = source.m_minorUnit;
    // The percent flags must travel with the scaling and the units, which may already be
    // multiplied by 100. Without m_percentScaled, a limit of 0.5 held as 50 would become 5000 at
    // the copy's next ComputeRange.
    m_percent = source.m_percent;
    m_percentScaled = source.m_percentScaled;
    m_majorGridlines = CopyProperties(source.m_majorGridlines.get(), chart);
    m_minorGridlines = CopyProperties(source.m_minorGridlines.get(), chart);
    m_line = source.m_line->Clone(chart);
    m_font->Assign(*source.m_font);
    m_sourceLinked = source.m_sourceLinked;
    m_formatCode = source.m_formatCode;
    // A source-linked axis holds no format of its own; GetNumberFormat asks a series instead.
    m_numberFormat = nullptr;
    if (!m_sourceLinked) {
        // A copy onto another workbook takes that workbook's equal format.
        m_numberFormat = chart && chart->IsBeingCloned() ? chart->MapClonedObject(source.m_numberFormat)
                                                         : source.m_numberFormat;
    }
}

// Resets what a part can describe. The kind, m_crossAxis, m_radar and the last computed range stay
// as they are.
void TssChartAxis::Clear()
{
    m_id = 0;
    m_crossAxisId = 0;
    m_deleted = false;
    m_position = TssAxisPosition::Bottom;
    m_crossBetween = Between;
    m_scaling.Clear();
    // An axis without "crosses" or "crossesAt" therefore crosses at the value 0, and is saved with
    // an explicit "crossesAt".
    m_crosses = TssAxisCrosses::At;
    m_crossesAt = 0;
    m_majorTickMark = TssTickMark::Out;
    m_minorTickMark = TssTickMark::None;
    m_tickLabelPosition = TssTickLabelPosition::NextTo;
    m_tickMarkSkip = 1;
    m_tickLabelSkip = 1;
    m_auto = true;
    m_majorUnit = 0;
    m_minorUnit = 0;
    m_percent = false;
    // Has to be reset together with the limits and units, or the fresh fractions of the next load
    // would not be rescaled.
    m_percentScaled = false;
    m_majorGridlines.reset();
    m_minorGridlines.reset();
    m_line->Clear();
    m_font->Reset();
    m_numberFormat = nullptr;
    m_formatCode.clear();
    m_sourceLinked = true;
}

void TssChartAxis::ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat)
{
    // A linked axis is skipped because its format belongs to the series.
    if (!m_sourceLinked && m_numberFormat == oldFormat)
        m_numberFormat = newFormat;
}

// The point matters only for a linked axis, where the series may answer differently for each
// point. The result is null when the axis has no format of its own or no series to ask.
TNumberFormat* TssChartAxis::GetNumberFormat(int point) const
{
    if (!m_sourceLinked)
        return m_numberFormat;
    int dimension = -1;
    TssChartSeries* series = GetFirstLinkedSeries(dimension);
    return series ? series->GetPointNumberFormat(dimension, point) : nullptr;
}

// Finds the series whose number format a linked axis follows. The dimension returned is this
// axis's place in the group's axis list, and is -1 whenever the result is null.
TssChartSeries* TssChartAxis::GetFirstLinkedSeries(int& dimension) const
{
    dimension = -1;
    if (!m_plotArea)
        return nullptr;
    auto byIndex = [](const TssChartGraphic& group) {
        std::vector<TssChartSeries*> sorted = group.VisibleSeries();
        // Sorts a copy, so the group's own order is untouched; the stable sort keeps series of
        // equal index in that order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TssChartSeries* a, const TssChartSeries* b) { return a->Index() < b->Index(); });
        return sorted;
    };
    TssChartSeries* fallback = nullptr;
    int fallbackDimension = -1;
    for (const auto& group : m_plotArea->Groups()) {
        const auto& axes = group->Axes();
        const auto it = std::find(axes.begin(), axes.end(), this);
        if (it == axes.end())
            continue;
        const int groupDimension = int(it - axes.begin());
        const std::vector<TssChartSeries*> sorted = byIndex(*group);
        // For a value axis the first group using it decides alone: if that group shows no series
        // the answer is null, even when a later group has some.
        if (m_kind == Value) {
            if (sorted.empty())
                return nullptr;
            dimension = groupDimension;
            return sorted.front();
        }
        // A category axis prefers a series that really has categories, and searches the later
        // groups for one before settling for less.
        for (TssChartSeries* series : sorted) {
            if (!series->CategoriesAbsent()) {
                dimension = groupDimension;
                return series;
            }
        }
        // Each further group with visible series overwrites the fallback, so without any
        // categories the lowest-indexed series of the last such group is taken.
        if (!sorted.empty()) {
            fallback = sorted.front();
            fallbackDimension = groupDimension;
        }
    }
    dimension = fallback ? fallbackDimension : -1;
    return fallback;
}

QString TssChartAxis::ElementName() const
{
    return m_kind == Value ? QStringLiteral("valAx") : QStringLiteral("catAx");
}

void TssChartAxis::LoadFromXml(const TssColorXmlElement& element)
{
    // Needed when an axis is loaded again: values from the earlier part would otherwise survive
    // wherever the new one has no element.
    Clear();
    TssChart* chart = Chart();
    // Children are taken in file order, so where both "crosses" and "crossesAt" occur the later
    // usable one wins. Names not handled here go to ReadAxisElement, which depends on the axis
    // kind.
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("axId"))
            m_id = ReadUInt32Val(*child);
        else if (name == QLatin1String("crossAx"))
            m_crossAxisId = ReadUInt32Val(*child);
        else if (name == QLatin1String("delete"))
            m_deleted = ReadChartBool(*child, true);
        else if (name == QLatin1String("axPos"))
            m_position = ParseAxisPosition(child->GetAttr(QStringLiteral("val")));
        else if (name == QLatin1String("scaling"))
            m_scaling.LoadFromXml(*child);
        else if (name == QLatin1String("crosses"))
            m_crosses = ParseCrosses(child->GetAttr(QStringLiteral("val")));
        else if (name == QLatin1String("crossesAt"))
            ReadCrossesAt(*child);
        else if (name == QLatin1String("majorTickMark"))
            m_majorTickMark = ParseTickMark(child->GetAttr(QStringLiteral("val")), TssTickMark::Out);
        else if (name == QLatin1String("minorTickMark"))
            m_minorTickMark = ParseTickMark(child->GetAttr(QStringLiteral("val")), TssTickMark::None);
        else if (name == QLatin1String("tickLblPos"))
            m_tickLabelPosition = ParseTickLabelPosition(child->GetAttr(QStringLiteral("val")));
        else if (name == QLatin1String("majorGridlines"))
            m_majorGridlines = ReadLineProperties(chart, *child, MajorGridlineColor);
        else if (name == QLatin1String("minorGridlines"))
            m_minorGridlines = ReadLineProperties(chart, *child, MinorGridlineColor);
        else if (name == QLatin1String("spPr"))
            m_line->LoadFromXml(*child);
        else if (name == QLatin1String("numFmt"))
            ReadChartNumFmt(chart, *child, m_numberFormat, m_formatCode, m_sourceLinked);
        else if (name == QLatin1String("txPr"))
            m_font->LoadFromTxPr(*child, chart ? chart->ThemeColors() : nullptr);
        else
            ReadAxisElement(*child);
    }
    // Applied after the loop because Clear has emptied the line and "spPr" may be missing
    // altogether.
    m_line->ApplyDefaults(ssColorNone, AxisLineColor, 0);
}

void TssChartAxis::ReadCrossesAt(const TssColorXmlElement& element)
{
    // A crossing point beyond the range sentinel counts as not given.
    const double at = element.GetAttrFloat(QStringLiteral("val"), 0);
    // Returning early leaves both fields alone, so a "crosses" read before this element stays in
    // force.
    if (ChartValueUnset(at))
        return;
    m_crossesAt = at;
    m_crosses = TssAxisCrosses::At;
}

void TssChartAxis::ReadAxisElement(const TssColorXmlElement& element)
{
    const QString& name = element.LocalName();
    // Elements of the other kind are ignored: a "majorUnit" on a category axis or a "tickLblSkip"
    // on a value axis has no effect and is not written back.
    if (m_kind == Category) {
        if (name == QLatin1String("tickMarkSkip"))
            m_tickMarkSkip = ReadSkip(element);
        else if (name == QLatin1String("tickLblSkip"))
            m_tickLabelSkip = ReadSkip(element);
        else if (name == QLatin1String("auto"))
            m_auto = ReadChartBool(element, true);
        return;
    }
    if (name == QLatin1String("crossBetween")) {
        // Any other text leaves the Between that Clear has set.
        if (element.GetAttr(QStringLiteral("val")) == QLatin1String("midCat"))
            m_crossBetween = MidCat;
    } else if (name == QLatin1String("majorUnit")) {
        m_majorUnit = ReadUnit(element);
    } else if (name == QLatin1String("minorUnit")) {
        m_minorUnit = ReadUnit(element);
    }
}

// A category axis with a range unit of 1 and a tick mark skip of 3 gives 3. On a value axis the
// file's major unit has already gone through AutoScale into the range unit.
double TssChartAxis::GetMajorUnit() const
{
    return m_kind == Category ? UsableSkip(m_tickMarkSkip) * m_range.Unit : m_range.Unit;
}

double TssChartAxis::GetMinorUnit() const
{
    // Category axes have no minor unit of their own; GetMinorOffset shifts the minor marks
    // instead. On a value axis, a range unit of 10 gives an automatic minor unit of 2.
    if (m_kind == Category)
        return GetMajorUnit();
    // A unit no walk can use (not above zero, or beyond the range sentinel) is automatic.
    return m_minorUnit > 0 && !ChartValueUnset(m_minorUnit) ? m_minorUnit : m_range.Unit / 5;
}

// Since minor and major units are equal on a category axis, half a unit puts the minor marks
// midway between the major ones: a major unit of 3 gives 1.5.
double TssChartAxis::GetMinorOffset() const
{
    return m_kind == Category ? GetMajorUnit() / 2 : 0;
}

void TssChartAxis::ComputeRange()
{
    if (m_kind == Category)
        ComputeCategoryRange();
    else
        ComputeValueRange();
}

void TssChartAxis::ComputeCategoryRange()
{
    TssAxisRange counted;
    if (m_plotArea) {
        for (const auto& group : m_plotArea->Groups()) {
            const auto& axes = group->Axes();
            if (std::find(axes.begin(), axes.end(), this) == axes.end())
                continue;
            for (TssChartSeries* series : group->VisibleSeries()) {
                const TssSeriesDatas& categories = series->GetSeriesValues(0);
                const TssSeriesDatas& values = series->GetSeriesValues(1);
                // The longest list of any visible series decides, whether categories or values: 4
                // categories with 6 values count as 6.
                counted.Maximum = std::max({counted.Maximum, double(categories.Count()), double(values.Count())});
                // In XY groups the points lie at their own numbers, so the range must also take in
                // the smallest and largest of them. Generated numbers are left out, as the count
                // covers them.
                if (group->IsXYKind() && categories.Numeric && !categories.Generated && categories.Count() > 0) {
                    counted.Include(categories.Minimum);
                    counted.Include(categories.Maximum);
                }
            }
        }
    }
    // Whether the crossing falls on a category or between two is stored on the value axis that
    // crosses this one, so it is read from there.
    const bool crossesMidCat = m_crossAxis && m_crossAxis->m_kind == Value && m_crossAxis->m_crossBetween == MidCat;
    m_range = CategoryAxisRange(counted, m_radar, crossesMidCat);
}

void TssChartAxis::ComputeValueRange()
{
    m_range.Reset();
    // Stays true only as long as each group on this axis reports percent; one that does not turns
    // it off for the whole axis.
    m_percent = true;
    bool categoryLike = false;
    bool categoryValues = false;
    // The limits start the wrong way round, beyond any usable value, and are handed to each group
    // in turn so that they gather over all groups on the axis. If no group supplies data they
    // remain sentinels.
    double minimum = kChartRangeSentinel;
    double maximum = -kChartRangeSentinel;
    if (m_plotArea) {
        for (const auto& group : m_plotArea->Groups()) {
            // An axis that a group has replaced gets a fixed range of 0 to 2 in steps of 0.5,
            // without looking at any data.
            if (group->ReplacedFirstAxis() == this) {
                m_range = TssAxisRange{0, 2, 0.5};
                return;
            }
            const auto& axes = group->Axes();
            const auto it = std::find(axes.begin(), axes.end(), this);
            if (it == axes.end())
                continue;
            const int dimension = int(it - axes.begin());
            // Dimension 1 outside the XY kinds means values plotted against categories, which
            // AutoScale is told through CategoryValues.
            if (dimension == 1 && !group->IsXYKind())
                categoryValues = true;
            bool percent = false;
            group->GetValueRange(dimension, minimum, percent, categoryLike, maximum);
            m_percent = m_percent && percent;
        }
    }
    if (categoryLike) {
        // Category-like data is numbered in whole steps from 0. Without a maximum, or with one of
        // zero, the top becomes 2 so that the range is not empty.
        const double top = ChartValueUnset(maximum) || ChartIsZero(maximum) ? 2 : maximum;
        m_range = TssAxisRange{0, top, 1};
        return;
    }
    // Must come before the input is filled, because it changes the very limits and major unit
    // copied there.
    if (m_percent)
        ScaleForPercent();
    TssAutoScaleInput input;
    input.DataMinimum = minimum;
    input.DataMaximum = maximum;
    input.MinimumSet = m_scaling.MinimumSet;
    input.Minimum = m_scaling.Minimum;
    input.MaximumSet = m_scaling.MaximumSet;
    input.Maximum = m_scaling.Maximum;
    input.MajorUnit = m_majorUnit;
    input.CategoryValues = categoryValues;
    input.Radar = m_radar;
    m_range = AutoScale(input);
    // Automatic scaling may run past the full percentage, so an automatic maximum of 120 is cut to
    // 100. A limit given in the file is left as it is, even beyond 100.
    if (m_percent) {
        if (!m_scaling.MaximumSet)
            m_range.Maximum = std::min(m_range.Maximum, 100.0);
        if (!m_scaling.MinimumSet)
            m_range.Minimum = std::max(m_range.Minimum, -100.0);
    }
}

void TssChartAxis::ScaleForPercent()
{
    // ComputeRange can run many times over the same axis; without this guard a limit of 0.25 would
    // become 25 and then 2500.
    if (m_percentScaled)
        return;
    m_percentScaled = true;
    m_scaling.Minimum *= 100;
    m_scaling.Maximum *= 100;
    m_majorUnit *= 100;
    m_minorUnit *= 100;
    // The point where this axis is crossed is stored on the other axis but measured on this one's
    // scale, so it has to be multiplied too.
    if (m_crossAxis)
        m_crossAxis->m_crossesAt *= 100;
}

// Reads the crossing axis's range, not this one's, so that axis must have had its ComputeRange
// first. Without a crossing axis a null range is passed.
void TssChartAxis::ComputeCrossValue()
{
    const bool valueCrossingCategory = m_kind == Value && m_crossAxis && m_crossAxis->m_kind == Category;
    m_crossValue = AxisCrossValue(m_crosses, m_crossesAt, valueCrossingCategory,
                                  m_crossAxis ? &m_crossAxis->m_range : nullptr);
}

void TssChartAxis::SetPixelRange(const QRectF& rect)
{
    // Takes the limits as they are now, so it must be repeated after each ComputeRange. The MaxMin
    // orientation makes the axis run in reverse.
    m_pixelMap.SetPixelRange(rect, IsHorizontal(), m_scaling.orientation == TssAxisScaling::MaxMin,
                             m_range.Minimum, m_range.Maximum);
}

void TssChartAxis::SaveToXml(IssChartXmlWriter& writer) const
{
    // The schema's sequence of the axis elements.
    const bool scaledPercent = m_kind == Value && m_percent && m_percentScaled;
    // Undoes ScaleForPercent in the written text only: a major unit held as 25 is saved as 0.25,
    // and the field keeps 25 for drawing.
    const double percentDivisor = scaledPercent ? 100 : 1;
    writer.StartElement(ElementName());
    WriteChartVal(writer, QStringLiteral("axId"), QString::number(m_id));
    m_scaling.SaveToXml(writer, scaledPercent);
    WriteChartBool(writer, QStringLiteral("delete"), m_deleted);
    WriteChartVal(writer, QStringLiteral("axPos"), ToText(m_position));
    WriteGridlines(writer, QStringLiteral("majorGridlines"), m_majorGridlines.get());
    WriteGridlines(writer, QStringLiteral("minorGridlines"), m_minorGridlines.get());
    // A format that was neither read nor set stays unwritten.
    if (m_numberFormat || m_sourceLinked || !m_formatCode.isEmpty())
        WriteChartNumFmt(writer, m_numberFormat, m_formatCode, m_sourceLinked);
    WriteChartVal(writer, QStringLiteral("majorTickMark"), ToText(m_majorTickMark));
    WriteChartVal(writer, QStringLiteral("minorTickMark"), ToText(m_minorTickMark));
    WriteChartVal(writer, QStringLiteral("tickLblPos"), ToText(m_tickLabelPosition));
    m_line->SaveToXml(writer);
    // The XLSX schema wants the font before the crossing; the own form keeps it after.
    const bool ownForm = writer.Context().OwnForm();
    if (!ownForm)
        m_font->SaveToTxPr(writer);
    WriteChartVal(writer, QStringLiteral("crossAx"), QString::number(m_crossAxisId));
    if (m_crosses == TssAxisCrosses::At) {
        // The scale of the crossing value is that of the other axis, so its percent flags are
        // tested rather than this axis's own: 50 is written as 0.5.
        const bool crossingScaled = m_crossAxis && m_crossAxis->m_kind == Value && m_crossAxis->m_percent &&
                                    m_crossAxis->m_percentScaled;
        WriteChartVal(writer, QStringLiteral("crossesAt"), FloatToStrGeneral(crossingScaled ? m_crossesAt / 100 : m_crossesAt));
    } else {
        WriteChartVal(writer, QStringLiteral("crosses"), CrossesText(m_crosses));
    }
    if (ownForm)
        m_font->SaveToTxPr(writer);
    // Skips of 1, an "auto" that is true and units of 0 are left out, since Clear restores exactly
    // these when the part is read again. "crossBetween" is written in either case.
    if (m_kind == Category) {
        if (!m_auto)
            WriteChartVal(writer, QStringLiteral("auto"), QStringLiteral("0"));
        if (m_tickLabelSkip != 1)
            WriteChartVal(writer, QStringLiteral("tickLblSkip"), m_tickLabelSkip);
        if (m_tickMarkSkip != 1)
            WriteChartVal(writer, QStringLiteral("tickMarkSkip"), m_tickMarkSkip);
    } else {
        WriteChartVal(writer, QStringLiteral("crossBetween"),
                      m_crossBetween == MidCat ? QStringLiteral("midCat") : QStringLiteral("between"));
        if (m_majorUnit != 0)
            WriteChartVal(writer, QStringLiteral("majorUnit"), FloatToStrGeneral(m_majorUnit / percentDivisor));
        if (m_minorUnit != 0)
            WriteChartVal(writer, QStringLiteral("minorUnit"), FloatToStrGeneral(m_minorUnit / percentDivisor));
    }
    writer.EndElement();
}
