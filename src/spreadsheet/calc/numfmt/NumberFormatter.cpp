/*
 * Builds a locale's table of number formats and turns cell values into display text and a colour.
 * The constructors set up the locale wrapper, and Init then creates the scanner, whose keywords
 * the code builders need, before filling the table by position. Values enter through
 * FormatCellValue or FormatValue; when no format is given, one is picked from the table by the
 * kind of number, and FormatWithFormat does the rendering. The host supplies plain text for values
 * that no number format covers. Positions 0 to 7 are fixed, because the implicit choice refers to
 * them by number.
 */
#include "spreadsheet/calc/numfmt/NumberFormatter.h"

#include "common/base/HxFormat.h"
#include "common/text/LocaleFormats.h"
#include "common/text/LocaleInfo.h"
#include "spreadsheet/model/values/ssValue.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Table

TNumberFormat* TNumberFormatTable::GetItem(int index) const
{
    // An index outside the table gives null, so callers can pass one unchecked. The table keeps
    // ownership of what it returns.
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[index].get();
}

void TNumberFormatTable::Add(TNumberFormat* format)
{
    // Takes ownership of the raw pointer; a null is dropped and uses up no index.
    if (format) m_items.emplace_back(format);
}

// Compares addresses, not content: an equal format that is a different object gives -1.
int TNumberFormatTable::IndexOf(const TNumberFormat* format) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].get() == format) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// General format

bool TNumberFormatStd::FormatNumber(double value, QString& text, uint32_t& color) const
{
    // The general format cannot fail and never sets a colour, so its callers always get text.
    FormatGeneralNumber(value, m_formatter.Locale().Settings(), text);
    color = NF_NO_COLOR;
    return true;
}

// ---------------------------------------------------------------------------
// Formatter

namespace {

// The settings of `localeId`; 0, the user's locale, gives the user's own
// settings, which take the interface language's numbers and dates where the
// system gives no regional settings.
TFormatSettings SettingsForLocale(uint16_t localeId, bool useUSSettings)
{
    TFormatSettings settings;
    if (useUSSettings && localeId == LocaleIdEnUS)
        GetUSFormatSettings(settings);
    else if (localeId == 0)
        GetUserFormatSettings(settings);
    else
        GetLocaleFormatSettings(localeId, settings);
    return settings;
}

// Replaces 0 with the system's default id, cut to 16 bits, so that the wrapper holds a real
// locale. SettingsForLocale still gets the original 0, since that is what selects the user's own
// settings.
uint16_t ResolveLocaleId(uint16_t localeId)
{
    return localeId != 0 ? localeId : static_cast<uint16_t>(GetDefaultLCID());
}

} // namespace

TNumberFormatter::TNumberFormatter(const INumberFormatterHost* host, uint16_t localeId, bool useUSSettings)
    : m_host(host)
{
    m_locale = std::make_unique<TLocaleWrapper>(ResolveLocaleId(localeId), SettingsForLocale(localeId, useUSSettings));
    Init();
}

TNumberFormatter::TNumberFormatter(const INumberFormatterHost* host, uint16_t localeId, const TFormatSettings& settings)
    : m_host(host)
{
    // Here the id and settings are taken exactly as given: a 0 is not resolved.
    m_locale = std::make_unique<TLocaleWrapper>(localeId, settings);
    Init();
}

TNumberFormatter::~TNumberFormatter() = default;

void TNumberFormatter::Init()
{
    m_secondFractionSeparator = QStringLiteral(",");
    // Must come after the locale exists and before the first AddBuiltin, since the date and time
    // converters ask the scanner for keywords.
    m_scanner = std::make_unique<TNumberFormatScanner>(*m_locale);
    const QString dec(GetDecimalSeparator());
    const QString th(GetThousandSeparator());
    const QString currency = GetCurrencyCode();
    const QString& red = m_scanner->GetRedKeyword();
    const TFormatSettings& fs = m_locale->Settings();
    // These take positions 0 to 7, so they must be added to an empty table before anything else.
    AddBasicFormats();
    AddBuiltin(Format(QStringLiteral("#%s##0"), th));
    AddBuiltin(Format(QStringLiteral("#%s##0%s00"), th, dec));
    AddBuiltin(ConvertDateFormat(fs.LongDateFormat));
    AddBuiltin(Format(QStringLiteral("0%s00E+00"), dec));
    AddBuiltin(Format(QStringLiteral("#%s##0%s0E+0"), th, dec));
    AddBuiltin(QStringLiteral("#\" \"?/?"));
    // The literal is split because two question marks followed by a slash form a trigraph, which
    // older C++ standards turn into a backslash.
    AddBuiltin(QString::fromLatin1("#\" \"?" "?/??"));
    // The four currency formats differ in their second section, for negative numbers: none, red, a
    // minus sign, or red with a minus sign.
    AddBuiltin(currency);
    AddBuiltin(Format(QStringLiteral("%s;[%s]%s"), currency, red, currency));
    AddBuiltin(Format(QStringLiteral("%s;-%s"), currency, currency));
    AddBuiltin(Format(QStringLiteral("%s;[%s]-%s"), currency, red, currency));
    // Kept outside the table, so it has no index and survives ResetFormats.
    m_general = std::make_unique<TNumberFormatStd>(*this);
}

void TNumberFormatter::AddBuiltin(const QString& code)
{
    // A built-in code keeps its index even when this locale makes it
    // unreadable: it is then a format that renders nothing.
    auto format = std::make_unique<TNumberFormat>(*this);
    QString text = code;
    format->Parse(text);
    m_table.Add(format.release());
}

void TNumberFormatter::AddBasicFormats()
{
    const TFormatSettings& fs = m_locale->Settings();
    const QString dec(GetDecimalSeparator());
    AddBuiltin(QStringLiteral("0"));
    AddBuiltin(Format(QStringLiteral("0%s00"), dec));
    AddBuiltin(QStringLiteral("0%"));
    // Format reads a percent sign as a placeholder, so it is doubled here: with a point as
    // separator the result is 0.00%. The plain 0% above does not pass through Format and needs one
    // sign.
    AddBuiltin(Format(QStringLiteral("0%s00%%"), dec));
    AddBuiltin(ConvertDateFormat(fs.ShortDateFormat));
    AddBuiltin(ConvertTimeFormat(fs.LongTimeFormat));
    AddBuiltin(ConvertDateFormat(fs.ShortDateFormat) + u' ' + ConvertTimeFormat(fs.LongTimeFormat));
    AddBuiltin(QStringLiteral("@"));
}

void TNumberFormatter::ResetFormats()
{
    m_table.Clear();
    AddBasicFormats();
}

TNumberFormat* TNumberFormatter::GetBuiltinFormat(int index) const
{
    // Limited to the basic formats, the ones ResetFormats puts back; later positions may hold
    // registered formats after a reset.
    if (index < 0 || index > 7) return nullptr;
    return m_table.GetItem(index);
}

// Returns a format owned by the table, or null when the code is the general keyword or does not
// parse. A null passed on to FormatValue leads to the implicit format.
TNumberFormat* TNumberFormatter::RegisterFormat(const QString& code)
{
    if (code.compare(m_scanner->GetGeneralKeyword(), Qt::CaseInsensitive) == 0) return nullptr;
    auto format = std::make_unique<TNumberFormat>(*this);
    QString text = code;
    if (!format->Parse(text)) return nullptr;
    // A format equal to an existing one, built-in ones included, is not added again: the new
    // object is destroyed and the existing pointer returned.
    for (int i = 0; i < m_table.Count(); ++i) {
        TNumberFormat* existing = m_table.GetItem(i);
        if (existing->Equals(*format)) return existing;
    }
    TNumberFormat* added = format.release();
    m_table.Add(added);
    return added;
}

// Rewrites a system date pattern in the scanner's keywords, one letter at a time, so repeats carry
// over: where the day keyword is T, dd becomes TT. Matching is case-sensitive. Single quotes
// become the double quotes that enclose literal text in format codes.
QString TNumberFormatter::ConvertDateFormat(const QString& format) const
{
    QString out = format;
    out.replace(QStringLiteral("yy"), m_scanner->GetKeyword(NF_KEY_YY));
    out.replace(QStringLiteral("d"), m_scanner->GetKeyword(NF_KEY_D));
    out.replace(QStringLiteral("M"), m_scanner->GetKeyword(NF_KEY_M));
    out.replace(u'\'', u'"');
    out.replace(u'/', GetDateSeparator());
    out.replace(u':', GetTimeSeparator());
    return out;
}

QString TNumberFormatter::ConvertTimeFormat(const QString& format) const
{
    QString out = format;
    out.replace(QStringLiteral("AMPM"), m_scanner->GetKeyword(NF_KEY_AMPM));
    out.replace(QStringLiteral("h"), m_scanner->GetKeyword(NF_KEY_H));
    // In a time pattern the small m means minutes and gets its own keyword, whereas the date
    // converter maps the capital M to the month.
    out.replace(QStringLiteral("m"), m_scanner->GetKeyword(NF_KEY_MI));
    out.replace(QStringLiteral("s"), m_scanner->GetKeyword(NF_KEY_S));
    out.replace(u'\'', u'"');
    out.replace(u'/', GetDateSeparator());
    out.replace(u':', GetTimeSeparator());
    return out;
}

QString TNumberFormatter::GetCurrencyCode() const
{
    const QString number = Format(QStringLiteral("#%s##0%s00"), QString(GetThousandSeparator()), QString(GetDecimalSeparator()));
    const QString symbol = GetCurrencySymbols();
    // Places the symbol by the locale's setting. With $, a comma and a point, 1 gives #,##0.00$, 2
    // gives $ #,##0.00, 3 gives #,##0.00 $, and anything else $#,##0.00.
    switch (m_locale->Settings().CurrencyFormat) {
    case 1: return number + symbol;
    case 2: return symbol + u' ' + number;
    case 3: return number + u' ' + symbol;
    default: return symbol + number;
    }
}

// ---------------------------------------------------------------------------
// Values

namespace {

// The overflow text into `text`, in its own buffer when that has room: the
// caller formats value after value into one string, and a shared copy would
// cost that string its buffer every time.
void SetOverflow(QString& text)
{
    static const QString overflow = TNumberFormatScanner::GetOverflowText();
    if (text.isDetached() && text.capacity() >= overflow.size()) {
        text.resize(overflow.size());
        std::copy(overflow.cbegin(), overflow.cend(), text.data());
    } else {
        text = overflow;
    }
}

} // namespace

// Returns null for anything but a number, which tells FormatValue to fall back on the host's text.
const TNumberFormat* TNumberFormatter::GetImplicitFormat(const TssValue* value) const
{
    if (!value || !value->IsNumber()) return nullptr;
    const double x = value->AsNumber();
    switch (value->NumberKind()) {
    case TssNumberKind::Percent: {
        const double scaled = x * 100;
        // Decimals appear only when needed: 0.25 scales to 25 and takes position 2, while 0.125
        // scales to 12.5 and takes position 3.
        return m_table.GetItem(scaled == std::floor(scaled) ? 2 : 3);
    }
    case TssNumberKind::DateTime: return m_table.GetItem(6);
    case TssNumberKind::Date: return m_table.GetItem(4);
    case TssNumberKind::Time: return m_table.GetItem(5);
    default:
        // Whole numbers below 1E11 use the plain 0 format; 1E11 itself and fractions go to the
        // general format.
        if (value->IsWholeNumber() && x < 1E11) return m_table.GetItem(0);
        return m_general.get();
    }
}

void TNumberFormatter::FormatValue(const TssValue* value, const TNumberFormat* format, QString& text,
                                   uint32_t& color) const
{
    color = NF_NO_COLOR;
    if (!value || value->IsEmpty()) {
        text.clear();
        return;
    }
    // Without a host a non-empty value shows the overflow text, even when a format was given.
    if (!m_host) {
        SetOverflow(text);
        return;
    }
    if (!format) format = GetImplicitFormat(value);
    if (!format) {
        text = m_host->ValueToText(*value);
        return;
    }
    if (format->IsTextFormat()) {
        // A string supplies its own text; other kinds go through the host. If the format refuses
        // the text, the result is empty.
        const QString plain = value->IsString() ? value->GetText() : m_host->ValueToText(*value);
        if (!format->FormatText(plain, text, color)) text.clear();
        return;
    }
    FormatWithFormat(*value, *format, text, color);
}

bool TNumberFormatter::FormatWithFormat(const TssValue& value, const TNumberFormat& format, QString& text,
                                        uint32_t& color) const
{
    color = NF_NO_COLOR;
    // Filled in beforehand so that a format which fails without touching the text leaves the
    // overflow marks standing. The check at the end keeps exactly that text and clears any other
    // leftover of a failure.
    SetOverflow(text);
    bool ok = false;
    switch (value.Kind()) {
    case TssValueKind::Empty:
        // An empty value is rendered as 0 here. FormatValue returns earlier for empties, so this
        // applies to direct callers.
        ok = format.FormatNumber(0, text, color);
        break;
    case TssValueKind::Number:
        ok = format.FormatNumber(value.AsNumber(), text, color);
        break;
    case TssValueKind::Boolean:
    case TssValueKind::String:
    case TssValueKind::Error: {
        const QString plain = m_host ? m_host->ValueToText(value) : value.GetText();
        ok = format.FormatText(plain, text, color);
        if (!ok) {
            QString ignored;
            // The format has no use for text, so the plain text is shown as it is. Formatting 0
            // into a throwaway string serves only to obtain the colour the format gives to zero.
            format.FormatNumber(0, ignored, color);
            text = plain;
            ok = true;
        }
        break;
    }
    default:
        // A reference has no text of its own.
        text.clear();
        return false;
    }
    if (!ok && text != TNumberFormatScanner::GetOverflowText()) text.clear();
    return ok;
}

void TNumberFormatter::FormatCellValue(const TNumberFormatCell& cell, const TNumberFormat* format, bool useCellText,
                                       QString& text, uint32_t& color) const
{
    const TssValue* value = cell.Value;
    const bool textFormat = format && format->IsTextFormat();
    // Hides zero and false when the cell asks for it. A text format is exempt, so a 0 in such a
    // cell still shows.
    if (value && !cell.ShowZeros && !textFormat && value->IsZeroOrFalse()) {
        text.clear();
        color = NF_NO_COLOR;
        return;
    }
    if (!textFormat) {
        FormatValue(value, format, text, color);
        return;
    }
    text.clear();
    color = NF_NO_COLOR;
    if (!value || value->IsEmpty()) return;
    // A cell without text of its own in a text format shows its value's text.
    QString source;
    if (useCellText)
        source = cell.CellText;
    else if (value->IsString())
        source = value->GetText();
    else
        source = m_host ? m_host->ValueToText(*value) : QString();
    // Unlike FormatValue, this path also works without a host: a value that is not a string then
    // reaches the format as empty text.
    if (!format->FormatText(source, text, color)) text.clear();
}
