/*
 * Keeps the replacements in force for the component library's default English texts, together with
 * the fixed list of their translations. The list installs nothing by itself: the code that changes
 * the language reads it through ComponentLibraryTextRows, picks one member of each record and
 * hands it to SetLibraryText. Lookups then go to one hash keyed by the default text, where a text
 * without an entry comes back unchanged or null, depending on the function called. A single lock
 * guards every access to the hash.
 */
#include "common/lang/LibraryTexts.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <iterator>

namespace {

QMutex& TextsLock()
{
    // Built on first use, so a call made while other static objects are still being built already
    // finds a working lock.
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& Replacements()
{
    // Callers hold TextsLock() for as long as they use the returned reference, since an insert may
    // reorganise the hash's storage under a reader.
    static QHash<QString, QString> texts;
    return texts;
}

constexpr TLanguageStrings sTrue{u"Vrai", u"True"};
constexpr TLanguageStrings sFalse{u"Faux", u"False"};
constexpr TLanguageStrings sToday{u"Aujourd'hui", u"Today"};
constexpr TLanguageStrings sClear{u"Effacer", u"Clear"};
constexpr TLanguageStrings sNow{u"Maintenant", u"Now"};
// The editors' "&Undo" shares the Cancel record, so it reads "Cancel" in English.
constexpr TLanguageStrings sCancel{u"Annuler", u"Cancel"};
// The records carry no ampersand although their keys do ("&Redo", "Cu&t"): the key has to match
// the library's text character for character, whereas the record is what gets displayed.
constexpr TLanguageStrings sRedo{u"Rétablir", u"Redo"};
constexpr TLanguageStrings sCut{u"Couper", u"Cut"};
constexpr TLanguageStrings sCopy{u"Copier", u"Copy"};
constexpr TLanguageStrings sPaste{u"Coller", u"Paste"};
constexpr TLanguageStrings sDelete{u"Supprimer", u"Delete"};
constexpr TLanguageStrings sSelectAll{u"Sélectionner tout", u"Select all"};
constexpr TLanguageStrings sGroupBox{u"Glissez l'entête d'une colonne ici pour grouper par cette colonne",
                                     u"Drag a column header here to group by that column"};
// Lower-case "and" and "or" have records apart from sAndUpper and sOrUpper, because the hash
// compares keys with their case.
constexpr TLanguageStrings sAnd{u"et", u"and"};
constexpr TLanguageStrings sOr{u"ou", u"or"};
constexpr TLanguageStrings sNot{u"non", u"not"};
constexpr TLanguageStrings sBlank{u"vide", u"blank"};
constexpr TLanguageStrings sAll{u"(Tous)", u"(All)"};
constexpr TLanguageStrings sCustom{u"(Personnalisé)", u"(Custom...)"};
constexpr TLanguageStrings sBlanks{u"(Vides)", u"(Blanks)"};
constexpr TLanguageStrings sNonBlanks{u"(Non vides)", u"(NonBlanks)"};
constexpr TLanguageStrings sCustomFilter{u"Fitre personnalisé", u"Custom Filter"};
constexpr TLanguageStrings sInvalidValue{u"Valeur invalide", u"Invalid value"};
constexpr TLanguageStrings sUse{u"Utilisez", u"Use"};
constexpr TLanguageStrings sSingleChar{u"comme joker pour un seul caractère", u"to represent any single character"};
constexpr TLanguageStrings sSeriesChars{u"comme joker pour plusieurs caractères",
                                        u"to represent any series of characters"};
constexpr TLanguageStrings sAndUpper{u"ET", u"AND"};
constexpr TLanguageStrings sOrUpper{u"OU", u"OR"};
constexpr TLanguageStrings sShowRows{u"Montrer les lignes vérifiants :", u"Show rows where:"};
constexpr TLanguageStrings sEquals{u"est égal", u"equals"};
constexpr TLanguageStrings sNotEqual{u"est différent de", u"does not equal"};
constexpr TLanguageStrings sLess{u"est inférieur à", u"is less than"};
constexpr TLanguageStrings sLessEqual{u"est inférieur ou égal à", u"is less than or equal to"};
constexpr TLanguageStrings sGreater{u"est supérieur à", u"is greater than"};
constexpr TLanguageStrings sGreaterEqual{u"est supérieur ou égal à", u"is greater than or equal to"};
// Both members are equal, yet the row has an effect: its key is the lower-case "like", so even in
// English the displayed text changes.
constexpr TLanguageStrings sLike{u"LIKE", u"LIKE"};
constexpr TLanguageStrings sNotLike{u"NOT LIKE", u"NOT LIKE"};
constexpr TLanguageStrings sIsBlank{u"est vide", u"is blank"};
constexpr TLanguageStrings sIsNotBlank{u"n'est pas vide", u"is not blank"};

// Keys must stay distinct, as a second insert under the same key would overwrite the first.
// Records may be shared between rows.
constexpr TLibraryTextRow sRows[] = {
    {u"True", &sTrue},
    {u"False", &sFalse},
    {u"Today", &sToday},
    {u"Clear", &sClear},
    {u"Now", &sNow},
    {u"Cancel", &sCancel},
    {u"&Undo", &sCancel},
    {u"&Redo", &sRedo},
    {u"Cu&t", &sCut},
    {u"&Copy", &sCopy},
    {u"&Paste", &sPaste},
    {u"&Delete", &sDelete},
    {u"Select &All", &sSelectAll},
    {u"Drag a column header here to group by that column", &sGroupBox},
    {u"and", &sAnd},
    {u"or", &sOr},
    {u"not", &sNot},
    {u"blank", &sBlank},
    {u"(All)", &sAll},
    {u"(Custom...)", &sCustom},
    {u"(Blanks)", &sBlanks},
    {u"(NonBlanks)", &sNonBlanks},
    {u"Custom Filter", &sCustomFilter},
    {u"Invalid value", &sInvalidValue},
    {u"Use", &sUse},
    {u"to represent any single character", &sSingleChar},
    {u"to represent any series of characters", &sSeriesChars},
    {u"AND", &sAndUpper},
    {u"OR", &sOrUpper},
    {u"Show rows where:", &sShowRows},
    {u"equals", &sEquals},
    {u"does not equal", &sNotEqual},
    {u"is less than", &sLess},
    {u"is less than or equal to", &sLessEqual},
    {u"is greater than", &sGreater},
    {u"is greater than or equal to", &sGreaterEqual},
    {u"like", &sLike},
    {u"not like", &sNotLike},
    {u"is blank", &sIsBlank},
    {u"is not blank", &sIsNotBlank},
};

} // namespace

QString GetLibraryText(const QString& libraryText)
{
    QMutexLocker locker(&TextsLock());
    // The key doubles as the default value: once "Today" is set to "Aujourd'hui" the call gives
    // "Aujourd'hui", and before that it gives "Today".
    return Replacements().value(libraryText, libraryText);
}

QString ReplacedLibraryText(const QString& libraryText)
{
    QMutexLocker locker(&TextsLock());
    // With no default passed, QHash returns a default-built QString, which is null.
    return Replacements().value(libraryText);
}

void SetLibraryText(const QString& libraryText, const QString& text)
{
    QMutexLocker locker(&TextsLock());
    // An insert overwrites the entry of the previous language, so no reset is needed between two
    // languages.
    Replacements().insert(libraryText, text);
}

void ResetLibraryTexts()
{
    QMutexLocker locker(&TextsLock());
    Replacements().clear();
}

const TLibraryTextRow* ComponentLibraryTextRows(std::size_t& count)
{
    // Counted from the array itself, so an added row is included without any other change.
    count = std::size(sRows);
    return sRows;
}
