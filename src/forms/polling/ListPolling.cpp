/*
 * Lists past polling runs in a grid and lets the user read the log of one, delete it or empty the
 * history. Prepare clones the session, shows the delete actions by privilege and runs the first
 * load. LoadList fetches the runs into m_list, which the window owns; the grid keeps a bare
 * pointer to it and must be refilled whenever the list changes. Record n of the grid is item n of
 * the list, which is how a selected row becomes a run. A deletion goes to the server and then
 * reloads instead of editing rows.
 */
#include "forms/polling/ListPolling.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "forms/polling/PollerStatus.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QPainter>


namespace {

const TLanguageStrings kTitle{u"Historique du polling", u"Polling log"};
// Appended straight to the title, hence the leading colon: with 25 runs the window reads "Polling
// log: 25 line(s)".
const TLanguageStrings kLines{u": %d ligne(s)", u": %d line(s)"};
const TLanguageStrings kCount{u"Nombre de lignes", u"Number of lines"};
const TLanguageStrings kStatus{u"Statut", u"Status"};
const TLanguageStrings kStart{u"Début", u"Start"};
const TLanguageStrings kEnd{u"Fin", u"End"};
const TLanguageStrings kRefresh{u"Rafraîchir", u"Refresh"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kViewLog{u"Voir le log", u"View log"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};
const TLanguageStrings kPurge{u"Purger", u"Empty"};
const TLanguageStrings kExpandAll{u"Ouvrir tous les noeuds", u"Expand all"};
const TLanguageStrings kCollapseAll{u"Fermer tous les noeuds", u"Collapse all"};
const TLanguageStrings kTruncated{u"Le résultat sera tronqué car le nombre de lignes demandé est trop grand (> %d).",
                                  u"The result is truncated because the number of lines requested is too large (> %d)."};
const TLanguageStrings kPurgeQuestion{u"Etes vous sûr(e) de vouloir supprimer tout l'historique de polling ?",
                                      u"Are you sure you want to delete all polling log ?"};
const TLanguageStrings kLogCaption{u"Polling du %s", u"Polling of %s"};

constexpr int kMaxLines = 10000;
// The window's first size at 96 pixels per inch; it grows to its tool bar and columns.
constexpr int kWidth = 560;
constexpr int kHeight = 420;

QImage Disc(const QColor& fill)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return image;
}

} // namespace

const QList<QImage>& PollingStateImages()
{
    static const QList<QImage> images = [] {
        // Four empty images fill indexes 0 to 3, so the discs land on 4 to 7, the numbers
        // PollingStateImage returns.
        QList<QImage> list(4, QImage());
        list << Disc(QColor(0xd0, 0x30, 0x30)) << Disc(QColor(0x80, 0x80, 0x80)) << Disc(QColor(0xf0, 0xb0, 0x20))
             << Disc(QColor(0x30, 0xa0, 0x40));
        return list;
    }();
    return images;
}

// States and pictures are in different orders, so the mapping is explicit: state 0 gives 7, the
// green disc, and state 2 gives 4, the red one. An unlisted state has no picture.
int PollingStateImage(int state)
{
    switch (state) {
    case 0: return 7;
    case 1: return 5;
    case 2: return 4;
    case 3: return 6;
    default: return -1;
    }
}

// ---- THxPollingGrid

THxPollingGrid::THxPollingGrid(QWidget* owner) : THxGridView(owner)
{
    SingleGroup = true;
    SetImages(&PollingStateImages());
}

// The order of the AddColumn calls matters: RefreshCaptions and Fill address status, start and end
// as columns 0, 1 and 2.
void THxPollingGrid::CreateColumns()
{
    ClearColumns();
    AddColumn(LangText(kStatus));
    AddColumn(LangText(kStart), QStringLiteral("DateTime"));
    AddColumn(LangText(kEnd), QStringLiteral("DateTime"));
}

// Translates the captions and the status cells in place, without asking the server again. The
// dates are left alone, and both counts bound the loop so that a record without a run is skipped.
void THxPollingGrid::RefreshCaptions()
{
    const TLanguageStrings* captions[] = {&kStatus, &kStart, &kEnd};
    for (int id = 0; id < 3; ++id)
        if (TcxOmbrelGridColumn* column = ColumnById(id))
            column->Caption = LangText(*captions[id]);
    View()->BeginUpdate();
    if (m_list)
        for (int record = 0; record < View()->RecordCount() && record < m_list->Count(); ++record)
            View()->SetValue(record, 0, GetPollingStatusText(m_list->GetItem(record)->Status));
    View()->Changed();
    View()->EndUpdate();
}

// Keeps the pointer without owning it, so the caller must call again, with null or a new list,
// when it frees this one.
void THxPollingGrid::Fill(const THxPollingList* list)
{
    m_list = list;
    View()->BeginUpdate();
    View()->SetRecordCount(0);
    for (int i = 0; list && i < list->Count(); ++i) {
        const THxPolling* run = list->GetItem(i);
        const int record = View()->AppendRecord();
        View()->SetValue(record, 0, GetPollingStatusText(run->Status));
        View()->SetValue(record, 1, DateTimeToVariant(run->StartTimeStamp));
        View()->SetValue(record, 2, DateTimeToVariant(run->EndTimeStamp));
    }
    View()->EndUpdate();
}

int THxPollingGrid::GetRecordImageIndex(int recordIndex)
{
    if (!m_list || recordIndex < 0 || recordIndex >= m_list->Count())
        return -1;
    return PollingStateImage(m_list->GetItem(recordIndex)->Status);
}

// The run belongs to the current list; the pointer is dead after the next load.
THxPolling* THxPollingGrid::SelectedRun() const
{
    const int record = GetSelectedRecordIndex();
    return m_list && record >= 0 && record < m_list->Count() ? m_list->GetItem(record) : nullptr;
}

void THxPollingGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick();
}

// ---- TfrmHxListPolling

TfrmHxListPolling::TfrmHxListPolling(QWidget* owner, TCampaignDialogsPtr dialogs)
    : THxListWindow(owner, kWidth, kHeight, TFirstFit::Now), m_dialogs(DialogsOrNone(std::move(dialogs)))
{
    acRefresh = AddListAction([this] { LoadList(); });
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acClose = AddListAction([this] { done(1); });
    acViewLog = AddListAction([this] { ViewLog(); });
    acDeletePolling = AddListAction([this] { DeletePolling(); });
    acDeletePolling->setShortcut(QKeySequence(Qt::Key_Delete));
    acPurgePolling = AddListAction([this] { PurgePolling(); });
    acExpandAll = AddListAction([this] { m_grid->ExpandAllGroups(); });
    acCollapseAll = AddListAction([this] { m_grid->CollapseAllGroups(); });

    AddCountCombo();
    m_bar->addActions({acViewLog, acDeletePolling, acPurgePolling});
    m_bar->addSeparator();
    m_bar->addAction(acRefresh);
    FinishToolBar(acClose);

    m_grid = MakeGrid<THxPollingGrid>();
    m_grid->OnDblClick = [this] {
        ViewLog();
        UpdateActions();
    };
    m_popup = new QMenu(this);
    m_popup->addActions({acExpandAll, acCollapseAll});
    m_popup->addSeparator();
    m_popup->addActions({acViewLog, acDeletePolling});
    m_grid->SetPopupMenu(m_popup);
    GuardedConnect(m_grid->Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { UpdateActions(); });
    // A chosen or typed count reloads (typing: on Enter).
    GuardedConnect(CountCombo(), &QComboBox::activated, this, [this](int) {
        if (m_grid->View()->ColumnCount() > 0)
            LoadList();
        UpdateActions();
    });

    // Comes last because RefreshLanguage uses the actions, the count combo and the grid made
    // above.
    RegisterLanguage();
}

// Defined here because the header only forward-declares THxSession, and destroying the unique_ptr
// needs the complete type.
TfrmHxListPolling::~TfrmHxListPolling() = default;

void TfrmHxListPolling::RefreshLanguage()
{
    acRefresh->setText(LangText(kRefresh));
    acClose->setText(LangText(kClose));
    acViewLog->setText(LangText(kViewLog));
    acDeletePolling->setText(LangText(kDelete));
    acPurgePolling->setText(LangText(kPurge));
    acExpandAll->setText(LangText(kExpandAll));
    acCollapseAll->setText(LangText(kCollapseAll));
    RefreshCountCaption(kCount);
    m_grid->RefreshCaptions();
    setWindowTitle(m_list ? LangText(kTitle) + LangTextFmt(kLines, m_list->Count()) : LangText(kTitle));
}

// No session or no user counts as privilege 0, which hides and blocks deletion.
int TfrmHxListPolling::Privilege() const
{
    return m_session && m_session->User ? m_session->User->Privilege : 0;
}

bool TfrmHxListPolling::Prepare(THxSession* session)
{
    m_session.reset();
    if (!session)
        return false;
    m_session = session->Clone();
    acDeletePolling->setVisible(Privilege() != 0);
    acPurgePolling->setVisible(acDeletePolling->isVisible());
    LoadList();
    UpdateActions();
    // LoadList reports its own errors and leaves m_list null on a failed command; that null is
    // what keeps the window from opening.
    if (!m_list)
        return false;
    m_grid->ExpandAllGroups();
    return true;
}

int TfrmHxListPolling::Execute(THxSession* session)
{
    if (!Prepare(session))
        return 2;
    return exec();
}

void TfrmHxListPolling::LoadList()
{
    if (!m_session)
        return;
    int count = 0;
    // An unusable count leaves the present rows and title as they are.
    if (!TypedCount(count))
        return;
    // Typing 25000 asks for 10000, puts that number in the combo and warns; exactly 10000 passes
    // without a warning.
    if (count > kMaxLines) {
        count = kMaxLines;
        CountCombo()->setEditText(QString::number(kMaxLines));
        WarningBoxLangFmt(kTruncated, kMaxLines);
    }
    // The grid lets go of the runs before the list that owns them is freed.
    m_grid->Fill(nullptr);
    m_list.reset();
    const TBusyCursorScope busy;
    THxCommandListPolling command;
    command.Count = count;
    try {
        command.Execute(m_session.get(), true);
        if (!command.Succeeded()) {
            command.ShowError(this);
        } else {
            m_list = command.GetPollings();
            if (!m_list)
                ErrorBox(QStringLiteral("Error: FList = nil"));
            m_grid->Fill(m_list.get());
        }
    } catch (const Exception& e) {
        m_list.reset();
        m_grid->Fill(nullptr);
        ErrorBox(QStringLiteral("Error: ") + e.Message());
    }
    // Runs after a failure too, where the title then shows 0 lines.
    setWindowTitle(LangText(kTitle) + LangTextFmt(kLines, m_list ? m_list->Count() : 0));
}

void TfrmHxListPolling::ViewLog()
{
    const THxPolling* run = m_grid->SelectedRun();
    if (!run)
        return;
    ShowPollingLog(this, m_session.get(), run->Id, *m_dialogs,
                   LangTextFmt(kLogCaption, THxGridView::DateTimeToVariant(run->StartTimeStamp).toString()));
}

// Sends the deletion itself, for one run or, with -1, for the whole history. A refusal is shown
// and the rows stay; success reloads through the refresh action.
void TfrmHxListPolling::Deleted(qint64 id)
{
    THxCommandDeletePolling command(id);
    command.Execute(m_session.get(), false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return;
    }
    acRefresh->trigger();
}

void TfrmHxListPolling::DeletePolling()
{
    const THxPolling* run = m_grid->SelectedRun();
    if (!acDeletePolling->isVisible() || !run || Privilege() == 0)
        return;
    // The id goes by value, since the reload in Deleted frees the run it came from.
    Deleted(run->Id);
}

void TfrmHxListPolling::PurgePolling()
{
    // The action's conditions are tested again, so a direct call without privilege or with an
    // empty list does not reach the question.
    if (!acPurgePolling->isVisible() || Privilege() == 0 || !m_list || m_list->Count() == 0)
        return;
    if (YesNoBox(LangText(kPurgeQuestion), MB_ICONWARNING) != IDYES)
        return;
    Deleted(-1);
}

// Works before any load too: without a session Privilege is 0 and without a list nothing is
// selected, so all three actions end up disabled.
void TfrmHxListPolling::UpdateActions()
{
    const bool selected = m_grid->SelectedRun() != nullptr;
    acViewLog->setEnabled(selected);
    acDeletePolling->setEnabled(acDeletePolling->isVisible() && selected && Privilege() != 0);
    acPurgePolling->setEnabled(acPurgePolling->isVisible() && m_list && m_list->Count() > 0 && Privilege() != 0);
}
