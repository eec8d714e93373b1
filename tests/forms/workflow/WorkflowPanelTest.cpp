// The workflow panel: its measures and labels as numbers, then the panel
// painted into an image at two sizes with pixels checked where each fill and
// separator must be.
#include "../support/FormTestSupport.h"

#include "forms/workflow/WorkflowGeometry.h"
#include "forms/workflow/WorkflowPanel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <limits>

namespace {

// Checks the panel from plain numbers up to painted pixels. The share and geometry tests run
// tables of inputs through free functions, and ExpectShares walks the angles of a ring as it
// compares them. The painting tests share a fixture: a panel is sized and given a campaign, Render
// turns it into an image, and colours are sampled at points worked out from the same geometry
// functions. Those points are right as long as GeometryOf measures the title font that the panel
// itself uses.
struct TShareExpect {
    int Percent;
    // Kept apart from Percent because a share can round to 0 and still be drawn: 1 of 201 is
    // 0.4975 percent, expected as 0 with Drawn true.
    bool Drawn;
};

struct TSharesCase {
    const char* Name;
    // Passed to the share functions in this order. The respondents table passes A and B alone, so
    // its rows leave C at 0. The 64-bit type holds sums of counters that would overflow 32 bits.
    std::int64_t A, B, C;
    std::vector<TShareExpect> Shares;
};

// Compares the shares one by one while adding up their sweeps, so the start expected for a share
// depends on the sweeps before it. Angles are in degrees, counter-clockwise positive, which makes
// a clockwise sweep negative.
void ExpectShares(const std::vector<TRingShare>& shares, const std::vector<TShareExpect>& expected)
{
    // A failed assertion returns from this helper, so the loop never indexes past the end of the
    // shorter vector. The calling test goes on with its next case.
    ASSERT_EQ(shares.size(), expected.size());
    double start = 90;
    double total = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shares[i].Percent, expected[i].Percent);
        EXPECT_EQ(shares[i].Drawn, expected[i].Drawn);
        EXPECT_GE(shares[i].Percent, 0);
        EXPECT_LE(shares[i].Percent, 100);
        // Clockwise from the top, each share starting where the last ended.
        EXPECT_LE(shares[i].SweepDegrees, 0.0);
        EXPECT_NEAR(shares[i].StartDegrees, start, 1e-9);
        start += shares[i].SweepDegrees;
        total += shares[i].SweepDegrees;
    }
    // The sweeps must add up to one full clockwise turn, so the ring closes whatever was lost in
    // rounding the percents.
    EXPECT_NEAR(total, -360.0, 1e-6);
}

// The answered percent is cut, not rounded, and the other share is what remains to 100: 1 of 3
// gives 33 and 67. Near the 32-bit limit one missing answer still shows, as 99 and 1.
TEST(WorkflowShares, RespondentsTruncateTheAnsweredShare)
{
    const TSharesCase cases[] = {
        {"one of three", 3, 1, 0, {{33, true}, {67, true}}},
        {"all answered", 4, 4, 0, {{100, true}, {0, false}}},
        {"none answered", 4, 0, 0, {{0, false}, {100, true}}},
        {"more answers than sent", 5, 7, 0, {{100, true}, {0, false}}},
        {"negative answers", 3, -1, 0, {{0, false}, {100, true}}},
        {"past 2^31", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() - 1, 0,
         {{99, true}, {1, true}}},
    };
    for (const TSharesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectShares(RespondentShares(c.A, c.B), c.Shares);
    }
    // The difference stops at 0 when answers exceed what was sent, as with 2 and 9. A negative
    // answered count is subtracted as it is, so 2147483647 less -1 gives 2147483648, which needs
    // more than 32 bits.
    const struct {
        std::int64_t Sent, Answered, Without;
    } counters[] = {{3, 1, 2}, {2, 9, 0}, {-3, -1, 0}, {std::numeric_limits<std::int32_t>::max(), -1, 2147483648LL}};
    for (const auto& c : counters)
        EXPECT_EQ(WithoutAnswerCount(c.Sent, c.Answered), c.Without) << c.Sent << " " << c.Answered;
    // Nothing sent, or a negative count of sent: no ring at all.
    EXPECT_TRUE(RespondentShares(0, 0).empty());
    EXPECT_TRUE(RespondentShares(-4, 2).empty());
}

// The first two percents are rounded with halves going to the even number, and the third is 100
// less both. For 3/3/2 the halves 37.5 become 38 and 38, leaving 24 although 2 of 8 is 25 percent.
// For 1/7/0, 12.5 becomes 12 and 87.5 becomes 88. A negative count weighs nothing, so -5/3/1 is
// shared out over 4.
TEST(WorkflowShares, ValidationRoundsHalvesToEvenAndLeavesTheRestPending)
{
    const std::int64_t big = std::numeric_limits<std::int32_t>::max();
    const TSharesCase cases[] = {
        {"1/1/1", 1, 1, 1, {{33, true}, {33, true}, {34, true}}},
        {"1/0/200", 1, 0, 200, {{0, true}, {0, false}, {100, true}}},
        {"199/1/0", 199, 1, 0, {{100, true}, {0, true}, {0, false}}},
        {"3/3/2", 3, 3, 2, {{38, true}, {38, true}, {24, true}}},
        {"1/7/0", 1, 7, 0, {{12, true}, {88, true}, {0, false}}},
        {"negative validated", -5, 3, 1, {{0, false}, {75, true}, {25, true}}},
        {"sum past 2^31", big, big, big, {{33, true}, {33, true}, {34, true}}},
    };
    for (const TSharesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectShares(ValidationShares(c.A, c.B, c.C), c.Shares);
    }
    EXPECT_TRUE(ValidationShares(0, 0, 0).empty());
    // Negative counts add nothing to the total, so this is the same as no count at all and gives
    // an empty ring.
    EXPECT_TRUE(ValidationShares(-1, -2, 0).empty());
}

TEST(WorkflowGeometry, GaugeSquareIsEvenAndSizedByTheSmallerSide)
{
    const struct {
        const char* Name;
        QRect Rect;
        double TitleHeight;
        int Size;
        // In these rows R is half of Size and R2 is R1 less T, as in 136 - 11 = 125, so a change
        // to one expected value usually moves the others.
        int R, R1, T, R2;
    } cases[] = {
        // top = 8 + 20 + 16 = 44; height bound 400 - 44 - 16 = 340, width bound 584.
        {"wide", QRect(4, 4, 600, 400), 20.7, 340, 170, 136, 11, 125},
        // Narrower than tall: the width bounds it, 201 - 16 = 185, made even.
        {"narrow", QRect(4, 4, 201, 600), 20.7, 184, 92, 74, 6, 68},
        {"odd height", QRect(4, 4, 600, 301), 20.0, 240, 120, 96, 8, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGaugeGeometry g = WorkflowGaugeGeometry(c.Rect, c.TitleHeight);
        EXPECT_EQ(g.Size, c.Size);
        // An even size lets Size / 2 be exact, which keeps the centre the same distance from both
        // sides. The odd height leaves 301 - 44 - 16 = 241, hence 240.
        EXPECT_EQ(g.Size % 2, 0);
        EXPECT_EQ(g.R, c.R);
        EXPECT_EQ(g.R1, c.R1);
        EXPECT_EQ(g.T, c.T);
        EXPECT_EQ(g.R2, c.R2);
        // The square is centred in the width of its rectangle with integer division. For the wide
        // case this is (600 - 340) / 2 + 4 = 134.
        EXPECT_EQ(g.Left, (c.Rect.width() - g.Size) / 2 + c.Rect.x());
        EXPECT_EQ(g.Cx, g.Left + g.Size / 2);
        EXPECT_EQ(g.Cy, g.Top + g.Size / 2);
        EXPECT_TRUE(g.Fits);
    }
    // No room: nothing of the gauge is drawn.
    EXPECT_FALSE(WorkflowGaugeGeometry(QRect(4, 4, 20, 300), 20).Fits);
    EXPECT_FALSE(WorkflowGaugeGeometry(QRect(4, 4, 300, 40), 20).Fits);
    EXPECT_FALSE(WorkflowGaugeGeometry(QRect(4, 4, -5, -5), 20).Fits);

    // The two rectangles share the width evenly: 4 + 391 + 10 + 391 + 4 = 800, with a gap of 10
    // pixels between them and a margin of 4 around.
    const TGaugeRects rects = WorkflowGaugeRects(800, 300);
    EXPECT_EQ(rects.Respondents, QRect(4, 4, 391, 292));
    EXPECT_EQ(rects.Validation, QRect(405, 4, 391, 292));
}

// Below radius 188 the size shrinks in proportion and is cut to a whole number: 40 * 50 / 188 is
// 10.6, giving 10. A small radius can bring the caption to 0, and a negative radius gives 0 rather
// than a negative size.
TEST(WorkflowGeometry, FontsReachFullSizeAtRadius188AndTruncateBelow)
{
    const struct {
        int R;
        int Number;
        int Caption;
    } cases[] = {{188, 40, 10}, {400, 40, 10}, {94, 20, 5}, {50, 10, 2}, {18, 3, 0}, {0, 0, 0}, {-3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.R);
        EXPECT_EQ(WorkflowFontPoints(40, c.R), c.Number);
        EXPECT_EQ(WorkflowFontPoints(10, c.R), c.Caption);
    }
    // Points become pixels at 72 points to the inch: 10 * 96 / 72 is 13.3, giving 13, and 15 * 120
    // / 72 is exactly 25.
    EXPECT_EQ(WorkflowFontPixels(10, 96), 13);
    EXPECT_EQ(WorkflowFontPixels(15, 120), 25);
}

// ---- painting

THxCampagne Campaign(int sent, int answered, int valid, int invalid, int pending)
{
    THxCampagne c;
    c.ModelName = QStringLiteral("Budget");
    c.NbQstSent = sent;
    c.NbQstReponse = answered;
    c.NbValid = valid;
    c.NbInvalid = invalid;
    c.NbEnAttente = pending;
    return c;
}

class WorkflowPanelPaint : public ::testing::Test {
protected:
    QColor At(const QImage& image, double x, double y) { return image.pixelColor(qRound(x), qRound(y)); }
    // A point of the gauge at `degrees` (counter-clockwise, y up) and `radius`.
    static QPointF Polar(const TGaugeGeometry& g, double degrees, double radius)
    {
        const double a = degrees * 3.14159265358979323846 / 180;
        // Image rows grow downwards, so the sine is subtracted to make 90 degrees point to the
        // top.
        return {g.Cx + radius * std::cos(a), g.Cy - radius * std::sin(a)};
    }
    // Works out the geometry from a bold font of 15 points at 96 dpi, which is 20 pixels. The
    // title height moves the top of the gauge, so a different font in the panel would shift the
    // sampled points off their fills.
    TGaugeGeometry GeometryOf(const QRect& rect)
    {
        QFont title;
        title.setBold(true);
        title.setPixelSize(WorkflowFontPixels(15, 96));
        return WorkflowGaugeGeometry(rect, QFontMetricsF(title).height());
    }
    void ExpectColour(const QImage& image, const QPointF& p, const QColor& colour, const char* what)
    {
        // Comparing names gives a readable failure in the form #rrggbb, and leaves the alpha
        // channel out of the comparison.
        EXPECT_EQ(At(image, p.x(), p.y()).name().toStdString(), colour.name().toStdString())
            << what << " at " << p.x() << "," << p.y();
    }
    // Writes the image for viewing by eye when the environment variable names a folder. The result
    // of save is not checked, so a missing folder does not fail the test.
    void Save(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("HX_WORKFLOW_SHOTS");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(name));
    }

    // Built with the fixture for each test, so it exists before the body creates a panel and is
    // destroyed after that panel.
    TFormTestEnvironment m_env{lgFrench};
};

TEST_F(WorkflowPanelPaint, FillsAndSeparatorsSitWhereTheGeometrySaysAtTwoSizes)
{
    for (const QSize size : {QSize(800, 400), QSize(1400, 620)}) {
        SCOPED_TRACE(size.width());
        TWorkflowPanel panel(nullptr);
        panel.resize(size);
        const THxCampagne c = Campaign(3, 1, 1, 1, 1);
        panel.SetCampaign(&c);
        const QImage image = panel.Render();
        Save(image, QStringLiteral("panel-%1.png").arg(size.width()));
        const TGaugeRects rects = WorkflowGaugeRects(size.width(), size.height());
        const TGaugeGeometry r = GeometryOf(rects.Respondents);
        const TGaugeGeometry v = GeometryOf(rects.Validation);
        // The middle of the ring's band, away from its blurred edges. The validation gauge uses it
        // too, since both rectangles have the same size and so the same radii.
        const double ring = (r.R1 + r.R) / 2.0;

        ExpectColour(image, {1, 1}, TWorkflowPanel::PanelBackground, "panel background");
        ExpectColour(image, {rects.Validation.x() - 5.0, size.height() / 2.0}, TWorkflowPanel::PanelBackground,
                     "gap between the gauges");
        ExpectColour(image, {rects.Respondents.x() + 3.0, rects.Respondents.bottom() - 3.0},
                     TWorkflowPanel::GaugeBackground, "gauge background");
        // Respondents: the answered third from the top clockwise, the rest after it.
        ExpectColour(image, Polar(r, 80, ring), TWorkflowPanel::AnsweredColour, "answered share");
        ExpectColour(image, Polar(r, 160, ring), TWorkflowPanel::LightColour, "without-answer share");
        ExpectColour(image, Polar(r, 0, (r.R2 + r.R1) / 2.0), TWorkflowPanel::GaugeBackground, "gap inside the ring");
        ExpectColour(image, {r.Cx - r.R2 + 4.0, r.Cy - r.T - 3.0}, TWorkflowPanel::AnsweredColour, "upper half disc");
        ExpectColour(image, {r.Cx - r.R2 + 4.0, r.Cy + r.T + 3.0}, TWorkflowPanel::LightColour, "lower half disc");
        // The separator is a band around the centre line that reaches T above and below, so the
        // two points before this one sit 3 pixels beyond it.
        ExpectColour(image, {r.Cx - r.R2 + 4.0, double(r.Cy)}, TWorkflowPanel::GaugeBackground, "disc separator");
        // Validation: thirds in order validated, invalidated, pending.
        ExpectColour(image, Polar(v, 80, ring), TWorkflowPanel::AnsweredColour, "validated share");
        ExpectColour(image, Polar(v, -50, ring), TWorkflowPanel::InvalidColour, "invalidated share");
        ExpectColour(image, Polar(v, -170, ring), TWorkflowPanel::LightColour, "pending share");
        ExpectColour(image, Polar(v, 270, v.R2 * 0.6), TWorkflowPanel::GaugeBackground, "separator at 270");
        ExpectColour(image, Polar(v, 30, v.R2 * 0.6), TWorkflowPanel::GaugeBackground, "separator at 30");
        ExpectColour(image, Polar(v, 150, v.R2 * 0.6), TWorkflowPanel::GaugeBackground, "separator at 150");
        ExpectColour(image, Polar(v, 140, v.R2 * 0.9), TWorkflowPanel::AnsweredColour, "validated sector");
        ExpectColour(image, Polar(v, 250, v.R2 * 0.9), TWorkflowPanel::LightColour, "pending sector");
        ExpectColour(image, Polar(v, 290, v.R2 * 0.9), TWorkflowPanel::InvalidColour, "invalidated sector");
    }
}

// Without room or without a campaign even the gauge background is missing, so the whole image must
// have the panel's colour.
TEST_F(WorkflowPanelPaint, WhatIsLeftOutWhenThereIsNothingToShow)
{
    const struct {
        const char* Name;
        QSize Size;
        bool WithCampaign;
    } cases[] = {
        {"no campaign", QSize(800, 400), false},
        {"too small for a gauge", QSize(60, 40), true},
        {"too narrow", QSize(40, 400), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorkflowPanel panel(nullptr);
        panel.resize(c.Size);
        const THxCampagne campaign = Campaign(3, 1, 1, 1, 1);
        panel.SetCampaign(c.WithCampaign ? &campaign : nullptr);
        const QImage image = panel.Render();
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                ASSERT_EQ(image.pixelColor(x, y), TWorkflowPanel::PanelBackground) << x << "," << y;
    }
}

TEST_F(WorkflowPanelPaint, NothingSentDrawsNoRingAndDisagreeingCountersStayInside)
{
    const struct {
        const char* Name;
        THxCampagne Campaign;
        bool RespondentRing;
        bool ValidationRing;
    } cases[] = {
        {"nothing sent", Campaign(0, 0, 0, 0, 0), false, false},
        {"answers above sent", Campaign(2, 9, 0, 0, 0), true, false},
        {"negative counters", Campaign(-3, -1, -1, -7, -2), false, false},
        {"huge counters", Campaign(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::max()),
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorkflowPanel panel(nullptr);
        panel.resize(800, 400);
        panel.SetCampaign(&c.Campaign);
        const QImage image = panel.Render();
        const TGaugeRects rects = WorkflowGaugeRects(800, 400);
        const TGaugeGeometry r = GeometryOf(rects.Respondents);
        const TGaugeGeometry v = GeometryOf(rects.Validation);
        const double ring = (r.R1 + r.R) / 2.0;
        // Just left of the top: the last share of the ring, or the gauge background.
        const QColor rTop = At(image, Polar(r, 95, ring).x(), Polar(r, 95, ring).y());
        EXPECT_EQ(rTop != TWorkflowPanel::GaugeBackground, c.RespondentRing) << rTop.name().toStdString();
        const QColor vTop = At(image, Polar(v, 95, ring).x(), Polar(v, 95, ring).y());
        EXPECT_EQ(vTop != TWorkflowPanel::GaugeBackground, c.ValidationRing) << vTop.name().toStdString();
        // The disc is there in any case.
        ExpectColour(image, {r.Cx - r.R2 + 4.0, r.Cy - r.T - 3.0}, TWorkflowPanel::AnsweredColour, "upper half disc");
    }
}

// The campaign is destroyed before the panel is asked for it or painted, so a panel that had
// stored the pointer would read freed memory here.
TEST_F(WorkflowPanelPaint, KeepsItsOwnCopyOfTheCampaign)
{
    TWorkflowPanel panel(nullptr);
    auto campaign = std::make_unique<THxCampagne>(Campaign(3, 1, 1, 1, 1));
    panel.SetCampaign(campaign.get());
    campaign.reset();
    ASSERT_NE(panel.Campaign(), nullptr);
    EXPECT_EQ(panel.Campaign()->NbQstSent, 3);
    panel.resize(600, 300);
    EXPECT_FALSE(panel.Render().isNull());
    panel.SetCampaign(nullptr);
    EXPECT_EQ(panel.Campaign(), nullptr);
}

} // namespace
