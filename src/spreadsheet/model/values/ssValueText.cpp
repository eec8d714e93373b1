// The text forms of a value: its default text as a number, and the element
// form of the questionnaire files.

#include "spreadsheet/model/values/ssValue.h"

#include "common/base/FloatText.h"
#include "common/base/HxFormat.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"

#include <cmath>

namespace {

// The dates the run-time can write: 1 January 0001 to 31 December 9999.
constexpr double kMinDate = -693593.0;
constexpr double kMaxDateExclusive = 2958466.0;

bool IsWritableDate(double x) { return x >= kMinDate && x < kMaxDateExclusive; }

QString GeneralNumberText(double x, const TFormatSettings& settings)
{
    if (std::fabs(x) < 9007199254740992.0 && std::fabs(x - std::trunc(x)) <= 1E-16)
        return QString::number(qint64(x));
    return FloatToStrGeneral(x, settings.DecimalSeparator, 15);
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
        throw EConvertError(Format("TssValue.LoadFromXml: invalid value type %d", kind));
    if (numberKind < 0 || numberKind > int(TssNumberKind::Time))
        throw EConvertError(Format("TssValue.LoadFromXml: invalid number kind %d", numberKind));

    TssValue loaded;
    switch (TssValueKind(kind)) {
    case TssValueKind::Boolean:
        loaded.SetBoolean(text == QStringLiteral("1"));
        break;
    case TssValueKind::Number:
        loaded.SetNumber(TextToFloat(text, settings));
        break;
    case TssValueKind::String:
        loaded.SetString(text);
        break;
    case TssValueKind::Error: {
        const int code = StrToInt(text);
        if (code < 0 || code >= ssErrorCodeCount)
            throw EConvertError(Format("TssValue.LoadFromXml: invalid error code %d", code));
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
