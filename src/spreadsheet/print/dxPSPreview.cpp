/*
 * Shows the pages of a component printer in a dialog with commands to print, export, set up the
 * page, turn pages and zoom. The preview widget asks for its pages through paintRequested, and the
 * printer renders them on the PDF-format device this window owns. Prepare counts and draws the
 * pages first and says whether there is anything to show. Memory running out during painting is
 * only flagged there, and told afterwards by Prepare or SetupPage. The page being looked at is
 * kept in the printer's PreviewPage for as long as the window lives.
 */
#include "spreadsheet/print/dxPSPreview.h"

#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/ToolBarGroups.h"
#include "common/lang/PrintingTexts.h"
#include "common/messages/MessageBoxes.h"
#include "spreadsheet/print/dxPSCore.h"

#include <QAction>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <new>
#include <utility>

namespace {

// A menu text without its accelerator mark.
QString Plain(TPrintingTextId id)
{
    QString text = PrintingText(id);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

} // namespace

TdxPSPreviewWindow::TdxPSPreviewWindow(TdxComponentPrinter& printer, QWidget* parent)
    : QDialog(parent), m_printer(printer), m_device(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The preview draws on a PDF-format device: no print server is needed to look.
    m_device->setOutputFormat(QPrinter::PdfFormat);
    // Without a current link the device keeps its default layout.
    if (TBasedxReportLink* link = m_printer.CurrentLink())
        m_device->setPageLayout(link->PageLayout);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The commands' groups wrap onto further rows on a narrow screen.
    m_toolBars = new TToolBarGroups(this);
    // Given the window's own device, so a layout set on m_device shows at the next updatePreview.
    m_preview = new QPrintPreviewWidget(m_device.get(), this);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_toolBars);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);
    QList<QAction*> group;
    // Makes a command and puts it in the group being gathered. The object name is what Command
    // finds it by; the text is left to Retranslate.
    auto add = [this, &group](const char* name, auto slot) {
        auto* action = new QAction(this);
        group.append(action);
        action->setObjectName(QString::fromLatin1(name));
        GuardedConnect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("print", [this] { PrintNow(); });
    add("pageSetup", [this] { SetupPage(); });
    // Decided once, here: a handler set after the window is built adds no command, and Retranslate
    // has to allow for its absence.
    if (m_printer.OnExportToPDF)
        add("exportToPdf", [this] {
            m_printer.PreviewPage = m_preview->currentPage();
            m_printer.OnExportToPDF();
        });
    // Hands the group over and leaves an empty one for the next commands.
    m_toolBars->AddGroup(std::exchange(group, {}));
    // The preview does not announce a page it is sent to (only one its
    // scrolling reaches): the status follows each command.
    const auto goTo = [this](auto page) {
        // Builds a slot from a rule that turns the current page into the wanted one: on page 3,
        // "next" asks for 4. No bounds are checked here; on page 1, "previous" asks for 0 and
        // leaves that to the widget.
        return [this, page] {
            m_preview->setCurrentPage(page(m_preview->currentPage()));
            UpdateStatus();
        };
    };
    add("first", goTo([](int) { return 1; }));
    add("previous", goTo([](int current) { return current - 1; }));
    add("next", goTo([](int current) { return current + 1; }));
    // The count is read at the click, since a new page setup can change it.
    add("last", goTo([this](int) { return m_preview->pageCount(); }));
    m_toolBars->AddGroup(std::exchange(group, {}));
    add("zoom100", [this] {
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
    });
    add("pageWidth", [this] { m_preview->fitToWidth(); });
    add("wholePage", [this] {
        // The view mode comes before the fit, which depends on the pages laid out together.
        m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        m_preview->fitInView();
    });
    add("twoPages", [this] {
        m_preview->setViewMode(QPrintPreviewWidget::FacingPagesView);
        m_preview->fitInView();
    });
    add("fourPages", [this] {
        m_preview->setViewMode(QPrintPreviewWidget::AllPagesView);
        m_preview->fitInView();
    });
    add("zoomIn", [this] { m_preview->zoomIn(1.25); });
    add("zoomOut", [this] { m_preview->zoomOut(1.25); });
    m_toolBars->AddGroup(std::exchange(group, {}));
    add("close", [this] { reject(); });
    m_toolBars->AddGroup(group);
    // Each updatePreview, from Prepare or SetupPage, comes through here to have the pages drawn
    // again.
    GuardedConnect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* device) {
        try {
            m_printer.RenderPages(*device, false);
        } catch (const Exception&) {
            // Prepare() said there are pages; a rebuild that finds none leaves the preview empty.
        } catch (const std::bad_alloc&) {
            // Told once the painting is over: a box opened inside Qt's
            // preview update would run an event loop in the middle of it.
            m_memoryRefused = true;
        }
    });
    GuardedConnect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateStatus(); });
    // Needs every command on its bar already, as it uses zoomIn and zoomOut without a test for
    // null, and must precede the resize, whose width depends on the texts.
    Retranslate();
    // Every command on the bars in the language in force, within the screen.
    resize(BoundedToScreen(*this, WidenedToLayout(*this, QSize(900, 700))));
}

// Pages count from 1, so 0 stands for no preview. The printer is held by reference and must
// outlive the window.
TdxPSPreviewWindow::~TdxPSPreviewWindow() { m_printer.PreviewPage = 0; }

bool TdxPSPreviewWindow::Prepare()
{
    try {
        // Called for its exceptions alone; the count is not used. Failing here, before anything is
        // painted, allows a message box at once.
        m_printer.CheckedPageCount();
    } catch (const Exception& e) {
        WarningBox(e.Message());
        return false;
    } catch (const std::bad_alloc&) {
        ErrorBox(PrintingText(ptPrinterOutOfMemory));
        return false;
    }
    m_preview->updatePreview();
    // The painting has already run inside updatePreview, so its flag can be asked for straight
    // away.
    if (MemoryRefused())
        return false;
    UpdateStatus();
    return true;
}

bool TdxPSPreviewWindow::MemoryRefused()
{
    // Reading the flag also clears it, so one failure is told once and does not spoil the next
    // update.
    if (!std::exchange(m_memoryRefused, false))
        return false;
    ErrorBox(PrintingText(ptPrinterOutOfMemory));
    return true;
}

// Finds the commands by name and changes only texts, so it can run again after a change of
// language.
void TdxPSPreviewWindow::Retranslate()
{
    setWindowTitle(Plain(ptPvCaption));
    const struct {
        const char* name;
        TPrintingTextId id;
    } texts[] = {
        {"print", ptPvHintPrint},           {"pageSetup", ptPvHintPageSetup},
        {"first", ptPvHintFirstPage},       {"previous", ptPvHintPreviousPage},
        {"next", ptPvHintNextPage},         {"last", ptPvHintLastPage},
        {"zoom100", ptPvHintZoom100},       {"pageWidth", ptPvHintZoomPageWidth},
        {"wholePage", ptPvHintZoomWholePage}, {"twoPages", ptPvHintZoomTwoPages},
        {"fourPages", ptPvHintZoomFourPages}, {"zoomIn", ptPvHintZoom},
        {"zoomOut", ptPvHintZoom},          {"close", ptPvHintClosePreview},
    };
    for (const auto& t : texts)
        if (QAction* action = Command(QString::fromLatin1(t.name)))
            action->setText(Plain(t.id));
    // Kept out of the table because it may be missing and has a tooltip of its own.
    if (QAction* pdf = Command(QStringLiteral("exportToPdf"))) {
        pdf->setText(Plain(ptPdfExportToPdfMenu));
        pdf->setToolTip(Plain(ptPdfExportToPdfHint));
    }
    // Both zoom commands share one text, and the sign tells them apart. This has to follow the
    // loop, which sets the bare text.
    Command(QStringLiteral("zoomIn"))->setText(Plain(ptPvHintZoom) + QStringLiteral(" +"));
    Command(QStringLiteral("zoomOut"))->setText(Plain(ptPvHintZoom) + QStringLiteral(" -"));
    UpdateStatus();
}

// Searches the bars, so a command is found only once its group has been added; an unknown name
// gives null.
QAction* TdxPSPreviewWindow::Command(const QString& name) const
{
    for (const QToolBar* bar : m_toolBars->Bars())
        for (QAction* action : bar->actions())
            if (action->objectName() == name)
                return action;
    return nullptr;
}

int TdxPSPreviewWindow::PageCount() const { return m_preview->pageCount(); }
int TdxPSPreviewWindow::CurrentPage() const { return m_preview->currentPage(); }
double TdxPSPreviewWindow::ZoomFactor() const { return m_preview->zoomFactor(); }
QString TdxPSPreviewWindow::StatusText() const { return m_status->text(); }

void TdxPSPreviewWindow::UpdateStatus()
{
    // Besides the label, this keeps the printer's PreviewPage in step, so whatever changes the
    // page has to end here.
    if (m_preview)
        m_printer.PreviewPage = m_preview->currentPage();
    const QString paper = m_device->pageLayout().pageSize().name();
    // The last two texts go in with a single call, so a percent sign in the first is not taken for
    // the paper's place.
    m_status->setText(QStringLiteral("%1: %2 / %3    %4 %5")
                          .arg(Plain(ptPvHintActivePage))
                          .arg(m_preview ? m_preview->currentPage() : 0)
                          .arg(m_preview ? m_preview->pageCount() : 0)
                          .arg(Plain(ptPvStatusPaperSize), paper));
}

void TdxPSPreviewWindow::PrintNow()
{
    // A printer of its own for each job: the preview's device is fixed to PDF format and would not
    // reach a real printer.
    QPrinter printer(QPrinter::HighResolution);
    if (TBasedxReportLink* link = m_printer.CurrentLink())
        printer.setPageLayout(link->PageLayout);
    if (!PrintDialogs()->PrintSetup(printer, this))
        return;
    QString error;
    m_printer.ProgressParent = this;
    // A failure without a text shows no box.
    if (!m_printer.Print(printer, error) && !error.isEmpty())
        ErrorBox(error);
}

void TdxPSPreviewWindow::SetupPage()
{
    if (!m_printer.PageSetup(this))
        return;
    // The new layout must reach the device before the update, or the pages and the paper name in
    // the status would keep the old one.
    if (TBasedxReportLink* link = m_printer.CurrentLink())
        m_device->setPageLayout(link->PageLayout);
    m_preview->updatePreview();
    // The pages drawn before memory ran out stay to be looked at.
    MemoryRefused();
}
