/*
 * Turns text into typed values and back, converts values for operators, does the arithmetic of
 * formulas and folds argument lists into sums, counts and extrema. Typed text is tried as number,
 * boolean, date and error in turn; the arithmetic reads its operands through TryValueToNumber and
 * writes an error into the result when that fails. The aggregates hand a step function to
 * WalkInto, which feeds it argument values and the cells of ranges until the accumulator becomes
 * an error. The evaluation caches (criteria, value arrays, settled ranges, kept ranges) belong to
 * the manager and share one lifetime: they fill while formulas are evaluated and ClearCaches
 * empties them together.
 */
#include "spreadsheet/calc/values/ssValueManager.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssKeptRanges.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <unordered_set>
#include <cmath>
#include <limits>

namespace {

// A first filter on characters, not on their order. Space and slash are let through for mixed
// fractions such as "2 1/4", E for exponents. The percent sign is missing on purpose of the flow:
// TryTextToNumberWithPercent cuts it off before the text arrives here.
bool IsNumberChar(QChar c, const TFormatSettings& settings)
{
    // isDigit also accepts the digits of other scripts; the bound keeps the ASCII ones.
    if (c.isDigit() && c.unicode() < 128)
        return true;
    switch (c.unicode()) {
    case u' ':
    case u'+':
    case u'-':
    case u'/':
    case u'E':
    case u'e':
        return true;
    default:
        return c == settings.DecimalSeparator
            || (!settings.ThousandSeparator.isNull() && c == settings.ThousandSeparator);
    }
}

// Stricter than toLongLong, which takes a sign: "+1" and the empty text are refused.
bool IsDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Removes valid thousands separators: none first, at most 3 digits before the
// first, exactly 3 between two and after the last.
bool StripThousands(QString& intPart, QChar separator)
{
    if (separator.isNull() || !intPart.contains(separator))
        return true;
    // With a comma as separator, "1,234,567" splits into 1, 234 and 567 and becomes "1234567";
    // "12,34" fails on its two-digit second group, and ",123" on its empty first one. On failure
    // the text is left as it was.
    const QStringList groups = intPart.split(separator);
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    intPart = groups.join(QString());
    return true;
}

// "a b/c": the integer part and the decimal digits of the fraction.
bool ReadMixedFraction(const QString& mantissa, qsizetype space, QString& intPart, QString& digits)
{
    // The caller has already found a slash somewhere after `space`, so `slash` is a valid position
    // here.
    const qsizetype slash = mantissa.indexOf(u'/', space);
    intPart = mantissa.left(space);
    bool ok1 = false;
    bool ok2 = false;
    const qint64 numerator = mantissa.mid(space + 1, slash - space - 1).trimmed().toLongLong(&ok1);
    const qint64 denominator = mantissa.mid(slash + 1).trimmed().toLongLong(&ok2);
    if (!ok1 || !ok2 || numerator < 0 || denominator <= 0)
        return false;
    // The fraction may exceed one, and its whole part then moves into the integer part: "1 5/2"
    // gives the quotient 2.5, so intPart becomes "3" and digits "5". "2 1/4" gives 0.25, leaves
    // intPart at "2" and sets digits to "25".
    const double quotient = double(numerator) / double(denominator);
    const double whole = std::floor(quotient);
    if (whole >= 1) {
        bool ok = false;
        const qint64 n = intPart.trimmed().toLongLong(&ok);
        // toLongLong alone would accept a second sign here, the leading minus having been removed
        // by the caller.
        if (!ok || !IsDigits(intPart.trimmed()))
            return false;
        intPart = QString::number(n + qint64(whole));
    }
    const QString fraction = FloatToStrGeneral(quotient - whole, u'.', 15);
    // Always written with a point, whatever the settings say, so that the "0." can be recognised
    // and cut; the caller puts the digits behind its own decimal separator.
    digits = fraction.startsWith(QStringLiteral("0.")) ? fraction.mid(2) : QString();
    return true;
}

bool IsDateKind(TssNumberKind kind)
{
    return kind == TssNumberKind::DateTime || kind == TssNumberKind::Date || kind == TssNumberKind::Time;
}

// For operators whose result is no longer a date, such as a quotient or a power: date kinds become
// plain numbers, while percent and the kindless state pass unchanged.
TssNumberKind PlainDates(TssNumberKind kind) { return IsDateKind(kind) ? TssNumberKind::Number : kind; }

QString GeneralText(double x, const TFormatSettings& settings)
{
    return FloatToStrGeneral(x, settings.DecimalSeparator, 15);
}

// The dates the date formatter can write: years 1 to 9999.
bool IsWritableDate(double x) { return x >= -693593.0 && x < 2958466.0; }

// Reading a cell this way may evaluate its formula first, and so run other code of the manager
// before it returns.
const TssValue* CellValue(TssSheet* sheet, int col, int row) { return sheet->GetCalculatedValue(col, row); }

// A cell without a formula has none to ask and answers false, so plain values are kept by the
// subtotal walks.
bool CellCallsSubtotal(TssSheet* sheet, int col, int row)
{
    TssFormula* formula = sheet->Cells().Formulas().GetFormula(col, row);
    return formula && formula->UsesSubtotal();
}

// An error in the accumulator is also the signal that ends the walk, so the first error met is the
// one answered.
void TakeError(TssValue& accumulator, const TssValue& value) { accumulator.Assign(&value); }

} // namespace

// Ranges are found by equality of the reference: a range that merely overlaps or lies inside a
// noted one is not found.
struct TssValueManager::TSettledRanges {
    std::unordered_set<TReference, TReferenceHasher> ranges;
};

// The workbook is asked again at each use for its settings, language and dependencies, so it must
// outlive the manager.
TssValueManager::TssValueManager(TssWorkbook* workbook)
    : m_workbook(workbook), m_criteria(std::make_unique<TCriteriaCache>(*this)),
      m_arrays(std::make_unique<TCacheValueArrayDictionary>()), m_settled(std::make_unique<TSettledRanges>()),
      m_kept(std::make_unique<TssKeptRanges>())
{
    HX_CHECK(workbook != nullptr);
}

// Defined here, where the cache types held by unique pointers are complete; TSettledRanges is
// defined in this source and could not be destroyed from the header.
TssValueManager::~TssValueManager() = default;

const TFormatSettings& TssValueManager::Settings() const { return m_workbook->FormatSettings(); }
TssFnctLanguage TssValueManager::Language() const { return m_workbook->GetFormulaLanguage(); }

// ---- text to values ----

TssValuePtr TssValueManager::ParseText(const QString& text, bool forceText)
{
    return ParseTextWithSettings(text, Settings(), forceText, Language());
}

TssValuePtr TssValueManager::ParseTextWithSettings(const QString& text, const TFormatSettings& settings,
                                                   bool forceText, TssFnctLanguage language)
{
    // Each of the readings tried below writes to `value` after it has succeeded, so a failed one
    // leaves it untouched for the next.
    auto value = std::make_unique<TssValue>();
    if (text.isEmpty()) {
        value->SetString(QString());
        return value;
    }
    // The apostrophe is looked at before `forceText`, so it is taken off in both cases: "'12"
    // becomes the text "12" with the quote prefix set, never the number.
    if (text.startsWith(u'\'')) {
        value->SetString(text.mid(1));
        value->SetQuotePrefix(true);
        return value;
    }
    if (forceText) {
        value->SetString(text);
        return value;
    }
    // The order decides what ambiguous text becomes: whatever reads as a number is never tried as
    // a date, so "1 1/2" is 1.5. Text that none of the four accepts stays text.
    if (TryTextToNumberValue(text, settings, *value) || TryTextToBoolean(text, language, *value)
        || TryTextToDate(text, settings, *value) || TryTextToError(text, language, *value))
        return value;
    value->SetString(text);
    return value;
}

bool TssValueManager::TryTextToNumberValue(const QString& text, const TFormatSettings& settings, TssValue& value)
{
    double x = 0;
    bool percent = false;
    if (!TryTextToNumberWithPercent(text, settings, x, percent))
        return false;
    // "5%" is stored as 0.05 with the percent kind; the kind is what lets the display text show
    // "5%" again.
    value.SetNumber(x);
    value.SetNumberKind(percent ? TssNumberKind::Percent : TssNumberKind::Number);
    return true;
}

bool TssValueManager::TryTextToBoolean(const QString& text, TssFnctLanguage language, TssValue& value)
{
    bool b = false;
    if (!TryParseBooleanName(text, language, b))
        return false;
    value.SetBoolean(b);
    return true;
}

bool TssValueManager::TryTextToDate(const QString& text, const TFormatSettings& settings, TssValue& value)
{
    TDateTime x = 0;
    // The finite check keeps an unusable date out of the value before anything is written to it.
    if (!TryTextToDateTime(text, x, settings) || !std::isfinite(x))
        return false;
    value.SetNumber(x);
    // The whole part counts days and the rest is the time of day: 0.5 is a time, 45000.25 a date
    // with time, 45000 a date. Exactly 0 has no time part and is given the date kind.
    const double whole = std::trunc(x);
    if (x != 0 && whole == 0)
        value.SetNumberKind(TssNumberKind::Time);
    else if (x != whole)
        value.SetNumberKind(TssNumberKind::DateTime);
    else
        value.SetNumberKind(TssNumberKind::Date);
    return true;
}

bool TssValueManager::TryTextToError(const QString& text, TssFnctLanguage language, TssValue& value)
{
    int code = 0;
    // The test for # spares ordinary text the search through the error names.
    if (!text.startsWith(u'#') || !TryParseErrorName(text, language, code))
        return false;
    value.SetError(uint8_t(code));
    return true;
}

// Takes the text apart into sign, integer part, decimals and exponent, checks the grouping and the
// fraction, then rebuilds a plain spelling for the float reader, which decides on whatever is
// left. `x` is written on success only.
bool TssValueManager::TryTextToNumber(const QString& text, const TFormatSettings& settings, double& x)
{
    for (QChar c : text)
        if (!IsNumberChar(c, settings))
            return false;
    // The minus is set aside and put back at the end, so it applies to a mixed fraction as a
    // whole: "-2 1/4" is rebuilt as "-2.25", not read as -2 plus a quarter.
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(u'-')) {
        negative = true;
        s.remove(0, 1);
    }
    QString mantissa = s;
    QString exponent;
    // The exponent must be a whole number, which refuses "1E" and "1E2E3". Passing it through an
    // int also tidies its spelling: "E+03" is rebuilt as "E3".
    const qsizetype e = s.toUpper().indexOf(u'E');
    if (e >= 0) {
        bool ok = false;
        const int n = s.mid(e + 1).toInt(&ok);
        if (!ok)
            return false;
        exponent = QString::number(n);
        mantissa = s.left(e);
    }
    QString intPart = mantissa;
    QString digits;
    bool hasDecimals = false;
    const qsizetype dec = mantissa.indexOf(settings.DecimalSeparator);
    const qsizetype space = mantissa.indexOf(u' ');
    // A decimal separator rules out the fraction reading. A slash with no space before it, as in
    // "1/2", is not taken as a fraction either: it stays in intPart for the float reader to judge.
    if (dec >= 0) {
        intPart = mantissa.left(dec);
        digits = mantissa.mid(dec + 1);
        hasDecimals = true;
    } else if (space >= 0 && mantissa.indexOf(u'/', space) > space) {
        if (!ReadMixedFraction(mantissa, space, intPart, digits))
            return false;
        hasDecimals = !digits.isEmpty();
    }
    // Thousands separators are removed from the integer part alone; one that stands among the
    // decimals stays in the rebuilt text.
    if (!StripThousands(intPart, settings.ThousandSeparator))
        return false;
    QString rebuilt = negative ? QStringLiteral("-") : QString();
    rebuilt += intPart;
    if (hasDecimals)
        rebuilt += settings.DecimalSeparator + digits;
    if (!exponent.isEmpty())
        rebuilt += u'E' + exponent;
    double result = 0;
    // Text whose value does not fit a finite double is refused rather than handed on as infinity.
    if (!TryTextToFloatFmt(rebuilt, result, settings) || !std::isfinite(result))
        return false;
    x = result;
    return true;
}

bool TssValueManager::TryTextToNumberWithPercent(const QString& text, const TFormatSettings& settings, double& x,
                                                 bool& percent)
{
    // Cleared first so that a plain number, or a failure, does not leave an old flag with the
    // caller.
    percent = false;
    const QString trimmed = text.trimmed();
    if (!trimmed.endsWith(u'%'))
        return TryTextToNumber(text, settings, x);
    double n = 0;
    // Spaces around the sign are dropped, so "12 %" reads "12" and gives 0.12. A second sign as in
    // "5%%" remains in the text and is refused by the character filter.
    if (!TryTextToNumber(trimmed.left(trimmed.size() - 1).trimmed(), settings, n))
        return false;
    x = n / 100;
    percent = true;
    return true;
}

bool TssValueManager::TryTextToNumberOrDate(const QString& text, const TFormatSettings& settings, double& x)
{
    // The percent flag is needed for the call only: callers of this method get 0.05 for "5%" with
    // no sign that it was a percentage.
    bool percent = false;
    if (TryTextToNumberWithPercent(text, settings, x, percent))
        return true;
    TDateTime d = 0;
    if (!TryTextToDateTime(text, d, settings) || !std::isfinite(d))
        return false;
    x = d;
    return true;
}

// ---- values to text ----

bool TssValueManager::ValueToText(const TssValue& value, QString& text) const
{
    return ValueToTextByMode(value, Settings(), Language(), TssTextMode::Plain, text);
}

bool TssValueManager::ValueToTextWithSettings(const TssValue& value, const TFormatSettings& settings,
                                              TssFnctLanguage language, QString& text)
{
    return ValueToTextByMode(value, settings, language, TssTextMode::Plain, text);
}

bool TssValueManager::ValueToDisplayText(const TssValue& value, QString& text) const
{
    return ValueToTextByMode(value, Settings(), Language(), TssTextMode::Display, text);
}

bool TssValueManager::ValueToDisplayTextWithSettings(const TssValue& value, const TFormatSettings& settings,
                                                     TssFnctLanguage language, QString& text)
{
    return ValueToTextByMode(value, settings, language, TssTextMode::Display, text);
}

bool TssValueManager::ValueToListText(const TssValue& value, QString& text) const
{
    return ValueToTextByMode(value, Settings(), Language(), TssTextMode::List, text);
}

bool TssValueManager::ValueToTextByMode(const TssValue& value, const TFormatSettings& settings,
                                        TssFnctLanguage language, TssTextMode mode, QString& text)
{
    // The three modes differ for numbers alone. Plain writes dates as their serial number and
    // percentages as fractions; List writes dates as dates but percentages still as fractions;
    // Display writes both in their own form, so 0.25 of percent kind is "25%" there and "0.25" in
    // the other two.
    switch (value.Kind()) {
    case TssValueKind::Empty:
        text.clear();
        return true;
    case TssValueKind::Boolean:
        text = GetBooleanName(value.GetBoolean() != 0, language);
        return true;
    case TssValueKind::String:
        text = value.GetText();
        return true;
    case TssValueKind::Error:
        text = GetErrorName(value.GetErrorCode(), language);
        return true;
    // The one case that fails: a reference has no text of its own, and the caller gets an empty
    // text with false.
    case TssValueKind::Reference:
        text.clear();
        return false;
    case TssValueKind::Number:
        break;
    }
    const double x = value.AsNumber();
    // A date kind is no proof that the number is a date the formatter can write, since arithmetic
    // can carry the kind along. A number outside the range falls through and is written as a plain
    // number.
    if (mode != TssTextMode::Plain && IsDateKind(value.NumberKind()) && IsWritableDate(x)) {
        // The kind chooses what is shown, not the number: a Date drops its time of day, and a Time
        // drops its whole days, so 1.5 of Time kind is written as the time for 0.5.
        if (value.NumberKind() == TssNumberKind::DateTime)
            text = DateTimeToStr(x, settings);
        else if (value.NumberKind() == TssNumberKind::Date)
            text = DateToStr(std::trunc(x), settings);
        else
            text = TimeToStr(x - std::trunc(x), settings);
        return true;
    }
    if (mode == TssTextMode::Display && value.NumberKind() == TssNumberKind::Percent) {
        text = GeneralText(x * 100, settings) + u'%';
        return true;
    }
    text = GeneralText(x, settings);
    return true;
}

// ---- conversions ----

bool TssValueManager::TryValueToNumber(const TssValue& value, double& x) const
{
    // Set before anything can fail, so `x` is 0 after false. An empty value answers 0 with true;
    // errors and references answer false, and callers that want the error itself must look for it.
    x = 0;
    switch (value.Kind()) {
    case TssValueKind::Empty:
        return true;
    case TssValueKind::Boolean:
        x = value.GetBoolean() ? 1 : 0;
        return true;
    case TssValueKind::Number:
        x = value.AsNumber();
        return true;
    case TssValueKind::String:
        break;
    default:
        return false;
    }
    // Text once found not to be a number is refused without parsing it again, which matters when
    // many formulas read the same text cell. Numeric text is still parsed each time: the mark
    // records that it reads, not what it reads as.
    if (value.GetNumericTextState() == TssNumericTextState::NotNumeric)
        return false;
    double n = 0;
    const bool ok = TryTextToNumberOrDate(value.GetText(), Settings(), n);
    // The mark is a cache of this reading; cell values are shared read-only otherwise.
    const_cast<TssValue&>(value).SetNumericTextState(ok ? TssNumericTextState::Numeric
                                                        : TssNumericTextState::NotNumeric);
    if (ok)
        x = n;
    return ok;
}

bool TssValueManager::TryValueToInteger(const TssValue& value, int32_t& n) const
{
    double x = 0;
    n = 0;
    // The range is tested before the cast, because casting a double outside the range of int32_t
    // is undefined.
    if (!TryValueToNumber(value, x) || x < -2147483648.0 || x > 2147483647.0)
        return false;
    // Rounds down, not towards zero: -1.5 gives -2.
    n = int32_t(std::floor(x));
    return true;
}

bool TssValueManager::TryValueToBoolean(const TssValue& value, bool& b) const
{
    b = false;
    switch (value.Kind()) {
    case TssValueKind::Empty:
        return true;
    case TssValueKind::Boolean:
        b = value.GetBoolean() != 0;
        return true;
    case TssValueKind::Number:
        b = value.AsNumber() != 0;
        return true;
    case TssValueKind::String:
        // Text counts when it is a boolean name in the workbook's language; it is not tried as a
        // number first.
        return TryParseBooleanName(value.GetText(), Language(), b);
    default:
        return false;
    }
}

TssValuePtr TssValueManager::ValueToNumberValue(const TssValue& value) const
{
    // A value that reads as no number answers the empty value, not an error.
    TssValuePtr result = TssValue::Create();
    double x = 0;
    if (TryValueToNumber(value, x))
        result->SetNumber(x);
    return result;
}

// Text is read as a date only, without the number reading that TryValueToNumber tries first. The
// returned value is usable in either case: when Ok is false it holds #VALUE!, also where the input
// was another error.
TssValueManager::TDateTimeReading TssValueManager::TryValueToDateTime(const TssValue& value) const
{
    TDateTimeReading reading{TssValue::Create(), false};
    TssValue& result = *reading.Value;
    switch (value.Kind()) {
    case TssValueKind::Empty:
    case TssValueKind::Boolean:
    case TssValueKind::Number:
        result.SetDateTime(value.AsNumberOrBool());
        reading.Ok = true;
        break;
    case TssValueKind::String: {
        TDateTime d = 0;
        reading.Ok = TryTextToDateTime(value.GetText(), d, Settings()) && std::isfinite(d);
        if (reading.Ok)
            result.SetDateTime(d);
        else
            result.SetError(errValue);
        break;
    }
    default:
        result.SetError(errValue);
        break;
    }
    return reading;
}

// ---- arithmetic ----

namespace {

// The left operand's number kind counts only when it is a number or stands for one.
bool KeepsKind(const TssValue& a) { return a.IsEmpty() || a.IsBoolean() || a.IsNumber(); }

// When the left operand is text that reads as no number and the right one is
// an error, the sum, difference and product answer #VALUE!, while the
// quotient and the power answer the right operand's error.
enum class TRightError { AfterReading, BeforeReading };

struct TOperands {
    // False when the operator's answer is already in the result.
    bool Read = false;
    // Filled in only as far as the reading got, so use them when Read is true. Y stays 0 for a
    // unary operator.
    double X = 0;
    double Y = 0;
};

// The error and coercion rules every arithmetic operator shares: the left
// operand's error wins, then (by `order`) the right one's; an operand that
// reads as no number gives #VALUE!. `b` is null for a unary operator.
TOperands ReadOperands(const TssValueManager& manager, const TssValue& a, const TssValue* b, TssValue& result,
                       TRightError order)
{
    TOperands operands;
    if (a.IsError()) {
        result.Assign(&a);
        return operands;
    }
    const bool rightErrorFirst = order == TRightError::BeforeReading;
    if (b && rightErrorFirst && b->IsError()) {
        result.Assign(b);
        return operands;
    }
    // Both operands end up in local doubles before an operator writes its result, which is what
    // lets the result be one of the operands.
    const bool okA = manager.TryValueToNumber(a, operands.X);
    // With the right error first the reading stops at the first operand that is no number.
    const bool okB = !b || ((okA || !rightErrorFirst) && manager.TryValueToNumber(*b, operands.Y));
    // With text "abc" on the left and #N/A on the right, AfterReading gets past this test because
    // okA is false and gives #VALUE!; BeforeReading has already answered #N/A above. `b` cannot be
    // null here, since okB is true for a unary operator.
    if (okA && !okB && b->IsError()) {
        result.Assign(b);
        return operands;
    }
    if (!okA || !okB) {
        result.SetError(errValue);
        return operands;
    }
    operands.Read = true;
    return operands;
}

// `keepKind` is decided by the caller before `result`, which may be an
// operand, changes.
void SetNumberResult(TssValue& result, double x, TssNumberKind kind, bool keepKind)
{
    result.SetNumber(x);
    if (keepKind)
        result.SetNumberKind(kind);
}

// A result that is not finite is #NUM!.
void SetFiniteResult(TssValue& result, double x, TssNumberKind kind, bool keepKind)
{
    if (!std::isfinite(x)) {
        result.SetError(errNum);
        return;
    }
    SetNumberResult(result, x, kind, keepKind);
}

// The unary operators look at the left operand once written: an operand that
// is its own result counts as a number.
bool UnaryKeepsKind(const TssValue& a, const TssValue& result) { return &a == &result || KeepsKind(a); }

} // namespace

void TssValueManager::AddOrSubtract(const TssValue& a, const TssValue& b, TssValue& result, bool subtract) const
{
    const TOperands o = ReadOperands(*this, a, &b, result, TRightError::AfterReading);
    if (!o.Read)
        return;
    // Taken from the operands before the result is written, because the result may be the same
    // object as one of them. KeepsKind is likewise evaluated before the call that writes.
    const TssNumberKind kind = CombineNumberKinds(a.NumberKind(), b.NumberKind());
    SetFiniteResult(result, subtract ? o.X - o.Y : o.X + o.Y, kind, KeepsKind(a));
}

void TssValueManager::Multiply(const TssValue& a, const TssValue& b, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, &b, result, TRightError::AfterReading);
    if (!o.Read)
        return;
    // Percent times percent stays a percentage: 50% x 50% is 0.25, shown as 25%. In other products
    // the kind drops to a plain number, so a date times 2 is no longer a date, unless the
    // combination has no kind at all.
    TssNumberKind kind = TssNumberKind::Percent;
    if (a.NumberKind() != TssNumberKind::Percent || b.NumberKind() != TssNumberKind::Percent) {
        kind = CombineNumberKinds(a.NumberKind(), b.NumberKind());
        if (kind != TssNumberKind::None)
            kind = TssNumberKind::Number;
    }
    SetFiniteResult(result, o.X * o.Y, kind, KeepsKind(a));
}

void TssValueManager::Divide(const TssValue& a, const TssValue& b, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, &b, result, TRightError::BeforeReading);
    if (!o.Read)
        return;
    // Tested here because the quotient would be infinite or no number, and SetFiniteResult would
    // turn it into #NUM! instead of #DIV/0!.
    if (o.Y == 0) {
        result.SetError(errDiv0);
        return;
    }
    const TssNumberKind kind = PlainDates(CombineNumberKinds(a.NumberKind(), b.NumberKind()));
    SetFiniteResult(result, o.X / o.Y, kind, KeepsKind(a));
}

void TssValueManager::Power(const TssValue& a, const TssValue& b, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, &b, result, TRightError::BeforeReading);
    if (!o.Read)
        return;
    // std::pow would answer 1 for 0 to the power 0, so this case needs its own test.
    if (o.X == 0 && o.Y == 0) {
        result.SetError(errNum);
        return;
    }
    // A negative power of zero is a division by zero. Other powers without a real result, such as
    // -8 to the power 0.5, come back from std::pow as no number and become #NUM! in
    // SetFiniteResult.
    if (o.X == 0 && o.Y < 0) {
        result.SetError(errDiv0);
        return;
    }
    const TssNumberKind kind = PlainDates(CombineNumberKinds(a.NumberKind(), b.NumberKind()));
    SetFiniteResult(result, std::pow(o.X, o.Y), kind, KeepsKind(a));
}

void TssValueManager::Negate(const TssValue& a, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, nullptr, result, TRightError::AfterReading);
    // Changing the sign cannot overflow, so no finite check is needed, and a date or percentage
    // keeps its kind. When Read is false the result already holds the error.
    if (o.Read)
        SetNumberResult(result, -o.X, a.NumberKind(), UnaryKeepsKind(a, result));
}

void TssValueManager::Abs(const TssValue& a, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, nullptr, result, TRightError::AfterReading);
    if (o.Read)
        SetNumberResult(result, std::fabs(o.X), a.NumberKind(), UnaryKeepsKind(a, result));
}

void TssValueManager::Square(const TssValue& a, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, nullptr, result, TRightError::AfterReading);
    // Unlike the sign operators, squaring can overflow: 1E200 gives #NUM!. A squared date becomes
    // a plain number.
    if (o.Read)
        SetFiniteResult(result, o.X * o.X, PlainDates(a.NumberKind()), UnaryKeepsKind(a, result));
}

void TssValueManager::Sqrt(const TssValue& a, TssValue& result) const
{
    const TOperands o = ReadOperands(*this, a, nullptr, result, TRightError::AfterReading);
    if (!o.Read)
        return;
    // SetNumberResult does not check for finite numbers, so a negative operand has to be stopped
    // here before std::sqrt answers with no number.
    if (o.X < 0) {
        result.SetError(errNum);
        return;
    }
    SetNumberResult(result, std::sqrt(o.X), PlainDates(a.NumberKind()), UnaryKeepsKind(a, result));
}

// ---- walks ----

namespace {
// Declared ahead because WalkInto compares its step with this function to choose the faster way of
// adding.
void StepSum(TssValueManager& m, TssValue& acc, TssValue*, const TssValue& v);
} // namespace

// `extra` is passed to the step untouched. A null accumulator starts the walk from a new empty
// value.
TssValuePtr TssValueManager::WalkArguments(const TssValueList& args, TssValuePtr accumulator, TssValue* extra,
                                           TWalkStep step)
{
    return Walk(args, std::move(accumulator), extra, step, false);
}

TssValuePtr TssValueManager::WalkArgumentsSkippingSubtotals(const TssValueList& args, TssValuePtr accumulator,
                                                            TssValue* extra, TWalkStep step)
{
    return Walk(args, std::move(accumulator), extra, step, true);
}

namespace {

// A numeric accumulator kept in locals while numbers are added to it, with
// the result and number kind each addition would have written.
struct TNumericRun {
    explicit TNumericRun(const TssValue& acc) { Restart(acc); }
    // Must be called again after anything else has changed the accumulator, since the locals would
    // otherwise hold an outdated sum. An accumulator that is not a number makes the run inactive,
    // and AddNumbers then leaves each cell to the step.
    void Restart(const TssValue& acc)
    {
        active = acc.IsNumber();
        sum = acc.AsNumber();
        kind = acc.NumberKind();
        settled = SettledOf(kind);
        added = false;
    }
    // Adds the numbers from the first of `cells` on, up to the first cell
    // that holds no number or would make the sum not finite (#NUM!, left to
    // the step); answers how many it added. Each addition gives what the
    // value manager's would, then the walk's rule for a kindless accumulator
    // (which the combination already covers): a kindless number, or one of
    // the run's own plain or percent kind, leaves the kind as it is. The sum
    // is kept in locals meanwhile: the loop is the whole of the work of a
    // sum over a range of numbers.
    int AddNumbers(const TssValue* const* cells, int count)
    {
        if (!active)
            return 0;
        double s = sum;
        TssNumberKind k = kind;
        TssNumberKind st = settled;
        int i = 0;
        for (; i < count; ++i) {
            const TssValue* cell = cells[i];
            // A null pointer stands for a cell without a value; it stops the run like text does
            // and is visited as the empty value.
            if (!cell || !cell->IsNumber())
                break;
            s += cell->AsNumber();
            AddKind(cell->NumberKind(), k, st);
        }
        // A sum that is not finite stays so whatever is added to it: a
        // finite one means every partial sum was. Otherwise the numbers are
        // added again one by one, up to the first that leaves the sum not finite.
        if (!std::isfinite(s)) {
            // The slow second pass finds the exact cell that overflows: starting from 0 with 1E308
            // and 1E308, it keeps the first, stops at the second and answers 1. The step then adds
            // that second number and writes #NUM!.
            s = sum;
            k = kind;
            st = settled;
            const int numbers = i;
            for (i = 0; i < numbers; ++i) {
                const TssValue* cell = cells[i];
                const double next = s + cell->AsNumber();
                if (!std::isfinite(next))
                    break;
                s = next;
                AddKind(cell->NumberKind(), k, st);
            }
        }
        // Nothing added means nothing to write back, and `added` keeps its state from earlier
        // batches of the same column.
        if (i > 0) {
            sum = s;
            kind = k;
            settled = st;
            added = true;
        }
        return i;
    }
    void WriteBack(TssValue& acc)
    {
        // Without this guard an accumulator that is not a number, or has just become an error,
        // would be overwritten with a number.
        if (!added)
            return;
        acc.SetNumber(sum);
        acc.SetNumberKind(kind);
        added = false;
    }

    // The kind `k` (settled `st`) once a number of kind `its` is added.
    static void AddKind(TssNumberKind its, TssNumberKind& k, TssNumberKind& st)
    {
        // Skips the combination for numbers that cannot change the kind, which is the usual case
        // in a column of like numbers.
        if (its != TssNumberKind::None && its != st) {
            k = TssValueManager::CombineNumberKinds(k, its);
            st = SettledOf(k);
        }
    }
    // The kind that a number of the same kind leaves as it is: a plain or
    // percent run's own; None for any other, which sends every number of a
    // kind through the combination.
    static TssNumberKind SettledOf(TssNumberKind kind)
    {
        return kind == TssNumberKind::Number || kind == TssNumberKind::Percent ? kind : TssNumberKind::None;
    }

    bool active = false;
    bool added = false;
    // Starts from the accumulator's own number and includes it, so WriteBack replaces the
    // accumulator rather than adding to it.
    double sum = 0;
    TssNumberKind kind = TssNumberKind::None;
    TssNumberKind settled = TssNumberKind::None;
};

} // namespace

TssValuePtr TssValueManager::Walk(const TssValueList& args, TssValuePtr accumulator, TssValue* extra,
                                  TWalkStep step, bool skipSubtotals)
{
    TssValuePtr acc = accumulator ? std::move(accumulator) : TssValue::Create();
    WalkInto(args, *acc, extra, step, skipSubtotals);
    return acc;
}

void TssValueManager::WalkInto(const TssValueList& args, TssValue& accumulator, TssValue* extra, TWalkStep step,
                               bool skipSubtotals)
{
    TssValue* const acc = &accumulator;
    // An accumulator that is an error on entry is returned as it came, with no argument looked at.
    for (int i = 0; i < args.Count() && !acc->IsError(); ++i) {
        const TssValue* arg = args.GetItem(i);
        const TReference* ref = arg->GetReference();
        if (!ref) {
            // A value given directly goes to the step as it is; the rule by which a kindless
            // accumulator takes over a cell's kind applies to cells of references alone.
            step(*this, *acc, extra, *arg);
            continue;
        }
        // A reference that names no sheet cannot be read, and ends the walk with #REF!.
        if (!ref->Sheet) {
            acc->SetError(errRef);
            break;
        }
        const TssRect r = ref->IsCell() ? ref->Range() : ref->GetClippedRect();
        // False once the accumulator is an error: the walk ends there.
        const auto visit = [&](const TssValue& cell) {
            // A number into a numeric sum: StepSum's addition without its calls.
            if (step == StepSum && cell.IsNumber() && acc->IsNumber())
                Add(*acc, cell, *acc);
            else
                step(*this, *acc, extra, cell);
            // This is how a sum started by NumberZero takes the kind of the cells it adds. It can
            // also put a cell's kind on other accumulators, so the counts and extrema set their
            // own kind after the walk.
            if (acc->IsNumber() && acc->NumberKind() == TssNumberKind::None)
                acc->SetNumberKind(cell.NumberKind());
            return !acc->IsError();
        };
        TssCellStorage& cells = ref->Sheet->Cells();
        // The cells right of and below every formula and value are empty, and
        // no step does more with a second empty cell than with the first: a
        // range to the sheet's last row costs the cells it holds, the empty
        // ones past them are visited as one.
        const int right = std::min(r.GetRight(), cells.DataColumnBound());
        const int bottom = std::min(r.GetBottom(), cells.DataRowBound(r.GetLeft(), r.GetRight()));
        // For A1:A50000 with data down to row 10 the loops visit ten cells, and one empty cell is
        // visited afterwards for the rest. An empty rectangle has no cells to cut and gets no such
        // visit.
        const bool emptiesCut = r.CellCountOrZero() > 0 && (right < r.GetRight() || bottom < r.GetBottom());
        for (int col = r.GetLeft(); col <= right && !acc->IsError(); ++col) {
            // A column without formulas holds its values as they are: nothing
            // to compute, no subtotal to skip.
            if (!cells.Formulas().MayHaveEntriesInColumn(col)) {
                // A cell without a value is the empty value.
                const auto visitStored = [&](const TssValue* cell) {
                    return visit(cell ? *cell : *TssValue::SharedEmptyValue());
                };
                // Any other step is called for each cell. When it leaves an error, `visit` answers
                // false, and the condition of the column loop keeps the next columns from being
                // read.
                if (step != StepSum) {
                    cells.Values().ForEachInColumn(col, r.GetTop(), bottom, visitStored);
                    continue;
                }
                // A run of numbers into a numeric sum is added in a local and
                // written back once; any other cell goes through the step with
                // the accumulator up to date, as if written after every number.
                // (StepSum changes nothing but the accumulator: the batch holds.)
                TNumericRun run{*acc};
                cells.Values().ForEachBatchInColumn(
                    col, r.GetTop(), bottom, [&](const TssValue* const* batch, int count) {
                        // Starting from 0 with the batch 1, 2, "x", 4: AddNumbers takes two, the
                        // sum 3 is written back, the text goes to the step, the run restarts from
                        // 3 and takes the 4. The loop's own increment moves past the cell the step
                        // has handled.
                        for (int at = 0; at < count; ++at) {
                            at += run.AddNumbers(batch + at, count - at);
                            if (at == count)
                                break;
                            // The order matters: the step reads the accumulator, so the pending
                            // sum is written first, and it may change the accumulator, so the run
                            // is reloaded afterwards, also when the walk is about to end.
                            run.WriteBack(*acc);
                            const bool goOn = visitStored(batch[at]);
                            run.Restart(*acc);
                            if (!goOn)
                                return false;
                        }
                        return true;
                    });
                // Writes the numbers added since the last restart. After an error the restart has
                // cleared `added`, so the error stays in the accumulator.
                run.WriteBack(*acc);
                continue;
            }
            for (int row = r.GetTop(); row <= bottom; ++row) {
                // Asked before the value is read: a subtotal inside the range is left out, as its
                // cells would otherwise be counted twice, and this walk does not evaluate it.
                if (skipSubtotals && CellCallsSubtotal(ref->Sheet, col, row))
                    continue;
                if (!visit(*CellValue(ref->Sheet, col, row)))
                    break;
            }
        }
        // A step must therefore not depend on how many empty cells there are: one that counted
        // them would see a single one here in place of all that were cut.
        if (emptiesCut && !acc->IsError())
            visit(*TssValue::SharedEmptyValue());
    }
}

namespace {

// Text, booleans and empty cells add nothing. WalkInto repeats the number case inline and in
// TNumericRun, so a change to what is added here has to be made in those places too.
void StepSum(TssValueManager& m, TssValue& acc, TssValue*, const TssValue& v)
{
    if (v.IsError())
        TakeError(acc, v);
    else if (v.IsNumber())
        m.Add(acc, v, acc);
}

void StepSumAll(TssValueManager& m, TssValue& acc, TssValue*, const TssValue& v)
{
    if (v.IsError()) {
        TakeError(acc, v);
        return;
    }
    double x = 0;
    // Booleans count as 1 or 0 and empty values as 0, but text is left out even when it reads as a
    // number, such as "5".
    if (v.IsString() || !m.TryValueToNumber(v, x))
        return;
    // The number goes into a value of its own because the input is read-only and may be a boolean,
    // while the sum should receive a number.
    TssValue n;
    n.SetNumber(x);
    n.SetNumberKind(v.NumberKind());
    m.Add(acc, n, acc);
}

void StepSumSquares(TssValueManager& m, TssValue& acc, TssValue*, const TssValue& v)
{
    if (v.IsError()) {
        TakeError(acc, v);
        return;
    }
    if (!v.IsNumber())
        return;
    // Squared into a separate value, leaving the cell's own value alone. Square turns dates into
    // plain numbers, so a sum of squares is not shown as a date.
    TssValue sq;
    m.Square(v, sq);
    m.Add(acc, sq, acc);
}

void StepCountNumbers(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v)
{
    // Errors are passed over by the count, except the circular one, which must reach the result
    // and ends the walk. Booleans and numeric text are not counted.
    if (v.IsError() && v.GetErrorCode() == errCircle)
        TakeError(acc, v);
    else if (v.IsNumber())
        acc.SetNumber(acc.AsNumber() + 1);
}

void StepCountNonEmpty(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v)
{
    // Errors other than the circular one count as content here, and so does an empty string, which
    // is text and not the empty value.
    if (v.IsError() && v.GetErrorCode() == errCircle)
        TakeError(acc, v);
    else if (!v.IsEmpty())
        acc.SetNumber(acc.AsNumber() + 1);
}

void StepExtremum(TssValue& acc, const TssValue& v, bool max)
{
    if (v.IsError()) {
        TakeError(acc, v);
        return;
    }
    if (v.IsEmpty() || v.IsBoolean() || v.IsString() || v.IsReference())
        return;
    // Empty means that no number has been met yet. Starting from 0 instead would give 0 as the
    // maximum of -5 and -3.
    if (acc.IsEmpty()) {
        acc.Assign(&v);
        return;
    }
    // The comparison is strict, so among equal numbers the first one stays.
    const int order = TssValue::Compare(v, acc, false);
    if (max ? order > 0 : order < 0)
        acc.Assign(&v);
}

void StepMax(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v) { StepExtremum(acc, v, true); }
void StepMin(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v) { StepExtremum(acc, v, false); }

TssValuePtr NumberZero()
{
    TssValuePtr v = TssValue::CreateNumber(0);
    // Kindless on purpose: WalkInto lets such an accumulator take the kind of the cells, so a sum
    // can come out as a percentage or a date. PlainWhenNone settles it when no cell gave a kind.
    v->SetNumberKind(TssNumberKind::None);
    return v;
}

TssValuePtr PlainWhenNone(TssValuePtr result)
{
    if (result->IsNumber() && result->NumberKind() == TssNumberKind::None)
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}

} // namespace

void TssValueManager::SumValuesInto(const TssValueList& args, TssValue& result)
{
    // The result is cleared before the arguments are read, so it must not be one of them.
    result.SetNumber(0);
    result.SetNumberKind(TssNumberKind::None);
    WalkInto(args, result, nullptr, StepSum, false);
    if (result.IsNumber() && result.NumberKind() == TssNumberKind::None)
        result.SetNumberKind(TssNumberKind::Number);
}
TssValuePtr TssValueManager::SumValues(const TssValueList& args)
{
    auto result = std::make_unique<TssValue>();
    SumValuesInto(args, *result);
    return result;
}
TssValuePtr TssValueManager::SumAllValues(const TssValueList& args)
{
    return PlainWhenNone(WalkArguments(args, NumberZero(), nullptr, StepSumAll));
}
TssValuePtr TssValueManager::SumSquares(const TssValueList& args)
{
    return PlainWhenNone(WalkArguments(args, NumberZero(), nullptr, StepSumSquares));
}
TssValuePtr TssValueManager::CountNumbers(const TssValueList& args)
{
    TssValuePtr result = WalkArguments(args, TssValue::CreateNumber(0), nullptr, StepCountNumbers);
    // The walk may have given the counter the kind of a counted cell; a count of dates must not be
    // shown as a date.
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}
TssValuePtr TssValueManager::CountNonEmpty(const TssValueList& args)
{
    TssValuePtr result = WalkArguments(args, TssValue::CreateNumber(0), nullptr, StepCountNonEmpty);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}

TssValuePtr TssValueManager::Extremum(const TssValueList& args, bool max, bool skipSubtotals)
{
    // The walk starts from the empty value, which StepExtremum takes as nothing found.
    TssValuePtr result = Walk(args, TssValue::Create(), nullptr, max ? StepMax : StepMin, skipSubtotals);
    // The accumulator is a copy of the winning cell with its kind, so the largest of several dates
    // is answered as a plain number. With no number found, the answer is 0, or the empty value
    // when subtotals are skipped.
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    else if (result->IsEmpty() && !skipSubtotals)
        result->SetNumber(0);
    return result;
}

TssValuePtr TssValueManager::MaxValue(const TssValueList& args) { return Extremum(args, true, false); }
TssValuePtr TssValueManager::MinValue(const TssValueList& args) { return Extremum(args, false, false); }

// Walks the arguments twice, first for the sum and then for the count. Any error in the cells ends
// it at the sum, and the sum's value object is reused for the answer.
TssValuePtr TssValueManager::AverageValues(const TssValueList& args)
{
    TssValuePtr sum = SumValues(args);
    if (sum->IsError())
        return sum;
    TssValuePtr count = CountNumbers(args);
    if (count->IsError())
        return count;
    if (count->AsNumber() == 0) {
        sum->SetError(errDiv0);
        return sum;
    }
    // The sum is operand and result at once, which Divide allows. It also drops date kinds, so an
    // average of dates is a plain number.
    Divide(*sum, *count, *sum);
    return sum;
}

TssValuePtr TssValueManager::SubtotalSum(const TssValueList& args)
{
    // Cells whose formula uses a subtotal are left out, so a total over a column that already
    // holds partial sums does not add them again.
    return PlainWhenNone(WalkArgumentsSkippingSubtotals(args, NumberZero(), nullptr, StepSum));
}
TssValuePtr TssValueManager::SubtotalCount(const TssValueList& args)
{
    TssValuePtr result = WalkArgumentsSkippingSubtotals(args, TssValue::CreateNumber(0), nullptr, StepCountNumbers);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}
TssValuePtr TssValueManager::SubtotalCountNonEmpty(const TssValueList& args)
{
    TssValuePtr result = WalkArgumentsSkippingSubtotals(args, TssValue::CreateNumber(0), nullptr, StepCountNonEmpty);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}
TssValuePtr TssValueManager::SubtotalMax(const TssValueList& args) { return Extremum(args, true, true); }
TssValuePtr TssValueManager::SubtotalMin(const TssValueList& args) { return Extremum(args, false, true); }

// ---- criteria and caches ----

TCriteria* TssValueManager::GetCriteria(const TssValue& value, uint8_t flags) { return m_criteria->Get(value, flags); }

TssValueArrayLease TssValueManager::GetValueArray(const TssValue& reference)
{
    // The value must be a reference; calling this with any other kind is an error of the caller.
    const TReference* ref = reference.GetReference();
    HX_CHECK(ref != nullptr);
    if (TssValueArray* cached = m_arrays->Find(*ref))
        return TssValueArrayLease(cached);
    auto array = std::make_unique<TssValueArray>(*ref);
    // Keeping an array pays off when several formulas read the same range; otherwise the lease
    // owns it and frees it when it goes. Building the array before asking is cheap in reads, as
    // its values are fetched on first access.
    if (!m_workbook->DependencyManager().HasSeveralDependents(*ref))
        return TssValueArrayLease(std::move(array));
    array->Cached = true;
    // The cache owns this array and the lease just points to it, so a lease must not be used after
    // ClearCaches.
    return TssValueArrayLease(m_arrays->Keep(*ref, std::move(array)));
}

int TssValueManager::ValueArrayCacheCount() const { return m_arrays->Count(); }

bool TssValueManager::IsSettledRange(const TReference& ref) const { return m_settled->ranges.count(ref) != 0; }

void TssValueManager::NoteSettledRange(const TReference& ref) { m_settled->ranges.insert(ref); }

// The caches hold results taken from cells and settings as they were, so they go together. A
// further cache of this sort has to be emptied here as well, or it would answer with old values in
// the next recalculation.
void TssValueManager::ClearCaches()
{
    m_criteria->Clear();
    m_arrays->Clear();
    m_settled->ranges.clear();
    m_kept->Clear();
}
