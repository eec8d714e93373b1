/*
 * Holds the French and English wording of the failures that a server command can end with, and the
 * list that ties each code to its wording. ServerMessageRows hands out the list,
 * FillServerMessageTable loads it into a dictionary, and GetServerErrorText picks the language
 * when a message is needed. Rows point to static records, so several codes can share one wording
 * and nothing has to be freed. The three range texts and the details line are left out of the list
 * because GetServerErrorText reaches them by name. A new code needs a row, and a record defined
 * above the list.
 */
#include "common/messages/ServerMessageTexts.h"

#include <iterator>

// Answers for codes from 21000 to 21999 that have no row: 21150 ends here, while 21103 has a row
// and gets its own text. The record is used from another source file, so it must stay outside the
// unnamed namespace.
const TLanguageStrings kFarrowkitLaunchRangeText = {
    u"Erreur HXServer de lancement de Farrowkit. Consultez les détails pour plus de précisions.",
    u"HXServer error of Farrowkit launch. Consult the details for more information."};
// Answers for unlisted transposition codes such as 22082 or 22086. GetServerErrorText returns it
// as it stands, without the details line that listed codes of the same range receive.
const TLanguageStrings kTranspositionRangeText = {u"Erreur interne lors de la transposition.",
                                                   u"Internal error during the transposition."};
// No row lies between 24000 and 24999, so each code of that range gets this text. It mentions the
// details itself because nothing is appended to a range text.
const TLanguageStrings kMailReceptionRangeText = {
    u"Erreur de réception de mail. Consultez les détails pour plus de précisions.",
    u"Mail reception error. Please consult the details for more information."};
// Appended after a carriage return to the text of each listed code from 22000 to 22999. The
// transposition records below therefore leave it out; repeating it there would show it twice.
const TLanguageStrings kConsultDetailsLine = {u"Consultez les détails pour plus de précisions.",
                                               u"Consult the details for more information."};

namespace {

// --- generic and host restrictions
const TLanguageStrings kGeneric = {u"Erreur HXServer. Consultez les détails pour plus de précisions",
                                   u"HXServer error. Consult the details for more information."};
// Line breaks inside a text are lone carriage returns. Adjacent literals are joined with nothing
// between them, so a piece that stops in mid-sentence has to keep its trailing blank, as after
// "restrictions" in the French text.
const TLanguageStrings kHostNotAllowed = {
    u"Cette machine n'est pas autorisée à se connecter à l'instance HXServer spécifiée\rsuivant les restrictions "
    u"host.allow imposées par l'instance.\rContactez l'administrateur HXServer.",
    u"This machine is not allowed to connect to the specified HXServer instance\raccording to the host.allow "
    u"restrictions imposed by the instance.\rPlease contact the HXServer administrator."};

// --- CSV processing
const TLanguageStrings kCsvColumnName = {u"Erreur HXServer de traitement CSV : nom de colonne invalide.",
                                         u"HXServer CSV processing error: invalid column name."};
// Code 1002, a column designated by its position; 1001 is the same failure for a column designated
// by its name.
const TLanguageStrings kCsvColumnIndex = {u"Erreur HXServer de traitement CSV : indice de colonne invalide.",
                                          u"HXServer CSV processing error: invalid column index."};
// Code 1003 concerns one line's number; row counts that disagree with each other are 1008.
const TLanguageStrings kCsvLineNumber = {u"Erreur HXServer de traitement CSV : numéro de ligne invalide.",
                                         u"HXServer CSV processing error: invalid line number."};
// Code 1004 is about a repeated column, where 1007 is about a row with more columns than the
// header.
const TLanguageStrings kCsvDuplicateColumn = {u"Erreur HXServer de traitement CSV : colonne en double.",
                                              u"HXServer CSV processing error: duplicated column."};
// Code 1005 stops at opening the file, so nothing is said about its contents; an empty file has
// its own code, 1006.
const TLanguageStrings kCsvCannotOpen = {u"Erreur HXServer de traitement CSV : le fichier ne peut pas être ouvert.",
                                         u"HXServer CSV processing error: the file cannot be opened."};
const TLanguageStrings kCsvEmptyFile = {u"Erreur HXServer de traitement CSV : le fichier est vide.",
                                        u"HXServer CSV processing error: the file is empty."};
// Code 1007: a header of three columns followed by a row of four is this case. The wording does
// not cover a row that is too short.
const TLanguageStrings kCsvTooManyColumns = {
    u"Erreur HXServer de traitement CSV : une ligne a plus de colonnes que l'en-tête.",
    u"HXServer CSV processing error: a row has more columns than the header."};
const TLanguageStrings kCsvRowCounts = {u"Erreur HXServer de traitement CSV : nombres de lignes incohérents.",
                                        u"HXServer CSV processing error: inconsistent row counts."};
// Code 1009 closes the CSV group. An unlisted neighbour such as 1010 has neither a row nor a range
// text, so its message comes back empty and the caller supplies one.
const TLanguageStrings kCsvJoin = {u"Erreur HXServer de traitement CSV : erreur de jointure.",
                                   u"HXServer CSV processing error: join error."};

// --- HX database objects
const TLanguageStrings kHxObjects = {
    u"Erreur HXServer lors du traitement des objets de la base HX.\rConsultez les détails pour plus de précisions.",
    u"HXServer error while processing the objects of the HX database.\rConsult the details for more information."};

// --- objects and names
const TLanguageStrings kObjectGone = {
    u"L'objet n'existe plus dans la base ou vos droits sont insuffisants sur cet objet.\rActualisez l'affichage de "
    u"HXClient.\rVérifiez que vous avez les droits nécessaires pour l'action désirée sur cet objet.",
    u"The object does not exist anymore in the database or your rights are insufficient on this object.\rRefresh "
    u"the HXClient display.\rMake sure you have the necessary rights for the wanted action on this object."};
// Code 3002: the name is well formed but taken. Names refused for what they contain are 3016 to
// 3018.
const TLanguageStrings kNameUsed = {u"Ce nom est déjà utilisé par un autre objet.\rChoisissez un autre nom.",
                                    u"This name is already used by another object.\rChoose another name."};
// Code 3003. The four codes after it, 3004 to 3007, have rows that point to kGeneric, so they show
// the general text instead of an empty one.
const TLanguageStrings kObjectInUse = {
    u"L'objet est utilisé par un autre objet : il ne peut être ni supprimé ni modifié.",
    u"The object is used by another object: it can be neither deleted nor modified."};
// Code 3008 does not tell which of the two conditions failed, so the text asks the user to check
// both the connection and the owned objects.
const TLanguageStrings kUserDelete = {
    u"L'utilisateur ne peut pas être supprimé.\rVérifiez qu'il n'est pas connecté et qu'il ne possède plus d'objets.",
    u"The user cannot be deleted.\rMake sure that the user is not connected and owns no more objects."};
// One code, 3009, stands for two states, a campaign that is absent and one no longer in progress.
// A campaign known to be closed is 3010.
const TLanguageStrings kCampaignMissing = {u"La campagne n'existe pas ou n'est plus en cours.",
                                           u"The campaign does not exist or is not in progress anymore."};
const TLanguageStrings kCampaignClosed = {u"La campagne est close : l'opération n'est plus possible.",
                                          u"The campaign is closed: the operation is not possible anymore."};
// Code 3011 is bound to the model: the wording speaks of one campaign already in progress for it.
const TLanguageStrings kCampaignRunning = {u"Une campagne est déjà en cours pour ce modèle.",
                                           u"A campaign is already in progress for this model."};
// Code 3012 lasts as long as the campaign holds answers, so repeating the deletion changes nothing
// until they are gone.
const TLanguageStrings kCampaignHasAnswers = {
    u"La campagne ne peut pas être supprimée tant qu'elle contient des réponses.",
    u"The campaign cannot be deleted as long as it contains answers."};
// Code 3013 refuses the file itself; a file refused for the version that produced it is 3014. The
// next code, 3015, is listed with the general text.
const TLanguageStrings kImportInvalid = {u"Le fichier d'import (.hxexport) n'est pas valide.",
                                         u"The import file (.hxexport) is not valid."};
const TLanguageStrings kImportVersion = {
    u"Le fichier d'import (.hxexport) a été produit par une version incompatible de HXServer.",
    u"The import file (.hxexport) was produced by an incompatible HXServer version."};
// Code 3016, the first of three refusals of a name: forbidden characters here, then an empty name
// (3017) and one that is too long (3018).
const TLanguageStrings kNameCharacters = {u"Le nom contient des caractères non autorisés.",
                                          u"The name contains characters that are not allowed."};
const TLanguageStrings kNameEmpty = {u"Le nom ne peut pas être vide.", u"The name cannot be empty."};
// No limit is quoted because GetServerErrorText shows the record without arguments: a placeholder
// written here would reach the user unfilled.
const TLanguageStrings kNameTooLong = {u"Le nom est trop long.", u"The name is too long."};
// Code 3019: it is the integration of the answer that prevents the deletion, not a missing right,
// which has codes of its own (10008 and 10009).
const TLanguageStrings kAnswerDelete = {u"La réponse ne peut pas être supprimée : elle a déjà été intégrée.",
                                        u"The answer cannot be deleted: it has already been integrated."};
// Code 3020 depends on the closing date, whereas 3010 reports a campaign that is already closed.
const TLanguageStrings kCampaignDatePast = {u"La date de clôture de la campagne est dépassée.",
                                           u"The closing date of the campaign is past."};
// Code 3021 names what holds the message, an action; the wider wording for an object used by
// another one is 3003.
const TLanguageStrings kMessageDelete = {u"Le message ne peut pas être supprimé : il est utilisé par une action.",
                                         u"The message cannot be deleted: it is used by an action."};
// Code 3022 is a passing refusal: the cause given is actions still running, so the same deletion
// can be tried again later.
const TLanguageStrings kHistoryDelete = {
    u"L'historique ne peut pas être supprimé : des actions sont en cours d'exécution.",
    u"The history cannot be deleted: actions are running."};
// Code 3023 is about the current password. The two codes after it, 3024 and 3025, are about the
// new one.
const TLanguageStrings kPasswordWrong = {u"Le mot de passe actuel est incorrect.", u"The current password is wrong."};
// Code 3024 refers to the instance's policy without listing its rules, since the fixed text has no
// way to carry them.
const TLanguageStrings kPasswordPolicy = {
    u"Le nouveau mot de passe ne respecte pas la politique de mots de passe de l'instance.",
    u"The new password does not comply with the password policy of the instance."};
// Code 3025 is separate from the policy refusal 3024 because the remedy is simply to choose
// another password.
const TLanguageStrings kPasswordReused = {
    u"Le nouveau mot de passe a déjà été utilisé récemment.\rChoisissez un autre mot de passe.",
    u"The new password has already been used recently.\rChoose another password."};
// Code 3026 is followed by a gap: 3027 to 3029 have no row and no range text, so they give an
// empty message.
const TLanguageStrings kPasswordExpired = {u"Votre mot de passe a expiré.\rChangez-le pour vous connecter.",
                                           u"Your password has expired.\rChange it to connect."};
// Code 3030 concerns the whole instance, so it does not depend on the login entered.
const TLanguageStrings kForgottenDisabled = {
    u"Le service de mot de passe oublié n'est pas activé sur cette instance.",
    u"The forgotten-password service is not enabled on this instance."};
const TLanguageStrings kForgottenNoUser = {u"Aucun utilisateur ne correspond à cet identifiant.",
                                           u"No user matches this login."};
// Code 3032 means there is no address to send to; a mail that had an address but could not be sent
// is 3033.
const TLanguageStrings kForgottenNoMail = {
    u"L'utilisateur n'a pas d'adresse e-mail : le mot de passe ne peut pas lui être envoyé.",
    u"The user has no e-mail address: the password cannot be sent."};
// Code 3033 points to the details in its own text, because the line added by GetServerErrorText is
// reserved for codes 22000 to 22999.
const TLanguageStrings kForgottenMailFailed = {
    u"Le courrier de réinitialisation du mot de passe n'a pas pu être envoyé.\rConsultez les détails pour plus de "
    u"précisions.",
    u"The password reset mail could not be sent.\rConsult the details for more information."};
// Code 3034 sends the user to the administrator, unlike the expired password of 3026, which the
// user changes alone.
const TLanguageStrings kAccountLocked = {
    u"Le compte est verrouillé après trop de tentatives de connexion.\rContactez l'administrateur HXServer.",
    u"The account is locked after too many logon attempts.\rPlease contact the HXServer administrator."};
// Code 3035 ends the group; 3036 and the codes after it up to 4000 have no row and give an empty
// message.
const TLanguageStrings kResetLinkExpired = {u"La demande de réinitialisation du mot de passe n'est plus valide.",
                                            u"The password reset request is not valid anymore."};

// --- personalization and integration data
const TLanguageStrings kStatementDate = {u"Erreur de personnalisation du questionnaire : date d'arrêté invalide.",
                                         u"Questionnaire personalization error: invalid statement date."};
// Code 4002 is the missing table and 4003 a column missing from a table, so the second supposes
// that the table was found.
const TLanguageStrings kPersoTable = {
    u"Erreur de personnalisation du questionnaire : la table de personnalisation n'existe pas.",
    u"Questionnaire personalization error: the personalization table does not exist."};
const TLanguageStrings kPersoColumn = {
    u"Erreur de personnalisation du questionnaire : une colonne de la table n'existe pas.",
    u"Questionnaire personalization error: a column of the table does not exist."};
// Code 4004 sits between personalization codes but is worded as an integration error: the numbers
// of the 4000 group do not separate the two subjects.
const TLanguageStrings kConversion = {
    u"Erreur d'intégration : une valeur ne peut pas être convertie dans le type de sa colonne.",
    u"Integration error: a value cannot be converted to the type of its column."};
// Code 4005 rejects the axis itself; an axis for which no value was found is 4006.
const TLanguageStrings kDistributionAxis = {
    u"Erreur de personnalisation du questionnaire : axe de diffusion invalide.",
    u"Questionnaire personalization error: invalid distribution axis."};
const TLanguageStrings kDistributionAxisValue = {
    u"Erreur de personnalisation du questionnaire : aucune valeur pour l'axe de diffusion.",
    u"Questionnaire personalization error: no value for the distribution axis."};
// Code 4007 begins the integration errors that run up to 4009.
const TLanguageStrings kPivotAxis = {u"Erreur d'intégration : axe pivot invalide.",
                                     u"Integration error: invalid pivot axis."};
// Codes 4008 and 4009 repeat for integration the table and column pair that 4002 and 4003 form for
// personalization.
const TLanguageStrings kIntegrationTable = {u"Erreur d'intégration : la table d'intégration n'existe pas.",
                                            u"Integration error: the integration table does not exist."};
const TLanguageStrings kIntegrationColumn = {u"Erreur d'intégration : une colonne d'intégration n'existe pas.",
                                             u"Integration error: an integration column does not exist."};
// Code 4010 supposes that an address is present but unusable; a correspondent with no address at
// all is 4011.
const TLanguageStrings kMailInvalid = {u"Adresse e-mail invalide pour un correspondant.",
                                       u"Invalid e-mail address for a correspondent."};
// Code 4011 is the last of its group. The next listed code is 6001, so anything in the 5000s gives
// an empty message.
const TLanguageStrings kMailMissing = {u"Aucune adresse e-mail pour un correspondant.",
                                       u"No e-mail address for a correspondent."};

// --- client database
const TLanguageStrings kSqlQuery = {
    u"Erreur lors de l'exécution de la requête SQL sur la base client.\rConsultez les détails pour plus de "
    u"précisions.",
    u"Error while running the SQL query on the client database.\rConsult the details for more information."};

// --- action configuration and campaign launch
const TLanguageStrings kActionConfig = {u"La configuration de l'action est invalide.",
                                        u"The action configuration is invalid."};
// Code 7002 is a mismatch with the model, cured by editing the action; 7001 says that the
// configuration is invalid in itself.
const TLanguageStrings kActionModel = {
    u"La configuration de l'action ne correspond plus au modèle.\rModifiez l'action.",
    u"The action configuration does not match the model anymore.\rEdit the action."};
// Code 7003 is tied to the model: the refusal names another action running on it, so it can clear
// without any change to this one.
const TLanguageStrings kActionBusy = {
    u"L'action ne peut pas être exécutée : une autre action est en cours sur ce modèle.",
    u"The action cannot be run: another action is running on this model."};
// Code 7004, the first of four launch inconsistencies ending at 7007. Each names the element to
// correct, since the shared opening words would not tell them apart.
const TLanguageStrings kLaunchNoRecipient = {
    u"Lancement de campagne incohérent : aucun correspondant n'est sélectionné.",
    u"Inconsistent campaign launch: no correspondent is selected."};
// Code 7005 concerns the sending message; 3021 is the reverse situation, a message that cannot be
// deleted because an action uses it.
const TLanguageStrings kLaunchNoMessage = {u"Lancement de campagne incohérent : le message d'envoi est absent.",
                                           u"Inconsistent campaign launch: the sending message is missing."};
// Code 7006 is a clash with another campaign's statement date, not a malformed date, which is
// 4001.
const TLanguageStrings kLaunchDateUsed = {
    u"Lancement de campagne incohérent : la date d'arrêté est déjà utilisée par une autre campagne.",
    u"Inconsistent campaign launch: the statement date is already used by another campaign."};
// Code 7007 names the previous campaign without saying what differs.
const TLanguageStrings kLaunchPrevious = {u"Lancement de campagne incohérent avec la campagne précédente.",
                                          u"Campaign launch inconsistent with the previous campaign."};

// --- spreadsheet reports
const TLanguageStrings kReportApp = {
    u"Erreur du tableur lors de la production du rapport.\rConsultez les détails pour plus de précisions.",
    u"Spreadsheet application error during the report production.\rConsult the details for more information."};
// Code 8002 is a delay before any work, the application not having started; a production that ran
// too long is 8003.
const TLanguageStrings kReportStartTimeout = {u"Le tableur n'a pas démarré dans le délai imparti.",
                                              u"The spreadsheet application did not start in time."};
// Code 8003 limits the report's production, while 20001 is the similar limit on the server's
// external process.
const TLanguageStrings kReportTimeout = {u"La production du rapport a dépassé le délai imparti.",
                                         u"The report production exceeded the allowed time."};
// Code 8004 concerns the length of a single formula; the amount of data in the whole report is
// 8006.
const TLanguageStrings kReportFormula = {u"Une formule du rapport dépasse la longueur autorisée.",
                                         u"A formula of the report exceeds the allowed length."};
// Code 8005 is about the application installed on the server, so changing the one on the user's
// computer does not help.
const TLanguageStrings kReportVersion = {
    u"La version du tableur installé sur le serveur n'est pas prise en charge.",
    u"The version of the spreadsheet application installed on the server is not supported."};
const TLanguageStrings kReportVolume = {u"Le volume de données du rapport dépasse la capacité du tableur.",
                                        u"The data volume of the report exceeds the capacity of the spreadsheet."};
// Code 8007 is a clash between tabs of a report. The similar clash in a multi-tab personalization
// is 21202.
const TLanguageStrings kReportTabNames = {u"Le rapport contient deux onglets de même nom.",
                                          u"The report contains two tabs with the same name."};
// Code 8008 covers the PDF step alone; the general export failure is 8012.
const TLanguageStrings kReportPdf = {u"Erreur lors de la production du PDF du rapport.",
                                     u"Error during the production of the report PDF."};
// Code 8009 is a date inside the report; the statement date of a questionnaire is 4001.
const TLanguageStrings kReportDate = {u"Le rapport contient une date invalide.",
                                      u"The report contains an invalid date."};
// Codes 8010 and 8011 separate opening the workbook from saving it.
const TLanguageStrings kReportOpen = {u"Le classeur du rapport ne peut pas être ouvert.",
                                      u"The report workbook cannot be opened."};
const TLanguageStrings kReportSave = {u"Le classeur du rapport ne peut pas être enregistré.",
                                      u"The report workbook cannot be saved."};
// Code 8012 ends the report group, and the next row is 10001. A code between them gives an empty
// message.
const TLanguageStrings kReportExport = {u"Le rapport ne peut pas être exporté.", u"The report cannot be exported."};

// --- protocol and session
const TLanguageStrings kUnknownCommand = {u"Erreur HXServer : commande inconnue.",
                                          u"HXServer error: unknown command."};
// Code 10002 blames the pairing of the two programs, so the remedy is a client of the instance's
// version. The text needs three lines, hence two carriage returns in each language.
const TLanguageStrings kProtocolVersion = {
    u"Erreur HXServer : version de protocole invalide.\rLa version de HXClient utilisée est incompatible avec la "
    u"version de HXServer.\rUtilisez un HXClient ayant la même version que l'instance HXServer.",
    u"HXServer error: invalid protocol version.\rThe HXClient used version is inconsistent with the HXServer "
    u"version.\rUse a HXClient with the same version than the HXServer instance."};
// Shared by 10003 and 10004: the user is told the same thing in both cases, to log on again. A
// change of wording here reaches both codes.
const TLanguageStrings kInvalidSession = {
    u"La session enregistrée sur le serveur n'est plus valide.\rReconnectez-vous à l'instance HXServer pour "
    u"poursuivre votre travail.",
    u"The session registered on the server is not valid anymore.\rReconnect you to the HXServer instance in order "
    u"to continue working."};
// Code 10005 means the command was recognised but its parameters were refused; an unrecognised
// command is 10001.
const TLanguageStrings kInvalidParameters = {u"Erreur HXServer : paramètres de commande invalides.",
                                             u"HXServer error: invalid command parameters."};
// Code 10006 concerns the server's own database, as opposed to the client database of 10007. Both
// texts send the user to the administrator.
const TLanguageStrings kHxDatabaseDown = {u"La base HX n'est pas accessible.\rContactez l'administrateur HXServer.",
                                          u"The HX database cannot be reached.\rPlease contact the HXServer administrator."};
// Code 10007 means the client database cannot be reached at all; a query that failed while running
// on it is 6001.
const TLanguageStrings kClientDatabaseDown = {
    u"La base client n'est pas accessible.\rContactez l'administrateur HXServer.",
    u"The client database cannot be reached.\rPlease contact the HXServer administrator."};
// Codes 10008 and 10009 separate rights over the whole instance from rights on one object.
const TLanguageStrings kRightsInstance = {
    u"Les droits qui vous ont été octroyés sur l'instance HXServer sont insuffisants pour accomplir cette opération.",
    u"The rights granted to you on the instance are insufficient to accomplish this operation."};
// Code 10009 supposes that the object exists; where the cause may equally be a vanished object,
// the code is 3001.
const TLanguageStrings kRightsObject = {
    u"Les droits qui vous ont été octroyés sur cet objet sont insuffisants pour accomplir cette opération.",
    u"The rights granted to you on this object are insufficient to accomplish this operation."};
// Code 10010 is a version mismatch between database and server, where 10002 is one between client
// and server.
const TLanguageStrings kDatabaseVersion = {
    u"La version de la base HX est incompatible avec la version de HXServer.\rContactez l'administrateur HXServer.",
    u"The HX database version is inconsistent with the HXServer version.\rPlease contact the HXServer "
    u"administrator."};
// Code 10011: the database answers but its identifier does not match that of the instance, which
// no change of version would cure.
const TLanguageStrings kDatabaseId = {
    u"L'identifiant de la base HX ne correspond pas à l'instance HXServer.\rContactez l'administrateur HXServer.",
    u"The HX database identifier does not match the HXServer instance.\rPlease contact the HXServer administrator."};
// Code 10012 lasts while the other polling of the mailbox runs.
const TLanguageStrings kPollingRefused = {u"Relève refusée : une relève de la boîte aux lettres est déjà en cours.",
                                          u"Polling refused: a polling of the mailbox is already in progress."};

// --- external process
const TLanguageStrings kProcessTooLong = {
    u"Le processus externe de HXServer a été arrêté après avoir dépassé sa durée maximale.",
    u"The HXServer external process was stopped after exceeding its maximum duration."};
// Code 20002 names the details in its own text: it lies outside 22000 to 22999, so
// GetServerErrorText appends nothing to it.
const TLanguageStrings kProcessException = {
    u"Exception dans le processus externe de HXServer.\rConsultez les détails pour plus de précisions.",
    u"Exception in the HXServer external process.\rConsult the details for more information."};
// Code 20003 is a failure while stopping the process, whereas 20001 reports that it was stopped
// after running too long.
const TLanguageStrings kProcessStop = {u"Erreur lors de l'arrêt du processus externe de HXServer.",
                                       u"Error while stopping the HXServer external process."};
// Code 20004 is the last listed of its thousand. RangeText has no case for 20, so 20005 gives an
// empty message, unlike an unlisted code of the 21000s.
const TLanguageStrings kProcessFile = {u"Le fichier du processus externe de HXServer est introuvable.",
                                       u"The file of the HXServer external process cannot be found."};

// --- additional validation axis
const TLanguageStrings kAxisMissing = {u"Erreur de lancement : l'axe de validation supplémentaire est introuvable.",
                                       u"Launch error: the additional validation axis cannot be found."};
// Code 21064 supposes that the axis was found and has no value; an axis that cannot be found is
// 21063.
const TLanguageStrings kAxisNoValue = {u"Erreur de lancement : l'axe de validation supplémentaire n'a pas de valeur.",
                                       u"Launch error: the additional validation axis has no value."};
// Code 21065 is a conflict of roles: the same axis cannot serve both for distribution and for
// additional validation.
const TLanguageStrings kAxisIsDistribution = {
    u"Erreur de lancement : l'axe de validation supplémentaire est déjà un axe de diffusion.",
    u"Launch error: the additional validation axis is already a distribution axis."};
// Code 21066 is the missing column behind the axis, not the missing axis of 21063.
const TLanguageStrings kAxisColumn = {
    u"Erreur de lancement : la colonne de l'axe de validation supplémentaire est introuvable.",
    u"Launch error: the column of the additional validation axis cannot be found."};
const TLanguageStrings kAxisType = {
    u"Erreur de lancement : le type de l'axe de validation supplémentaire est invalide.",
    u"Launch error: the type of the additional validation axis is invalid."};
// Code 21068 ends the axis group. The unlisted codes from 21069 to 21102 fall back on the launch
// range text, so a missing row in this range shows a vaguer message, not an empty one.
const TLanguageStrings kAxisDuplicate = {
    u"Erreur de lancement : valeur en double pour l'axe de validation supplémentaire.",
    u"Launch error: duplicate value of the additional validation axis."};

// --- multi-tab personalization
const TLanguageStrings kTabPattern = {u"Erreur de personnalisation multi-onglets : l'onglet modèle est introuvable.",
                                      u"Multi-tab personalization error: the pattern tab cannot be found."};
// Code 21104 is followed by a jump to 21201; the unlisted codes between them get the launch range
// text.
const TLanguageStrings kTabTooMany = {u"Erreur de personnalisation multi-onglets : trop d'onglets à créer.",
                                      u"Multi-tab personalization error: too many tabs to create."};
// Code 21201 rejects a name as invalid, whereas 21202 rejects one that occurs twice.
const TLanguageStrings kTabName = {u"Erreur de personnalisation multi-onglets : nom d'onglet invalide.",
                                   u"Multi-tab personalization error: invalid tab name."};
const TLanguageStrings kTabDuplicate = {u"Erreur de personnalisation multi-onglets : nom d'onglet en double.",
                                        u"Multi-tab personalization error: duplicate tab name."};
// Code 21203 is the missing table that lists the tabs, and 21204 a missing column; the pattern tab
// itself is 21103.
const TLanguageStrings kTabTable = {u"Erreur de personnalisation multi-onglets : la table des onglets est introuvable.",
                                    u"Multi-tab personalization error: the tab table cannot be found."};
const TLanguageStrings kTabColumn = {
    u"Erreur de personnalisation multi-onglets : la colonne des onglets est introuvable.",
    u"Multi-tab personalization error: the tab column cannot be found."};

// --- transposition
const TLanguageStrings kTrSeveral = {
    u"Erreur de transposition : un composant peut correspondre à plusieurs définitions de transposition.",
    u"Transposition error: a component could correspond to several transposition definitions."};
// Code 22081 is the opposite of 22080: no definition matches the component, instead of several.
// Like each listed code of this group, it is shown on one line with kConsultDetailsLine on the
// next.
const TLanguageStrings kTrNone = {
    u"Erreur de transposition : aucune définition de transposition ne correspond au composant.",
    u"Transposition error: no transposition definition matches the component."};
// Code 22083. Its neighbour 22082 has no row, so it shows kTranspositionRangeText alone.
const TLanguageStrings kTrRange = {u"Erreur de transposition : la plage de transposition est invalide.",
                                   u"Transposition error: the transposition range is invalid."};
// Code 22084 is a source range that does not fit the sheet, whereas 22083 is a transposition range
// that is itself invalid.
const TLanguageStrings kTrSheetLimits = {u"Erreur de transposition : la plage source dépasse les limites de la feuille.",
                                         u"Transposition error: the source range exceeds the sheet limits."};
// Code 22085. The next number, 22086, is unlisted and gets the range text.
const TLanguageStrings kTrSheet = {u"Erreur de transposition : la feuille de transposition est introuvable.",
                                   u"Transposition error: the transposition sheet cannot be found."};
// Code 22087 reports a collision at the destination: the target cell already has a use, so the
// source alone does not explain the failure.
const TLanguageStrings kTrTargetUsed = {u"Erreur de transposition : une cellule de destination est déjà utilisée.",
                                        u"Transposition error: a target cell is already used."};
// Code 22088 is a mismatch between counts; a count that is simply too high is 22101 for rows and
// 22102 for columns.
const TLanguageStrings kTrCounts = {
    u"Erreur de transposition : les nombres de lignes et de colonnes ne correspondent pas.",
    u"Transposition error: the row and column counts do not match."};
const TLanguageStrings kTrPattern = {u"Erreur de transposition : un motif répété ne peut pas être transposé.",
                                     u"Transposition error: a repeated pattern cannot be transposed."};
// Codes 22090 and 22091 put the column before the table, the reverse of the order used for
// personalization and integration, so the numbers must not be paired by habit.
const TLanguageStrings kTrColumn = {u"Erreur de transposition : la colonne de transposition est introuvable.",
                                    u"Transposition error: the transposition column cannot be found."};
const TLanguageStrings kTrTable = {u"Erreur de transposition : la table de transposition est introuvable.",
                                   u"Transposition error: the transposition table cannot be found."};
// Code 22092 is the transposition counterpart of 4004, a value that does not fit the expected
// type.
const TLanguageStrings kTrType = {u"Erreur de transposition : type de valeur incompatible.",
                                  u"Transposition error: incompatible value type."};
// Codes 22093 and 22094 are the two ways a key can fail: present twice, or absent.
const TLanguageStrings kTrKeyDuplicate = {u"Erreur de transposition : clé de transposition en double.",
                                          u"Transposition error: duplicate transposition key."};
const TLanguageStrings kTrKeyMissing = {u"Erreur de transposition : clé de transposition absente.",
                                        u"Transposition error: missing transposition key."};
const TLanguageStrings kTrAxis = {u"Erreur de transposition : axe de transposition invalide.",
                                  u"Transposition error: invalid transposition axis."};
// Code 22096 is an empty definition, while 22100 is a questionnaire without data. The numbers
// between them, 22097 to 22099, are unlisted and get the range text.
const TLanguageStrings kTrEmpty = {u"Erreur de transposition : la définition de transposition est vide.",
                                   u"Transposition error: the transposition definition is empty."};
const TLanguageStrings kTrNoData = {u"Erreur de transposition : le questionnaire ne contient aucune donnée à transposer.",
                                    u"Transposition error: the questionnaire holds no data to transpose."};
// Codes 22101 and 22102 tell rows from columns but quote no maximum, as the text takes no
// arguments.
const TLanguageStrings kTrMaxRows = {u"Erreur de transposition : la transposition dépasse le nombre maximal de lignes.",
                                     u"Transposition error: the transposition exceeds the maximum row count."};
const TLanguageStrings kTrMaxColumns = {
    u"Erreur de transposition : la transposition dépasse le nombre maximal de colonnes.",
    u"Transposition error: the transposition exceeds the maximum column count."};
// Code 22103 concerns a formula of a kind that transposition does not support; a report formula
// that is too long is 8004.
const TLanguageStrings kTrFormula = {u"Erreur de transposition : formule non prise en charge dans une cellule transposée.",
                                     u"Transposition error: unsupported formula in a transposed cell."};
// Code 22104 is the last transposition row. From 22105 to 22999 the range text applies, without
// the details line.
const TLanguageStrings kTrMultiTab = {
    u"Erreur de transposition : des onglets multiples ne peuvent pas être transposés ensemble.",
    u"Transposition error: multiple tabs cannot be transposed together."};

// --- client-side transport failures
const TLanguageStrings kConnection = {
    u"Erreur lors de la connexion à l'instance.\r\r- Vérifiez que l'instance est démarrée sur le serveur.\r- "
    u"Vérifiez que les connexions entrantes sont autorisées sur le serveur.\r- Vérifiez que les connexions "
    u"sortantes sont autorisées pour HXClient sur ce poste.",
    u"Error during the connection to the instance.\r\r- Make sure that the instance is started on the server.\r- "
    u"Check that incoming connections are allowed on the server.\r- Check that the outgoing connections are "
    u"allowed for HXClient on this computer."};
// Shared by four codes: 1000002, 1000003, 2000002 and 2000003. The wording therefore has to suit
// each of them, and it relies on the details for the exact cause.
const TLanguageStrings kCommunication = {
    u"Erreur lors de la communication avec HXServer.\rUn problème temporaire de connexion réseau peut-être à "
    u"l'origine de cette erreur.\rRéessayez ultérieurement et contactez l'administrateur Ombrel si le problème se "
    u"reproduit.\rConsultez les détails pour plus de précisions.",
    u"Error during the communication with HXServer.\rThe error may be due to a temporary network connection "
    u"error.\rRetry later and contact the Ombrel administrator if the problem recurs.\rConsult the details for more "
    u"information."};
// Belongs to 1000004. The parallel between the two client-side series stops there: 1000001 to
// 1000003 use the same records as 2000001 to 2000003, but 2000004 has a record of its own.
const TLanguageStrings kOpenSslMissing = {
    u"Les DLL OpenSSL pour le cryptage des communications SSL ne sont pas installées.\rVeuillez contacter votre "
    u"administrateur Hexwell.",
    u"The OpenSSL DLL for the communications encryption are not installed.\rPlease contact your Hexwell "
    u"administrator."};
// The TLS refusals, each in the words of what the user can do about it.
const TLanguageStrings kTlsUntrusted = {
    u"Le certificat présenté par le serveur n'est pas reconnu par ce poste : il n'est pas signé par une autorité "
    u"de certification de confiance, ou il n'est plus valide.\r\rSi le certificat est délivré par l'autorité de "
    u"certification de votre organisation, indiquez le fichier du certificat de cette autorité (au format PEM) "
    u"dans le paramètre TrustedCAFile de HXClient, puis reconnectez-vous.\rLa raison exacte figure dans les détails.",
    u"The certificate the server presents is not trusted by this computer: it is not signed by a trusted "
    u"certification authority, or it is no longer valid.\r\rIf the certificate is issued by your organisation's "
    u"certification authority, name the file of that authority's certificate (PEM format) in the TrustedCAFile "
    u"setting of HXClient, then log on again.\rThe exact reason is in the details."};
// Code 1000006: the certificate's name differs from the one in the alias. The cure is a change of
// name on either side, so the text does not mention the TrustedCAFile setting, which is for
// 1000005.
const TLanguageStrings kTlsOtherServer = {
    u"Le certificat présenté par le serveur est établi pour un autre nom que celui du serveur indiqué dans l'alias "
    u"de l'instance.\r\rIndiquez dans l'alias un nom que porte le certificat (voir les détails), ou demandez à "
    u"l'administrateur HXServer un certificat à ce nom.",
    u"The certificate the server presents is made out to another name than the server named in the instance's "
    u"alias.\r\rName in the alias a name the certificate carries (see the details), or ask the HXServer "
    u"administrator for a certificate made out to that name."};
// Code 1000007 can be cured on the server alone, so the text gives the user a request to pass on
// and no client setting to change.
const TLanguageStrings kTlsTooOld = {
    u"Le serveur ne propose qu'une version ancienne du protocole TLS (1.0 ou 1.1), que HXClient refuse pour la "
    u"sécurité des échanges.\r\rDemandez à l'administrateur HXServer d'activer TLS 1.2 ou une version plus récente "
    u"sur l'instance.",
    u"The server offers only an old version of the TLS protocol (1.0 or 1.1), which HXClient refuses for the "
    u"security of the exchanges.\r\rAsk the HXServer administrator to enable TLS 1.2 or a later version on the "
    u"instance."};
// Code 1000008 is the general failure to read the file of authorities. The three codes after it,
// 1000009 to 1000011, name a precise reason: not an ordinary file, too large, or no answer in
// time.
const TLanguageStrings kTlsCAFile = {
    u"Le fichier des autorités de certification de confiance (paramètre TrustedCAFile de HXClient) ne peut pas "
    u"être lu.\r\rVérifiez que le fichier indiqué existe, que vous pouvez le lire et qu'il contient des certificats "
    u"au format PEM, ou videz le paramètre.\rLe fichier et la raison figurent dans les détails.",
    u"The file of trusted certification authorities (the TrustedCAFile setting of HXClient) cannot be read.\r\r"
    u"Check that the file named there exists, that you can read it and that it holds certificates in PEM format, "
    u"or empty the setting.\rThe file and the reason are in the details."};
// The trusted CA file refused before it is read, each saying why: reading it
// would hold the program's window.
const TLanguageStrings kTlsCAFileNotAFile = {
    u"Le paramètre TrustedCAFile de HXClient ne désigne pas un fichier ordinaire, mais un tube, un périphérique ou "
    u"un dossier : HXClient ne le lit pas, car sa lecture pourrait bloquer le programme.\r\rIndiquez dans le "
    u"paramètre le fichier des certificats des autorités de confiance (au format PEM), ou videz-le.\rLe chemin "
    u"indiqué figure dans les détails.",
    u"The TrustedCAFile setting of HXClient does not name an ordinary file but a pipe, a device or a folder: "
    u"HXClient does not read it, as reading it could hold the program.\r\rName in the setting the file of the "
    u"trusted authorities' certificates (PEM format), or empty it.\rThe path named is in the details."};
// The limit of 8 MB is written out in both languages. It must agree with the limit applied where
// the file is refused, so a change there means editing both members.
const TLanguageStrings kTlsCAFileTooLarge = {
    u"Le fichier désigné par le paramètre TrustedCAFile de HXClient est trop volumineux pour être un fichier de "
    u"certificats (8 Mo au plus) : HXClient ne le lit pas.\r\rIndiquez dans le paramètre le fichier des "
    u"certificats des autorités de confiance (au format PEM), ou videz-le.\rLe chemin indiqué figure dans les "
    u"détails.",
    u"The file named by the TrustedCAFile setting of HXClient is too large to be a file of certificates (8 MB at "
    u"most): HXClient does not read it.\r\rName in the setting the file of the trusted authorities' "
    u"certificates (PEM format), or empty it.\rThe path named is in the details."};
// Code 1000011 concerns the place where the file is stored, not its contents, so the advice is to
// check the share or use a local file.
const TLanguageStrings kTlsCAFileNoAnswer = {
    u"Le fichier désigné par le paramètre TrustedCAFile de HXClient n'a pas pu être lu à temps : le disque ou le "
    u"partage réseau qui le porte ne répond pas.\r\rVérifiez que ce partage est accessible, ou indiquez un "
    u"fichier sur ce poste, puis reconnectez-vous.\rLe chemin indiqué figure dans les détails.",
    u"The file named by the TrustedCAFile setting of HXClient could not be read in time: the disk or the network "
    u"share it is on does not answer.\r\rCheck that the share can be reached, or name a file on this computer, "
    u"then log on again.\rThe path named is in the details."};
const TLanguageStrings kNoAliasConfig = {u"Il n'y a pas de fichier de configuration pour cet alias sur le serveur Web.",
                                         u""};
const TLanguageStrings kBadAliasConfig = {u"Lichier de configuration pour cet alias sur le serveur Web est invalide.",
                                          u""};

// Each code may appear once, because FillServerMessageTable uses it as the dictionary key.
// Ascending order helps the reader and has no effect on the lookup. A row may reuse a record, as
// the six pointing to kGeneric do, but the record must be defined above. Leaving a code out has a
// visible result: the range text for the 21000s, 22000s and 24000s, and an empty message
// elsewhere.
const TServerMessageRow kRows[] = {
    {-1, &kGeneric},
    {1, &kHostNotAllowed},
    {1001, &kCsvColumnName},
    {1002, &kCsvColumnIndex},
    {1003, &kCsvLineNumber},
    {1004, &kCsvDuplicateColumn},
    {1005, &kCsvCannotOpen},
    {1006, &kCsvEmptyFile},
    {1007, &kCsvTooManyColumns},
    {1008, &kCsvRowCounts},
    {1009, &kCsvJoin},
    {2001, &kHxObjects},
    {3001, &kObjectGone},
    {3002, &kNameUsed},
    {3003, &kObjectInUse},
    {3004, &kGeneric},
    {3005, &kGeneric},
    {3006, &kGeneric},
    {3007, &kGeneric},
    {3008, &kUserDelete},
    {3009, &kCampaignMissing},
    {3010, &kCampaignClosed},
    {3011, &kCampaignRunning},
    {3012, &kCampaignHasAnswers},
    {3013, &kImportInvalid},
    {3014, &kImportVersion},
    {3015, &kGeneric},
    {3016, &kNameCharacters},
    {3017, &kNameEmpty},
    {3018, &kNameTooLong},
    {3019, &kAnswerDelete},
    {3020, &kCampaignDatePast},
    {3021, &kMessageDelete},
    {3022, &kHistoryDelete},
    {3023, &kPasswordWrong},
    {3024, &kPasswordPolicy},
    {3025, &kPasswordReused},
    {3026, &kPasswordExpired},
    {3030, &kForgottenDisabled},
    {3031, &kForgottenNoUser},
    {3032, &kForgottenNoMail},
    {3033, &kForgottenMailFailed},
    {3034, &kAccountLocked},
    {3035, &kResetLinkExpired},
    {4001, &kStatementDate},
    {4002, &kPersoTable},
    {4003, &kPersoColumn},
    {4004, &kConversion},
    {4005, &kDistributionAxis},
    {4006, &kDistributionAxisValue},
    {4007, &kPivotAxis},
    {4008, &kIntegrationTable},
    {4009, &kIntegrationColumn},
    {4010, &kMailInvalid},
    {4011, &kMailMissing},
    {6001, &kSqlQuery},
    {7001, &kActionConfig},
    {7002, &kActionModel},
    {7003, &kActionBusy},
    {7004, &kLaunchNoRecipient},
    {7005, &kLaunchNoMessage},
    {7006, &kLaunchDateUsed},
    {7007, &kLaunchPrevious},
    {8001, &kReportApp},
    {8002, &kReportStartTimeout},
    {8003, &kReportTimeout},
    {8004, &kReportFormula},
    {8005, &kReportVersion},
    {8006, &kReportVolume},
    {8007, &kReportTabNames},
    {8008, &kReportPdf},
    {8009, &kReportDate},
    {8010, &kReportOpen},
    {8011, &kReportSave},
    {8012, &kReportExport},
    {10001, &kUnknownCommand},
    {10002, &kProtocolVersion},
    {10003, &kInvalidSession},
    {10004, &kInvalidSession},
    {10005, &kInvalidParameters},
    {10006, &kHxDatabaseDown},
    {10007, &kClientDatabaseDown},
    {10008, &kRightsInstance},
    {10009, &kRightsObject},
    {10010, &kDatabaseVersion},
    {10011, &kDatabaseId},
    {10012, &kPollingRefused},
    {20001, &kProcessTooLong},
    {20002, &kProcessException},
    {20003, &kProcessStop},
    {20004, &kProcessFile},
    {21063, &kAxisMissing},
    {21064, &kAxisNoValue},
    {21065, &kAxisIsDistribution},
    {21066, &kAxisColumn},
    {21067, &kAxisType},
    {21068, &kAxisDuplicate},
    {21103, &kTabPattern},
    {21104, &kTabTooMany},
    {21201, &kTabName},
    {21202, &kTabDuplicate},
    {21203, &kTabTable},
    {21204, &kTabColumn},
    {22080, &kTrSeveral},
    {22081, &kTrNone},
    {22083, &kTrRange},
    {22084, &kTrSheetLimits},
    {22085, &kTrSheet},
    {22087, &kTrTargetUsed},
    {22088, &kTrCounts},
    {22089, &kTrPattern},
    {22090, &kTrColumn},
    {22091, &kTrTable},
    {22092, &kTrType},
    {22093, &kTrKeyDuplicate},
    {22094, &kTrKeyMissing},
    {22095, &kTrAxis},
    {22096, &kTrEmpty},
    {22100, &kTrNoData},
    {22101, &kTrMaxRows},
    {22102, &kTrMaxColumns},
    {22103, &kTrFormula},
    {22104, &kTrMultiTab},
    {1000001, &kConnection},
    {1000002, &kCommunication},
    {1000003, &kCommunication},
    {1000004, &kOpenSslMissing},
    {1000005, &kTlsUntrusted},
    {1000006, &kTlsOtherServer},
    {1000007, &kTlsTooOld},
    {1000008, &kTlsCAFile},
    {1000009, &kTlsCAFileNotAFile},
    {1000010, &kTlsCAFileTooLarge},
    {1000011, &kTlsCAFileNoAnswer},
    {2000001, &kConnection},
    {2000002, &kCommunication},
    {2000003, &kCommunication},
    {2000004, &kNoAliasConfig},
    {2000005, &kBadAliasConfig},
};

} // namespace

const TServerMessageRow* ServerMessageRows(std::size_t& count)
{
    // Computed from the array, so adding a row needs no other edit. The rows are static and the
    // caller must not free them.
    count = std::size(kRows);
    return kRows;
}
