// libFuzzer target: the chart style objects and records read from chart
// XML. Input layout: one byte choosing the reader (shape properties, text
// properties, a data reference, an axis scaling, a manual layout, a plot
// area with its groups, series and labels, a title), then the XML. A plot
// area's series are also prepared over a small sheet and give their names,
// colours, markers and label texts. What loads is written, read back and written again; shape properties
// are also drawn through the chart backend onto a small image. Nothing may
// crash, hang or leak; refusals are the program's exceptions.

#include "common/base/HxException.h"
#include "support/spreadsheet/ChartTestGroups.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/charts/ssChartWriteContext.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <numbers>

namespace {

// Well-formed text is not needed: only the elements' sequence reaches the readers again.
class TFuzzWriter : public IssChartXmlWriter {
public:
    explicit TFuzzWriter(TssChartForm form) { m_context.Form = form; }
    const TssChartWriteContext& Context() const override { return m_context; }
    void StartElement(const QString& name) override
    {
        Close();
        m_text += u'<' + name;
        m_open.append(name);
        m_tagOpen = true;
    }
    void AddAttribute(const QString& name, const QString& value) override
    {
        m_text += u' ' + name + QStringLiteral("=\"") + value.toHtmlEscaped() + u'"';
    }
    void EndElement() override
    {
        const QString name = m_open.takeLast();
        m_text += m_tagOpen ? QStringLiteral("/>") : QStringLiteral("</") + name + u'>';
        m_tagOpen = false;
    }
    void WriteText(const QString& text) override
    {
        Close();
        m_text += text.toHtmlEscaped();
    }
    // No prefixes: the reread sees plain local names.
    const QString& Text() const { return m_text; }

private:
    void Close()
    {
        if (m_tagOpen)
            m_text += u'>';
        m_tagOpen = false;
    }
    TssChartWriteContext m_context;
    QString m_text;
    QStringList m_open;
    bool m_tagOpen = false;
};

QByteArray TinyPng()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000000200000002080600000072b60d240000000970485973000000000000000001ea6516a40000001149444154789c63f8cfc0f01f8419600c0047ca07f967596eb70000000049454e44ae426082");
}

void Draw(TssChart& chart, TssShapeProperties& properties)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TssChartPainterSurface surface(painter);
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    TssShapeFillStyle* fill = properties.Fill();
    TssShapeFillStyle* lineFill = properties.LineFill();
    TssShapeLineStyle* line = properties.Line();
    backend.DrawRectangle(TRect{2, 2, 30, 20}, &chart, fill, lineFill, line, true);
    if (fill && lineFill && line) {
        backend.DrawEllipse(TRect{4, 4, 40, 30}, &chart, fill, lineFill, line, true);
        backend.DrawPie(TRect{0, 0, 40, 40}, &chart, 0.3, std::numbers::pi, fill, lineFill, line, QRect(0, 0, 40, 20));
        backend.DrawRingSector(TRect{10, 10, 30, 30}, TRect{0, 0, 40, 40}, 1, 2, &chart, fill, lineFill, line);
        backend.DrawMarker(TssMarkerSymbol::Picture, 20, 20, 7, &chart, fill, lineFill, line, false, false);
        backend.DrawPolygon({QPointF(1, 1), QPointF(40, 5), QPointF(20, 40)}, &chart, QRect(1, 1, 39, 39), fill,
                            lineFill, line);
    }
    if (lineFill && line) {
        backend.DrawCurve({QPointF(0, 0), QPointF(10, 30), QPointF(20, 5), QPointF(40, 40)}, 0, 3, 0.5, &chart, lineFill,
                          line, QRect(0, 0, 40, 40));
        backend.DrawLine(3, 40, 45, 7, &chart, lineFill, line);
    }
    backend.EndDraw();
}

class TFuzzHost : public IssWorkbookHost {};

// A sheet "Data" with numbers, Booleans, blanks and an error in A1:C6. No
// texts: the leak check cannot follow a live workbook's text payloads.
TssSheet* DataSheet()
{
    static TFuzzHost host;
    static TssWorkbook workbook{(UseFormulaEngine(), flEN), &host};
    static TssSheet* sheet = [] {
        TssSheet* data = workbook.AddSheet(QStringLiteral("Data"));
        for (int r = 1; r <= 6; ++r) {
            SetNumber(data, 2, r, r * 1.5 - 4);
            data->Cells().Values().SetValue(1, r, TssValue::CreateBoolean(r % 2 == 0));
        }
        data->Cells().Values().SetValue(3, 2, TssValue::CreateError(errNA));
        return data;
    }();
    return sheet;
}

void Exercise(TssChartPlotArea& plotArea)
{
    (void)plotArea.GetPlotShape();
    for (const auto& group : plotArea.Groups()) {
        group->PrepareSeries();
        double minimum = 1e300, maximum = -1e300;
        bool flag = false, categoryLike = false;
        group->GetValueRange(1, minimum, flag, categoryLike, maximum);
        (void)group->GetMaxPointCount(0);
        (void)group->AllSeriesComplete();
        for (const auto& series : group->Series()) {
            (void)series->GetSeriesFormula();
            (void)series->GetSeriesName(true);
            for (int point : {-3, 0, 1, 7}) {
                (void)series->GetAutoColor(point);
                (void)series->GetMarkerSymbol(point, false);
                (void)series->GetMarkerRadius(point);
                (void)series->GetExplosion(point);
                (void)series->BuildLabelShape(point, point == 7, point == 1, 2.5, 40);
                TssResolvedStyles style;
                series->GetPointStyle(point, style, false);
                series->GetMarkerStyle(point, style, false);
                TssChartSeries::ReleaseStyle(style);
            }
        }
    }
}

void Fuzz(int which, const QByteArray& xml)
{
    auto element = TssColorXmlElement::Parse(xml);
    TssChart chart(which >= 5 ? DataSheet() : nullptr);
    chart.SetLogSink([](int, const QString&) {});
    chart.SetPictureRelationships({{QStringLiteral("rId1"), QStringLiteral("../media/image1.png"), TinyPng()}});
    chart.SetArchivePictureHook([](const QString&) { return TinyPng(); });
    chart.SetPictureNamingHook([](const QByteArray&) { return QStringLiteral("medias/p.png"); });
    for (int pass = 0; pass < 2; ++pass) {
        // The plot area and the title are written in both forms, the rest in the own form.
        TFuzzWriter writer(which >= 5 && pass == 1 ? TssChartForm::Package : TssChartForm::Questionnaire);
        switch (which) {
        case 0: {
            TssShapeProperties properties(&chart);
            properties.LoadFromXml(*element);
            properties.SaveToXml(writer);
            if (pass == 0)
                Draw(chart, properties);
            break;
        }
        case 1: {
            TssChartFont font(1000);
            font.LoadFromTxPr(*element, nullptr);
            font.SaveToTxPr(writer);
            break;
        }
        case 2: {
            TssChartDependency dependency;
            dependency.ReadDataSource(*element);
            dependency.SaveToXml(writer, pass == 1, nullptr, nullptr);
            (void)dependency.ToString();
            break;
        }
        case 3: {
            TssAxisScaling scaling;
            scaling.LoadFromXml(*element);
            scaling.SaveToXml(writer, pass == 1);
            break;
        }
        case 5: {
            TssChartPlotArea plotArea(&chart);
            chart.SetPlotArea(&plotArea);
            struct TForget {
                TssChart& chart;
                ~TForget() { chart.SetPlotArea(nullptr); }
            } forget{chart};
            plotArea.LoadFromXml(*element);
            Exercise(plotArea);
            TssChartPlotArea copy(&chart);
            copy.Assign(plotArea);
            plotArea.SaveToXml(writer);
            break;
        }
        case 6: {
            TssTitle title(&chart);
            title.LoadFromXml(*element);
            std::uint32_t color = 0;
            (void)title.GetText(color);
            (void)title.BuildShape(TRect{0, 0, 300, 200}, TRect{0, 0, 320, 240});
            title.SaveToXml(writer);
            break;
        }
        case 4: {
            TssManualLayout layout;
            layout.LoadFromXml(*element);
            layout.SaveToXml(writer);
            (void)layout.PlotRect(TRect{0, 0, 400, 300});
            (void)layout.PlaceElement(TRect{0, 0, 400, 300}, TRect{10, 10, 50, 30});
            break;
        }
        }
        if (writer.Text().isEmpty())
            return;
        // The written form is read again by the same reader (its root is
        // the element written, or the one holding it).
        element = TssColorXmlElement::Parse(which == 2 ? (QStringLiteral("<cat>") + writer.Text() + QStringLiteral("</cat>")).toUtf8()
                                                       : which == 4 ? writer.Text().mid(8).chopped(9).toUtf8()
                                                                    : writer.Text().toUtf8());
    }
}

} // namespace

// Everything made once is made before the first input, so that the leak
// check after each input sees only what that input left.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    TChartPatternVocabulary::Initialize();
    static TTestChartFactory groups;
    // Titles measure their text, which needs the application's fonts.
    static int argc = 1;
    static char name[] = "chart_styles_fuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    (void)DataSheet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const QByteArray xml(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        Fuzz(data[0] % 7, xml);
    } catch (const Exception&) {
        // Refused input: the chart's load would end with this message.
    }
    return 0;
}
