/*
 * Compares the label and category of each listed right with a table in French and English, then
 * checks that the program lists exactly the same numbers in the same order. Numbers outside the
 * table have no label and fall into the category "Autre". The first test installs a language
 * manager and takes it away again at the end; the second chooses no language and expects the
 * French category text.
 */
#include "hxclient/objects/HxRightLabels.h"

#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

struct RightCase {
    int Number;
    const char* French;
    const char* English;
    // The leading tab is part of the category text and is compared with it. "Autre" and "Other"
    // are the categories without one.
    const char* CategoryFr;
    const char* CategoryEn;
};

// The numbers are in ascending order with gaps, and LabelledRights must return them in this same
// order, so a new right needs its row at the matching place. The category does not follow from the
// tens digit: 70 and 71 are under "Campagne", but 72 is under "Autre".
const RightCase kRights[] = {
    {0, "Lister les actions", "List the actions", "\tListe", "\tList"},
    {1, "Lister les modèles", "List the models", "\tListe", "\tList"},
    {2, "Consulter l'historique", "View logs", "\tListe", "\tList"},
    {3, "Lister les campagnes", "List the campaigns", "\tListe", "\tList"},
    {4, "Lister les réponses", "List the answers", "\tListe", "\tList"},
    {7, "Lister les messages", "List the messages", "\tListe", "\tList"},
    {20, "Visualiser une réponse", "View an answer", "\tVisualisation", "\tView"},
    {21, "Visualiser un modèle", "View a model", "\tVisualisation", "\tView"},
    {22, "Visualiser une action", "View an action", "\tVisualisation", "\tView"},
    {23, "Visualiser un questionnaire envoyé", "View a sent questionnaire", "\tVisualisation", "\tView"},
    {40, "Exécuter une action de lancement de campagne", "Run a campaign launch action", "\tExécution", "\tExecution"},
    {41, "Exécuter une action d'intégration de campagne", "Run a campaign integration action", "\tExécution",
     "\tExecution"},
    {42, "Exécuter une action de restitution", "Run a restitution action", "\tExécution", "\tExecution"},
    {43, "Exécuter une action de relance", "Run a follow-up action", "\tExécution", "\tExecution"},
    {44, "Fermer une campagne", "Close a campaign", "\tExécution", "\tExecution"},
    {45, "Exécuter une phrase SQL", "Run a SQL sentence", "\tExécution", "\tExecution"},
    {46, "Exécuter une action de restitution QSTX", "Run a QSTX based reporting action", "\tExécution", "\tExecution"},
    {60, "Valider/Invalider une réponse", "Validate/Invalidate an answer", "\tRéponse", "\tAnswer"},
    {61, "Accepter une réponse refusée", "Accept a refused answer", "\tRéponse", "\tAnswer"},
    {62, "Fermer un questionnaire", "Close a questionnaire", "\tRéponse", "\tAnswer"},
    {63, "Ouvrir une réponse avec Quillon", "Open an answer with Quillon", "\tRéponse", "\tAnswer"},
    {64, "Ouvrir un questionnaire envoyé avec Quillon", "Open a questionnaire with Quillon", "\tRéponse", "\tAnswer"},
    {70, "Supprimer une campagne", "Delete a campaign", "\tCampagne", "\tCampaign"},
    {71, "Réouvrir une campagne", "Reopen a campaign", "\tCampagne", "\tCampaign"},
    {72, "Supprimer individuellement des lignes de l'historique", "Delete log records one by one", "Autre", "Other"},
    {100, "Gérer les messages", "Messages management", "Autre", "Other"},
};

TEST(RightLabels, EveryLabelAndCategoryInBothLanguages)
{
    SetLanguages(std::make_shared<TLanguageManager>());
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // The labels are fetched again after each switch, so a text kept from the French round
        // would fail in the English one.
        Languages()->SetLanguage(language);
        for (const RightCase& c : kRights) {
            const bool fr = language == lgFrench;
            EXPECT_EQ(GetRightLabel(c.Number), QString::fromUtf8(fr ? c.French : c.English)) << c.Number;
            EXPECT_EQ(GetRightCategoryText(c.Number), QString::fromUtf8(fr ? c.CategoryFr : c.CategoryEn))
                << c.Number;
        }
    }
    // Removes the shared manager, which is set to English by now, so that later tests do not
    // inherit it.
    SetLanguages(nullptr);
}

TEST(RightLabels, UnlistedNumbersHaveNoLabelAndFallInOther)
{
    std::vector<int> expected;
    for (const RightCase& c : kRights)
        expected.push_back(c.Number);
    // Compares the whole vector, so an extra, missing or misplaced right fails here even if its
    // texts are correct.
    EXPECT_EQ(LabelledRights(), expected);
    // The numbers are taken from the gaps: 5 and 6 between listed rights, 8, 24, 47, 65 and 73
    // just after a run ends, and 127 beyond the last one.
    for (int n : {5, 6, 8, 24, 47, 65, 73, 127}) {
        // An unlisted number gives a null record, so callers have to check before using it, while
        // the category function still returns a text.
        EXPECT_EQ(RightLabelRecord(n), nullptr) << n;
        EXPECT_EQ(GetRightCategoryText(n), QStringLiteral("Autre")) << n;
    }
    EXPECT_EQ(GetRightCategoryText(5), QStringLiteral("Autre"));
}

} // namespace
