/*
 * Tests how conditional formats on a sheet turn into a cell's look: style record, icon, data bar
 * and text colour. Most tests fill cells, add a format with its ranges and rules, call
 * RebuildRuleStorage, and then evaluate a cell and compare the result. That order matters, as the
 * rules have to be complete before the rule storage is built from them. Other tests work on the
 * table itself: shifting ranges with rows, numbering legacy rules, index errors and copying a
 * sheet. The table-driven tests reuse one sheet, so they clear its format table at the start of
 * each case.
 */
#include "MFCFixture.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/styles/ssCellStyle.h"

#include <QProcess>
#include <QTemporaryFile>

#include <random>

namespace {

// Adds builders for the rule kinds that these tests need. Each one creates the rule inside the
// given format and returns a plain pointer for further setup; the format keeps the rule, so the
// pointer must not be used once the table has been cleared.
class MFCEvaluationTest : public MFCFixture {
protected:
    TssMFCRuleClassic* AddExpression(TssMFC* format, int priority, const char* formula, bool stop = false)
    {
        auto* rule = format->AddRule<TssMFCRuleClassic>();
        rule->Priority = priority;
        rule->SetStopIfTrue(stop);
        QString error;
        // A parse failure is reported with the parser's own message but does not stop the test,
        // because the fatal ASSERT macros cannot be used in a function that returns a value. The
        // rule is returned either way.
        EXPECT_TRUE(rule->Condition().SetupFromWorkbookText(error, QString::fromLatin1(formula), QString(), 0,
                                                            ckExpression))
            << error.toStdString();
        return rule;
    }
    TssMFCRuleIconSet* AddArrows(TssMFC* format, int priority)
    {
        auto* icons = format->AddRule<TssMFCRuleIconSet>();
        icons->Priority = priority;
        icons->IconSet = 0; // 3Arrows
        // Thresholds go in from low to high, and their index names the band: Threshold(2) is the
        // top band, which the custom icon test relies on.
        icons->AddThreshold(mvPercent, 0);
        icons->AddThreshold(mvPercent, 33);
        icons->AddThreshold(mvPercent, 67);
        return icons;
    }
    TssMFCRuleColorScale* AddScale(TssMFC* format, int priority, std::initializer_list<double> numbers,
                                   std::initializer_list<TssColor> colors)
    {
        auto* scale = format->AddRule<TssMFCRuleColorScale>();
        scale->Priority = priority;
        // The colours are walked in step with the numbers and without an end check, so colors
        // needs at least as many entries as numbers.
        auto c = colors.begin();
        for (double x : numbers)
            scale->AddThreshold(mvNum, x, *c++);
        return scale;
    }
    // Follows both pointers unchecked, so it may only be given a result whose style record and
    // font are set, as after an evaluation.
    TssColor FontColor(const TssMFCCellResult& r) { return r.StyleRec->Font->Color; }
};

// ---- precedence, skipped rules, stop-if-true ----

TEST_F(MFCEvaluationTest, RulesShareTheAttributesByPriority)
{
    struct Case {
        const char* what;
        bool secondStops;
        bool secondOnlyFontColour;
        bool expectIcon;
        TssColor expectBack;
    };
    // Rules run by rising priority, and an attribute belongs to the first matching rule that sets
    // it. In each case rule 1 takes the font colour, rule 2 competes for it and rule 3 is the icon
    // set, so the icon shows whether the walk got past rule 2.
    const Case cases[] = {
        // The second rule wants the font colour (taken) and the background (free).
        {"free background still applies", false, false, true, kYellow},
        // Its only attribute is taken: skipped unevaluated, and a stop ends the walk.
        {"skipped stop-if-true ends the walk", true, true, false, ssAutoColor},
        {"skipped rule without stop lets icons through", false, true, true, ssAutoColor},
        // Matching with stop-if-true ends the walk although the icon is free.
        {"matching stop-if-true ends the walk", true, false, false, kYellow},
    };
    for (const Case& c : cases) {
        // Without this the rules of the previous case would still be in the table and take
        // attributes first.
        sheet->MFCTable().Clear();
        Numbers(1, 1, {5, 10});
        TssMFC* format = AddFormat({ssRect(1, 1, 1, 2)});
        AddClassic(format, 1, coGreater, "=0")->Style.SetFontColor(kRed);
        TssMFCRuleClassic* second = AddClassic(format, 2, coGreater, "=0", c.secondStops);
        second->Style.SetFontColor(kBlue);
        // With only the font colour set, rule 2 has nothing left to give once rule 1 has matched;
        // the background is what makes it worth evaluating.
        if (!c.secondOnlyFontColour)
            second->Style.SetBackColor(kYellow);
        AddArrows(format, 3);
        sheet->MFCTable().RebuildRuleStorage();
        TssMFCCellResult r = Evaluate(1, 1);
        EXPECT_EQ(FontColor(r), kRed) << c.what;
        EXPECT_EQ(r.StyleRec->BackgroundColor, c.expectBack) << c.what;
        EXPECT_EQ(r.HasIcon, c.expectIcon) << c.what;
    }
}

// A background can come from a classic rule or from a colour scale, and the first one by priority
// wins. When the classic rule fails (5 is not less than 0), the scale at priority 2 supplies red
// and the one at priority 3 finds the background taken.
TEST_F(MFCEvaluationTest, ColourScalesGiveWayToAnEarlierBackground)
{
    struct Case {
        const char* what;
        bool classicMatches;
        TssColor expectBack;
    };
    const Case cases[] = {
        {"a matching rule's background stays", true, kBlue},
        {"the first scale applies, the second never", false, kRed},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        Numbers(1, 1, {5});
        TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
        AddClassic(format, 1, c.classicMatches ? coGreater : coLess, "=0")->Style.SetBackColor(kBlue);
        // Both ends have the same colour, so the result tells which scale was applied without
        // depending on the blending.
        AddScale(format, 2, {0, 10}, {kRed, kRed});
        AddScale(format, 3, {0, 10}, {kGreen, kGreen});
        sheet->MFCTable().RebuildRuleStorage();
        EXPECT_EQ(Evaluate(1, 1).StyleRec->BackgroundColor, c.expectBack) << c.what;
    }
}

// Icon sets and data bars need a number to place on their scale, so for the text "abc" they yield
// nothing, while the expression rule, whose formula is simply TRUE, still sets the pattern colour.
TEST_F(MFCEvaluationTest, NonNumericCellsTakeClassicRulesOnly)
{
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateString(QStringLiteral("abc")));
    TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
    AddExpression(format, 1, "=TRUE")->Style.SetPatternColor(kGreen);
    AddArrows(format, 2);
    format->AddRule<TssMFCRuleDataBar>()->Priority = 3;
    sheet->MFCTable().RebuildRuleStorage();
    TssMFCCellResult r = Evaluate(1, 1);
    EXPECT_EQ(r.StyleRec->PatternColor, kGreen);
    EXPECT_FALSE(r.HasIcon);
    EXPECT_FALSE(r.HasDataBar);
}

// Compares record pointers, not contents: two cells with the same base style and the same matching
// rule must get the very same record. That record is separate from the cell's own style, and the
// manager's cache holds one entry after all the evaluations.
TEST_F(MFCEvaluationTest, EqualLooksShareOneInternedRecord)
{
    Numbers(1, 1, {1, 2});
    TssMFC* format = AddFormat({ssRect(1, 1, 1, 2)});
    AddClassic(format, 1, coGreater, "=0")->Style.SetBackColor(kGreen);
    sheet->MFCTable().RebuildRuleStorage();
    EXPECT_EQ(Evaluate(1, 1).StyleRec, Evaluate(1, 2).StyleRec);
    EXPECT_NE(Evaluate(1, 1).StyleRec, TssCell(sheet, 1, 1).GetStyleRec());
    EXPECT_EQ(Manager().StyleCache().StyleCount(), 1);
}

// ---- thresholds and statistics ----

TEST_F(MFCEvaluationTest, StatisticsAreMadeOnlyForNonClassicRules)
{
    // The same two numbers are used for both formats below. The classic one reports 0 and 0
    // although the cells hold -3 and 8, since its rules have no use for a minimum or maximum;
    // adding an icon set to a format makes the real values appear.
    Numbers(1, 1, {-3, 8});
    TssMFC* classicOnly = AddFormat({ssRect(1, 1, 1, 2)});
    AddClassic(classicOnly, 1, coGreater, "=0");
    EXPECT_EQ(classicOnly->Minimum(), 0);
    EXPECT_EQ(classicOnly->Maximum(), 0);

    TssMFC* withIcons = AddFormat({ssRect(1, 1, 1, 2)});
    AddArrows(withIcons, 1);
    EXPECT_EQ(withIcons->Minimum(), -3);
    EXPECT_EQ(withIcons->Maximum(), 8);

    // No numbers are put into this range, so both ends fall back to 0 even though the icon set
    // asks for statistics.
    TssMFC* overText = AddFormat({ssRect(5, 1, 5, 9)});
    AddArrows(overText, 1);
    EXPECT_EQ(overText->Minimum(), 0);
    EXPECT_EQ(overText->Maximum(), 0);
}

// The position in the sorted list is p * (n - 1), and the fraction blends the two neighbours. For
// {1, 1, 1, 9} at 0.9 that is 2.7, so 1 + 0.7 * (9 - 1) = 6.6. An empty list gives 0 and a single
// number gives itself.
TEST_F(MFCEvaluationTest, PercentileInterpolatesLinearly)
{
    struct Case {
        std::vector<double> numbers;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 0.5, 2.5}, {{}, 0.5, 0}, {{7}, 0.3, 7}, {{4, 1, 3, 2}, 0, 1}, {{4, 1, 3, 2}, 1, 4},
        {{1, 1, 1, 9}, 0.9, 6.6},
    };
    for (const Case& c : cases) {
        std::vector<double> sorted = c.numbers;
        // PercentileOf is handed a sorted list here and in the numpy test; sorting is left to the
        // caller.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_NEAR(TssMFC::PercentileOf(sorted, c.p), c.expected, 1e-12) << c.p;
    }
}

// Runs 200 generated lists through numpy's default linear percentile in a single Python process
// and compares the answers one by one. The test needs python3 with numpy and skips itself where
// the probe import fails or cannot be started.
TEST_F(MFCEvaluationTest, PercentileAgreesWithNumpy)
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import numpy")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    // The fixed seed repeats the same lists on every run with the same standard library. Lengths
    // start at 1, so numpy never sees an empty list, which it would reject.
    std::mt19937 gen(20261214);
    std::uniform_int_distribution<int> len(1, 40), val(-20, 20);
    std::uniform_real_distribution<double> pd(0, 1);
    QString script = QStringLiteral("import numpy\n");
    std::vector<std::pair<std::vector<double>, double>> lists;
    for (int i = 0; i < 200; ++i) {
        std::vector<double> xs(size_t(len(gen)));
        for (double& x : xs)
            x = val(gen) / 4.0; // few distinct values: many repeats
        // Every tenth list takes an exact 0, 0.5 or 1, so that the two ends and the median are
        // covered; a random draw would hardly ever hit them.
        const double p = i % 10 == 0 ? double(i % 3) / 2 : pd(gen);
        QStringList items;
        // Seventeen significant digits are enough for a double to survive the trip through text
        // unchanged, so both sides work on the same numbers.
        for (double x : xs)
            items << QString::number(x, 'g', 17);
        // numpy.percentile counts from 0 to 100 while PercentileOf takes a fraction, hence the
        // factor of 100. Each call prints one line, which ties line i to list i.
        script += QStringLiteral("print(repr(float(numpy.percentile([%1], %2))))\n")
                      .arg(items.join(QLatin1Char(',')), QString::number(p * 100, 'g', 17));
        lists.emplace_back(xs, p);
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Must be fatal: if the script broke off early, the loop below would read past the end of
    // lines.
    ASSERT_EQ(lines.size(), qsizetype(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i) {
        std::vector<double> sorted = lists[i].first;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_NEAR(TssMFC::PercentileOf(sorted, lists[i].second), lines[qsizetype(i)].toDouble(), 1e-9) << i;
    }
}

// ---- icon sets ----

TEST_F(MFCEvaluationTest, ThreeArrowsPickTheirImageByBand)
{
    struct Case {
        double x;
        bool reverse;
        int image;
    };
    // Images are numbered from the top band down: 100 gets image 0, 50 the middle image 1 and 1
    // the last image 2. Reverse mirrors the index, so 100 gets 2 - 0 = 2.
    const Case cases[] = {{100, false, 0}, {50, false, 1}, {1, false, 2}, {100, true, 2}, {1, true, 0}};
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        for (int row = 1; row <= 100; ++row)
            SetNumber(sheet, 1, row, row);
        SetNumber(sheet, 1, 1, 1);
        TssMFC* format = AddFormat({ssRect(1, 1, 1, 100)});
        AddArrows(format, 1)->Reverse = c.reverse;
        sheet->MFCTable().RebuildRuleStorage();
        // Row n holds the number n, so x serves as the row to evaluate as well.
        TssMFCCellResult r = Evaluate(1, int(c.x));
        EXPECT_TRUE(r.HasIcon) << c.x;
        EXPECT_EQ(r.IconSet, 0);
        EXPECT_EQ(r.IconIndex, c.image) << c.x << " reverse " << c.reverse;
    }
}

// A custom icon can point at a picture that does not exist. The cell then still reports an icon,
// but with index 3, one past the set's pictures 0 to 2. Only a threshold that yields no number
// takes the icon away altogether and leaves the index at -1.
TEST_F(MFCEvaluationTest, IconsThatCannotBeChosenAreNone)
{
    Numbers(1, 1, {5});
    struct Case {
        const char* what;
        int customId; // -2: a text threshold formula instead
        bool hasIcon;
        int index;
    };
    // Custom ids count from the low end while IconIndex counts from the high end, so id 0 in a set
    // of three becomes index 2.
    const Case cases[] = {
        {"custom arrow", 0, true, 2},
        {"NoIcons lands past the pictures", -1, true, 3},
        {"an id beyond the set too", 9, true, 3},
        {"a text threshold gives no icon", -2, false, -1},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
        TssMFCRuleIconSet* icons = AddArrows(format, 1);
        // With every bound at 0 the cell's 5 passes all of them and lands in the top band, so only
        // Threshold(2) decides the outcome.
        for (int i = 0; i < 3; ++i) {
            icons->Threshold(i)->Kind = mvNum;
            icons->Threshold(i)->Number = 0;
        }
        if (c.customId == -2) {
            icons->Threshold(2)->Kind = mvFormula;
            icons->Threshold(2)->SetFormula(CompileCellFormula(sheet, 1, 1, QStringLiteral("=\"x\"")));
        } else {
            icons->Custom = true;
            icons->Threshold(2)->CustomIconSet = 0;
            icons->Threshold(2)->CustomIconId = c.customId;
        }
        sheet->MFCTable().RebuildRuleStorage();
        TssMFCCellResult r = Evaluate(1, 1);
        EXPECT_EQ(r.HasIcon, c.hasIcon) << c.what;
        EXPECT_EQ(r.IconIndex, c.index) << c.what;
    }
}

// ---- data bars ----

TEST_F(MFCEvaluationTest, DataBarGeometry)
{
    struct Case {
        const char* what;
        double lo, hi, x;
        uint8_t axis;
        bool hasAxis;
        double axisAt, end;
    };
    const double nan = std::nan("");
    // Positions are percentages of the cell width. The automatic layout runs from 10 to 90: for -5
    // to 10 the axis sits at 10 + 80 * 5 / 15 = 36.67, and the lowest value ends at 10. The middle
    // axis uses the full half on each side instead, so -5 of -10 ends at 50 - 50 * 5 / 10 = 25.
    // Where the thresholds leave no span, the bar gets its full length of 90 and no axis.
    const Case cases[] = {
        {"equal thresholds: full length, no axis", 5, 5, 3, mbAxisAutomatic, false, 0, 90},
        {"automatic axis", -5, 10, -5, mbAxisAutomatic, true, 36.666666666666664, 10},
        {"no axis, linear", 0, 10, 5, mbAxisAutomatic, false, 0, 50},
        {"clamped above", 0, 10, 50, mbAxisAutomatic, false, 0, 90},
        {"middle axis", -10, 10, -5, mbAxisMiddle, true, 50, 25},
        {"middle axis over zeros", 0, 0, 0, mbAxisMiddle, false, 0, 90},
        {"a threshold that is no number counts as 0", nan, 10, 5, mbAxisAutomatic, false, 0, 50},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        Numbers(1, 1, {c.x});
        TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
        auto* bar = format->AddRule<TssMFCRuleDataBar>();
        bar->Low().Kind = mvNum;
        bar->Low().Number = c.lo;
        bar->High().Kind = mvNum;
        bar->High().Number = c.hi;
        bar->AxisPosition = c.axis;
        bar->FillColor = kBlue;
        bar->NegativeFillColor = kRed;
        sheet->MFCTable().RebuildRuleStorage();
        TssMFCCellResult r = Evaluate(1, 1);
        ASSERT_TRUE(r.HasDataBar) << c.what;
        EXPECT_EQ(r.DataBar.HasAxis, c.hasAxis) << c.what;
        EXPECT_NEAR(r.DataBar.AxisPosition, c.axisAt, 1e-9) << c.what;
        EXPECT_NEAR(r.DataBar.EndPosition, c.end, 1e-9) << c.what;
        // The fill follows the sign of the cell's value, not the side of the axis, so a case
        // without an axis is coloured by the same rule.
        EXPECT_EQ(r.DataBar.BarColor, c.x < 0 ? kRed : kBlue) << c.what;
    }
}

// ---- colour scales ----

TEST_F(MFCEvaluationTest, ColourScaleBlendsBetweenItsThresholds)
{
    struct Case {
        const char* what;
        std::vector<double> at;
        double x;
        TssColor expected;
    };
    // Each colour byte is blended on its own and the fraction is dropped: halfway between 00 and
    // FF is 127.5, stored as 7F. Values outside the thresholds take the nearest end colour. Where
    // thresholds coincide the later colour wins, so with {0, 0, 100} even -3 is yellow, not red.
    const Case cases[] = {
        {"middle", {0, 50, 100}, 50, kYellow},
        {"red-yellow midpoint", {0, 50, 100}, 25, 0x007FFF},
        {"yellow-green midpoint", {0, 50, 100}, 75, 0x00FF7F},
        {"below the low end", {0, 50, 100}, -9, kRed},
        {"low and middle meet", {0, 0, 100}, -3, kYellow},
        {"low and middle meet at x", {0, 0, 100}, 0, kYellow},
        {"all equal", {4, 4, 4}, 4, kGreen},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        Numbers(1, 1, {c.x});
        TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
        AddScale(format, 1, {c.at[0], c.at[1], c.at[2]}, {kRed, kYellow, kGreen});
        sheet->MFCTable().RebuildRuleStorage();
        EXPECT_EQ(Evaluate(1, 1).StyleRec->BackgroundColor, c.expected) << c.what;
    }
}

// ---- rule store ----

TEST_F(MFCEvaluationTest, CoveredCellsOfAMergedAreaGetNoRules)
{
    // The merge is entered twice, in the sheet's list of merged areas and as a flag on each cell's
    // style. TssCellStyle takes 0-based coordinates here, hence the - 1, while the rectangles
    // count from 1.
    sheet->Cells().MergedCells().Add(ssRect(2, 2, 3, 3));
    for (int c = 2; c <= 3; ++c)
        for (int r = 2; r <= 3; ++r)
            TssCellStyle(&tw.workbook.StyleCache(), c - 1, r - 1, &sheet->Cells()).SetMerged(true);
    AddClassic(AddFormat({ssRect(2, 2, 4, 3)}), 1, coGreater, "=0");
    AddClassic(AddFormat({ssRect(3, 3, 3, 3)}), 2, coGreater, "=0");
    sheet->MFCTable().RebuildRuleStorage();
    struct Case {
        int col, row;
        size_t rules;
    };
    // B2, the top left cell, keeps the rule of B2:D3, and so does D2 outside the merge; the
    // covered C2 and B3 get none. C3 is covered as well but has a format whose range is that one
    // cell, and it counts one rule.
    const Case cases[] = {{2, 2, 1}, {3, 2, 0}, {2, 3, 0}, {3, 3, 1}, {4, 2, 1}};
    TssMFCRuleList scratch;
    for (const Case& c : cases) {
        const TssMFCRuleList* list = sheet->MFCTable().RulesAt(c.col, c.row, scratch);
        // RulesAt may return null for a cell without rules, which counts as zero here.
        EXPECT_EQ(list ? list->size() : 0, c.rules) << c.col << "," << c.row;
    }
}

// A list for each cell of a whole column would mean over a million entries, so large ranges must
// be answered on request. The same numbers are checked for column A alone and for the whole sheet,
// which also changes the maximum used by the scale.
TEST_F(MFCEvaluationTest, WholeColumnsAndSheetsKeepNoListPerCell)
{
    Numbers(1, 1, {0});
    SetNumber(sheet, 1, 10, 10);
    SetNumber(sheet, 1, 1000, 5);
    SetNumber(sheet, 2, 1000, 100); // outside column A: not in the statistics
    for (const TssRect& whole : {ssRect(1, 1, 1, ssMaxRow), ssRect(1, 1, ssMaxCol, ssMaxRow)}) {
        sheet->MFCTable().Clear();
        TssMFC* big = AddFormat({whole});
        TssMFCRuleColorScale* scale = AddScale(big, 2, {0, 0}, {kRed, kGreen});
        // The numbers given to AddScale are only placeholders; with these kinds the two ends come
        // from the minimum and maximum of the format's range.
        scale->Thresholds[0]->Kind = mvMin;
        scale->Thresholds[1]->Kind = mvMax;
        AddClassic(AddFormat({ssRect(1, 10, 1, 10)}), 1, coGreater, "=0")->Style.SetBackColor(kBlue);
        sheet->MFCTable().RebuildRuleStorage();
        // Only the one-cell format on A10 may leave a stored list behind; the big format must add
        // none.
        EXPECT_LE(sheet->Cells().MFCRules().GetCount(), 1);
        // For column A, 5 of 10 blends red and green evenly to 7F and 7F. For the whole sheet, 5
        // of 100 keeps 255 * 0.95 = 242 (F2) of red and takes 255 * 0.05 = 12 (0C) of green.
        const bool wholeSheet = whole.GetRight() == ssMaxCol;
        // min 0, max 10 (or 100 over the whole sheet): 5 is the middle or a twentieth.
        EXPECT_EQ(Evaluate(1, 1000).StyleRec->BackgroundColor, wholeSheet ? 0x000CF2u : 0x007F7Fu);
        // The small format's rule comes first by priority: its background stays.
        EXPECT_EQ(Evaluate(1, 10).StyleRec->BackgroundColor, kBlue);
        TssMFCRuleList scratch;
        // C5 lies outside column A, so it has rules only when the format spans the sheet.
        EXPECT_EQ(sheet->MFCTable().RulesAt(3, 5, scratch) != nullptr, wholeSheet);
        EXPECT_EQ(Evaluate(3, 5).StyleRec->BackgroundColor, ssAutoColor); // no number, no scale
    }
}

// ---- ranges after row changes ----

TEST_F(MFCEvaluationTest, RangesFollowInsertedAndDeletedRows)
{
    struct Case {
        const char* what;
        const char* before;
        TssRect band;
        int count;
        bool keepBelow;
        const char* after;
    };
    const int all = ssMaxCol;
    // A positive count inserts rows at the top of the band and a negative one deletes the band.
    // With keepBelow set, the block just above the band, as tall as the band, is repeated into the
    // new rows: a band of rows 4 to 6 with count 6 copies rows 1 to 3 twice, so A2 also appears at
    // A5 and A8. A range that spans the whole block grows into one piece instead of gaining
    // separate parts.
    const Case cases[] = {
        {"insertion right below extends", "A2:A4", ssRect(1, 5, all, 5), 1, false, "A2:A5"},
        {"insertion at the first row moves down", "A2:A4", ssRect(1, 2, all, 2), 2, false, "A4:A6"},
        {"keep-below leaves it", "A2:A4", ssRect(1, 2, all, 2), 2, true, "A2:A4"},
        {"far above is untouched", "A2:A4", ssRect(1, 9, all, 9), 1, false, "A2:A4"},
        {"deleting the only row removes", "A3", ssRect(1, 3, all, 3), -1, false, ""},
        {"deleting the row below leaves it", "A2:A4", ssRect(1, 5, all, 5), -1, false, "A2:A4"},
        {"deleting inside shrinks", "A2:A4", ssRect(1, 3, all, 3), -1, false, "A2:A3"},
        {"deleting above moves up", "A5:A6", ssRect(1, 2, all, 3), -2, false, "A3:A4"},
        {"other columns are not touched", "C5", ssRect(1, 2, 2, 2), 1, false, "C5"},
        {"a 3-row block repeated twice", "A2", ssRect(1, 4, all, 6), 6, true, "A2,A5,A8"},
        {"a tall range grows instead", "A1:A3", ssRect(1, 4, all, 6), 6, true, "A1:A9"},
        {"a range already over the copies stays", "A1:A9", ssRect(1, 4, all, 6), 6, true, "A1:A9"},
        {"a one-row block's range grows over its copies", "C4", ssRect(1, 5, all, 5), 2, true, "C4:C6"},
        {"a range over a one-row block's copies stays", "C4:C6", ssRect(1, 5, all, 5), 2, true, "C4:C6"},
        {"a range from above over the copies stays", "C2:C6", ssRect(1, 5, all, 5), 2, true, "C2:C6"},
        {"deleting across the bottom keeps the rows above", "A3:A5", ssRect(1, 5, all, 6), -2, false, "A3:A4"},
        {"deleting across the top keeps the rows below", "A6:A10", ssRect(1, 5, all, 6), -2, false, "A5:A8"},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        TssMFC* format = AddFormat({});
        for (const QString& part : QString::fromLatin1(c.before).split(QLatin1Char(','))) {
            // A single cell has no colon, so front and back are the same text and both corners
            // come out equal.
            const QStringList corners = part.split(QLatin1Char(':'));
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            bool ca = false, ra = false;
            ASSERT_TRUE(ParseCellRefText(corners.front(), c1, r1, ca, ra)) << c.what;
            ASSERT_TRUE(ParseCellRefText(corners.back(), c2, r2, ca, ra)) << c.what;
            format->Ranges().Add(ssRect(c1, r1, c2, r2));
        }
        AddClassic(format, 1, coGreater, "=0");
        sheet->MFCTable().ShiftRows(c.band, c.count, c.keepBelow);
        // The format is read after the shift, even in the case that leaves it without ranges, so
        // ShiftRows must not free a format that has become empty.
        EXPECT_EQ(format->GetRangesText(QLatin1Char(','), false), QString::fromLatin1(c.after)) << c.what;
    }
}

// ---- legacy formats, copies, errors ----

TEST_F(MFCEvaluationTest, LegacyFormatsGetPrioritiesInTableOrder)
{
    TssOldMFC legacy;
    for (int i = 0; i < 2; ++i) {
        legacy.Items.push_back(std::make_unique<TssOldMFCItem>(&tw.workbook));
        QString error;
        ASSERT_TRUE(legacy.Items.back()->Condition->SetupFromWorkbookText(error, QStringLiteral("=0"), QString(),
                                                                          coGreater, ckCellValue));
    }
    legacy.Items[0]->StopIfTrue = true;
    legacy.Items[1]->Style.SetBackColor(kGreen);
    // The legacy object is used again for D4 below, so the table has to build its own rules from
    // it and leave the source usable.
    sheet->MFCTable().AddFromOldMFC(TssCell(sheet, 1, 1), legacy);
    TssMFC* twoRanges = AddFormat({ssRect(2, 2, 2, 2), ssRect(3, 3, 3, 3)});
    AddClassic(twoRanges, -1, coGreater, "=0");
    sheet->MFCTable().AddFromOldMFC(TssCell(sheet, 4, 4), legacy);
    sheet->MFCTable().AssignPriorities();
    TssMFCTable& table = sheet->MFCTable();
    EXPECT_EQ(table.GetItem(0)->GetRule(0)->Priority, 1);
    EXPECT_EQ(table.GetItem(0)->GetRule(1)->Priority, 2);
    EXPECT_TRUE(table.GetItem(0)->GetRule(0)->GetStopIfTrue());
    // The two-range format in the middle keeps its -1 and uses up no number, so the D4 format
    // continues with 3 after the 1 and 2 of the first.
    EXPECT_EQ(table.GetItem(1)->GetRule(0)->Priority, -1);
    EXPECT_EQ(table.GetItem(2)->GetRule(0)->Priority, 3);
    EXPECT_EQ(table.GetItem(2)->GetRangesText(QLatin1Char(' '), true), QStringLiteral("$D$4"));
}

// The message names the method and the index, and is compared as a whole. The format has no rules
// and the table holds one format, so 0 and 1 are the first invalid indexes.
TEST_F(MFCEvaluationTest, OutOfRangeIndexesRaiseTheirTexts)
{
    TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { format->GetRule(0); }, "TssMFC.GetRule, index out of bounds: 0"},
        {[&] { sheet->MFCTable().GetItem(1); }, "TssMFCTable.GetItem, index out of bounds: 1"},
        {[&] { sheet->MFCTable().GetItem(-1); }, "TssMFCTable.GetItem, index out of bounds: -1"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call returns normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.text));
        }
    }
}

// Assigning a sheet must clone formats and rules, not share them, and the clone has to work
// without a rebuild by the caller. The data bar needs a new braced id, because bars are looked up
// by id and the copy must find its own.
TEST_F(MFCEvaluationTest, SheetCopiesOwnTheirFormats)
{
    Numbers(1, 1, {5});
    TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
    AddClassic(format, 1, coGreater, "=0")->Style.SetBackColor(kGreen);
    auto* bar = format->AddRule<TssMFCRuleDataBar>();
    bar->Priority = 2;
    bar->ExtensionId = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    sheet->MFCTable().RebuildRuleStorage();

    TssSheet* copy = tw.AddSheet(QStringLiteral("Copy"));
    copy->Assign(*sheet, nullptr);
    ASSERT_EQ(copy->MFCTable().Count(), 1);
    TssMFC* copied = copy->MFCTable().GetItem(0);
    // The cast is unchecked and relies on the copy keeping the rule order, with the data bar
    // second.
    auto* copiedBar = static_cast<TssMFCRuleDataBar*>(copied->GetRule(1));
    EXPECT_NE(copiedBar->ExtensionId, bar->ExtensionId);
    EXPECT_TRUE(copiedBar->ExtensionId.startsWith(QLatin1Char('{')) && copiedBar->ExtensionId.endsWith(QLatin1Char('}')));
    EXPECT_EQ(copy->MFCTable().FindDataBarById(copiedBar->ExtensionId), copiedBar);
    TssMFCRuleList scratch;
    const TssMFCRuleList* rules = copy->MFCTable().RulesAt(1, 1, scratch);
    ASSERT_TRUE(rules);
    // A rule still pointing at the source's format would dangle as soon as the source table is
    // cleared.
    for (const TssMFCRule* rule : *rules)
        EXPECT_EQ(rule->Format(), copied);
    TssMFCCellResult r;
    TssCell(copy, 1, 1).EvaluateConditionalFormats(r);
    EXPECT_EQ(r.StyleRec->BackgroundColor, kGreen);
    EXPECT_TRUE(r.HasDataBar);
    // Freeing the source leaves the copy whole.
    sheet->MFCTable().Clear();
    TssCell(copy, 1, 1).EvaluateConditionalFormats(r);
    EXPECT_EQ(r.StyleRec->BackgroundColor, kGreen);
}

// ---- display ----

TEST_F(MFCEvaluationTest, AConditionalFontColourBeatsTheNumberFormat)
{
    struct Case {
        const char* what;
        uint8_t op;
        TssColor expected;
    };
    // The number is -5, so the format's second section applies and asks for red. The rule "less
    // than 0" matches and its blue wins; "greater than 0" does not match, and the red shows
    // through.
    const Case cases[] = {
        {"rule matches", coLess, kBlue},
        {"rule does not match", coGreater, 0x0000FF /* the format's [Red] */},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        TssCell a1(sheet, 1, 1);
        a1.SetNumberFormat(tw.workbook.NumberFormatter().RegisterFormat(QStringLiteral("0;[Red]-0")));
        Numbers(1, 1, {-5});
        AddClassic(AddFormat({ssRect(1, 1, 1, 1)}), 1, c.op, "=0")->Style.SetFontColor(kBlue);
        sheet->MFCTable().RebuildRuleStorage();
        TssMFCCellResult r;
        QString text;
        a1.GetDisplayInfo(r, text);
        EXPECT_EQ(text, QStringLiteral("-5")) << c.what;
        EXPECT_EQ(r.TextColor, c.expected) << c.what;
        uint32_t color = 0;
        // This second way to the text colour must agree with GetDisplayInfo in both cases.
        a1.GetDisplayTextAndColor(color, text);
        EXPECT_EQ(color, c.expected) << c.what;
    }
}

} // namespace
