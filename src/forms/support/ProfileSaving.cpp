/*
 * Saves the profile list through SaveAll and, when that returns false, shows a localized error box
 * giving the list's folder as a cleaned path with native separators.
 */
#include "forms/support/ProfileSaving.h"

#include "common/messages/MessageBoxes.h"
#include "hxclient/profiles/HxInstanceList.h"

#include <QDir>

namespace {

const TLanguageStrings kSaveFailed{u"Impossible d'enregistrer les alias dans le dossier \"%s\".",
                                   u"Unable to save the aliases in the folder \"%s\"."};

} // namespace

bool SaveProfilesOrTell(THxInstanceList& list)
{
    if (list.SaveAll())
        return true;
    ErrorBoxLangFmt(kSaveFailed, QDir::toNativeSeparators(QDir::cleanPath(list.Folder())));
    return false;
}
