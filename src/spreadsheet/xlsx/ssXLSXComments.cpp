/*
 * Writes the comments of one sheet as two parts that must agree: an XML list of formatted texts
 * and a VML drawing of their boxes. TssXLSXCommentsPart::Write collects the comments, then walks
 * them once, taking the runs of each text from the TssXLSXCommentRuns cache and adding a shape to
 * the TvmlCommentWriter in the same step, so both parts list the comments in the same order. The
 * cache belongs to the caller and can be shared between sheets, so a text that occurs again is not
 * parsed again.
 */
#include "spreadsheet/xlsx/ssXLSXComments.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssRichText.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// What a comment's text is drawn in where its rich text names nothing.
const QString kDefaultFont = QStringLiteral("Tahoma");
constexpr int kDefaultSize = 8;

// The colour holds red in its low byte while the text wants red first, so the bytes come out in
// reverse: 0x804020 gives "204080". Bits above the third byte are dropped.
QString Hex6(std::uint32_t color)
{
    return QStringLiteral("%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Points as the en-US settings print them.
QString Points(int pixels)
{
    return QString::number(PixelsToPoints(pixels), 'g', 15);
}

// Fills the gaps of a rich-text run with the defaults: no font name gives kDefaultFont, a size of
// zero or less gives kDefaultSize, and the automatic colour becomes 0, which is black. Fractional
// sizes are rounded, halves upwards, so 9.5 points become 10.
TssXLSXCommentRun RunOf(const TssRichTextRun& r, TssXLSXCommentRun::Alignment align)
{
    TssXLSXCommentRun run;
    run.Text = r.Text;
    run.FontName = r.FontName.isEmpty() ? kDefaultFont : r.FontName;
    run.Size = r.PointSize > 0 ? int(std::lround(r.PointSize)) : kDefaultSize;
    run.Color = r.Color == TssRichText::AutoColor ? 0 : r.Color;
    run.Styles = std::uint8_t((r.Bold ? TssXLSXCommentRun::Bold : 0) | (r.Italic ? TssXLSXCommentRun::Italic : 0) |
                              (r.Underline ? TssXLSXCommentRun::Underline : 0) |
                              (r.StrikeOut ? TssXLSXCommentRun::StrikeOut : 0));
    run.Align = align;
    return run;
}

// Align is left out of the comparison because the runs of one comment are all given the same
// alignment.
bool SameFormat(const TssXLSXCommentRun& a, const TssXLSXCommentRun& b)
{
    return a.FontName == b.FontName && a.Color == b.Color && a.Size == b.Size && a.Styles == b.Styles &&
           a.Charset == b.Charset;
}

} // namespace

// The returned reference stays valid while later texts are added, because inserting into a
// std::map does not move its entries. It lasts as long as this cache does.
const std::vector<TssXLSXCommentRun>& TssXLSXCommentRuns::Get(const QByteArray& content)
{
    const auto known = m_cache.find(content);
    if (known != m_cache.end())
        return known->second;
    std::vector<TssXLSXCommentRun> runs;
    const TssRichText rich = ReadRichText(content);
    // A content without plain text skips the parsing, and its empty list of runs is cached like
    // any other result.
    if (!rich.PlainText().isEmpty()) {
        TssXLSXCommentRun::Alignment align = TssXLSXCommentRun::Left;
        if (!rich.Paragraphs.empty()) {
            switch (rich.Paragraphs.front().Align) {
            case TssRichTextParagraph::Center: align = TssXLSXCommentRun::Center; break;
            case TssRichTextParagraph::Right: align = TssXLSXCommentRun::Right; break;
            default: break;
            }
        }
        bool firstParagraph = true;
        for (const TssRichTextParagraph& paragraph : rich.Paragraphs) {
            // A line break takes the format of the text before it.
            if (!firstParagraph) {
                // A break can come before any text, when the first paragraph is empty. A run in
                // the default format is then made to hold it, so an empty paragraph followed by a
                // bold "A" gives two runs: the line break, then "A".
                if (runs.empty())
                    runs.push_back(RunOf(TssRichTextRun{}, align));
                runs.back().Text += u'\n';
            }
            firstParagraph = false;
            for (const TssRichTextRun& r : paragraph.Runs) {
                if (r.Text.isEmpty())
                    continue;
                TssXLSXCommentRun run = RunOf(r, align);
                // Neighbouring runs of equal format are joined, also across paragraphs, since the
                // line break was already appended to the last run.
                if (!runs.empty() && SameFormat(runs.back(), run))
                    runs.back().Text += run.Text;
                else
                    runs.push_back(std::move(run));
            }
        }
    }
    return m_cache.emplace(content, std::move(runs)).first->second;
}

// ---------------------------------------------------------------- VML

TvmlCommentWriter::TvmlCommentWriter()
{
    // Opens the root element, which stays open until Finish, and defines the shape type
    // "_x0000_t202" that each shape from AddShape refers to by its id.
    Line(QStringLiteral("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"));
    Line(QStringLiteral("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"));
    Line(QStringLiteral("<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
                        "path=\"m,l,21600r21600,l21600,xe\">"));
    Line(QStringLiteral("<v:stroke joinstyle=\"miter\"/>"));
    Line(QStringLiteral("<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>"));
    Line(QStringLiteral("</v:shapetype>"));
}

void TvmlCommentWriter::Line(const QString& text)
{
    QByteArray line;
    line.reserve(text.size() + 2);
    // Each UTF-16 unit outside ASCII becomes a question mark, so a character made of a surrogate
    // pair gives two. The lines hold markup, numbers and fixed words; the comment's own text does
    // not pass through here.
    for (const QChar c : text)
        line += c.unicode() < 128 ? char(c.unicode()) : '?';
    m_output += line + "\r\n";
}

void TvmlCommentWriter::AddShape(int shapeId, const TssPoint& cell, TssXLSXCommentRun::Alignment alignment,
                                 const TssComment& comment)
{
    const TRect& box = comment.Box;
    const QString fill = Hex6(comment.FillColor);
    // The order follows the Alignment enum, where Right is 1 and Center is 2. A value beyond
    // Center falls back to "left".
    static const char* const kAlign[] = {"left", "right", "center"};
    const QString align = QString::fromLatin1(kAlign[alignment <= TssXLSXCommentRun::Center ? alignment : 0]);
    const bool defaultInsets = comment.HasDefaultInsets();
    const TRect& in = comment.Insets;
    const QString insetMode = defaultInsets ? QStringLiteral("o:insetmode=\"auto\"") : QString();
    // Default insets are expressed by the automatic inset mode on the shape, own insets by the
    // attribute on the text box; one of the two strings is always empty.
    const QString inset = defaultInsets ? QString()
                                        : QStringLiteral("inset=\"%1pt,%2pt,%3pt,%4pt\"")
                                              .arg(Points(in.Left), Points(in.Top), Points(in.Right), Points(in.Bottom));
    // Full opacity writes no attribute; below that the byte becomes a fraction, so 128 gives
    // 0.501960784313725. Clamping first keeps the fraction between 0 and 1.
    const int opacity = std::clamp(comment.Opacity, 0, 255);
    const QString opacityText =
        opacity == 255 ? QString() : QStringLiteral("opacity=\"%1\"").arg(QString::number(opacity / 255.0, 'g', 15));
    Line(QStringLiteral("<v:shape id=\"_x0000_s%1\" type=\"#_x0000_t202\" style='position:absolute;").arg(shapeId));
    // The box is held as edges in pixels while VML wants a position and a size in points. A box
    // whose right or bottom edge lies before its left or top one gets a size of 0 instead of a
    // negative one.
    Line(QStringLiteral("margin-left:%1pt;margin-top:%2pt;width:%3pt;height:%4pt;z-index:3;")
             .arg(Points(box.Left), Points(box.Top), Points(std::max(0, box.Right - box.Left)),
                  Points(std::max(0, box.Bottom - box.Top))));
    Line(QStringLiteral("mso-wrap-style:tight;visibility:hidden' fillcolor=\"#%1\" %2>").arg(fill, insetMode));
    Line(QStringLiteral("<v:fill %1 color2=\"#%2\"/>").arg(opacityText, fill));
    Line(QStringLiteral("<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"));
    Line(QStringLiteral("<v:path o:connecttype=\"none\"/>"));
    Line(QStringLiteral("<v:textbox style='mso-direction-alt:auto' %1>").arg(inset));
    Line(QStringLiteral(" <div style='text-align:%1'></div>").arg(align));
    Line(QStringLiteral("</v:textbox>"));
    Line(QStringLiteral("<x:ClientData ObjectType=\"Note\">"));
    Line(QStringLiteral(" <x:MoveWithCells/>"));
    Line(QStringLiteral(" <x:SizeWithCells/>"));
    Line(QStringLiteral(" <x:AutoFill>False</x:AutoFill>"));
    if (alignment != TssXLSXCommentRun::Left)
        Line(QStringLiteral("<x:TextHAlign>%1</x:TextHAlign>").arg(align));
    // The cell is 1-based and the VML anchor counts from 0, so the comment of B3 gets row 2 and
    // column 1.
    Line(QStringLiteral(" <x:Row>%1</x:Row>").arg(cell.GetRow() - 1));
    Line(QStringLiteral(" <x:Column>%1</x:Column>").arg(cell.GetCol() - 1));
    Line(QStringLiteral("</x:ClientData>"));
    Line(QStringLiteral("</v:shape>"));
}

// The exchange leaves the buffer empty, and the opening lines come only from the constructor, so a
// writer serves for one drawing.
QByteArray TvmlCommentWriter::Finish()
{
    Line(QStringLiteral("</xml>"));
    return std::exchange(m_output, QByteArray());
}

// ---------------------------------------------------------------- the part

TssXLSXCommentsPart::TssXLSXCommentsPart(TssXLSXCommentRuns& runs, TssSheet& sheet, int number)
    : m_runs(runs), m_sheet(sheet), m_number(number)
{
}

bool TssXLSXCommentsPart::Write(TssXLSXPackage& package)
{
    std::vector<std::pair<TssPoint, TssComment*>> comments;
    TssCommentStorage& storage = m_sheet.Cells().Comments();
    storage.BeginIterate();
    TssPoint p;
    TssComment* comment = nullptr;
    // The comments are gathered before anything is written, so an empty sheet can return early and
    // the storage's iteration is ended before the parts are built.
    while (storage.HasNext(p, comment))
        if (comment)
            comments.emplace_back(p, comment);
    storage.EndIterate();
    if (comments.empty())
        return false;
    TvmlCommentWriter vml;
    // Shape ids rise by one per comment and start anew for each sheet: the first comment is
    // "_x0000_s1025", the second "_x0000_s1026".
    int shapeId = 1025;
    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("comments"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.StartElement(QStringLiteral("authors"));
        // There is a single author, so the authorId of each comment below is index 0 into this
        // list.
        xml.AddTextElement(QStringLiteral("author"), QStringLiteral("HX"));
        xml.EndElement();
        xml.StartElement(QStringLiteral("commentList"));
        for (const auto& [cell, note] : comments) {
            xml.StartElement(QStringLiteral("comment"));
            xml.AddAttribute(QStringLiteral("ref"), CellRefToStr(cell.GetCol(), cell.GetRow(), false, false));
            xml.AddAttribute(QStringLiteral("authorId"), QStringLiteral("0"));
            const std::vector<TssXLSXCommentRun>& runs = m_runs.Get(note->Content);
            xml.StartElement(QStringLiteral("text"));
            for (const TssXLSXCommentRun& run : runs) {
                xml.StartElement(QStringLiteral("r"));
                xml.StartElement(QStringLiteral("rPr"));
                if (run.Styles & TssXLSXCommentRun::Bold)
                    xml.AddEmptyElement(QStringLiteral("b"));
                if (run.Styles & TssXLSXCommentRun::Italic)
                    xml.AddEmptyElement(QStringLiteral("i"));
                if (run.Styles & TssXLSXCommentRun::StrikeOut)
                    xml.AddEmptyElement(QStringLiteral("strike"));
                if (run.Styles & TssXLSXCommentRun::Underline)
                    xml.AddEmptyElement(QStringLiteral("u"));
                xml.AddIntAttributeElement(QStringLiteral("sz"), QStringLiteral("val"), run.Size);
                // Readers take the first byte of "rgb" as alpha: an opaque colour.
                xml.AddAttributeElement(QStringLiteral("color"), QStringLiteral("rgb"),
                                        QStringLiteral("FF") + Hex6(run.Color));
                xml.AddAttributeElement(QStringLiteral("rFont"), QStringLiteral("val"), run.FontName);
                xml.AddIntAttributeElement(QStringLiteral("charset"), QStringLiteral("val"), run.Charset);
                xml.EndElement();
                xml.StartElement(QStringLiteral("t"));
                // Without this attribute a reader may drop leading and trailing blanks, and the
                // line breaks held inside the runs.
                xml.AddAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                xml.AddText(run.Text);
                xml.EndElement();
                xml.EndElement();
            }
            xml.EndElement();
            xml.EndElement();
            // The box takes its alignment from the first run, as the runs share it; a comment
            // without runs has none to ask and is aligned left.
            vml.AddShape(shapeId++, cell, runs.empty() ? TssXLSXCommentRun::Left : runs.front().Align, *note);
        }
        xml.EndElement();
        xml.EndElement();
    });
    package.AddPart(QStringLiteral("xl/comments%1.xml").arg(m_number), bytes,
                    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"));
    package.AddPart(QStringLiteral("xl/drawings/vmlDrawing%1.vml").arg(m_number), vml.Finish());
    return true;
}
