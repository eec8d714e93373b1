/*
 * Turns the stored bytes of a comment into paragraphs of formatted runs and fills a QTextDocument
 * from them. ReadRichText picks the way: content that starts like RTF goes through a one-pass
 * reader, and other content, or RTF the reader gives up on, becomes unformatted paragraphs. The
 * reader keeps the format and destination of the open group in a state that is stacked at an
 * opening brace and restored at the closing one. Font and colour tables must come before the text
 * that uses them, since a run takes its font name and colour when its characters are read.
 */
#include "spreadsheet/model/objects/ssRichText.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Windows-1252 for the bytes 0x80..0x9F; the others are Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Maps the byte of a hex escape to its character: 0x80 takes entry 0 of the table and 0x9F entry
// 31, while 0xE9 lies outside it and stays U+00E9.
QChar Cp1252(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TDestination : uint8_t { Text, FontTable, ColorTable, Skip };

// Copied onto the stack at an opening brace and restored at the closing one, so a change of format
// or destination lasts until its group ends, and an inner group starts with what the outer one
// had.
struct TGroupState {
    TDestination Destination = TDestination::Text;
    int Font = -1;
    int HalfPoints = 0;
    int ColorIndex = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int UnicodeSkip = 1;
    int FontBeingNamed = -1; // inside the font table
};

class TRtfReader {
public:
    explicit TRtfReader(const QByteArray& content) : m_in(content) {}
    bool Read(TssRichText& out);

private:
    bool ControlWord(const QByteArray& word, bool hasParam, int64_t param);
    void ControlSymbol(char symbol);
    void Emit(QChar c);
    void EndParagraph();
    void EndColor();
    TssRichTextRun CurrentFormat() const;

    const QByteArray& m_in;
    int m_pos = 0;
    std::vector<TGroupState> m_stack;
    TGroupState m_state;
    // Fallback characters still to drop after a Unicode escape. It is not part of the group state,
    // so braces leave it alone.
    int m_pendingSkip = 0;
    bool m_ignorableNext = false;
    std::map<int, QString> m_fonts;
    std::vector<uint32_t> m_colors;
    // -1 marks a component not given since the last entry, which keeps an empty entry apart from a
    // black one.
    int m_red = -1, m_green = -1, m_blue = -1;
    TssRichTextParagraph m_paragraph;
    TssRichText* m_out = nullptr;
};

TssRichTextRun TRtfReader::CurrentFormat() const
{
    TssRichTextRun run;
    auto font = m_fonts.find(m_state.Font);
    if (font != m_fonts.end())
        run.FontName = font->second;
    // RTF sizes count half points: 21 becomes 10.5, and 0 stays 0, the default size.
    run.PointSize = m_state.HalfPoints / 2.0;
    run.Bold = m_state.Bold;
    run.Italic = m_state.Italic;
    run.Underline = m_state.Underline;
    run.StrikeOut = m_state.StrikeOut;
    // Index 0 and indexes past the table leave the run with the automatic colour.
    if (m_state.ColorIndex > 0 && size_t(m_state.ColorIndex) < m_colors.size())
        run.Color = m_colors[size_t(m_state.ColorIndex)];
    return run;
}

void TRtfReader::Emit(QChar c)
{
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    switch (m_state.Destination) {
    case TDestination::Skip:
    case TDestination::ColorTable:
        return;
    case TDestination::FontTable:
        if (c == u';')
            m_state.FontBeingNamed = -1;
        else if (m_state.FontBeingNamed >= 0)
            m_fonts[m_state.FontBeingNamed].append(c);
        return;
    case TDestination::Text:
        break;
    }
    TssRichTextRun format = CurrentFormat();
    // The last run grows while the format is unchanged, so a run is made per change of format and
    // not per character.
    if (m_paragraph.Runs.empty() || !m_paragraph.Runs.back().SameFormat(format)) {
        m_paragraph.Runs.push_back(std::move(format));
    }
    m_paragraph.Runs.back().Text.append(c);
}

void TRtfReader::EndParagraph()
{
    if (m_state.Destination != TDestination::Text)
        return;
    m_out->Paragraphs.push_back(std::move(m_paragraph));
    // The alignment carries over to the next paragraph until pard or another alignment word
    // changes it, while the runs start empty.
    const auto align = m_out->Paragraphs.back().Align;
    m_paragraph = TssRichTextParagraph{};
    m_paragraph.Align = align;
}

void TRtfReader::EndColor()
{
    // An entry with no component is the automatic colour, as is usual for index 0. Otherwise
    // missing components count as 0: red 255 with green 128 gives 255 + 128 * 256 = 33023.
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.push_back(TssRichText::AutoColor);
    else
        m_colors.push_back(uint32_t(std::max(m_red, 0)) | uint32_t(std::max(m_green, 0)) << 8
                           | uint32_t(std::max(m_blue, 0)) << 16);
    m_red = m_green = m_blue = -1;
}

bool TRtfReader::ControlWord(const QByteArray& word, bool hasParam, int64_t param)
{
    // A word without a number counts as 1, so b alone turns bold on and b0 turns it off. The clamp
    // keeps a ten-digit parameter within int.
    const int n = hasParam ? int(std::clamp<int64_t>(param, -2000000000, 2000000000)) : 1;
    auto is = [&word](const char* name) { return word == name; };
    // The word after the asterisk symbol names an optional destination. None of them is read, so
    // the rest of the group is skipped, even for a word handled below.
    if (m_ignorableNext) {
        m_ignorableNext = false;
        m_state.Destination = TDestination::Skip;
        return true;
    }
    if (is("fonttbl")) {
        m_state.Destination = TDestination::FontTable;
    } else if (is("colortbl")) {
        m_state.Destination = TDestination::ColorTable;
    } else if (is("stylesheet") || is("info") || is("pict") || is("object") || is("header") || is("footer")
               || is("fldinst") || is("themedata") || is("listtable") || is("listoverridetable")) {
        m_state.Destination = TDestination::Skip;
    } else if (is("red") || is("green") || is("blue")) {
        if (m_state.Destination == TDestination::ColorTable)
            (is("red") ? m_red : is("green") ? m_green : m_blue) = std::clamp(n, 0, 255);
    } else if (is("f")) {
        if (m_state.Destination == TDestination::FontTable) {
            m_state.FontBeingNamed = n;
            m_fonts[n].clear();
        } else {
            m_state.Font = n;
        }
    } else if (is("fs")) {
        m_state.HalfPoints = std::clamp(n, 0, 3276);
    } else if (is("cf")) {
        m_state.ColorIndex = std::max(n, 0);
    } else if (is("b")) {
        m_state.Bold = n != 0;
    } else if (is("i")) {
        m_state.Italic = n != 0;
    } else if (is("ul")) {
        m_state.Underline = n != 0;
    } else if (is("ulnone")) {
        m_state.Underline = false;
    } else if (is("strike")) {
        m_state.StrikeOut = n != 0;
    } else if (is("plain")) {
        m_state.Bold = m_state.Italic = m_state.Underline = m_state.StrikeOut = false;
        m_state.HalfPoints = 0;
        m_state.ColorIndex = 0;
        m_state.Font = -1;
    } else if (is("par")) {
        EndParagraph();
    } else if (is("line")) {
        Emit(QChar::LineSeparator);
    } else if (is("tab")) {
        Emit(u'\t');
    } else if (is("pard")) {
        m_paragraph.Align = TssRichTextParagraph::Left;
    } else if (is("ql") || is("qc") || is("qr") || is("qj")) {
        m_paragraph.Align = is("qc")   ? TssRichTextParagraph::Center
                            : is("qr") ? TssRichTextParagraph::Right
                            : is("qj") ? TssRichTextParagraph::Justify
                                       : TssRichTextParagraph::Left;
    } else if (is("uc")) {
        m_state.UnicodeSkip = std::clamp(n, 0, 8);
    } else if (is("u")) {
        // A signed 16-bit code unit; anything else is not a character.
        const int unit = n < 0 ? n + 65536 : n;
        // Negative values stand for the upper half of the range: -4064 is 65536 - 4064 = 61472.
        // Without a number n would be 1, hence the hasParam test. A character beyond 0xFFFF comes
        // as two escapes, one for each surrogate.
        if (hasParam && unit > 0 && unit <= 0xFFFF)
            Emit(QChar(char16_t(unit)));
        // Set only after Emit, which would otherwise drop the character itself as its own
        // fallback.
        m_pendingSkip = m_state.UnicodeSkip;
    } else if (is("rtf") || is("ansi") || is("deff") || is("ansicpg")) {
        // nothing to keep
    }
    // Unknown words are skipped, as the format asks of readers.
    return true;
}

void TRtfReader::ControlSymbol(char symbol)
{
    switch (symbol) {
    case '\\': case '{': case '}':
        Emit(QChar(symbol));
        break;
    case '~':
        Emit(QChar(0x00A0));
        break;
    case '_':
        Emit(QChar(0x2011));
        break;
    case '*':
        m_ignorableNext = true;
        break;
    case '\n': case '\r':
        EndParagraph();
        break;
    default:
        break;
    }
}

bool TRtfReader::Read(TssRichText& out)
{
    m_out = &out;
    const int size = int(m_in.size());
    bool started = false;
    while (m_pos < size) {
        const char c = m_in[m_pos++];
        if (c == '{') {
            // The limit bounds the stack. Returning false makes ReadRichText show the whole
            // content as plain text.
            if (int(m_stack.size()) >= TssRichText::MaxGroupDepth)
                return false;
            m_stack.push_back(m_state);
            started = true;
        } else if (c == '}') {
            if (m_stack.empty())
                return false;
            // The last colour may lack its semicolon, so it is stored when the table's group
            // closes, before the outer state comes back. After a semicolon the components are all
            // -1 and nothing is added.
            if (m_state.Destination == TDestination::ColorTable && m_stack.back().Destination != TDestination::ColorTable
                && (m_red >= 0 || m_green >= 0 || m_blue >= 0))
                EndColor();
            m_state = m_stack.back();
            m_stack.pop_back();
            m_ignorableNext = false;
            if (m_stack.empty())
                break; // the document's group is closed: what follows is not part of it
        } else if (c == '\\') {
            if (m_pos >= size)
                break;
            const char next = m_in[m_pos];
            if (std::isalpha(static_cast<unsigned char>(next))) {
                const int start = m_pos;
                while (m_pos < size && m_pos - start < 32 && std::isalpha(static_cast<unsigned char>(m_in[m_pos])))
                    ++m_pos;
                const QByteArray word = m_in.mid(start, m_pos - start);
                bool negative = false;
                if (m_pos < size && m_in[m_pos] == '-') {
                    negative = true;
                    ++m_pos;
                }
                int64_t param = 0;
                int digits = 0;
                while (m_pos < size && std::isdigit(static_cast<unsigned char>(m_in[m_pos]))) {
                    // Ten digits at most enter the sum, which keeps it far inside int64_t. Further
                    // digits are passed over so that they do not show up as text.
                    if (digits < 10)
                        param = param * 10 + (m_in[m_pos] - '0');
                    ++digits;
                    ++m_pos;
                }
                // One space after the word belongs to it; a second one is text.
                if (m_pos < size && m_in[m_pos] == ' ')
                    ++m_pos;
                ControlWord(word, digits > 0, negative ? -param : param);
            } else if (next == '\'') {
                ++m_pos;
                const int hi = m_pos < size ? HexDigit(m_in[m_pos]) : -1;
                const int lo = m_pos + 1 < size ? HexDigit(m_in[m_pos + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    m_pos += 2;
                    Emit(Cp1252(uint8_t(hi * 16 + lo)));
                } else if (hi >= 0) {
                    ++m_pos; // half a character: dropped
                }
            } else {
                ++m_pos;
                ControlSymbol(next);
            }
        } else if (c == ';' && m_state.Destination == TDestination::ColorTable) {
            EndColor();
        } else if (c != '\r' && c != '\n' && c != '\0') {
            Emit(QChar(uint8_t(c)));
        }
    }
    // Content that ends with groups still open is accepted; this test fails only when no group was
    // ever opened.
    if (!started)
        return false;
    // Text after the last par still has to be stored, while a closing par adds no empty paragraph
    // behind it. An empty document gets one paragraph, so a successful read gives at least one.
    if (!m_paragraph.Runs.empty() || out.Paragraphs.empty())
        out.Paragraphs.push_back(std::move(m_paragraph));
    return true;
}

// Makes one paragraph per line, with at most one run in the default format. A blank line keeps a
// paragraph without runs, so the number of lines survives, and carriage returns go so that both
// kinds of line ending read alike.
TssRichText PlainRichText(const QByteArray& content)
{
    TssRichText text;
    text.Plain = true;
    for (const QString& line : QString::fromUtf8(content).split(u'\n')) {
        TssRichTextParagraph paragraph;
        QString clean = line;
        clean.remove(u'\r');
        if (!clean.isEmpty()) {
            TssRichTextRun run;
            run.Text = clean;
            paragraph.Runs.push_back(std::move(run));
        }
        text.Paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

} // namespace

bool TssRichTextRun::SameFormat(const TssRichTextRun& other) const
{
    return FontName == other.FontName && PointSize == other.PointSize && Bold == other.Bold
        && Italic == other.Italic && Underline == other.Underline && StrikeOut == other.StrikeOut
        && Color == other.Color;
}

QString TssRichText::PlainText() const
{
    QStringList lines;
    for (const TssRichTextParagraph& paragraph : Paragraphs) {
        QString line;
        for (const TssRichTextRun& run : paragraph.Runs)
            line += run.Text;
        lines << line;
    }
    return lines.join(u'\n');
}

void TssRichText::FillDocument(QTextDocument& document) const
{
    document.clear();
    QTextCursor cursor(&document);
    bool first = true;
    for (const TssRichTextParagraph& paragraph : Paragraphs) {
        QTextBlockFormat block;
        static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        // The array follows the order of the Alignment values, 0 to 3, which index it.
        block.setAlignment(kAlign[paragraph.Align]);
        // A cleared document already has one block, so the first paragraph formats that one;
        // inserting another would leave an empty line on top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const TssRichTextRun& run : paragraph.Runs) {
            QTextCharFormat format;
            if (!run.FontName.isEmpty())
                format.setFontFamilies({run.FontName});
            if (run.PointSize > 0)
                format.setFontPointSize(run.PointSize);
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.Italic);
            format.setFontUnderline(run.Underline);
            format.setFontStrikeOut(run.StrikeOut);
            if (run.Color != AutoColor)
                format.setForeground(QColor(int(run.Color & 0xFF), int((run.Color >> 8) & 0xFF),
                                            int((run.Color >> 16) & 0xFF)));
            cursor.insertText(run.Text, format);
        }
    }
}

TssRichText ReadRichText(const QByteArray& content)
{
    const QByteArray trimmed = content.trimmed();
    if (!trimmed.startsWith("{\\rtf"))
        return PlainRichText(content);
    TssRichText text;
    TRtfReader reader(trimmed);
    // A failed read may have filled part of the text, so that result is dropped and the untrimmed
    // content is read again as plain lines.
    if (!reader.Read(text))
        return PlainRichText(content);
    return text;
}
