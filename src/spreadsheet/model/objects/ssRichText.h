#pragma once
// The rich text of cell comments: a small reader of the RTF that comments
// are stored in (font and colour tables, bold, italic, underline, strike-out,
// sizes, fonts, colours, paragraphs and their alignment, Unicode and code-page
// characters), giving paragraphs of formatted runs and a QTextDocument. The
// comment pop-up draws the document; the XLSX comment part writes the runs.
// Content it cannot read is shown as plain text, never refused.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QTextDocument;

struct TssRichTextRun {
    QString Text;
    QString FontName;   // empty: the document's default font
    double PointSize = 0; // 0: the default size
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // Red in the low byte; TssRichText::AutoColor for the default colour.
    uint32_t Color = 0x1FFFFFFF;

    bool SameFormat(const TssRichTextRun& other) const;
};

struct TssRichTextParagraph {
    enum Alignment : uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
    Alignment Align = Left;
    std::vector<TssRichTextRun> Runs;
};

struct TssRichText {
    static constexpr uint32_t AutoColor = 0x1FFFFFFF;
    // Groups nest no deeper than this; deeper content is not read as RTF.
    static constexpr int MaxGroupDepth = 64;

    std::vector<TssRichTextParagraph> Paragraphs;
    // The content was not readable RTF and is shown as it is.
    bool Plain = false;

    // The paragraphs' texts joined by line feeds.
    QString PlainText() const;
    // The paragraphs into `document` (emptied first), with `defaultFont`'s
    // family and size where a run names none.
    void FillDocument(QTextDocument& document) const;
};

TssRichText ReadRichText(const QByteArray& content);
