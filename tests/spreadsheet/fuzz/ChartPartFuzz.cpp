// libFuzzer target: a whole chart part read from its text, written in the
// questionnaire's own form and in the XLSX form, each read back, and drawn at
// a small size through the cache bitmap. Nothing may crash, hang or leak;
// refusals are the program's exceptions (the chart's reader would drop it).

#include "spreadsheet/charts/ChartXmlTestWriter.h"
#include "spreadsheet/charts/ssChartBar.h"
#include "common/base/HxException.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/model/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

class TFuzzHost : public IssWorkbookHost {};

// The package side of an XLSX save: media and parts dropped.
class TFuzzPackage final : public IssChartPackage {
public:
    const IssCellExportContext* ExportContext() const override { return nullptr; }
    QString AddMedia(const QByteArray& /*picture*/, const QString& extension) override
    {
        return QStringLiteral("../media/image1.") + extension;
    }
    void AddPart(const QString& /*name*/, const QByteArray& /*bytes*/) override {}
};

// Numbers and Booleans only: the leak check cannot follow a live workbook's text payloads.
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
        return data;
    }();
    return sheet;
}

void Fuzz(const QByteArray& part)
{
    TssRenderedChart chart(DataSheet());
    chart.SetLogSink([](int, const QString&) {});
    chart.LoadFromXmlText(part);
    for (bool xlsx : {false, true}) {
        TChartXmlTestWriter writer;
        chart.SaveToXml(writer, xlsx);
        TssRenderedChart again(DataSheet());
        again.SetLogSink([](int, const QString&) {});
        again.LoadFromXmlText(writer.Text().toUtf8());
    }
    // The package save on a stream, through the program's own XML writer.
    TFuzzPackage package;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    chart.SaveToXml(stream, &package, 1);
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    QPainter painter(&image);
    chart.RenderToCanvas(painter, TRect{2, 2, 38, 28}, 1.0, false);
    chart.RenderToCanvas(painter, TRect{2, 2, 38, 28}, 1.0, true);
}

} // namespace

// Everything made once is made before the first input, so that the leak
// check after each input sees only what that input left.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    TChartPatternVocabulary::Initialize();
    static TTestChartFactory groups;
    // Bars are a real group: their scales, labels and layout are what the bar seeds reach.
    TssChartGraphicFactory::Instance()->Register(QStringLiteral("barChart"), [](TssChartPlotArea* plotArea) {
        return std::make_unique<TssBarChart>(plotArea);
    });
    static int argc = 1;
    static char name[] = "chart_part_fuzz";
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
    if (size > 8192)
        return 0;
    try {
        Fuzz(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        // Refused input: the chart's reader would drop the chart with this message.
    }
    return 0;
}
