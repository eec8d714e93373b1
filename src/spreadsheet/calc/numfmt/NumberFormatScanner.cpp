/*
 * Splits the text of one number-format section into typed symbols, works out what kind of format
 * it is, and settles the digit counts and the normalised text. Scan drives the stages in a fixed
 * order, ClearState, PreAnalyze, ScanType and FinalScan, and CopyInfo then hands over the kept
 * symbols. The stages share parallel tables of texts and types; a dropped symbol is marked removed
 * rather than erased, so dropping shifts no index. A stage reports failure as a position counted
 * from 1 and success as 0. Keywords, colour names and the currency come from the locale once, at
 * construction.
 */
#include "spreadsheet/calc/numfmt/NumberFormatScanner.h"

#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/numfmt/LocaleWrapper.h"

namespace {

// Offsets into three parallel sequences: the colour values, the English names and the keywords
// from NF_KEY_FIRSTCOLOR on. Red, for example, is 4 and so has keyword 39. Changing the order here
// means changing it in all three.
constexpr int ColorBlack = 0, ColorBlue = 1, ColorGreen = 2, ColorCyan = 3, ColorRed = 4, ColorMagenta = 5,
              ColorBrown = 6, ColorGrey = 7, ColorYellow = 8, ColorWhite = 9;

// The ranges leave out 24 and 25, CCC and General, which stand between the date keywords in the
// enum. MI and MMI are left out too, because they are minutes although they share their letters
// with the month.
bool IsDateKeyword(int t)
{
    return t == NF_KEY_M || t == NF_KEY_MM || t == NF_KEY_MMM || t == NF_KEY_MMMM ||
           (t >= NF_KEY_Q && t <= NF_KEY_NNNN) || (t >= NF_KEY_NNN && t <= NF_KEY_MMMMM) ||
           (t >= NF_KEY_AAA && t <= NF_KEY_RR);
}

// M and MM are missing here because they count as months until ScanType retypes them to MI and
// MMI.
bool IsTimeKeyword(int t)
{
    return t == NF_KEY_AMPM || t == NF_KEY_AP || t == NF_KEY_MI || t == NF_KEY_MMI ||
           (t >= NF_KEY_H && t <= NF_KEY_SS);
}

bool IsDigitPlaceholder(QChar c)
{
    return c == u'#' || c == u'0' || c == u'?';
}

// Takes the plain space and the no-break space as equal, so a typed space matches a locale whose
// separator is the no-break one.
bool IsSpaceLike(QChar c)
{
    return c == u' ' || c == QChar(0xA0);
}

} // namespace

// Sets the keywords that no language changes, then calls InitKeywords for the rest, which needs
// m_locale to be bound already. MI and MMI get the same texts as the English M and MM;
// MatchKeyword searches downwards and so finds the month first.
TNumberFormatScanner::TNumberFormatScanner(const TLocaleWrapper& locale) : m_locale(locale)
{
    m_keywords[NF_KEY_E] = QStringLiteral("E");
    m_keywords[NF_KEY_AMPM] = QStringLiteral("AM/PM");
    m_keywords[NF_KEY_AP] = QStringLiteral("A/P");
    m_keywords[NF_KEY_MI] = QStringLiteral("M");
    m_keywords[NF_KEY_MMI] = QStringLiteral("MM");
    m_keywords[NF_KEY_S] = QStringLiteral("S");
    m_keywords[NF_KEY_SS] = QStringLiteral("SS");
    m_keywords[NF_KEY_Q] = QStringLiteral("Q");
    m_keywords[NF_KEY_QQ] = QStringLiteral("QQ");
    m_keywords[NF_KEY_NN] = QStringLiteral("NN");
    m_keywords[NF_KEY_NNNN] = QStringLiteral("NNNN");
    m_keywords[NF_KEY_CCC] = QStringLiteral("CCC");
    m_keywords[NF_KEY_NNN] = QStringLiteral("NNN");
    m_keywords[NF_KEY_WW] = QStringLiteral("WW");
    // Blue sits in the high byte and red in the low one: entry 1, blue, is 0xFF0000 and entry 4,
    // red, is 0x0000FF. The order follows the Color constants.
    m_colors = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x008080, 0x808080, 0x00FFFF, 0xFFFFFF};
    // Lets GetColor accept English names under any locale; the index of a hit then selects the
    // localised keyword.
    m_englishColorNames = {QStringLiteral("BLACK"), QStringLiteral("BLUE"),    QStringLiteral("GREEN"),
                           QStringLiteral("CYAN"),  QStringLiteral("RED"),     QStringLiteral("MAGENTA"),
                           QStringLiteral("BROWN"), QStringLiteral("GREY"),    QStringLiteral("YELLOW"),
                           QStringLiteral("WHITE")};
    ClearState();
    InitKeywords();
}

// Works in layers in which later assignments overwrite earlier ones: English defaults, then the
// words looked up by language, then the letters special to a language. Moving the defaults below
// the switch would undo the localisation. The flag turns a second call into a no-op.
void TNumberFormatScanner::InitKeywords()
{
    if (m_keywordsInitialised) return;
    m_keywordsInitialised = true;
    auto& k = m_keywords;
    k[NF_KEY_AAA] = QStringLiteral("AAA");
    k[NF_KEY_AAAA] = QStringLiteral("AAAA");
    // The same text as NF_KEY_E. MatchKeyword returns this one, and NextSymbol changes it to the
    // exponent when the next character calls for it.
    k[NF_KEY_EC] = QStringLiteral("E");
    k[NF_KEY_EEC] = QStringLiteral("EE");
    k[NF_KEY_G] = QStringLiteral("G");
    k[NF_KEY_GG] = QStringLiteral("GG");
    k[NF_KEY_GGG] = QStringLiteral("GGG");
    k[NF_KEY_R] = QStringLiteral("R");
    k[NF_KEY_RR] = QStringLiteral("RR");
    k[NF_KEY_BOOLEAN] = QStringLiteral("BOOLEAN");
    k[NF_KEY_FIRSTCOLOR + ColorBrown] = QStringLiteral("BROWN");
    k[NF_KEY_FIRSTCOLOR + ColorGrey] = QStringLiteral("GREY");
    k[NF_KEY_D] = QStringLiteral("D");
    k[NF_KEY_DD] = QStringLiteral("DD");
    k[NF_KEY_DDD] = QStringLiteral("DDD");
    k[NF_KEY_DDDD] = QStringLiteral("DDDD");
    k[NF_KEY_M] = QStringLiteral("M");
    k[NF_KEY_MM] = QStringLiteral("MM");
    k[NF_KEY_MMM] = QStringLiteral("MMM");
    k[NF_KEY_MMMM] = QStringLiteral("MMMM");
    k[NF_KEY_MMMMM] = QStringLiteral("MMMMM");
    k[NF_KEY_YY] = QStringLiteral("YY");
    k[NF_KEY_YYYY] = QStringLiteral("YYYY");
    k[NF_KEY_H] = QStringLiteral("H");
    k[NF_KEY_HH] = QStringLiteral("HH");
    k[NF_KEY_GENERAL] = QStringLiteral("GENERAL");

    TssFnctLanguage language = flEN;
    // A primary language without a function language of its own uses the English words.
    if (!LangIdToFnctLanguage(m_locale.PrimaryLanguage(), language)) language = flEN;
    k[NF_KEY_TRUE] = GetTrueNames()[language];
    k[NF_KEY_FALSE] = GetFalseNames()[language];
    k[NF_KEY_COLOR] = GetColorWord(cwColor, language);
    k[NF_KEY_FIRSTCOLOR + ColorBlack] = GetColorWord(cwBlack, language);
    k[NF_KEY_FIRSTCOLOR + ColorBlue] = GetColorWord(cwBlue, language);
    k[NF_KEY_FIRSTCOLOR + ColorGreen] = GetColorWord(cwGreen, language);
    k[NF_KEY_FIRSTCOLOR + ColorCyan] = GetColorWord(cwCyan, language);
    k[NF_KEY_FIRSTCOLOR + ColorRed] = GetColorWord(cwRed, language);
    k[NF_KEY_FIRSTCOLOR + ColorMagenta] = GetColorWord(cwMagenta, language);
    k[NF_KEY_FIRSTCOLOR + ColorYellow] = GetColorWord(cwYellow, language);
    k[NF_KEY_FIRSTCOLOR + ColorWhite] = GetColorWord(cwWhite, language);

    // Repeats the day letter one to four times, so "T" gives T, TT, TTT and TTTT.
    auto setDays = [&k](const char* d) {
        const QString one = QString::fromUtf8(d);
        k[NF_KEY_D] = one;
        k[NF_KEY_DD] = one + one;
        k[NF_KEY_DDD] = one + one + one;
        k[NF_KEY_DDDD] = one + one + one + one;
    };
    auto setYears = [&k](const QString& one) {
        k[NF_KEY_YY] = one + one;
        k[NF_KEY_YYYY] = one + one + one + one;
    };
    auto setHours = [&k](const char* h) {
        k[NF_KEY_H] = QString::fromUtf8(h);
        k[NF_KEY_HH] = k[NF_KEY_H] + k[NF_KEY_H];
    };
    // Where the year letter is A, the four-letter year would be AAAA, the same as NF_KEY_AAAA.
    // MatchKeyword tries that keyword before the years, so the year could not be reached; moving
    // the pair to O keeps them apart. Each branch below that sets the years to A calls this as
    // well.
    auto setDayNames = [&k]() {
        k[NF_KEY_AAA] = QStringLiteral("OOO");
        k[NF_KEY_AAAA] = QStringLiteral("OOOO");
    };
    // Languages without a case keep the English letters and GENERAL.
    switch (m_locale.PrimaryLanguage()) {
    case 6: // Danish
        k[NF_KEY_GENERAL] = QStringLiteral("STANDARD");
        setHours("T");
        break;
    case 7: // German
        k[NF_KEY_GENERAL] = QStringLiteral("STANDARD");
        setDays("T");
        setYears(QStringLiteral("J"));
        k[NF_KEY_BOOLEAN] = QStringLiteral("LOGISCH");
        k[NF_KEY_FIRSTCOLOR + ColorBrown] = QStringLiteral("BRAUN");
        k[NF_KEY_FIRSTCOLOR + ColorGrey] = QStringLiteral("GRAU");
        break;
    case 10: // Spanish
    case 22: // Portuguese
        // Upper-cased with the same function as the scanned text, because keywords are compared
        // with the upper-cased text character by character.
        k[NF_KEY_GENERAL] = UpperCaseName(QStringLiteral("Estándar"));
        setYears(QStringLiteral("A"));
        setDayNames();
        break;
    case 11: // Finnish
        k[NF_KEY_GENERAL] = UpperCaseName(QStringLiteral("Yleinen"));
        setDays("P");
        // With K for months, a typed M matches the minute keywords MI and MMI directly; in the
        // other languages ScanType has to tell the two apart.
        k[NF_KEY_M] = QStringLiteral("K");
        k[NF_KEY_MM] = QStringLiteral("KK");
        k[NF_KEY_MMM] = QStringLiteral("KKK");
        k[NF_KEY_MMMM] = QStringLiteral("KKKK");
        k[NF_KEY_MMMMM] = QStringLiteral("KKKKK");
        setYears(QStringLiteral("V"));
        setHours("T");
        break;
    case 12: // French
        k[NF_KEY_GENERAL] = QStringLiteral("STANDARD");
        setDays("J");
        k[NF_KEY_FIRSTCOLOR + ColorBrown] = QStringLiteral("BRUN");
        k[NF_KEY_FIRSTCOLOR + ColorGrey] = QStringLiteral("GRIS");
        setYears(QStringLiteral("A"));
        setDayNames();
        break;
    case 16: // Italian
        k[NF_KEY_GENERAL] = QStringLiteral("STANDARD");
        setDays("G");
        // The day letter is G here, and MatchKeyword tries the G keywords before the days, so
        // these move to X to leave G, GG and GGG to the days.
        k[NF_KEY_G] = QStringLiteral("X");
        k[NF_KEY_GG] = QStringLiteral("XX");
        k[NF_KEY_GGG] = QStringLiteral("XXX");
        setYears(QStringLiteral("A"));
        setDayNames();
        break;
    case 19: // Dutch
        k[NF_KEY_GENERAL] = UpperCaseName(QStringLiteral("Standaard"));
        setYears(QStringLiteral("J"));
        setHours("U");
        break;
    case 20: // Norwegian
    case 29: // Swedish
        k[NF_KEY_GENERAL] = QStringLiteral("STANDARD");
        setYears(QStringLiteral("Å"));
        setHours("T");
        break;
    default:
        break;
    }
    // Copied once, in two forms: the upper-cased one is for searching the upper-cased text, the
    // original for the check of what follows a scaling separator.
    m_currencySymbol = m_locale.Settings().CurrencyString;
    m_currencyUpper = UpperCaseName(m_currencySymbol);
}

// Runs before each scan, since the stages add to these fields. The three symbol positions use -1
// for none, as 0 is a valid index, while m_currencyPos counts from 1 and uses 0. The symbol tables
// need no clearing because m_count bounds what is read from them.
void TNumberFormatScanner::ClearState()
{
    m_count = 0;
    m_resultCount = 0;
    m_scannedType = NF_TYPE_UNDEFINED;
    m_currencyPos = 0;
    m_decimalPos = -1;
    m_exponentPos = -1;
    m_blankPos = -1;
    m_thousands = 0;
    m_digitsBefore = 0;
    m_digitsAfter = 0;
    m_exponentDigits = 0;
    m_decSepSeen = false;
    m_expSeen = false;
    m_grouping = false;
    m_fracSeen = false;
    m_blankSeen = false;
}

const QString& TNumberFormatScanner::GetKeyword(int index) const
{
    // The static empty string gives an index outside the table something lasting to refer to.
    static const QString none;
    if (index < 0 || index >= KeywordCount) return none;
    return m_keywords[index];
}

QChar TNumberFormatScanner::DecimalSeparator() const
{
    // Read from the locale settings at each call, as are the other three separators, whereas the
    // currency symbol is a copy made by InitKeywords.
    return m_locale.Settings().DecimalSeparator;
}

QChar TNumberFormatScanner::ThousandSeparator() const
{
    return m_locale.Settings().ThousandSeparator;
}

QChar TNumberFormatScanner::DateSeparator() const
{
    return m_locale.Settings().DateSeparator;
}

QChar TNumberFormatScanner::TimeSeparator() const
{
    return m_locale.Settings().TimeSeparator;
}

bool TNumberFormatScanner::ThousandSeparatorIsSpace() const
{
    return IsSpaceLike(ThousandSeparator());
}

bool TNumberFormatScanner::IsThousandSeparatorText(const QString& s) const
{
    // A null separator means that the locale has none, so no text matches. When the separator is a
    // kind of space, either kind of space is accepted.
    if (s.size() != 1) return false;
    const QChar th = ThousandSeparator();
    if (th.isNull()) return false;
    if (ThousandSeparatorIsSpace()) return IsSpaceLike(s[0]);
    return s[0] == th;
}

// ---------------------------------------------------------------------------
// Symbol reading

bool TNumberFormatScanner::StartsWithCurrency(const QString& upper, int pos) const
{
    // Each text starts with an empty string, so without this test a locale with no currency symbol
    // would match at every position.
    if (m_currencyUpper.isEmpty()) return false;
    return QStringView(upper).mid(pos).startsWith(m_currencyUpper);
}

// Returns the position, counted from 1, of the first currency symbol outside quotes, or 0 for
// none. With the symbol KR, the text "0.00 KR" gives 6. A quote behind a backslash does not open
// or close quoted text, and a symbol directly behind a quote or a backslash is passed over.
int TNumberFormatScanner::FindCurrencyPosition(const QString& upper) const
{
    if (m_currencyUpper.isEmpty()) return 0;
    bool quoted = false;
    for (int i = 0; i < upper.size(); ++i) {
        const QChar c = upper[i];
        if (c == u'"' && (i == 0 || upper[i - 1] != u'\\')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (!StartsWithCurrency(upper, i)) continue;
        if (i > 0 && (upper[i - 1] == u'"' || upper[i - 1] == u'\\')) continue;
        return i + 1;
    }
    return 0;
}

// Returns the keyword that starts at pos, or 0. Both loops run downwards because within a family
// such as M to MMMM the longer forms have the higher indexes, so "MMM" is not cut to M. General
// goes first since the English word begins with G, a keyword of the range tried next.
int TNumberFormatScanner::MatchKeyword(const QString& upper, int pos) const
{
    const QStringView rest = QStringView(upper).mid(pos);
    const QString& general = m_keywords[NF_KEY_GENERAL];
    if (!general.isEmpty() && rest.startsWith(general)) return NF_KEY_GENERAL;
    for (int i = NF_KEY_RR; i >= NF_KEY_AAA; --i)
        if (!m_keywords[i].isEmpty() && rest.startsWith(m_keywords[i])) return i;
    int found = 0;
    for (int i = NF_KEY_MMMMM; i >= 1; --i) {
        if (m_keywords[i].isEmpty() || !rest.startsWith(m_keywords[i])) continue;
        found = i;
        break;
    }
    // NNN, WW and MMMMM lie above General, out of order by length. When more text follows, the
    // next lower match wins if it is longer: "NNNN" first hits NNN at 26, then NNNN at 23 is
    // longer and is returned. For "NNND" the lower match is NN, which is shorter, so NNN stays.
    if (found > NF_KEY_GENERAL && rest != m_keywords[found]) {
        for (int j = found - 1; j >= 1; --j) {
            if (m_keywords[j].isEmpty() || !rest.startsWith(m_keywords[j])) continue;
            if (m_keywords[j].size() > m_keywords[found].size()) return j;
            break;
        }
    }
    return found;
}

// Reads one symbol at pos, moves pos behind it and returns its type. The caller must keep pos
// inside the text, as the character there is read at once. The order of the tests matters: the
// currency goes before keywords that share its letters, and quoted or escaped text before anything
// that would look inside it.
int TNumberFormatScanner::NextSymbol(const QString& text, const QString& upper, int& pos, QString& symbol) const
{
    const int n = text.size();
    const int start = pos;
    const QChar c = text[pos];
    // Directly behind "[" this test is skipped, so that the "$" of a "[$" bracket comes out as a
    // symbol of its own, which ScanType and the final scans look for.
    if (m_currencyPos > 0 && StartsWithCurrency(upper, pos) && (pos == 0 || text[pos - 1] != u'[')) {
        pos += m_currencyUpper.size();
        symbol = text.mid(start, pos - start);
        return NF_SYMBOLTYPE_LITERAL;
    }
    // Each delimiter is a symbol of one character, so "0.00" yields four symbols; JoinDigits
    // merges the placeholders again at the end of a number scan.
    static const QString delimiters = QStringLiteral(" #%',-./0:?@[]");
    if (delimiters.contains(c)) {
        symbol = c;
        ++pos;
        return NF_SYMBOLTYPE_DELIMITER;
    }
    switch (c.unicode()) {
    case u'$':
    case u'(':
    case u')':
    case u'+':
        symbol = c;
        ++pos;
        return NF_SYMBOLTYPE_LITERAL;
    case u'"': {
        // An unclosed quote takes the rest of the text. The quotes stay in the symbol until
        // RebuildText strips them.
        const int close = text.indexOf(u'"', pos + 1);
        pos = close < 0 ? n : close + 1;
        symbol = text.mid(start, pos - start);
        return NF_SYMBOLTYPE_LITERAL;
    }
    case u'\\':
    case u'*':
    case u'_': {
        // These characters take the next one with them, whatever it is. The limit covers one that
        // ends the text, where the symbol is a single character.
        pos = qMin(n, pos + 2);
        symbol = text.mid(start, pos - start);
        if (c == u'*') return NF_SYMBOLTYPE_FILL;
        if (c == u'_') return NF_SYMBOLTYPE_BLANK;
        return NF_SYMBOLTYPE_LITERAL;
    }
    default:
        break;
    }
    const TFormatSettings& fs = m_locale.Settings();
    // Catches separators of the locale that the fixed list lacks, such as a no-break space, so
    // that later stages see them as delimiters too.
    if (c == fs.DecimalSeparator || c == fs.ThousandSeparator || c == fs.DateSeparator || c == fs.TimeSeparator) {
        symbol = c;
        ++pos;
        return NF_SYMBOLTYPE_DELIMITER;
    }
    if (!c.isLetter()) {
        symbol = c;
        ++pos;
        return NF_SYMBOLTYPE_LITERAL;
    }
    const int keyword = MatchKeyword(upper, pos);
    if (keyword > 0) {
        const QString& kw = m_keywords[keyword];
        // A keyword that is merely the beginning of the currency symbol found here does not count,
        // like D in DM. This arises directly behind "[", since the first test of the method took
        // the other cases.
        const bool currencyHere = m_currencyPos > 0 && n - pos >= m_currencyUpper.size() &&
                                  m_currencyUpper.startsWith(kw) && StartsWithCurrency(upper, pos);
        if (!currencyHere) {
            pos += kw.size();
            symbol = text.mid(start, pos - start);
            int type = keyword;
            // "E" is both an exponent and a date keyword, and the next character decides. In
            // "0.00E+00" the sign becomes part of the symbol "E+"; before "#" or "0" the letter
            // alone is the exponent; otherwise it stays a date keyword.
            const bool ambiguousE =
                keyword == NF_KEY_E || (keyword == NF_KEY_EC && m_keywords[NF_KEY_EC] == m_keywords[NF_KEY_E]);
            if (ambiguousE && pos < n) {
                const QChar next = text[pos];
                if (next == u'+' || next == u'-') {
                    symbol += next;
                    ++pos;
                    type = NF_KEY_E;
                } else if (next == u'#' || next == u'0') {
                    type = NF_KEY_E;
                }
            }
            return type;
        }
    }
    // A literal word.
    ++pos;
    // The word ends where a keyword begins, so the first letter is taken untested and each later
    // one is checked.
    while (pos < n) {
        const QChar ch = text[pos];
        if (ch.isLetter()) {
            if (MatchKeyword(upper, pos) > 0) break;
            ++pos;
            continue;
        }
        // A slash ends the word unless the word so far is exactly A before "/P" or AM before
        // "/PM". On its own, the slash would count as a fraction sign in ScanType.
        if (ch == u'/' && pos + 1 < n && upper[pos + 1] == u'P') {
            const int len = pos - start;
            const bool isA = len >= 1 && upper[start] == u'A';
            const bool amPm = len == 2 && upper[start + 1] == u'M' && pos + 2 < n && upper[pos + 2] == u'M';
            if (isA && (len == 1 || amPm)) {
                ++pos;
                continue;
            }
        }
        break;
    }
    symbol = text.mid(start, pos - start);
    return NF_SYMBOLTYPE_LITERAL;
}

int TNumberFormatScanner::PreAnalyze(const QString& text)
{
    // Positions found in the upper-cased copy are applied to the original text, so both must have
    // the same length.
    const QString upper = UpperCaseName(text);
    m_currencyPos = FindCurrencyPosition(upper);
    int pos = 0;
    int fills = 0;
    while (pos < text.size() && m_count < MaxSymbols) {
        QString symbol;
        const int type = NextSymbol(text, upper, pos, symbol);
        // A section can hold one fill; the second one is an error.
        if (type == NF_SYMBOLTYPE_FILL && ++fills > 1) return pos + 1;
        m_texts[m_count] = symbol;
        m_types[m_count] = type;
        ++m_count;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Helpers over the symbol table

QChar TNumberFormatScanner::PreviousChar(int i) const
{
    // Looks past removed and empty symbols, so the neighbour is one that stays in the format. A
    // null character means that there is none.
    for (int j = i - 1; j >= 0; --j) {
        if (m_types[j] == NF_SYMBOLTYPE_REMOVED || m_texts[j].isEmpty()) continue;
        return m_texts[j].back();
    }
    return QChar();
}

QChar TNumberFormatScanner::NextChar(int i) const
{
    for (int j = i + 1; j < m_count; ++j) {
        if (m_types[j] == NF_SYMBOLTYPE_REMOVED || m_texts[j].isEmpty()) continue;
        return m_texts[j].front();
    }
    return QChar();
}

int TNumberFormatScanner::PreviousKeyword(int i) const
{
    // Literals and delimiters have negative types and are passed over, so in "H:MM" the hour is
    // found across the colon.
    for (int j = i - 1; j >= 0; --j)
        if (m_types[j] > 0) return m_types[j];
    return 0;
}

int TNumberFormatScanner::NextKeyword(int i) const
{
    for (int j = i + 1; j < m_count; ++j)
        if (m_types[j] > 0) return m_types[j];
    return 0;
}

int TNumberFormatScanner::PreviousKeptType(int i) const
{
    // Returns 0 at the start of the section, which is not the value of any symbol type.
    for (int j = i - 1; j >= 0; --j)
        if (m_types[j] != NF_SYMBOLTYPE_REMOVED) return m_types[j];
    return 0;
}

bool TNumberFormatScanner::IsDelimiter(int i, QChar c) const
{
    // The index is checked here, so callers may pass i + 1 or i + 2 freely. A symbol that has
    // already been retyped no longer matches, even if its text is the same.
    return i >= 0 && i < m_count && m_types[i] == NF_SYMBOLTYPE_DELIMITER && m_texts[i].size() == 1 &&
           m_texts[i][0] == c;
}

bool TNumberFormatScanner::FollowsSeconds(int i) const
{
    // Tells whether a zero belongs to a fraction of a second. It goes back over zeros, then
    // accepts a seconds keyword either directly or behind one separator. For the second zero of
    // "SS,00" it skips the first zero, meets the comma and finds SS before it. In "HH:00" it finds
    // HH and returns false.
    int j = i - 1;
    while (j >= 0 && (m_types[j] == NF_SYMBOLTYPE_REMOVED || m_types[j] == NF_SYMBOLTYPE_DIGITS ||
                      IsDelimiter(j, u'0')))
        --j;
    if (j < 0) return false;
    if (IsSecondsKeyword(m_types[j])) return true;
    if (m_types[j] > 0) return false;
    return j > 0 && IsSecondsKeyword(m_types[j - 1]);
}

void TNumberFormatScanner::RemoveSymbol(int i)
{
    m_types[i] = NF_SYMBOLTYPE_REMOVED;
}

// ---------------------------------------------------------------------------
// Type detection

int TNumberFormatScanner::ScanType()
{
    // Lets each symbol propose a type and merges the proposals. The first one is taken as it is,
    // later ones must agree with it or refine it: in "0.00%" the zeros make a number and the sign
    // turns it into a percentage. Symbols that propose nothing leave the type alone. A clash
    // returns the position of the offending symbol.
    int i = 0;
    int pos = 0;
    while (i < m_count && (m_types[i] == NF_SYMBOLTYPE_LITERAL || m_types[i] == NF_SYMBOLTYPE_BLANK ||
                           m_types[i] == NF_SYMBOLTYPE_FILL)) {
        pos += m_texts[i].size();
        ++i;
    }
    uint32_t current = NF_TYPE_UNDEFINED;
    bool secondFractionSep = false;
    // The loop step adds the length of the current symbol before i moves on, so the position stays
    // right through the continue statements as well.
    for (; i < m_count; pos += m_texts[i].size(), ++i) {
        const int t = m_types[i];
        uint32_t proposed = NF_TYPE_UNDEFINED;
        if (t > 0) {
            if (t == NF_KEY_E) {
                proposed = NF_TYPE_SCIENTIFIC;
            } else if (t == NF_KEY_M || t == NF_KEY_MM) {
                // M and MM are minutes behind an hour, before seconds or inside a bracket, as in
                // "H:MM" and "MM:SS"; in "D.MM" they are the month. The retyping is what
                // FinalScanDateTime relies on to tell them apart.
                const int before = PreviousKeyword(i);
                const int after = NextKeyword(i);
                if (before == NF_KEY_H || before == NF_KEY_HH || after == NF_KEY_S || after == NF_KEY_SS ||
                    PreviousChar(i) == u'[') {
                    m_types[i] = t == NF_KEY_M ? NF_KEY_MI : NF_KEY_MMI;
                    proposed = NF_TYPE_TIME;
                } else {
                    proposed = NF_TYPE_DATE;
                }
            } else if (IsTimeKeyword(t)) {
                proposed = NF_TYPE_TIME;
            } else if (IsDateKeyword(t)) {
                proposed = NF_TYPE_DATE;
            } else if (t == NF_KEY_CCC) {
                proposed = NF_TYPE_CURRENCY;
            } else if (t == NF_KEY_GENERAL) {
                proposed = NF_TYPE_NUMBER;
            }
        } else if (t == NF_SYMBOLTYPE_DELIMITER) {
            const QChar c = m_texts[i][0];
            switch (c.unicode()) {
            case u'#':
            case u'?':
                proposed = NF_TYPE_NUMBER;
                break;
            case u'%':
                proposed = NF_TYPE_PERCENT;
                break;
            case u'/':
                proposed = NF_TYPE_FRACTION;
                break;
            case u'@':
                proposed = NF_TYPE_TEXT;
                break;
            case u'0':
                // Once a time has begun, a zero is accepted as a fraction of a second, either by
                // its place behind the seconds or because a comma followed them. Elsewhere in a
                // time it is an error.
                if ((current & NF_TYPE_TIME) && current != NF_TYPE_UNDEFINED) {
                    if (!FollowsSeconds(i) && !secondFractionSep) return pos + 1;
                    proposed = NF_TYPE_TIME;
                } else {
                    proposed = NF_TYPE_NUMBER;
                }
                break;
            case u'[': {
                // Three kinds of bracket meet here: "[$" with a currency or locale, "[~" with a
                // calendar name, and an elapsed time such as "[H]" or "[MM]". Anything else in
                // brackets is an error at this stage.
                const bool nextLiteral = i + 1 < m_count && m_types[i + 1] == NF_SYMBOLTYPE_LITERAL;
                const QString next = i + 1 < m_count ? m_texts[i + 1] : QString();
                if (nextLiteral && (next == u"$" || next == u"~")) {
                    // A "[$-xxx]" bracket names a locale only: it does not make a currency.
                    const bool localeOnly = next == u"$" && IsDelimiter(i + 2, u'-');
                    proposed = next == u"~" ? NF_TYPE_DATE : (localeOnly ? NF_TYPE_UNDEFINED : NF_TYPE_CURRENCY);
                    // The content becomes literal so that its letters propose no type; the D of
                    // USD would otherwise count as a day.
                    for (int j = i + 1; j < m_count && !IsDelimiter(j, u']'); ++j) m_types[j] = NF_SYMBOLTYPE_LITERAL;
                } else {
                    const int k = i + 1 < m_count ? m_types[i + 1] : 0;
                    if (k != NF_KEY_M && k != NF_KEY_MM && (k < NF_KEY_H || k > NF_KEY_SS)) return pos + 1;
                    proposed = NF_TYPE_TIME;
                }
                break;
            }
            default:
                if (c == u',' && i > 0 && IsSecondsKeyword(m_types[i - 1])) secondFractionSep = true;
                break;
            }
        }
        if (current == NF_TYPE_UNDEFINED) {
            current = proposed;
            continue;
        }
        // An "@" makes the section text whatever was proposed before, and no later symbol changes
        // that.
        if (current == NF_TYPE_TEXT || proposed == NF_TYPE_TEXT) {
            current = NF_TYPE_TEXT;
            continue;
        }
        if (proposed == NF_TYPE_UNDEFINED || proposed == current) continue;
        const bool currency = m_currencyPos > 0;
        const QChar symbolChar = m_texts[i].isEmpty() ? QChar() : m_texts[i][0];
        switch (current) {
        // A date and a time join into a date-time. A "/" proposes a fraction but is an ordinary
        // separator here, so it passes without effect. Other proposals fail unless the section
        // holds the currency symbol, which puts the decision back to undefined, or the character
        // is the separator of the current kind.
        case NF_TYPE_DATE:
        case NF_TYPE_TIME: {
            const bool isDate = current == NF_TYPE_DATE;
            if (proposed == (isDate ? NF_TYPE_TIME : NF_TYPE_DATE)) {
                current = NF_TYPE_DATETIME;
            } else if (proposed == NF_TYPE_FRACTION) {
            } else if (currency) {
                current = NF_TYPE_UNDEFINED;
            } else if (symbolChar != (isDate ? DateSeparator() : TimeSeparator())) {
                return pos + 1;
            }
            break;
        }
        case NF_TYPE_DATETIME:
            if (proposed == NF_TYPE_DATE || proposed == NF_TYPE_TIME || proposed == NF_TYPE_FRACTION) break;
            if (currency) {
                current = NF_TYPE_UNDEFINED;
            } else if (symbolChar != DateSeparator() && symbolChar != TimeSeparator()) {
                return pos + 1;
            }
            break;
        // A plain number can still narrow to a currency, a scientific format, a fraction or a
        // percentage. These last three then accept further digit placeholders, as the ones behind
        // the E in "0.00E+00".
        case NF_TYPE_NUMBER:
            if (proposed == NF_TYPE_CURRENCY || proposed == NF_TYPE_SCIENTIFIC || proposed == NF_TYPE_FRACTION ||
                proposed == NF_TYPE_PERCENT) {
                current = proposed;
            } else if (currency) {
                current = NF_TYPE_UNDEFINED;
            } else {
                return pos + 1;
            }
            break;
        case NF_TYPE_SCIENTIFIC:
        case NF_TYPE_FRACTION:
        case NF_TYPE_PERCENT:
            if (proposed != NF_TYPE_NUMBER) return pos + 1;
            break;
        default: // currency accepts anything
            break;
        }
    }
    // The currency symbol is a literal and proposes nothing, so its effect comes here: "0.00 KR"
    // leaves the loop as a number and becomes a currency. A section of plain literals ends as
    // NF_TYPE_DEFINED.
    if ((current == NF_TYPE_NUMBER || current == NF_TYPE_UNDEFINED) && m_currencyPos > 0) current = NF_TYPE_CURRENCY;
    if (current == NF_TYPE_UNDEFINED) current = NF_TYPE_DEFINED;
    m_scannedType = current;
    return 0;
}

// ---------------------------------------------------------------------------
// Final scan

int TNumberFormatScanner::FinalScan(QString& text)
{
    // The handlers change only the symbol tables, so after an error the caller's text is still
    // what was passed in.
    int error = 0;
    switch (m_scannedType) {
    case NF_TYPE_DEFINED:
    case NF_TYPE_TEXT:
        error = FinalScanLiteral();
        break;
    case NF_TYPE_DATE:
    case NF_TYPE_TIME:
    case NF_TYPE_DATETIME:
        error = FinalScanDateTime();
        break;
    default:
        error = FinalScanNumber();
        break;
    }
    if (error) return error;
    // Rebuilding merges neighbouring literals and removes the spare symbols, so the count has to
    // be taken after it.
    RebuildText(text);
    m_resultCount = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_types[i] != NF_SYMBOLTYPE_REMOVED) ++m_resultCount;
    return 0;
}

int TNumberFormatScanner::FinalScanLiteral()
{
    // Digits, keywords and separators have no meaning in a text section and become literals. "@",
    // General, blanks and fills keep their types.
    for (int i = 0; i < m_count; ++i) {
        const int t = m_types[i];
        if (t == NF_KEY_GENERAL || t == NF_SYMBOLTYPE_BLANK || t == NF_SYMBOLTYPE_FILL) continue;
        if (IsDelimiter(i, u'@')) continue;
        m_types[i] = NF_SYMBOLTYPE_LITERAL;
    }
    return 0;
}

// Expects i at the opening bracket and leaves it behind the closing one. The pieces of the name
// are gathered in the first symbol after the bracket and the others removed.
int TNumberFormatScanner::ScanCalendarBracket(int& i, int& pos)
{
    // "[", "~name", "]"
    m_types[i] = NF_SYMBOLTYPE_DATESYSTEMBRACKET;
    pos += m_texts[i].size();
    ++i;
    const int nameIndex = i;
    QString name;
    while (i < m_count && !IsDelimiter(i, u']')) {
        pos += m_texts[i].size();
        name += m_texts[i];
        if (i != nameIndex) RemoveSymbol(i);
        ++i;
    }
    // Fails when the bracket is not closed or when nothing follows the "~".
    if (i >= m_count || name.size() <= 1) return pos + 1;
    m_texts[nameIndex] = name;
    m_types[nameIndex] = NF_SYMBOLTYPE_DATESYSTEM;
    m_types[i] = NF_SYMBOLTYPE_DATESYSTEMBRACKET;
    pos += m_texts[i].size();
    ++i;
    return 0;
}

// Expects i at "[" with "$" next, which the callers check, and leaves i behind "]". The content is
// folded into at most two symbols: "[$kr-41D]" ends as "[$", "kr", "-41D" and "]".
int TNumberFormatScanner::ScanCurrencyBracket(int& i, int& pos)
{
    // "[", "$", currency text, optional "-" extension, "]"
    m_types[i] = NF_SYMBOLTYPE_CURRENCYBRACKET;
    m_texts[i] += m_texts[i + 1];
    pos += m_texts[i].size();
    RemoveSymbol(i + 1);
    i += 2;
    int currency = -1;
    int extension = -1;
    while (i < m_count && !IsDelimiter(i, u']')) {
        pos += m_texts[i].size();
        // The first "-" starts the extension and later ones are added to it. The text is compared,
        // not the type, because ScanType has already made the content literal.
        if (extension < 0 && m_texts[i] == u"-") {
            extension = i;
            m_types[i] = NF_SYMBOLTYPE_CURRENCYEXT;
        } else if (extension >= 0) {
            m_texts[extension] += m_texts[i];
            RemoveSymbol(i);
        } else if (currency < 0) {
            currency = i;
            m_types[i] = NF_SYMBOLTYPE_CURRENCY;
        } else {
            m_texts[currency] += m_texts[i];
            RemoveSymbol(i);
        }
        ++i;
    }
    // One of the two parts is enough, so a bracket with a locale alone is accepted.
    if (i >= m_count || (currency < 0 && extension < 0)) return pos + 1;
    m_types[i] = NF_SYMBOLTYPE_CURRENCYBRACKET;
    pos += m_texts[i].size();
    ++i;
    return 0;
}

int TNumberFormatScanner::FinalScanDateTime()
{
    const bool hasDate = m_scannedType & NF_TYPE_DATE;
    const bool hasTime = m_scannedType & NF_TYPE_TIME;
    // Remembers whether the last keyword belonged to the time, which decides how the following
    // separators are read. A section without a date starts in the time part, so its first
    // separator is already judged as one of a time.
    bool timePart = !hasDate;
    int pos = 0;
    for (int i = 0; i < m_count;) {
        const int t = m_types[i];
        // Taken before the text is replaced by the keyword, so positions refer to the text as
        // typed.
        const int len = m_texts[i].size();
        if (t == NF_SYMBOLTYPE_BLANK || t == NF_SYMBOLTYPE_FILL || t == NF_SYMBOLTYPE_REMOVED) {
            pos += len;
            ++i;
            continue;
        }
        if (t > 0) {
            if (hasDate && IsDateKeyword(t)) {
                m_texts[i] = m_keywords[t];
                timePart = false;
            } else if (hasTime && IsTimeKeyword(t)) {
                // A date or time has no exponent, so this field serves as a flag that an AM/PM or
                // A/P keyword is present.
                if (t == NF_KEY_AMPM || t == NF_KEY_AP) m_exponentDigits = 1;
                m_texts[i] = m_keywords[t];
                timePart = true;
            } else {
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
            }
            pos += len;
            ++i;
            continue;
        }
        if (t != NF_SYMBOLTYPE_DELIMITER) {
            m_types[i] = NF_SYMBOLTYPE_LITERAL;
            pos += len;
            ++i;
            continue;
        }
        const QChar c = m_texts[i][0];
        if (c == u'[' && i + 1 < m_count && m_types[i + 1] == NF_SYMBOLTYPE_LITERAL) {
            int error = 0;
            if (hasDate && m_texts[i + 1] == u"~") {
                error = ScanCalendarBracket(i, pos);
            } else if (m_texts[i + 1] == u"$") {
                error = ScanCurrencyBracket(i, pos);
            } else {
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
                pos += len;
                ++i;
            }
            if (error) return error;
            continue;
        }
        if (hasTime && c == u'[') {
            // An elapsed time stores its unit in m_thousands, 1 for hours, 2 for minutes and 3 for
            // seconds, and m_grouping records that one was found. The first letter is compared
            // with the localised keyword. A section can hold one such bracket.
            if (m_grouping) return pos + 1;
            const QChar next = NextChar(i).toUpper();
            if (next == m_keywords[NF_KEY_H].front()) {
                m_thousands = 1;
            } else if (next == m_keywords[NF_KEY_MI].front()) {
                m_thousands = 2;
            } else if (next == m_keywords[NF_KEY_S].front()) {
                m_thousands = 3;
            } else {
                return pos + 1;
            }
            m_grouping = true;
            pos += len;
            ++i;
            continue;
        }
        if (hasTime && c == u']' && m_thousands > 0) {
            pos += len;
            ++i;
            continue;
        }
        if (timePart && hasTime) {
            if (c == u'#' || c == u'?' || c == u']') return pos + 1;
            if (c == u'0') {
                // The zeros behind the seconds are joined into one digit symbol and counted, so
                // "SS,00" gives m_digitsAfter the value 2.
                if (!FollowsSeconds(i)) return pos + 1;
                m_types[i] = NF_SYMBOLTYPE_DIGITS;
                int digits = 1;
                pos += len;
                int j = i + 1;
                while (j < m_count && IsDelimiter(j, u'0')) {
                    m_texts[i] += u'0';
                    RemoveSymbol(j);
                    ++digits;
                    ++pos;
                    ++j;
                }
                m_digitsAfter = static_cast<int16_t>(m_digitsAfter + digits);
                i = j;
                continue;
            }
            if (c == TimeSeparator()) {
                m_types[i] = NF_SYMBOLTYPE_TIMESEP;
            } else if (c == u',') {
                m_types[i] = NF_SYMBOLTYPE_SECONDFRACTIONSEP;
                m_decSepSeen = true;
            } else {
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
            }
        } else {
            // Digit placeholders are refused in the date part of a date-time; they have a meaning
            // behind seconds alone.
            if (hasTime && (c == u'0' || c == u'#' || c == u'?')) return pos + 1;
            if (c == DateSeparator()) {
                m_types[i] = NF_SYMBOLTYPE_DATESEP;
            } else if (hasTime && c == TimeSeparator()) {
                m_types[i] = NF_SYMBOLTYPE_TIMESEP;
            } else {
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
            }
        }
        pos += len;
        ++i;
    }
    return 0;
}

// Counts placeholders in one running counter. A blank, decimal separator, exponent or fraction bar
// moves the count to the field of the part it closes and starts again from zero. In "0.00E+00" the
// point stores 1 in m_digitsBefore, the E stores 2 in m_digitsAfter, and the code after the loop
// stores 2 in m_exponentDigits.
int TNumberFormatScanner::FinalScanNumber()
{
    const bool isFraction = m_scannedType == NF_TYPE_FRACTION;
    const bool isScientific = m_scannedType == NF_TYPE_SCIENTIFIC;
    const bool isCurrency = m_scannedType == NF_TYPE_CURRENCY;
    const bool isPercent = m_scannedType == NF_TYPE_PERCENT;
    const QChar dec = DecimalSeparator();
    const bool thSpace = ThousandSeparatorIsSpace();
    bool hasGeneral = false;
    // Found in advance, since a thousands separator may come before the keyword and still has to
    // know about it.
    for (int i = 0; i < m_count; ++i)
        if (m_types[i] == NF_KEY_GENERAL) hasGeneral = true;

    int pos = 0;
    int counter = 0;
    // The first blank before the fraction bar separates the integer part.
    auto markFractionBlank = [&](int i) -> bool {
        // Later blanks change nothing once the first is recorded. False means a blank behind
        // decimal digits, which the callers report as an error.
        if (m_blankSeen || m_fracSeen) return true;
        if (m_decSepSeen && counter > 0) return false;
        m_blankSeen = true;
        m_blankPos = i;
        m_digitsBefore = static_cast<int16_t>(counter);
        counter = 0;
        return true;
    };
    // Folds the matching delimiters behind i into it and returns the index after them. The
    // position moves by their lengths only; the caller accounts for symbol i itself.
    auto joinFollowing = [&](int i, auto same) {
        int j = i + 1;
        while (j < m_count && m_types[j] == NF_SYMBOLTYPE_DELIMITER && same(m_texts[j])) {
            m_texts[i] += m_texts[j];
            pos += m_texts[j].size();
            RemoveSymbol(j);
            ++j;
        }
        return j;
    };

    for (int i = 0; i < m_count;) {
        const int t = m_types[i];
        // A copy is needed: joinFollowing lengthens m_texts[i] while its test still compares with
        // the original text.
        const QString s = m_texts[i];
        const int len = s.size();
        if (t == NF_SYMBOLTYPE_REMOVED || t == NF_SYMBOLTYPE_BLANK || t == NF_SYMBOLTYPE_FILL || t == NF_KEY_CCC) {
            pos += len;
            ++i;
            continue;
        }
        if (t == NF_KEY_GENERAL) {
            // The marker is above zero, so a digit placeholder after General fails in the
            // placeholder case below.
            m_thousands = NF_GENERAL_IN_SECTION;
            pos += len;
            ++i;
            continue;
        }
        if (t == NF_KEY_E && isScientific) {
            // A second exponent is an error. The placeholders counted so far are decimals if a
            // decimal separator was seen, otherwise integer digits.
            if (m_expSeen) return pos + 1;
            m_expSeen = true;
            m_exponentPos = i;
            if (m_decSepSeen)
                m_digitsAfter = static_cast<int16_t>(counter);
            else
                m_digitsBefore = static_cast<int16_t>(counter);
            counter = 0;
            m_types[i] = NF_SYMBOLTYPE_EXPONENT;
            pos += len;
            ++i;
            continue;
        }
        if (t != NF_SYMBOLTYPE_DELIMITER) {
            m_types[i] = NF_SYMBOLTYPE_LITERAL;
            if (isFraction && !s.isEmpty()) {
                if (s[0] == u'"') {
                    m_blankSeen = false;
                    m_digitsBefore = 1;
                    counter = 0;
                } else if (s[0] == u' ') {
                    m_types[i] = NF_SYMBOLTYPE_FRACTIONBLANK;
                    if (!markFractionBlank(i)) return pos + 1;
                }
            }
            pos += len;
            ++i;
            continue;
        }
        const QChar c = s[0];
        if (isFraction && thSpace && c == u' ' && !m_fracSeen) {
            // With a space as thousands separator, the space just before the
            // fraction bar is the blank between integer part and numerator.
            int j = i + 1;
            while (j < m_count && !IsDelimiter(j, u'/') && !IsDelimiter(j, u' ')) ++j;
            if (IsDelimiter(j, u'/')) {
                // Going round again without moving i sends the symbol through the literal branch
                // above, which makes it the fraction blank.
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
                continue;
            }
        }
        const bool isThousands = IsThousandSeparatorText(s);
        const bool isDecimal = c == dec;
        // These characters have a role only where the locale gives them one; otherwise they are
        // literals, and a run of the same character becomes one symbol.
        if ((c == u' ' || c == u'\'' || c == u',' || c == u'.') && !isThousands && !isDecimal) {
            m_types[i] = NF_SYMBOLTYPE_LITERAL;
            pos += len;
            if (isFraction && c == u' ') {
                // The position has already passed the blank, so it is returned without the usual
                // 1.
                if (!markFractionBlank(i)) return pos;
                ++i;
                continue;
            }
            i = joinFollowing(i, [&s](const QString& x) { return x == s; });
            continue;
        }
        if (isDecimal) {
            // A fraction cannot have a decimal separator behind its blank or bar. Behind an
            // exponent the separator is dropped, and a second one before it becomes literal text,
            // so the digit counts are split once.
            if (m_blankSeen || m_fracSeen) return pos + 1;
            pos += len;
            if (m_expSeen) {
                RemoveSymbol(i);
                ++i;
                continue;
            }
            if (m_decSepSeen) {
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
                i = joinFollowing(i, [dec](const QString& x) { return x.size() == 1 && x[0] == dec; });
                continue;
            }
            m_types[i] = NF_SYMBOLTYPE_DECIMALSEP;
            m_texts[i] = dec;
            m_digitsBefore = static_cast<int16_t>(counter);
            counter = 0;
            m_decSepSeen = true;
            m_decimalPos = i;
            ++i;
            continue;
        }
        if (isThousands) {
            ScanThousandsSeparator(i, pos, hasGeneral);
            continue;
        }
        switch (c.unicode()) {
        case u'#':
        case u'0':
        case u'?': {
            // Placeholders cannot follow a scaling separator or General. With a comma as
            // separator, "0,?" fails here, while in "0,0" the comma is grouping and leaves
            // m_thousands at zero.
            if (m_thousands > 0) return pos + 1;
            int j = i;
            while (j < m_count && m_types[j] == NF_SYMBOLTYPE_DELIMITER && IsDigitPlaceholder(m_texts[j][0])) {
                // A zero is refused in the denominator.
                if (m_fracSeen && m_texts[j][0] == u'0') return pos + 1;
                m_types[j] = NF_SYMBOLTYPE_DIGITS;
                ++counter;
                ++pos;
                ++j;
            }
            i = j;
            continue;
        }
        case u'-': {
            // Dashes directly behind the decimal separator stand in for decimals and are counted
            // like placeholders. In a currency section a dash that ends the section stays out when
            // another came before it, so "0.---" counts two and leaves the last as a literal.
            if (m_decSepSeen && m_decimalPos == i - 1) {
                int j = i;
                while (j < m_count && IsDelimiter(j, u'-')) {
                    if (isCurrency && j == m_count - 1 && j > i) break;
                    m_types[j] = NF_SYMBOLTYPE_DIGITS;
                    ++counter;
                    ++pos;
                    ++j;
                }
                i = j;
                continue;
            }
            break;
        }
        case u'/': {
            if (!isFraction) break;
            if (i == 0) return 1;
            const int previous = m_types[i - 1];
            if (previous != NF_SYMBOLTYPE_DIGITS && previous != NF_SYMBOLTYPE_REMOVED) return pos + 1;
            if (m_fracSeen && !(m_decSepSeen && counter > 0)) return pos + 1;
            m_fracSeen = true;
            m_digitsAfter = static_cast<int16_t>(counter);
            counter = 0;
            m_types[i] = NF_SYMBOLTYPE_FRACTIONBAR;
            pos += len;
            ++i;
            continue;
        }
        case u'[': {
            if (i + 1 < m_count && m_types[i + 1] == NF_SYMBOLTYPE_LITERAL && m_texts[i + 1] == u"$") {
                const int error = ScanCurrencyBracket(i, pos);
                if (error) return error;
                continue;
            }
            break;
        }
        case u'%':
            if (isPercent) {
                m_types[i] = NF_SYMBOLTYPE_PERCENT;
                pos += len;
                ++i;
                continue;
            }
            break;
        default:
            break;
        }
        m_types[i] = NF_SYMBOLTYPE_LITERAL;
        pos += len;
        ++i;
    }

    // The run still open at the end belongs to the last part entered: with "0.00" the remaining 2
    // goes to m_digitsAfter.
    const auto count16 = static_cast<int16_t>(counter);
    if (isFraction) {
        if (m_fracSeen)
            m_exponentDigits = count16;
        else if (m_blankSeen)
            m_digitsAfter = count16;
        else
            m_digitsBefore = count16;
    } else if (m_expSeen) {
        m_exponentDigits = count16;
    } else if (m_decSepSeen) {
        m_digitsAfter = count16;
    } else {
        m_digitsBefore = count16;
    }
    // Must come before JoinDigits, because separators are placed between symbols of one
    // placeholder each.
    if (m_grouping) {
        const int error = InsertGroupingSeparators();
        if (error) return pos + 1;
    }
    JoinDigits();
    // A scientific format needs its exponent and at least one placeholder before it; a fraction
    // needs 1 to 8 placeholders in the denominator.
    if (isScientific && (!m_expSeen || (m_digitsBefore == 0 && m_digitsAfter == 0))) return pos + 1;
    if (isFraction && (m_exponentDigits < 1 || m_exponentDigits > 8)) return pos + 1;
    return 0;
}

// A thousands separator of a number section: grouping between digit
// placeholders, scaling after the digits, a literal anywhere else.
void TNumberFormatScanner::ScanThousandsSeparator(int& i, int& pos, bool hasGeneral)
{
    // Moves i and pos past what it consumes. With a comma as separator, "#,##0" turns on grouping,
    // while "0,," counts two scaling steps.
    const QChar th = ThousandSeparator();
    const bool thSpace = ThousandSeparatorIsSpace();
    const QString s = m_texts[i];
    const int len = s.size();
    // Neither grouping nor scaling applies behind the exponent, the fraction blank or the bar. A
    // space there is still visible text, other separators are dropped.
    if (m_expSeen || m_blankSeen || m_fracSeen) {
        if (thSpace)
            m_types[i] = NF_SYMBOLTYPE_LITERAL;
        else
            RemoveSymbol(i);
        pos += len;
        ++i;
        return;
    }
    const QChar before = PreviousChar(i);
    const QChar after = NextChar(i);
    const bool digitBefore = before == u'#' || before == u'0';
    if (i > 0 && i < m_count - 1 && digitBefore && (after == u'#' || after == u'0')) {
        // The separator is removed wherever it was typed, and InsertGroupingSeparators later puts
        // separators at the places that groups of three require.
        m_grouping = true;
        RemoveSymbol(i);
        pos += len;
        ++i;
        return;
    }
    // The type is checked as well as the character, because a literal such as "\0" also ends in a
    // zero without being a placeholder.
    if (i > 0 && digitBefore && PreviousKeptType(i) == NF_SYMBOLTYPE_DIGITS && !hasGeneral) {
        // Scaling separators: each divides the value by 1000.
        int end = i;
        while (end < m_count && m_types[end] == NF_SYMBOLTYPE_DELIMITER && IsThousandSeparatorText(m_texts[end]))
            ++end;
        int last = end;
        // When the separator is a space, the last one before a currency is the gap in front of it.
        // In "0  KR" with two spaces, the first scales and the second is a literal.
        if (thSpace && end < m_count) {
            const bool currencyFollows =
                m_types[end] == NF_KEY_CCC ||
                (!m_currencySymbol.isEmpty() && m_texts[end].startsWith(m_currencySymbol, Qt::CaseInsensitive));
            if (currencyFollows) last = end - 1;
        }
        m_types[i] = NF_SYMBOLTYPE_THOUSANDSSEP;
        m_texts[i] = th;
        ++m_thousands;
        pos += len;
        for (int j = i + 1; j < last; ++j) {
            pos += m_texts[j].size();
            ++m_thousands;
            // Spaces are gathered in one symbol, other separators keep one symbol each;
            // m_thousands counts them the same way.
            if (thSpace) {
                m_texts[i] += th;
                RemoveSymbol(j);
            } else {
                m_types[j] = NF_SYMBOLTYPE_THOUSANDSSEP;
                m_texts[j] = th;
            }
        }
        if (last < end) {
            if (last == i) {
                // The only separator stands before the currency: a literal space.
                m_types[i] = NF_SYMBOLTYPE_LITERAL;
                m_texts[i] = s;
                --m_thousands;
            } else {
                m_types[last] = NF_SYMBOLTYPE_LITERAL;
                pos += m_texts[last].size();
            }
        }
        i = end;
        return;
    }
    m_types[i] = NF_SYMBOLTYPE_LITERAL;
    pos += len;
    int j = i + 1;
    while (j < m_count && m_types[j] == NF_SYMBOLTYPE_DELIMITER && IsThousandSeparatorText(m_texts[j])) {
        m_texts[i] += m_texts[j];
        pos += m_texts[j].size();
        RemoveSymbol(j);
        ++j;
    }
    i = j;
    return;
}

// Walks left from the end of the integer part and puts a separator before each full group of three
// that has more placeholders to its left. In "#,##0" the third placeholder from the right is at
// index 2; the typed comma left a removed slot at index 1, which is reused. A result other than 0
// means the symbol table is full.
int TNumberFormatScanner::InsertGroupingSeparators()
{
    int start = m_count;
    if (m_decimalPos >= 0)
        start = m_decimalPos;
    else if (m_exponentPos >= 0)
        start = m_exponentPos;
    else if (m_blankPos >= 0)
        start = m_blankPos;
    const QChar th = ThousandSeparator();
    int passed = 0;
    for (int j = start - 1; j > 0; --j) {
        // Literals between placeholders are passed over without counting towards a group.
        if (m_types[j] != NF_SYMBOLTYPE_DIGITS) continue;
        passed += m_texts[j].size();
        if (passed % 3 != 0) continue;
        bool moreLeft = false;
        for (int k = j - 1; k >= 0 && !moreLeft; --k) moreLeft = m_types[k] == NF_SYMBOLTYPE_DIGITS;
        // Without this test a number of exactly three placeholders, such as "##0", would start
        // with a separator.
        if (!moreLeft) break;
        if (m_types[j - 1] == NF_SYMBOLTYPE_REMOVED || m_types[j - 1] == NF_SYMBOLTYPE_THOUSANDSSEP) {
            m_types[j - 1] = NF_SYMBOLTYPE_THOUSANDSSEP;
            m_texts[j - 1] = th;
            continue;
        }
        if (m_count >= MaxSymbols) return 1;
        // Moves the tail up from the end, so that no entry is overwritten before it is copied. The
        // stored positions at or behind the gap move with it and go on naming the same symbols; an
        // unset -1 stays, as j is above zero.
        for (int k = m_count; k > j; --k) {
            m_texts[k] = m_texts[k - 1];
            m_types[k] = m_types[k - 1];
        }
        m_texts[j] = th;
        m_types[j] = NF_SYMBOLTYPE_THOUSANDSSEP;
        ++m_count;
        for (int* p : {&m_decimalPos, &m_exponentPos, &m_blankPos})
            if (*p >= j) ++*p;
    }
    return 0;
}

// Removed symbols do not break a run, but a separator or literal does, so "0.00" becomes "0", "."
// and "00".
void TNumberFormatScanner::JoinDigits()
{
    int last = -1;
    for (int i = 0; i < m_count; ++i) {
        const int t = m_types[i];
        if (t == NF_SYMBOLTYPE_REMOVED) continue;
        if (t == NF_SYMBOLTYPE_DIGITS && last >= 0 && m_types[last] == NF_SYMBOLTYPE_DIGITS) {
            m_texts[last] += m_texts[i];
            RemoveSymbol(i);
            continue;
        }
        last = i;
    }
}

// ---------------------------------------------------------------------------
// Normalised text

void TNumberFormatScanner::RebuildText(QString& text)
{
    // Produces two forms at once. The text keeps quotes and needed backslashes, so that it reads
    // the same when scanned again, while the symbols keep the bare characters. Neighbouring
    // literals are merged into the first of them; any other kept symbol ends the run.
    const bool hasDate = (m_scannedType & NF_TYPE_DATE) && m_scannedType <= NF_TYPE_DATETIME;
    const bool hasTime = (m_scannedType & NF_TYPE_TIME) && m_scannedType <= NF_TYPE_DATETIME;
    const bool isFraction = m_scannedType == NF_TYPE_FRACTION;
    const QChar th = ThousandSeparator();
    QString out;
    int lastLiteral = -1;
    for (int i = 0; i < m_count; ++i) {
        const int t = m_types[i];
        if (t == NF_SYMBOLTYPE_REMOVED) continue;
        QString s = m_texts[i];
        if (t != NF_SYMBOLTYPE_LITERAL) {
            out += s;
            lastLiteral = -1;
            continue;
        }
        if (s.size() == 2 && s[0] == u'\\') {
            const QChar ch = s[1];
            // A backslash stays where the bare character would be taken as a separator of this
            // kind of section, and throughout a fraction. Elsewhere it is dropped before a space,
            // point, slash, plus or minus, so "\-" in a number becomes "-" and other escapes stay
            // as typed.
            const bool keep = (ch == th && !th.isNull() && !hasDate) || ch == DecimalSeparator() ||
                              (ch == u' ' && th == QChar(0xA0)) || (hasDate && ch == DateSeparator()) ||
                              (hasTime && ch == TimeSeparator()) || isFraction;
            if (keep)
                out += s;
            else if (ch == u' ' || ch == u'.' || ch == u'/' || ch == u'+' || ch == u'-')
                out += ch;
            else
                out += s;
        } else {
            out += s;
        }
        // The symbol keeps the bare text.
        if (s.startsWith(u'"')) {
            s = s.mid(1);
            // The closing quote is missing when the quoted text ran to the end of the section.
            if (s.endsWith(u'"')) s.chop(1);
        } else if (s.startsWith(u'\\')) {
            s = s.mid(1);
        }
        if (lastLiteral >= 0) {
            m_texts[lastLiteral] += s;
            RemoveSymbol(i);
            continue;
        }
        m_texts[i] = s;
        lastLiteral = i;
    }
    text = out;
}

// ---------------------------------------------------------------------------
// Public operations

int TNumberFormatScanner::Scan(QString& sectionText)
{
    // Returns 0 and replaces the text by its normalised form, or returns the error position and
    // leaves the text as it was. Each stage relies on the tables left by the one before, so the
    // first error stops the chain.
    ClearState();
    int error = PreAnalyze(sectionText);
    if (!error) error = ScanType();
    if (!error) error = FinalScan(sectionText);
    if (error) m_resultCount = 0;
    return error;
}

// Meant to follow a successful Scan, as it copies whatever the tables hold. Texts and types are
// added in pairs, so both lists have equal length, at most count; removed symbols do not use up
// the count.
void TNumberFormatScanner::CopyInfo(TNumberFormatInfo& target, int count) const
{
    target.SymbolTexts.clear();
    target.SymbolTypes.clear();
    for (int i = 0; i < m_count && static_cast<int>(target.SymbolTypes.size()) < count; ++i) {
        if (m_types[i] == NF_SYMBOLTYPE_REMOVED) continue;
        target.SymbolTexts.push_back(m_texts[i]);
        target.SymbolTypes.push_back(m_types[i]);
    }
    target.ThousandsCount = m_thousands;
    target.DigitsBefore = m_digitsBefore;
    target.DigitsAfter = m_digitsAfter;
    target.ExponentDigits = m_exponentDigits;
    target.SectionType = m_scannedType;
    target.Grouping = m_grouping;
}

// Tries the localised names, then the English ones, then the localised colour word with a number
// from 1 to 56. On a match the name is rewritten in the form of the locale, so an English name
// becomes the local word and a number typed as 05 becomes 5. Without a match the name is left
// alone.
uint32_t TNumberFormatScanner::GetColor(QString& name) const
{
    const QString upper = UpperCaseName(name);
    for (int i = 0; i < ColorCount; ++i) {
        if (upper != m_keywords[NF_KEY_FIRSTCOLOR + i]) continue;
        name = m_keywords[NF_KEY_FIRSTCOLOR + i];
        return m_colors[i];
    }
    for (int i = 0; i < ColorCount; ++i) {
        if (upper != m_englishColorNames[i]) continue;
        name = m_keywords[NF_KEY_FIRSTCOLOR + i];
        return m_colors[i];
    }
    const QString& prefix = m_keywords[NF_KEY_COLOR];
    if (prefix.isEmpty() || !upper.startsWith(prefix)) return NF_NO_COLOR;
    const QString rest = upper.mid(prefix.size());
    bool ok = false;
    const int number = rest.toInt(&ok);
    if (!ok || number < 1 || number > 56) return NF_NO_COLOR;
    name = prefix + QString::number(number);
    return 0;
}

QString TNumberFormatScanner::GetColorName(uint32_t color) const
{
    // Compares exact values, so a colour outside the table of ten, NF_NO_COLOR included, gives an
    // empty name.
    for (int i = 0; i < ColorCount; ++i)
        if (m_colors[i] == color) return m_keywords[NF_KEY_FIRSTCOLOR + i];
    return QString();
}
