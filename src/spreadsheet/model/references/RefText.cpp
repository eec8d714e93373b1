/*
 * Turns cells, ranges and sheet names into A1 text and back. Writers build up from column and row
 * text to ranges, with the sheet name put in front last; parsers go the other way, taking the
 * sheet name off first and reading the cells, columns or rows that remain. The range parsers
 * finish with NormalizeRefRect, so a range they return is ordered with its flags matching. Quoting
 * depends on parsing: a sheet name is tested with the same cell and R1C1 readers that would
 * otherwise mistake it for a reference. No state is kept between calls.
 */
#include "spreadsheet/model/references/RefText.h"

#include "common/base/HxFormat.h"
#include "common/text/NumberText.h"

#include <utility>

namespace {

QString SheetQualified(const QString& sheetName, const QString& ref)
{
    if (sheetName.isEmpty())
        return ref;
    return Format("%s!%s", QuoteSheetName(sheetName), ref);
}

bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A gives 1 and Z gives 26; the caller must have checked IsAsciiLetter first.
int LetterValue(QChar c) { return c.toUpper().unicode() - u'A' + 1; }

// Reads letters from `pos` into a column; false as soon as it passes the
// last column. `pos` ends on the first non-letter.
bool ReadColumnLetters(QStringView text, int& pos, int& col)
{
    col = 0;
    while (pos < text.size() && IsAsciiLetter(text[pos])) {
        col = col * 26 + LetterValue(text[pos]);
        // Testing after each letter also keeps a long run of letters from overflowing. FAM passes
        // as 6, 157, 4095, while FAN reaches 4096 and fails.
        if (col > ssMaxCol)
            return false;
        ++pos;
    }
    return true;
}

// Accepts either letter alone, both letters in row-column order, or one of these followed by a
// number. `upper` must not be empty and must already be in capitals.
bool MatchesR1C1Pair(QStringView upper, QChar rowLetter, QChar colLetter)
{
    if (upper[0] != rowLetter && upper[0] != colLetter)
        return false;
    if (upper.size() == 1)
        return true;
    int pos = 1;
    if (upper[0] == rowLetter && upper[1] == colLetter) {
        if (upper.size() == 2)
            return true;
        pos = 2;
    }
    int n = 0;
    int digits = 0;
    while (pos < upper.size() && upper[pos] >= u'0' && upper[pos] <= u'9') {
        n = n * 10 + (upper[pos].unicode() - u'0');
        // The same limit serves row and column numbers, and stopping here keeps `n` far from
        // overflow.
        if (n > ssMaxRow + 1)
            return false;
        ++pos;
        ++digits;
    }
    // What follows the digits is not looked at: R1C1 is accepted as soon as R1 has been read. R0
    // fails on its value and RCX for lack of digits.
    return digits > 0 && n >= 1;
}

bool NeedsQuotes(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c < u'0')
            return true;
    }
    // Letters here are Unicode letters, so an accented name can stay bare, while a leading digit
    // forces quotes.
    if (!name[0].isLetter() && name[0] != u'_')
        return true;
    for (int i = 1; i < name.size(); ++i) {
        if (!name[i].isLetter() && !name[i].isDigit() && name[i] != u'_')
            return true;
    }
    int col, row;
    bool ca, ra;
    // Q1 needs quotes because it is also a cell. Sheet1 does not: its letters pass the last column
    // at SHE, and no R1C1 pair fits.
    return ParseCellRefChars(name, col, row, ca, ra) || IsR1C1Reference(name);
}

// Splits "a:b" after the sheet part; false when there is no ":".
bool SplitRangeParts(const QString& text, QString& sheetName, QStringView& first, QStringView& second)
{
    // The colon is searched for after the "!", so one inside a quoted sheet name does not split
    // the text. `first` and `second` are views into `text`, which must outlive them.
    int bang = -1;
    if (!ExtractSheetName(text, sheetName, bang))
        return false;
    const QStringView rest = QStringView(text).mid(bang + 1);
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return false;
    first = rest.left(colon);
    second = rest.mid(colon + 1);
    return true;
}

} // namespace

QString ColumnName(int n)
{
    if (n <= 0)
        return QString();
    QString result;
    int rest = n;
    while (rest > 0) {
        // Taking one off first maps 1..26 to 0..25, since this numbering has no zero digit. For
        // 28: 27 gives B and leaves 1, then 0 gives A, so the result is AB.
        --rest;
        result.prepend(QChar(u'A' + rest % 26));
        rest /= 26;
    }
    return result;
}

QString ColumnRefToStr(int col, bool absolute) { return (absolute ? QStringLiteral("$") : QString()) + ColumnName(col); }

QString RowRefToStr(int row, bool absolute)
{
    return (absolute ? QStringLiteral("$") : QString()) + QString::number(row);
}

QString CellRefToStr(int col, int row, bool colAbsolute, bool rowAbsolute)
{
    return ColumnRefToStr(col, colAbsolute) + RowRefToStr(row, rowAbsolute);
}

QString PointToRefStr(const TssPoint& p, bool colAbsolute, bool rowAbsolute)
{
    return CellRefToStr(p.GetCol(), p.GetRow(), colAbsolute, rowAbsolute);
}

QString RangeRefToStr(const TssRect& range, const TssRefFlags& flags)
{
    // The row flags have no place in A:C and are lost in the text; ParseSheetColumnsRef reads them
    // back as 1. Whole rows lose their column flags in the same way.
    if (range.IsWholeColumns())
        return Format("%s:%s", ColumnRefToStr(range.GetLeft(), flags.Col1),
                      ColumnRefToStr(range.GetRight(), flags.Col2));
    if (range.IsWholeRows())
        return Format("%s:%s", RowRefToStr(range.GetTop(), flags.Row1), RowRefToStr(range.GetBottom(), flags.Row2));
    return Format("%s:%s", PointToRefStr(range.TopLeft, flags.Col1, flags.Row1),
                  PointToRefStr(range.BottomRight, flags.Col2, flags.Row2));
}

QString SheetCellRefToStr(const QString& sheetName, int col, int row, bool colAbsolute, bool rowAbsolute)
{
    return SheetQualified(sheetName, CellRefToStr(col, row, colAbsolute, rowAbsolute));
}

QString SheetPointRefToStr(const QString& sheetName, const TssPoint& p, bool colAbsolute, bool rowAbsolute)
{
    return SheetQualified(sheetName, PointToRefStr(p, colAbsolute, rowAbsolute));
}

QString SheetRangeRefToStr(const QString& sheetName, const TssRect& range, const TssRefFlags& flags)
{
    return SheetQualified(sheetName, RangeRefToStr(range, flags));
}

QString QuoteSheetName(const QString& name)
{
    QString bare = name;
    // An outer pair of quotes comes off before the test, so a name passed in as 'My Sheet' does
    // not gain a second pair, and 'Data' comes back as plain Data.
    if (bare.size() > 2 && bare.startsWith(u'\'') && bare.endsWith(u'\''))
        bare = bare.mid(1, bare.size() - 2);
    if (!NeedsQuotes(bare))
        return bare;
    QString quoted = bare;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

bool IsR1C1Reference(QStringView text)
{
    if (text.isEmpty())
        return false;
    QString upper = text.toString();
    // Only a..z are raised, without regard to locale; other characters stay as they are and match
    // no pair.
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    static const char16_t pairs[][2] = {{u'R', u'C'}, {u'L', u'C'}, {u'Z', u'S'}, {u'R', u'K'},
                                        {u'F', u'C'}, {u'W', u'K'}, {u'S', u'O'}};
    // Letters of different pairs do not combine: RC and RK match, RS does not.
    for (const auto& pair : pairs) {
        if (MatchesR1C1Pair(upper, QChar(pair[0]), QChar(pair[1])))
            return true;
    }
    return false;
}

bool IsValidDefinedName(QStringView text, int& code)
{
    // The length is tested first, which makes reading text[0] valid, and the first failure found
    // decides the code.
    code = 0;
    if (text.isEmpty() || text.size() > 255)
        code = 3;
    else if (!text[0].isLetter() && text[0] != u'\\' && text[0] != u'_')
        code = 1;
    else {
        for (int i = 1; i < text.size() && code == 0; ++i) {
            const QChar c = text[i];
            if (!c.isLetter() && !c.isDigit() && c != u'\\' && c != u'_' && c != u'.' && c != u'?')
                code = 2;
        }
    }
    // Reached only when the characters are acceptable. The cell test comes first, so R1, which
    // reads both ways, gets 4, while R2C3 gets 5.
    if (code == 0) {
        int col, row;
        bool ca, ra;
        if (ParseCellRefChars(text, col, row, ca, ra))
            code = 4;
        else if (IsR1C1Reference(text))
            code = 5;
    }
    return code == 0;
}

// The outputs are reset at once and filled while reading, so after a failure they may hold part of
// the text; callers must go by the result.
bool ParseCellRefChars(QStringView text, int& col, int& row, bool& colAbsolute, bool& rowAbsolute)
{
    col = 0;
    row = 0;
    colAbsolute = false;
    rowAbsolute = false;
    int pos = 0;
    if (text.isEmpty())
        return false;
    if (text[pos] == u'$') {
        colAbsolute = true;
        ++pos;
    }
    const int lettersStart = pos;
    if (!ReadColumnLetters(text, pos, col))
        return false;
    // Letters alone (A) and digits alone (5) are both refused here.
    if (pos == lettersStart || pos >= text.size())
        return false;
    if (text[pos] == u'$') {
        rowAbsolute = true;
        ++pos;
    }
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c < u'0' || c > u'9')
            return false;
        row = row * 10 + (c.unicode() - u'0');
        // Checked after each digit, so a long number is refused before it can overflow.
        if (row > ssMaxRow)
            return false;
    }
    // Refuses A0, and also A$, where no digit follows and the row is still 0.
    return row >= 1;
}

bool ParseCellRefText(const QString& text, int& col, int& row, bool& colAbsolute, bool& rowAbsolute)
{
    return ParseCellRefChars(text, col, row, colAbsolute, rowAbsolute);
}

bool ParseCellRefToRect(const QString& text, TssRect& range, bool& colAbsolute, bool& rowAbsolute)
{
    int col, row;
    if (!ParseCellRefChars(text, col, row, colAbsolute, rowAbsolute))
        return false;
    // The second corner keeps what it held, so the caller has to set it for the range to be one
    // cell.
    range.TopLeft = ssPoint(col, row);
    return true;
}

bool ParseColumnText(QStringView text, int& col, bool& absolute)
{
    col = 0;
    absolute = false;
    int pos = 0;
    if (!text.isEmpty() && text[0] == u'$') {
        absolute = true;
        pos = 1;
    }
    if (!ReadColumnLetters(text, pos, col))
        return false;
    // Anything after the letters fails, which keeps A1:B2 from reading as columns; empty text or a
    // lone "$" leaves the column at 0 and fails too.
    return pos == text.size() && col >= 1;
}

bool ParseRowText(QStringView text, int& row, bool& absolute)
{
    row = 0;
    absolute = false;
    QStringView digits = text;
    if (!digits.isEmpty() && digits[0] == u'$') {
        absolute = true;
        digits = digits.mid(1);
    }
    int value = 0;
    if (!TryStrToInt(digits.toString(), value))
        return false;
    // A number outside the sheet is still stored in `row` although the call then returns false.
    row = value;
    return row > 0 && row <= ssMaxRow;
}

bool ExtractSheetName(QStringView text, QString& sheetName, int& bangPos)
{
    sheetName.clear();
    bangPos = -1;
    // This only tells whether there is a "!" at all; in a quoted name it may be part of the name,
    // so the end is searched for again below.
    const qsizetype firstBang = text.indexOf(u'!');
    if (firstBang < 0)
        return true;
    if (firstBang == 0)
        return false;
    if (text[0] != u'\'') {
        sheetName = text.left(firstBang).toString();
        bangPos = int(firstBang);
        return true;
    }
    if (text.size() < 2)
        return false;
    QString name(text[1]);
    // A doubled quote stands for one, and the name ends only at a quote followed by "!".
    // 'It''s'!B2 gives It's with `bangPos` 7, and 'a!b'!A1 gives a!b.
    for (int i = 2; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' && i + 1 < text.size() && text[i + 1] == u'\'') {
            name += u'\'';
            ++i;
        } else if (c == u'\'' && i + 1 < text.size() && text[i + 1] == u'!') {
            sheetName = name;
            bangPos = i + 1;
            return true;
        } else {
            name += c;
        }
    }
    // The closing quote and "!" were not found; the name is still empty and `bangPos` still -1.
    return false;
}

bool ParseSheetCellRef(const QString& text, QString& sheetName, TssPoint& point, bool& colAbsolute,
                       bool& rowAbsolute)
{
    int bang = -1;
    if (!ExtractSheetName(text, sheetName, bang))
        return false;
    int col, row;
    // Without a sheet part `bang` is -1, so the view starts at 0 and covers the whole text.
    if (!ParseCellRefChars(QStringView(text).mid(bang + 1), col, row, colAbsolute, rowAbsolute))
        return false;
    point = ssPoint(col, row);
    return true;
}

bool ParseSheetRangeRef(const QString& text, QString& sheetName, TssRect& range, TssRefFlags& flags)
{
    QStringView first, second;
    if (!SplitRangeParts(text, sheetName, first, second))
        return false;
    int c1, r1, c2, r2;
    bool ca1, ra1, ca2, ra2;
    // Both halves must be plain cells; a sheet name repeated after the colon makes the second one
    // fail.
    if (!ParseCellRefChars(first, c1, r1, ca1, ra1) || !ParseCellRefChars(second, c2, r2, ca2, ra2))
        return false;
    range = ssRect(c1, r1, c2, r2);
    flags = TssRefFlags{uint8_t(ca1), uint8_t(ra1), uint8_t(ca2), uint8_t(ra2)};
    NormalizeRefRect(range, flags);
    return true;
}

bool ParseSheetColumnsRef(const QString& text, QString& sheetName, TssRect& range, TssRefFlags& flags)
{
    QStringView first, second;
    if (!SplitRangeParts(text, sheetName, first, second))
        return false;
    int c1, c2;
    bool ca1, ca2;
    if (!ParseColumnText(first, c1, ca1) || !ParseColumnText(second, c2, ca2))
        return false;
    range = ssRect(c1, 1, c2, ssMaxRow);
    flags = TssRefFlags{uint8_t(ca1), 1, uint8_t(ca2), 1};
    NormalizeRefRect(range, flags);
    return true;
}

bool ParseSheetRowsRef(const QString& text, QString& sheetName, TssRect& range, TssRefFlags& flags)
{
    QStringView first, second;
    if (!SplitRangeParts(text, sheetName, first, second))
        return false;
    int r1, r2;
    bool ra1, ra2;
    if (!ParseRowText(first, r1, ra1) || !ParseRowText(second, r2, ra2))
        return false;
    range = ssRect(1, r1, ssMaxCol, r2);
    flags = TssRefFlags{1, uint8_t(ra1), 1, uint8_t(ra2)};
    NormalizeRefRect(range, flags);
    return true;
}

// Columns and rows are ordered separately, each flag staying with its coordinate: $C1:A$3 becomes
// A1:$C$3.
void NormalizeRefRect(TssRect& range, TssRefFlags& flags)
{
    int left = range.GetLeft(), right = range.GetRight();
    int top = range.GetTop(), bottom = range.GetBottom();
    if (right < left) {
        std::swap(left, right);
        std::swap(flags.Col1, flags.Col2);
    }
    if (bottom < top) {
        std::swap(top, bottom);
        std::swap(flags.Row1, flags.Row2);
    }
    range = ssRect(left, top, right, bottom);
}

// `flags` is read as well as written: it must come in matching the corners of `r`.
TssRect RectToRefRect(const TRect& r, TssRefFlags& flags)
{
    TssRect range = ssRect(r.Left, r.Top, r.Right, r.Bottom);
    NormalizeRefRect(range, flags);
    return range;
}
