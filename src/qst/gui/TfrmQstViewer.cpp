/*
 * Puts a questionnaire's sheet view in a main window and gives it a toolbar for paging, printing,
 * page set-up and PDF export. The constructor builds the view factory, then the questionnaire that
 * uses it, then the actions, and finally fills in their texts. Printing commands go to the
 * questionnaire's TQstPrintingSystem, while paging goes straight to the shown workbook. A timer
 * keeps re-reading the view's state, so the actions follow it without the view having to report
 * changes.
 */
#include "qst/gui/TfrmQstViewer.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/gui/QstViewHost.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QAction>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

namespace {

// French first, then English. A trailing "..." marks a command that opens a dialog, and
// SetViewerActionTexts drops it from the hints.
constexpr TLanguageStrings kPageSetup{u"Mise en page...", u"Page Setup..."};
constexpr TLanguageStrings kPreview{u"Aperçu avant impression...", u"Print preview..."};
constexpr TLanguageStrings kPrint{u"Imprimer...", u"Print..."};
constexpr TLanguageStrings kPDFExport{u"Export PDF...", u"Export to PDF..."};
constexpr TLanguageStrings kPDFExportSetup{u"Paramétrage de l'export PDF...", u"Export to PDF Setup..."};
constexpr TLanguageStrings kPrevPage{u"Page précédente", u"Previous page"};
constexpr TLanguageStrings kNextPage{u"Page suivante", u"Next page"};

// A printer: the sheet waiting on top, the body, the printed sheet in front.
// Drawn per size so the lines stay sharp at every scale the bar asks for.
QPixmap PrinterPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 16 x 16 grid. At size 48 the scale is 3, so a pen of width 1
    // draws 3 pixels wide. Edges at .5 let that pen cover whole pixels at size 16.
    painter.scale(size / 16.0, size / 16.0);
    const QColor outline(70, 70, 80);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4.5, 1.5, 7, 5));
    QLinearGradient body(0, 6, 0, 12);
    body.setColorAt(0, QColor(190, 195, 205));
    body.setColorAt(1, QColor(120, 125, 140));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 180, 90));
    painter.drawEllipse(QPointF(12.2, 7.6), 0.9, 0.9);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::white);
    // Painted after the body, which spans 5.5 to 11.5 downwards, so this sheet, starting at 9.5,
    // covers its lower edge.
    painter.drawRect(QRectF(3.5, 9.5, 9, 5));
    painter.setPen(QPen(QColor(110, 140, 200), 1.0));
    painter.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
    painter.drawLine(QPointF(5, 13.2), QPointF(9.5, 13.2));
    return pixmap;
}

} // namespace

QIcon PrinterIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(PrinterPixmap(size));
    return icon;
}

void SetViewerActionTexts(QAction* action, const TLanguageStrings& caption)
{
    const QString text = LangText(caption);
    action->setText(text);
    QString hint = text;
    // "Print..." gives the hint "Print"; "Next page" has no dots and stays whole.
    if (hint.endsWith(QStringLiteral("...")))
        hint.chop(3);
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

TfrmQstViewer::TfrmQstViewer(QWidget* parent) : QMainWindow(parent)
{
    // The questionnaire receives this factory as a raw pointer, so the factory is made first. It
    // is also declared first in the class, and so is destroyed after the questionnaire.
    m_viewFactory = std::make_unique<TssShownWorkbookFactory>(this);
    // The shown questionnaire's host fills the list editor of its combos and
    // runs the buttons of its attachments.
    m_questionnaire =
        std::make_unique<TQuestionnaire>(TQuestionnaire::Answer, m_viewFactory.get(), TQstViewHost::Factory());
    m_questionnaire->Preview = true;
    if (TssShownWorkbook* shown = Shown())
        setCentralWidget(shown->Container());
    DetachToolButtons();

    tbMain = addToolBar(QString());
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    // Icons with their hints: every command fits on the bar.
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto standard = [this](QStyle::StandardPixmap icon) { return style()->standardIcon(icon); };
    // Actions start without text because RefreshLanguage supplies it. The window is their parent
    // and deletes them.
    const auto make = [this](const char* name, const QIcon& icon, void (TfrmQstViewer::*slot)()) {
        auto* action = new QAction(icon, QString(), this);
        action->setObjectName(QString::fromLatin1(name));
        GuardedConnect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    acPrevPage = make("acPrevPage", standard(QStyle::SP_ArrowLeft), &TfrmQstViewer::PrevPage);
    acNextPage = make("acNextPage", standard(QStyle::SP_ArrowRight), &TfrmQstViewer::NextPage);
    acFilePrint = make("acFilePrint", PrinterIcon(), &TfrmQstViewer::Print);
    acFilePreview = make("acFilePreview", standard(QStyle::SP_FileDialogContentsView), &TfrmQstViewer::PrintPreview);
    acFilePageSetup = make("acFilePageSetup", standard(QStyle::SP_FileDialogDetailedView), &TfrmQstViewer::PageSetup);
    acFilePDFExport = make("acFilePDFExport", standard(QStyle::SP_DriveFDIcon), &TfrmQstViewer::ExportToPDF);
    acFilePDFExportSetup =
        make("acFilePDFExportSetup", standard(QStyle::SP_FileDialogInfoView), &TfrmQstViewer::ExportToPDFSetup);
    tbMain->addActions({acPrevPage, acNextPage});
    tbMain->addSeparator();
    tbMain->addActions({acFilePrint, acFilePreview, acFilePageSetup});
    tbMain->addSeparator();
    tbMain->addActions({acFilePDFExport, acFilePDFExportSetup});

    // The actions follow the view as an idle update would.
    m_idle = new QTimer(this);
    // Changes such as a cell edit starting or ending show on the toolbar within about 150 ms.
    m_idle->setInterval(150);
    GuardedConnect(m_idle, &QTimer::timeout, this, [this] { UpdateActions(); });
    m_idle->start();

    resize(900, 640);
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    // Must come after all the actions are made, since it dereferences each of them.
    RefreshLanguage();
}

TfrmQstViewer::~TfrmQstViewer()
{
    // Done before anything is torn down, so a language change cannot reach a half-destroyed
    // window.
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
    // The questionnaire's view lives in this window: the document goes first.
    m_questionnaire.reset();
}

TssShownWorkbook* TfrmQstViewer::Shown() const
{
    // Looked up on each call, not kept; null when there is no view or it is of another kind, so
    // callers test it.
    return dynamic_cast<TssShownWorkbook*>(m_questionnaire->Workbook().View());
}

void TfrmQstViewer::DetachToolButtons()
{
    if (auto* host = dynamic_cast<TQstWorkbookHost*>(&m_questionnaire->Workbook().Host()))
        host->ToolButtonHooks = false;
}

void TfrmQstViewer::RefreshLanguage()
{
    SetViewerActionTexts(acFilePageSetup, kPageSetup);
    SetViewerActionTexts(acFilePreview, kPreview);
    SetViewerActionTexts(acFilePrint, kPrint);
    SetViewerActionTexts(acFilePDFExport, kPDFExport);
    SetViewerActionTexts(acFilePDFExportSetup, kPDFExportSetup);
    SetViewerActionTexts(acPrevPage, kPrevPage);
    SetViewerActionTexts(acNextPage, kNextPage);
}

int TfrmQstViewer::VisibleSheetCount() const
{
    return m_questionnaire->Workbook().GetVisibleSheetCount();
}

void TfrmQstViewer::UpdateActions()
{
    const TssShownWorkbook* shown = Shown();
    // isHidden() is true only for a bar explicitly hidden, whereas isVisible() would also be false
    // while the window itself is not yet on screen, as when showEvent calls this.
    const bool tabs = shown && shown->TabBar() && !shown->TabBar()->isHidden();
    const bool enabled = tabs && !m_questionnaire->Workbook().IsEditing();
    for (QAction* action :
         {acFilePageSetup, acFilePreview, acFilePrint, acFilePDFExport, acFilePDFExportSetup, acPrevPage, acNextPage})
        action->setEnabled(enabled);
    // With one visible sheet both page actions disappear; with two they show, though still
    // disabled during an edit.
    const bool pages = VisibleSheetCount() > 1;
    acPrevPage->setVisible(pages);
    acNextPage->setVisible(pages);
}

void TfrmQstViewer::showEvent(QShowEvent* event)
{
    // Sets the states before the window appears, without waiting for the first timer tick.
    UpdateActions();
    QMainWindow::showEvent(event);
}

namespace {

TQstSheet* ActiveQstSheet(TQuestionnaire& questionnaire)
{
    return questionnaire.Workbook().ActiveQstSheet();
}

} // namespace

void TfrmQstViewer::PageSetup()
{
    // Of() creates the printing system on first use and keeps it with the questionnaire, so later
    // commands share it. The set-up is edited on a copy and stored only when accepted.
    TQstPrintingSystem::Of(*m_questionnaire).PageSetup(this);
}

void TfrmQstViewer::PrintPreview()
{
    // Only the active sheet is previewed. If it is not printable the user is told there is nothing
    // to print; a null sheet would mean every printable one.
    TQstPrintingSystem::Of(*m_questionnaire).Preview(ActiveQstSheet(*m_questionnaire), this);
}

void TfrmQstViewer::Print()
{
    TQstPrintingSystem::Of(*m_questionnaire).Print(ActiveQstSheet(*m_questionnaire), this);
}

// The empty file name makes the printing system propose one, from the document's name or else the
// first sheet's. The options dialog is skipped, so the stored options apply except their page
// range.
void TfrmQstViewer::ExportToPDF()
{
    // Every printable sheet, to a file the user picks.
    TQstPrintingSystem::Of(*m_questionnaire).ExportToPDF(nullptr, QString(), this);
}

void TfrmQstViewer::ExportToPDFSetup()
{
    TQstPrintingSystem::Of(*m_questionnaire).PDFExportSetup(this);
}

void TfrmQstViewer::PrevPage()
{
    if (TssShownWorkbook* shown = Shown())
        shown->ActivateAdjacentSheet(-1);
    // Refreshes at once, ahead of the timer.
    UpdateActions();
}

void TfrmQstViewer::NextPage()
{
    if (TssShownWorkbook* shown = Shown())
        shown->ActivateAdjacentSheet(1);
    UpdateActions();
}
