// libFuzzer target of a questionnaire past its readers, as the viewer prints
// and exports it: the input's parts (QstDisplayFuzzInput.h) are packed into an
// archive and loaded as the viewer loads an answer; every page of every
// printable sheet is drawn as the print preview draws them, the preview's
// current page is exported to PDF, and the questionnaire to XLSX. Showing
// the sheets has its own target (QstDisplayFuzz.cpp). Whatever the parts,
// each step ends with a message or a result, never a crash or a hang.
//
// The pages are drawn at the screen's resolution into the preview's page
// records and one page goes to PDF: under the sanitizers, each PDF page costs
// the PDF writer's large buffers, which the whole questionnaire's pages
// would multiply.

#include "QstDisplayFuzzInput.h"

#include "common/base/HxException.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/print/dxPSCore.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStringList>

#include <cstdint>
#include <new>

namespace {

// The PDF options dialog confirmed on the preview's current page, and the file named.
class TCurrentPageExport : public IQstPrintingHost {
public:
    bool EditPDFExportOptions(TQstPDFExportOptions& options, bool showPages, QWidget*) override
    {
        if (showPages)
            options.PageRangeKind = 1;
        return true;
    }
    QString ChoosePDFFile(const QString&, const QString&, QWidget*) override
    {
        return QstDisplayOutput(QStringLiteral("print.pdf"));
    }
    void OpenExportedDocument(const QString&, QWidget*) override {}
};

// The prepared pages drawn as the preview draws them, without showing them.
void DrawPreviewPages(TQstPrintingSystem& printing)
{
    QPrinter device(QPrinter::ScreenResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setPageLayout(printing.Printer().CurrentLink()->PageLayout);
    QPrintPreviewWidget preview(&device);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&printing](QPrinter* printer) {
        try {
            printing.Printer().RenderPages(*printer, false);
        } catch (const Exception&) {
        } catch (const std::bad_alloc&) {
        }
    });
    preview.updatePreview();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartQstDisplayTarget(argc, argv);
    SetQstPrintingHost(std::make_shared<TCurrentPageExport>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<TQuestionnaire> q = LoadQstDisplayInput(data, size, nullptr);
    if (!q)
        return 0;
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(*q);
    if (printing.PrepareLinks(nullptr)) {
        DrawPreviewPages(printing);
        printing.Printer().PreviewPage = 1;
        printing.ExportLinkToPDF(true, QString());
    }
    QStringList warnings;
    QString message;
    q->ExportToXLSX(QstDisplayOutput(QStringLiteral("print.xlsx")), warnings, message);
    return 0;
}
