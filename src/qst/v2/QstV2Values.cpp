#include "qst/v2/QstV2Values.h"

#include "common/base/FloatText.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "common/base/HxException.h"
#include "qst/v2/QstV2Tokens.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"

#include <cmath>

namespace {

// The general text of a number: grids hold mostly whole numbers, whose text
// is their digits, without the digit search every other number takes.
QString NumberText(double value, const TFormatSettings& settings)
{
    // Below 10^15 a whole number has at most the fifteen digits the general
    // form shows, all of them; zero of either sign shows as "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(value == 0 ? 0 : qint64(value));
    return FloatToStr(value, settings);
}

} // namespace

void TQstV2ValueText::Add(const TQstV2Tokens& tokens)
{
    const QString& value = tokens.Value();
    switch (tokens.Code()) {
    case 102:
        // A string that runs over several pieces held line breaks.
        if (m_formula && m_inQuote)
            m_formulaText += QLatin1Char('\n');
        m_formulaText += value;
        m_formula = true;
        if (value.startsWith(u'"'))
            m_inQuote = true;
        if (value.endsWith(u'"') && (value.size() > 1 || !value.startsWith(u'"')))
            m_inQuote = false;
        break;
    case 103:
        m_formulaText += NumberText(tokens.AsDouble(), m_settings);
        m_formula = true;
        break;
    case 109:
        m_formulaText += m_settings.ListSeparator;
        m_formula = true;
        break;
    case 104:
        if (m_hasPlainLine)
            m_plain += QLatin1Char('\n');
        m_plain += value;
        m_hasPlainLine = true;
        break;
    case 105:
        m_plain += NumberText(tokens.AsDouble(), m_settings);
        break;
    case 106:
        m_plain += DateToStr(tokens.AsDouble(), m_settings);
        break;
    case 107:
        m_plain += TimeToStr(tokens.AsDouble(), m_settings);
        break;
    case 108:
        m_plain += DateTimeToStr(tokens.AsDouble(), m_settings);
        break;
    case 110:
        m_plain = FloatToStr(TextToFloat(m_plain, m_settings) * 100, m_settings) + QLatin1Char('%');
        break;
    default:
        break;
    }
}

void TQstV2ParsedValue::Add(const TQstV2Tokens& tokens)
{
    const int code = tokens.Code();
    if (code == 104) {
        if (m_hasText)
            m_text += QLatin1Char('\n');
        m_text += tokens.Value();
        m_hasText = true;
        return;
    }
    if (code == 110) {
        m_percent = true;
        return;
    }
    if (code < 105 || code > 108)
        return;
    // One number per value, never after text.
    HX_CHECK(!m_hasNumber && !m_hasText);
    const double x = tokens.AsDouble();
    double whole = 0;
    const double fraction = std::modf(x, &whole);
    m_number = code == 106 ? whole : code == 107 ? fraction : x;
    m_hasNumber = true;
}

TssValuePtr TQstV2ParsedValue::Take() const
{
    if (m_hasNumber) {
        TssValuePtr value = TssValue::CreateNumber(m_number);
        return value;
    }
    if (!m_hasText)
        return TssValue::Create();
    for (int language = 0; language < FnctLanguageCount; ++language) {
        bool b = false;
        if (TryParseBooleanName(m_text, TssFnctLanguage(language), b))
            return TssValue::CreateBoolean(b);
        int error = 0;
        if (m_text.startsWith(u'#') && TryParseErrorName(m_text, TssFnctLanguage(language), error))
            return TssValue::CreateError(uint8_t(error));
    }
    return TssValue::CreateString(m_text);
}
