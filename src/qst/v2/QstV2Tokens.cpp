/*
 * Walks a list of lines two at a time, a code line and then its value line, and converts values to
 * integers, points and rectangles. The position is the index of the next token's code line; Next()
 * loads that token, and the checks and conversions of the current value look only at what it
 * loaded, so one must come first. Parsed codes stay stored per token, so a new pass after
 * Restart() does not parse them again.
 */
#include "qst/v2/QstV2Tokens.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "common/text/TextUtils.h"
#include "qst/core/document/QstObjects.h"

#include <algorithm>

namespace {

const TLanguageStrings kInvalidCode{u"Code \"%s\" invalide", u"Invalid code \"%s\""};
const TLanguageStrings kCodeExpected{u"code %d attendu, %d trouvé.", u"code %d expected, %d found."};
const TLanguageStrings kUnexpectedEnd{u"le texte du questionnaire s'arrête avant sa fin : fichier tronqué",
                                      u"Unexpected EOF"};
const TLanguageStrings kValueExpected{u"valeur \"%s\" attendu, \"%s\" trouvé.", u"value \"%s\" expected, \"%s\" found."};

[[noreturn]] void NotAnInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Nearly every code line is a few decimal digits: read those directly, as
// the general conversion (signs, spaces, hexadecimal forms) would.
bool ReadPlainDigits(QStringView text, int& value)
{
    // Nine digits give at most 999999999, which fits an int; ten could overflow, so longer text is
    // left to the general conversion.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int read = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        read = read * 10 + (c.unicode() - u'0');
    }
    value = read;
    return true;
}

// `count` decimal integers separated by ",". Cells give two on every line:
// plain digits are read in place, without a list of copies.
void ToIntegers(const QString& text, int* values, int count)
{
    int found = 0;
    qsizetype start = 0;
    bool plain = true;
    // The index runs one past the last character so that the end closes the last number as a comma
    // would: "12,5" closes numbers at 2 and 4.
    for (qsizetype i = 0; plain && i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u',')
            continue;
        // The count is tested first, so a surplus number ends the loop instead of being written
        // past the array.
        plain = found < count && ReadPlainDigits(QStringView(text).sliced(start, i - start), values[found]);
        ++found;
        start = i + 1;
    }
    if (plain && found == count)
        return;
    // Signs, spaces or a wrong count lead here; every value is then written again from the start,
    // whatever the quick reading left.
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        NotAnInteger(text);
    for (int i = 0; i < count; ++i)
        values[i] = TQstV2Tokens::ToInteger(parts[i]);
}

} // namespace

int TQstV2Tokens::CodeAt(int line)
{
    // A token needs both its lines: with 5 lines, index 4 already counts as the end. This also
    // keeps the index below within the stored codes, which number 5 / 2 = 2.
    if (line + 1 >= m_lines.size())
        throw Exception(LangText(kUnexpectedEnd));
    int& code = m_codes[size_t(line / 2)];
    if (code == kUnread) {
        // Read through at(): the lines are shared with the block they come from, and a
        // writable access would copy them all.
        const QString& codeLine = m_lines.at(line);
        int read = 0;
        // INT_MIN is refused as a code because it marks a slot not read yet.
        if (!ReadPlainDigits(codeLine, read) && (!TryStrToInt(codeLine.trimmed(), read) || read == kUnread))
            throw Exception(LangTextFmt(kInvalidCode, codeLine));
        code = read;
    }
    return code;
}

// The code is read first, so when that throws, the current token and the position stay as they
// were.
void TQstV2Tokens::Next()
{
    m_code = CodeAt(m_next);
    m_value = TrimLeadingControlChars(m_lines.at(m_next + 1));
    m_next += 2;
}

// The search starts after the current token. Without a further keyword it throws with the position
// already moved to the end.
void TQstV2Tokens::NextKeyword()
{
    // The passes walk the whole text several times looking for keywords only.
    while (CodeAt(m_next) != KeywordCode)
        m_next += 2;
    Next();
}

// Only the position moves: Code() and Value() keep the current token until the next read.
void TQstV2Tokens::Back()
{
    m_next = std::max(0, m_next - 2);
}

void TQstV2Tokens::ExpectCode(int code) const
{
    if (m_code != code)
        throw Exception(LangTextFmt(kCodeExpected, code, m_code));
}

void TQstV2Tokens::ExpectValue(const QString& value) const
{
    if (m_value != value)
        throw Exception(LangTextFmt(kValueExpected, value, m_value));
}

// The token is consumed even when it does not match.
void TQstV2Tokens::ExpectKeyword(const QString& keyword)
{
    Next();
    ExpectCode(KeywordCode);
    ExpectValue(keyword);
}

int TQstV2Tokens::AsInteger() const { return ToInteger(m_value); }
uint32_t TQstV2Tokens::AsHex() const { return HexToUInt32(m_value); }
int64_t TQstV2Tokens::AsId() const { return HexToId(m_value); }
double TQstV2Tokens::AsDouble() const { return HexToDouble(m_value); }
TPoint TQstV2Tokens::AsPair() const { return ToPair(m_value); }
TRect TQstV2Tokens::AsRect() const { return ToRect(m_value); }

int TQstV2Tokens::ToInteger(const QString& text) { return StrToInt(text.trimmed()); }

uint32_t TQstV2Tokens::HexToUInt32(const QString& text)
{
    const QString digits = text.trimmed();
    bool ok = false;
    // More than eight digits leave `ok` false and so raise the error; signs are refused separately
    // because toUInt accepts a leading "+".
    const uint value = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
        NotAnInteger(text);
    return value;
}

int64_t TQstV2Tokens::HexToId(const QString& text) { return QstHexToInt64(text.trimmed(), QStringLiteral("id")); }

double TQstV2Tokens::HexToDouble(const QString& text) { return HexToInt64(text.trimmed()); }

TPoint TQstV2Tokens::ToPair(const QString& text)
{
    int v[2];
    ToIntegers(text, v, 2);
    return TPoint{v[0], v[1]};
}

TRect TQstV2Tokens::ToRect(const QString& text)
{
    int v[4];
    ToIntegers(text, v, 4);
    return TRect{v[0], v[1], v[2], v[3]};
}
