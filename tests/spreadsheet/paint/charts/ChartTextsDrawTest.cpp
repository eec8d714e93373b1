// Texts a whole chart draws, read back from the recording surface: category
// labels long enough to break into lines, straight and turned, come out on
// the lines they were measured on with every character inside the box they
// are drawn in; data labels that name the category take the category axis'
// text for it.

#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

#include "common/lang/LanguageManager.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "support/spreadsheet/ChartRecordingForward.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {


const QStringList kRegions{QStringLiteral("Overseas territories"), QStringLiteral("North region"),
                           QStringLiteral("Mainland"), QStringLiteral("South-east coastal area")};

// A column chart over Data!A2:A5 (categories) and B2:B5, C2:C5 (values).
QString ColumnPart(const QString& series, const QString& categoryAxis)
{
    return QStringLiteral(
               "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
               "<c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>"
               "<c:grouping val=\"clustered\"/>%1<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
               "<c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/><c:axPos val=\"b\"/>%2<c:crossAx val=\"2\"/>"
               "</c:catAx><c:valAx><c:axId val=\"2\"/><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
               "<c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>")
        .arg(series, categoryAxis);
}

QString TextSeries(int k, bool categories, const QString& extra = QString())
{
    const QChar column(QLatin1Char(char('B' + k)));
    return QStringLiteral("<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/>%3%4<c:val><c:numRef>"
                          "<c:f>Data!$%2$2:$%2$5</c:f></c:numRef></c:val></c:ser>")
        .arg(k)
        .arg(column)
        .arg(extra,
             categories ? QStringLiteral("<c:cat><c:strRef><c:f>Data!$A$2:$A$5</c:f></c:strRef></c:cat>") : QString());
}

class ChartTextsDrawTest : public TRecordedChartTest {
protected:
    ChartTextsDrawTest()
    {
        for (int r = 0; r < 4; ++r) {
            data->Cells().Values().SetValue(1, 2 + r, TssValue::CreateString(kRegions[r]));
            SetNumber(data, 2, 2 + r, 10 + 7 * r);
            SetNumber(data, 3, 2 + r, 30 - 5 * r);
        }
    }

    std::unique_ptr<TRecordedChart> Draw(const QString& part, int width, int height)
    {
        auto chart = DrawPart(part, width, height);
        EXPECT_EQ(chart->State(), TssChartState::Drawn);
        return chart;
    }
    static QStringList LabelTexts(const TRecordedChart& chart)
    {
        QStringList texts;
        for (const auto& shape : chart.Shapes())
            if (const auto* text = dynamic_cast<const TssTextShape*>(shape.get()))
                texts << text->Text();
        return texts;
    }

};

TEST_F(ChartTextsDrawTest, LongAndTurnedCategoryLabelsKeepEveryCharacterOnTheMeasuredLines)
{
    struct Case {
        const char* name;
        int rotation;
        int width;
        bool wraps;  // some label stands on more than one line
    };
    const Case cases[] = {
        {"straight, narrow categories", 0, 320, true},
        {"turned -45 degrees", -2700000, 420, false},
        {"turned +45 degrees", 2700000, 420, false},
        {"turned -90 degrees", -5400000, 420, false},
        {"straight, wide categories", 0, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString rotation = QStringLiteral("<c:txPr><a:bodyPr rot=\"%1\"/><a:lstStyle/><a:p><a:pPr><a:defRPr/>"
                                                "</a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>")
                                     .arg(c.rotation);
        const auto chart = Draw(ColumnPart(TextSeries(0, true), rotation), c.width, 300);
        QStringList drawn;
        bool wrapped = false;
        for (const TssChartRecord& r : chart->surface.Records()) {
            if (r.kind != TssChartRecord::Text || !kRegions.contains(r.String))
                continue;
            drawn << r.String;
            wrapped = ExpectTextFillsItsBox(r) || wrapped;
            EXPECT_TRUE(r.Flags & Qt::TextWordWrap) << r.String.toStdString();
            // Turned labels turn about their own origin.
            EXPECT_EQ(r.Transform.isRotating(), c.rotation != 0);
        }
        EXPECT_EQ(drawn, kRegions);
        EXPECT_EQ(wrapped, c.wraps);
    }
}

TEST_F(ChartTextsDrawTest, CategoryNameLabelsTakeTheCategoryAxisText)
{
    // The axis has its own number format; the second series has no categories of its own.
    for (int r = 0; r < 4; ++r)
        SetNumber(data, 1, 2 + r, 2020 + r);
    const QString labels = QStringLiteral("<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/>"
                                          "<c:showCatName val=\"1\"/><c:showSerName val=\"0\"/>"
                                          "<c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>");
    const QString axisFormat = QStringLiteral("<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>");
    const auto chart = Draw(ColumnPart(TextSeries(0, true, labels) + TextSeries(1, false, labels), axisFormat), 700, 300);
    const QStringList years{"2020.0", "2021.0", "2022.0", "2023.0"};
    EXPECT_EQ(LabelTexts(*chart), years + years);

    // A label of its own format still names the category as the axis does.
    const QString ownFormat = QStringLiteral("<c:dLbls><c:numFmt formatCode=\"0.000\" sourceLinked=\"0\"/>"
                                             "<c:showVal val=\"0\"/><c:showCatName val=\"1\"/></c:dLbls>");
    const auto own = Draw(ColumnPart(TextSeries(0, true, ownFormat), axisFormat), 700, 300);
    EXPECT_EQ(LabelTexts(*own), years);
}

} // namespace
