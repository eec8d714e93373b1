/*
 * Computes the numbers behind the workflow gauges: rectangles, radii, font sizes, and ring shares
 * with their angles and percentages. The functions keep no state, so a result depends only on the
 * arguments. Both share builders start at the top of the ring and begin each share where the one
 * before it ended.
 */
#include "forms/workflow/WorkflowGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 4;
constexpr int kTitleTop = 8;
// The radius at which the fonts reach their full size.
constexpr double kFullSizeRadius = 188.0;

std::int64_t NotNegative(std::int64_t value)
{
    return value < 0 ? 0 : value;
}

// The total must not be 0; the callers return before that. One part of four gives -90, a quarter
// turn clockwise.
double SweepOf(std::int64_t part, std::int64_t total)
{
    return -360.0 * static_cast<double>(part) / static_cast<double>(total);
}

} // namespace

TGaugeRects WorkflowGaugeRects(int clientWidth, int clientHeight)
{
    // The 18 is the two outer margins of 4 plus the gap of 10. A width of 218 gives w = 100, with
    // gauges at x = 4 and x = 114.
    const int w = (clientWidth - 18) / 2;
    const int h = clientHeight - 2 * kMargin;
    return {QRect(kMargin, kMargin, w, h), QRect(w + 14, kMargin, w, h)};
}

int WorkflowFontPoints(int base, int r)
{
    if (r <= 0)
        return 0;
    const double scale = std::min(1.0, r / kFullSizeRadius);
    return static_cast<int>(base * scale);
}

int WorkflowFontPixels(int points, int pixelsPerInch)
{
    // A point is 1/72 inch, so 12 points at 96 pixels per inch make 16 pixels.
    return static_cast<int>(std::lround(points * static_cast<double>(pixelsPerInch) / 72.0));
}

TGaugeGeometry WorkflowGaugeGeometry(const QRect& rect, double titleHeight)
{
    TGaugeGeometry g;
    g.TitleBand = static_cast<int>(titleHeight) + 16;
    g.Top = static_cast<int>(std::lround(kTitleTop + static_cast<double>(g.TitleBand)));
    g.Size = std::min(rect.height() - g.Top - 16, rect.width() - 16);
    // An even side makes the centre and radius exact halves.
    if (g.Size % 2 != 0)
        g.Size -= 1;
    g.Left = (rect.width() - g.Size) / 2 + rect.x();
    g.Cx = g.Left + g.Size / 2;
    g.Cy = g.Top + g.Size / 2;
    // For a 300 by 300 rectangle and a title 20 high, Top is 44, Size 240, R 120, R1 96, T 8 and
    // R2 88.
    g.R = g.Size / 2;
    g.R1 = g.R - g.R / 5;
    g.T = g.R / 15;
    g.R2 = g.R1 - g.T;
    // Below a radius of 15 the separators vanish and the gauge is a blot.
    g.Fits = rect.width() > 0 && rect.height() > 0 && g.T > 0 && g.R2 > 0;
    // Scale and the font sizes keep their zeros when the gauge does not fit.
    if (!g.Fits)
        return g;
    g.Scale = std::min(1.0, g.R / kFullSizeRadius);
    g.NumberPoints = WorkflowFontPoints(40, g.R);
    g.CaptionPoints = WorkflowFontPoints(10, g.R);
    return g;
}

std::int64_t WithoutAnswerCount(std::int64_t sent, std::int64_t answered)
{
    return std::max<std::int64_t>(0, sent - answered);
}

int PercentHalfEven(std::int64_t value, std::int64_t total)
{
    if (total <= 0)
        return 0;
    value = std::clamp<std::int64_t>(value, 0, total);
    // value ≤ total < 2^33 for three 32-bit counters: the product stays in 64 bits.
    const std::int64_t scaled = value * 100;
    std::int64_t q = scaled / total;
    const std::int64_t twice = 2 * (scaled % total);
    // 1 of 8 is 12.5 and stays at the even 12; 3 of 8 is 37.5 and goes up to 38.
    if (twice > total || (twice == total && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

std::vector<TRingShare> RespondentShares(std::int64_t sent, std::int64_t answered)
{
    sent = NotNegative(sent);
    if (sent == 0)
        return {};
    answered = std::clamp<std::int64_t>(answered, 0, sent);
    // Truncated, so 100 appears only when all have answered: 199 of 200 gives 99, leaving 1 for
    // the rest.
    const int p = static_cast<int>(answered * 100 / sent);
    const std::int64_t rest = sent - answered;
    std::vector<TRingShare> shares;
    double start = 90;
    const double answeredSweep = SweepOf(answered, sent);
    shares.push_back({TWorkflowShare::Answered, start, answeredSweep, p, answered != 0});
    start += answeredSweep;
    shares.push_back({TWorkflowShare::WithoutAnswer, start, SweepOf(rest, sent), 100 - p, rest != 0});
    return shares;
}

std::vector<TRingShare> ValidationShares(std::int64_t validated, std::int64_t invalidated, std::int64_t pending)
{
    validated = NotNegative(validated);
    invalidated = NotNegative(invalidated);
    pending = NotNegative(pending);
    const std::int64_t total = validated + invalidated + pending;
    if (total == 0)
        return {};
    const int pv = PercentHalfEven(validated, total);
    const int pi = PercentHalfEven(invalidated, total);
    std::vector<TRingShare> shares;
    double start = 90;
    const double sv = SweepOf(validated, total);
    shares.push_back({TWorkflowShare::Validated, start, sv, pv, validated != 0});
    start += sv;
    const double si = SweepOf(invalidated, total);
    shares.push_back({TWorkflowShare::Invalidated, start, si, pi, invalidated != 0});
    start += si;
    // Pending takes what the two rounded labels leave, so the three add up to 100: counts of 1, 1
    // and 1 give 33, 33 and 34.
    const int rest = std::max(0, 100 - pv - pi);
    // With 999 validated and 1 pending, validated rounds to 100, so the pending share is not drawn
    // though its count is above 0.
    shares.push_back({TWorkflowShare::Pending, start, SweepOf(pending, total), rest, pending > 0 && pv + pi < 100});
    return shares;
}
