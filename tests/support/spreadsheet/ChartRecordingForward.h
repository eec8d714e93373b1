#pragma once
// A chart surface that hands every call on to a recording surface the test
// keeps: a chart makes a new surface for every drawing, the records outlive it.

#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "support/spreadsheet/ChartRenderers.h"

#include "common/lang/LanguageManager.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

class TChartRecordingForward final : public IssChartSurface {
public:
    explicit TChartRecordingForward(TssChartRecordingSurface& inner) : m_inner(inner) {}
    bool SetAntialiasing(bool on) override { return m_inner.SetAntialiasing(on); }
    void Fill(const TssChartFigure& f, const TssChartBrush& b) override { m_inner.Fill(f, b); }
    void Stroke(const TssChartFigure& f, const TssChartPen& p) override { m_inner.Stroke(f, p); }
    void Text(const QString& t, const QRectF& l, const QFont& f, const QBrush& b, int flags) override
    {
        m_inner.Text(t, l, f, b, flags);
    }
    void Transform(const QTransform& t) override { m_inner.Transform(t); }
    void ResetTransform() override { m_inner.ResetTransform(); }

private:
    TssChartRecordingSurface& m_inner;
};

// Draws a whole chart on a recording surface the test reads.
class TRecordingRenderer final : public TssChartRenderer {
public:
    using TssChartRenderer::TssChartRenderer;
    TssChartRecordingSurface surface;

protected:
    std::unique_ptr<IssChartSurface> CreateSurface(QPainter& /*painter*/) override
    {
        return std::make_unique<TChartRecordingForward>(surface);
    }
};

// A chart and the recording renderer that draws it.
struct TRecordedChart {
    explicit TRecordedChart(TssSheet* sheet) : model(sheet), renderer(AttachRenderer<TRecordingRenderer>(model)) {}
    TssLegend* Legend() const { return model.Legend(); }
    TssChartPlotArea* PlotArea() const { return model.PlotArea(); }
    TssChartState State() const { return model.State(); }
    const std::vector<std::unique_ptr<TssShape>>& Shapes() const { return renderer.Shapes(); }

    TssChart model;
    TRecordingRenderer& renderer;
    TssChartRecordingSurface& surface = renderer.surface;
};

// Whole charts read from their part over an English workbook with a "Data" sheet (96 pixels per inch, the
// chart groups registered) and drawn on the recording surface.
class TRecordedChartTest : public ::testing::Test {
protected:
    TRecordedChartTest()
    {
        UseFormulaEngine();
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgEnglish);
        SetScreenPixelsPerInch(96);
        InstallChartGraphics();
        data = workbook.AddSheet(QStringLiteral("Data"));
    }
    ~TRecordedChartTest() override
    {
        if (Languages())
            Languages()->SetLanguage(lgEnglish);
        RemoveChartGraphics();
    }
    std::unique_ptr<TRecordedChart> DrawPart(const QString& part, int width = 400, int height = 300)
    {
        auto chart = std::make_unique<TRecordedChart>(data);
        chart->model.SetLogSink([](int, const QString&) {});
        chart->model.LoadFromXmlText(part.toUtf8());
        QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        chart->renderer.RenderToCanvas(painter, TRect{0, 0, width, height}, 1.0, true);
        return chart;
    }

    TssWorkbook workbook{flEN};
    TssSheet* data = nullptr;
};

// A text the surface drew, laid out again as a painter lays it out in its box with its flags: every character
// stands inside the box (nothing clipped away) and the lines fill its height exactly (no line more or fewer than
// the box was measured for). Answers whether the text stood on more than one line.
inline bool ExpectTextFillsItsBox(const TssChartRecord& text)
{
    const QFontMetricsF metrics(text.Font);
    const QRectF box = text.Figure.Rect;
    const QRectF needed = metrics.boundingRect(box, text.Flags, text.String);
    EXPECT_GE(needed.left(), box.left() - 0.01) << text.String.toStdString();
    EXPECT_LE(needed.right(), box.right() + 0.01) << text.String.toStdString();
    EXPECT_NEAR(needed.height(), box.height(), 0.01) << text.String.toStdString();
    return needed.height() > 1.5 * metrics.height();
}
