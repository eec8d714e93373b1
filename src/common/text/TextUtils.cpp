/*
 * Splits, joins, trims, compares and quotes texts, and converts a few of them to regular
 * expressions or rectangles. Sorting and matching of lists both go through CompareStrings, so the
 * order and the equality they rely on agree. The CSV writer and the line splitter share the
 * convention of doubling a quote inside a quoted field. Trimming treats every code up to 32 as
 * blank, which covers tabs and line breaks as well as spaces.
 */
#include "common/text/TextUtils.h"

#include "common/text/Graphemes.h"

#include "common/text/Collation.h"
#include "common/text/NumberText.h"

#include <QLocale>

namespace {

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

QString TrimBlanksAndControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.mid(first, last - first);
}

// The wildcards "*" and "?" are not listed because WildcardToRegEx handles them before it asks
// here.
bool IsRegExSpecial(QChar c)
{
    static const QString special = QStringLiteral("$()+./[\\]^{|}");
    return special.contains(c);
}

int RectNumber(const QString& text)
{
    return static_cast<int>(StrToInt(text));
}

} // namespace

void SplitText(const QString& separator, const QString& text, QStringList& list, bool trim)
{
    list.clear();
    if (text.isEmpty()) return;
    // An empty separator keeps the text whole; QString::split would cut it between all characters.
    QStringList pieces = separator.isEmpty() ? QStringList{text} : text.split(separator, Qt::KeepEmptyParts);
    for (QString& piece : pieces)
        list.append(trim ? TrimBlanksAndControls(piece) : piece);
}

QString JoinStrings(const QString& separator, const QStringList& list)
{
    return list.join(separator);
}

int CompareStrings(const QString& a, const QString& b, bool caseSensitive)
{
    return CollateTexts(a, b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Sorts copies of both lists and walks them in step, moving past the smaller value, or past both
// when they match. The result must not be one of the input lists, since it is cleared before they
// are copied.
void IntersectStringLists(const QStringList& list1, const QStringList& list2, QStringList& result,
                          bool caseSensitive)
{
    result.clear();
    QStringList a = list1;
    QStringList b = list2;
    const auto less = [caseSensitive](const QString& x, const QString& y) {
        return CompareStrings(x, y, caseSensitive) < 0;
    };
    // The stable sort keeps equal values in their input order, so when case is ignored the
    // spelling that comes first in list1 is the one returned.
    std::stable_sort(a.begin(), a.end(), less);
    std::stable_sort(b.begin(), b.end(), less);
    qsizetype i = 0;
    qsizetype j = 0;
    // Skips every further copy of the value at `k`.
    const auto skip = [caseSensitive](const QStringList& l, qsizetype k) {
        qsizetype n = k + 1;
        while (n < l.size() && CompareStrings(l[n], l[k], caseSensitive) == 0) ++n;
        return n;
    };
    while (i < a.size() && j < b.size()) {
        const int c = CompareStrings(a[i], b[j], caseSensitive);
        if (c == 0) result.append(a[i]);
        const bool advanceA = c <= 0;
        const bool advanceB = c >= 0;
        // Skipping all copies at once keeps a value from being added twice: {a, a, c} and {a, b,
        // c} give {a, c}.
        if (advanceA) i = skip(a, i);
        if (advanceB) j = skip(b, j);
    }
}

int ComparePointers(const void* a, const void* b)
{
    // The difference of two addresses does not fit an int on 64-bit systems:
    // compare instead of subtracting.
    const auto x = reinterpret_cast<quintptr>(a);
    const auto y = reinterpret_cast<quintptr>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QString TrimLeadingControlChars(const QString& text)
{
    // Stops at a space (code 32), unlike the trimming functions, so indentation after the control
    // characters survives.
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() < 32) ++i;
    return text.mid(i);
}

QString RemoveTrailingChar(const QString& text, QChar c)
{
    if (!text.isEmpty() && text.back() == c) return text.left(text.size() - 1);
    return text;
}

QString StripDoubleQuotes(const QString& text)
{
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') return text.mid(1, text.size() - 2);
    return text;
}

QString RemoveTrailingEllipsis(const QString& text)
{
    const qsizetype p = text.indexOf(QStringLiteral("..."));
    // Only the first "..." is looked at, so "Wait..." becomes "Wait", while "a...b..." and
    // "Wait...." (four dots) stay unchanged.
    if (p >= 0 && p + 3 == text.size()) return text.left(p);
    return text;
}

QString StripFileExtension(const QString& text)
{
    const qsizetype p = text.lastIndexOf(u'.');
    if (p >= 1) return text.left(p);
    return text;
}

QString QuoteCsvField(const QString& text, QChar separator)
{
    const bool needsQuotes = text.contains(separator) || text.contains(u'"') || text.contains(u'\r') ||
                             text.contains(u'\n');
    if (!needsQuotes) return text;
    QString body = text;
    // CRLF must be replaced before the lone CR, or each CRLF would turn into two line feeds.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    body.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + body + u'"';
}

// Walks the line field by field; a field counts as quoted only when the quote is its very first
// character. An empty line gives no fields and returns true. On false, the list still holds the
// fields completed before the open one.
bool SplitQuotedLine(const QString& line, QStringList& list, QChar separator, QChar quote)
{
    list.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        if (line[i] != quote) {
            const qsizetype sep = line.indexOf(separator, i);
            if (sep < 0) {
                list.append(line.mid(i));
                return true;
            }
            list.append(line.mid(i, sep - i));
            // A separator at the end of the line is followed by one more, empty field: "a," gives
            // "a" and "". The loop would end without adding it.
            if (sep == n - 1) list.append(QString());
            i = sep + 1;
            continue;
        }
        // Quoted field: a doubled quote stands for one quote character.
        qsizetype p = i + 1;
        for (;;) {
            const qsizetype close = line.indexOf(quote, p);
            if (close < 0) return false;
            field += line.mid(p, close - p);
            if (close == n - 1) {
                list.append(field);
                return true;
            }
            if (line[close + 1] == separator) {
                list.append(field);
                if (close + 1 == n - 1) list.append(QString());
                i = close + 2;
                break;
            }
            field += quote;
            p = close + 2;
        }
    }
    return true;
}

// Builds the expression character by character, looking back one character for the escape. With
// "~" as escape, "a~*b?" becomes "a\*b.{1,1}": the "~" already written is chopped off again.
QString WildcardToRegEx(const QString& pattern, QChar escape)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const bool escaped = i > 0 && pattern[i - 1] == escape;
        if (c == u'*' || c == u'?') {
            if (escaped) {
                out.chop(1);
                out += u'\\';
                out += c;
            } else {
                out += c == u'*' ? QStringLiteral(".*") : QStringLiteral(".{1,1}");
            }
        } else if (IsRegExSpecial(c)) {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

QRect StrToRectLTRB(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() < 4) throw EConvertError(QStringLiteral("'%1' is not a valid rectangle").arg(text));
    // The bottom runs from the third comma to the end of the text.
    const QString bottom = text.section(u',', 3);
    QRect r;
    r.setCoords(RectNumber(parts[0]), RectNumber(parts[1]), RectNumber(parts[2]), RectNumber(bottom));
    return r;
}

bool IsPlausibleEmail(const QString& text)
{
    const QString t = TrimBlanksAndControls(text);
    const qsizetype at = t.indexOf(u'@');
    return at >= 1 && at < t.size() - 1 && !t.contains(u' ');
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

QString QuotedValue(const QString& value)
{
    qsizetype end = value.size();
    // Lowering the bound to the first line break also ends the loop, so only the first line is
    // quoted.
    for (qsizetype i = 0; i < end; ++i)
        if (value[i] == u'\n' || value[i] == u'\r')
            end = i;
    // Returned as it is only when no line break was found and it has at most 60 UTF-16 units;
    // otherwise an ellipsis marks the cut.
    if (end == value.size() && end <= QuotedValueLength)
        return value;
    end = CharacterBoundaryAtOrBefore(value, std::min(end, QuotedValueLength));
    return value.left(end) + QStringLiteral("\u2026");
}
