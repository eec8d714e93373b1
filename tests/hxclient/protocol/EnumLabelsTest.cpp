#include "hxclient/protocol/EnumLabels.h"

#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct LabelCase {
    const char* Function;
    std::function<QString(int)> Get;
    int Value;
    const char* French;
    const char* English;
};

std::vector<LabelCase> AllLabels()
{
    std::vector<LabelCase> v;
    const auto add = [&v](const char* name, std::function<QString(int)> get,
                          std::initializer_list<std::tuple<int, const char*, const char*>> rows) {
        for (const auto& [value, fr, en] : rows)
            v.push_back(LabelCase{name, get, value, fr, en});
    };
    add("SecurityMode", GetSecurityModeText, {{0, "Aucun", "None"}, {1, "TLSv1", "TLSv1"}});
    add("ActionType", GetActionTypeText,
        {{0, "Lancement de campagne", "Campaign Launch"},
         {1, "Intégration de campagne", "Campaign integration"},
         {2, "Restitution", "Reporting"},
         {3, "Relance", "Follow-up"},
         {4, "Fermeture de campagne", "Campaign closing"},
         {5, "SQL", "SQL"},
         {6, "Restitution à base de QSTX", "QSTX based reporting"}});
    add("ActionExecStatus", GetActionExecStatusText,
        {{0, "En attente", "Pending"},
         {1, "En cours", "In progress"},
         {2, "Terminée", "Completed"},
         {3, "Erreur", "Error"},
         {4, "Préparée", "Prepared"},
         {5, "Diagnostic", "Diagnostic"}});
    add("SysColumn", GetSysColumnText,
        {{1, "Version d'Quillon", "Quillon version"},
         {2, "Date/Heure d'envoi de la réponse (UTC)", "Answer sending Date/Time (UTC)"},
         {3, "Date/Heure de réception de la réponse (UTC)", "Answer receipt Date/Time (UTC)"},
         {4, "Statut de validation", "Validation status"},
         {5, "Commentaire de validation", "Validation comment"},
         {6, "Date/Heure de validation (UTC)", "Validation Date/Time (UTC)"},
         {7, "Valideur", "Validator"},
         {8, "Date arrêté", "Statement date"},
         {9, "Utilisateur Windows", "Windows user"},
         {10, "Domaine Windows", "Windows domain"},
         {11, "Version Windows", "Windows version"},
         {12, "Email du répondant", "Answerer's email"},
         {13, "Date/Heure d'intégration (UTC)", "Integration Date/Time (UTC)"},
         {14, "Mode d'envoi de la réponse", "Data submission mode"},
         {15, "Commentaire du répondant", "Answerer's comment"}});
    add("ExcelErrorFormat", GetExcelErrorFormatText,
        {{0, "Vide", "Null"}, {1, "Chaîne Excel", "Excel String"}, {2, "Code Excel", "Excel Code"},
         {3, "Chaîne fixe", "Fixed string"}});
    add("ValidationStatus", GetValidationStatusText,
        {{0, "En attente", "Pending"}, {1, "Validée", "Validated"}, {2, "Invalidée", "Invalidated"}});
    add("ValidationFilter", GetValidationFilterText,
        {{0, "Toutes", "All"}, {1, "Validées", "Validated"}, {2, "Invalidées", "Invalidated"}});
    add("CampaignStatus", GetCampaignStatusText, {{0, "En cours", "Running"}, {1, "Fermée", "Closed"}});
    add("Privilege", GetPrivilegeText,
        {{0, "Aucun", "None"}, {1, "Administrateur", "Administrator"}, {2, "Développeur", "Developer"}});
    add("PollingStatus", GetPollingStatusText,
        {{0, "OK", "OK"}, {1, "Stoppé", "Stopped"}, {2, "Erreur", "Error"}, {3, "Avertissements", "Warnings"},
         {4, "En cours", "In progress"}});
    add("SysVar", GetSysVarText,
        {{0, "Nom du modèle", "Model's name"},
         {1, "Nom du fichier du modèle", "Model's filename"},
         {2, "Date de lancement", "Launch date"},
         {3, "Date d'envoi de la réponse", "Answer's sending date"},
         {4, "Date de réception de la réponse", "Answer's reception date"},
         {5, "Date de refus de la réponse", "Answer's refusal date"},
         {6, "Date d'arrêté", "Statement date"},
         {7, "Statut de validation de la réponse", "Answer's validation status"},
         {8, "URL de publication", "Publication URL"},
         {9, "Commentaire de validation", "Validation comment"},
         {10, "Valideur", "Validator"},
         {11, "Date de validation", "Validation date"}});
    add("RefusalStatus", GetRefusalStatusText,
        {{0, "Acceptée", "Accepted"}, {1, "Campagne fermée", "Closed campaign"},
         {2, "Questionnaire fermé", "Closed questionnaire"}});
    add("RecipientMode", [](int m) { return GetRecipientModeText(m, false); },
        {{0, "au correspondant", "to the correspondent"},
         {1, "au répondant sinon au correspondant", "to the respondent else to the correspondent"},
         {2, "aux deux", "both"},
         {3, "Adresse spécifique", "Custom address"}});
    add("RecipientModeToEach", [](int m) { return GetRecipientModeText(m, true); },
        {{0, "à chaque correspondant", "To each correspondent"},
         {1, "à chaque répondant sinon à chaque correspondant", "To each respondent else to each correspondent"},
         {2, "à chacun des deux", "To each of the two"},
         {3, "Adresse spécifique", "Custom address"}});
    add("RecipientsMode", GetRecipientsModeText,
        {{1, "aux correspondants", "to the correspondents"},
         {2, "aux répondants sinon aux correspondants", "to respondents else to correspondents"},
         {3, "aux deux", "both"}});
    return v;
}

class EnumLabels : public ::testing::Test {
protected:
    void SetUp() override { SetLanguages(std::make_shared<TLanguageManager>()); }
    void TearDown() override { SetLanguages(nullptr); }
};

TEST_F(EnumLabels, EveryLabelInBothLanguages)
{
    const std::vector<LabelCase> cases = AllLabels();
    Languages()->SetLanguage(lgFrench);
    for (const LabelCase& c : cases)
        EXPECT_EQ(c.Get(c.Value), QString::fromUtf8(c.French)) << c.Function << " " << c.Value;
    Languages()->SetLanguage(lgEnglish);
    for (const LabelCase& c : cases)
        EXPECT_EQ(c.Get(c.Value), QString::fromUtf8(c.English)) << c.Function << " " << c.Value;
}

TEST_F(EnumLabels, ValuesOutsideTheTablesGiveEmptyText)
{
    EXPECT_TRUE(GetActionTypeText(7).isEmpty());
    EXPECT_TRUE(GetActionTypeText(-1).isEmpty());
    EXPECT_TRUE(GetSysColumnText(0).isEmpty());
    EXPECT_TRUE(GetSysColumnText(16).isEmpty());
    EXPECT_TRUE(GetRecipientsModeText(0).isEmpty());
    EXPECT_TRUE(GetRecipientModeText(4, true).isEmpty());
    EXPECT_TRUE(GetPrivilegeText(255).isEmpty());
    EXPECT_EQ(PrivilegeRecord(3), nullptr);
    EXPECT_EQ(ActionTypeRecord(7), nullptr);
}

TEST_F(EnumLabels, StatusesTheServerMayExtendShowTheirNumberOutsideTheTables)
{
    for (const auto& get : {GetCampaignStatusText, GetValidationStatusText, GetRefusalStatusText,
                            GetActionExecStatusText, GetPollingStatusText}) {
        EXPECT_EQ(get(7), QStringLiteral("7"));
        EXPECT_EQ(get(-1), QStringLiteral("-1"));
    }
    EXPECT_EQ(GetCampaignStatusText(2), QStringLiteral("2"));
    EXPECT_EQ(GetValidationStatusText(3), QStringLiteral("3"));
    EXPECT_EQ(GetActionExecStatusText(6), QStringLiteral("6"));
    EXPECT_EQ(GetPollingStatusText(5), QStringLiteral("5"));
}

TEST(EnumLabelsNoManager, FrenchWithoutALanguageManager)
{
    ASSERT_EQ(Languages(), nullptr);
    EXPECT_EQ(GetPrivilegeText(1), QStringLiteral("Administrateur"));
}

} // namespace
