/*
 * Takes a questionnaire through preview drawing, a one-page PDF export and an XLSX export,
 * counting how far each input gets. The start installs a host that answers the PDF export's
 * questions without a window, so it must come before the first run. The counts last for the whole
 * process and go to stderr at exit.
 */
#include "QstPrintFuzzSteps.h"

#include "QstDisplayFuzzInput.h"

#include "common/base/HxException.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/print/dxPSCore.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The PDF options dialog confirmed on the preview's current page, and the file named.
class TCurrentPageExport : public IQstPrintingHost {
public:
    bool EditPDFExportOptions(TQstPDFExportOptions& options, bool showPages, QWidget*) override
    {
        // Works with PreviewPage, set just before the export; when no page choice is offered the
        // range stays as it came.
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

// How far the inputs went: all of them, those the reader took, those with
// pages to print, those exported to XLSX.
struct TStepCounts {
    unsigned long long Inputs = 0;
    unsigned long long Loaded = 0;
    unsigned long long Paged = 0;
    unsigned long long Exported = 0;
};
TStepCounts g_counts;

void TellCounts()
{
    std::fprintf(stderr, "steps reached: %llu inputs, %llu loaded, %llu printed, %llu exported to XLSX\n",
                 g_counts.Inputs, g_counts.Loaded, g_counts.Paged, g_counts.Exported);
}

// The prepared pages drawn as the preview draws them, without showing them.
void DrawPreviewPages(TQstPrintingSystem& printing)
{
    QPrinter device(QPrinter::ScreenResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    // The layout comes from the current link, so PrepareLinks must have succeeded first.
    device.setPageLayout(printing.Printer().CurrentLink()->PageLayout);
    QPrintPreviewWidget preview(&device);
    // updatePreview emits this signal before it returns, so the captured reference is still valid.
    // Exceptions end here because they must not cross Qt's signal code; the exports after it still
    // run.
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

void StartQstPrintSteps()
{
    SetQstPrintingHost(std::make_shared<TCurrentPageExport>());
    std::atexit(TellCounts);
}

void RunQstPrintSteps(std::unique_ptr<TQuestionnaire> q)
{
    ++g_counts.Inputs;
    if (!q)
        return;
    ++g_counts.Loaded;
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(*q);
    if (printing.PrepareLinks(nullptr)) {
        ++g_counts.Paged;
        DrawPreviewPages(printing);
        printing.Printer().PreviewPage = 1;
        printing.ExportLinkToPDF(true, QString());
    }
    QStringList warnings;
    QString message;
    // Tried even without pages to print, so of 10 inputs with 2 refused and 3 without pages, Paged
    // is 5 but Exported can reach 8.
    if (q->ExportToXLSX(QstDisplayOutput(QStringLiteral("print.xlsx")), warnings, message))
        ++g_counts.Exported;
}
