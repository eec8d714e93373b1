// RGB <-> HLS and the DrawingML HSL steps against expectations computed with
// Python's colorsys (gen_colorsys_fixture.py writes colorsys_cases.txt).

#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/drawingml/ssXLColor.h"
#include "spreadsheet/drawingml/ssXLSXColor.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Picks the rows whose first field is the given kind and drops that field, so index 0 in the tests
// is the first value. Callers assert a minimum row count, since an empty list would let their
// loops pass without checking a thing.
QList<QStringList> ReadCases(const QString& kind)
{
    QFile f(QStringLiteral(HX_TEST_DATA_DIR "/colorsys_cases.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QStringList> rows;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u' ', Qt::SkipEmptyParts);
        if (!fields.isEmpty() && fields[0] == kind)
            rows.append(fields.mid(1));
    }
    return rows;
}

// Both converters turn a malformed field into 0 without an error, so a damaged row shows up only
// as a failed comparison.
int I(const QString& s) { return s.toInt(); }
double D(const QString& s) { return s.toDouble(); }

// Integer HSL components come from different float expressions here and in
// colorsys; a half-unit boundary may round either way.
void ExpectNear1(int actual, int expected, const char* what, const QStringList& row)
{
    EXPECT_LE(std::abs(actual - expected), 1) << what << " " << row.join(u' ').toStdString();
}

} // namespace

TEST(Colorsys, ColorToHLS)
{
    const auto rows = ReadCases(QStringLiteral("rgb2hls"));
    ASSERT_GT(rows.size(), 40);
    for (const QStringList& r : rows) {
        double h, l, s;
        // Fills hue, lightness and saturation in that order, as doubles. The tolerance of 1e-12
        // only has to absorb rounding in the last digits.
        ColorToHLS(RGBToColor(I(r[0]), I(r[1]), I(r[2])), h, l, s);
        EXPECT_NEAR(h, D(r[3]), 1e-12) << r.join(u' ').toStdString();
        EXPECT_NEAR(l, D(r[4]), 1e-12) << r.join(u' ').toStdString();
        EXPECT_NEAR(s, D(r[5]), 1e-12) << r.join(u' ').toStdString();
    }
}

TEST(Colorsys, HLSToColor)
{
    const auto rows = ReadCases(QStringLiteral("hls2rgb"));
    ASSERT_GT(rows.size(), 30);
    // The first three fields are passed in reverse, third field first. Putting the indexes in
    // rising order would swap two arguments without a compile error.
    for (const QStringList& r : rows)
        EXPECT_EQ(HLSToColor(D(r[2]), D(r[1]), D(r[0])), RGBToColor(I(r[3]), I(r[4]), I(r[5])))
            << r.join(u' ').toStdString();
}

TEST(Colorsys, SpreadsheetTint)
{
    const auto rows = ReadCases(QStringLiteral("xlsxtint"));
    ASSERT_GT(rows.size(), 100);
    // The colour below is given as literal rgb, so a zeroed palette and no theme are enough to
    // resolve it.
    const TssLegacyPalette palette{};
    for (const QStringList& r : rows) {
        // The true flag gives the eight-digit form with alpha first, so red is written as
        // "FFFF0000". The tint is copied as text and is therefore converted by the reader under
        // test.
        const QString xml = QStringLiteral("<color rgb=\"%1\" tint=\"%2\"/>")
                                .arg(ColorToXLHex(RGBToColor(I(r[0]), I(r[1]), I(r[2])), true), r[3]);
        TssXLSXColor c;
        c.LoadFromXml(*TssColorXmlElement::Parse(xml.toUtf8()));
        EXPECT_EQ(c.Resolve(palette, nullptr), RGBToColor(I(r[4]), I(r[5]), I(r[6]))) << xml.toStdString();
    }
}

TEST(Colorsys, DrawingMLToHSL)
{
    const auto rows = ReadCases(QStringLiteral("tohsl"));
    ASSERT_GT(rows.size(), 40);
    for (const QStringList& r : rows) {
        TssXLColor c;
        c.SetRGB(std::uint8_t(I(r[0])), std::uint8_t(I(r[1])), std::uint8_t(I(r[2])));
        c.ToHSL();
        // After ToHSL the components are hue in 60000ths of a degree, then saturation and
        // luminance with 100000 as 100 %. One unit of tolerance is thus tiny.
        ExpectNear1(c.C1(), I(r[3]), "hue", r);
        ExpectNear1(c.C2(), I(r[4]), "sat", r);
        ExpectNear1(c.C3(), I(r[5]), "lum", r);
    }
}

TEST(Colorsys, DrawingMLToSRGB)
{
    const auto rows = ReadCases(QStringLiteral("tosrgb"));
    ASSERT_GT(rows.size(), 30);
    for (const QStringList& r : rows) {
        TssXLColor c;
        // The order here is hue, saturation, luminance, unlike the hue, lightness, saturation of
        // ColorToHLS. After ToSRGB the same three accessors hold red, green and blue.
        c.SetComponents(TssXLColorKind::HSL, I(r[0]), I(r[1]), I(r[2]));
        c.ToSRGB();
        ExpectNear1(c.C1(), I(r[3]), "red", r);
        ExpectNear1(c.C2(), I(r[4]), "green", r);
        ExpectNear1(c.C3(), I(r[5]), "blue", r);
    }
}

TEST(Colorsys, DrawingMLHslTransforms)
{
    const auto rows = ReadCases(QStringLiteral("transform"));
    ASSERT_GT(rows.size(), 100);
    int exact = 0;
    for (const QStringList& r : rows) {
        TssXLColor c;
        c.SetRGB(std::uint8_t(I(r[0])), std::uint8_t(I(r[1])), std::uint8_t(I(r[2])));
        // The lookup result is dereferenced unchecked, so the fixture may only name
        // transformations from the vocabulary.
        c.AddTransform(*FindColorTransformation(r[3]), I(r[4]));
        const TColor got = c.GetColor();
        ExpectNear1(ColorRed(got), I(r[5]), "red", r);
        ExpectNear1(ColorGreen(got), I(r[6]), "green", r);
        ExpectNear1(ColorBlue(got), I(r[7]), "blue", r);
        exact += got == RGBToColor(I(r[5]), I(r[6]), I(r[7]));
    }
    // Off-by-one results are rare boundary cases, not a systematic drift.
    EXPECT_GE(exact * 10, int(rows.size()) * 9);
}
