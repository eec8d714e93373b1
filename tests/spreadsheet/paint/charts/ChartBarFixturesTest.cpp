// Bar charts as XlsxWriter writes them, and as LibreOffice saves the same
// workbooks again: each chart part read, written in the XLSX form, read and
// written again to the same bytes, well-formed and in the schema's order, and
// drawn whole (bars, axis lines, labels) without the error frame.

#include "support/spreadsheet/XlsxChartFixture.h"
#include "spreadsheet/charts/ChartXmlLint.h"
#include "spreadsheet/charts/ChartXmlTestWriter.h"
#include "support/spreadsheet/ChartRecordingForward.h"

#include "common/base/HxException.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds its workbooks at run time: SetUp has a Python script fill a temporary directory, Packages
// adds the copies LibreOffice saves, and the tests load one workbook at a time from there.
// RunProgram stands behind both steps and returns true only for a program that started, ended by
// itself in time and gave exit code 0. The round trip compares the first writing with the second,
// not with the part in the package, so a different spelling by either writer does not count. The
// label test puts in a recording renderer to read the drawn texts back.
bool RunProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started, so a missing
    // program needs no check of its own. The exit code has a meaning only after a normal exit,
    // hence the order of the conditions.
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

class ChartBarFixturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenPixelsPerInch(96);
        InstallChartGraphics();
        // Failing or skipping from here on leaves out the test body, but TearDown still runs and
        // removes the chart graphics again.
        ASSERT_TRUE(dir.isValid());
        if (!RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HX_BAR_FIXTURES_SCRIPT), dir.path()}, 120000))
            GTEST_SKIP() << "python3-xlsxwriter cannot write the fixtures";
    }
    void TearDown() override { RemoveChartGraphics(); }

    // The fixtures, and LibreOffice's saves of them when it is installed.
    QStringList Packages()
    {
        QStringList files;
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            files << dir.filePath(name);
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            return files;
        // A profile of its own keeps this run apart from the user's settings and from a
        // LibreOffice that is already open, which would otherwise take over the request.
        QTemporaryDir profile;
        // The saved files keep the base names of their inputs, so without a separate directory
        // they would replace the originals.
        const QString out = dir.filePath(QStringLiteral("libreoffice"));
        QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
                              QStringLiteral("--outdir"), out};
        arguments << files;
        // One run converts all the fixtures. A failure is noted without leaving the function, so
        // the fixtures and whatever copies were saved are still tested.
        EXPECT_TRUE(RunProgram(soffice, arguments, 600000)) << "LibreOffice did not convert the fixtures";
        const QStringList saved = QDir(out).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        EXPECT_EQ(saved.size(), files.size());
        for (const QString& name : saved)
            files << QDir(out).filePath(name);
        return files;
    }

    QTemporaryDir dir;
};

TEST_F(ChartBarFixturesTest, RoundTripAndDrawBothWritersParts)
{
    const QStringList packages = Packages();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(packages.size(), 10);
    int part = 0;
    for (const QString& path : packages) {
        SCOPED_TRACE(path.toStdString());
        // Declared before the charts and so destroyed after them.
        TssWorkbook workbook{flEN};
        std::vector<hxtest::TXlsxChart> charts;
        try {
            charts = hxtest::LoadXlsxFixture(hxtest::ReadFileBytes(path), workbook);
        } catch (const Exception& e) {
            // A package that cannot be read is reported without hiding the rest, while a failed
            // ASSERT below ends the whole test.
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        ASSERT_EQ(charts.size(), 1u);
        TssChart& chart = *charts.front().Chart;
        TssChartRenderer& renderer = *charts.front().Renderer;
        ASSERT_NE(chart.PlotArea(), nullptr);
        ASSERT_EQ(chart.PlotArea()->Groups().size(), 1u);
        EXPECT_EQ(chart.PlotArea()->Groups().front()->GetElementName(), QStringLiteral("barChart"));
        EXPECT_EQ(chart.PlotArea()->Axes().size(), 2u);

        TChartXmlTestWriter first(TssChartForm::Package);
        chart.SaveToXml(first);
        TssChart again(workbook.GetSheet(0));
        again.LoadFromXmlText(first.Text().toUtf8());
        TChartXmlTestWriter second(TssChartForm::Package);
        again.SaveToXml(second);
        EXPECT_EQ(second.Text(), first.Text());
        const QString written = dir.filePath(QStringLiteral("written%1.xml").arg(++part));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(first.Text().toUtf8());
        // Closing writes out the buffered text; the lint gets only the path and must find the
        // whole part on disk.
        file.close();
        ExpectLintedChartXml(written, true);

        const int w = charts.front().Rect.Right - charts.front().Rect.Left;
        const int h = charts.front().Rect.Bottom - charts.front().Rect.Top;
        ASSERT_GT(w, 100);
        ASSERT_GT(h, 100);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderer.RenderToCanvas(painter, TRect{0, 0, w, h}, 1.0, true);
        }
        // Drawn (no error frame): bars, and the axes' lines and tick marks.
        EXPECT_EQ(chart.State(), TssChartState::Drawn);
        int bars = 0;
        int lines = 0;
        for (const auto& shape : renderer.Shapes()) {
            // Each comparison adds 1 or 0, which makes the two sums counts of shapes by type.
            bars += dynamic_cast<const TssBarShape*>(shape.get()) != nullptr;
            lines += dynamic_cast<const TssAxisLineShape*>(shape.get()) != nullptr;
        }
        EXPECT_GE(bars, 5);
        EXPECT_GE(lines, 4);
    }
}


TEST_F(ChartBarFixturesTest, LongAndTurnedCategoryNamesKeepEveryCharacter)
{
    const QStringList regions{"Overseas territories", "North region", "Mainland and islands",
                              "South-east coastal area", "Central plateau", "West"};
    for (const char* name : {"col_long_labels", "col_long_rotated"}) {
        SCOPED_TRACE(name);
        TssWorkbook workbook{flEN};
        // Set by the callback while the fixture loads, so it may be used only after loading and
        // after the size check has shown that there is a chart.
        TRecordingRenderer* recorder = nullptr;
        const auto charts = hxtest::LoadXlsxFixture(
            hxtest::ReadFileBytes(dir.filePath(QLatin1String(name) + QStringLiteral(".xlsx"))), workbook,
            [&recording = recorder](TssChart& chart) -> TssChartRenderer& {
                recording = &AttachRenderer<TRecordingRenderer>(chart);
                return *recording;
            });
        ASSERT_EQ(charts.size(), 1u);
        TRecordingRenderer& chart = *recorder;
        hxtest::DrawChart(charts.front());
        QStringList drawn;
        bool wrapped = false;
        for (const TssChartRecord& r : chart.surface.Records())
            if (r.kind == TssChartRecord::Text && regions.contains(r.String)) {
                drawn << r.String;
                // The call stands before "|| wrapped" on purpose: the other way round, the first
                // wrapped text would short-circuit the check of the later ones.
                wrapped = ExpectTextFillsItsBox(r) || wrapped;
            }
        // The lists match only if each name is drawn once, in this order and uncut. A shortened
        // text is not among the regions, so it would be missing here.
        EXPECT_EQ(drawn, regions);
        // Straight, six long names share 480 pixels: some break into lines.
        EXPECT_EQ(wrapped, QLatin1String(name) == QLatin1String("col_long_labels"));
    }
}

} // namespace
