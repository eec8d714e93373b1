/*
 * Lists the sessions logged by the server and can empty that log. Prepare clones the session, then
 * LoadHistory reads the row count from the combo, sends the list command, hands the result to the
 * grid and puts the number of rows in the title. The window owns the list and the grid borrows it,
 * so each load must give the grid its new pointer. Refresh, a chosen count and a purge all come
 * back to LoadHistory.
 */
#include "forms/campaigndialogs/users/SessionHisto.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "forms/campaigndialogs/users/AdminSupport.h"
#include "forms/campaigndialogs/users/UserImages.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

namespace {

const TLanguageStrings kTitle{u"Historique des connexions", u"Connexions log"};
// Added straight after kTitle, hence the leading colon: 12 entries give "Connexions log: 12
// line(s)".
const TLanguageStrings kLines{u": %d ligne(s)", u": %d line(s)"};
const TLanguageStrings kCount{u"Nombre de lignes", u"Row count"};
const TLanguageStrings kRefresh{u"Rafraîchir", u"Refresh"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kPurge{u"Purger", u"Empty"};
const TLanguageStrings kExpandAll{u"Ouvrir tous les noeuds", u"Expand all"};
const TLanguageStrings kCollapseAll{u"Fermer tous les noeuds", u"Collapse all"};
const TLanguageStrings kPurgeQuestion{u"Etes vous sûr(e) de vouloir supprimer tout l'historique de connexion ?",
                                      u"Are you sure you want to delete all connexions log ?"};
const TLanguageStrings kYes{u"Oui", u"Yes"};

const TLanguageStrings kColumns[] = {
    {u"Login", u"Login"},
    {u"Privilège", u"Privilege"},
    {u"Connexion", u"Login"},
    {u"Déconnexion", u"Logout"},
    {u"IP", u"IP"},
    {u"Nom d'hôte", u"Hostname"},
    {u"Module", u"Module"},
    {u"Déconnecté automatiquement", u"Automatic logout"},
};
// Must follow the order of kColumns; colOn and colOut, 2 and 3, are also named to
// CreateCaptionedColumns.
enum { colLogin, colPrivilege, colOn, colOut, colIP, colHost, colModule, colALO };

} // namespace

// ---- THxSessionHistoGrid

THxSessionHistoGrid::THxSessionHistoGrid(QWidget* owner) : THxGridView(owner)
{
    SetImages(&AdministrationImages());
}

void THxSessionHistoGrid::CreateColumns()
{
    CreateCaptionedColumns(*this, kColumns, {colOn, colOut});
}

void THxSessionHistoGrid::RefreshCaptions()
{
    RefreshColumnCaptions(*this, kColumns, [this] { FillTexts(); });
}

// The texts that follow the language: the privilege and the flag.
void THxSessionHistoGrid::FillTexts()
{
    for (int record = 0; m_list && record < View()->RecordCount() && record < m_list->Count(); ++record) {
        const THxSessionHisto* entry = m_list->GetItem(record);
        View()->SetValue(record, colPrivilege, GetPrivilegeText(entry->Privilege));
        View()->SetValue(record, colALO, entry->ALO ? LangText(kYes) : QString());
    }
}

// Rows are made anew in list order, so record n stands for item n in FillTexts and
// GetRecordImageIndex. m_list is set first because FillTexts reads it and not the argument.
void THxSessionHistoGrid::Fill(const THxSessionHistoList* list)
{
    m_list = list;
    View()->BeginUpdate();
    View()->SetRecordCount(0);
    for (int i = 0; list && i < list->Count(); ++i) {
        const THxSessionHisto* entry = list->GetItem(i);
        const int record = View()->AppendRecord();
        View()->SetValue(record, colLogin, entry->Login);
        View()->SetValue(record, colOn, DateTimeToVariant(entry->On));
        View()->SetValue(record, colOut, DateTimeToVariant(entry->Out));
        View()->SetValue(record, colIP, entry->IP);
        View()->SetValue(record, colHost, entry->HName);
        View()->SetValue(record, colModule, entry->ClientKind);
    }
    FillTexts();
    View()->EndUpdate();
}

// The same icon for each record that has an item behind it, none (-1) for others.
int THxSessionHistoGrid::GetRecordImageIndex(int recordIndex)
{
    return m_list && recordIndex >= 0 && recordIndex < m_list->Count() ? 3 : -1;
}

// ---- TfrmHxListSessionHisto

TfrmHxListSessionHisto::TfrmHxListSessionHisto(QWidget* owner)
    : THxListWindow(owner, 760, 420, TFirstFit::OnceShown)
{
    acRefresh = AddListAction([this] { LoadHistory(); });
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acClose = AddListAction([this] { done(1); });
    acPurgeHisto = AddListAction([this] { PurgeHisto(); });
    acExpandAll = AddListAction([this] { m_grid->ExpandAllGroups(); });
    acCollapseAll = AddListAction([this] { m_grid->CollapseAllGroups(); });

    m_bar->addAction(acRefresh);
    m_bar->addSeparator();
    AddCountCombo();
    m_bar->addSeparator();
    m_bar->addActions({acPurgeHisto, acExpandAll, acCollapseAll});
    FinishToolBar(acClose);

    m_grid = MakeGrid<THxSessionHistoGrid>();
    m_popup = new QMenu(this);
    m_popup->addActions({acExpandAll, acCollapseAll});
    m_grid->SetPopupMenu(m_popup);
    // A chosen or typed count reloads (typing: on Enter).
    GuardedConnect(CountCombo(), &QComboBox::activated, this, [this](int) {
        // The signal comes from the user's choice, also when the same count is chosen again.
        // Before Prepare there is no session to ask.
        if (m_session)
            LoadHistory();
    });

    RegisterLanguage();
}

TfrmHxListSessionHisto::~TfrmHxListSessionHisto() = default;

void TfrmHxListSessionHisto::RefreshLanguage()
{
    acRefresh->setText(LangText(kRefresh));
    acClose->setText(LangText(kClose));
    acPurgeHisto->setText(LangText(kPurge));
    acExpandAll->setText(LangText(kExpandAll));
    acCollapseAll->setText(LangText(kCollapseAll));
    RefreshCountCaption(kCount);
    m_grid->RefreshCaptions();
    // The title joins translated text and a number, so it is rebuilt as a whole; with no list yet
    // it shows 0.
    ShowCount();
}

void TfrmHxListSessionHisto::ShowCount()
{
    setWindowTitle(LangText(kTitle) + LangTextFmt(kLines, m_list ? m_list->Count() : 0));
}

// The groups are expanded after this first load; a later reload does not call ExpandAllGroups.
// False tells Execute not to show the window.
bool TfrmHxListSessionHisto::Prepare(THxSession* session)
{
    m_session.reset();
    if (!session)
        return false;
    m_session = session->Clone();
    if (!LoadHistory())
        return false;
    m_grid->ExpandAllGroups();
    return true;
}

int TfrmHxListSessionHisto::Execute(THxSession* session)
{
    if (!Prepare(session))
        return 2;
    return exec();
}

bool TfrmHxListSessionHisto::LoadHistory()
{
    if (!m_session)
        return false;
    int count = 0;
    // Read before anything is cleared, so a count that TypedCount refuses leaves the present rows
    // and title in place.
    if (!TypedCount(count))
        return false;
    // Keep these two lines together: Fill replaces the grid's pointer to the old list before it
    // touches a row.
    m_list.reset();
    m_grid->Fill(nullptr);
    THxCommandListSessionHisto command;
    command.Count = count;
    m_list = LoadAdminList<THxSessionHistoList>(this, m_session.get(), command, [&] { return command.GetSessions(); });
    // Null after a failed load: the grid stays empty and the title says 0 lines.
    m_grid->Fill(m_list.get());
    ShowCount();
    return m_list != nullptr;
}

// The command carries no count, so the number typed in the combo does not limit what is deleted. A
// refused question or a failed command leaves the rows as they are; success reloads, so the window
// shows what the server holds afterwards.
void TfrmHxListSessionHisto::PurgeHisto()
{
    if (!m_session || YesNoBox(LangText(kPurgeQuestion), MB_ICONWARNING) != IDYES)
        return;
    THxCommandPurgeSessionHisto command;
    if (!SendAdminCommand(this, m_session.get(), command))
        return;
    LoadHistory();
}
