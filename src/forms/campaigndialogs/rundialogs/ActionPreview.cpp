/*
 * Shows the items of a prepared action in a grid and lets the user look at one, send the action or
 * abort it. Execute goes through Prepare, which keeps the action and a clone of the session, picks
 * the row picture and fills the grid, before the dialog runs. Viewing fetches the selected item's
 * document from the server and hands it to the questionnaire viewer or, through a temporary file,
 * to the desktop's launcher. Sending and aborting are refused while viewers are open, and both set
 * the flag that CloseQuery reads to decide whether closing must first roll the action back.
 */
#include "forms/campaigndialogs/rundialogs/ActionPreview.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/OmbModule.h"
#include "common/system/ExecutableFiles.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/system/TempFiles.h"
#include "forms/lists/MainListImages.h"
#include "forms/support/DesktopServices.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxSession.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kFileName{u"Nom du fichier", u"Filename"};
const TLanguageStrings kForwarding{u"Redirection", u"Forwarding"};
const TLanguageStrings kSend{u"Envoyer", u"Send"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kAbort{u"Abandonner", u"Abort"};
const TLanguageStrings kViewQuestionnaire{u"Visualiser le questionnaire", u"View questionnaire"};
const TLanguageStrings kViewFile{u"Visualiser le fichier", u"View file"};
const TLanguageStrings kInvalidResponse{u"Réponse du serveur HX invalide.", u"Invalid response from HXServer."};
const TLanguageStrings kCannotSend{u"Impossible d'envoyer car il reste des questionnaires en visualisation.",
                                   u"Unable to send as there are remaining questionnaires being visualized."};
const TLanguageStrings kCannotCancel{u"Impossible d'annuler car il reste des questionnaires en visualisation.",
                                     u"Unable to cancel as there are remaining questionnaires being visualized."};
const TLanguageStrings kConfirmAbort{u"Etes vous sûr(e) de vouloir abandonner cette action ?",
                                     u"Are you sure you want to cancel this action ?"};
// The %s takes the item's name, as do the first %s of the opening error; the writing error takes
// the reason instead.
const TLanguageStrings kRefusedFile{
    u"Le fichier \"%s\" n'est pas ouvert : son contenu ou son extension pourrait lancer un programme.",
    u"The file \"%s\" is not opened: its content or its extension could start a program."};
const TLanguageStrings kCannotWrite{u"Impossible d'écrire le fichier temporaire : %s",
                                    u"Unable to write the temporary file: %s"};
const TLanguageStrings kCannotOpen{u"Impossible d'ouvrir le fichier \"%s\" : %s", u"Unable to open the file \"%s\": %s"};

// Positions in the list PreviewImages builds. That list is sized from kImagePdf, so a picture with
// a higher index needs the size changed too.
constexpr int kImageQuestionnaire = 1;
constexpr int kImageFile = 4;
constexpr int kImagePdf = 5;
// Values of GetActionType that the form tells apart; Prepare gives other types no row picture.
constexpr std::uint8_t kLaunch = 0;
constexpr std::uint8_t kReport = 2;
constexpr std::uint8_t kRestitution = 6;

// The documents a run produces; anything else could be a program to the
// desktop's launcher and is not opened.
const QStringList kDocumentExtensions{"pdf", "qstx", "qst", "xlsx", "xls", "ods", "odt", "docx", "doc",
                                      "rtf", "csv", "txt", "png", "jpg", "jpeg", "gif", "bmp"};

// The rows' pictures, by image index: the main lists' questionnaire and
// report, and a PDF file.
const QList<QImage>& PreviewImages()
{
    // Built once, on the first call, and kept for the rest of the program because the grids are
    // given its address. Positions not filled here hold null images.
    static const QList<QImage> images = [] {
        QList<QImage> list(kImagePdf + 1);
        // QList::value gives a null image when the main lists have fewer pictures, where an index
        // operator would be out of range.
        list[kImageQuestionnaire] = MainListImages().value(4);
        list[kImageFile] = MainListImages().value(3);
        list[kImagePdf] = MainListSheet(QColor(200, 40, 40), u'P');
        return list;
    }();
    return images;
}

// Tells whether questionnaires open in the program's own viewer. Without an application module, or
// when reading the setting throws, the answer is false and the document goes to the desktop's
// launcher.
bool UsesInternalViewer()
{
    TOmbModule* module = ApplicationModule();
    if (!module)
        return false;
    try {
        return module->GetKeyValue(QStringLiteral("UseInternalQstViewer")).toInt() != 0;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

// ---- the grid

THxActionPreviewGrid::THxActionPreviewGrid(QWidget* owner, std::function<void()> view)
    : THxGridView(owner), m_view(std::move(view))
{
    SetImages(&PreviewImages());
}

// Runs the callback given at construction; the form passes acViewExecute, so a double click takes
// the same path as the view button.
void THxActionPreviewGrid::DblClick()
{
    if (m_view)
        m_view();
}

// Rebuilds columns and rows from the items. The pointer is kept, not the data, so the items must
// outlive their use by GetSelectedItem. Null or empty items leave a grid without columns.
void THxActionPreviewGrid::LoadRows(const THxActionPreviewData* items)
{
    m_items = items;
    m_forwardingColumn = -1;
    View()->BeginUpdate();
    ClearData();
    ClearColumns();
    if (items && items->Count() > 0) {
        AddColumn(LangText(kFileName), QStringLiteral("String"));
        const TAxesValues& first = *items->GetItem(0)->Values;
        // One item with a forwarding address is enough to ask for the extra column.
        bool anyForwarding = false;
        for (int i = 0; i < items->Count(); ++i)
            anyForwarding = anyForwarding || !items->GetItem(i)->Values->EMail.isEmpty();
        // Column id of each axis value of the first item.
        std::vector<int> valueColumn;
        // The column count before AddColumn is the id the new column gets. With first values A, B
        // and C, where B is flagged as an e-mail and some item is forwarded, the columns are 0
        // file name, 1 A, 2 B, 3 forwarding, 4 C, and valueColumn holds 1, 2, 4. If no value of
        // the first item has the flag, there is no forwarding column.
        for (int v = 0; v < first.Count(); ++v) {
            valueColumn.push_back(View()->ColumnCount());
            AddColumn(first.GetItem(v)->Code, QStringLiteral("String"));
            if (anyForwarding && m_forwardingColumn < 0 && first.GetItem(v)->Has(avfEMail)) {
                m_forwardingColumn = View()->ColumnCount();
                AddColumn(LangText(kForwarding), QStringLiteral("String"));
            }
        }
        // One record per item, in item order: GetSelectedItem uses the record index as the item
        // index, so skipping an item here would make it return the wrong one.
        for (int i = 0; i < items->Count(); ++i) {
            const THxActionPreviewDataItem& item = *items->GetItem(i);
            const int record = View()->AppendRecord();
            View()->SetValue(record, 0, item.Name);
            // An item with fewer values than the first fills the columns it has.
            const int shared = std::min(item.Values->Count(), first.Count());
            // Values beyond those of the first item have no column and are not shown: with 3
            // values in the first item, an item with 5 shows its first 3.
            for (int v = 0; v < shared; ++v)
                View()->SetValue(record, valueColumn[static_cast<std::size_t>(v)], item.Values->GetItem(v)->DisplayText);
            if (m_forwardingColumn >= 0)
                View()->SetValue(record, m_forwardingColumn, item.Values->EMail);
        }
    }
    View()->EndUpdate();
    ApplyBestFit();
    // The picture in front of the file names needs room beside the widest one.
    const QList<QImage>* images = Images();
    // ImageIndex must be set before LoadRows for this to count; -1 adds nothing. A picture 16
    // pixels wide widens the fitted column by 18.
    if (images && ImageIndex >= 0 && ImageIndex < images->size() && View()->ColumnCount() > 0)
        Grid()->setColumnWidth(0, Grid()->columnWidth(0) + (*images)[ImageIndex].width() + 2);
}

// Gives null unless exactly one row is selected, and also when the record index falls outside the
// items.
const THxActionPreviewDataItem* THxActionPreviewGrid::GetSelectedItem() const
{
    if (!m_items || SelectedRowCount() != 1)
        return nullptr;
    const int record = GetSelectedRecordIndex();
    return record >= 0 && record < m_items->Count() ? m_items->GetItem(record) : nullptr;
}

// ---- the form

TfrmHxActionPreview::TfrmHxActionPreview(QWidget* owner, TCampaignDialogsPtr dialogs)
    : TfrmHxQstViewerOwner(owner), m_dialogs(DialogsOrNone(std::move(dialogs)))
{
    resize(ScaleToScreenPPI(700), ScaleToScreenPPI(420));
    auto* layout = new QVBoxLayout(this);
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acCommit = m_bar->addAction(LangText(kSend));
    acClose = m_bar->addAction(LangText(kClose));
    acRollback = m_bar->addAction(LangText(kAbort));
    acView = m_bar->addAction(LangText(kViewFile));
    layout->addWidget(m_bar);
    m_gridPanel = new QWidget(this);
    layout->addWidget(m_gridPanel, 1);
    m_grid = new THxActionPreviewGrid(m_gridPanel, [this] { acViewExecute(); });
    // Adds the grid to the panel only if the panel has no layout by now.
    if (!m_gridPanel->layout()) {
        auto* inner = new QVBoxLayout(m_gridPanel);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(m_grid->Grid());
    }
    GuardedConnect(acCommit, &QAction::triggered, this, [this] { acCommitExecute(); });
    GuardedConnect(acRollback, &QAction::triggered, this, [this] { acRollbackExecute(true); });
    GuardedConnect(acView, &QAction::triggered, this, [this] { acViewExecute(); });
    GuardedConnect(acClose, &QAction::triggered, this, [this] { reject(); });
    // Tied to the selection model the grid has at this moment; a view given another model gets a
    // new selection model, which this connection would not follow.
    GuardedConnect(m_grid->Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { UpdateActions(); });
}

// The temporary files stay until the form is destroyed, so a program started on one can still read
// it while the form exists.
TfrmHxActionPreview::~TfrmHxActionPreview()
{
    RemoveTempFiles();
}

void TfrmHxActionPreview::RemoveTempFiles()
{
    for (const QString& path : std::as_const(m_tempFiles))
        RemoveNamedTempFile(path);
    m_tempFiles.clear();
}

void TfrmHxActionPreview::UpdateActions()
{
    acView->setEnabled(m_grid->GetSelectedItem() != nullptr);
}

// Returns false when there is no action, session or preview item, and the dialog must then not be
// shown. The action is kept by pointer and must outlive the form's use of it.
bool TfrmHxActionPreview::Prepare(THxAction* action, THxSession* session, bool readOnly, bool rollBackOnClose)
{
    m_action = action;
    m_readOnly = readOnly;
    // A read-only preview is never rolled back by closing, whatever the caller asks.
    m_rollBackOnClose = rollBackOnClose && !readOnly;
    m_done = false;
    m_session = session ? session->Clone() : nullptr;
    if (!action || !m_session || !action->PreviewData || action->PreviewData->Count() == 0)
        return false;
    setWindowTitle(action->Name);
    acCommit->setEnabled(!readOnly);
    const std::uint8_t type = action->GetActionType();
    if (type == kLaunch) {
        acView->setText(LangText(kViewQuestionnaire));
        m_grid->ImageIndex = kImageQuestionnaire;
    } else if (type == kReport || type == kRestitution) {
        acView->setText(LangText(kViewFile));
        const QString first = action->PreviewData->GetItem(0)->Name;
        // The first item's name decides the picture for all rows: "Report.pdf" gives the PDF
        // picture, "Report.xlsx" the file picture.
        m_grid->ImageIndex = first.endsWith(QLatin1String(".PDF"), Qt::CaseInsensitive) ? kImagePdf : kImageFile;
    } else {
        m_grid->ImageIndex = -1;
    }
    m_grid->LoadRows(action->PreviewData.get());
    // Called directly because loading rows need not change the selection, and the view button
    // would then keep its former state.
    UpdateActions();
    return true;
}

int TfrmHxActionPreview::Execute(THxAction* action, THxSession* session, bool readOnly, bool rollBackOnClose)
{
    if (!Prepare(action, session, readOnly, rollBackOnClose))
        return QDialog::Rejected;
    return exec();
}

// Reduces the last suffix to lower-case ASCII letters and digits and returns it if it is a known
// document type, otherwise an empty string. "Report.PDF" gives "pdf"; "data.tar.gz" gives an empty
// string, as "gz" is not listed.
QString TfrmHxActionPreview::SafeExtension(const QString& attachName)
{
    const QString suffix = QFileInfo(attachName).suffix();
    QString cut;
    for (const QChar c : suffix)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            cut += c.toLower();
    return kDocumentExtensions.contains(cut) ? cut : QString();
}

// Fetches the document anew from the server on each call, then chooses how to show it. Without a
// single selected row it does nothing.
void TfrmHxActionPreview::acViewExecute()
{
    const THxActionPreviewDataItem* item = m_grid->GetSelectedItem();
    if (!item || !m_action || !m_session)
        return;
    THxCommandPreviewBlobAction command;
    command.Action = m_action;
    command.ItemId = item->Id;
    command.Execute(m_session.get(), false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return;
    }
    std::unique_ptr<QBuffer> document = command.GetBlob();
    if (!document || document->size() == 0) {
        ErrorBoxLang(kInvalidResponse);
        return;
    }
    // The viewer takes over the buffer, so the document must not be touched after this call.
    if (m_action->GetActionType() == kLaunch && UsesInternalViewer()) {
        m_dialogs->QstViewer.Require().ShowAnswer(this, m_session.get(), nullptr, {}, item->Name, std::move(document));
        return;
    }
    OpenWithShell(*item, *document);
}

// Checks name and content first, so a refused document is never written to disk; then writes the
// temporary file and opens it.
void TfrmHxActionPreview::OpenWithShell(const THxActionPreviewDataItem& item, QBuffer& document)
{
    const QString extension = SafeExtension(item.Name);
    // The check has to start at the first byte, wherever the buffer was left.
    document.seek(0);
    const bool executable = IsExecutableStream(document);
    document.seek(0);
    // Both tests are needed: the extension stops "setup.exe", the content stops a program named
    // "letter.pdf".
    if (extension.isEmpty() || executable) {
        ErrorBoxLangFmt(kRefusedFile, item.Name);
        return;
    }
    // Under the document's own name, which the shell and the program it starts show.
    QString path;
    try {
        path = CreateNamedTempFile(item.Name, extension);
    } catch (const Exception& e) {
        ErrorBoxLangFmt(kCannotWrite, e.Message());
        return;
    }
    // Listed before anything is written, so that a file left incomplete by a failed write is
    // removed too.
    m_tempFiles << path;
    QFile file(path);
    // The flush brings out errors, such as a full disk, that buffered writing would otherwise hide
    // until the close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document.data()) != document.size()
        || !file.flush()) {
        // Read before the close, which can reset the error text.
        const QString why = file.errorString();
        file.close();
        ErrorBoxLangFmt(kCannotWrite, why);
        return;
    }
    // Closed before the launch, so the other program finds a complete file that this one no longer
    // holds open.
    file.close();
    const TShellOpenResult opened = ShellOpenDocument(path, this);
    if (!opened.Opened())
        ErrorBoxLangFmt(kCannotOpen, item.Name, opened.Reason.isEmpty() ? QString::number(opened.Code) : opened.Reason);
}

// Sends the action, then waits for the run identified by ExecId before closing the form as
// accepted.
void TfrmHxActionPreview::acCommitExecute()
{
    if (m_readOnly || !m_action || !m_session)
        return;
    if (ViewerCount() > 0) {
        ErrorBoxLang(kCannotSend);
        return;
    }
    // Obtained before the commit, so that if this throws, nothing has been sent yet.
    IActionWaitDialog& wait = m_dialogs->ActionWait.Require();
    // From here on CloseQuery lets the form close without a rollback.
    m_done = true;
    THxCommandCommitAction commit;
    commit.Action = m_action;
    commit.Execute(m_session.get(), false);
    if (!commit.Succeeded()) {
        commit.ShowError(this);
        return;
    }
    TAcsResult result;
    wait.WaitForAction(this, m_session.get(), result, false, m_action->ExecId);
    done(QDialog::Accepted);
}

// Cancels the action on the server. CloseQuery passes false because it has already asked. Success
// ends with Accepted, just as sending does, so the dialog's result does not tell the two apart.
void TfrmHxActionPreview::acRollbackExecute(bool ask)
{
    if (!m_action || !m_session)
        return;
    if (ViewerCount() > 0) {
        ErrorBoxLang(kCannotCancel);
        return;
    }
    // Any answer other than Yes, including closing the question, leaves the action as it is.
    if (ask && WarningYesNoCancelLang(kConfirmAbort) != IDYES)
        return;
    m_done = true;
    THxCommandRollbackAction rollback;
    rollback.Action = m_action;
    rollback.Execute(m_session.get(), false);
    if (!rollback.Succeeded()) {
        rollback.ShowError(this);
        return;
    }
    done(QDialog::Accepted);
}

// Returns true when the form may close at once: no rollback was asked for, or a commit or rollback
// has already been started.
bool TfrmHxActionPreview::CloseQuery()
{
    if (!m_rollBackOnClose || m_done)
        return true;
    // No is the default: closing must not throw the prepared run away on a
    // mere Enter.
    if (WarningYesNoCancelLang(kConfirmAbort, MB_DEFBUTTON2) != IDYES)
        return false;
    // Rolled back without asking again; a refused rollback keeps the form.
    acRollbackExecute(false);
    // False in either case: a successful rollback has already ended the dialog through done, and
    // after a failure, or with viewers still open, the form stays.
    return false;
}
