/*
 * Shows one answer's questionnaire in its own window, from which the user can validate or
 * invalidate the answer and export the document to a workbook. THxQstViewerDialog::ShowAnswer
 * creates the window and gives up ownership once it is shown; from then on closing deletes it. The
 * window works on a clone of the caller's session and on an answer record that the refresh
 * callback can replace after each validation. MayValidate and the record's ValidationStatus drive
 * the state of the actions. The owner keeps a list of its viewers, which a window enters after a
 * successful show and leaves on close or destruction.
 */
#include "forms/qstviewer/HxQstViewer.h"

#include "common/gui/FirstShow.h"
#include "common/gui/ProgressDialog.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/progress/ProgressBar.h"
#include "common/progress/WorkTurns.h"
#include "common/system/FileNames.h"
#include "common/system/ScreenCursor.h"
#include "forms/answers/QstViewerOwner.h"
#include "forms/qstviewer/ExportToExcelResult.h"
#include "forms/support/DesktopServices.h"
#include "forms/validation/ValidationComment.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/commands/HxValidationCommands.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr TLanguageStrings kValidateMenu{u"Valider cette réponse", u"Validate this answer"};
constexpr TLanguageStrings kInvalidateMenu{u"Invalider cette réponse", u"Invalidate this answer"};
constexpr TLanguageStrings kWithComment{u"avec commentaire...", u"with comment..."};
constexpr TLanguageStrings kWithoutComment{u"sans commentaire", u"without comment"};
constexpr TLanguageStrings kExportToXLSX{u"Export Excel", u"Export to Excel"};
constexpr TLanguageStrings kClose{u"Fermer", u"Close"};
constexpr TLanguageStrings kXLSXFilter{u"Classeur Excel (*.xlsx)", u"Excel workbook (*.xlsx)"};
constexpr TLanguageStrings kXLSXRows{u"Feuille %1 sur %2 : ligne %3 sur %4", u"Sheet %1 of %2: row %3 of %4"};
constexpr TLanguageStrings kXLSXDeflating{u"Compression du classeur : %1 %", u"Compressing the workbook: %1%"};
constexpr TLanguageStrings kOpening{u"Ouverture du document\u2026", u"Opening the document\u2026"};

// The line of the export's progress window for where the write stands.
QString XLSXProgressText(const TssXLSXProgress& progress)
{
    // A sheet number above 0 means rows are being written; otherwise the workbook is being
    // compressed and Done and Total become a percentage, 3 of 4 giving 75. A total of 0 shows 0
    // instead of dividing by it.
    if (progress.Sheet > 0)
        return LangText(kXLSXRows).arg(progress.Sheet).arg(progress.Sheets).arg(progress.Done).arg(progress.Total);
    return LangText(kXLSXDeflating).arg(progress.Total > 0 ? progress.Done * 100 / progress.Total : 0);
}

} // namespace

// The actions are created before the menus and the tool bar that use them, and RefreshLanguage
// comes last, when everything it puts a text on exists.
TfrmHxQstViewer::TfrmHxQstViewer(TfrmHxQstViewerOwner* owner) : TfrmQstViewer(owner), m_owner(owner)
{
    Q_ASSERT(owner);
    // A window of its own, with its own task-bar button, above its owner.
    setWindowFlag(Qt::Window);
    // Closing deletes the window, so it must be allocated with new and no longer be held by a
    // smart pointer at that time.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmHxQstViewer"));

    // Makes an action owned by the window, whose handler runs under the error guard.
    const auto make = [this](const char* name, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        GuardedConnect(action, &QAction::triggered, this, handler);
        return action;
    };
    // First argument: validate or invalidate; second: ask for a comment or not.
    acValidate = make("acValidate", [this] { Validate(true, true); });
    acValidateWithoutComment = make("acValidateWithoutComment", [this] { Validate(true, false); });
    acInvalidate = make("acInvalidate", [this] { Validate(false, true); });
    acInvalidateWithoutComment = make("acInvalidateWithoutComment", [this] { Validate(false, false); });
    acExportToXLSX = make("acExportToXLSX", [this] { ExportToXLSX(); });
    acExportToXLSX->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    acClose = make("acClose", [this] { close(); });
    acClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    acEditComment = make("acEditComment", [] {});

    dxbsiValidate = new QMenu(this);
    dxbsiValidate->setObjectName(QStringLiteral("dxbsiValidate"));
    dxbsiValidate->addActions({acValidate, acValidateWithoutComment});
    dxbsiInvalidate = new QMenu(this);
    dxbsiInvalidate->setObjectName(QStringLiteral("dxbsiInvalidate"));
    dxbsiInvalidate->addActions({acInvalidate, acInvalidateWithoutComment});
    // The menu's own action stands for it on the tool bar, so hiding or disabling that action
    // affects the whole drop-down button.
    m_validateMenu = dxbsiValidate->menuAction();
    m_validateMenu->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_invalidateMenu = dxbsiInvalidate->menuAction();
    m_invalidateMenu->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    tbMain->addSeparator();
    tbMain->addAction(m_validateMenu);
    tbMain->addAction(m_invalidateMenu);
    for (QAction* menu : {m_validateMenu, m_invalidateMenu})
        if (auto* button = qobject_cast<QToolButton*>(tbMain->widgetForAction(menu))) {
            // The two menus say what they do on the bar itself.
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    tbMain->addAction(acExportToXLSX);
    tbMain->addSeparator();
    tbMain->addAction(acClose);
    RefreshLanguage();
}

// Also reached by a window that closeEvent has already taken off the list, or that was never added
// because its load failed, so RemoveViewer is called for viewers not in the list.
TfrmHxQstViewer::~TfrmHxQstViewer()
{
    if (m_owner)
        m_owner->RemoveViewer(this);
}

void TfrmHxQstViewer::RefreshLanguage()
{
    TfrmQstViewer::RefreshLanguage();
    // Until the actions exist, the base class's texts are all there is to refresh.
    if (!acValidate)
        return;
    dxbsiValidate->setTitle(LangText(kValidateMenu));
    dxbsiInvalidate->setTitle(LangText(kInvalidateMenu));
    m_validateMenu->setToolTip(dxbsiValidate->title());
    m_invalidateMenu->setToolTip(dxbsiInvalidate->title());
    SetViewerActionTexts(acValidate, kWithComment);
    SetViewerActionTexts(acInvalidate, kWithComment);
    SetViewerActionTexts(acValidateWithoutComment, kWithoutComment);
    SetViewerActionTexts(acInvalidateWithoutComment, kWithoutComment);
    SetViewerActionTexts(acExportToXLSX, kExportToXLSX);
    SetViewerActionTexts(acClose, kClose);
}

// Needs an answer, the right to validate it, and a refresh callback, since Validate calls that
// callback after a success.
bool TfrmHxQstViewer::MayValidate() const
{
    return m_answer && m_answer->HasValidationRight && m_refresh;
}

void TfrmHxQstViewer::UpdateActions()
{
    TfrmQstViewer::UpdateActions();
    if (!acValidate)
        return;
    // Status 1 is validated and 2 invalidated, as Validate sets them. A validated answer can still
    // be invalidated and the reverse; with any other status both are enabled. MayValidate comes
    // first, as it rules out a null answer.
    const bool validate = MayValidate() && m_answer->ValidationStatus != 1;
    const bool invalidate = MayValidate() && m_answer->ValidationStatus != 2;
    for (QAction* action : {acValidate, acValidateWithoutComment, m_validateMenu})
        action->setEnabled(validate);
    for (QAction* action : {acInvalidate, acInvalidateWithoutComment, m_invalidateMenu})
        action->setEnabled(invalidate);
}

// Takes over the document, loads it behind a cancellable progress window, then shows the viewer.
// False means nothing is on screen and the owner's list is unchanged; the caller still owns the
// viewer and has to destroy it.
bool TfrmHxQstViewer::ShowAnswer(THxSession* session, THxAnswer* answer, TAnswerRefresh refresh,
                                 const QString& caption, std::unique_ptr<QIODevice> document)
{
    m_session.reset();
    m_document = std::move(document);
    // A clone of its own, so the viewer does not depend on the caller's session object staying
    // alive. Without a session, m_session stays null.
    if (session)
        m_session = session->Clone();
    // The record stays the caller's; the viewer keeps a pointer to it and does not delete it.
    m_answer = answer;
    m_refresh = std::move(refresh);

    // Hidden until the load is over, because the permission to export is a property of the
    // document itself.
    acExportToXLSX->setVisible(false);
    RefreshLanguage();
    const bool menus = MayValidate();
    m_validateMenu->setVisible(menus);
    m_invalidateMenu->setVisible(menus);

    setWindowTitle(caption);
    QString message;
    bool loaded = false;
    {
        TBusyCursorScope busy;
        // A long load (its reading and its first calculation) shows how far
        // it is; its Cancel ends it, and the document is not shown.
        TProgressDialog progress(caption, this);
        // Where the load stands, in thousandths, as the questionnaire's manager moves it.
        TProgressPosition position;
        TProgressBarManager& manager = Questionnaire().Progress();
        manager.SetBar(&position);
        // The window answers at the load's own turns, not at each step of the bar.
        manager.SetMessagePump([] {});
        const TWorkTurns turns([&] { return progress.Step(LangText(kOpening), int(position.Position()), 1000); });
        // A reader that raises instead of answering is a failed load too:
        // the window is never shown.
        try {
            // A device that is already open is used as it is, and seek brings it back to the start
            // in case it was read before.
            if (m_document && (m_document->isOpen() || m_document->open(QIODevice::ReadOnly))) {
                m_document->seek(0);
                loaded = Questionnaire().LoadFromStream(*m_document, false, message);
            }
        } catch (const EWorkCancelled&) {
            loaded = false;
        } catch (...) {
            const TExceptionText text = DescribeException(std::current_exception());
            LogGuiException(std::current_exception());
            message = text.Message;
            loaded = false;
        }
        // Detached before the scope ends: position and progress are locals, and the manager, which
        // belongs to the questionnaire, outlives them. The catch-all above makes sure this point
        // is reached after a failure too.
        manager.SetBar(nullptr);
        manager.SetMessagePump({});
        // An empty message is the sign of a cancel for the test below, so any text the interrupted
        // load left is dropped.
        if (turns.Cancelled())
            message.clear();
    }
    if (!loaded) {
        // Cancelled: the user knows why nothing shows.
        if (!message.isEmpty())
            ErrorBox(message);
        return false;
    }
    DetachToolButtons();
    acExportToXLSX->setVisible(Questionnaire().Properties().AllowExcelExport);
    UpdateActions();
    // What fails in the first layout or paint closes the window: the error
    // is shown once the show is over, never from inside it.
    TExceptionText failure;
    if (!ShowFirstTime(*this, failure)) {
        // Hidden, not closed: with WA_DeleteOnClose a close would delete the window while the
        // caller still owns it. The error goes to the owner, as this window is no longer visible.
        hide();
        ShowKeptError(failure, m_owner);
        return false;
    }
    // Last step, so the owner never lists a viewer whose load or first show failed.
    m_owner->AddViewer(this);
    return true;
}

void TfrmHxQstViewer::showEvent(QShowEvent* event)
{
    // The saved placement is restored at the first show alone; a later show keeps the window where
    // the user has put it.
    if (!m_placed) {
        m_placed = true;
        if (TOmbModuleHXClient* module = ProgramModule()) {
            TWidgetPlacement placement(*this);
            module->RestoreSecondWindow(placement, true);
        }
    }
    TfrmQstViewer::showEvent(event);
}

void TfrmHxQstViewer::closeEvent(QCloseEvent* event)
{
    if (TOmbModuleHXClient* module = ProgramModule()) {
        TWidgetPlacement placement(*this);
        module->SaveSecondWindow(placement, true);
    }
    // Out of the owner's list at once: the owner may close before the
    // deferred delete runs.
    if (m_owner)
        m_owner->RemoveViewer(this);
    TfrmQstViewer::closeEvent(event);
}

// Sends the decision to the server, and changes the local record and the buttons after the server
// has accepted it. Cancelling the comment form or a failed command leaves everything as it was.
void TfrmHxQstViewer::Validate(bool validate, bool withComment)
{
    if (!MayValidate())
        return;
    // Copied now, because the refresh further down looks the answer up by its id.
    const std::int64_t id = m_answer->AId;
    QString comment;
    if (withComment) {
        TfrmHxValidationComment form(this);
        if (form.Execute(m_answer, validate ? vcmValidate : vcmInvalidate) != QDialog::Accepted)
            return;
        comment = form.Comment();
    }
    std::unique_ptr<THxCommandValidation> command;
    if (validate)
        command = std::make_unique<THxCommandValidate>(id);
    else
        command = std::make_unique<THxCommandInvalidate>(id);
    command->Comment = comment;
    command->Execute(m_session.get(), false);
    if (!command->Succeeded()) {
        command->ShowError(this);
        return;
    }
    // The record at hand is brought up to date first, so it already carries the new status if the
    // refresh returns no fresh one.
    m_answer->ValidationComment = comment;
    m_answer->ValidationStatus = validate ? 1 : 2;
    // The list that opened the viewer reloads; its fresh record of the
    // answer is the one shown from now on.
    if (THxAnswer* fresh = m_refresh(id))
        m_answer = fresh;
    // After a validation this disables the validate menu and enables the invalidate one, and the
    // other way round.
    UpdateActions();
}

void TfrmHxQstViewer::ExportToXLSX()
{
    TQuestionnaire& questionnaire = Questionnaire();
    if (!questionnaire.Properties().AllowExcelExport)
        return;
    // The document names the file, never its folder.
    const QString proposed = ProposedFileName(questionnaire.ServerInfo().DocumentName, QStringLiteral(".xlsx"));
    const QString filter = LangText(kXLSXFilter);
    const QString fileName =
        ChooseFileToSave(this, LangText(kExportToXLSX), proposed, filter, QStringLiteral("xlsx"));
    if (fileName.isEmpty())
        return;
    QStringList details;
    QStringList losses;
    QString message;
    bool exported = false;
    {
        // The inner scope removes the busy cursor and the progress window before any message box
        // or result box appears.
        TBusyCursorScope busy;
        // A large document shows how far the export is, and its Cancel stops
        // it with the chosen file as it was.
        TProgressDialog progress(LangText(kExportToXLSX), this);
        // The callback's return value carries the progress window's answer back to the writer,
        // which is how Cancel reaches it.
        exported = questionnaire.ExportToXLSX(fileName, details, message, [&progress](const TssXLSXProgress& at) {
            return progress.Step(XLSXProgressText(at), at.Done, at.Total);
        }, &losses);
    }
    if (!exported) {
        // Cancelled: the user knows why nothing was written.
        if (!message.isEmpty())
            ErrorBox(message);
        return;
    }
    // The result box is parented to a visible main window other than a questionnaire viewer, the
    // last one found if there are several, and to this viewer when there is none.
    QWidget* mainForm = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QMainWindow") && !dynamic_cast<TfrmQstViewer*>(top) && top->isVisible())
            mainForm = top;
    TfrmExportToExcelResult result(mainForm ? mainForm : this);
    // The document's own property decides whether names unfit for an input matrix are reported;
    // losses are passed on in either case.
    result.Execute(losses, details, fileName, questionnaire.Properties().ExportToExcelErrorWarning);
}

// Creates a new viewer for each call. A failed load or show returns false, and the unique_ptr
// destroys the window on the way out.
bool THxQstViewerDialog::ShowAnswer(TfrmHxQstViewerOwner* owner, THxSession* session, THxAnswer* answer,
                                    TAnswerRefresh refresh, const QString& caption,
                                    std::unique_ptr<QIODevice> document)
{
    // Until it is shown nothing else holds it.
    auto viewer = std::make_unique<TfrmHxQstViewer>(owner);
    if (!viewer->ShowAnswer(session, answer, std::move(refresh), caption, std::move(document)))
        return false;
    // Ownership passes to the window itself, which is deleted when it closes. Keeping the pointer
    // here would destroy the viewer as soon as this method returned.
    viewer.release();
    return true;
}

// Fills the QstViewer slot, through which code holding the dialogs can open this viewer.
void InstallQstViewer(TCampaignDialogs& dialogs)
{
    dialogs.QstViewer = std::make_shared<THxQstViewerDialog>();
}
