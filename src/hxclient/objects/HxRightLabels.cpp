/*
 * Maps right numbers to a bilingual label and to a category under which the label is grouped.
 * Labels come from a table searched by number, categories from number ranges written out in code,
 * and the two are independent of each other. The record functions return the texts in both
 * languages, and the Get functions pick the current language from them at each call, so a language
 * change needs no reload.
 */
#include "hxclient/objects/HxRightLabels.h"

#include "common/lang/LanguageManager.h"

#include <iterator>

namespace {

// The number is stored with the label because the numbering has gaps (4 is followed by 7, then
// 20), so a position in the table is not a right number.
struct TRightLabel {
    int Number;
    TLanguageStrings Label;
};

// Keep the entries in ascending order: LabelledRights copies them as they stand, without sorting.
// Each number should appear once, since a search stops at the first match.
const TRightLabel kRightLabels[] = {
    {0, {u"Lister les actions", u"List the actions"}},
    {1, {u"Lister les modèles", u"List the models"}},
    {2, {u"Consulter l'historique", u"View logs"}},
    {3, {u"Lister les campagnes", u"List the campaigns"}},
    {4, {u"Lister les réponses", u"List the answers"}},
    {7, {u"Lister les messages", u"List the messages"}},
    {20, {u"Visualiser une réponse", u"View an answer"}},
    {21, {u"Visualiser un modèle", u"View a model"}},
    {22, {u"Visualiser une action", u"View an action"}},
    {23, {u"Visualiser un questionnaire envoyé", u"View a sent questionnaire"}},
    {40, {u"Exécuter une action de lancement de campagne", u"Run a campaign launch action"}},
    {41, {u"Exécuter une action d'intégration de campagne", u"Run a campaign integration action"}},
    {42, {u"Exécuter une action de restitution", u"Run a restitution action"}},
    {43, {u"Exécuter une action de relance", u"Run a follow-up action"}},
    {44, {u"Fermer une campagne", u"Close a campaign"}},
    {45, {u"Exécuter une phrase SQL", u"Run a SQL sentence"}},
    {46, {u"Exécuter une action de restitution QSTX", u"Run a QSTX based reporting action"}},
    {60, {u"Valider/Invalider une réponse", u"Validate/Invalidate an answer"}},
    {61, {u"Accepter une réponse refusée", u"Accept a refused answer"}},
    {62, {u"Fermer un questionnaire", u"Close a questionnaire"}},
    {63, {u"Ouvrir une réponse avec Quillon", u"Open an answer with Quillon"}},
    {64, {u"Ouvrir un questionnaire envoyé avec Quillon", u"Open a questionnaire with Quillon"}},
    {70, {u"Supprimer une campagne", u"Delete a campaign"}},
    {71, {u"Réouvrir une campagne", u"Reopen a campaign"}},
    {72, {u"Supprimer individuellement des lignes de l'historique", u"Delete log records one by one"}},
    {100, {u"Gérer les messages", u"Messages management"}},
};

const TLanguageStrings kCategoryList = {u"\tListe", u"\tList"};
const TLanguageStrings kCategoryView = {u"\tVisualisation", u"\tView"};
const TLanguageStrings kCategoryExecution = {u"\tExécution", u"\tExecution"};
const TLanguageStrings kCategoryAnswer = {u"\tRéponse", u"\tAnswer"};
const TLanguageStrings kCategoryCampaign = {u"\tCampagne", u"\tCampaign"};
const TLanguageStrings kCategoryOther = {u"Autre", u"Other"};

} // namespace

// Gives a pointer into the constant table, valid for the whole run and not to be freed. For
// example, 7 finds its label, while 5 matches no entry and gives null.
const TLanguageStrings* RightLabelRecord(int number)
{
    for (const TRightLabel& r : kRightLabels) {
        if (r.Number == number)
            return &r.Label;
    }
    return nullptr;
}

// A new label in the table does not bring a category with it: unless its number falls in one of
// these ranges, it is shown under the last one.
const TLanguageStrings& RightCategoryRecord(int number)
{
    // 7 is tested apart because 5 and 6 have no label and belong to the last category.
    if ((number >= 0 && number <= 4) || number == 7)
        return kCategoryList;
    if (number >= 20 && number <= 23)
        return kCategoryView;
    if (number >= 40 && number <= 46)
        return kCategoryExecution;
    if (number >= 60 && number <= 64)
        return kCategoryAnswer;
    if (number == 70 || number == 71)
        return kCategoryCampaign;
    // Reached by the labelled rights 72 and 100, and by every number outside the ranges, negative
    // ones included, so the result always refers to a real record.
    return kCategoryOther;
}

QString GetRightLabel(int number)
{
    const TLanguageStrings* record = RightLabelRecord(number);
    // The null test is needed here, whereas a category always exists and its text can be fetched
    // directly.
    return record ? LangText(*record) : QString();
}

QString GetRightCategoryText(int number)
{
    return LangText(RightCategoryRecord(number));
}

std::vector<int> LabelledRights()
{
    std::vector<int> numbers;
    numbers.reserve(std::size(kRightLabels));
    for (const TRightLabel& r : kRightLabels)
        numbers.push_back(r.Number);
    return numbers;
}
