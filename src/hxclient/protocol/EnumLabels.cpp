#include "hxclient/protocol/EnumLabels.h"

#include "common/lang/LanguageManager.h"

#include <iterator>

namespace {

const TLanguageStrings kSecurityModes[] = {
    {u"Aucun", u"None"},
    {u"TLSv1", u"TLSv1"},
};

const TLanguageStrings kActionTypes[] = {
    {u"Lancement de campagne", u"Campaign Launch"},
    {u"Intégration de campagne", u"Campaign integration"},
    {u"Restitution", u"Reporting"},
    {u"Relance", u"Follow-up"},
    {u"Fermeture de campagne", u"Campaign closing"},
    {u"SQL", u"SQL"},
    {u"Restitution à base de QSTX", u"QSTX based reporting"},
};

const TLanguageStrings kActionExecStates[] = {
    {u"En attente", u"Pending"},
    {u"En cours", u"In progress"},
    {u"Terminée", u"Completed"},
    {u"Erreur", u"Error"},
    {u"Préparée", u"Prepared"},
    {u"Diagnostic", u"Diagnostic"},
};

// Numbered from 1.
const TLanguageStrings kSysColumns[] = {
    {u"Version d'Quillon", u"Quillon version"},
    {u"Date/Heure d'envoi de la réponse (UTC)", u"Answer sending Date/Time (UTC)"},
    {u"Date/Heure de réception de la réponse (UTC)", u"Answer receipt Date/Time (UTC)"},
    {u"Statut de validation", u"Validation status"},
    {u"Commentaire de validation", u"Validation comment"},
    {u"Date/Heure de validation (UTC)", u"Validation Date/Time (UTC)"},
    {u"Valideur", u"Validator"},
    {u"Date arrêté", u"Statement date"},
    {u"Utilisateur Windows", u"Windows user"},
    {u"Domaine Windows", u"Windows domain"},
    {u"Version Windows", u"Windows version"},
    {u"Email du répondant", u"Answerer's email"},
    {u"Date/Heure d'intégration (UTC)", u"Integration Date/Time (UTC)"},
    {u"Mode d'envoi de la réponse", u"Data submission mode"},
    {u"Commentaire du répondant", u"Answerer's comment"},
};

const TLanguageStrings kExcelErrorFormats[] = {
    {u"Vide", u"Null"},
    {u"Chaîne Excel", u"Excel String"},
    {u"Code Excel", u"Excel Code"},
    {u"Chaîne fixe", u"Fixed string"},
};

const TLanguageStrings kValidationStates[] = {
    {u"En attente", u"Pending"},
    {u"Validée", u"Validated"},
    {u"Invalidée", u"Invalidated"},
};

const TLanguageStrings kValidationFilters[] = {
    {u"Toutes", u"All"},
    {u"Validées", u"Validated"},
    {u"Invalidées", u"Invalidated"},
};

const TLanguageStrings kCampaignStates[] = {
    {u"En cours", u"Running"},
    {u"Fermée", u"Closed"},
};

const TLanguageStrings kPrivileges[] = {
    {u"Aucun", u"None"},
    {u"Administrateur", u"Administrator"},
    {u"Développeur", u"Developer"},
};

const TLanguageStrings kPollingStates[] = {
    {u"OK", u"OK"},
    {u"Stoppé", u"Stopped"},
    {u"Erreur", u"Error"},
    {u"Avertissements", u"Warnings"},
    {u"En cours", u"In progress"},
};

const TLanguageStrings kSysVars[] = {
    {u"Nom du modèle", u"Model's name"},
    {u"Nom du fichier du modèle", u"Model's filename"},
    {u"Date de lancement", u"Launch date"},
    {u"Date d'envoi de la réponse", u"Answer's sending date"},
    {u"Date de réception de la réponse", u"Answer's reception date"},
    {u"Date de refus de la réponse", u"Answer's refusal date"},
    {u"Date d'arrêté", u"Statement date"},
    {u"Statut de validation de la réponse", u"Answer's validation status"},
    {u"URL de publication", u"Publication URL"},
    {u"Commentaire de validation", u"Validation comment"},
    {u"Valideur", u"Validator"},
    {u"Date de validation", u"Validation date"},
};

const TLanguageStrings kRefusalStates[] = {
    {u"Acceptée", u"Accepted"},
    {u"Campagne fermée", u"Closed campaign"},
    {u"Questionnaire fermé", u"Closed questionnaire"},
};

const TLanguageStrings kRecipientModes[] = {
    {u"au correspondant", u"to the correspondent"},
    {u"au répondant sinon au correspondant", u"to the respondent else to the correspondent"},
    {u"aux deux", u"both"},
    {u"Adresse spécifique", u"Custom address"},
};

const TLanguageStrings kRecipientModesToEach[] = {
    {u"à chaque correspondant", u"To each correspondent"},
    {u"à chaque répondant sinon à chaque correspondant", u"To each respondent else to each correspondent"},
    {u"à chacun des deux", u"To each of the two"},
    {u"Adresse spécifique", u"Custom address"},
};

// Numbered from 1.
const TLanguageStrings kRecipientsModes[] = {
    {u"aux correspondants", u"to the correspondents"},
    {u"aux répondants sinon aux correspondants", u"to respondents else to correspondents"},
    {u"aux deux", u"both"},
};

template <std::size_t N>
const TLanguageStrings* RecordAt(const TLanguageStrings (&table)[N], int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return nullptr;
    return &table[index];
}

QString TextOf(const TLanguageStrings* record)
{
    return record ? LangText(*record) : QString();
}

template <std::size_t N>
QString Label(const TLanguageStrings (&table)[N], int index)
{
    return TextOf(RecordAt(table, index));
}

// For values the server sends as they stand: a value this program has no
// label for shows as its number.
template <std::size_t N>
QString LabelOrNumber(const TLanguageStrings (&table)[N], int index)
{
    const TLanguageStrings* record = RecordAt(table, index);
    return record ? LangText(*record) : QString::number(index);
}

} // namespace

QString GetSecurityModeText(int mode) { return Label(kSecurityModes, mode); }
QString GetActionTypeText(int actionType) { return Label(kActionTypes, actionType); }
QString GetActionExecStatusText(int state) { return LabelOrNumber(kActionExecStates, state); }
QString GetSysColumnText(int column) { return Label(kSysColumns, column - 1); }
QString GetExcelErrorFormatText(int format) { return Label(kExcelErrorFormats, format); }
QString GetValidationStatusText(int status) { return LabelOrNumber(kValidationStates, status); }
QString GetValidationFilterText(int filter) { return Label(kValidationFilters, filter); }
QString GetCampaignStatusText(int status) { return LabelOrNumber(kCampaignStates, status); }
QString GetPrivilegeText(int privilege) { return Label(kPrivileges, privilege); }
QString GetPollingStatusText(int status) { return LabelOrNumber(kPollingStates, status); }
QString GetSysVarText(int variable) { return Label(kSysVars, variable); }
QString GetRefusalStatusText(int status) { return LabelOrNumber(kRefusalStates, status); }
QString GetRecipientsModeText(int mode) { return Label(kRecipientsModes, mode - 1); }

QString GetRecipientModeText(int mode, bool toEach)
{
    return toEach ? Label(kRecipientModesToEach, mode) : Label(kRecipientModes, mode);
}

const TLanguageStrings* ActionTypeRecord(int actionType) { return RecordAt(kActionTypes, actionType); }
const TLanguageStrings* PrivilegeRecord(int privilege) { return RecordAt(kPrivileges, privilege); }
