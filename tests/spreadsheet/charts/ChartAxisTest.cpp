/*
 * Checks a single chart axis without laying out a whole chart: its XML is parsed, and the result
 * is compared as written text, as fields, and as computed units, cross values and pixels. ReadAxis
 * builds an axis from a bare fragment, Written turns it back into text in either form, and
 * Prefixed makes the XLSX text such a fragment should give. The axes hang on one plot area and
 * chart shared by the whole run. The tests hand ranges to an axis or call ComputeRange before they
 * ask for units.
 */
#include "spreadsheet/charts/ssChartAxis.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"

#include "ChartXmlLint.h"
#include "ChartXmlTestWriter.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "common/base/HxException.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Axes belong to a plot area of a chart, whose styles they make.
TssChart& TestChart()
{
    static TssChart chart;
    return chart;
}

TssChartPlotArea* TestPlotArea()
{
    // The chart is fully built while this initialiser runs, before the plot area is, so at exit
    // the plot area is destroyed first and its chart is still there.
    static TssChartPlotArea plotArea(&TestChart());
    return &plotArea;
}

// What an axis writes of its number format and font when the file gave none.
const QString kDefaultNumFmt = QStringLiteral("<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>");
// The size counts hundredths of a point, so 1000 is 10 points.
const QString kDefaultTxPr = QStringLiteral(
    "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1000\" strike=\"noStrike\">"
    "<a:latin typeface=\"Calibri\" charset=\"0\" pitchFamily=\"0\"/></a:defRPr></a:pPr></a:p></c:txPr>");

// The XLSX text of an axis given without prefixes, with the defaults it writes.
QString Prefixed(const QString& xml)
{
    // The first replacement turns "</scaling>" into "<c:/scaling>", which the second one mends to
    // "</c:scaling>".
    QString text = QString(xml).replace(QStringLiteral("<"), QStringLiteral("<c:")).replace(QStringLiteral("<c:/"), QStringLiteral("</c:"));
    // The defaults go in after the prefixing because they already carry their prefixes. Both
    // anchors, majorTickMark here and crossAx below, must be in the fragment, as indexOf gives -1
    // for a missing one.
    text.insert(text.indexOf(QStringLiteral("<c:majorTickMark")), kDefaultNumFmt);
    text.insert(text.indexOf(QStringLiteral("<c:crossAx")), kDefaultTxPr);
    return text;
}

std::unique_ptr<TssChartAxis> ReadAxis(const QString& xml)
{
    // The parsed tree has to outlive the loading, since root is only a reference into it.
    const auto element = TssColorXmlElement::Parse(ChartFragmentDocument(xml).toUtf8());
    const TssColorXmlElement& root = *element->Children().front();
    // The kind is a constructor argument, so it is taken from the element's name before loading; a
    // name other than valAx gives a category axis.
    auto axis = std::make_unique<TssChartAxis>(
        TestPlotArea(), root.LocalName() == QLatin1String("valAx") ? TssChartAxis::Value : TssChartAxis::Category);
    axis->LoadFromXml(root);
    return axis;
}

// Gives the message of a thrown Exception, or an empty string when the call succeeds, so comparing
// with an expected text also fails if nothing was thrown. Exceptions of unrelated types pass
// through to the test runner.
QString ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

QString Written(const TssChartAxis& axis, bool xlsx)
{
    TChartXmlTestWriter writer(xlsx);
    if (xlsx)
        writer.SwitchPrefix(QStringLiteral("c"));
    axis.SaveToXml(writer);
    return writer.Text();
}

TEST(ChartAxisTest, ReadsWritesAndClonesEveryField)
{
    // The elements stand in the order the writer uses, because the comparison below is on the
    // exact text and not on the parsed content.
    const QString category = QStringLiteral(
        "<catAx><axId val=\"1\"/><scaling><orientation val=\"maxMin\"/></scaling><delete val=\"0\"/><axPos val=\"b\"/>"
        "<majorTickMark val=\"in\"/><minorTickMark val=\"cross\"/><tickLblPos val=\"high\"/><crossAx val=\"2\"/>"
        "<crosses val=\"max\"/><auto val=\"0\"/><tickLblSkip val=\"3\"/><tickMarkSkip val=\"2\"/></catAx>");
    const QString value = QStringLiteral(
        "<valAx><axId val=\"2\"/><scaling><orientation val=\"minMax\"/><max val=\"50\"/></scaling><delete val=\"0\"/>"
        "<axPos val=\"l\"/><majorTickMark val=\"out\"/><minorTickMark val=\"none\"/><tickLblPos val=\"nextTo\"/>"
        "<crossAx val=\"1\"/><crossesAt val=\"2\"/><crossBetween val=\"midCat\"/><majorUnit val=\"10\"/><minorUnit val=\"2\"/></valAx>");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& xml : {category, value}) {
        const auto axis = ReadAxis(xml);
        const QString first = Written(*axis, true);
        EXPECT_EQ(first, Prefixed(xml));
        // The own form must carry as much as the XLSX form: an axis read back from it has to give
        // the same XLSX text.
        EXPECT_EQ(Written(*ReadAxis(Written(*axis, false)), true), first);
        EXPECT_EQ(Written(*axis->Clone(TestPlotArea()), true), first);
        // The element name keeps the two files apart in the shared directory.
        const QString path = dir.filePath(axis->ElementName() + QStringLiteral(".xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ChartFragmentDocument(first).toUtf8());
        // Closing flushes the text, so the lint reads a complete file from the path.
        file.close();
        ExpectLintedChartXml(path, true);
    }
    const auto axis = ReadAxis(category);
    EXPECT_EQ(axis->TickLabelSkip(), 3);
    EXPECT_EQ(axis->TickMarkSkip(), 2);
    EXPECT_EQ(axis->Crosses(), TssAxisCrosses::Max);
    EXPECT_EQ(axis->MajorTickMark(), TssTickMark::In);
    EXPECT_EQ(axis->TickLabelPosition(), TssTickLabelPosition::High);
    EXPECT_FALSE(axis->Auto());
}

// Unknown names are treated in two ways: tick marks and label positions fall back to their
// defaults, while crosses and axPos stop the loading with a message. An axis without any crossing
// element crosses at the value 0.
TEST(ChartAxisTest, DefaultsAndMessages)
{
    const auto axis = ReadAxis(QStringLiteral("<catAx><axId val=\"1\"/><majorTickMark val=\"odd\"/><tickLblPos val=\"odd\"/></catAx>"));
    EXPECT_EQ(axis->MajorTickMark(), TssTickMark::Out);
    EXPECT_EQ(axis->MinorTickMark(), TssTickMark::None);
    EXPECT_EQ(axis->TickLabelPosition(), TssTickLabelPosition::NextTo);
    EXPECT_EQ(axis->Crosses(), TssAxisCrosses::At);
    EXPECT_EQ(axis->CrossesAt(), 0);
    EXPECT_EQ(ErrorOf([] { ReadAxis(QStringLiteral("<valAx><crosses val=\"middle\"/></valAx>")); }),
              QStringLiteral("invalid axis crosses value: \"middle\""));
    EXPECT_EQ(ErrorOf([] { ReadAxis(QStringLiteral("<valAx><axPos val=\"x\"/></valAx>")); }),
              QStringLiteral("invalid axis position: x"));
}

// Numbers that would stall or overflow the walks along an axis are kept and written back as the file gives them;
// the walks take them as the safe default.
TEST(ChartAxisTest, UnusableNumbersAreKeptAndWalkedAsDefaults)
{
    for (const char* skip : {"0", "-3"}) {
        // The single argument fills both places marked %1, so the label skip and the mark skip get
        // the same number.
        const auto axis = ReadAxis(QStringLiteral("<catAx><tickLblSkip val=\"%1\"/><tickMarkSkip val=\"%1\"/></catAx>").arg(QLatin1String(skip)));
        EXPECT_EQ(axis->TickLabelSkip(), QString::fromLatin1(skip).toInt()) << skip;
        EXPECT_EQ(axis->TickMarkSkip(), QString::fromLatin1(skip).toInt()) << skip;
        EXPECT_TRUE(Written(*axis, true).contains(QStringLiteral("<c:tickLblSkip val=\"%1\"/>").arg(QLatin1String(skip))))
            << skip;
        // The tick marks step by one category.
        axis->SetRange(TssAxisRange{0, 10, 2});
        // The result is the range's own unit of 2: the unusable skip leaves it as it is, although
        // the getter above still returns 0 or -3.
        EXPECT_EQ(axis->GetMajorUnit(), 2) << skip;
    }
    for (const char* unit : {"0", "-1", "1e300", "-1e-300"}) {
        const auto axis = ReadAxis(QStringLiteral("<valAx><majorUnit val=\"%1\"/><minorUnit val=\"%1\"/></valAx>").arg(QLatin1String(unit)));
        // The expected number comes from the same text, so the comparison can be exact even for
        // 1e300.
        EXPECT_EQ(axis->MajorUnitSetting(), QString::fromLatin1(unit).toDouble()) << unit;
        EXPECT_EQ(axis->MinorUnitSetting(), QString::fromLatin1(unit).toDouble()) << unit;
        // The minor unit is the automatic fifth of the major one.
        axis->SetRange(TssAxisRange{0, 10, 2});
        EXPECT_DOUBLE_EQ(axis->GetMinorUnit(), 0.4) << unit;
    }
    EXPECT_EQ(ReadAxis(QStringLiteral("<valAx><majorUnit val=\"1e-300\"/></valAx>"))->MajorUnitSetting(), 1e-300);
    // The crossesAt that follows in the fragment does not turn the kind of crossing from Max to
    // At.
    const auto far = ReadAxis(QStringLiteral("<valAx><crosses val=\"max\"/><crossesAt val=\"-1e308\"/></valAx>"));
    EXPECT_EQ(far->Crosses(), TssAxisCrosses::Max);
}

TEST(ChartAxisTest, CrossValuesUnitsAndPixels)
{
    auto categories = ReadAxis(QStringLiteral("<catAx><axPos val=\"b\"/><tickMarkSkip val=\"3\"/><crosses val=\"autoZero\"/></catAx>"));
    auto values = ReadAxis(QStringLiteral("<valAx><axPos val=\"l\"/><crossesAt val=\"2\"/></valAx>"));
    // Each axis needs the other one, and both need their ranges, before the cross values are
    // computed below.
    categories->SetCrossAxis(values.get());
    values->SetCrossAxis(categories.get());
    categories->SetRange(CategoryAxisRange(TssAxisRange{0, 4, 0}, false, false));
    TssAutoScaleInput input;
    input.DataMinimum = 0;
    // The automatic scale rounds 8.7 up to 10 in steps of 1, which the unit and pixel checks below
    // rely on.
    input.DataMaximum = 8.7;
    values->SetRange(AutoScale(input));
    values->ComputeCrossValue();
    categories->ComputeCrossValue();
    // The value axis crosses at category 2. Categories count from 1 and positions from 0, so the
    // cross value is 2 - 1 = 1.
    EXPECT_EQ(values->CrossValue(), 1);
    EXPECT_EQ(categories->CrossValue(), 0);
    EXPECT_EQ(categories->GetMajorUnit(), 3);
    // Half of the major unit of 3; the value axis has no such offset.
    EXPECT_EQ(categories->GetMinorOffset(), 1.5);
    EXPECT_EQ(values->GetMajorUnit(), 1);
    EXPECT_DOUBLE_EQ(values->GetMinorUnit(), 0.2);
    EXPECT_EQ(values->GetMinorOffset(), 0);
    values->SetPixelRange(QRectF(0, 0, 100, 200));
    // Pixels grow downwards, so on a vertical axis the minimum lies at the bottom edge, 200, and
    // the maximum of 10 at the top, 0.
    EXPECT_DOUBLE_EQ(values->ToPixel(0), 200);
    EXPECT_DOUBLE_EQ(values->ToPixel(10), 0);
    categories->SetPixelRange(QRectF(0, 0, 400, 200));
    // Four categories share 400 pixels, 100 each, so position 1 lies at 100.
    EXPECT_DOUBLE_EQ(categories->ToPixel(1), 100);
}

// An axis showing percentages counts in hundreds once and writes its settings back as read.
TEST(ChartAxisTest, PercentAxesScaleOnceAndWriteBack)
{
    const QString xml = QStringLiteral(
        "<valAx><axId val=\"2\"/><scaling><orientation val=\"minMax\"/><max val=\"0.5\"/></scaling><delete val=\"0\"/>"
        "<axPos val=\"l\"/><majorTickMark val=\"out\"/><minorTickMark val=\"none\"/><tickLblPos val=\"nextTo\"/>"
        "<crossAx val=\"1\"/><crossesAt val=\"0\"/><crossBetween val=\"between\"/><majorUnit val=\"0.1\"/></valAx>");
    const auto axis = ReadAxis(xml);
    // The second pass shows that the scaling does not pile up: the maximum 0.5 becomes 50 and the
    // unit 0.1 becomes 10, and another factor of 100 would make them 5000 and 1000.
    for (int layout = 0; layout < 2; ++layout) {
        axis->ComputeRange();
        EXPECT_TRUE(axis->IsPercent());
        EXPECT_TRUE(axis->IsPercentScaled());
        EXPECT_DOUBLE_EQ(axis->Range().Minimum, 0);
        EXPECT_DOUBLE_EQ(axis->Range().Maximum, 50);
        EXPECT_DOUBLE_EQ(axis->Range().Unit, 10);
    }
    // The text still has 0.5 and 0.1, so the scaled numbers must not replace the settings that
    // were read.
    EXPECT_EQ(Written(*axis, true), Prefixed(xml));
}

}  // namespace
