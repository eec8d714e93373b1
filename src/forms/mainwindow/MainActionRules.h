#pragma once
// The main window's actions and the two rules that drive them: which ones a
// user sees (from the connection, the privilege byte and the rights) and
// which ones may run now (from what is shown, the active tab and what is
// selected there). Both rules are plain functions of a small record, so that
// the window only gathers the record and applies the result.

#include "common/lang/LanguageStrings.h"
#include "hxclient/objects/HxRights.h"

#include <array>
#include <cstdint>

enum TMainActionId : int {
    // Window-level.
    acFicClose,
    acFicConnect,
    acFicDisconnect,
    acUserChangePassword,
    acUserForgotPassword,
    acFicInstanceManagement,
    acFicPreferences,
    acFicExport,
    acFicImport,
    acUserManagement,
    acGroupManagement,
    acDefaultMessages,
    acDoPolling,
    acViewPollingHisto,
    acRefreshAll,
    acExpandAll,
    acCollapseAll,
    acHelpAbout,
    acViewIHMLanguageFrench,
    acViewIHMLanguageEnglish,
    acDebugRegenateCompXml,
    acDebugForceDeleteHisto,
    // Models tab.
    acAddModel,
    acEditModel,
    acDeleteModel,
    acRefreshModel,
    // Actions tab.
    acAddAction,
    acEditAction,
    acDeleteAction,
    acCopyAction,
    acQstRestitActionFromLancement,
    acExecuteAction,
    acRefreshAction,
    acHideActionRelance,
    acHideActionCloseCamp,
    // Campaigns tab.
    acCampViewListeReponses,
    acCampViewListeReponsesRefused,
    acCampFollowup,
    acCampClose,
    acCampReopen,
    acDeleteCampaign,
    acRefreshCampaign,
    // History tab.
    acPreviewHistorique,
    acViewErrorHistorique,
    acViewLogHistorique,
    acDeleteHistorique,
    acRefreshHistorique,
    // Messages tab.
    acAddMessage,
    acEditMessage,
    acDeleteMessage,
    acRefreshMessage,
    kMainActionCount
};

// The tab pages in their order; their indexes are the pages the server's
// change dates are asked for.
enum TMainPage : int { mpModels = 0, mpActions = 1, mpCampaigns = 2, mpHisto = 3, mpMessages = 4, kMainPageCount = 5 };

// What a hint gets after its caption: nothing, the F5 key or the Delete key.
enum class TMainHintKey : unsigned char { None, F5, Delete };

struct TMainActionText {
    const char* Name;
    TLanguageStrings Caption;
    TMainHintKey Key = TMainHintKey::None;
};
// The action's name and caption; the edit actions of models and actions hold
// "Editer" here and read "Voir" for a user without privilege (MainActionCaption).
const TMainActionText& MainActionText(TMainActionId id);
// The caption in the current language for a user of `privilege` (connected or not).
QString MainActionCaption(TMainActionId id, bool connected, std::uint8_t privilege);
// The caption without a trailing "...", then " (" + the key's text + ")" for
// the refresh and delete actions of the tabs.
QString MainActionHint(TMainActionId id, bool connected, std::uint8_t privilege);

struct TMainUser {
    bool Connected = false;
    std::uint8_t Privilege = 0; // 0 none, 1 administrator, 2 developer
    THxRights Rights;
};

struct TMainVisibility {
    std::array<bool, kMainPageCount> Tabs{};
    std::array<bool, kMainActionCount> Actions{};
};
// Without a session or for a privileged user, everything; otherwise the tabs
// of the user's rights and the actions they allow.
TMainVisibility MainVisibility(const TMainUser& user);

// What the enabling rule looks at. The selection fields speak of the active
// tab's list only; the history row count is the history list's own.
struct TMainActionState {
    TMainUser User;
    int ActivePage = -1; // -1: none
    bool ModelSelected = false;
    bool ActionSelected = false;
    int ActionType = -1;
    bool CampaignSelected = false;
    int CampaignStatus = -1;
    int CampaignRefused = 0;
    bool ExecItemSelected = false;
    int ExecItemState = -1;
    int HistoSelectedRows = 0;
    bool MessageSelected = false;
    bool DebugMenuVisible = false;
};
std::array<bool, kMainActionCount> MainEnabled(const TMainActionState& state);
