// Fixture sheets painted and compared with reviewed pictures (goldens). Make
// or refresh them only with make_goldens.sh, and look at them before committing.

#include "sheetrender/SheetRender.h"
#include "support/spreadsheet/GoldenImage.h"

#include "spreadsheet/model/sheet/ssSheet.h"

#include <gtest/gtest.h>

namespace {

// Each case names a JSON fixture, a zoom and a golden picture. The test loads the fixture, paints
// its first sheet to an image, compares that image with the golden, then loads and paints
// everything again to see that both images are equal. Without the Liberation fonts the test is
// skipped, since other glyphs would change the pixels.
struct GoldenCase {
    const char* fixture;
    int zoom; // 0: the fixture's own
    const char* golden;
};

class SheetGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

QImage RenderFixture(const GoldenCase& c)
{
    TSheetFixture fixture =
        LoadSheetFixture(QStringLiteral(HX_TEST_DATA_DIR "/sheetrender/fixtures/%1.json").arg(QLatin1String(c.fixture)));
    if (c.zoom > 0)
        fixture.Workbook->GetSheet(0)->SetZoom(c.zoom);
    return RenderSheetFixture(fixture);
}

TEST_P(SheetGoldenTest, MatchesItsGolden)
{
    if (!hxtest::LiberationFontsInstalled())
        GTEST_SKIP() << "the goldens are drawn with the Liberation fonts";
    hxtest::PrepareGoldenPainting();
    const GoldenCase& c = GetParam();
    const QImage image = RenderFixture(c);
    EXPECT_TRUE(hxtest::MatchesGolden(image, QStringLiteral(HX_TEST_DATA_DIR "/goldens"), QLatin1String(c.golden)));
    // RenderFixture reloads the JSON, so this compares two separate workbooks and not two paints
    // of one.
    EXPECT_EQ(image, RenderFixture(c)) << "a second paint differs";
}

// The golden's name becomes the test's name, so it must be unique and hold just letters, digits
// and underscores. The fixture's name would not do: demo occurs at three zooms.
INSTANTIATE_TEST_SUITE_P(Sheets, SheetGoldenTest,
                         ::testing::Values(GoldenCase{"alignments", 0, "alignments"}, GoldenCase{"spill", 0, "spill"},
                                           GoldenCase{"merged", 0, "merged"}, GoldenCase{"frozen", 0, "frozen"},
                                           GoldenCase{"outline", 0, "outline"}, GoldenCase{"borders", 0, "borders"}, GoldenCase{"mfc", 0, "mfc_bars_icons"},
                                           GoldenCase{"demo", 25, "demo_zoom25"}, GoldenCase{"demo", 100, "demo_zoom100"},
                                           GoldenCase{"demo", 400, "demo_zoom400"}),
                         [](const auto& info) { return std::string(info.param.golden); });

} // namespace
