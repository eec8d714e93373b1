#pragma once
// Small text and list chores shared by every subsystem: splitting and joining,
// CSV quoting and parsing, wildcard patterns, trimming helpers and set
// operations on lists. None of them holds state.

#include "common/base/HxException.h"

#include <QChar>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

// Clears `list`, then one entry per piece of `text` between occurrences of
// `separator` (exact match, any length), the piece after the last separator
// included even when empty. An empty text gives no entry. With `trim`, each
// piece loses its leading and trailing blanks and control characters.
void SplitText(const QString& separator, const QString& text, QStringList& list, bool trim = false);
QString JoinStrings(const QString& separator, const QStringList& list);

// Locale-aware comparison (the current default locale's collation).
int CompareStrings(const QString& a, const QString& b, bool caseSensitive);

// Each value present in both lists, once, in sorted order.
void IntersectStringLists(const QStringList& list1, const QStringList& list2, QStringList& result,
                          bool caseSensitive);

// The sort order of pointer lists: negative, 0 or positive as `a` lies below,
// at or above `b`.
int ComparePointers(const void* a, const void* b);

// Fills `result` with the items of `list` that `part` lacks, in ascending
// address order, and returns their number. `part` must hold only items of
// `list`; when both have the same size it is taken to be the whole list.
template <typename T>
int PointerListDifference(const QList<T*>& list, const QList<T*>& part, QList<T*>& result)
{
    result.clear();
    if (list.size() == part.size()) return 0;
    HX_ASSERT(part.size() < list.size(), QStringLiteral("Common\\USysUtils"), 2660);
    QList<T*> all = list;
    QList<T*> sub = part;
    const auto less = [](T* a, T* b) { return ComparePointers(a, b) < 0; };
    std::sort(all.begin(), all.end(), less);
    std::sort(sub.begin(), sub.end(), less);
    qsizetype j = 0;
    for (T* item : all) {
        while (j < sub.size() && ComparePointers(sub[j], item) < 0) ++j;
        if (j < sub.size() && sub[j] == item) continue;
        result.append(item);
    }
    return static_cast<int>(result.size());
}

// Removes leading and trailing blanks and control characters (codes up to 32),
// as the run-time's Trim does.
QString TrimBlanks(const QString& text);
// Removes the leading characters whose codes are below 32.
QString TrimLeadingControlChars(const QString& text);
// Removes the last character when it is `c`.
QString RemoveTrailingChar(const QString& text, QChar c);
// The text between one pair of surrounding double quotes, if it has them.
QString StripDoubleQuotes(const QString& text);
// The text without "..." when its first "..." ends it.
QString RemoveTrailingEllipsis(const QString& text);
// The text before its last ".", when that "." is not the first character.
QString StripFileExtension(const QString& text);

// The text as one CSV field: quoted (inner quotes doubled, line breaks made LF)
// when it holds the separator, a double quote, CR or LF.
QString QuoteCsvField(const QString& text, QChar separator);
// Splits one CSV line; false when a quoted field is left open.
bool SplitQuotedLine(const QString& line, QStringList& list, QChar separator, QChar quote);

// A wildcard pattern ("*", "?") as a regular expression; `escape` before a
// wildcard makes it literal. No anchors are added.
QString WildcardToRegEx(const QString& pattern, QChar escape);

// "left,top,right,bottom" as a rectangle whose left(), top(), right() and
// bottom() are those four numbers (QRect::setCoords). Raises EConvertError on a
// missing comma or a bad number.
QRect StrToRectLTRB(const QString& text);

// Trimmed: an at sign at the second position or later that is not the last
// character, and no space.
bool IsPlausibleEmail(const QString& text);

// A value a message quotes, as the message shows it: a long one (or one of
// several lines) by its start and "…", cut between characters, so that what
// the message says of it still shows in its box.
QString QuotedValue(const QString& value);
inline constexpr qsizetype QuotedValueLength = 60;
