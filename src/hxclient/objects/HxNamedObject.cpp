/*
 * Checks a name before it is given to a server object: CheckName tests its characters, and
 * IsNameUnique compares it with the names already in use.
 */
#include "hxclient/objects/HxNamedObject.h"

#include "common/lang/LanguageManager.h"

namespace {

const TLanguageStrings kEmptyName = {u"Le nom ne peut pas être vide.", u"Empty name not allowed."};

const TLanguageStrings kInvalidName = {
    u"Nom invalide \"%s\": \rles noms ne peuvent pas contenir de caractères de contrôles, de caractères interdits "
    u"dans les noms de fichier ou ;",
    u"Invalid name \"%s\":\rnames can not contain control characters, characters not allowed in file names or "
    u"semicolon"};

bool IsForbiddenInName(QChar c)
{
    // The category test adds the control characters above the first 32, such as U+007F; a blank
    // (32) passes.
    if (c.unicode() < 32 || c.category() == QChar::Other_Control)
        return true;
    switch (c.unicode()) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
    case u';':
        return true;
    default:
        return false;
    }
}

} // namespace

bool THxNamedObject::CheckName(const QString& name, QString& message)
{
    if (name.isEmpty()) {
        message = LangText(kEmptyName);
        return false;
    }
    message = LangTextFmt(kInvalidName, name);
    for (const QChar c : name) {
        if (IsForbiddenInName(c))
            return false;
    }
    return true;
}

bool THxNamedObject::IsNameUnique(const QString& name, const QStringList& names, const QString& currentName)
{
    QStringList others = names;
    for (qsizetype i = 0; i < others.size(); ++i) {
        // Only one entry is removed, so a real duplicate still counts: with names "A" and "a" and
        // current name "A", the first goes and keeping "A" is refused because of "a".
        if (others[i].compare(currentName, Qt::CaseInsensitive) == 0) {
            others.removeAt(i);
            break;
        }
    }
    for (const QString& other : others) {
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}
