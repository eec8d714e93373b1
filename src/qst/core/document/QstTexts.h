#pragma once
// The questionnaire's own texts: the names its designer property lists show
// and accept, the caption of an input in the undo list, a font written on one
// line, and two small text utilities. Every text follows the interface
// language at the moment it is asked for.

#include "common/lang/LanguageStrings.h"

#include <QColor>
#include <QFont>
#include <QString>

class TssSheet;

namespace QstText {
// Messages and captions of the document and its objects.
inline constexpr TLanguageStrings True{u"Oui", u"Yes"};
inline constexpr TLanguageStrings False{u"Non", u"No"};
inline constexpr TLanguageStrings QstRefused{u"Cette version d'Quillon ne peut ouvrir que les QSTX et non les QST.",
                                             u"This version can only open QSTX files, not QST ones."};
inline constexpr TLanguageStrings VersionObsolete{
    u"Ce questionnaire a été réalisé avec une version de la Suite Ombrel obsolète et ne peut donc être ouvert.",
    u"This questionnaire has been done with a version of the Suite Ombrel obsolete and therefore can not be opened."};
inline constexpr TLanguageStrings VersionNewer{
    u"Ce questionnaire a été réalisé avec une version de la Suite Ombrel plus récente que la vôtre et ne peut donc "
    u"être ouvert.",
    u"This questionnaire has been done with a newer Suite Ombrel version than yours, and therefore can not be opened."};
inline constexpr TLanguageStrings ArchiveTooLarge{
    u"Ce fichier compte %s octets : une archive de questionnaire en compte au plus %s.",
    u"This file holds %s bytes: a questionnaire archive holds at most %s."};
// An archive refused from its end record and directory, before it is read
// (the archive's reader says the same of what it finds later).
inline constexpr TLanguageStrings ArchiveUnreadable{u"Ce fichier n'est pas une archive de questionnaire lisible : %s",
                                                    u"This file is not a readable questionnaire archive: %s"};
inline constexpr TLanguageStrings ZipNotZip{u"ce n'est pas une archive ZIP", u"it is not a ZIP archive"};
inline constexpr TLanguageStrings ZipInconsistent{u"son répertoire ne correspond pas à son contenu",
                                                  u"its directory does not match its content"};
inline constexpr TLanguageStrings NotQuestionnaire{
    u"Ce fichier n'est pas une archive de questionnaire : il n'a pas de partie props.xml",
    u"This file is not a questionnaire archive: it has no props.xml part"};
inline constexpr TLanguageStrings ArchiveChanged{
    u"Le fichier du questionnaire a changé depuis son ouverture : rouvrez-le.",
    u"The questionnaire's file has changed since it was opened: open it again."};
inline constexpr TLanguageStrings LoadOutOfMemory{
    u"La mémoire manque pour ouvrir ce questionnaire.",
    u"There is not enough memory to open this questionnaire."};
inline constexpr TLanguageStrings ExportOutOfMemory{
    u"La mémoire manque pour exporter ce questionnaire.",
    u"There is not enough memory to export this questionnaire."};

// Edit constraint: refusals.
inline constexpr TLanguageStrings TooLong{u"%s dépasse %d caractères.", u"%s exceeds %d characters."};
inline constexpr TLanguageStrings NotInteger{u"%s n'est pas une valeur entière.", u"%s is not an integer value."};
inline constexpr TLanguageStrings NotNumeric{u"%s n'est pas une valeur numérique.", u"%s is not a numeric value."};
inline constexpr TLanguageStrings IntBetween{u"La valeur doit être comprise entre %1.0f et %1.0f.",
                                             u"The value must be between %1.0f and %1.0f."};
inline constexpr TLanguageStrings IntMin{u"La valeur ne peut être inférieure à %1.0f.",
                                         u"The value can not be less than %1.0f."};
inline constexpr TLanguageStrings IntMax{u"La valeur ne peut être supérieure à %1.0f.",
                                         u"The value can not be greater than %1.0f."};
inline constexpr TLanguageStrings FloatBetween{u"La valeur doit être comprise entre %f et %f.",
                                               u"The value must be between %f and %f."};
inline constexpr TLanguageStrings FloatMin{u"La valeur ne peut être inférieure à %f.",
                                           u"The value can not be less than %f."};
inline constexpr TLanguageStrings FloatMax{u"La valeur ne peut être supérieure à %f.",
                                           u"The value can not be greater than %f."};
// Edit constraint: descriptions.
inline constexpr TLanguageStrings AlphaNoLimit{u"Alphanumérique, pas de limite", u"Alphanumeric, no limit"};
inline constexpr TLanguageStrings AlphaOne{u"Alphanumérique, limité à un seul caractère",
                                           u"Alphanumeric, limited to a single character"};
inline constexpr TLanguageStrings AlphaLimit{u"Alphanumérique, limité à %d caractères",
                                             u"Alphanumeric, limited to %d characters"};
inline constexpr TLanguageStrings IntDescBetween{u"Valeur entière, entre %1.0f et %1.0f inclusif",
                                                 u"Integer value, between %1.0f and %1.0f inclusive"};
inline constexpr TLanguageStrings IntDescMin{u"Valeur entière >= %1.0f", u"Integer value >= %1.0f"};
inline constexpr TLanguageStrings IntDescMax{u"Valeur entière <= %1.0f", u"Integer value <= %1.0f"};
inline constexpr TLanguageStrings IntDesc{u"Valeur entière", u"Integer value"};
inline constexpr TLanguageStrings FloatDescBetween{u"Valeur numérique, entre %f et %f inclusif",
                                                   u"Numeric value, between %f and %f inclusive"};
inline constexpr TLanguageStrings FloatDescMin{u"Valeur numérique >= %f", u"Numeric value >= %f"};
inline constexpr TLanguageStrings FloatDescMax{u"Valeur numérique <= %f", u"Numeric value <= %f"};
inline constexpr TLanguageStrings FloatDesc{u"Valeur numérique", u"Numeric value"};

// Component designer properties.
inline constexpr TLanguageStrings Header{u"Entête", u"Header"};
inline constexpr TLanguageStrings DisplayName{u"Nom d'affichage", u"Display Name"};
inline constexpr TLanguageStrings Mandatory{u"Obligatoire", u"Mandatory"};
inline constexpr TLanguageStrings Customizable{u"Personnalisable", u"Customizable"};
inline constexpr TLanguageStrings NotExportable{u"Non exportable", u"Not exportable"};
inline constexpr TLanguageStrings NotImportable{u"Non importable", u"Not importable"};

// Undo captions.
inline constexpr TLanguageStrings InputCaption{u"Saisie de \"%s\" dans %s", u"Input \"%s\" at %s"};
inline constexpr TLanguageStrings DeleteCaption{u"Effacer la valeur en %s", u"Delete value at %s"};

// Archive reading: a part whose structure is broken (not the program's own
// assertion: the data is at fault, and the user reads why).
inline constexpr TLanguageStrings MalformedPart{u"Partie %s invalide : %s", u"Invalid part %s: %s"};
inline constexpr TLanguageStrings MalformedSheet{u"Feuille \"%s\" invalide : %s", u"Invalid sheet \"%s\": %s"};
inline constexpr TLanguageStrings MissingChild{u"<%s> sans <%s>", u"<%s> without <%s>"};
inline constexpr TLanguageStrings UnexpectedChild{u"<%s> dans <%s>, où <%s> est attendu",
                                                  u"<%s> in <%s> where <%s> is expected"};
inline constexpr TLanguageStrings ExpectedOne{u"un seul <%s> attendu, %d trouvés", u"exactly one <%s> expected, %d found"};
inline constexpr TLanguageStrings UnexpectedElement{u"<%s> où <%s> est attendu", u"<%s> where <%s> is expected"};
inline constexpr TLanguageStrings MissingAttribute{u"<%s> sans attribut %s valable",
                                                   u"<%s> without a valid %s attribute"};
// Texts a damaged file's parts raise (the English as the format's tools know them).
inline constexpr TLanguageStrings InvalidFormula{u"formule invalide : %s", u"Invalid formula: %s"};
// A cell's formula that does not compile, or is longer than any formula may
// be: the cell is named, and the text is only an excerpt of it.
inline constexpr TLanguageStrings InvalidCellFormula{u"formule invalide en %s : %s", u"Invalid formula at %s: %s"};
inline constexpr TLanguageStrings FormulaTooLong{
    u"la formule de la cellule %s compte %d caractères, plus que les %d qu'une formule peut compter",
    u"the formula of cell %s holds %d characters, more than the %d a formula may hold"};
inline constexpr TLanguageStrings FormulaTooLongNoCell{
    u"une formule compte %d caractères, plus que les %d qu'une formule peut compter",
    u"a formula holds %d characters, more than the %d a formula may hold"};
// An empty file: nothing in it to read, said before anything else.
inline constexpr TLanguageStrings EmptyFile{u"Ce fichier est vide : ce n'est pas un questionnaire",
                                            u"This file is empty: it is not a questionnaire"};
inline constexpr TLanguageStrings FontIndexMissing{u"police n° %d introuvable", u"Cannot find font index %d"};
inline constexpr TLanguageStrings UnknownComponentType{u"type de composant \"%s\" inconnu", u"Unknown component type %s"};
inline constexpr TLanguageStrings ComponentFault{u"composant n° %d \"%s\" : %s", u"component %d \"%s\": %s"};
// An input constraint a file got wrong.
inline constexpr TLanguageStrings ConstraintNotInteger{u"contrainte : %s \"%s\" n'est pas un nombre entier",
                                                       u"constraint: %s \"%s\" is not an integer"};
inline constexpr TLanguageStrings ConstraintNotNumber{u"contrainte : %s \"%s\" n'est pas un nombre",
                                                      u"constraint: %s \"%s\" is not a number"};
// A number written in hexadecimal that a file got wrong: what it is, the text.
inline constexpr TLanguageStrings NotHexadecimal{
    u"%s \"%s\" invalide : un nombre hexadécimal d'au plus 16 chiffres est attendu",
    u"Invalid %s \"%s\": not a hexadecimal number of at most 16 digits"};
// A sheet part's cells and references the document cannot hold.
inline constexpr TLanguageStrings CellOutsideSheet{u"cellule hors de la feuille : colonne %d, ligne %d",
                                                   u"cell outside the sheet: column %d, row %d"};
inline constexpr TLanguageStrings MergeOutsideSheet{u"zone fusionnée hors de la feuille : colonne %d, ligne %d",
                                                    u"merged area outside the sheet: column %d, row %d"};
inline constexpr TLanguageStrings AnchorOutsideSheet{u"ancrage hors de la feuille : colonne %d, ligne %d",
                                                     u"anchor outside the sheet: column %d, row %d"};
inline constexpr TLanguageStrings ComponentMissing{
    u"la cellule renvoie au composant n° %d, que la partie components.xml ne définit pas",
    u"the cell refers to component %d, which the part components.xml does not define"};
inline constexpr TLanguageStrings SheetItemMissing{u"la cellule renvoie au n° %d de <%s>, que la feuille ne définit pas",
                                                   u"the cell refers to item %d of <%s>, which the sheet does not define"};
// A sheet's row or column setting whose range is none: its rank among the
// settings, the range as written, and the last row or column.
inline constexpr TLanguageStrings InvalidRowSpan{u"plage de lignes n° %d invalide : \"%s\" (les lignes vont de 1 à %d)",
                                                 u"invalid row range %d: \"%s\" (rows go from 1 to %d)"};
inline constexpr TLanguageStrings InvalidColSpan{
    u"plage de colonnes n° %d invalide : \"%s\" (les colonnes vont de 1 à %d)",
    u"invalid column range %d: \"%s\" (columns go from 1 to %d)"};
// A sheet of the workbook's list without a name (its rank, from 1).
inline constexpr TLanguageStrings SheetWithoutName{u"la feuille n° %d n'a pas de nom", u"sheet %d has no name"};
inline constexpr TLanguageStrings UnknownConditioning{u"type de condition \"%s\" inconnu",
                                                      u"unknown conditioning type \"%s\""};
inline constexpr TLanguageStrings InvalidHeaderConditioning{u"zone \"%s\" d'une condition d'en-tête invalide",
                                                            u"invalid range \"%s\" of a header condition"};
// The answers of a questionnaire that do not fit it (the English as the format's tools say it).
inline constexpr TLanguageStrings AnswersLinesDiffer{
    u"les composants d'un motif n'ont pas tous le même nombre de lignes de réponses", u"Incoherent PB lines count"};
inline constexpr TLanguageStrings AnswersCellsDiffer{u"Réponses \"%s\" : %d cellules pour %d lignes de réponses",
                                                     u"Error \"%s\": CurrPoints.Count(%d) <> List.Count(%d)"};
inline constexpr TLanguageStrings AnswersComponentMissing{
    u"Réponses \"%s\" : le composant n° %d n'existe pas (%d composants)",
    u"Answers \"%s\": component %d does not exist (%d components)"};
// The answers as the user knows them: by component and line, never by part.
inline constexpr TLanguageStrings AnswersInvalid{u"Réponses invalides : %s", u"Invalid answers: %s"};
inline constexpr TLanguageStrings AnswersComponentTwice{u"le composant \"%s\" a deux listes de réponses",
                                                        u"component \"%s\" has two lists of answers"};
inline constexpr TLanguageStrings AnswerLineInvalid{u"composant \"%s\", ligne %d : %s", u"component \"%s\", line %d: %s"};
inline constexpr TLanguageStrings AnswersRootLines{u"plusieurs lignes de réponses pour une cellule hors motif",
                                                   u"List.Count > 1"};
inline constexpr TLanguageStrings AnswersRootNoLine{u"aucune ligne de réponse pour une cellule hors motif",
                                                    u"List.Count = 0"};
inline constexpr TLanguageStrings AnswersRootNoCell{u"aucune cellule pour le composant n° %d", u"%d not found"};
inline constexpr TLanguageStrings AnswersChildSheetMissing{u"feuille de l'élément \"%s\" introuvable",
                                                           u"Cannot find child sheet %s"};
inline constexpr TLanguageStrings AnswersComponentUnknown{u"composant \"%s\" introuvable",
                                                          u"Cannot find index for component %s"};
inline constexpr TLanguageStrings AnswersTamperedAttachment{u"une pièce jointe est un programme : fichier altéré",
                                                            u"Tampered file"};
// A group of repeated sheets or a transposition the document cannot hold.
inline constexpr TLanguageStrings GroupWithoutSheets{u"Multi-onglet \"%s\" sans feuilles",
                                                     u"Multi-tab \"%s\" has no sheets"};
inline constexpr TLanguageStrings GroupSheetMissing{u"Multi-onglet \"%s\" : la feuille n° %d n'existe pas",
                                                    u"Multi-tab \"%s\": sheet %d does not exist"};
inline constexpr TLanguageStrings GroupSheetTaken{
    u"Multi-onglet \"%s\" : la feuille \"%s\" appartient déjà à un autre multi-onglet",
    u"Multi-tab \"%s\": sheet \"%s\" already belongs to another multi-tab"};
inline constexpr TLanguageStrings GroupSheetTwice{u"Multi-onglet \"%s\" : la feuille \"%s\" figure deux fois",
                                                  u"Multi-tab \"%s\": sheet \"%s\" given twice"};
inline constexpr TLanguageStrings TranspositionElement{u"Transposition \"%s\" : <%s> où <item> est attendu",
                                                       u"Transposition \"%s\": <%s> where <item> is expected"};
// A pattern whose ranges or key the document cannot hold.
inline constexpr TLanguageStrings PatternModelUnreadable{u"Motif \"%s\" : zone du modèle vide ou illisible",
                                                         u"Pattern \"%s\": its model range is empty or unreadable"};
inline constexpr TLanguageStrings PatternWholeColumns{u"Motif \"%s\" : un motif ne peut pas prendre des colonnes entières",
                                                      u"Pattern \"%s\": a pattern cannot take whole columns"};
inline constexpr TLanguageStrings PatternModelTooLarge{u"Motif \"%s\" : son bloc modèle compte %d cellules (au plus %d)",
                                                       u"Pattern \"%s\": its model block holds %d cells (at most %d)"};
inline constexpr TLanguageStrings PatternInitialNotWholeItems{
    u"Motif \"%s\" : sa zone initiale (%d lignes) ne compte pas un nombre entier de lignes de motif (%d lignes chacune)",
    u"Pattern \"%s\": its initial range (%d rows) is not a whole number of items (%d rows each)"};
inline constexpr TLanguageStrings PatternInitialNotOnModel{
    u"Motif \"%s\" : sa zone initiale ne part pas de la première cellule du modèle ou n'en a pas les colonnes",
    u"Pattern \"%s\": its initial range does not start at the model's first cell or does not span its columns"};
inline constexpr TLanguageStrings PatternSheetMissing{u"Motif \"%s\" : la feuille n° %d n'existe pas",
                                                      u"Pattern \"%s\": sheet %d does not exist"};
inline constexpr TLanguageStrings PatternKeyMessageInvalid{u"Motif \"%s\" : message de clé invalide : %s",
                                                           u"Pattern \"%s\": invalid key message: %s"};
inline constexpr TLanguageStrings PatternKeyComponentMissing{
    u"Motif \"%s\" : sa clé renvoie au composant n° %d, qui n'existe pas",
    u"Pattern \"%s\": its key refers to component %d, which does not exist"};
inline constexpr TLanguageStrings PatternNoRoom{
    u"Motif \"%s\" : impossible d'ajouter %d lignes de motif : la ligne %d passerait au-delà de la dernière ligne %d",
    u"Pattern \"%s\": cannot add %d items: row %d would move past the last row %d"};
inline constexpr TLanguageStrings PatternNoItem{u"Motif \"%s\" : pas de ligne de motif n° %d après laquelle insérer",
                                                u"Pattern \"%s\": no item %d to insert after"};
inline constexpr TLanguageStrings PatternFilterColumnMissing{
    u"le filtre nomme la cellule %d,%d (colonne, ligne), qui n'est pas une colonne du motif",
    u"the filter names cell %d,%d (column, row), which is no column of the pattern"};
inline constexpr TLanguageStrings PatternBeyondSheet{
    u"Motif \"%s\" : sa zone initiale (%d lignes) dépasse la dernière ligne de la feuille",
    u"Pattern \"%s\": its initial range (%d rows) passes the sheet's last row"};
inline constexpr TLanguageStrings PatternInitialUnreadable{
    u"Motif \"%s\" : zone initiale \"%s\" illisible ou au-delà de la dernière ligne de la feuille",
    u"Pattern \"%s\": initial range \"%s\" unreadable or past the sheet's last row"};
inline constexpr TLanguageStrings PatternTooManyItems{
    u"Motif \"%s\" : sa zone initiale compte %d lignes de motif (au plus %d)",
    u"Pattern \"%s\": its initial range holds %d items (at most %d)"};
inline constexpr TLanguageStrings PatternTooManyCells{
    u"Motif \"%s\" : sa zone initiale remplit %d cellules (au plus %d)",
    u"Pattern \"%s\": its initial range fills %d cells (at most %d)"};
// A text that would take the document's texts past their bound; the first
// figure names it (one of the two below).
inline constexpr TLanguageStrings TextOverBudget{
    u"%s dépasse ce que les textes d'un questionnaire peuvent compter : %d caractères en tout",
    u"%s exceeds what a questionnaire's texts may hold: %d characters in all"};
inline constexpr TLanguageStrings CellText{u"Le texte de la cellule %s", u"The text of cell %s"};
// The first cell whose formula's text would take the texts its document
// computes past what is left of the bound on its texts: the sheet, the
// cell, the bound (the texts read and computed in all).
inline constexpr TLanguageStrings ComputedTextOverBudget{
    u"Feuille \"%s\", cellule %s : le texte que calcule sa formule dépasserait ce que les textes d'un "
    u"questionnaire peuvent compter (%d caractères en tout) ; cette formule, comme toute autre qui le "
    u"dépasserait, donne une valeur d'erreur",
    u"Sheet \"%s\", cell %s: the text its formula computes would pass what a questionnaire's texts may hold "
    u"(%d characters in all); that formula, as any other that would pass it, gives an error value"};
// A value of a cell that cannot be read: the cell, then why.
inline constexpr TLanguageStrings CellFault{u"cellule %s : %s", u"cell %s: %s"};
inline constexpr TLanguageStrings ElementText{u"Le texte de <%s>", u"The text of <%s>"};
// The answers' lines past the document's bound on the cells they fill: the
// pattern, its sheet, the answers part, the lines it may hold, the bound.
inline constexpr TLanguageStrings PatternAnswersTooManyCells{
    u"Motif \"%s\" de la feuille \"%s\" : ses réponses \"%s\" comptent plus de %d lignes, qui rempliraient plus "
    u"des %d cellules que les lignes répondues d'un document peuvent remplir",
    u"Pattern \"%s\" of sheet \"%s\": its answers \"%s\" hold more than %d lines, which would fill more than the %d "
    u"cells the answered lines of a document may fill"};
// A document whose parts together would take more memory than a document
// may: the megabytes it may take, its largest shares ("characters of text:
// 31392000 (60 MB); pictures: 1 (244 MB)").
inline constexpr TLanguageStrings DocumentTooLarge{
    u"Questionnaire trop lourd : il occuperait en mémoire plus que les %d Mo qu'un questionnaire peut occuper. Le "
    u"plus lourd : %s.",
    u"Questionnaire too large: it would take more memory than the %d MB a questionnaire may take. The largest: %s."};
// A list of a part past its bound: the list's name (one of the names below,
// the French with its "de"), the count and the bound, as the part is read.
inline constexpr TLanguageStrings TooManyOf{u"Trop %s : %d (au plus %d)", u"Too many %s: %d (at most %d)"};
inline constexpr TLanguageStrings TooManyCount{u"Trop %s : %d", u"Too many %s: %d"};
inline constexpr TLanguageStrings TooManyAtMost{u"Trop %s (au plus %d)", u"Too many %s (at most %d)"};
inline constexpr TLanguageStrings TooManyMoreThan{u"Trop %s : plus de %d", u"Too many %s: more than %d"};
inline constexpr TLanguageStrings ListComponents{u"de composants", u"components"};
inline constexpr TLanguageStrings ListPatterns{u"de motifs", u"patterns"};
inline constexpr TLanguageStrings ListGroups{u"de multi-onglets", u"multi-tab groups"};
inline constexpr TLanguageStrings ListSheets{u"de feuilles", u"sheets"};
inline constexpr TLanguageStrings ListNumberFormats{u"de formats de nombre", u"number formats"};
inline constexpr TLanguageStrings ListFonts{u"de polices", u"fonts"};
inline constexpr TLanguageStrings ListStyles{u"de styles", u"styles"};
inline constexpr TLanguageStrings ListComments{u"de commentaires", u"comments"};
inline constexpr TLanguageStrings ListLocks{u"de verrous", u"locks"};
inline constexpr TLanguageStrings ListLegacyFormats{u"d'anciennes mises en forme conditionnelles",
                                                    u"legacy conditional formats"};
inline constexpr TLanguageStrings ListTranspositions{u"de transpositions", u"transpositions"};
inline constexpr TLanguageStrings ListElements{u"d'éléments", u"elements"};
inline constexpr TLanguageStrings ListMergedAreas{u"de zones fusionnées", u"merged areas"};
inline constexpr TLanguageStrings MergedCellsTooMany{
    u"Les zones fusionnées du document couvrent trop de cellules (au plus %d)",
    u"The document's merged areas cover too many cells (at most %d)"};
// A list of a sheet past the bound the sheets' lists share in a document:
// the list's name (the French with its "de"), the bound.
inline constexpr TLanguageStrings TooManyInDocument{
    u"Trop %s : avec les autres listes des feuilles (contraintes de validation, liens, sources de données, mises en "
    u"forme conditionnelles, zones fusionnées, étendues de lignes et de colonnes), le document en compterait plus de %d",
    u"Too many %s: with the sheets' other lists (validation constraints, links, data sources, conditional formats, "
    u"merged areas, row and column spans), the document would hold more than %d"};
inline constexpr TLanguageStrings ListConditionalFormats{u"de mises en forme conditionnelles", u"conditional formats"};
inline constexpr TLanguageStrings ListSpans{u"d'étendues de lignes et de colonnes", u"row and column spans"};
inline constexpr TLanguageStrings SpansTooLong{
    u"Étendues de lignes et de colonnes trop longues : elles couvrent plus de %d lignes et colonnes dans le document",
    u"Row and column spans too long: they cover more than %d rows and columns in the document"};
inline constexpr TLanguageStrings ChartElementsTooMany{
    u"Graphiques trop nombreux ou trop lourds : leurs parties comptent plus de %d éléments dans le document",
    u"Too many or too large charts: their parts hold more than %d elements in the document"};
// The sheet whose charts passed the bound, the points they take the
// document to, the bound.
inline constexpr TLanguageStrings ChartPointsTooMany{
    u"Graphiques trop lourds : ceux de la feuille \"%s\" portent le document à %d points de données, plus que les "
    u"%d qu'il admet",
    u"Charts too large: those of sheet \"%s\" take the document to %d data points, more than the %d it admits"};
inline constexpr TLanguageStrings ListLargeMergedAreas{u"de grandes zones fusionnées", u"large merged areas"};
inline constexpr TLanguageStrings ListPictures{u"d'images", u"pictures"};
inline constexpr TLanguageStrings ListValidations{u"de contraintes de validation", u"validation constraints"};
inline constexpr TLanguageStrings ListHyperlinks{u"de liens hypertexte", u"hyperlinks"};
inline constexpr TLanguageStrings ListDataSources{u"de sources de données", u"data sources"};
inline constexpr TLanguageStrings UnsupportedGraphic{u"type d'image non pris en charge : %s",
                                                     u"Unsupported graphic type: %s"};
// The answers' parts past their bounds (the English as the format's tools say it).
inline constexpr TLanguageStrings AnswersTooManyLines{u"Réponses \"%s\" : plus de %d lignes",
                                                      u"Error \"%s\": more than %d lines"};
inline constexpr TLanguageStrings AnswersLineTooLong{u"Réponses \"%s\" : une ligne compte plus de %d éléments",
                                                     u"Error \"%s\": a line holds more than %d elements"};
inline constexpr TLanguageStrings AnswersTooManyElements{u"Réponses \"%s\" : plus de %d éléments",
                                                         u"Error \"%s\": more than %d elements"};
inline constexpr TLanguageStrings AnswersTooManyItems{u"Réponses \"%s\" : plus de %d éléments de liste",
                                                      u"Error \"%s\": more than %d items"};
inline constexpr TLanguageStrings GroupTooManySheets{
    u"Multi-onglet \"%s\" : %d éléments feraient trop de feuilles (au plus %d)",
    u"Multitab group \"%s\": %d items make too many sheets (at most %d)"};
inline constexpr TLanguageStrings GroupDuplicateSheet{
    u"Multi-onglet \"%s\" : l'élément \"%s\" donne une feuille \"%s\" qui existe déjà",
    u"Multitab group \"%s\" item \"%s\" generates duplicate sheet name \"%s\""};
inline constexpr TLanguageStrings ExpandedFormulaTooLong{
    u"Formule développée de %s!%s trop longue : plus de %d caractères",
    u"Expanded formula of %s!%s too long: more than %d characters"};
} // namespace QstText

QString QstBoolToText(bool value);
// True exactly for the current language's true text.
bool QstTextToBool(const QString& text);
// 0 none, 1 integer, 2 float; leaves `text` as it is for any other value.
void QstNumberTypeToText(int value, QString& text);
int QstTextToNumberType(const QString& text);
// 0 minimum, 1 maximum, 2 average, 3 custom.
QString QstScrollPositionToText(int value);
int QstTextToScrollPosition(const QString& text);
// 0 none, 1 ascending, 2 descending.
QString QstSortOrderToText(int value);
int QstTextToSortOrder(const QString& text);
// 1 header of a pattern, 2 range, 3 formula, 4 fixed.
QString QstDataSourceKindToText(int value);

// The caption of an input of `input` at the cell (1-based) in the undo list.
QString QstInputUndoCaption(int col, int row, const QString& input);
// "face,charset,size,style,colour": sets the font's face (with `check`, a face
// that is not installed becomes "Microsoft Sans Serif"; without a GUI
// application nothing is checked), size and style, and `color`. False,
// with nothing changed, when the text does not have those five readable fields.
bool QstFontFromText(const QString& text, QFont& font, QColor& color, bool check);
// Head before the first "?" and tail after it when "?" is at the second place or later.
bool QstSplitAtQuestionMark(const QString& text, QString& head, QString& tail);
// Appends "\r" and `line` to a text that has some; an empty text becomes `line`.
void QstAppendLine(const QString& line, QString& text);

namespace QstText {
// Component kinds.
inline constexpr TLanguageStrings KindEdit{u"Boîte de saisie", u"Edit Box"};
inline constexpr TLanguageStrings KindCombo{u"Liste déroulante", u"Drop-down list"};
inline constexpr TLanguageStrings KindCheckBox{u"Case à cocher", u"Checkbox"};
inline constexpr TLanguageStrings KindRadiogroup{u"Groupe de boutons radio", u"Radiogroup"};
inline constexpr TLanguageStrings KindControl{u"Contrôle", u"Control"};
inline constexpr TLanguageStrings KindDate{u"Date", u"Date"};
inline constexpr TLanguageStrings KindTime{u"Heure", u"Time"};
inline constexpr TLanguageStrings KindHyperlink{u"Hyperlien", u"Hyperlink"};
inline constexpr TLanguageStrings KindAttachment{u"Pièce jointe", u"Attachment"};
inline constexpr TLanguageStrings KindScrollBar{u"Barre de défilement", u"Scroll bar"};
inline constexpr TLanguageStrings KindPattern{u"Motif", u"Pattern"};
inline constexpr TLanguageStrings KindMultitab{u"Multi-onglet", u"Multi-tab"};

// Component refusals and hints.
inline constexpr TLanguageStrings NotInList{u"\"%s\" n'appartient pas à l'ensemble des valeurs possibles de \"%s\".",
                                            u"\"%s\" does not belong to all possible values of \"%s\"."};
inline constexpr TLanguageStrings ControlTooLong{u"\"%s\" dépasse %d caractères.", u"\"%s\" exceeds %d characters."};
inline constexpr TLanguageStrings ControlHint{u"Contrôle, lecture seule", u"Control, read-only"};
inline constexpr TLanguageStrings DateInvalid{u"\"%s\" ne représente pas une date valide.",
                                              u"\"%s\" does not represent a valid date."};
inline constexpr TLanguageStrings DateBetween{u"La date doit être comprise entre le %s et le %s",
                                              u"The date must be between %s and %s"};
inline constexpr TLanguageStrings DateMin{u"La date ne peut pas être inférieure au %s.",
                                          u"The date can not be less than the %s."};
inline constexpr TLanguageStrings DateMax{u"La date ne peut pas être supérieure au %s.", u"The date may not exceed the %s."};
inline constexpr TLanguageStrings TimeInvalid{u"\"%s\" ne représente pas une heure valide.",
                                              u"\"%s\" does not represent a valid time."};
inline constexpr TLanguageStrings TimeBetween{u"L'heure doit être comprise entre %s et %s",
                                              u"The time must be between %s and %s"};
inline constexpr TLanguageStrings TimeMin{u"L'heure ne peut pas être inférieure à %s.", u"The time can not be less than %s."};
inline constexpr TLanguageStrings TimeMax{u"L'heure ne peut pas être supérieure à %s.", u"The time may not exceed %s."};
inline constexpr TLanguageStrings DateHintBetween{u"entre le %s et le %s", u"between %s and %s"};
inline constexpr TLanguageStrings DateHintMin{u"doit être supérieure ou égal au %s", u"must be greater than or equal to %s"};
inline constexpr TLanguageStrings DateHintMax{u"doit être inférieure ou égal au %s", u"must be less than or equal to %s"};
inline constexpr TLanguageStrings TimeHintBetween{u"entre %s et %s", u"between %s and %s"};
inline constexpr TLanguageStrings TimeHintMin{u"doit être supérieure ou égal à %s", u"must be greater than or equal to %s"};
inline constexpr TLanguageStrings TimeHintMax{u"doit être inférieure ou égal à %s", u"must be less than or equal to %s"};

// Component designer properties.
inline constexpr TLanguageStrings DataType{u"Type de données", u"Data Type"};
inline constexpr TLanguageStrings MaxLength{u"Longueur maximale", u"MaxLength"};
inline constexpr TLanguageStrings MaxLengthAtMost{u"Longueur maximale (au plus %d)", u"MaxLength (at most %d)"};
inline constexpr TLanguageStrings Maximum{u"Maximum", u"Maximum"};
inline constexpr TLanguageStrings Minimum{u"Minimum", u"Minimum"};
inline constexpr TLanguageStrings DataSourceType{u"Type de source de données", u"Data Source Type"};
inline constexpr TLanguageStrings Items{u"Données", u"Items"};
inline constexpr TLanguageStrings DataSource{u"Source de données", u"Data source"};
inline constexpr TLanguageStrings Sort{u"Tri", u"Sort"};
inline constexpr TLanguageStrings ManualInput{u"Saisie manuelle", u"Manual input"};
inline constexpr TLanguageStrings Title{u"Titre", u"Title"};
inline constexpr TLanguageStrings Columns{u"Colonnes", u"Columns"};
inline constexpr TLanguageStrings Answer{u"Réponse", u"Answer"};
inline constexpr TLanguageStrings MaximumDate{u"Date maximale", u"Maximum Date"};
inline constexpr TLanguageStrings MinimumDate{u"Date minimale", u"Minimum Date"};
inline constexpr TLanguageStrings MaximumTime{u"Heure maximale", u"Maximum time"};
inline constexpr TLanguageStrings MinimumTime{u"Heure minimale", u"Minimum time"};
inline constexpr TLanguageStrings Increment{u"Incrément", u"Increment"};
inline constexpr TLanguageStrings DefaultValue{u"Valeur par défault", u"Defaut value"};
inline constexpr TLanguageStrings CustomValue{u"Valeur personalisée", u"Custom value"};
inline constexpr TLanguageStrings Vertical{u"Vertical", u"Vertical"};
inline constexpr TLanguageStrings ReadOnly{u"Lecture seule", u"Readonly"};
inline constexpr TLanguageStrings FileType{u"Type de fichiers", u"File Type"};
inline constexpr TLanguageStrings MaxFileSize{u"Taille maximale (Mo)", u"Maxi file size (MB)"};
inline constexpr TLanguageStrings SaveIcon{u"Icône de sauvegarde", u"Save icon"};
inline constexpr TLanguageStrings DisplayImage{u"Afficher l'image pour les fichiers graphiques",
                                               u"Display image from graphic files"};
inline constexpr TLanguageStrings KeepProportions{u"Garder les proportions", u"Keep proportions"};
inline constexpr TLanguageStrings StretchImage{u"Etendre l'image", u"Strech"};
} // namespace QstText
// The face when it is installed (compared without regard to case), else
// "Microsoft Sans Serif"; without a GUI application the face as it is.
QString QstCheckedFontFace(const QString& face);
