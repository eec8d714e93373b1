/*
 * Turns the literals of a case file into engine values, computed engine values into case results,
 * and results into the tool's output lines. Error names pass through flEN both when a literal is
 * read and when a result is named, so the two sides use the same names. The functions share no
 * state and depend on no call order.
 */
#include "CaseEvaluator.h"

#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/values/ssValue.h"

namespace {

// Each source character is looked at once, so a backslash added here is not escaped again. A tab
// becomes a backslash and "t", while a backslash followed by "t" becomes two backslashes and "t",
// which keeps the two apart.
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

TssValuePtr CaseLiteralValue(const TCaseLiteral& literal)
{
    switch (literal.Type) {
    case TCaseLiteral::Kind::Number: return TssValue::CreateNumber(literal.Number);
    case TCaseLiteral::Kind::Text: return TssValue::CreateString(literal.Text);
    case TCaseLiteral::Kind::Boolean: return TssValue::CreateBoolean(literal.Boolean);
    case TCaseLiteral::Kind::Error: {
        TssValuePtr value(TssValue::Create());
        // Null instead of an empty value lets the caller tell an unknown name from a literal that
        // is really empty.
        return TssValueManager::TryTextToError(literal.Text, flEN, *value) ? std::move(value) : nullptr;
    }
    case TCaseLiteral::Kind::Empty: break;
    }
    return TssValue::Create();
}

TCaseResult CaseResultOf(const TssValue& value)
{
    TCaseResult r;
    switch (value.Kind()) {
    case TssValueKind::Empty:
        // Number keeps its default of 0.
        r.Type = TCaseResult::Kind::Number;
        return r;
    case TssValueKind::Number:
        r.Type = TCaseResult::Kind::Number;
        r.Number = value.AsNumber();
        return r;
    case TssValueKind::Boolean:
        r.Type = TCaseResult::Kind::Boolean;
        r.Boolean = value.GetBoolean();
        return r;
    case TssValueKind::String: return TCaseResult::FromText(value.GetText());
    case TssValueKind::Error: return TCaseResult::FromError(GetErrorName(value.GetErrorCode(), flEN));
    case TssValueKind::Reference: break;
    }
    return TCaseResult::Unsupported(QStringLiteral("the formula gives a reference"));
}

QString CaseResultLine(const TCase& c, const TCaseResult& result)
{
    QString kind;
    QString payload;
    switch (result.Type) {
    case TCaseResult::Kind::Number:
        kind = QStringLiteral("number");
        // 17 significant digits are enough to restore the same double; 0.1 prints as
        // 0.10000000000000001.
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
    // Only the payload can hold free text, so escaping it leaves exactly two raw tabs in the line.
    return QString::number(c.Line) + u'\t' + kind + u'\t' + Escape(payload);
}
