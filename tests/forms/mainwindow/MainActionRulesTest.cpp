/*
 * Checks which actions and tabs of the main window are shown, which actions are enabled, and what
 * captions and hints they carry, for a given user, tab and selection. A table of cases drives the
 * first test: each case is turned into a TMainActionState, passed to MainVisibility and
 * MainEnabled, and the results are collected into sets of ids. The expected sets are built up from
 * shared base sets plus the case's own additions, so a change to a base set shifts the expectation
 * of many cases at once. The second test sets the language for each case before it asks for the
 * texts, because the language is shared state and not an argument.
 */
#include "forms/mainwindow/MainActionRules.h"

#include "../support/FormTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using TIds = std::set<int>;

// What every connected user may use, whatever his rights and selection.
const TIds kConnected = {acFicClose, acFicDisconnect, acUserChangePassword, acFicInstanceManagement, acFicPreferences,
                         acRefreshAll, acExpandAll, acCollapseAll, acHelpAbout, acViewIHMLanguageFrench,
                         acViewIHMLanguageEnglish, acHideActionRelance, acHideActionCloseCamp, acDoPolling,
                         acViewPollingHisto};
// What a privileged user may use on top, with every tab shown.
const TIds kPrivileged = {acFicExport, acFicImport, acUserManagement, acGroupManagement, acDefaultMessages,
                          acAddModel, acAddAction, acRefreshModel, acRefreshAction, acRefreshCampaign,
                          acRefreshHistorique, acRefreshMessage};
// Hidden from a user without privilege whatever his rights.
const TIds kPrivilegedOnly = {acAddAction, acDeleteAction, acCopyAction, acQstRestitActionFromLancement,
                              acDefaultMessages, acGroupManagement, acUserManagement, acAddModel, acDeleteModel};

// Picks the base sets a case starts from. Plain and Privileged both add kConnected, and Privileged
// adds kPrivileged on top. Plain is also the one base for which hidden actions and tabs are
// expected; the other two must show everything.
enum class TBase { NoSession, Plain, Privileged };

// One case, written as differences from its base sets. The table fills the fields by position, so
// inserting or reordering one means changing every row.
struct TRow {
    const char* Name;
    TBase Base;
    // Goes into the user as it is and is not derived from Base, so the two must be kept in
    // agreement: Plain rows use 0, Privileged rows 1 or 2. A row without a session uses 1 to show
    // that the privilege enables nothing, not even the debug actions, until the user is connected.
    int Privilege;
    // Bit numbers, each set separately in the user's rights: {1, 21} sets bit 1 and bit 21.
    TIds Rights;
    int ActivePage;
    void (*Select)(TMainActionState&); // the selection on the active tab; may be null
    // Written for the pass with the debug menu shown. The test takes the two debug actions out
    // again for the other pass, so a row lists them whenever the menu would offer them.
    TIds Enabled;                      // beyond the base's
    // Read for Plain rows only. For the other bases the test compares with an empty set, so an
    // entry here would have no effect.
    TIds HiddenTabs;
    TIds Hidden;                       // beyond kPrivilegedOnly for a user without privilege
};

// Takes the first set by value, so the shared constants passed in stay unchanged. Ids present in
// both sets count once, which lets the base sets overlap freely.
TIds Union(TIds a, const TIds& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Turns ids into text so that a failed comparison prints action names instead of numbers. The set
// iterates in ascending id order, so equal sets give equal strings whatever order the ids were
// inserted in.
std::string Names(const TIds& ids)
{
    std::string text;
    for (const int id : ids)
        text += std::string(MainActionText(static_cast<TMainActionId>(id)).Name) + " ";
    return text;
}

// This and the following functions fill in the selection of one list and leave the other fields of
// the state at their defaults.
void Model(TMainActionState& s) { s.ModelSelected = true; }
// The type is a template argument so that Action<3> is an ordinary function whose address fits
// TRow::Select; a lambda capturing the type would not convert to that pointer.
template <int Type>
void Action(TMainActionState& s)
{
    s.ActionSelected = true;
    s.ActionType = Type;
}
// In the table, status 0 expects the close action, and status 1 expects reopening and deletion
// instead. A refused count above 0 adds the list of refused answers with either status:
// Campaign<0, 1> has it, Campaign<0, 0> does not.
template <int Status, int Refused>
void Campaign(TMainActionState& s)
{
    s.CampaignSelected = true;
    s.CampaignStatus = Status;
    s.CampaignRefused = Refused;
}
// Sets both the single entry and the row count, because the rules use them separately: viewing
// depends on the entry and its state, deletion on the count. State 3 expects the error view, 4 and
// 5 the preview.
template <int State>
void Run(TMainActionState& s)
{
    s.ExecItemSelected = true;
    s.ExecItemState = State;
    s.HistoSelectedRows = 1;
}
// Leaves ExecItemSelected untouched, which is why the rows using it expect deletion but no log,
// error or preview.
void TwoHistoryRows(TMainActionState& s) { s.HistoSelectedRows = 2; }
void Message(TMainActionState& s) { s.MessageSelected = true; }
// Everything selected at once, as the lists of other tabs may hold it.
void Everything(TMainActionState& s)
{
    Model(s);
    Action<0>(s);
    Campaign<1, 3>(s);
    // Also leaves one history row selected, so the developer on the messages tab is still expected
    // to have acDeleteHistorique although the history tab is not active.
    Run<4>(s);
    Message(s);
}

// Among the rights that show tabs, 0 stands for actions, 1 for models, 2 for history, 3 for
// campaigns and 7 for messages. An edit right has no effect without the right to its tab: {21}
// alone expects acEditModel hidden, while {1, 21} expects it shown and, with a model selected,
// enabled. Executing an action needs no edit right in the table, only the tab and a selection.
const TRow kRows[] = {
    // Without a session everything is shown but only the window's own actions run.
    {"no session", TBase::NoSession, 1, {}, mpModels, Everything,
     {acFicConnect, acUserForgotPassword}, {}, {}},
    {"no session, history tab", TBase::NoSession, 0, {}, mpHisto, Everything,
     {acFicConnect, acUserForgotPassword}, {}, {}},
    // Administrator on the models tab, debug menu shown: the debug regeneration
    // but not the forced deletion, which wants the history tab.
    {"administrator, model", TBase::Privileged, 1, {}, mpModels, Model,
     {acEditModel, acDeleteModel, acDebugRegenateCompXml}, {}, {}},
    {"administrator, no model", TBase::Privileged, 1, {}, mpModels, nullptr, {acDebugRegenateCompXml}, {}, {}},
    {"administrator, history in error", TBase::Privileged, 1, {}, mpHisto, Run<3>,
     {acDebugRegenateCompXml, acDebugForceDeleteHisto, acViewErrorHistorique, acViewLogHistorique,
      acDeleteHistorique},
     {}, {}},
    {"administrator, history prepared", TBase::Privileged, 1, {}, mpHisto, Run<4>,
     {acDebugRegenateCompXml, acDebugForceDeleteHisto, acPreviewHistorique, acViewLogHistorique,
      acDeleteHistorique},
     {}, {}},
    {"administrator, history diagnostic", TBase::Privileged, 1, {}, mpHisto, Run<5>,
     {acDebugRegenateCompXml, acDebugForceDeleteHisto, acPreviewHistorique, acViewLogHistorique,
      acDeleteHistorique},
     {}, {}},
    // Several history rows select no single entry; the deletion still runs.
    {"administrator, two history rows", TBase::Privileged, 1, {}, mpHisto, TwoHistoryRows,
     {acDebugRegenateCompXml, acDebugForceDeleteHisto, acDeleteHistorique}, {}, {}},
    // The history list's own selection counts from any tab.
    {"administrator, history rows on the models tab", TBase::Privileged, 1, {}, mpModels, TwoHistoryRows,
     {acDebugRegenateCompXml, acDeleteHistorique}, {}, {}},
    // A developer manages but never debugs.
    {"developer, history", TBase::Privileged, 2, {}, mpHisto, Run<3>,
     {acViewErrorHistorique, acViewLogHistorique, acDeleteHistorique}, {}, {}},
    {"developer, models", TBase::Privileged, 2, {}, mpModels, Model, {acEditModel, acDeleteModel}, {}, {}},
    // Actions by type: copies of launches, reports, SQL and restitutions;
    // restitutions only from a launch.
    {"administrator, launch", TBase::Privileged, 1, {}, mpActions, Action<0>,
     {acDebugRegenateCompXml, acEditAction, acDeleteAction, acCopyAction, acQstRestitActionFromLancement,
      acExecuteAction},
     {}, {}},
    {"developer, integration", TBase::Privileged, 2, {}, mpActions, Action<1>,
     {acEditAction, acDeleteAction, acCopyAction, acExecuteAction}, {}, {}},
    {"developer, reminder", TBase::Privileged, 2, {}, mpActions, Action<3>,
     {acEditAction, acDeleteAction, acExecuteAction}, {}, {}},
    {"developer, closing", TBase::Privileged, 2, {}, mpActions, Action<4>,
     {acEditAction, acDeleteAction, acExecuteAction}, {}, {}},
    {"developer, restitution", TBase::Privileged, 2, {}, mpActions, Action<6>,
     {acEditAction, acDeleteAction, acCopyAction, acExecuteAction}, {}, {}},
    // Campaigns by status and refused count.
    {"developer, running campaign", TBase::Privileged, 2, {}, mpCampaigns, Campaign<0, 0>,
     {acCampViewListeReponses, acCampFollowup, acCampClose}, {}, {}},
    {"developer, closed campaign with refusals", TBase::Privileged, 2, {}, mpCampaigns, Campaign<1, 2>,
     {acCampViewListeReponses, acCampViewListeReponsesRefused, acCampFollowup, acCampReopen, acDeleteCampaign}, {},
     {}},
    // A selection on another tab than the active one counts for nothing.
    {"developer, messages tab with every list selected", TBase::Privileged, 2, {}, mpMessages, Everything,
     {acAddMessage, acEditMessage, acDeleteMessage, acDeleteHistorique}, {}, {}},
    {"developer, messages tab without a message", TBase::Privileged, 2, {}, mpMessages, nullptr, {}, {}, {}},
    // Users without privilege: rights 0, 1, 2, 3 and 7 show the tabs, 21, 22
    // and 100 the edit actions of models, actions and messages.
    {"rights 0 1 2 3 7", TBase::Plain, 0, {0, 1, 2, 3, 7}, mpModels, Model,
     {acRefreshModel, acRefreshAction, acRefreshCampaign, acRefreshHistorique, acRefreshMessage}, {},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    {"right 21 without right 1", TBase::Plain, 0, {21}, mpModels, Model, {},
     {mpModels, mpActions, mpCampaigns, mpHisto, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    {"rights 1 and 21", TBase::Plain, 0, {1, 21}, mpModels, Model, {acRefreshModel, acEditModel},
     {mpActions, mpCampaigns, mpHisto, mpMessages}, {acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    {"rights 0 and 22, launch", TBase::Plain, 0, {0, 22}, mpActions, Action<0>,
     {acRefreshAction, acEditAction, acExecuteAction}, {mpModels, mpCampaigns, mpHisto, mpMessages},
     {acEditModel, acAddMessage, acEditMessage, acDeleteMessage}},
    {"right 22 without right 0", TBase::Plain, 0, {22}, mpActions, Action<0>, {},
     {mpModels, mpActions, mpCampaigns, mpHisto, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    {"rights 7 and 100, message", TBase::Plain, 0, {7, 100}, mpMessages, Message,
     {acRefreshMessage, acAddMessage, acEditMessage, acDeleteMessage}, {mpModels, mpActions, mpCampaigns, mpHisto},
     {acEditModel, acEditAction}},
    {"right 100 without right 7", TBase::Plain, 0, {100}, mpMessages, Message, {},
     {mpModels, mpActions, mpCampaigns, mpHisto, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    // Deleting history rows wants the rows only: whether the user may is the
    // server's to judge (right 72 is not the client's to test).
    {"rights 2, history in error", TBase::Plain, 0, {2}, mpHisto, Run<3>,
     {acRefreshHistorique, acViewErrorHistorique, acViewLogHistorique, acDeleteHistorique},
     {mpModels, mpActions, mpCampaigns, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    {"rights 2 and 72, history in error", TBase::Plain, 0, {2, 72}, mpHisto, Run<3>,
     {acRefreshHistorique, acViewErrorHistorique, acViewLogHistorique, acDeleteHistorique},
     {mpModels, mpActions, mpCampaigns, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    {"rights 3, running campaign", TBase::Plain, 0, {3}, mpCampaigns, Campaign<0, 1>,
     {acRefreshCampaign, acCampViewListeReponses, acCampViewListeReponsesRefused, acCampFollowup, acCampClose},
     {mpModels, mpActions, mpHisto, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
    // A user without privilege never gets the debug actions, shown or not;
    // rows selected in the history list may be deleted.
    {"no right, history rows", TBase::Plain, 0, {}, mpHisto, Run<4>, {acDeleteHistorique},
     {mpModels, mpActions, mpCampaigns, mpHisto, mpMessages},
     {acEditModel, acEditAction, acAddMessage, acEditMessage, acDeleteMessage}},
};

// Runs each row twice and compares complete sets, so an action enabled or hidden by mistake fails
// as surely as one that is missing. A new action therefore has to be placed in the base sets or
// rows wherever it is expected.
TEST(MainActionRules, VisibilityAndEnablingFollowSessionPrivilegeRightsTabAndSelection)
{
    for (const bool debugMenu : {true, false}) {
        for (const TRow& row : kRows) {
            // The expectations do not stop the loop, so the trace is what ties a failure to its
            // row and pass.
            SCOPED_TRACE(std::string(row.Name) + (debugMenu ? " (debug menu)" : " (no debug menu)"));
            TMainActionState state;
            state.User.Connected = row.Base != TBase::NoSession;
            state.User.Privilege = static_cast<std::uint8_t>(row.Privilege);
            for (const int right : row.Rights)
                state.User.Rights.SetBit(right, true);
            state.ActivePage = row.ActivePage;
            state.DebugMenuVisible = debugMenu;
            // Without a function the state keeps its default selection, which the rows for an
            // empty selection rely on.
            if (row.Select)
                row.Select(state);

            // The ten actions expected even without a session. They are all in kConnected too, so
            // for a connected user the union below adds just five: disconnecting, changing the
            // password, refreshing all and the two polling actions.
            TIds expectedEnabled = {acFicClose, acFicInstanceManagement, acFicPreferences, acExpandAll, acCollapseAll,
                                    acHelpAbout, acViewIHMLanguageFrench, acViewIHMLanguageEnglish,
                                    acHideActionRelance, acHideActionCloseCamp};
            if (row.Base != TBase::NoSession)
                expectedEnabled = Union(expectedEnabled, kConnected);
            if (row.Base == TBase::Privileged)
                expectedEnabled = Union(expectedEnabled, kPrivileged);
            expectedEnabled = Union(expectedEnabled, row.Enabled);
            // Erasing an id that is not in the set does nothing, so rows without debug actions
            // need no special case. For the administrator with two history rows, this pass leaves
            // acDeleteHistorique as the row's only addition.
            if (!debugMenu) {
                expectedEnabled.erase(acDebugRegenateCompXml);
                expectedEnabled.erase(acDebugForceDeleteHisto);
            }
            // Stays empty for NoSession and Privileged, where nothing may be hidden. For {21}
            // alone it holds the nine ids of kPrivilegedOnly and the row's five, 14 in all.
            TIds expectedHidden;
            if (row.Base == TBase::Plain)
                expectedHidden = Union(kPrivilegedOnly, row.Hidden);

            // Visibility is asked with the user alone, so the tab, the selection and the debug
            // menu cannot influence it; enabling gets the whole state.
            const TMainVisibility shown = MainVisibility(state.User);
            const std::array<bool, kMainActionCount> enabled = MainEnabled(state);
            TIds gotEnabled, gotHidden, gotHiddenTabs;
            // Ids serve directly as array indexes, so the action ids must run from 0 to
            // kMainActionCount - 1.
            for (int id = 0; id < kMainActionCount; ++id) {
                if (enabled[static_cast<size_t>(id)])
                    gotEnabled.insert(id);
                // The array says what is shown, so the test is inverted to collect what is hidden.
                if (!shown.Actions[static_cast<size_t>(id)])
                    gotHidden.insert(id);
            }
            for (int page = 0; page < kMainPageCount; ++page)
                if (!shown.Tabs[static_cast<size_t>(page)])
                    gotHiddenTabs.insert(page);
            EXPECT_EQ(Names(gotEnabled), Names(expectedEnabled));
            EXPECT_EQ(Names(gotHidden), Names(expectedHidden));
            EXPECT_EQ(gotHiddenTabs, row.Base == TBase::Plain ? row.HiddenTabs : TIds{});
            // Nothing hidden is ever enabled; any connected user may poll.
            for (const int id : gotHidden)
                EXPECT_FALSE(enabled[static_cast<size_t>(id)]) << Names({id});
            // Compares with the connection flag itself instead of the table, so it also demands
            // that both polling actions are off without a session.
            EXPECT_EQ(enabled[acDoPolling], state.User.Connected);
            EXPECT_EQ(enabled[acViewPollingHisto], state.User.Connected);
        }
    }
}

// Captions and hints: "Voir" for a user without privilege, the F5 and Delete
// keys after the hints of the tabs' refresh and delete actions, no ellipsis
// in a hint.
TEST(MainActionRules, CaptionsAndHintsFollowTheUserAndTheLanguage)
{
    // "Voir" takes both a connection and privilege 0: the same action reads "Editer" when nobody
    // is connected. Editing a message keeps "Editer" even for privilege 0, so the rule covers
    // models and actions only.
    const struct {
        unsigned char Language;
        TMainActionId Id;
        bool Connected;
        int Privilege;
        const char16_t* Caption;
        // Written out in full rather than computed from the caption, so that the test does not
        // repeat the rule it checks: "Export..." becomes "Export", and "Delete campaign" becomes
        // "Delete campaign (Del)". Refreshing everything gets no key.
        const char16_t* Hint;
    } rows[] = {
        {lgFrench, acEditModel, true, 0, u"Voir", u"Voir"},
        {lgFrench, acEditModel, true, 1, u"Editer", u"Editer"},
        {lgFrench, acEditModel, false, 0, u"Editer", u"Editer"},
        {lgEnglish, acEditAction, true, 0, u"View", u"View"},
        {lgEnglish, acEditAction, true, 2, u"Edit", u"Edit"},
        {lgFrench, acEditMessage, true, 0, u"Editer", u"Editer"},
        {lgFrench, acRefreshModel, true, 0, u"Rafraîchir", u"Rafraîchir (F5)"},
        {lgEnglish, acRefreshHistorique, false, 0, u"Refresh", u"Refresh (F5)"},
        {lgFrench, acDeleteHistorique, true, 1, u"Supprimer les lignes sélectionnées",
         u"Supprimer les lignes sélectionnées (Del)"},
        {lgEnglish, acDeleteCampaign, true, 1, u"Delete campaign", u"Delete campaign (Del)"},
        {lgFrench, acFicConnect, false, 0, u"Connexion à HXServer...", u"Connexion à HXServer"},
        {lgEnglish, acFicExport, true, 1, u"Export...", u"Export"},
        {lgEnglish, acDebugForceDeleteHisto, true, 1, u"Forcer suppression historique",
         u"Forcer suppression historique"},
        {lgEnglish, acRefreshAll, true, 1, u"Refresh all", u"Refresh all"},
    };
    TFormTestEnvironment env;
    for (const auto& row : rows) {
        // The rows mix languages, and the two functions below take none as an argument; without
        // this call a row would be checked in the language of the row before it.
        Languages()->SetLanguage(row.Language);
        const auto privilege = static_cast<std::uint8_t>(row.Privilege);
        EXPECT_EQ(MainActionCaption(row.Id, row.Connected, privilege), QString::fromUtf16(row.Caption))
            << MainActionText(row.Id).Name;
        EXPECT_EQ(MainActionHint(row.Id, row.Connected, privilege), QString::fromUtf16(row.Hint))
            << MainActionText(row.Id).Name;
    }
}

} // namespace
