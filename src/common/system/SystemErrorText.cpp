/*
 * Turns an errno value into a short bilingual reason, and falls back on the C library's text for
 * values without one. Codes that mean the same to the user share a text.
 */
#include "common/system/SystemErrorText.h"

#include "common/lang/EngineText.h"

#include <cerrno>
#include <cstring>

namespace {

const TLanguageStrings kDiskFull{u"disque plein", u"disk full"};
const TLanguageStrings kQuota{u"quota disque dépassé", u"disk quota exceeded"};
const TLanguageStrings kDenied{u"accès refusé", u"access denied"};
const TLanguageStrings kReadOnlyMedium{u"support en lecture seule", u"read-only medium"};
const TLanguageStrings kTooLarge{u"fichier trop grand", u"file too large"};
const TLanguageStrings kNoFolder{u"le dossier n'existe pas", u"the folder does not exist"};
const TLanguageStrings kIsFolderCause{u"c'est un dossier", u"it is a folder"};
const TLanguageStrings kNameTooLong{u"nom trop long", u"name too long"};
const TLanguageStrings kInputOutput{u"erreur d'entrée-sortie du support", u"input/output error of the medium"};

// English before the language manager exists, as the writers' own texts are.
QString Said(const TLanguageStrings& text) { return EngineText(text); }

} // namespace

// The value comes as a parameter, so a caller must copy errno before another call can overwrite
// it.
QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return Said(kDiskFull);
    case EDQUOT: return Said(kQuota);
    case EACCES:
    case EPERM: return Said(kDenied);
    case EROFS: return Said(kReadOnlyMedium);
    case EFBIG: return Said(kTooLarge);
    // ENOTDIR means that a part of the path is not a folder, so the path cannot be followed, as
    // with ENOENT.
    case ENOENT:
    case ENOTDIR: return Said(kNoFolder);
    case EISDIR: return Said(kIsFolderCause);
    case ENAMETOOLONG: return Said(kNameTooLong);
    case EIO: return Said(kInputOutput);
    // strerror answers in the locale's encoding, hence the local 8-bit conversion.
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}
