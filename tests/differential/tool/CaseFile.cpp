/*
 * Parses a case file in one pass over its lines, carrying only the current section and whether a
 * data block is open. Lines of a data block go through the address and literal readers into a map
 * of cells; other lines that are not blank, comments, attributes or directives become cases. The
 * readers share a cursor convention: they start at the given position and move it past what they
 * read only on success.
 */
#include "CaseFile.h"

#include <QFile>

namespace {

// Columns A to ZZZ and a million rows are more than any case file needs and
// keep the arithmetic far from overflow.
constexpr int MaxColumn = 18277;
constexpr int MaxRow = 1048576;

// Serves two ends: it extends an error name, and it shows that a word or address runs on, so that
// "TRUEX" is not TRUE.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

bool ReadNumber(const QString& text, int& pos, double& x)
{
    int end = pos;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
    const int digitsStart = end;
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.')) ++end;
    if (end == digitsStart) return false;
    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        int e = end + 1;
        if (e < text.size() && (text[e] == u'-' || text[e] == u'+')) ++e;
        const int expStart = e;
        while (e < text.size() && text[e].isDigit()) ++e;
        // The exponent counts only if it has digits: "1e5" is read whole, but "1e+" stops after
        // the 1.
        if (e > expStart) end = e;
    }
    bool ok = false;
    x = text.mid(pos, end - pos).toDouble(&ok);
    if (!ok) return false;
    pos = end;
    return true;
}

// Expects pos on the opening quote. On failure pos stays put, though out holds what was read so
// far.
bool ReadQuoted(const QString& text, int& pos, QString& out)
{
    out.clear();
    int i = pos + 1;
    while (i < text.size()) {
        if (text[i] != u'"') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            out += u'"';
            i += 2;
            continue;
        }
        pos = i + 1;
        return true;
    }
    return false; // unterminated
}

} // namespace

// The first character picks the kind. Leading blanks are not skipped, and text after the literal
// is left for the caller to judge.
bool ReadCaseLiteral(const QString& text, int& pos, TCaseLiteral& literal)
{
    if (pos >= text.size()) return false;
    const QChar c = text[pos];
    if (c == u'"') {
        literal.Type = TCaseLiteral::Kind::Text;
        return ReadQuoted(text, pos, literal.Text);
    }
    if (c == u'#') {
        int end = pos + 1;
        while (end < text.size() && (IsWordChar(text[end]) || text[end] == u'/' || text[end] == u'!' ||
                                     text[end] == u'?'))
            ++end;
        literal.Type = TCaseLiteral::Kind::Error;
        // The name is not checked here; CaseLiteralValue gives null for one the engine does not
        // know.
        literal.Text = text.mid(pos, end - pos);
        pos = end;
        return true;
    }
    if (c.isDigit() || c == u'.' || c == u'-' || c == u'+') {
        literal.Type = TCaseLiteral::Kind::Number;
        return ReadNumber(text, pos, literal.Number);
    }
    for (const char* word : {"TRUE", "FALSE"}) {
        const QString w = QString::fromLatin1(word);
        const int end = pos + static_cast<int>(w.size());
        if (text.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) continue;
        if (end < text.size() && IsWordChar(text[end])) continue;
        literal.Type = TCaseLiteral::Kind::Boolean;
        literal.Boolean = w == QLatin1String("TRUE");
        pos = end;
        return true;
    }
    return false;
}

bool ReadCellAddress(const QString& text, int& pos, int& col, int& row)
{
    int i = pos;
    if (i < text.size() && text[i] == u'$') ++i;
    int c = 0;
    const int letters = i;
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128 && c <= MaxColumn) {
        // Letters are digits from 1 to 26, so "AB" gives 1 * 26 + 2 = 28, stored as column 27 once
        // made zero-based.
        c = c * 26 + (text[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    if (i == letters || c > MaxColumn) return false;
    if (i < text.size() && text[i] == u'$') ++i;
    int r = 0;
    const int digits = i;
    while (i < text.size() && text[i].isDigit() && r <= MaxRow) {
        r = r * 10 + text[i].digitValue();
        ++i;
    }
    if (i == digits || r < 1 || r > MaxRow) return false;
    // Refuses an address that runs into more word characters, such as "B2x".
    if (i < text.size() && IsWordChar(text[i])) return false;
    col = c - 1;
    row = r - 1;
    pos = i;
    return true;
}

void TCaseFile::ParseDataLine(const QString& line, int lineNo)
{
    int pos = 0;
    int col = 0;
    int row = 0;
    const auto fail = [lineNo](const char* what) {
        throw ECaseFileError("line " + std::to_string(lineNo) + ": " + what);
    };
    if (!ReadCellAddress(line, pos, col, row)) fail("a data line starts with a cell address such as B2");
    if (pos >= line.size() || line[pos] != u':') fail("a data line reads \"B2: <value>\"");
    if (col > LastDataColumn) fail("data cells lie in columns A to H");
    const QString rest = line.mid(pos + 1).trimmed();
    TCaseLiteral literal;
    int litPos = 0;
    // With nothing after the colon the literal stays Empty and the cell is still stored. The
    // position test refuses trailing text, as in "5 6".
    if (!rest.isEmpty() && (!ReadCaseLiteral(rest, litPos, literal) || litPos != rest.size()))
        fail("a data value is a number, a quoted text, TRUE, FALSE, an error name or nothing");
    // emplace leaves an existing entry alone and reports false, which exposes a duplicate.
    if (!m_cells.emplace(std::make_pair(row, col), literal).second) fail("this cell is given twice");
}

TCaseFile TCaseFile::Parse(const QString& text)
{
    TCaseFile file;
    const QStringList lines = text.split(u'\n');
    bool inData = false;
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        const int lineNo = i + 1;
        if (line.trimmed().isEmpty()) continue;
        // Must come before the single "#" test, which would drop headings as comments.
        if (line.startsWith(QLatin1String("##"))) {
            section = line.mid(2).trimmed();
            continue;
        }
        if (line.startsWith(u'#')) continue;
        // The blank-line test above guarantees a first character. Indented directives are skipped
        // here too.
        if (line[0].isSpace()) continue; // a case attribute: the driver reads those
        if (line.trimmed() == QLatin1String("@data")) {
            inData = true;
            continue;
        }
        if (line.trimmed() == QLatin1String("@cases")) {
            inData = false;
            continue;
        }
        if (line.startsWith(u'@'))
            throw ECaseFileError("line " + std::to_string(lineNo) + ": unknown directive");
        if (inData) {
            file.ParseDataLine(line, lineNo);
            continue;
        }
        TCase c;
        c.Line = lineNo;
        // Taken before the push, so the first case gets 1.
        c.Index = static_cast<int>(file.m_cases.size()) + 1;
        c.Section = section;
        c.Formula = line.startsWith(u'=') ? line.mid(1) : line;
        file.m_cases.push_back(c);
    }
    return file;
}

TCaseFile TCaseFile::Load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw ECaseFileError("cannot read " + path.toStdString());
    // The file is opened without text translation; Parse removes the carriage returns itself.
    return Parse(QString::fromUtf8(f.readAll()));
}

// Takes column first, while the map key has row first. The pointer refers into this object's map
// and must not outlive it.
const TCaseLiteral* TCaseFile::Cell(int col, int row) const
{
    const auto it = m_cells.find(std::make_pair(row, col));
    return it == m_cells.end() ? nullptr : &it->second;
}
