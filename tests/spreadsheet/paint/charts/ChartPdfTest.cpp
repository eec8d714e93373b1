// A chart drawn on a PDF page: one whose chart area lets the page show through
// is drawn straight onto it, so its texts stay vector text; a filled one goes
// through its cache bitmap and becomes a picture. Both files pass qpdf.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a tool to its end and returns its standard output followed by its standard error, so a
// failed expectation can print what the tool said. The exit code comes back through the reference.
QString RunTool(const QString& program, const QStringList& arguments, int& exitCode)
{
    QProcess process;
    process.start(program, arguments);
    // The wait gives false after 60 seconds and also when the program could not be started, so a
    // tool that is not installed yields -1 and fails the caller's exit code check instead of
    // skipping the test.
    if (!process.waitForFinished(60000)) {
        exitCode = -1;
        return QString();
    }
    exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The argument lands inside the spPr of the chart space, so it holds just the fill and line
// elements of the chart area. The title is the same for each caller, which leaves the fill as the
// difference under test.
QByteArray TitledPart(const char* chartArea)
{
    return QByteArray(
               "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
               "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Quarterly sales</a:t></a:r></a:p></c:rich></c:tx>"
               "<c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:layout/></c:plotArea>"
               "</c:chart><c:spPr>") +
           chartArea + "</c:spPr></c:chartSpace>";
}

TEST(ChartPdfTest, TransparentChartsGiveVectorTextFilledOnesAPicture)
{
    UseFormulaEngine();
    TTestChartFactory factory;
    TssWorkbook workbook{flEN};
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("Data"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "filled");
        TssChart chart(sheet);
        chart.LoadFromXmlText(TitledPart(transparent ? "<a:noFill/><a:ln><a:noFill/></a:ln>"
                                                     : "<a:solidFill><a:srgbClr val=\"DDEBF7\"/></a:solidFill>"));
        // The expectations below follow from this flag, so a wrong reading of the fill stops the
        // test here rather than as a puzzling picture count.
        ASSERT_EQ(chart.Renderer()->IsTransparent(), transparent);
        const QString path = dir.filePath(transparent ? QStringLiteral("transparent.pdf") : QStringLiteral("filled.pdf"));
        {
            // The inner scope ends the painter first and then the writer, which completes the file
            // before the tools read it. Declaring them in the other order would break that.
            QPdfWriter pdf(path);
            // At 96 dots per inch and scale 1.0 the rectangle from 40,40 to 440,340 measures 400
            // by 300 units, the size the picture is expected to have.
            pdf.setResolution(96);
            QPainter painter(&pdf);
            chart.Renderer()->RenderToCanvas(painter, TRect{40, 40, 440, 340}, 1.0, false);
        }
        int exitCode = 0;
        const QString text = RunTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, exitCode);
        ASSERT_EQ(exitCode, 0) << text.toStdString();
        // Comparing with the flag checks both directions: the title is found as text in the
        // transparent chart and is absent from the filled one, where it is pixels.
        EXPECT_EQ(text.contains(QStringLiteral("Quarterly sales")), transparent) << text.toStdString();
        const QString images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, exitCode);
        ASSERT_EQ(exitCode, 0);
        // A header of two lines, then one line per picture; the filled chart's is 400 x 300.
        const QStringList lines = images.trimmed().split(u'\n');
        // Trimming drops the final line break, which would otherwise split off an empty entry and
        // raise the count.
        EXPECT_EQ(lines.size(), transparent ? 2 : 3) << images.toStdString();
        if (!transparent)
            EXPECT_TRUE(lines.back().simplified().contains(QStringLiteral("image 400 300"))) << images.toStdString();
        const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, exitCode);
        EXPECT_EQ(exitCode, 0) << check.toStdString();
    }
}

} // namespace
