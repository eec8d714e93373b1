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
