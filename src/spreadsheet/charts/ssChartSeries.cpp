/*
 * Holds one chart series: its references, the values read through them, and the formatting of the
 * series and its points. LoadFromXml or Assign fills references and formatting; Prepare then reads
 * the cells into the TssSeriesDatas members, and names, labels and colours are worked out from
 * those, so Prepare has to run again after a reference changes. Formatting is looked up from the
 * point to the series and then to the group's defaults. The derived kinds at the end map their own
 * XML elements onto the shared category and value members, and the bubble kind carries a third
 * reference for sizes through loading, saving, copying and row shifts.
 */
#include "spreadsheet/charts/ssChartSeries.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ColorVocabularies.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssCharting");
const TLanguageStrings SeriesText{u"Série", u"Series"};
const TLanguageStrings OtherText{u"Autre", u"Other"};

// Tints of the first accent in chart style 1, by series, in 100,000ths.
constexpr std::array<std::int32_t, 6> kStyleOneTints{88500, 55000, 78000, 92500, 70000, 30000};
// Automatic marker symbols in turn.
constexpr std::array<TssMarkerSymbol, 9> kAutoMarkers{
    TssMarkerSymbol::Diamond, TssMarkerSymbol::Square, TssMarkerSymbol::Triangle,
    TssMarkerSymbol::X,       TssMarkerSymbol::Star,   TssMarkerSymbol::Circle,
    TssMarkerSymbol::Plus,    TssMarkerSymbol::Dot,    TssMarkerSymbol::Dash};

// Inner quotes are doubled, as in a formula's string literal: a"b becomes "a""b".
QString QuotedName(const QString& name)
{
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

// ---------------------------------------------------------------- series data

void TssSeriesDatas::Clear()
{
    // The owning series is kept, so the object can be loaded again and still reach the group that
    // converts its values.
    m_items.clear();
    m_sheet = nullptr;
    Minimum = 0;
    Maximum = 0;
    Numeric = false;
    Generated = false;
}

// Leaves a single item with no sheet and no cell behind it, so GetCell answers nothing and readers
// fall back to the stored text.
void TssSeriesDatas::SetText(const QString& text)
{
    Clear();
    charts::TDataCouple couple;
    couple.Value.SetString(text);
    m_items.push_back(std::move(couple));
}

// Stands in for categories or x values that no cells supply. A count of 3 stores 0, 1, 2 with
// Minimum 0 and Maximum 2; FormatDataValue shows them counted from 1.
void TssSeriesDatas::SetGenerated(int count)
{
    Clear();
    Generated = true;
    Numeric = true;
    // A negative count must not be cast to an unsigned size, where it would become enormous; the
    // loop below simply does not run for it.
    m_items.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        charts::TDataCouple couple;
        couple.Value.SetNumber(i);
        m_items.push_back(std::move(couple));
    }
    Minimum = 0;
    Maximum = count > 0 ? count - 1 : 0;
}

void TssSeriesDatas::LoadFromReference(const TssChartDependency& reference, TssSheet* sheet, bool visibleOnly)
{
    TSheetDependency resolved;
    // Without a set reference or a sheet the load below still runs, so that items of an earlier
    // load are cleared.
    if (reference.IsSet() && sheet)
        reference.ToSheetDependency(sheet, resolved);
    LoadFromDependency(resolved, sheet, visibleOnly);
}

// Finds the sheet and the part of the range that is really read; loading and cell counting share
// it so that they agree. It can return false with `target` set, meaning that the sheet exists but
// nothing is to be read, and LoadFromDependency tells the two failures apart by that.
bool TssSeriesDatas::RangeRead(const TSheetDependency& reference, TssSheet* sheet, TssSheet*& target, TssRect& range)
{
    target = nullptr;
    if (!reference.IsValid() || !sheet)
        return false;
    TssWorkbook* workbook = sheet->Workbook();
    // A reference without a sheet name means the sheet passed in. A named sheet that is not found
    // leaves `target` null.
    target = reference.SheetName.isEmpty() ? sheet : (workbook ? workbook->FindSheet(reference.SheetName) : nullptr);
    if (!target)
        return false;
    range = reference.Range;
    const int cols = range.GetRight() - range.GetLeft() + 1;
    const int rows = range.GetBottom() - range.GetTop() + 1;
    // A block that is neither a single line nor square is cut to one line: 5 columns by 3 rows
    // keep the bottom row, and 2 columns by 10 rows keep the left column. Square blocks stay
    // whole.
    if (cols > 1 && rows > 1 && cols != rows) {
        if (cols > rows)
            range.SetTop(range.GetBottom());
        else
            range.SetRight(range.GetLeft());
    }
    // Whole columns or rows read only what the sheet uses of them.
    if (reference.Range.IsWholeColumns())
        range.SetBottom(std::min(range.GetBottom(), std::max(target->GetLastDataRow(), 0)));
    if (reference.Range.IsWholeRows())
        range.SetRight(std::min(range.GetRight(), std::max(target->GetLastDataCol(), 0)));
    // Trimming to the used area can leave the end before the start, which means there is nothing
    // to read.
    if (range.GetRight() < range.GetLeft() || range.GetBottom() < range.GetTop())
        return false;
    // Counted in 64 bits, because the product of columns and rows of a large square block can
    // exceed an int.
    const std::int64_t cells =
        std::int64_t(range.GetRight() - range.GetLeft() + 1) * (range.GetBottom() - range.GetTop() + 1);
    // The block is shortened by whole rows. If the limit were 1000, a block of 40 by 40 would keep
    // 1000 / 40 = 25 rows.
    if (cells > MaxCells)
        range.SetBottom(range.GetTop() + int(MaxCells / (range.GetRight() - range.GetLeft() + 1)) - 1);
    return true;
}

// Measures the work of a load without reading cells. Hidden rows and columns are included, so a
// load of visible cells only may store fewer items.
std::int64_t TssSeriesDatas::CellsRead(const TssChartDependency& reference, TssSheet* sheet)
{
    TSheetDependency resolved;
    if (reference.IsSet() && sheet)
        reference.ToSheetDependency(sheet, resolved);
    TssSheet* target = nullptr;
    TssRect range;
    if (!RangeRead(resolved, sheet, target, range))
        return 0;
    return std::int64_t(range.GetRight() - range.GetLeft() + 1) * (range.GetBottom() - range.GetTop() + 1);
}

// Reads the range column by column, top to bottom, and records whether the data is numeric and
// which finite numbers bound it. When the sheet is not found everything stays cleared, with
// Numeric false; when the sheet is found but nothing is read, Numeric is true and the bounds stay
// inverted.
void TssSeriesDatas::LoadFromDependency(const TSheetDependency& reference, TssSheet* sheet, bool visibleOnly)
{
    Clear();
    TssSheet* target = nullptr;
    TssRect range;
    const bool reads = RangeRead(reference, sheet, target, range);
    if (!target)
        return;
    m_sheet = target;
    Numeric = true;
    // The bounds start inverted so that the first finite number sets both. Minimum greater than
    // Maximum afterwards means that no number was found.
    Minimum = 1e300;
    Maximum = -1e300;
    if (!reads)
        return;
    const std::int64_t cells =
        std::int64_t(range.GetRight() - range.GetLeft() + 1) * (range.GetBottom() - range.GetTop() + 1);
    m_items.reserve(std::size_t(std::min<std::int64_t>(cells, MaxCells)));
    // The group decides how a value converts to a number, so without a group the bounds stay
    // inverted.
    TssChartGraphic* group = m_series ? m_series->Group() : nullptr;
    const TssSheetHeader& colHeader = target->ColHeader();
    const TssSheetHeader& rowHeader = target->RowHeader();
    // The rows' visibility is asked once for all the columns.
    // Rows past the header's stored items all look like its default one.
    std::vector<std::uint8_t> rowVisible;
    if (visibleOnly) {
        // The index asked is at or past the stored header items, so the answer is the default that
        // holds for all rows beyond them.
        const std::uint8_t beyond = rowHeader.IsVisible(std::max(rowHeader.GetCount(), range.GetTop())) ? 1 : 0;
        rowVisible.assign(std::size_t(range.GetBottom() - range.GetTop() + 1), beyond);
        // Only stored rows are asked one by one. With 20 stored items and rows 1 to 1000, rows 1
        // to 19 are asked and the rest keep the default answer.
        const int stored = std::min(range.GetBottom(), rowHeader.GetCount() - 1);
        for (int row = range.GetTop(); row <= stored; ++row)
            rowVisible[std::size_t(row - range.GetTop())] = rowHeader.IsVisible(row) ? 1 : 0;
    }
    for (int col = range.GetLeft(); col <= range.GetRight(); ++col) {
        // Hidden cells are left out instead of being stored as blanks, so a point's index counts
        // the cells read and is not its distance from the top of the range.
        if (visibleOnly && !colHeader.IsVisible(col))
            continue;
        for (int row = range.GetTop(); row <= range.GetBottom(); ++row) {
            if (visibleOnly && !rowVisible[std::size_t(row - range.GetTop())])
                continue;
            charts::TDataCouple& couple = m_items.emplace_back();
            couple.Value = *target->GetCalculatedValue(col, row);
            TryPackPoint(col, row, couple.Cell);
            // A single text makes the whole data non-numeric; ReadPoint then places scatter points
            // by their order.
            if (couple.Value.IsString())
                Numeric = false;
            double number = 0;
            // Infinite or NaN numbers never widen the range the axes are scaled to.
            if (group && group->GetNumericValue(couple.Value, number) && std::isfinite(number)) {
                // Both bounds are updated independently, so one number alone sets Minimum and
                // Maximum to the same value.
                Minimum = std::min(Minimum, number);
                Maximum = std::max(Maximum, number);
            }
        }
    }
}

// Gives null outside the data, which callers use as the test for a missing point. The pointer
// refers into the item list and lasts only until the next load or Clear.
const TssValue* TssSeriesDatas::GetValue(int index) const
{
    return index >= 0 && index < Count() ? &m_items[std::size_t(index)].Value : nullptr;
}

// A cell is known only for items read from a sheet. Literal and generated data have no sheet, so
// they give nothing and callers use the value instead.
std::optional<TssCell> TssSeriesDatas::GetCell(int index) const
{
    if (index < 0 || index >= Count() || !m_sheet || m_items[std::size_t(index)].Cell.IsNull())
        return std::nullopt;
    const TssPoint p = m_items[std::size_t(index)].Cell;
    return TssCell(m_sheet, p.GetCol(), p.GetRow());
}

// ---------------------------------------------------------------- series

TssChartSeries::TssChartSeries(TssChartGraphic* group)
    : m_group(group), m_nameData(this), m_categoryData(this), m_valueData(this), m_labelRangeData(this)
{
}

TssChartSeries::~TssChartSeries() = default;

// Null for a series without a group, so users of the result have to test it.
TssChart* TssChartSeries::Chart() const
{
    return m_group ? m_group->Chart() : nullptr;
}

// Sets the state that stands for elements missing from a file: an empty literal name, absent
// categories, and -1 for index and order. The group is kept, since it is the owner and not part of
// the content.
void TssChartSeries::Clear()
{
    m_order = -1;
    m_name.clear();
    m_nameReference.Clear();
    m_nameIsLiteral = true;
    m_categoryReference.Clear();
    m_valueReference.Clear();
    m_labelRangeReference.Clear();
    m_categoriesAbsent = true;
    m_invertIfNegative = true;
    m_points.clear();
    m_index = -1;
    m_explosion = 0;
    m_marker.reset();
    m_smooth = false;
    m_labels.reset();
    m_nameData.Clear();
    m_categoryData.Clear();
    m_valueData.Clear();
    m_labelRangeData.Clear();
    m_hidden = false;
    m_bubble3D = false;
    SetShapeProperties(nullptr);
}

// The base kind knows no data elements; the derived kinds read their categories, values and sizes
// here.
bool TssChartSeries::LoadDataElement(const TssColorXmlElement& /*element*/)
{
    return false;
}

// Starts from Clear, so whatever the element does not mention has its default. Children not
// recognised here go to LoadDataElement, where each kind picks up its own data.
void TssChartSeries::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    TssChart* chart = Chart();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("idx")) {
            m_index = ReadChartInt(*child, 0);
        } else if (name == QLatin1String("order")) {
            m_order = ReadChartInt(*child, 0);
        } else if (name == QLatin1String("invertIfNegative")) {
            m_invertIfNegative = ReadChartBool(*child, false);
        } else if (name == QLatin1String("tx")) {
            // A "v" child holds the name itself; without one the name is taken from a reference.
            // The two forms exclude each other through m_nameIsLiteral, which the other methods
            // test before using either.
            if (const TssColorXmlElement* v = child->FindChild(QStringLiteral("v"))) {
                m_name = v->Text();
                m_nameIsLiteral = true;
            } else {
                m_nameIsLiteral = false;
                m_nameReference.ReadDataSource(*child);
            }
        } else if (name == QLatin1String("explosion")) {
            // Larger values are cut to 400, so 500 is stored as 400. GetExplosion applies the same
            // limit again because a point brings its own value.
            m_explosion = std::min(ReadChartInt(*child, 0), 400);
        } else if (name == QLatin1String("dPt")) {
            auto point = std::make_unique<TssDataPoint>(this);
            point->LoadFromXml(*child);
            // The index is taken before the call below, which moves the point away.
            const std::int32_t index = point->Index();
            // Two points with the same index end the load with an exception; neither one silently
            // replaces the other.
            if (!m_points.emplace(index, std::move(point)).second)
                throw Exception(QStringLiteral("TCustomDictionary.Duplicate value"));
        } else if (name == QLatin1String("marker")) {
            auto marker = std::make_unique<TssMarker>(chart);
            // A marker that reports failure is dropped, so that GetMarkerSymbol and GetMarkerStyle
            // go on to the automatic choices.
            if (marker->LoadFromXml(*child))
                m_marker = std::move(marker);
        } else if (name == QLatin1String("smooth")) {
            // An element without a "val" attribute leaves the line unsmoothed.
            m_smooth = child->HasAttribute(QStringLiteral("val")) && ReadChartBool(*child, true);
        } else if (name == QLatin1String("spPr")) {
            auto properties = std::make_unique<TssShapeProperties>(chart);
            properties->LoadFromXml(*child);
            SetShapeProperties(std::move(properties));
        } else if (name == QLatin1String("dLbls")) {
            m_labels = std::make_unique<TssDataLabels>(m_group, this);
            m_labels->LoadFromXml(*child);
        } else if (name == QLatin1String("extLst")) {
            const TssColorXmlElement* ext = child->FindChild(QStringLiteral("ext"));
            if (const TssColorXmlElement* range = ext ? ext->FindChild(QStringLiteral("datalabelsRange")) : nullptr)
                m_labelRangeReference.ReadFormula(*range);
        } else {
            LoadDataElement(*child);
        }
    }
}

// The group gives a bit mask of the optional elements its series may hold. A scatter group, for
// example, allows marker and smooth but not invertIfNegative. A series without a group allows
// none.
bool TssChartSeries::Allows(TssSeriesElement element) const
{
    return m_group && (m_group->SeriesElements() & element);
}

// The sheet names of the writer's context are passed on, so that the reference is written with the
// names the package uses.
void TssChartSeries::SaveReference(IssChartXmlWriter& writer, const TssChartDependency& reference, bool numeric,
                                   const QString& elementName) const
{
    writer.StartElement(elementName);
    reference.SaveToXml(writer, numeric, nullptr, writer.Context().SheetNames);
    writer.EndElement();
}

// Writes the same pieces in two orders, one for XLSX and one for the own form. The lambdas hold
// what both share, so a change to a piece reaches both forms, while a new element has to be placed
// in each sequence.
void TssChartSeries::SaveToXml(IssChartXmlWriter& writer) const
{
    const bool xlsx = !writer.Context().OwnForm();
    // An empty literal name and an unset name reference write no "tx" at all; loading such a file
    // gives an empty literal name through Clear.
    auto saveName = [&] {
        if (m_nameIsLiteral && !m_name.isEmpty()) {
            writer.StartElement(QStringLiteral("tx"));
            writer.StartElement(QStringLiteral("v"));
            writer.WriteText(m_name);
            writer.EndElement();
            writer.EndElement();
        } else if (!m_nameIsLiteral && m_nameReference.IsSet()) {
            SaveReference(writer, m_nameReference, false, QStringLiteral("tx"));
        }
    };
    auto saveShape = [&] {
        if (ShapeProperties())
            ShapeProperties()->SaveToXml(writer);
    };
    auto savePoints = [&] {
        for (const auto& [index, point] : m_points)
            point->SaveToXml(writer);
    };
    auto saveExtensions = [&] {
        if (!m_labelRangeReference.IsSet())
            return;
        writer.StartElement(QStringLiteral("extLst"));
        writer.StartElement(QStringLiteral("ext"));
        writer.AddAttribute(QStringLiteral("uri"), QStringLiteral("{02D57815-91ED-43cb-92C2-25804820EDAC}"));
        writer.AddAttribute(QStringLiteral("xmlns:c15"), ChartC15Namespace);
        {
            // The block ends the prefix scope before "ext" and "extLst" are closed, so that the
            // prefix applies to the range element and its formula only.
            TChartPrefixScope scope(writer, QStringLiteral("c15"));
            writer.StartElement(QStringLiteral("datalabelsRange"));
            writer.StartElement(QStringLiteral("f"));
            writer.WriteText(m_labelRangeReference.ToString());
            writer.EndElement();
            writer.EndElement();
        }
        writer.EndElement();
        writer.EndElement();
    };
    writer.StartElement(QStringLiteral("ser"));
    WriteChartVal(writer, QStringLiteral("idx"), m_index);
    WriteChartVal(writer, QStringLiteral("order"), m_order);
    if (xlsx) {
        // The schema's sequence, with only the elements this kind of series holds.
        saveName();
        saveShape();
        if (Allows(SeriesInvertIfNegative))
            WriteChartBool(writer, QStringLiteral("invertIfNegative"), m_invertIfNegative);
        if (m_marker && Allows(SeriesMarker))
            m_marker->SaveToXml(writer);
        if (m_explosion != 0 && Allows(SeriesExplosion))
            WriteChartVal(writer, QStringLiteral("explosion"), m_explosion);
        savePoints();
        if (m_labels)
            m_labels->SaveToXml(writer);
        // Each kind writes its own data elements here, after the labels and before "smooth" in
        // this form.
        SaveData(writer);
        if (Allows(SeriesSmooth))
            WriteChartBool(writer, QStringLiteral("smooth"), m_smooth);
        saveExtensions();
    } else {
        // The own form does not ask Allows: these two flags are written for series of all kinds.
        WriteChartBool(writer, QStringLiteral("invertIfNegative"), m_invertIfNegative);
        WriteChartBool(writer, QStringLiteral("smooth"), m_smooth);
        if (m_explosion != 0)
            WriteChartVal(writer, QStringLiteral("explosion"), m_explosion);
        if (m_marker)
            m_marker->SaveToXml(writer);
        saveName();
        saveShape();
        savePoints();
        SaveData(writer);
        if (m_labels)
            m_labels->SaveToXml(writer);
        saveExtensions();
    }
    writer.EndElement();
}

// Copies references and formatting but not the values already read, so the copy needs Prepare
// before it is drawn. Marker, shape properties, points and labels are cloned, which leaves the two
// series independent.
void TssChartSeries::Assign(const TssChartSeries& source)
{
    Clear();
    TssChart* chart = Chart();
    m_order = source.m_order;
    m_name = source.m_name;
    m_nameIsLiteral = source.m_nameIsLiteral;
    m_nameReference.Assign(source.m_nameReference);
    m_categoriesAbsent = source.m_categoriesAbsent;
    m_categoryReference.Assign(source.m_categoryReference);
    m_valueReference.Assign(source.m_valueReference);
    m_labelRangeReference.Assign(source.m_labelRangeReference);
    m_invertIfNegative = source.m_invertIfNegative;
    m_index = source.m_index;
    m_explosion = source.m_explosion;
    m_smooth = source.m_smooth;
    m_bubble3D = source.m_bubble3D;
    // The clones are bound to the chart of this series, which may differ from the chart of the
    // source.
    if (source.m_marker)
        m_marker = source.m_marker->Clone(chart);
    if (source.ShapeProperties())
        SetShapeProperties(source.ShapeProperties()->Clone(chart));
    for (const auto& [index, point] : source.m_points)
        m_points.emplace(index, point->Clone(this));
    if (source.m_labels)
        m_labels = source.m_labels->Clone(m_group, this);
}

// CreateEmpty makes a series of the same kind in the given group, which the bubble kind's Assign
// requires of its source.
std::unique_ptr<TssChartSeries> TssChartSeries::Clone(TssChartGraphic* group) const
{
    auto copy = CreateEmpty(group);
    copy->Assign(*this);
    return copy;
}

// The name reference is passed on only while it is in use; a literal name is never changed, even
// if its text equals the sheet's name.
void TssChartSeries::RenameSheet(const QString& oldName, const QString& newName)
{
    if (m_labels)
        m_labels->RenameSheet(oldName, newName);
    if (!m_nameIsLiteral && m_nameReference.IsSet())
        m_nameReference.RenameSheet(oldName, newName);
    m_categoryReference.RenameSheet(oldName, newName);
    m_valueReference.RenameSheet(oldName, newName);
    m_labelRangeReference.RenameSheet(oldName, newName);
}

bool TssChartSeries::IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const
{
    return (m_labels && m_labels->IsAffectedByRowShift(sheet, range)) ||
           (!m_nameIsLiteral && m_nameReference.IsSet() && m_nameReference.IsAffectedByRowShift(sheet, range)) ||
           m_categoryReference.IsAffectedByRowShift(sheet, range) ||
           m_valueReference.IsAffectedByRowShift(sheet, range) ||
           m_labelRangeReference.IsAffectedByRowShift(sheet, range);
}

// The references are shifted one after another and their results are not joined with "||", since a
// short circuit would leave later ones unshifted. The result is true even when nothing moved;
// IsAffectedByRowShift answers that question.
bool TssChartSeries::ShiftRows(const TssSheet* sheet, const TssRect& range, int count)
{
    if (m_labels)
        m_labels->ShiftRows(sheet, range, count);
    if (!m_nameIsLiteral && m_nameReference.IsSet())
        m_nameReference.ShiftRows(sheet, range, count);
    m_categoryReference.ShiftRows(sheet, range, count);
    m_valueReference.ShiftRows(sheet, range, count);
    m_labelRangeReference.ShiftRows(sheet, range, count);
    return true;
}

// Absent categories count as complete, but categories that were given without a usable reference
// do not. Values are required in either case.
bool TssChartSeries::IsComplete() const
{
    return (m_nameIsLiteral || m_nameReference.IsSet()) && (m_categoriesAbsent || m_categoryReference.IsSet()) &&
           m_valueReference.IsSet();
}

// Missing parts leave their place empty so that the commas keep the positions. A literal name
// Sales, no categories and order 0 give =SERIES("Sales",, followed by the values, then ,1).
QString TssChartSeries::GetSeriesFormula() const
{
    QString name;
    if (m_nameIsLiteral)
        name = QuotedName(m_name);
    else if (m_nameReference.IsSet())
        name = m_nameReference.ToString();
    return QStringLiteral("=SERIES(") + name + u',' +
           (m_categoryReference.IsSet() ? m_categoryReference.ToString() : QString()) + u',' +
           (m_valueReference.IsSet() ? m_valueReference.ToString() : QString()) + u',' +
           QString::number(std::int64_t(m_order) + 1) + u')';
}

// Dimension 0 is the categories or x values and 1 the values or y values. Anything else throws, so
// callers ask for dimension 2 only where the kind supplies it.
TssSeriesDatas& TssChartSeries::GetSeriesValues(int dimension)
{
    if (dimension == 0)
        return m_categoryData;
    if (dimension == 1)
        return m_valueData;
    throw Exception(ClassName() + Format(QStringLiteral(".GetSeriesValues: index(%d) out of bounds"), dimension));
}

// Adds up what Prepare will read for categories, values and label range; the cells of the name are
// not counted.
std::int64_t TssChartSeries::DataCells(TssSheet* sheet)
{
    return TssSeriesDatas::CellsRead(m_categoryReference, sheet) + TssSeriesDatas::CellsRead(m_valueReference, sheet) +
           TssSeriesDatas::CellsRead(m_labelRangeReference, sheet);
}

// Reads the cells behind all references into the data members. The result is the hidden flag and
// not a success flag: true means that there are no values to draw.
bool TssChartSeries::Prepare()
{
    m_hidden = false;
    TssChart* chart = Chart();
    TssSheet* sheet = chart ? chart->Sheet() : nullptr;
    const bool visibleOnly = chart && chart->PlotVisibleOnly();
    if (m_nameIsLiteral)
        m_nameData.SetText(m_name);
    else
        m_nameData.LoadFromReference(m_nameReference, sheet, visibleOnly);
    m_categoryData.LoadFromReference(m_categoryReference, sheet, visibleOnly);
    m_valueData.LoadFromReference(m_valueReference, sheet, visibleOnly);
    m_labelRangeData.LoadFromReference(m_labelRangeReference, sheet, visibleOnly);
    // Has to follow the load of the values, whose count it takes: five values without categories
    // give the generated categories 0 to 4.
    if (m_categoriesAbsent && !m_categoryReference.IsSet())
        m_categoryData.SetGenerated(m_valueData.Count());
    m_hidden = m_valueData.Count() == 0;
    return m_hidden;
}

// A series without a usable name is numbered from its index, so index 2 gives the word for series
// followed by 3. With the prefix, a name Sales becomes that word, a space and "Sales" in quotes.
QString TssChartSeries::GetSeriesName(bool withPrefix) const
{
    const QString series = LangText(SeriesText);
    const QString numbered = series + QString::number(std::int64_t(m_index) + 1);
    if (m_nameIsLiteral) {
        if (m_name.isEmpty())
            return numbered;
        return withPrefix ? series + u' ' + u'"' + m_name + u'"' : m_name;
    }
    // The name reference was not set, its sheet was not found, or it covered no cells that are
    // read.
    if (m_nameData.Count() == 0)
        return numbered;
    QStringList parts;
    // A name spread over several cells is joined with spaces: North and 2020 give North 2020. The
    // display text is preferred, so that numbers appear as the sheet formats them.
    for (int i = 0; i < m_nameData.Count(); ++i) {
        QString text;
        std::uint32_t color = 0;
        if (const auto cell = m_nameData.GetCell(i))
            cell->GetDisplayTextAndColor(color, text);
        else
            text = m_nameData.GetValue(i)->GetText();
        parts.append(text);
    }
    const QString joined = parts.join(u' ');
    return withPrefix ? series + u' ' + u'"' + joined + u'"' : joined;
}

// Gives empty text and the automatic colour when the label range has no cell for the point.
QString TssChartSeries::GetLabelRangeText(int point, std::uint32_t& color) const
{
    color = ChartAutoColor;
    QString text;
    if (const auto cell = m_labelRangeData.GetCell(point))
        cell->GetDisplayTextAndColor(color, text);
    return text;
}

// Null when no cell lies behind the point, as with generated categories. A dimension the series
// does not have throws.
TNumberFormat* TssChartSeries::GetPointNumberFormat(int dimension, int point)
{
    const auto cell = GetSeriesValues(dimension).GetCell(point);
    return cell ? cell->GetNumberFormat() : nullptr;
}

// Only points with formatting of their own are stored, so null is the usual answer and means that
// the series' formatting applies.
TssDataPoint* TssChartSeries::GetDataPoint(int index) const
{
    const auto it = m_points.find(index);
    return it == m_points.end() ? nullptr : it->second.get();
}

TssDataLabel* TssChartSeries::GetPointLabel(int index) const
{
    return m_labels ? m_labels->GetLabel(index) : nullptr;
}

// A negative explosion on the point means it has none of its own. Zero is a real value: a point
// with 0 stays in place even if the series has 25.
std::int32_t TssChartSeries::GetExplosion(int point) const
{
    const TssDataPoint* p = GetDataPoint(point);
    const std::int32_t explosion = p && p->Explosion() >= 0 ? p->Explosion() : m_explosion;
    return std::min(explosion, 400);
}

// Looks at the point, then the series, and passes over Auto at both. After that the symbols are
// dealt out by series index, or by point when colours vary: position 0 is a diamond, 1 a square.
TssMarkerSymbol TssChartSeries::GetMarkerSymbol(int point, bool ignorePoint) const
{
    if (!ignorePoint)
        if (const TssDataPoint* p = GetDataPoint(point); p && p->Marker() && p->Marker()->Symbol() != TssMarkerSymbol::Auto)
            return p->Marker()->Symbol();
    if (m_marker && m_marker->Symbol() != TssMarkerSymbol::Auto)
        return m_marker->Symbol();
    const long long n = m_group && m_group->VaryColors() ? point : m_index;
    return kAutoMarkers[std::size_t(TableIndex(n, int(kAutoMarkers.size())))];
}

// The point's line style replaces that of the series as a whole; the two are not merged.
TssShapeLineStyle* TssChartSeries::GetLineStyle(int point) const
{
    if (const TssDataPoint* p = GetDataPoint(point); p && p->GetLine())
        return p->GetLine();
    return GetLine();
}

float TssChartSeries::GetLineWidth(int point) const
{
    // Widths are stored in EMU, 12700 to a point, so 28575 gives 2.25 points.
    if (const TssShapeLineStyle* line = GetLineStyle(point))
        return float(line->Width() / 12700.0);
    return m_group ? m_group->GetDefaultBorderWidth() : 0.75f;
}

// Half the marker's size in pixels at the chart's zoom. The size comes from the point's marker,
// then the series' marker, and sizes of 0 or less count as not set.
double TssChartSeries::GetMarkerRadius(int point) const
{
    std::int32_t size = -1;
    if (const TssDataPoint* p = GetDataPoint(point); p && p->Marker() && p->Marker()->Size() > 0)
        size = p->Marker()->Size();
    else if (m_marker && m_marker->Size() > 0)
        size = m_marker->Size();
    if (size <= 0) {
        const float width = GetLineWidth(point);
        // An automatic marker grows with its line: a width of 2.25 gives 2 * 2 + 3 = 7 points and
        // 0.75 gives 3. A width of zero gets 7, since no line is there to measure against.
        size = width == 0 ? 7 : 2 * ChartTrunc(width) + 3;
    }
    const TssChart* chart = Chart();
    return PointsToPixels(size) * (chart ? chart->Zoom() : 1.0) / 2;
}

// Fill, line fill and line are resolved separately, so a point that sets only its fill keeps the
// line of the series. `style` owns the defaults created here while its plain pointers refer to
// them or into the series, so it must not outlive the series or its formatting.
void TssChartSeries::GetPointStyle(int point, TssResolvedStyles& style, bool ignorePoint)
{
    ClearResolvedStyles(style);
    const TssDataPoint* p = ignorePoint ? nullptr : GetDataPoint(point);
    style.Fill = p && p->GetFill() ? p->GetFill() : GetFill();
    style.LineFill = p && p->GetLineFill() ? p->GetLineFill() : GetLineFill();
    style.Line = p && p->GetLine() ? p->GetLine() : GetLine();
    if (!style.Fill && m_group) {
        style.OwnedFill = m_group->GetDefaultSeriesFill(*this, point);
        style.Fill = style.OwnedFill.get();
    }
    if (!style.LineFill && m_group) {
        style.OwnedLineFill = m_group->GetDefaultSeriesLineFill(*this, point);
        style.LineFill = style.OwnedLineFill.get();
    }
    // Line is not null after this call, and GetSharedPointStyle relies on that to see whether a
    // style has been resolved.
    if (!style.Line) {
        style.OwnedLine = std::make_unique<TssShapeLineStyle>(Chart());
        style.Line = style.OwnedLine.get();
    }
}

// Saves resolving the style again for each plain point. `shared` should start empty for a series
// and be passed for all its points; `own` is overwritten by each formatted point, so a result that
// refers to it holds only until the next call.
const TssResolvedStyles& TssChartSeries::GetSharedPointStyle(int point, TssResolvedStyles& shared,
                                                             TssResolvedStyles& own)
{
    const TssDataPoint* p = GetDataPoint(point);
    const bool formatted = p && (p->GetFill() || p->GetLineFill() || p->GetLine());
    // With varying colours even a point without formatting needs its own style, because its
    // default colour depends on its position.
    if (formatted || (m_group && m_group->VaryColors())) {
        GetPointStyle(point, own, false);
        return own;
    }
    // A null Line marks the shared style as not resolved yet. The point's formatting is ignored
    // here so that it cannot spread to the other points.
    if (!shared.Line)
        GetPointStyle(point, shared, true);
    return shared;
}

// Works like GetPointStyle but starts from the markers of point and series, so the fill and line
// of the series itself are not used directly.
void TssChartSeries::GetMarkerStyle(int point, TssResolvedStyles& style, bool ignorePoint)
{
    ClearResolvedStyles(style);
    const TssDataPoint* p = ignorePoint ? nullptr : GetDataPoint(point);
    const TssMarker* own = p ? p->Marker() : nullptr;
    const TssMarker* series = m_marker.get();
    // A point's marker without a fill of its own still takes the fill of the series' marker.
    style.Fill = own && own->GetFill() ? own->GetFill() : (series ? series->GetFill() : nullptr);
    style.LineFill = own && own->GetLineFill() ? own->GetLineFill() : (series ? series->GetLineFill() : nullptr);
    style.Line = own && own->GetLine() ? own->GetLine() : (series ? series->GetLine() : nullptr);
    if (!style.Fill && m_group) {
        style.OwnedFill = m_group->GetDefaultMarkerFill(*this, point);
        style.Fill = style.OwnedFill.get();
    }
    if (!style.LineFill && m_group) {
        style.OwnedLineFill = m_group->GetDefaultMarkerLineFill(*this, point);
        style.LineFill = style.OwnedLineFill.get();
    }
    if (!style.Line) {
        style.OwnedLine = std::make_unique<TssShapeLineStyle>(Chart());
        // 9525 EMU are 0.75 points.
        style.OwnedLine->SetWidth(9525);
        style.Line = style.OwnedLine.get();
    }
}

// Picks a theme colour from the chart style and the position, then darkens or lightens it so that
// colours based on the same theme entry stay distinct. The position is the series index among the
// visible series, or the point among the points of the longest visible series when colours vary.
TColor TssChartSeries::GetAutoColor(int point) const
{
    long long n = m_index;
    long long count = 0;
    if (m_group && m_group->VaryColors()) {
        n = point;
        for (const TssChartSeries* s : m_group->VisibleSeries())
            count = std::max<long long>(count, s->m_valueData.Count());
    } else if (m_group) {
        count = static_cast<long long>(m_group->VisibleSeries().size());
    }
    // The colour tables below are read at a non-negative position (TableIndex), whatever the file's index.
    const TssChart* chart = Chart();
    // Brings the chart style to one of eight variants, counted from 1. A series without a chart
    // uses style 2, which gives k = 2.
    const int k = TableIndex((chart ? chart->Style() : 2) - 1, 8) + 1;
    IssThemeColorSource* theme = chart ? chart->ThemeColors() : nullptr;
    TssXLColor color;
    long long step = 0;
    long long span = 0;
    // A missing theme or theme entry gives colour value 0, so a colour is set in either case.
    auto themeColor = [&](int index) {
        if (TssXLColor* c = theme ? theme->GetThemeColor(index) : nullptr)
            color.SetColor(c->GetColor());
        else
            color.SetColor(0);
    };
    // From variant 3 on, one theme colour serves the whole chart, entry 4 for k = 3, and only its
    // brightness tells the series apart.
    if (k >= 3) {
        themeColor(k + 1);
        step = n;
        span = count - 1;
    } else {
        // Variants 1 and 2 go through six theme colours beginning at entry 4. Brightness changes
        // only from one round to the next, so `step` is 0 for positions 0 to 5 and 1 for 6 to 11.
        themeColor(4 + TableIndex(n, 6));
        step = n / 6;
        span = (count - 1) / 6;
        if (k == 1) {
            // Variant 1 replaces the colour just chosen by theme entry 0 and tells positions apart
            // by the tint table.
            themeColor(0);
            color.AddTransform(TColorTransformation::Tint, kStyleOneTints[std::size_t(TableIndex(n, 6))]);
        }
    }
    // Spreads the steps evenly between -0.7 and 0.7. Three series on one theme colour give -0.35,
    // 0 and 0.35; a single one gives 0 and keeps the plain colour. The divisor is at least 1,
    // because `span` does not fall below -1.
    const double x = double(step + 1) / double(span + 2) * 1.4 - 0.7;
    if (std::fabs(x) > 1e-15) {
        // A negative x darkens and a positive one lightens: -0.35 and 0.35 both lead to a value of
        // about 65000 of 100000. The clamps matter when an index lies far outside the visible
        // count, which carries x beyond 0.7.
        if (x < 0)
            color.AddTransform(TColorTransformation::Shade,
                               std::clamp<std::int32_t>(100000 + ChartTrunc(x * 100000 + 0.5), -100000, 100000));
        else
            color.AddTransform(TColorTransformation::Tint,
                               std::clamp<std::int32_t>(100000 - ChartTrunc(x * 100000 + 0.5), -100000, 100000));
    }
    return color.GetColor();
}

// Chooses the value first and then formats it. A number passed in wins over the data, generated
// data shows the point counted from 1, and a point past the end of the data stays empty.
void TssChartSeries::FormatDataValue(TssSeriesDatas& data, int point, const TNumberFormat* format, QString& text,
                                     std::uint32_t& color, bool numeric, bool useNumber, double number) const
{
    text.clear();
    color = ChartAutoColor;
    TssValue value;
    if (useNumber)
        value.SetNumber(number);
    else if (data.Generated)
        value.SetNumber(double(point) + 1);
    else if (const TssValue* stored = data.GetValue(point))
        value = *stored;
    // For numeric output a blank becomes 0 only if the chart shows blanks as zero. Text and
    // booleans are converted to numbers, while errors stay as they are so that the label shows
    // them.
    if (numeric || data.Numeric) {
        const TssChart* chart = Chart();
        if (value.IsEmpty()) {
            if (chart && chart->DisplayBlanksAs() == TssDisplayBlanksAs::Zero)
                value.SetNumber(0);
        } else if (!value.IsNumber() && !value.IsError()) {
            value.SetNumber(value.AsNumberOrBool());
        }
    }
    const TssChart* chart = Chart();
    TssWorkbook* workbook = chart ? chart->Workbook() : nullptr;
    // The number format and the colour come from the workbook's formatter; without a workbook the
    // plain text is used and the colour stays automatic.
    if (workbook)
        workbook->NumberFormatter().FormatValue(&value, format, text, color);
    else
        text = value.GetText();
}

void TssChartSeries::ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat)
{
    if (m_labels)
        m_labels->ReplaceNumberFormat(oldFormat, newFormat);
}

// Takes the first shape properties found on the point's label, the series' labels and the group's
// labels. A point label that has none does not hide those further out.
TssShapeProperties* TssChartSeries::GetLabelShapeProperties(int point) const
{
    if (const TssDataLabel* label = GetPointLabel(point); label && label->Text().ShapeProperties())
        return label->Text().ShapeProperties();
    if (m_labels && m_labels->ShapeProperties())
        return m_labels->ShapeProperties();
    if (m_group && m_group->DataLabels())
        return m_group->DataLabels()->ShapeProperties();
    return nullptr;
}

TssChartFont* TssChartSeries::GetLabelFont(int point) const
{
    if (const TssDataLabel* label = GetPointLabel(point); label && label->Text().GetFont())
        return label->Text().GetFont();
    if (m_labels && m_labels->Font())
        return m_labels->Font();
    if (m_group && m_group->DataLabels())
        return m_group->DataLabels()->Font();
    return nullptr;
}

// Builds the text and look of one point's label, or nothing when no label is wanted. `number`
// replaces the stored value when `useNumber` is set, and `isOther` marks a point whose category is
// named by the fixed word for the rest.
std::optional<TssChartTextShape> TssChartSeries::BuildLabelShape(int point, bool isOther, bool useNumber,
                                                                 double number, double percent)
{
    TssDataLabel* own = GetPointLabel(point);
    const TssDataLabelInfo* info = nullptr;
    // The first level that decides supplies all the options; flags of different levels are not
    // combined.
    if (own && own->Info().Decides())
        info = &own->Info();
    else if (m_labels && m_labels->Info().Decides())
        info = &m_labels->Info();
    else if (m_group && m_group->DataLabels() && m_group->DataLabels()->Info().Decides())
        info = &m_group->DataLabels()->Info();
    // A point marked as deleted decides for itself, so it loses its label even where the series
    // shows labels.
    if (!info || info->Delete)
        return std::nullopt;
    TssChartTextShape shape;
    // Text entered for the point replaces the assembled parts, unless the label is to show its
    // label range.
    if (own && own->Text().HasText() && !info->ShowLabelRange) {
        shape.Text = own->Text().GetText(shape.Color);
    } else {
        const QString separator = info->GetSeparator();
        QStringList parts;
        auto formatted = [&](int dimension) {
            TssSeriesDatas& data = GetSeriesValues(dimension);
            const TssChartAxis* axis = m_group && std::size_t(dimension) < m_group->Axes().size()
                                           ? m_group->Axes()[std::size_t(dimension)]
                                           : nullptr;
            // Sizes have no axis, and neither may the values of a pie, so both are declared
            // numeric here instead of relying on the axis kind.
            const bool numeric = dimension == 2 || (axis && axis->IsValueAxis()) ||
                                 (dimension == 1 && m_group && m_group->IsPieKind());
            const TNumberFormat* format = nullptr;
            // A format set on the label counts only if it is not linked to the source; the point's
            // label comes before the series' labels, and otherwise the cell's own format is used.
            if (own && own->Info().NumberFormatSet && !own->Info().SourceLinked)
                format = own->Info().NumberFormat;
            else if (m_labels && m_labels->Info().NumberFormatSet && !m_labels->Info().SourceLinked)
                format = m_labels->Info().NumberFormat;
            else
                format = GetPointNumberFormat(dimension, point);
            QString text;
            // The number passed in stands for dimension 1 only, so category and size still come
            // from the data. The colour is set anew by each formatted part, which lets the last
            // one decide.
            FormatDataValue(data, point, format, text, shape.Color, numeric, useNumber && dimension == 1, number);
            return text;
        };
        if (info->ShowLabelRange)
            parts.append(GetLabelRangeText(point, shape.Color));
        if (info->ShowSeriesName)
            parts.append(GetSeriesName(false));
        if (info->ShowCategoryName) {
            // A category axis names its categories as it labels them: in its own number format, from the
            // series that gives the axis its categories.
            const TssChartAxis* categories = m_group && !m_group->Axes().empty() ? m_group->Axes().front() : nullptr;
            if (isOther) {
                parts.append(LangText(OtherText));
            } else if (categories && !categories->IsValueAxis()) {
                QString text;
                categories->GetCategoryLabel(point, shape.Color, text);
                parts.append(text);
            } else {
                parts.append(formatted(0));
            }
        }
        if (info->ShowValue)
            parts.append(formatted(1));
        // The caller passes a value already in percent: 12.4 is shown as 12%.
        if (info->ShowPercent)
            parts.append(QString::number(ChartRound(percent)) + u'%');
        // The kind is tested first because the other kinds throw when asked for dimension 2.
        if (info->ShowBubbleSize && Kind() == TKind::Bubble)
            parts.append(formatted(2));
        shape.Text = parts.join(separator);
    }
    // A label whose parts are all switched off or empty is not drawn, so no empty box appears.
    if (shape.Text.isEmpty())
        return std::nullopt;
    // Only the point's own label can carry a manual layout. The pointers put into the shape belong
    // to the labels of series and group, so the shape must not outlive them.
    shape.Layout = own ? own->Text().Layout() : nullptr;
    shape.ShapeProperties = GetLabelShapeProperties(point);
    shape.Font = GetLabelFont(point);
    shape.DefaultSize = LabelFontSize;
    shape.DrawingKey = ChartDrawingKey(TssChartLayer::Labels, m_group ? m_group->GroupIndex() : 0, m_order);
    shape.Position = info->Position;
    return shape;
}

// ---------------------------------------------------------------- kinds

bool TssChartSeriesCatVal::LoadDataElement(const TssColorXmlElement& element)
{
    if (element.LocalName() == QLatin1String("cat")) {
        m_categoryReference.ReadDataSource(element);
        // Records that categories were given, which keeps Prepare from generating them even if the
        // reference turns out to read nothing.
        m_categoriesAbsent = false;
        return true;
    }
    if (element.LocalName() == QLatin1String("val")) {
        m_valueReference.ReadDataSource(element);
        return true;
    }
    return false;
}

void TssChartSeriesCatVal::SaveData(IssChartXmlWriter& writer) const
{
    // The reference is written as "numRef" only for generated data, otherwise as "strRef", even if
    // its cells hold numbers.
    if (!m_categoriesAbsent && m_categoryReference.IsSet())
        SaveReference(writer, m_categoryReference, m_categoryData.Generated, QStringLiteral("cat"));
    if (m_valueReference.IsSet())
        SaveReference(writer, m_valueReference, true, QStringLiteral("val"));
}

std::unique_ptr<TssChartSeries> TssChartSeriesCatVal::CreateEmpty(TssChartGraphic* group) const
{
    return std::make_unique<TssChartSeriesCatVal>(group);
}

// The x and y values go into the category and value members of the base, so that loading, renaming
// and row shifts need no code of their own here.
bool TssChartSeriesXY::LoadDataElement(const TssColorXmlElement& element)
{
    if (element.LocalName() == QLatin1String("xVal")) {
        m_categoryReference.ReadDataSource(element);
        m_categoriesAbsent = false;
        return true;
    }
    if (element.LocalName() == QLatin1String("yVal")) {
        m_valueReference.ReadDataSource(element);
        return true;
    }
    return false;
}

void TssChartSeriesXY::SaveData(IssChartXmlWriter& writer) const
{
    // The x values are written as a number reference, even if the cells hold text.
    if (m_categoryReference.IsSet())
        SaveReference(writer, m_categoryReference, true, QStringLiteral("xVal"));
    if (m_valueReference.IsSet())
        SaveReference(writer, m_valueReference, true, QStringLiteral("yVal"));
}

bool TssChartSeriesXY::Prepare()
{
    TssChartSeries::Prepare();
    // The base generates x values only when none were given. Here a given reference that read no
    // cells is replaced as well, because BuildShapes takes the number of points from the x data
    // and would otherwise draw none.
    if (m_categoryData.Count() == 0 && !m_categoryData.Generated)
        m_categoryData.SetGenerated(m_valueData.Count());
    return m_hidden;
}

std::unique_ptr<TssChartSeries> TssChartSeriesXY::CreateEmpty(TssChartGraphic* group) const
{
    return std::make_unique<TssChartSeriesXY>(group);
}

void TssChartSeriesBubble::Clear()
{
    TssChartSeriesXY::Clear();
    m_sizeReference.Clear();
    m_sizeData.Clear();
}

bool TssChartSeriesBubble::LoadDataElement(const TssColorXmlElement& element)
{
    // The shared x and y elements are tried first; what they leave is tested for the two elements
    // that only bubbles have.
    if (TssChartSeriesXY::LoadDataElement(element))
        return true;
    if (element.LocalName() == QLatin1String("bubbleSize")) {
        m_sizeReference.ReadDataSource(element);
        return true;
    }
    if (element.LocalName() == QLatin1String("bubble3D")) {
        m_bubble3D = ReadChartBool(element, false);
        return true;
    }
    return false;
}

void TssChartSeriesBubble::SaveData(IssChartXmlWriter& writer) const
{
    TssChartSeriesXY::SaveData(writer);
    // The element holds its reference or is left out: an empty one is not
    // in the chart schema, and strict readers repair or refuse the file.
    if (m_sizeReference.IsSet())
        SaveReference(writer, m_sizeReference, true, QStringLiteral("bubbleSize"));
    // Written only when true, since a missing element reads back as the false that Clear sets.
    if (m_bubble3D)
        WriteChartBool(writer, QStringLiteral("bubble3D"), true);
}

void TssChartSeriesBubble::Assign(const TssChartSeries& source)
{
    const auto* bubble = dynamic_cast<const TssChartSeriesBubble*>(&source);
    // The source must be a bubble series too, because its size reference is read below.
    HX_ASSERT(bubble != nullptr, kModule, __LINE__);
    TssChartSeriesXY::Assign(source);
    // Follows the base's Assign, which begins by clearing the series. The sizes already read are
    // not copied, so Prepare has to load them.
    m_sizeReference.Assign(bubble->m_sizeReference);
}

void TssChartSeriesBubble::RenameSheet(const QString& oldName, const QString& newName)
{
    TssChartSeriesXY::RenameSheet(oldName, newName);
    m_sizeReference.RenameSheet(oldName, newName);
}

bool TssChartSeriesBubble::IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const
{
    return TssChartSeriesXY::IsAffectedByRowShift(sheet, range) || m_sizeReference.IsAffectedByRowShift(sheet, range);
}

bool TssChartSeriesBubble::ShiftRows(const TssSheet* sheet, const TssRect& range, int count)
{
    // The result of the base is not used: like the base, this returns true whether or not anything
    // moved.
    TssChartSeriesXY::ShiftRows(sheet, range, count);
    m_sizeReference.ShiftRows(sheet, range, count);
    return true;
}

bool TssChartSeriesBubble::IsComplete() const
{
    // Unlike x values, sizes may not be absent in a complete bubble series.
    return TssChartSeriesXY::IsComplete() && m_sizeReference.IsSet();
}

QString TssChartSeriesBubble::GetSeriesFormula() const
{
    QString formula = TssChartSeriesXY::GetSeriesFormula();
    // Removes the closing bracket so that the sizes can follow the order as a fifth argument: an
    // ending of ,1) becomes ,1, then the sizes and the bracket.
    formula.chop(1);
    return formula + u',' + (m_sizeReference.IsSet() ? m_sizeReference.ToString() : QString()) + u')';
}

// Adds the sizes as dimension 2 and leaves the rest, including the exception for unknown
// dimensions, to the base.
TssSeriesDatas& TssChartSeriesBubble::GetSeriesValues(int dimension)
{
    if (dimension == 2)
        return m_sizeData;
    return TssChartSeriesXY::GetSeriesValues(dimension);
}

std::int64_t TssChartSeriesBubble::DataCells(TssSheet* sheet)
{
    return TssChartSeriesXY::DataCells(sheet) + TssSeriesDatas::CellsRead(m_sizeReference, sheet);
}

bool TssChartSeriesBubble::Prepare()
{
    // Has to come first, because the base resets the hidden flag that is extended below.
    TssChartSeriesXY::Prepare();
    TssChart* chart = Chart();
    m_sizeData.LoadFromReference(m_sizeReference, chart ? chart->Sheet() : nullptr, chart && chart->PlotVisibleOnly());
    // Bubbles cannot be drawn without sizes, so a series that has values but no sizes is hidden as
    // well.
    m_hidden = m_hidden || m_sizeData.Count() == 0;
    return m_hidden;
}

std::unique_ptr<TssChartSeries> TssChartSeriesBubble::CreateEmpty(TssChartGraphic* group) const
{
    return std::make_unique<TssChartSeriesBubble>(group);
}
