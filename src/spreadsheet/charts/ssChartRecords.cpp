/*
 * Moves three kinds of chart record between XML and memory: where a series finds its data, how an
 * axis is scaled and where an element is placed by hand. A data source is either a sheet reference
 * or a defined name with an optional scope, and most of its operations branch on that form first.
 * Names are kept as text and looked up in the workbook when a caller asks for the cells behind
 * them. Loading starts from a cleared record, and optional scaling and layout entries carry a flag
 * so that saving writes just those that were set. The layout record also turns its fractions into
 * pixel rectangles.
 */
#include "spreadsheet/charts/ssChartRecords.h"

#include "common/lang/EngineText.h"

#include "spreadsheet/charts/ssChartAxisScale.h"

#include "common/base/FloatText.h"
#include "common/base/HxFormat.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/charts/ssChartWriteContext.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <cmath>

namespace {

// Each pair holds the French text, then the English one.
const TLanguageStrings kNoFormula{u"référence sans formule (<f>)", u"missing formula node"};
const TLanguageStrings kInvalidDependency{u"référence invalide : %s", u"invalid dependency: %s"};
const TLanguageStrings kNoDependency{u"données sans référence", u"missing dependency"};
const TLanguageStrings kLogScale{u"échelle logarithmique non prise en charge", u"log scale not supported"};

// The prefix that marks a workbook-wide name in a formula. It is stored as an empty scope, and
// FormulaText puts it back.
const QString kWorkbookScope = QStringLiteral("[0]");

// Writes an element whose whole content is its val attribute, the shape used for scaling and
// layout settings.
void WriteValElement(IssChartXmlWriter& writer, const QString& name, const QString& value)
{
    writer.StartElement(name);
    writer.AddAttribute(QStringLiteral("val"), value);
    writer.EndElement();
}

QString FloatText(double value)
{
    return FloatToStrGeneral(value);
}

} // namespace

// ---------------------------------------------------------------- dependency

void TssChartDependency::Clear()
{
    m_reference.Clear();
    m_name.clear();
    m_scope.clear();
}

void TssChartDependency::SetReference(const TSheetDependency& reference)
{
    // Clearing drops any name held before, so the two forms never mix. It happens before the
    // argument is copied, so the argument must not be this object's own field.
    Clear();
    m_reference = reference;
}

void TssChartDependency::SetName(const QString& name, const QString& scope)
{
    Clear();
    m_name = name;
    m_scope = scope;
}

// Tries a single cell, then a range, whole columns and whole rows, and takes the text for a
// defined name when none of them parse. The record is cleared first and filled only on success, so
// it stays empty when this throws.
void TssChartDependency::ReadFormula(const TssColorXmlElement& element)
{
    Clear();
    const TssColorXmlElement* f = element.FindChild(QStringLiteral("f"));
    if (!f)
        throw Exception(EngineText(kNoFormula));
    const QString text = f->Text().trimmed();
    QString sheetName;
    TssPoint point;
    TssRect range;
    TssRefFlags flags;
    bool colAbsolute = false;
    bool rowAbsolute = false;
    if (ParseSheetCellRef(text, sheetName, point, colAbsolute, rowAbsolute)) {
        // The dollar signs found by the parser are not kept: the reference is stored as absolute,
        // so a relative A1 is written back as $A$1.
        m_reference.InitCell(sheetName, point, true, true);
        return;
    }
    if (ParseSheetRangeRef(text, sheetName, range, flags) || ParseSheetColumnsRef(text, sheetName, range, flags) ||
        ParseSheetRowsRef(text, sheetName, range, flags)) {
        m_reference.InitRange(sheetName, range, AbsoluteRefFlags);
        return;
    }
    int bangPos = -1;
    int code = 0;
    // For "[0]!Sales" the mark is at position 3, the name is "Sales" and the scope ends up empty.
    // "Data!Sales" goes through ExtractSheetName and keeps "Data" as its scope.
    if (text.startsWith(kWorkbookScope + u'!')) {
        sheetName = kWorkbookScope;
        bangPos = int(kWorkbookScope.size());
    } else if (!ExtractSheetName(text, sheetName, bangPos)) {
        bangPos = -1;
    }
    const QString name = bangPos >= 0 ? text.mid(bangPos + 1) : QString();
    // A name must come with a sheet or the workbook prefix. The message quotes at most 80
    // characters, so a long formula cannot swell it.
    if (bangPos < 0 || sheetName.isEmpty() || !IsValidDefinedName(name, code))
        throw Exception(EngineTextFmt(kInvalidDependency, text.left(80)));
    m_name = name;
    m_scope = sheetName == kWorkbookScope ? QString() : sheetName;
}

void TssChartDependency::ReadDataSource(const TssColorXmlElement& element)
{
    // The first wrapper found in this order is used and the others are ignored. Data given without
    // any of the three raises an error.
    for (const char* name : {"strRef", "numRef", "multiLvlStrRef"}) {
        if (const TssColorXmlElement* child = element.FindChild(QLatin1String(name))) {
            ReadFormula(*child);
            return;
        }
    }
    throw Exception(EngineText(kNoDependency));
}

QString TssChartDependency::FormulaText(const IssCellExportContext* context) const
{
    // Sheet names pass through the context when there is one, so the written name can differ from
    // the one in memory. An empty name is left alone.
    auto exported = [context](const QString& sheet) {
        return context && !sheet.isEmpty() ? context->ExportSheetName(sheet) : sheet;
    };
    if (IsNameForm()) {
        if (m_scope.isEmpty())
            return kWorkbookScope + u'!' + m_name;
        return QuoteSheetName(exported(m_scope)) + u'!' + m_name;
    }
    const QString sheet = exported(m_reference.SheetName);
    const TssRefFlags& flags = m_reference.Flags;
    // A single cell is written as one address, not as a range from the cell to itself. The stored
    // flags decide the dollar signs, unlike in ToString, which writes absolute references.
    if (m_reference.IsSingleCell())
        return SheetPointRefToStr(sheet, m_reference.Range.TopLeft, flags.Col1 != 0, flags.Row1 != 0);
    return SheetRangeRefToStr(sheet, m_reference.Range, flags);
}

void TssChartDependency::SaveToXml(IssChartXmlWriter& writer, bool numeric, const QString* elementName,
                                   const IssCellExportContext* context) const
{
    if (!IsSet())
        return;
    // The numeric choice wins over a given element name, and strRef is the fallback when neither
    // applies.
    writer.StartElement(numeric ? QStringLiteral("numRef") : elementName ? *elementName : QStringLiteral("strRef"));
    writer.StartElement(QStringLiteral("f"));
    writer.WriteText(FormulaText(context));
    writer.EndElement();
    // The cache element is written empty: the formula alone says where the numbers are.
    if (numeric) {
        writer.StartElement(QStringLiteral("numCache"));
        writer.EndElement();
    }
    writer.EndElement();
}

void TssChartDependency::RenameSheet(const QString& oldName, const QString& newName)
{
    if (IsNameForm()) {
        // Sheet names are compared without regard to case. A workbook-wide name has no scope to
        // rename, and the name itself stays as it is.
        if (!m_scope.isEmpty() && m_scope.compare(oldName, Qt::CaseInsensitive) == 0)
            m_scope = newName;
        return;
    }
    if (m_reference.SheetName.compare(oldName, Qt::CaseInsensitive) == 0)
        m_reference.SheetName = newName;
}

bool TssChartDependency::IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const
{
    // A name holds no rows of its own, so moving rows leaves this record untouched.
    if (IsNameForm() || !sheet)
        return false;
    return DependencyAffectedByRowShift(sheet->Name(), range, m_reference);
}

bool TssChartDependency::ShiftRows(const TssSheet* sheet, const TssRect& range, int count)
{
    // A name reports true with nothing changed, while a sheet reference without a sheet to compare
    // against reports false.
    if (IsNameForm())
        return true;
    return sheet && ShiftDependencyRows(sheet->Name(), range, count, m_reference);
}

QString TssChartDependency::ToString() const
{
    if (IsNameForm())
        return m_scope.isEmpty() ? m_name : QuoteSheetName(m_scope) + u'!' + m_name;
    // An unset reference reads as an empty string.
    if (!m_reference.IsValid())
        return QString();
    if (m_reference.IsSingleCell())
        return SheetPointRefToStr(m_reference.SheetName, m_reference.Range.TopLeft, true, true);
    return SheetRangeRefToStr(m_reference.SheetName, m_reference.Range, AbsoluteRefFlags);
}

void TssChartDependency::ToSheetDependency(TssSheet* sheet, TSheetDependency& reference) const
{
    // Every early return below that follows a failed lookup leaves the result cleared, so callers
    // must be ready for an empty reference.
    reference.Clear();
    if (!IsNameForm()) {
        reference = m_reference;
        return;
    }
    // Only the name form needs a sheet, both to reach the workbook and as the place from which the
    // name is looked up.
    HX_ASSERT(sheet != nullptr, QStringLiteral("Spreadsheet/UssChartTypes"), __LINE__);
    TssWorkbook* workbook = sheet->Workbook();
    const QString text = m_scope.isEmpty() ? m_name : QuoteSheetName(m_scope) + u'!' + m_name;
    const TssDefinedName* name = workbook ? workbook->FindDefinedName(text, sheet) : nullptr;
    // A constant has no cells behind it.
    if (!name || name->IsConstant())
        return;
    if (name->IsReference()) {
        reference = name->Reference();
        return;
    }
    // A name that is a formula is evaluated from cell (1, 1) of the given sheet, and it counts
    // only when the outcome is a reference to cells on a sheet.
    const TssCell cell(sheet, 1, 1);
    const TssValuePtr value = name->Evaluate(cell);
    const TReference* ref = value ? value->GetReference() : nullptr;
    if (!ref || !ref->Sheet)
        return;
    const TssRect range = ref->Range();
    if (range.IsSingleCell())
        reference.InitCell(ref->Sheet->Name(), range.TopLeft, true, true);
    else
        reference.InitRange(ref->Sheet->Name(), range, AbsoluteRefFlags);
}

// ---------------------------------------------------------------- scaling

void TssAxisScaling::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("orientation")) {
            // Any value other than maxMin, including a missing one, means the normal direction.
            orientation = child->GetAttr(QStringLiteral("val")) == QLatin1String("maxMin") ? MaxMin : MinMax;
        } else if (name == QLatin1String("min")) {
            // A bound no scale can reach (NaN, infinite, beyond the range sentinel) counts as not given.
            Minimum = child->GetAttrFloat(QStringLiteral("val"), 0);
            MinimumSet = !ChartValueUnset(Minimum);
            // The rejected number is replaced as well, so that code reading the bound without its
            // flag does not meet NaN or infinity.
            if (!MinimumSet)
                Minimum = 0;
        } else if (name == QLatin1String("max")) {
            Maximum = child->GetAttrFloat(QStringLiteral("val"), 0);
            MaximumSet = !ChartValueUnset(Maximum);
            if (!MaximumSet)
                Maximum = 0;
        } else if (name == QLatin1String("logBase")) {
            LogBase = child->GetAttrFloat(QStringLiteral("val"), 0);
            LogBaseSet = true;
            // Loading ends here, so children after logBase are not read.
            throw Exception(EngineText(kLogScale));
        }
    }
}

void TssAxisScaling::SaveToXml(IssChartXmlWriter& writer, bool asPercent) const
{
    // The schema's sequence: logBase, orientation, max, min.
    writer.StartElement(QStringLiteral("scaling"));
    if (LogBaseSet)
        WriteValElement(writer, QStringLiteral("logBase"), FloatText(LogBase));
    WriteValElement(writer, QStringLiteral("orientation"),
                    orientation == MaxMin ? QStringLiteral("maxMin") : QStringLiteral("minMax"));
    // With asPercent a bound of 50 is written as 0.5.
    if (MaximumSet)
        WriteValElement(writer, QStringLiteral("max"), FloatText(asPercent ? Maximum / 100 : Maximum));
    if (MinimumSet)
        WriteValElement(writer, QStringLiteral("min"), FloatText(asPercent ? Minimum / 100 : Minimum));
    writer.EndElement();
}

// ---------------------------------------------------------------- manual layout

void TssManualLayout::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    // Both arrays follow the order of Entry, because the index is cast to it directly.
    static const QString kModes[] = {QStringLiteral("xMode"), QStringLiteral("yMode"), QStringLiteral("wMode"),
                                     QStringLiteral("hMode")};
    static const QString kValues[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                                      QStringLiteral("h")};
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("layoutTarget")) {
            m_innerTarget = child->GetAttr(QStringLiteral("val")) == QLatin1String("inner");
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            // Only edge is recorded. A mode given as factor is treated like a missing one, so
            // SaveToXml writes no mode for it.
            if (name == kModes[i] && child->GetAttr(QStringLiteral("val")) == QLatin1String("edge"))
                SetMode(Entry(i), Edge);
            else if (name == kValues[i])
                SetValue(Entry(i), child->GetAttrFloat(QStringLiteral("val"), 0));
        }
    }
}

void TssManualLayout::SaveToXml(IssChartXmlWriter& writer) const
{
    static const QString kModes[] = {QStringLiteral("xMode"), QStringLiteral("yMode"), QStringLiteral("wMode"),
                                     QStringLiteral("hMode")};
    static const QString kValues[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                                      QStringLiteral("h")};
    writer.StartElement(QStringLiteral("layout"));
    writer.StartElement(QStringLiteral("manualLayout"));
    if (m_innerTarget)
        WriteValElement(writer, QStringLiteral("layoutTarget"), QStringLiteral("inner"));
    // Modes and values need separate loops because the schema puts all four modes before the first
    // value.
    for (int i = 0; i < 4; ++i) {
        if (m_entries[i].ModeSet)
            WriteValElement(writer, kModes[i],
                            m_entries[i].mode == Edge ? QStringLiteral("edge") : QStringLiteral("factor"));
    }
    for (int i = 0; i < 4; ++i) {
        if (m_entries[i].ValueSet)
            WriteValElement(writer, kValues[i], FloatText(m_entries[i].Value));
    }
    writer.EndElement();
    writer.EndElement();
}

void TssManualLayout::SetValue(Entry entry, double value)
{
    // The flag makes a value of 0 count as given, so it is still saved.
    m_entries[entry].Value = value;
    m_entries[entry].ValueSet = true;
}

void TssManualLayout::SetMode(Entry entry, Mode mode)
{
    m_entries[entry].mode = mode;
    m_entries[entry].ModeSet = true;
}

TRect TssManualLayout::ScaleTo(const TRect& outer) const
{
    // Converting to double before subtracting avoids int overflow for extreme rectangles.
    const double width = double(outer.Right) - outer.Left;
    const double height = double(outer.Bottom) - outer.Top;
    return TRect{ChartTrunc(width * m_entries[X].Value), ChartTrunc(height * m_entries[Y].Value),
                 ChartTrunc(width * m_entries[W].Value), ChartTrunc(height * m_entries[H].Value)};
}

TRect TssManualLayout::PlotRect(const TRect& outer) const
{
    const TRect s = ScaleTo(outer);
    TRect r;
    // The left and top are measured from the outer rectangle whatever the x and y modes say.
    r.Left = ChartTrunc(double(outer.Left) + s.Left);
    r.Top = ChartTrunc(double(outer.Top) + s.Top);
    // An edge is measured from the outer rectangle's origin, like the left and top
    // edges, so a canvas that does not start at (0, 0) places the same plot area.
    r.Right = m_entries[W].mode == Edge ? ChartTrunc(double(outer.Left) + s.Right)
                                        : ChartTrunc(double(outer.Left) + s.Left + s.Right);
    // With a top of 100, a height of 400, y 0.1 and h 0.8, edge mode puts the bottom at 100 + 320
    // = 420 and factor mode at 100 + 40 + 320 = 460.
    r.Bottom = m_entries[H].mode == Edge ? ChartTrunc(double(outer.Top) + s.Bottom)
                                         : ChartTrunc(double(outer.Top) + s.Top + s.Bottom);
    return r;
}

TRect TssManualLayout::PlaceElement(const TRect& outer, const TRect& defaultRect) const
{
    const TRect s = ScaleTo(outer);
    // A default rectangle whose right lies before its left reverses the horizontal offset, and the
    // vertical one works alike.
    const double x = defaultRect.Right < defaultRect.Left ? -double(s.Left) : double(s.Left);
    const double y = defaultRect.Bottom < defaultRect.Top ? -double(s.Top) : double(s.Top);
    TRect r;
    // Edge mode starts from the outer rectangle, any other from the default position. With an
    // outer left of 0, a default left of 150 and an offset of 40, the results are 40 and 190.
    r.Left = ChartTrunc((m_entries[X].mode == Edge ? outer.Left : defaultRect.Left) + x);
    r.Top = ChartTrunc((m_entries[Y].mode == Edge ? outer.Top : defaultRect.Top) + y);
    // The size comes from w and h alone; the default rectangle's size and the w and h modes play
    // no part.
    r.Right = ChartTrunc(double(r.Left) + s.Right);
    r.Bottom = ChartTrunc(double(r.Top) + s.Bottom);
    return r;
}

bool TssVecticalLineF::IsComplete() const
{
    // A coordinate of 1e300 in either sign means not set. The tolerance is relative, since at that
    // size an absolute one would be lost in rounding.
    auto unset = [](double v) { return std::fabs(std::fabs(v) - 1e300) <= 1e300 * 1e-12; };
    return !unset(X) && !unset(Y1) && !unset(Y2);
}
