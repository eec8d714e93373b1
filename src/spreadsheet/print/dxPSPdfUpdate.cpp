/*
 * Composes, from the end of a PDF, the bytes that give it a new information dictionary. Read comes
 * first: it follows the startxref number in the tail to the classic table, walks that to the
 * trailer, and keeps the entries of the trailer and of the present information object as raw PDF
 * text. Set then changes the information entries, and Update writes them out with a one-entry
 * table and a trailer. Update counts its offsets from the size Read took, so its bytes fit only
 * behind that same, unchanged source.
 */
#include "spreadsheet/print/dxPSPdfUpdate.h"

#include <QIODevice>
#include <QList>

#include <algorithm>
#include <cstring>

namespace {

// The most subsections a table may have before the file goes to qpdf.
constexpr int kMostSections = 1000;
// The most bytes a trailer or an information dictionary is looked for in.
constexpr qint64 kMostDictionaryBytes = 65536;

// A failed seek or a short read shows only as fewer bytes than asked; callers notice it when the
// text does not parse.
QByteArray ReadAt(QIODevice& file, qint64 at, qint64 length)
{
    return file.seek(at) ? file.read(std::max<qint64>(0, length)) : QByteArray();
}

bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool Delimiter(char c) { return Space(c) || std::strchr("()<>[]{}/%", c) != nullptr; }

// Past the white space and comments from `i`.
qsizetype Skip(const QByteArray& t, qsizetype i)
{
    while (i < t.size()) {
        if (t[i] == '%') {
            // Stops at the line end itself, which the next turn skips as white space.
            while (i < t.size() && t[i] != '\n' && t[i] != '\r')
                ++i;
        } else if (Space(t[i])) {
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// Whether the keyword `word` stands at `i`, ended by a delimiter or the text's end.
bool KeywordAt(const QByteArray& t, qsizetype i, const char* word)
{
    const qsizetype n = qsizetype(std::strlen(word));
    return t.mid(i, n) == word && (i + n == t.size() || Delimiter(t[i + n]));
}

// Declared ahead because lists and objects contain each other: ObjectEnd and ListEnd call one
// another.
qsizetype ListEnd(const QByteArray& t, qsizetype i, const char* close, int depth);

// The end of the object that starts at `i`; -1 when the text ends inside it.
qsizetype ObjectEnd(const QByteArray& t, qsizetype i, int depth)
{
    // Taking -1 lets a failed search be passed straight on, and the depth limit bounds the
    // recursion on deeply nested brackets.
    if (i < 0 || i >= t.size() || depth > 16)
        return -1;
    const char c = t[i];
    if (c == '(') {
        // Starts on the opening parenthesis, so the count is 1 after the first turn. A backslash
        // skips the character after it: in "(a\)b)" the escaped parenthesis is not counted and the
        // end is 6.
        for (int open = 0; i < t.size(); ++i) {
            if (t[i] == '\\')
                ++i;
            else if (t[i] == '(')
                ++open;
            else if (t[i] == ')' && --open == 0)
                return i + 1;
        }
        return -1;
    }
    if (c == '<' && i + 1 < t.size() && t[i + 1] == '<')
        return ListEnd(t, i + 2, ">>", depth);
    if (c == '<') {
        const qsizetype end = t.indexOf('>', i);
        return end < 0 ? -1 : end + 1;
    }
    if (c == '[')
        return ListEnd(t, i + 1, "]", depth);
    // A closing bracket where an object should start is no object; this makes ListEnd fail on
    // mismatched pairs such as "[ >> ]".
    if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}')
        return -1;
    // A name, a number or a keyword.
    for (++i; i < t.size() && !Delimiter(t[i]);)
        ++i;
    // The first character was passed unchecked, because the slash of a name is itself a delimiter:
    // "/Size 12" from 0 ends at 5.
    return i;
}

// The end of the objects from `i` up to `close`, past it.
qsizetype ListEnd(const QByteArray& t, qsizetype i, const char* close, int depth)
{
    for (i = Skip(t, i); i >= 0 && i < t.size(); i = Skip(t, i)) {
        // Tested before ObjectEnd, which would refuse the closing bracket.
        if (std::strncmp(t.constData() + i, close, std::strlen(close)) == 0)
            return i + qsizetype(std::strlen(close));
        i = ObjectEnd(t, i, depth + 1);
        if (i < 0)
            return -1;
    }
    return -1;
}

// The whole number at `i` and the place past it; false when there is none.
bool NumberAt(const QByteArray& t, qsizetype i, qint64& number, qsizetype& end)
{
    end = ObjectEnd(t, i, 0);
    bool ok = false;
    // The whole token must convert, so "1.5" or "12abc" is refused; on failure the number is -1.
    number = end > i ? t.mid(i, end - i).toLongLong(&ok) : -1;
    return ok;
}

// The keys and values of the dictionary at `at`; a reference "n g R" is one value.
bool Entries(const QByteArray& t, qsizetype at, std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    entries.clear();
    if (!t.mid(at, 2).startsWith("<<"))
        return false;
    // Ends at the first ">>" found where a key should be, so the text may run on past the
    // dictionary. Keys keep their slash and entries their order.
    for (qsizetype i = Skip(t, at + 2);;) {
        if (i + 1 < t.size() && t[i] == '>' && t[i + 1] == '>')
            return true;
        if (i >= t.size() || t[i] != '/')
            return false;
        const qsizetype keyEnd = ObjectEnd(t, i, 0);
        const qsizetype valueAt = Skip(t, keyEnd);
        qsizetype valueEnd = ObjectEnd(t, valueAt, 0);
        if (valueEnd < 0)
            return false;
        // A reference: two numbers and R.
        const qsizetype second = Skip(t, valueEnd);
        // Looks two objects ahead. In "/Info 5 0 R" the value grows from "5" to "5 0 R"; in "/Size
        // 12 /Root 3 0 R" the objects after 12 are /Root and 3 with no R behind them, so the value
        // stays "12".
        const qsizetype secondEnd = ObjectEnd(t, second, 0);
        const qsizetype r = secondEnd < 0 ? -1 : Skip(t, secondEnd);
        if (r >= 0 && r < t.size() && t[r] == 'R' && (r + 1 == t.size() || Delimiter(t[r + 1])))
            valueEnd = r + 1;
        entries.push_back({t.mid(i, keyEnd - i), t.mid(valueAt, valueEnd - valueAt)});
        i = Skip(t, valueEnd);
    }
}

} // namespace

QString dxPSPdfInformationText(const QString& value)
{
    QString text = value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A whole pair is passed in one step; otherwise its low half would look unpaired on the
        // next turn and be replaced.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QByteArray dxPSPdfTextString(const QString& value)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar unit : dxPSPdfInformationText(value)) {
        // High byte first: "A" becomes 00 41.
        bytes += char(unit.unicode() >> 8);
        bytes += char(unit.unicode() & 0xFF);
    }
    return bytes;
}

// Members are filled along the way, so after false they may be half set; Set and Update count on a
// Read that returned true.
bool TdxPSPdfInformationUpdate::Read(QIODevice& source)
{
    m_size = source.size();
    const qint64 tailAt = std::max<qint64>(0, m_size - 4096);
    const QByteArray tail = ReadAt(source, tailAt, m_size - tailAt);
    // The last one is in force: a file that was updated before holds several.
    const qsizetype start = tail.lastIndexOf("startxref");
    if (start < 0)
        return false;
    qsizetype numberEnd = -1;
    if (!NumberAt(tail, Skip(tail, start + 9), m_previous, numberEnd) || m_previous <= 0 || m_previous >= m_size)
        return false;
    // The number is the file's last word (the end-of-file mark is a comment).
    if (Skip(tail, numberEnd) != tail.size())
        return false;
    // Must run before ObjectPlace, which searches the subsections gathered here.
    const qint64 trailerAt = ReadTable(source);
    if (trailerAt < 0)
        return false;
    const QByteArray trailer = ReadAt(source, trailerAt, std::min(kMostDictionaryBytes, m_size - trailerAt));
    if (!KeywordAt(trailer, 0, "trailer") || !Entries(trailer, Skip(trailer, 7), m_trailer))
        return false;
    // Strings in an encrypted file would have to be encrypted as well, and Set writes them plain.
    // /Root must be there because Update copies it into the new trailer.
    if (Value(m_trailer, "/Encrypt") || Value(m_trailer, "/XRefStm") || !Value(m_trailer, "/Root"))
        return false;
    bool ok = false;
    const QByteArray* size = Value(m_trailer, "/Size");
    m_objects = size ? size->trimmed().toInt(&ok) : 0;
    if (!ok || m_objects <= 0)
        return false;
    m_info.clear();
    if (const QByteArray* info = Value(m_trailer, "/Info")) {
        // White space is evened out first, so a reference split over lines still gives three
        // parts; a dictionary written in place of a reference is refused.
        const QList<QByteArray> ref = info->simplified().split(' ');
        if (ref.size() != 3 || ref[2] != "R")
            return false;
        m_number = ref[0].toInt(&ok);
        if (!ok || m_number <= 0 || m_number >= m_objects)
            return false;
        m_generation = ref[1].toInt(&ok);
        // Only the table startxref names is searched, so an information object listed just in an
        // earlier table ends in false.
        const qint64 place = ok ? ObjectPlace(source, m_number) : -1;
        if (place <= 0 || place >= m_size)
            return false;
        const QByteArray object = ReadAt(source, place, std::min(kMostDictionaryBytes, m_size - place));
        // Checks that the offset really leads to this object and generation before its entries are
        // taken over; those that Set does not replace are written again.
        const QByteArray opening = QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " obj";
        if (!object.startsWith(opening) || !Entries(object, Skip(object, opening.size()), m_info))
            return false;
    } else {
        // A document without information gets a dictionary of its own.
        m_number = m_objects;
        // /Size is one past the highest object number, so m_objects is the first free one.
        m_generation = 0;
    }
    return true;
}

qint64 TdxPSPdfInformationUpdate::ReadTable(QIODevice& source)
{
    m_sections.clear();
    const QByteArray keyword = ReadAt(source, m_previous, 5);
    if (!KeywordAt(keyword, 0, "xref"))
        return -1;
    qint64 at = m_previous + 4;
    // Each subsection: its first number, its count, then entries of 20 bytes.
    while (int(m_sections.size()) < kMostSections) {
        const QByteArray header = ReadAt(source, at, 64);
        const qsizetype firstAt = Skip(header, 0);
        if (KeywordAt(header, firstAt, "trailer"))
            return at + firstAt;
        TSection section;
        qsizetype firstEnd = -1, countEnd = -1;
        if (!NumberAt(header, firstAt, section.First, firstEnd) ||
            !NumberAt(header, Skip(header, firstEnd), section.Count, countEnd))
            return -1;
        // With "0 6" and a line end at 1000, the entries start at 1004 and the next header is read
        // at 1004 + 6 * 20 = 1124. The check below divides the room left instead of multiplying
        // the count, which a huge count could overflow.
        section.EntriesAt = at + Skip(header, countEnd);
        if (section.First < 0 || section.Count < 0 || section.Count > (m_size - section.EntriesAt) / 20)
            return -1;
        m_sections.push_back(section);
        at = section.EntriesAt + section.Count * 20;
    }
    return -1;
}

qint64 TdxPSPdfInformationUpdate::ObjectPlace(QIODevice& source, int number) const
{
    for (const TSection& s : m_sections) {
        if (number < s.First || number >= s.First + s.Count)
            continue;
        // An entry is ten digits of offset, a space, five of generation, a space, then n for an
        // object in use or f for a free one. Object 7 in a subsection starting at 5 is read 40
        // bytes in.
        const QByteArray entry = ReadAt(source, s.EntriesAt + (number - s.First) * 20, 20);
        bool ok = false;
        const qint64 place = entry.left(10).toLongLong(&ok);
        return ok && entry.size() == 20 && entry[17] == 'n' ? place : -1;
    }
    return -1;
}

void TdxPSPdfInformationUpdate::Set(const QByteArray& key, const QString& value)
{
    if (value.isEmpty())
        return;
    // Hexadecimal needs no escaping of parentheses or backslashes: "A" is written as <FEFF0041>.
    const QByteArray text = '<' + dxPSPdfTextString(value).toHex().toUpper() + '>';
    if (QByteArray* kept = Value(m_info, key))
        *kept = text;
    else
        m_info.push_back({key, text});
}

QByteArray TdxPSPdfInformationUpdate::Update() const
{
    QByteArray object = "\n" + QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " obj\n<<\n";
    for (const auto& [key, value] : m_info)
        object += key + ' ' + value.trimmed() + '\n';
    object += ">>\nendobj\n";
    // The object text opens with a line end, so the object itself starts one byte past the source.
    // For a source of 1000 bytes and an object text of 80, the object is at 1001 and the table at
    // 1080.
    const qint64 objectAt = m_size + 1;
    const qint64 xrefAt = m_size + object.size();
    // The padding and the space before the line end make the entry exactly 20 bytes, the fixed
    // width readers count by.
    QByteArray update = object + "xref\n" + QByteArray::number(m_number) + " 1\n"
                        + QByteArray::number(objectAt).rightJustified(10, '0') + ' '
                        + QByteArray::number(m_generation).rightJustified(5, '0') + " n \ntrailer\n<<\n";
    // These three are written anew below; a second copy would leave two values for one key.
    for (const auto& [key, value] : m_trailer)
        if (key != "/Size" && key != "/Info" && key != "/Prev")
            update += key + ' ' + value.trimmed() + '\n';
    // Replacing object 5 of 12 keeps the size at 12; a new object 12 raises it to 13.
    update += "/Size " + QByteArray::number(std::max(m_objects, m_number + 1)) + "\n/Info "
              + QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " R\n/Prev "
              + QByteArray::number(m_previous) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

// The pointer leads into the vector and holds only until an entry is added; Set adds one only when
// nothing was found.
QByteArray* TdxPSPdfInformationUpdate::Value(TEntries& entries, const QByteArray& key)
{
    for (auto& [k, v] : entries)
        if (k == key)
            return &v;
    return nullptr;
}
