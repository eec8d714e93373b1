// The text forms of a value: its default text as a number, and the element
// form of the questionnaire files.

#include "spreadsheet/model/values/ssValue.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/EngineText.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"

#include <cmath>

namespace {

// The dates the run-time can write: 1 January 0001 to 31 December 9999.
constexpr double kMinDate = -693593.0;
constexpr double kMaxDateExclusive = 2958466.0;

bool IsWritableDate(double x) { return x >= kMinDate && x < kMaxDateExclusive; }

// A value element a file got wrong, said in the session's language.
const TLanguageStrings kValueKind{u"type de valeur %d inconnu", u"unknown value type %d"};
const TLanguageStrings kNumberKind{u"genre de nombre %d inconnu", u"unknown number kind %d"};
const TLanguageStrings kNotNumber{u"\"%s\" n'est pas un nombre", u"\"%s\" is not a number"};
const TLanguageStrings kErrorCode{u"code d'erreur \"%s\" inconnu", u"unknown error code \"%s\""};

QString GeneralNumberText(double x, const TFormatSettings& settings)
{
    if (std::fabs(x) < 9007199254740992.0 && std::fabs(x - std::trunc(x)) <= 1E-16)
        return QString::number(qint64(x));
    return FloatToStrGeneral(x, settings.DecimalSeparator, 15);
}

// A stored number as files write it ("-"?, digits, the separator and digits
// at most once; 15 digits at most): the digits make an exact integer below
// 2^53 and the power of ten dividing it is exact, so the one division is
// rounded once, to the same nearest double the general reading gives. False
// for any other text, which the general reading then decides. Sheets hold
// such numbers by the hundred thousand, and the general reading builds a
// normalised copy of each.
bool TryPlainDecimal(const QString& text, QChar separator, double& value)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMaxDigits = 15;
    const QChar* c = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    const bool negative = size > 0 && c[0] == u'-';
    if (negative)
        ++i;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    qsizetype point = -1;
    for (; i < size; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= u'0' && u <= u'9') {
            if (++digits > kMaxDigits)
                return false;
            mantissa = mantissa * 10 + unsigned(u - u'0');
            decimals += point >= 0;
        } else if (point < 0 && !separator.isNull() && c[i] == separator) {
            point = i;
        } else {
            return false;
        }
    }
    // Digits on both sides of a separator, as everywhere else a text without.
    const qsizetype firstDigit = negative ? 1 : 0;
    if (digits == 0 || point == firstDigit || (point >= 0 && decimals == 0))
        return false;
    const double magnitude = double(mantissa) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool TssValue::ToText(const TFormatSettings& settings, QString& text)
{
    if (!IsNumber())
        return true;
    const double x = m_payload.Number();
    switch (m_numberKind) {
    case TssNumberKind::Number:
        text = GeneralNumberText(x, settings);
        return true;
    case TssNumberKind::Percent:
        text = GeneralNumberText(x * 100, settings) + u'%';
        return true;
    case TssNumberKind::DateTime:
    case TssNumberKind::Date:
    case TssNumberKind::Time:
        break;
    default:
        return true;
    }
    if (!IsWritableDate(x)) {
        m_numberKind = TssNumberKind::Number;
        text = GeneralNumberText(x, settings);
        return true;
    }
    if (m_numberKind == TssNumberKind::DateTime)
        text = DateTimeToStr(x, settings);
    else if (m_numberKind == TssNumberKind::Date)
        text = DateToStr(std::trunc(x), settings);
    else
        text = TimeToStr(x - std::trunc(x), settings);
    return true;
}

void TssValue::LoadFromXml(const TSAXElement& element, const TFormatSettings& settings)
{
    const int kind = element.GetAttrInt(QStringLiteral("t"), 2);
    const int numberKind = element.GetAttrInt(QStringLiteral("f"), 1);
    const bool quotePrefix = element.GetAttrBool(QStringLiteral("p"), false);
    const QString& text = element.Text();
    // The element form carries no references; anything else is not a value.
    if (kind < 0 || kind > int(TssValueKind::Error))
        throw EConvertError(EngineTextFmt(kValueKind, int64_t(kind)));
    if (numberKind < 0 || numberKind > int(TssNumberKind::Time))
        throw EConvertError(EngineTextFmt(kNumberKind, int64_t(numberKind)));

    TssValue loaded;
    switch (TssValueKind(kind)) {
    case TssValueKind::Boolean:
        loaded.SetBoolean(text == QStringLiteral("1"));
        break;
    case TssValueKind::Number: {
        double number = 0;
        if (!TryPlainDecimal(text, settings.DecimalSeparator, number) && !TryTextToFloatFmt(text, number, settings))
            throw EConvertError(EngineTextFmt(kNotNumber, text.left(40)));
        loaded.SetNumber(number);
        break;
    }
    case TssValueKind::String:
        loaded.SetString(text);
        break;
    case TssValueKind::Error: {
        int code = -1;
        if (!TryStrToInt(text, code) || code < 0 || code >= ssErrorCodeCount)
            throw EConvertError(EngineTextFmt(kErrorCode, text.left(40)));
        loaded.SetError(uint8_t(code));
        break;
    }
    default:
        break;
    }
    if (!loaded.IsString())
        loaded.m_numberKind = TssNumberKind(numberKind);
    loaded.SetQuotePrefix(loaded.IsString() ? quotePrefix : QuotePrefix());
    *this = std::move(loaded);
}
