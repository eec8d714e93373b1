#include "forms/campaigndialogs/CampaignDialogs.h"

#include "common/lang/LanguageManager.h"

#include <cstring>

namespace {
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

} // namespace

EDialogUnavailable::EDialogUnavailable(const char* what) : Exception(LangTextFmt(kUnavailable, DialogName(what)))
{
}

QString EDialogUnavailable::UserDetails() const
{
    return LangText(kUnavailableDetails);
}

TCampaignDialogsPtr DialogsOrNone(TCampaignDialogsPtr dialogs)
{
    return dialogs ? std::move(dialogs) : std::make_shared<const TCampaignDialogs>();
}
