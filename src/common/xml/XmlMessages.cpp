/*
 * Turns libxml2's error reports into sentences in the session's language, each built from a French
 * and English pair of texts. A parser failure first goes through a match on the library's message,
 * which catches the depth and amplification limits. What that match leaves alone is sorted by
 * error code into a reason and set after the line and column. Two further functions word a bad
 * attribute value, one in the session's language and one through the engine's text functions.
 * Nothing is kept between calls but a compiled pattern and the constant texts.
 */
#include "common/xml/XmlMessages.h"

#include "common/lang/EngineText.h"
#include "common/lang/LanguageManager.h"

#include <QRegularExpression>

#include <libxml/xmlerror.h>

namespace {

const TLanguageStrings kTooDeep{u"Document XML refusé : des éléments imbriqués sur plus de %d niveaux",
                                u"XML document refused: elements nested more than %d levels deep"};
// libxml2 reports an entity whose expansion outgrows the document under the
// name of a loop; what it stopped is the growth.
const TLanguageStrings kAmplification{
    u"Document XML refusé : ses entités se développent bien au-delà de leur propre texte (amplification)",
    u"XML document refused: its entities expand far beyond their own text (amplification)"};

// The placeholders take line, column and reason in that order, in both languages, as the call
// passes them.
const TLanguageStrings kParseFailure{u"XML mal formé à la ligne %d, colonne %d : %s",
                                     u"malformed XML at line %d, column %d: %s"};
const TLanguageStrings kUnreadableXml{u"le document XML ne peut pas être lu", u"the XML document cannot be read"};
const TLanguageStrings kMalformed{u"document mal formé", u"malformed document"};
const TLanguageStrings kCutShort{u"le document est tronqué", u"the document is cut short"};
const TLanguageStrings kEmpty{u"le document est vide", u"the document is empty"};
const TLanguageStrings kEndTag{u"balise de fin </%s> au lieu de </%s>", u"end tag </%s> where </%s> is expected"};
const TLanguageStrings kUndefinedEntity{u"entité \"%s\" non définie", u"entity \"%s\" not defined"};
const TLanguageStrings kInvalidChar{u"caractère interdit en XML", u"a character XML does not allow"};
const TLanguageStrings kInvalidEncoding{u"octets qui ne sont pas du texte dans le codage du document",
                                        u"bytes that are no text in the document's encoding"};
const TLanguageStrings kExtraContent{u"du contenu suit la fin du document", u"content follows the end of the document"};
const TLanguageStrings kAttributeTwice{u"attribut \"%s\" présent deux fois", u"attribute \"%s\" given twice"};
const TLanguageStrings kBadAttribute{u"attribut mal écrit", u"an attribute written wrongly"};
const TLanguageStrings kBadTag{u"balise mal écrite", u"a tag written wrongly"};
const TLanguageStrings kBadReference{u"référence de caractère ou d'entité mal écrite",
                                     u"a character or entity reference written wrongly"};
const TLanguageStrings kInvalidAttribute{u"valeur \"%s\" non valable pour l'attribut %s",
                                         u"invalid value \"%s\" of attribute %s"};

// Decodes UTF-8, despite the name; a null pointer, which libxml2 leaves in detail strings it does
// not fill, becomes an empty string.
QString Latin(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The fault itself, by libxml2's code.
QString FaultText(const xmlError& error, bool unclosed)
{
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY: return LangText(kEmpty);
    // One code covers two opposite faults, so the caller's flag decides: elements still open mean
    // the text ended early, otherwise something follows the root element.
    case XML_ERR_DOCUMENT_END: return LangText(unclosed ? kCutShort : kExtraContent);
    case XML_ERR_TAG_NOT_FINISHED:
        return LangText(kCutShort);
    // libxml2 puts the open element in str1 and the end tag it met in str2, hence the swap:
    // `<a></b>` gives "end tag </b> where </a> is expected".
    case XML_ERR_TAG_NAME_MISMATCH: return LangTextFmt(kEndTag, Latin(error.str2), Latin(error.str1));
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return LangTextFmt(kUndefinedEntity, Latin(error.str1));
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
        return LangText(kInvalidChar);
    case XML_ERR_INVALID_ENCODING: return LangText(kInvalidEncoding);
    case XML_ERR_ATTRIBUTE_REDEFINED: return LangTextFmt(kAttributeTwice, Latin(error.str1));
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
        return LangText(kBadAttribute);
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_SPACE_REQUIRED:
    case XML_ERR_EQUAL_REQUIRED:
        return LangText(kBadTag);
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_CHARREF_AT_EOF:
        return LangText(kBadReference);
    default: break;
    }
    const QString own = XmlOwnMessage(Latin(error.message)).trimmed();
    if (own != Latin(error.message).trimmed())
        return own;
    // The library's English wording is shown only in an English session. Another language, no
    // language manager or an empty message gives the general text; the manager is tested for null
    // before it is asked.
    return Languages() && Languages()->Language() == lgEnglish && !own.isEmpty() ? own : LangText(kMalformed);
}

} // namespace

QString XmlParseFailureMessage(const _xmlError* error, bool unclosed)
{
    if (!error || !error->message)
        return LangText(kUnreadableXml);
    // Faults the program words whole (depth, amplification) need no place.
    const QString own = XmlOwnMessage(Latin(error->message));
    // A difference from the input is the sign that the program had its own text.
    if (own != Latin(error->message))
        return own;
    // libxml2 keeps the column in int2.
    return LangTextFmt(kParseFailure, int64_t(error->line), int64_t(error->int2), FaultText(*error, unclosed));
}

QString XmlInvalidAttribute(const QString& value, const QString& name)
{
    // Only the first 40 UTF-16 units of the value are quoted, so a huge value cannot swell the
    // message.
    return LangTextFmt(kInvalidAttribute, value.left(40), name);
}

QString XmlInvalidAttributeInEngine(const QString& value, const QString& name)
{
    return EngineTextFmt(kInvalidAttribute, value.left(40), name);
}

QString XmlOwnMessage(const QString& library)
{
    const QString text = library.trimmed();
    // Compiled once, on first use. The captured number is the depth limit libxml2 names, so
    // "Excessive depth in document: 256" puts 256 in the text.
    static const QRegularExpression depth(QStringLiteral("^Excessive depth in document: (\\d+)"));
    if (const QRegularExpressionMatch m = depth.match(text); m.hasMatch())
        return LangTextFmt(kTooDeep, int64_t(m.captured(1).toLongLong()));
    if (text.startsWith(QLatin1String("Detected an entity reference loop")) ||
        text.startsWith(QLatin1String("Maximum entity amplification factor exceeded")))
        return LangText(kAmplification);
    // Returned untrimmed on purpose: callers compare the result with what they passed, and a lost
    // line ending would pass for a translation, dropping the line and column.
    return library;
}
