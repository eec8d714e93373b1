#pragma once
// The comments of a sheet: the comments part ("xl/commentsN.xml") with the
// formatted runs of each text, and the VML drawing
// ("xl/drawings/vmlDrawingN.vml") that places and styles their boxes.

#include "spreadsheet/model/geometry/ssPoint.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

class TssComment;
class TssSheet;
class TssXLSXPackage;

// One run of a comment's text with its format.
struct TssXLSXCommentRun {
    enum Style : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    // The alignment of the comment's first paragraph.
    enum Alignment : std::uint8_t { Left = 0, Right = 1, Center = 2 };
    QString Text;
    QString FontName;
    // Red in the low byte.
    std::uint32_t Color = 0;
    int Size = 0;
    std::uint8_t Styles = 0;
    std::uint8_t Charset = 0;
    Alignment Align = Left;
};

// The runs of each distinct comment text, read once per package.
class TssXLSXCommentRuns {
public:
    // Line breaks stay inside the runs' texts; an empty text gives no run.
    const std::vector<TssXLSXCommentRun>& Get(const QByteArray& content);

private:
    std::map<QByteArray, std::vector<TssXLSXCommentRun>> m_cache;
};

// The VML drawing of a sheet's comment boxes: ASCII lines ended by CR LF.
class TvmlCommentWriter {
public:
    TvmlCommentWriter();
    // The hidden box of the comment of `cell` (1-based) as shape `shapeId`.
    void AddShape(int shapeId, const TssPoint& cell, TssXLSXCommentRun::Alignment alignment,
                  const TssComment& comment);
    // The whole drawing, closed.
    QByteArray Finish();

private:
    void Line(const QString& text);

    QByteArray m_output;
};

class TssXLSXCommentsPart {
public:
    TssXLSXCommentsPart(TssXLSXCommentRuns& runs, TssSheet& sheet, int number);
    // Both parts; false, and nothing written, for a sheet without comments.
    bool Write(TssXLSXPackage& package);

private:
    TssXLSXCommentRuns& m_runs;
    TssSheet& m_sheet;
    int m_number;
};
