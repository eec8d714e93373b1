#include "forms/campaigndialogs/CampaignDialogs.h"

#include "common/lang/LanguageManager.h"

#include <QDialog>

namespace {
const TLanguageStrings kUnavailable{u"Fenêtre non disponible : %s", u"Dialog not available: %s"};
const TLanguageStrings kUnavailableDetails{
    u"Cette fenêtre ne fait pas partie de cette version du programme. Le reste du programme n'est pas concerné.",
    u"This window is not part of this version of the program. The rest of the program is not affected."};
} // namespace

EDialogUnavailable::EDialogUnavailable(const TLanguageStrings& name)
    : Exception(LangTextFmt(kUnavailable, LangText(name)))
{
}

QString EDialogUnavailable::UserDetails() const
{
    return LangText(kUnavailableDetails);
}

int EditUntilSaved(const std::function<int()>& show, const std::function<int()>& showAgain,
                   const std::function<bool()>& save)
{
    for (int result = show();; result = showAgain()) {
        if (result != QDialog::Accepted || save())
            return result;
    }
}

int SavedOnce(int result, const std::function<bool()>& save)
{
    return result != QDialog::Accepted || save() ? result : int(QDialog::Rejected);
}

TCampaignDialogsPtr DialogsOrNone(TCampaignDialogsPtr dialogs)
{
    return dialogs ? std::move(dialogs) : std::make_shared<const TCampaignDialogs>();
}
