#include "spreadsheet/calc/values/ssValueManager.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <cmath>
#include <limits>

namespace {

bool IsNumberChar(QChar c, const TFormatSettings& settings)
{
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
    const qsizetype slash = mantissa.indexOf(u'/', space);
    intPart = mantissa.left(space);
    bool ok1 = false;
    bool ok2 = false;
    const qint64 numerator = mantissa.mid(space + 1, slash - space - 1).trimmed().toLongLong(&ok1);
    const qint64 denominator = mantissa.mid(slash + 1).trimmed().toLongLong(&ok2);
    if (!ok1 || !ok2 || numerator < 0 || denominator <= 0)
        return false;
    const double quotient = double(numerator) / double(denominator);
    const double whole = std::floor(quotient);
    if (whole >= 1) {
        bool ok = false;
        const qint64 n = intPart.trimmed().toLongLong(&ok);
        if (!ok || !IsDigits(intPart.trimmed()))
            return false;
        intPart = QString::number(n + qint64(whole));
    }
    const QString fraction = FloatToStrGeneral(quotient - whole, u'.', 15);
    digits = fraction.startsWith(QStringLiteral("0.")) ? fraction.mid(2) : QString();
    return true;
}

bool IsDateKind(TssNumberKind kind)
{
    return kind == TssNumberKind::DateTime || kind == TssNumberKind::Date || kind == TssNumberKind::Time;
}

TssNumberKind PlainDates(TssNumberKind kind) { return IsDateKind(kind) ? TssNumberKind::Number : kind; }

QString GeneralText(double x, const TFormatSettings& settings)
{
    return FloatToStrGeneral(x, settings.DecimalSeparator, 15);
}

// The dates the date formatter can write: years 1 to 9999.
bool IsWritableDate(double x) { return x >= -693593.0 && x < 2958466.0; }

bool SetFinite(TssValue& result, double x, uint8_t errorCode = errNum)
{
    if (!std::isfinite(x)) {
        result.SetError(errorCode);
        return false;
    }
    result.SetNumber(x);
    return true;
}

const TssValue* CellValue(TssSheet* sheet, int col, int row) { return sheet->GetCalculatedValue(col, row); }

bool CellCallsSubtotal(TssSheet* sheet, int col, int row)
{
    TssFormula* formula = sheet->Cells().Formulas().GetFormula(col, row);
    return formula && formula->UsesSubtotal();
}

void TakeError(TssValue& accumulator, const TssValue& value) { accumulator.Assign(&value); }

} // namespace

TssValueManager::TssValueManager(TssWorkbook* workbook)
    : m_workbook(workbook), m_criteria(std::make_unique<TCriteriaCache>(*this)),
      m_arrays(std::make_unique<TCacheValueArrayDictionary>())
{
    HX_CHECK(workbook != nullptr);
}

TssValueManager::~TssValueManager() = default;

const TFormatSettings& TssValueManager::Settings() const { return m_workbook->FormatSettings(); }
TssFnctLanguage TssValueManager::Language() const { return m_workbook->GetFormulaLanguage(); }

// ---- text to values ----

TssValue* TssValueManager::ParseText(const QString& text, bool forceText)
{
    return ParseTextWithSettings(text, Settings(), forceText, Language());
}

TssValue* TssValueManager::ParseTextWithSettings(const QString& text, const TFormatSettings& settings,
                                                 bool forceText, TssFnctLanguage language)
{
    auto value = std::make_unique<TssValue>();
    if (text.isEmpty()) {
        value->SetString(QString());
        return value.release();
    }
    if (text.startsWith(u'\'')) {
        value->SetString(text.mid(1));
        value->SetQuotePrefix(true);
        return value.release();
    }
    if (forceText) {
        value->SetString(text);
        return value.release();
    }
    if (TryTextToNumberValue(text, settings, *value) || TryTextToBoolean(text, language, *value)
        || TryTextToDate(text, settings, *value) || TryTextToError(text, language, *value))
        return value.release();
    value->SetString(text);
    return value.release();
}

bool TssValueManager::TryTextToNumberValue(const QString& text, const TFormatSettings& settings, TssValue& value)
{
    double x = 0;
    bool percent = false;
    if (!TryTextToNumberWithPercent(text, settings, x, percent))
        return false;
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
    if (!TryTextToDateTime(text, x, settings) || !std::isfinite(x))
        return false;
    value.SetNumber(x);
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
    if (!text.startsWith(u'#') || !TryParseErrorName(text, language, code))
        return false;
    value.SetError(uint8_t(code));
    return true;
}

bool TssValueManager::TryTextToNumber(const QString& text, const TFormatSettings& settings, double& x)
{
    for (QChar c : text)
        if (!IsNumberChar(c, settings))
            return false;
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith(u'-')) {
        negative = true;
        s.remove(0, 1);
    }
    QString mantissa = s;
    QString exponent;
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
    if (dec >= 0) {
        intPart = mantissa.left(dec);
        digits = mantissa.mid(dec + 1);
        hasDecimals = true;
    } else if (space >= 0 && mantissa.indexOf(u'/', space) > space) {
        if (!ReadMixedFraction(mantissa, space, intPart, digits))
            return false;
        hasDecimals = !digits.isEmpty();
    }
    if (!StripThousands(intPart, settings.ThousandSeparator))
        return false;
    QString rebuilt = negative ? QStringLiteral("-") : QString();
    rebuilt += intPart;
    if (hasDecimals)
        rebuilt += settings.DecimalSeparator + digits;
    if (!exponent.isEmpty())
        rebuilt += u'E' + exponent;
    double result = 0;
    if (!TryTextToFloatFmt(rebuilt, result, settings) || !std::isfinite(result))
        return false;
    x = result;
    return true;
}

bool TssValueManager::TryTextToNumberWithPercent(const QString& text, const TFormatSettings& settings, double& x,
                                                 bool& percent)
{
    percent = false;
    const QString trimmed = text.trimmed();
    if (!trimmed.endsWith(u'%'))
        return TryTextToNumber(text, settings, x);
    double n = 0;
    if (!TryTextToNumber(trimmed.left(trimmed.size() - 1).trimmed(), settings, n))
        return false;
    x = n / 100;
    percent = true;
    return true;
}

bool TssValueManager::TryTextToNumberOrDate(const QString& text, const TFormatSettings& settings, double& x)
{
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
    case TssValueKind::Reference:
        text.clear();
        return false;
    case TssValueKind::Number:
        break;
    }
    const double x = value.AsNumber();
    if (mode != TssTextMode::Plain && IsDateKind(value.NumberKind()) && IsWritableDate(x)) {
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
    if (!TryValueToNumber(value, x) || x < -2147483648.0 || x > 2147483647.0)
        return false;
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
        return TryParseBooleanName(value.GetText(), Language(), b);
    default:
        return false;
    }
}

TssValue* TssValueManager::ValueToNumberValue(const TssValue& value) const
{
    auto result = std::make_unique<TssValue>();
    double x = 0;
    if (TryValueToNumber(value, x))
        result->SetNumber(x);
    return result.release();
}

TssValue* TssValueManager::TryValueToDateTime(const TssValue& value, bool& ok) const
{
    auto result = std::make_unique<TssValue>();
    ok = false;
    switch (value.Kind()) {
    case TssValueKind::Empty:
    case TssValueKind::Boolean:
    case TssValueKind::Number:
        result->SetDateTime(value.AsNumberOrBool());
        ok = true;
        break;
    case TssValueKind::String: {
        TDateTime d = 0;
        ok = TryTextToDateTime(value.GetText(), d, Settings()) && std::isfinite(d);
        if (ok)
            result->SetDateTime(d);
        else
            result->SetError(errValue);
        break;
    }
    default:
        result->SetError(errValue);
        break;
    }
    return result.release();
}

// ---- arithmetic ----

TssNumberKind TssValueManager::CombineNumberKinds(TssNumberKind a, TssNumberKind b)
{
    if (b == TssNumberKind::None)
        return a;
    if (a == TssNumberKind::None)
        return b;
    if (a == TssNumberKind::Number)
        return b;
    if (b == TssNumberKind::Number)
        return a;
    if (a == TssNumberKind::Percent && b == TssNumberKind::Percent)
        return TssNumberKind::Percent;
    return TssNumberKind::Number;
}

namespace {

// The left operand's number kind counts only when it is a number or stands for one.
bool KeepsKind(const TssValue& a) { return a.IsEmpty() || a.IsBoolean() || a.IsNumber(); }

} // namespace

void TssValueManager::AddOrSubtract(const TssValue& a, const TssValue& b, TssValue& result, bool subtract) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    double x = 0;
    double y = 0;
    const bool okA = TryValueToNumber(a, x);
    const bool okB = TryValueToNumber(b, y);
    if (okA && !okB && b.IsError()) {
        result.Assign(&b);
        return;
    }
    if (!okA || !okB) {
        result.SetError(errValue);
        return;
    }
    const TssNumberKind kind = CombineNumberKinds(a.NumberKind(), b.NumberKind());
    const bool keep = KeepsKind(a);
    if (SetFinite(result, subtract ? x - y : x + y) && keep)
        result.SetNumberKind(kind);
}

void TssValueManager::Add(const TssValue& a, const TssValue& b, TssValue& result) const
{
    AddOrSubtract(a, b, result, false);
}

void TssValueManager::Subtract(const TssValue& a, const TssValue& b, TssValue& result) const
{
    AddOrSubtract(a, b, result, true);
}

void TssValueManager::Multiply(const TssValue& a, const TssValue& b, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    double x = 0;
    double y = 0;
    const bool okA = TryValueToNumber(a, x);
    const bool okB = TryValueToNumber(b, y);
    if (okA && !okB && b.IsError()) {
        result.Assign(&b);
        return;
    }
    if (!okA || !okB) {
        result.SetError(errValue);
        return;
    }
    TssNumberKind kind = TssNumberKind::Percent;
    if (a.NumberKind() != TssNumberKind::Percent || b.NumberKind() != TssNumberKind::Percent) {
        kind = CombineNumberKinds(a.NumberKind(), b.NumberKind());
        if (kind != TssNumberKind::None)
            kind = TssNumberKind::Number;
    }
    const bool keep = KeepsKind(a);
    if (SetFinite(result, x * y) && keep)
        result.SetNumberKind(kind);
}

void TssValueManager::Divide(const TssValue& a, const TssValue& b, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    if (b.IsError()) {
        result.Assign(&b);
        return;
    }
    double x = 0;
    double y = 0;
    if (!TryValueToNumber(a, x) || !TryValueToNumber(b, y)) {
        result.SetError(errValue);
        return;
    }
    if (y == 0) {
        result.SetError(errDiv0);
        return;
    }
    const TssNumberKind kind = PlainDates(CombineNumberKinds(a.NumberKind(), b.NumberKind()));
    const bool keep = KeepsKind(a);
    if (SetFinite(result, x / y) && keep)
        result.SetNumberKind(kind);
}

void TssValueManager::Power(const TssValue& a, const TssValue& b, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    if (b.IsError()) {
        result.Assign(&b);
        return;
    }
    double x = 0;
    double y = 0;
    if (!TryValueToNumber(a, x) || !TryValueToNumber(b, y)) {
        result.SetError(errValue);
        return;
    }
    if (x == 0 && y == 0) {
        result.SetError(errNum);
        return;
    }
    if (x == 0 && y < 0) {
        result.SetError(errDiv0);
        return;
    }
    const TssNumberKind kind = PlainDates(CombineNumberKinds(a.NumberKind(), b.NumberKind()));
    const bool keep = KeepsKind(a);
    if (SetFinite(result, std::pow(x, y)) && keep)
        result.SetNumberKind(kind);
}

void TssValueManager::Negate(const TssValue& a, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    double x = 0;
    if (!TryValueToNumber(a, x)) {
        result.SetError(errValue);
        return;
    }
    const TssNumberKind kind = a.NumberKind();
    result.SetNumber(-x);
    if (KeepsKind(a))
        result.SetNumberKind(kind);
}

void TssValueManager::Abs(const TssValue& a, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    double x = 0;
    if (!TryValueToNumber(a, x)) {
        result.SetError(errValue);
        return;
    }
    const TssNumberKind kind = a.NumberKind();
    result.SetNumber(std::fabs(x));
    if (KeepsKind(a))
        result.SetNumberKind(kind);
}

void TssValueManager::Square(const TssValue& a, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    double x = 0;
    if (!TryValueToNumber(a, x)) {
        result.SetError(errValue);
        return;
    }
    const TssNumberKind kind = PlainDates(a.NumberKind());
    if (SetFinite(result, x * x) && KeepsKind(a))
        result.SetNumberKind(kind);
}

void TssValueManager::Sqrt(const TssValue& a, TssValue& result) const
{
    if (a.IsError()) {
        result.Assign(&a);
        return;
    }
    double x = 0;
    if (!TryValueToNumber(a, x)) {
        result.SetError(errValue);
        return;
    }
    if (x < 0) {
        result.SetError(errNum);
        return;
    }
    const TssNumberKind kind = PlainDates(a.NumberKind());
    result.SetNumber(std::sqrt(x));
    if (KeepsKind(a))
        result.SetNumberKind(kind);
}

// ---- walks ----

TssValue* TssValueManager::WalkArguments(const TssValueList& args, TssValue* accumulator, TssValue* extra,
                                         TWalkStep step)
{
    return Walk(args, accumulator, extra, step, false);
}

TssValue* TssValueManager::WalkArgumentsSkippingSubtotals(const TssValueList& args, TssValue* accumulator,
                                                          TssValue* extra, TWalkStep step)
{
    return Walk(args, accumulator, extra, step, true);
}

TssValue* TssValueManager::Walk(const TssValueList& args, TssValue* accumulator, TssValue* extra, TWalkStep step,
                                bool skipSubtotals)
{
    std::unique_ptr<TssValue> acc(accumulator ? accumulator : TssValue::Create());
    for (int i = 0; i < args.Count() && !acc->IsError(); ++i) {
        const TssValue* arg = args.GetItem(i);
        const TReference* ref = arg->GetReference();
        if (!ref) {
            step(*this, *acc, extra, *arg);
            continue;
        }
        if (!ref->Sheet) {
            acc->SetError(errRef);
            break;
        }
        const TssRect r = ref->IsCell() ? ref->Range() : ref->GetClippedRect();
        for (int col = r.GetLeft(); col <= r.GetRight() && !acc->IsError(); ++col) {
            for (int row = r.GetTop(); row <= r.GetBottom(); ++row) {
                if (skipSubtotals && CellCallsSubtotal(ref->Sheet, col, row))
                    continue;
                const TssValue* cell = CellValue(ref->Sheet, col, row);
                step(*this, *acc, extra, *cell);
                if (acc->IsNumber() && acc->NumberKind() == TssNumberKind::None)
                    acc->SetNumberKind(cell->NumberKind());
                if (acc->IsError())
                    break;
            }
        }
    }
    return acc.release();
}

namespace {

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
    if (v.IsString() || !m.TryValueToNumber(v, x))
        return;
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
    TssValue sq;
    m.Square(v, sq);
    m.Add(acc, sq, acc);
}

void StepCountNumbers(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v)
{
    if (v.IsError() && v.GetErrorCode() == errCircle)
        TakeError(acc, v);
    else if (v.IsNumber())
        acc.SetNumber(acc.AsNumber() + 1);
}

void StepCountNonEmpty(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v)
{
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
    if (acc.IsEmpty()) {
        acc.Assign(&v);
        return;
    }
    const int order = TssValue::Compare(v, acc, false);
    if (max ? order > 0 : order < 0)
        acc.Assign(&v);
}

void StepMax(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v) { StepExtremum(acc, v, true); }
void StepMin(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v) { StepExtremum(acc, v, false); }

TssValue* NumberZero()
{
    TssValue* v = TssValue::CreateNumber(0);
    v->SetNumberKind(TssNumberKind::None);
    return v;
}

TssValue* PlainWhenNone(TssValue* result)
{
    if (result->IsNumber() && result->NumberKind() == TssNumberKind::None)
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}

} // namespace

TssValue* TssValueManager::SumValues(const TssValueList& args)
{
    return PlainWhenNone(WalkArguments(args, NumberZero(), nullptr, StepSum));
}
TssValue* TssValueManager::SumAllValues(const TssValueList& args)
{
    return PlainWhenNone(WalkArguments(args, NumberZero(), nullptr, StepSumAll));
}
TssValue* TssValueManager::SumSquares(const TssValueList& args)
{
    return PlainWhenNone(WalkArguments(args, NumberZero(), nullptr, StepSumSquares));
}
TssValue* TssValueManager::CountNumbers(const TssValueList& args)
{
    TssValue* result = WalkArguments(args, TssValue::CreateNumber(0), nullptr, StepCountNumbers);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}
TssValue* TssValueManager::CountNonEmpty(const TssValueList& args)
{
    TssValue* result = WalkArguments(args, TssValue::CreateNumber(0), nullptr, StepCountNonEmpty);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}

TssValue* TssValueManager::Extremum(const TssValueList& args, bool max, bool skipSubtotals)
{
    std::unique_ptr<TssValue> result(Walk(args, TssValue::Create(), nullptr, max ? StepMax : StepMin, skipSubtotals));
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    else if (result->IsEmpty() && !skipSubtotals)
        result->SetNumber(0);
    return result.release();
}

TssValue* TssValueManager::MaxValue(const TssValueList& args) { return Extremum(args, true, false); }
TssValue* TssValueManager::MinValue(const TssValueList& args) { return Extremum(args, false, false); }

TssValue* TssValueManager::AverageValues(const TssValueList& args)
{
    std::unique_ptr<TssValue> sum(SumValues(args));
    if (sum->IsError())
        return sum.release();
    std::unique_ptr<TssValue> count(CountNumbers(args));
    if (count->IsError())
        return count.release();
    if (count->AsNumber() == 0) {
        sum->SetError(errDiv0);
        return sum.release();
    }
    Divide(*sum, *count, *sum);
    return sum.release();
}

TssValue* TssValueManager::SubtotalSum(const TssValueList& args)
{
    return PlainWhenNone(WalkArgumentsSkippingSubtotals(args, NumberZero(), nullptr, StepSum));
}
TssValue* TssValueManager::SubtotalCount(const TssValueList& args)
{
    TssValue* result = WalkArgumentsSkippingSubtotals(args, TssValue::CreateNumber(0), nullptr, StepCountNumbers);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}
TssValue* TssValueManager::SubtotalCountNonEmpty(const TssValueList& args)
{
    TssValue* result = WalkArgumentsSkippingSubtotals(args, TssValue::CreateNumber(0), nullptr, StepCountNonEmpty);
    if (result->IsNumber())
        result->SetNumberKind(TssNumberKind::Number);
    return result;
}
TssValue* TssValueManager::SubtotalMax(const TssValueList& args) { return Extremum(args, true, true); }
TssValue* TssValueManager::SubtotalMin(const TssValueList& args) { return Extremum(args, false, true); }

// ---- criteria and caches ----

TCriteria* TssValueManager::GetCriteria(const TssValue& value, uint8_t flags) { return m_criteria->Get(value, flags); }

TssValueArray* TssValueManager::GetValueArray(const TssValue& reference)
{
    const TReference* ref = reference.GetReference();
    HX_CHECK(ref != nullptr);
    if (TssValueArray* cached = m_arrays->Find(*ref))
        return cached;
    auto array = std::make_unique<TssValueArray>(*ref);
    if (!m_workbook->DependencyManager().HasSeveralDependents(*ref))
        return array.release();
    array->Cached = true;
    return m_arrays->Keep(*ref, std::move(array));
}

void TssValueManager::ReleaseValueArray(TssValueArray* array)
{
    if (array && !array->Cached)
        delete array;
}

int TssValueManager::ValueArrayCacheCount() const { return m_arrays->Count(); }

void TssValueManager::ClearCaches()
{
    m_criteria->Clear();
    m_arrays->Clear();
}
