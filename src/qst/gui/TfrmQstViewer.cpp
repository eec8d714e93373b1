#include "qst/gui/TfrmQstViewer.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/QstSheet.h"
#include "qst/core/QstWorkbook.h"
#include "qst/core/Questionnaire.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <QAction>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr TLanguageStrings kPageSetup{u"Mise en page...", u"Page Setup..."};
constexpr TLanguageStrings kPreview{u"Aperçu avant impression...", u"Print preview..."};
constexpr TLanguageStrings kPrint{u"Imprimer...", u"Print..."};
constexpr TLanguageStrings kPDFExport{u"Export PDF...", u"Export to PDF..."};
constexpr TLanguageStrings kPDFExportSetup{u"Paramétrage de l'export PDF...", u"Export to PDF Setup..."};
constexpr TLanguageStrings kPrevPage{u"Page précédente", u"Previous page"};
constexpr TLanguageStrings kNextPage{u"Page suivante", u"Next page"};

} // namespace

void SetViewerActionTexts(QAction* action, const TLanguageStrings& caption)
{
    const QString text = LangText(caption);
    action->setText(text);
    QString hint = text;
    if (hint.endsWith(QStringLiteral("...")))
        hint.chop(3);
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

TfrmQstViewer::TfrmQstViewer(QWidget* parent) : QMainWindow(parent)
{
    m_viewFactory = std::make_unique<TssShownWorkbookFactory>(this);
    m_questionnaire = std::make_unique<TQuestionnaire>(TQuestionnaire::Answer, m_viewFactory.get());
    m_questionnaire->Preview = true;
    if (TssShownWorkbook* shown = Shown())
        setCentralWidget(shown->Container());
    DetachToolButtons();

    tbMain = addToolBar(QString());
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    // Icons with their hints: every command fits on the bar.
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto make = [this](const char* name, QStyle::StandardPixmap icon, void (TfrmQstViewer::*slot)()) {
        auto* action = new QAction(style()->standardIcon(icon), QString(), this);
        action->setObjectName(QString::fromLatin1(name));
        GuardedConnect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    acPrevPage = make("acPrevPage", QStyle::SP_ArrowLeft, &TfrmQstViewer::PrevPage);
    acNextPage = make("acNextPage", QStyle::SP_ArrowRight, &TfrmQstViewer::NextPage);
    acFilePrint = make("acFilePrint", QStyle::SP_DialogSaveButton, &TfrmQstViewer::Print);
    acFilePreview = make("acFilePreview", QStyle::SP_FileDialogContentsView, &TfrmQstViewer::PrintPreview);
    acFilePageSetup = make("acFilePageSetup", QStyle::SP_FileDialogDetailedView, &TfrmQstViewer::PageSetup);
    acFilePDFExport = make("acFilePDFExport", QStyle::SP_DriveFDIcon, &TfrmQstViewer::ExportToPDF);
    acFilePDFExportSetup =
        make("acFilePDFExportSetup", QStyle::SP_FileDialogInfoView, &TfrmQstViewer::ExportToPDFSetup);
    tbMain->addActions({acPrevPage, acNextPage});
    tbMain->addSeparator();
    tbMain->addActions({acFilePrint, acFilePreview, acFilePageSetup});
    tbMain->addSeparator();
    tbMain->addActions({acFilePDFExport, acFilePDFExportSetup});

    // The actions follow the view as an idle update would.
    m_idle = new QTimer(this);
    m_idle->setInterval(150);
    GuardedConnect(m_idle, &QTimer::timeout, this, [this] { UpdateActions(); });
    m_idle->start();

    resize(900, 640);
    if (TLanguageManager* languages = TLanguageManager::Instance())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TfrmQstViewer::~TfrmQstViewer()
{
    if (TLanguageManager* languages = TLanguageManager::Instance())
        languages->UnregisterComponent(this);
    // The questionnaire's view lives in this window: the document goes first.
    m_questionnaire.reset();
}

TssShownWorkbook* TfrmQstViewer::Shown() const
{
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
    const bool tabs = shown && shown->TabBar() && !shown->TabBar()->isHidden();
    const bool enabled = tabs && !m_questionnaire->Workbook().View()->IsEditing();
    for (QAction* action :
         {acFilePageSetup, acFilePreview, acFilePrint, acFilePDFExport, acFilePDFExportSetup, acPrevPage, acNextPage})
        action->setEnabled(enabled);
    const bool pages = VisibleSheetCount() > 1;
    acPrevPage->setVisible(pages);
    acNextPage->setVisible(pages);
}

void TfrmQstViewer::showEvent(QShowEvent* event)
{
    UpdateActions();
    QMainWindow::showEvent(event);
}

namespace {

TQstSheet* ActiveQstSheet(TQuestionnaire& questionnaire)
{
    return dynamic_cast<TQstSheet*>(questionnaire.Workbook().GetActiveSheet());
}

} // namespace

void TfrmQstViewer::PageSetup()
{
    TQstPrintingSystem::Of(*m_questionnaire).PageSetup(this);
}

void TfrmQstViewer::PrintPreview()
{
    TQstPrintingSystem::Of(*m_questionnaire).Preview(ActiveQstSheet(*m_questionnaire), this);
}

void TfrmQstViewer::Print()
{
    TQstPrintingSystem::Of(*m_questionnaire).Print(ActiveQstSheet(*m_questionnaire), this);
}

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
    m_questionnaire->Workbook().ActivateAdjacentSheet(-1);
    UpdateActions();
}

void TfrmQstViewer::NextPage()
{
    m_questionnaire->Workbook().ActivateAdjacentSheet(1);
    UpdateActions();
}
