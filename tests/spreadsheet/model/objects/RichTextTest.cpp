/*
 * Checks ReadRichText, which turns RTF bytes into paragraphs of formatted runs or falls back to
 * plain text, and FillDocument, which writes the result into a QTextDocument. The first test looks
 * at the text alone over well-formed, odd and broken input. The second looks at fonts, sizes,
 * colours and alignment run by run, and the third at what arrives in the document.
 */
#include "spreadsheet/model/objects/ssRichText.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

// gtest picks this overload for QString by argument-dependent lookup, so failed comparisons print
// through it.
void PrintTo(const QString& text, std::ostream* os);

namespace {

// One input and its expected reading. A null content stands for the deeply nested input built in
// the loop, and a null text means the raw content itself is expected back.
struct Case {
    const char* what;
    const char* content;
    const char* text; // paragraphs joined by line feeds
    bool plain;
};

TEST(RichTextTest, ContentReadsAsTextOrFallsBackToPlainText)
{
    const Case cases[] = {
        {"plain text", "just words\r\nsecond", "just words\nsecond", true},
        {"paragraphs", "{\\rtf1\\ansi one\\par two}", "one\ntwo", false},
        {"escapes", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d", false},
        {"code page", "{\\rtf1 caf\\'e9 \\'80}", "café €", false},
        {"unicode with fallback", "{\\rtf1 \\u233?t\\uc2\\u8364\\'80\\'80!}", "ét€!", false},
        {"negative unicode", "{\\rtf1 \\u-3827?}", "\xEF\x84\x8D", false},
        {"unicode out of range", "{\\rtf1 a\\u70000?b\\u99999999999999?c}", "abc", false},
        {"unknown words and destinations",
         "{\\rtf1{\\*\\generator Riched20;}{\\info{\\title t}}\\viewkind4\\unknownword12 x}", "x", false},
        {"font and colour tables stay out of the text",
         "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0 y}", "y", false},
        {"unclosed groups at the end", "{\\rtf1 open {\\b bold", "open bold", false},
        {"a truncated escape", "{\\rtf1 a\\'4", "a", false},
        {"nesting deeper than the limit", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        // The nested input opens one group and then MaxGroupDepth + 1 more, which passes the limit
        // and makes the reader return the whole content as plain text.
        QByteArray content = c.content ? QByteArray(c.content)
                                       : "{\\rtf1 " + QByteArray(TssRichText::MaxGroupDepth + 1, '{') + "deep";
        const TssRichText text = ReadRichText(content);
        EXPECT_EQ(text.Plain, c.plain) << c.what;
        if (c.text)
            EXPECT_EQ(text.PlainText(), QString::fromUtf8(c.text)) << c.what;
        else
            EXPECT_EQ(text.PlainText(), QString::fromLatin1(content)) << c.what;
    }
}

TEST(RichTextTest, RunsCarryTheirFormat)
{
    // Sizes are in half points, so \fs28 gives 14. One space after a control word belongs to that
    // word, so the second of two spaces becomes a run of its own. \pard resets the centring, and
    // closing the group around "gone" restores the format for " back".
    const TssRichText text = ReadRichText(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qc\\f1\\fs28 Title\\par\\pard\\f0\\fs20 plain \\b bold\\b0  \\i\\ul it\\ulnone\\i0  "
        "\\cf1 red\\cf0  {\\strike\\cf2 gone} back\\par\\qr right}");
    // Two \par words make three paragraphs, as the text after the last one counts too. The
    // assertion also guards the indexing below.
    ASSERT_EQ(text.Paragraphs.size(), 3u);
    EXPECT_EQ(text.Paragraphs[0].Align, TssRichTextParagraph::Center);
    ASSERT_EQ(text.Paragraphs[0].Runs.size(), 1u);
    EXPECT_EQ(text.Paragraphs[0].Runs[0].FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(text.Paragraphs[0].Runs[0].PointSize, 14);
    const auto& runs = text.Paragraphs[1].Runs;
    EXPECT_EQ(text.Paragraphs[1].Align, TssRichTextParagraph::Left);
    struct Expected {
        const char* text;
        bool bold, italic, underline, strike;
        // Red sits in the low byte: \red255 alone is 0x0000FF and \blue255 alone is 0xFF0000. \cf0
        // selects the empty first table entry, which reads as AutoColor.
        uint32_t color;
    };
    const Expected expected[] = {
        {"plain ", false, false, false, false, TssRichText::AutoColor},
        {"bold", true, false, false, false, TssRichText::AutoColor},
        {" ", false, false, false, false, TssRichText::AutoColor},
        {"it", false, true, true, false, TssRichText::AutoColor},
        {" ", false, false, false, false, TssRichText::AutoColor},
        {"red", false, false, false, false, 0x0000FF},
        {" ", false, false, false, false, TssRichText::AutoColor},
        {"gone", false, false, false, true, 0xFF0000},
        {" back", false, false, false, false, TssRichText::AutoColor},
    };
    // Both arrays are walked with one index, so unequal lengths have to stop the test here.
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(runs[i].Text, QString::fromLatin1(e.text)) << i;
        EXPECT_EQ(runs[i].FontName, QStringLiteral("Arial")) << i;
        EXPECT_EQ(runs[i].PointSize, 10) << i;
        EXPECT_EQ(runs[i].Bold, e.bold) << i;
        EXPECT_EQ(runs[i].Italic, e.italic) << i;
        EXPECT_EQ(runs[i].Underline, e.underline) << i;
        EXPECT_EQ(runs[i].StrikeOut, e.strike) << i;
        EXPECT_EQ(runs[i].Color, e.color) << i;
    }
    EXPECT_EQ(text.Paragraphs[2].Align, TssRichTextParagraph::Right);
}

TEST(RichTextTest, TheDocumentHoldsTheParagraphsAndFormats)
{
    // QGuiApplication keeps references to argc and argv, so they are static and outlive this
    // function.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one is created only where none exists, and
    // it stays alive after the test.
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    const TssRichText text = ReadRichText("{\\rtf1{\\colortbl ;\\red0\\green128\\blue0;}\\qc\\b Head\\b0\\par\\cf1 body}");
    QTextDocument document;
    text.FillDocument(document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Head\nbody"));
    ASSERT_EQ(document.blockCount(), 2);
    const QTextBlock head = document.firstBlock();
    EXPECT_EQ(head.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(head.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    const QTextBlock body = head.next();
    EXPECT_EQ(body.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
}

} // namespace
