#include "common/xml/XmlMessages.h"

#include "common/lang/LanguageManager.h"

#include <QRegularExpression>

namespace {

const TLanguageStrings kTooDeep{u"Document XML refusé : des éléments imbriqués sur plus de %d niveaux",
                                u"XML document refused: elements nested more than %d levels deep"};
// libxml2 reports an entity whose expansion outgrows the document under the
// name of a loop; what it stopped is the growth.
const TLanguageStrings kAmplification{
    u"Document XML refusé : ses entités se développent bien au-delà de leur propre texte (amplification)",
    u"XML document refused: its entities expand far beyond their own text (amplification)"};

} // namespace

QString XmlOwnMessage(const QString& library)
{
    const QString text = library.trimmed();
    static const QRegularExpression depth(QStringLiteral("^Excessive depth in document: (\\d+)"));
    if (const QRegularExpressionMatch m = depth.match(text); m.hasMatch())
        return LangTextFmt(kTooDeep, int64_t(m.captured(1).toLongLong()));
    if (text.startsWith(QLatin1String("Detected an entity reference loop")) ||
        text.startsWith(QLatin1String("Maximum entity amplification factor exceeded")))
        return LangText(kAmplification);
    return library;
}
