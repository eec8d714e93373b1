/*
 * Looks up the texts of the main window's actions and computes, from plain records, what a user
 * sees and what may run now. MainActionHint builds on MainActionCaption, and MainEnabled on
 * MainVisibility, so a change to a caption or a right carries through to the second of each pair.
 * Nothing here keeps state between calls or touches a widget. The caller must therefore ask again
 * whenever the connection, the user, the active tab or a selection changes.
 */
#include "forms/mainwindow/MainActionRules.h"

#include "common/lang/LanguageManager.h"
#include "common/text/TextUtils.h"

#include <QKeySequence>

namespace {

using K = TMainHintKey;

// In the order of TMainActionId.
const TMainActionText kTexts[] = {
    {"acFicClose", {u"Quitter", u"Exit"}},
    {"acFicConnect", {u"Connexion à HXServer...", u"Connect to HXServer..."}},
    {"acFicDisconnect", {u"Déconnexion de HXServer", u"Disconnect from HXServer"}},
    {"acUserChangePassword", {u"Changez votre mot de passe...", u"Change your password..."}},
    {"acUserForgotPassword", {u"Mot de passe oublié...", u"Forgot password..."}},
    {"acFicInstanceManagement", {u"Gérer les alias...", u"Aliases management..."}},
    {"acFicPreferences", {u"Préférences...", u"Preferences..."}},
    {"acFicExport", {u"Exporter...", u"Export..."}},
    {"acFicImport", {u"Importer...", u"Import..."}},
    {"acUserManagement", {u"Gérer les utilisateurs", u"User Management"}},
    {"acGroupManagement", {u"Gérer les groupes", u"Group Management"}},
    {"acDefaultMessages", {u"Messages par défaut", u"Default messages"}},
    {"acDoPolling", {u"Demande de polling", u"Polling request"}},
    {"acViewPollingHisto", {u"Historique du polling", u"Polling history"}},
    {"acRefreshAll", {u"Tout rafraîchir", u"Refresh all"}},
    {"acExpandAll", {u"Ouvrir tous les noeuds", u"Expand all"}},
    {"acCollapseAll", {u"Fermer tous les noeuds", u"Collapse all"}},
    {"acHelpAbout", {u"A propos...", u"About..."}},
    {"acViewIHMLanguageFrench", {u"Français", u"French"}},
    {"acViewIHMLanguageEnglish", {u"Anglais", u"English"}},
    {"acDebugRegenateCompXml",
     {u"Regénération du XML des compartiments", u"Regénération du XML des compartiments"}},
    {"acDebugForceDeleteHisto", {u"Forcer suppression historique", u"Forcer suppression historique"}},
    {"acAddModel", {u"Ajouter", u"Add"}},
    {"acEditModel", {u"Editer", u"Edit"}},
    {"acDeleteModel", {u"Supprimer", u"Delete"}, K::Delete},
    {"acRefreshModel", {u"Rafraîchir", u"Refresh"}, K::F5},
    {"acAddAction", {u"Ajouter", u"Add"}},
    {"acEditAction", {u"Editer", u"Edit"}},
    {"acDeleteAction", {u"Supprimer", u"Delete"}, K::Delete},
    {"acCopyAction", {u"Créer une copie", u"Create a copy"}},
    {"acQstRestitActionFromLancement",
     {u"Créer une action de restitution à partir de cette action", u"Create a reporting action from this action"}},
    {"acExecuteAction", {u"Exécuter", u"Execute"}},
    {"acRefreshAction", {u"Rafraîchir", u"Refresh"}, K::F5},
    {"acHideActionRelance", {u"Cacher les actions de relance", u"Hide follow-up actions"}},
    {"acHideActionCloseCamp", {u"Cacher les actions de fermeture de campagne", u"Hide campaign closing actions"}},
    {"acCampViewListeReponses", {u"Réponses", u"Answers"}},
    {"acCampViewListeReponsesRefused", {u"Réponses refusées", u"Refused answers"}},
    {"acCampFollowup", {u"Envoyer une relance", u"Send a follow-up"}},
    {"acCampClose", {u"Fermer la campagne", u"Close campaign"}},
    {"acCampReopen", {u"Réouvrir la campagne", u"Reopen campaign"}},
    {"acDeleteCampaign", {u"Supprimer la campagne", u"Delete campaign"}, K::Delete},
    {"acRefreshCampaign", {u"Rafraîchir", u"Refresh"}, K::F5},
    {"acPreviewHistorique", {u"Prévisualiser", u"Preview"}},
    {"acViewErrorHistorique", {u"Voir l'erreur", u"View error"}},
    {"acViewLogHistorique", {u"Voir le log", u"View log"}},
    {"acDeleteHistorique", {u"Supprimer les lignes sélectionnées", u"Delete selected rows"}, K::Delete},
    {"acRefreshHistorique", {u"Rafraîchir", u"Refresh"}, K::F5},
    {"acAddMessage", {u"Ajouter au modèle", u"Add to model"}},
    {"acEditMessage", {u"Editer", u"Edit"}},
    {"acDeleteMessage", {u"Supprimer", u"Delete"}, K::Delete},
    {"acRefreshMessage", {u"Rafraîchir", u"Refresh"}, K::F5},
};
// The table takes its size from its rows, so a forgotten row stops the build here. Only the count
// is compared: a new action must get its row at the same position as its id in TMainActionId.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kMainActionCount, "one text per action");

const TLanguageStrings kView{u"Voir", u"View"};

// The right that shows each tab to a user without privilege, in page order.
constexpr int kTabRights[kMainPageCount] = {1, 0, 3, 2, 7};

// Hidden from a user without privilege whatever his rights.
constexpr TMainActionId kPrivilegedOnly[] = {acAddAction, acDeleteAction, acCopyAction,
                                             acQstRestitActionFromLancement, acDefaultMessages, acGroupManagement,
                                             acUserManagement, acAddModel, acDeleteModel};

} // namespace

// The id is used as an index without a check, so it must be below kMainActionCount. The reference
// points into a constant table and stays valid for the whole run.
const TMainActionText& MainActionText(TMainActionId id)
{
    return kTexts[id];
}

QString MainActionCaption(TMainActionId id, bool connected, std::uint8_t privilege)
{
    // TMainUser starts with privilege 0, so privilege alone can't tell an ordinary user from
    // nobody. Testing the connection too keeps "Editer" until a session exists.
    if ((id == acEditModel || id == acEditAction) && connected && privilege == 0)
        return LangText(kView);
    return LangText(kTexts[id].Caption);
}

QString MainActionHint(TMainActionId id, bool connected, std::uint8_t privilege)
{
    // Starting from the caption, not from the table, makes the hint follow the switch from
    // "Editer" to "Voir".
    QString hint = RemoveTrailingEllipsis(MainActionCaption(id, connected, privilege));
    // The key is only written into the text; no shortcut is set here. NativeText spells it the way
    // the platform does.
    switch (kTexts[id].Key) {
    case K::F5: return hint + QStringLiteral(" (") + QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText) + u')';
    case K::Delete:
        return hint + QStringLiteral(" (") + QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText) + u')';
    case K::None: break;
    }
    return hint;
}

TMainVisibility MainVisibility(const TMainUser& user)
{
    // Everything starts visible, and the rules below only take away. An action that no rule names,
    // such as acRefreshModel, stays visible even when its tab is hidden.
    TMainVisibility shown;
    shown.Tabs.fill(true);
    shown.Actions.fill(true);
    if (!user.Connected || user.Privilege != 0)
        return shown;
    // The right's number is not the page's: page 0 asks for bit 1, page 1 for bit 0 and page 4 for
    // bit 7. This loop must run first, since the edit rules below read its result.
    for (int page = 0; page < kMainPageCount; ++page)
        shown.Tabs[static_cast<size_t>(page)] = user.Rights.GetBit(kTabRights[page]);
    // Two rights are needed: bit 7 for the tab and bit 100 for editing. Bit 100 without the tab
    // changes nothing.
    const bool messagesEdit = shown.Tabs[mpMessages] && user.Rights.GetBit(100);
    for (const TMainActionId id : {acAddMessage, acEditMessage, acDeleteMessage})
        shown.Actions[id] = messagesEdit;
    // The same pairing as for messages: bits 0 and 22 for actions, bits 1 and 21 for models.
    shown.Actions[acEditAction] = shown.Tabs[mpActions] && user.Rights.GetBit(22);
    shown.Actions[acEditModel] = shown.Tabs[mpModels] && user.Rights.GetBit(21);
    for (const TMainActionId id : kPrivilegedOnly)
        shown.Actions[id] = false;
    return shown;
}

std::array<bool, kMainActionCount> MainEnabled(const TMainActionState& s)
{
    // Without a session MainVisibility shows everything, so being visible is not enough to be
    // enabled. Rules that need a session test the connection as well.
    const TMainVisibility shown = MainVisibility(s.User);
    const bool connected = s.User.Connected;
    // Any privilege other than 0 counts as privileged, but only 1 as administrator. A user with
    // privilege 2 can add models and gets no debug action.
    const bool privileged = connected && s.User.Privilege != 0;
    const bool administrator = connected && s.User.Privilege == 1;
    // The page indexes the array directly. The calls below pass page constants, so an ActivePage
    // of -1 is only compared and never used as an index.
    const auto tabShown = [&](int page) { return shown.Tabs[static_cast<size_t>(page)]; };
    // A hidden tab is active only while every tab is hidden: then none is.
    const auto active = [&](int page) { return s.ActivePage == page && tabShown(page); };

    // All entries start false: an action added to the enum stays disabled until a line below sets
    // it.
    std::array<bool, kMainActionCount> on{};
    for (const TMainActionId id : {acFicClose, acFicInstanceManagement, acFicPreferences, acExpandAll, acCollapseAll,
                                   acHelpAbout, acViewIHMLanguageFrench, acViewIHMLanguageEnglish, acHideActionRelance,
                                   acHideActionCloseCamp})
        on[id] = true;
    on[acFicConnect] = !connected;
    on[acUserForgotPassword] = !connected;
    on[acFicDisconnect] = connected;
    on[acUserChangePassword] = connected;
    on[acRefreshAll] = connected;
    for (const TMainActionId id : {acFicExport, acFicImport, acUserManagement, acGroupManagement, acDefaultMessages})
        on[id] = privileged;
    on[acDoPolling] = connected;
    on[acViewPollingHisto] = connected;
    on[acDebugRegenateCompXml] = s.DebugMenuVisible && administrator;
    // Reads the entry set on the line above, so the two lines must keep their order.
    on[acDebugForceDeleteHisto] = on[acDebugRegenateCompXml] && active(mpHisto);

    on[acAddModel] = privileged;
    // The visibility flag lets a user without privilege through when he holds the rights. With
    // privilege 0, bits 1 and 21 and a model selected on the active tab, editing is on and
    // deleting is off.
    on[acEditModel] = active(mpModels) && s.ModelSelected && connected && shown.Actions[acEditModel];
    on[acDeleteModel] = active(mpModels) && s.ModelSelected && privileged;
    // Refreshing needs the tab to be shown, not to be the active one; the other tabs' refresh
    // actions follow the same rule.
    on[acRefreshModel] = connected && tabShown(mpModels);

    const bool actionSelected = active(mpActions) && s.ActionSelected;
    on[acAddAction] = privileged;
    on[acEditAction] = actionSelected && connected && shown.Actions[acEditAction];
    on[acDeleteAction] = actionSelected && privileged;
    // Built on the delete rule, which must be set first. Type 0 allows both this copy and the
    // reporting action below, type 1 only the copy, and types 3 and 4 neither.
    on[acCopyAction] = on[acDeleteAction] && s.ActionType != 3 && s.ActionType != 4;
    on[acQstRestitActionFromLancement] = on[acDeleteAction] && s.ActionType == 0;
    // Unlike copying or deleting, running an action asks for no privilege.
    on[acExecuteAction] = actionSelected && connected;
    on[acRefreshAction] = connected && tabShown(mpActions);

    const bool campaign = active(mpCampaigns) && s.CampaignSelected && connected;
    on[acCampViewListeReponses] = campaign;
    on[acCampViewListeReponsesRefused] = campaign && s.CampaignRefused > 0;
    on[acCampFollowup] = campaign;
    // Status 0 offers closing, status 1 offers deleting and reopening. Any other value, such as
    // the initial -1, offers none of the three.
    on[acCampClose] = campaign && s.CampaignStatus == 0;
    on[acDeleteCampaign] = campaign && s.CampaignStatus == 1;
    on[acCampReopen] = on[acDeleteCampaign];
    on[acRefreshCampaign] = connected && tabShown(mpCampaigns);

    const bool execItem = active(mpHisto) && s.ExecItemSelected && connected;
    // States 4 and 5 have a preview and state 3 an error to show, so these two are never enabled
    // together. The log is offered in every state.
    on[acPreviewHistorique] = execItem && (s.ExecItemState == 4 || s.ExecItemState == 5);
    on[acViewErrorHistorique] = execItem && s.ExecItemState == 3;
    on[acViewLogHistorique] = execItem;
    // Whether the user may delete log records is the server's to judge: it
    // answers a user without the right with its refusal.
    on[acDeleteHistorique] = connected && s.HistoSelectedRows >= 1;
    on[acRefreshHistorique] = connected && tabShown(mpHisto);

    on[acRefreshMessage] = connected && tabShown(mpMessages);
    // The refresh entry already holds the connection and the visible tab. The visibility flag in
    // the loop then adds bit 100 for a user without privilege; for a privileged user it is true.
    const bool message = on[acRefreshMessage] && active(mpMessages) && s.MessageSelected;
    for (const TMainActionId id : {acAddMessage, acEditMessage, acDeleteMessage})
        on[id] = message && shown.Actions[id];
    return on;
}
