#include "CaseEvaluator.h"

namespace {

QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString CaseResultLine(const TCase& c, const TCaseResult& result)
{
    QString kind;
    QString payload;
    switch (result.Type) {
    case TCaseResult::Kind::Number:
        kind = QStringLiteral("number");
        payload = QString::number(result.Number, 'g', 17);
        break;
    case TCaseResult::Kind::Text:
        kind = QStringLiteral("text");
        payload = result.Text;
        break;
    case TCaseResult::Kind::Boolean:
        kind = QStringLiteral("boolean");
        payload = result.Boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case TCaseResult::Kind::Error:
        kind = QStringLiteral("error");
        payload = result.Text;
        break;
    case TCaseResult::Kind::Unsupported:
        kind = QStringLiteral("unsupported");
        payload = result.Text;
        break;
    }
    return QString::number(c.Line) + u'\t' + kind + u'\t' + Escape(payload);
}
