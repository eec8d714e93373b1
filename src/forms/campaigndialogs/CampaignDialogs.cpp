#include "forms/campaigndialogs/CampaignDialogs.h"

#include "common/lang/LanguageManager.h"

#include <cstring>
#include <mutex>

namespace {
std::mutex SlotLock;

const TLanguageStrings kUnavailable{u"Fenêtre non disponible : %s", u"Dialog not available: %s"};
const TLanguageStrings kUnavailableDetails{
    u"Cette fenêtre ne fait pas partie de cette version du programme. Le reste du programme n'est pas concerné.",
    u"This window is not part of this version of the program. The rest of the program is not affected."};

// The dialogs' names as the user knows them, by the name their callers give.
struct TDialogName {
    const char* What;
    TLanguageStrings Name;
};
const TDialogName kDialogNames[] = {
    {"new action type", {u"Type de la nouvelle action", u"New action type"}},
    {"action editor", {u"Editeur d'action", u"Action editor"}},
    {"kernel values", {u"Sélectionnez les valeurs de diffusion", u"Select diffusion values"}},
    {"statement date", {u"Sélectionnez une date d'arrêté", u"Select a statement date"}},
    {"action wait", {u"Attente de l'exécution", u"Waiting for the run"}},
    {"action preview", {u"Prévisualisation", u"Preview"}},
    {"message editor", {u"Editeur de message", u"Message editor"}},
    {"message list", {u"Liste des messages", u"Message list"}},
    {"log viewer", {u"Visualisation du log", u"Log viewer"}},
    {"user list", {u"Gérer les utilisateurs", u"User Management"}},
    {"group list", {u"Gérer les groupes", u"Group Management"}},
    {"default messages", {u"Messages par défaut", u"Default messages"}},
    {"questionnaire viewer", {u"Visualisation du questionnaire", u"Questionnaire viewer"}},
};

QString DialogName(const char* what)
{
    if (!what)
        return QString();
    for (const TDialogName& name : kDialogNames)
        if (std::strcmp(name.What, what) == 0)
            return LangText(name.Name);
    return QString::fromUtf8(what);
}

template <typename I>
std::shared_ptr<I>& SlotOf()
{
    static std::shared_ptr<I> slot;
    return slot;
}
} // namespace

EDialogUnavailable::EDialogUnavailable(const char* what) : Exception(LangTextFmt(kUnavailable, DialogName(what)))
{
}

QString EDialogUnavailable::UserDetails() const
{
    return LangText(kUnavailableDetails);
}

template <typename I>
std::shared_ptr<I> TDialogSlot<I>::Get()
{
    std::lock_guard<std::mutex> guard(SlotLock);
    return SlotOf<I>();
}

template <typename I>
std::shared_ptr<I> TDialogSlot<I>::Set(std::shared_ptr<I> dialog)
{
    std::lock_guard<std::mutex> guard(SlotLock);
    std::shared_ptr<I> previous = std::move(SlotOf<I>());
    SlotOf<I>() = std::move(dialog);
    return previous;
}

template class TDialogSlot<IChooseNewActionTypeDialog>;
template class TDialogSlot<IActionEditorDialog>;
template class TDialogSlot<ISelectKernelValuesDialog>;
template class TDialogSlot<ISelectDateArreteDialog>;
template class TDialogSlot<IActionWaitDialog>;
template class TDialogSlot<IActionPreviewDialog>;
template class TDialogSlot<IMessageEditorDialog>;
template class TDialogSlot<IMessageListViewFactory>;
template class TDialogSlot<ILogViewerDialog>;
template class TDialogSlot<IUserListDialog>;
template class TDialogSlot<IGroupListDialog>;
template class TDialogSlot<IDefaultMessagesDialog>;
