#pragma once
// The measures and labels of the campaign workflow panel, apart from any
// painting so that they can be checked as numbers: where the two gauges go,
// the square and radii of a gauge, the font sizes, and the ring's shares
// with their sweeps and per-cent labels.
//
// Angles are in degrees, counter-clockwise from the positive x-axis (y up);
// a negative sweep turns clockwise, as QPainterPath::arcTo takes them.
//
// The server's counters are not trusted to agree with each other: negative
// counts read as 0, answers beyond the questionnaires sent count as all sent
// answered, and sums are made in 64 bits, so that no share ever sweeps
// backwards nor reads outside 0 to 100 %.

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

// The rectangles of the two gauges in a panel of the given size: the
// respondents' at (4, 4), the validation's 10 pixels to its right.
struct TGaugeRects {
    QRect Respondents;
    QRect Validation;
};
TGaugeRects WorkflowGaugeRects(int clientWidth, int clientHeight);

// One gauge drawn in `rect`, below a title whose measured height is given.
struct TGaugeGeometry {
    int TitleBand = 0; // truncated title height + 16
    int Top = 0;       // top of the gauge square
    int Size = 0;      // side of the square, even
    int Left = 0;
    int Cx = 0, Cy = 0;
    int R = 0;  // outer radius of the ring
    int R1 = 0; // inner edge of the ring
    int T = 0;  // separator thickness
    int R2 = 0; // radius of the inner disc
    double Scale = 0; // r / 188, at most 1
    int NumberPoints = 0;
    int CaptionPoints = 0;
    // False when the rectangle leaves no room for a gauge: nothing of the
    // gauge is drawn then.
    bool Fits = false;

    QRect Disc() const { return {Cx - R2, Cy - R2, 2 * R2, 2 * R2}; }
    QRect RingInner() const { return {Cx - R1, Cy - R1, 2 * R1, 2 * R1}; }
    QRect Outer() const { return {Cx - R, Cy - R, 2 * R, 2 * R}; }
};
TGaugeGeometry WorkflowGaugeGeometry(const QRect& rect, double titleHeight);

// trunc(base × min(1, r / 188)); 0 (no text) for r of 0 or less.
int WorkflowFontPoints(int base, int r);

// The pixel height of a font of `points` points at `pixelsPerInch`.
int WorkflowFontPixels(int points, int pixelsPerInch);

// One share of a ring, in order from the top, clockwise.
enum class TWorkflowShare : unsigned char { Answered, WithoutAnswer, Validated, Invalidated, Pending };
struct TRingShare {
    TWorkflowShare Kind;
    double StartDegrees;
    double SweepDegrees; // 0 or negative
    int Percent;         // 0..100
    bool Drawn;
    QString Label() const { return QStringLiteral("%1%").arg(Percent); }
};

// No share at all when nothing was sent.
std::vector<TRingShare> RespondentShares(std::int64_t sent, std::int64_t answered);
// No share at all when the three counts add up to 0.
std::vector<TRingShare> ValidationShares(std::int64_t validated, std::int64_t invalidated, std::int64_t pending);

// The lower counter of the respondents' disc: sent − answered, never below 0.
std::int64_t WithoutAnswerCount(std::int64_t sent, std::int64_t answered);

// value × 100 / total rounded to the nearest, halves to even; total > 0, 0 <= value <= total.
int PercentHalfEven(std::int64_t value, std::int64_t total);
