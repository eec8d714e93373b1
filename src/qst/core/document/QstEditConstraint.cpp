/*
 * Holds, stores, checks and explains the rule for what may be typed into a text or list component.
 * A constraint is read from the component's XML element and written back to it. Validate then
 * applies it to an input, with the caller's format settings, and Describe puts the same rule into
 * words as a hint. The three branch on the same Kind, MinSet and MaxSet, so a new kind or bound
 * has to be added to each of them.
 */
#include "qst/core/document/QstEditConstraint.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "common/text/TextUtils.h"
#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXMLWriter.h"
#include "qst/core/document/QstTexts.h"

#include <cmath>

void TQstEditConstraint::Reset() { *this = TQstEditConstraint(); }

void TQstEditConstraint::LoadFromXml(const TSAXElement* element)
{
    // Starting from the defaults keeps bounds of an earlier load from surviving when the new
    // element has no constraint or leaves out min or max.
    Reset();
    const TSAXElement* c = element ? element->FindChild(QStringLiteral("constraint")) : nullptr;
    if (!c)
        return;
    const auto integer = [&](const char* name, const char* absent, int& value) {
        const QString text = c->GetAttr(QLatin1String(name), QLatin1String(absent));
        // An absent attribute goes through the same parser as its default text, while one that is
        // present but no integer raises with at most 40 characters of it quoted.
        if (!TryStrToInt(text, value))
            throw Exception(LangTextFmt(QstText::ConstraintNotInteger, QLatin1String(name), text.left(40)));
    };
    int kind = 0;
    integer("type", "0", kind);
    integer("maxlength", "50", MaxLength);
    Kind = uint8_t(kind);
    const auto bound = [&](const char* name, double& value, bool& set) {
        const TSAXAttribute* a = c->FindAttribute(QLatin1String(name));
        if (!a)
            return;
        if (!TryTextToFloatFmt(a->Value(), value, TFormatSettings()))
            throw Exception(LangTextFmt(QstText::ConstraintNotNumber, QLatin1String(name), a->Value().left(40)));
        // The flag is set by the attribute's presence and not by its value, so a bound of 0 is a
        // real bound.
        set = true;
    };
    bound("min", Min, MinSet);
    bound("max", Max, MaxSet);
}

void TQstEditConstraint::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.StartElement(QStringLiteral("constraint"));
    writer.AddIntAttribute(QStringLiteral("type"), Kind);
    // 50 is also the default LoadFromXml assumes for an absent attribute, so the two must change
    // together or saved files would read back differently.
    if (MaxLength != 50)
        writer.AddIntAttribute(QStringLiteral("maxlength"), MaxLength);
    if (MinSet)
        writer.AddFloatAttribute(QStringLiteral("min"), Min);
    if (MaxSet)
        writer.AddFloatAttribute(QStringLiteral("max"), Max);
    writer.EndElement();
}

bool TQstEditConstraint::Validate(const QString& input, const TFormatSettings& settings, QString& message,
                                  bool percentAllowed) const
{
    message.clear();
    QString text = input;
    // The sign is cut from a copy and the number is not divided: "12%" is compared with the bounds
    // as 12. Messages quote the text without the sign.
    if (Kind == Numeric && percentAllowed && text.endsWith(QLatin1Char('%')))
        text.chop(1);
    if (Kind == Alphanumeric) {
        // A maximum of 0 means no limit.
        if (MaxLength > 0 && text.size() > MaxLength)
            message = LangTextFmt(QstText::TooLong, QuotedValue(text), MaxLength);
        return message.isEmpty();
    }
    if (Kind != Integer && Kind != Numeric)
        return true;
    const bool integer = Kind == Integer;
    bool parsed = false;
    double value = 0;
    if (integer) {
        int64_t v = 0;
        parsed = TryStrToInt64Dec(text, v);
        value = double(v);
    } else {
        // A lone decimal separator counts as no number, whatever the parser would make of it.
        parsed = !(text.size() == 1 && text[0] == settings.DecimalSeparator) &&
                 TryTextToFloatFmt(text, value, settings);
    }
    if (!parsed)
        message = LangTextFmt(integer ? QstText::NotInteger : QstText::NotNumeric, QuotedValue(text));
    const auto shown = [integer](double bound) { return integer ? std::trunc(bound) : bound; };
    QString bounds;
    // Text that did not parse also gets the bounds line, so the user sees both what is wrong and
    // what range is wanted.
    if (MinSet && MaxSet) {
        if (!parsed || value < Min || value > Max)
            bounds = LangTextFmt(integer ? QstText::IntBetween : QstText::FloatBetween, shown(Min), shown(Max));
    } else if (MinSet) {
        if (!parsed || value < Min)
            bounds = LangTextFmt(integer ? QstText::IntMin : QstText::FloatMin, shown(Min));
    } else if (MaxSet) {
        if (!parsed || value > Max)
            bounds = LangTextFmt(integer ? QstText::IntMax : QstText::FloatMax, shown(Max));
    }
    if (!bounds.isEmpty())
        QstAppendLine(bounds, message);
    return message.isEmpty();
}

QString TQstEditConstraint::Describe() const
{
    switch (Kind) {
    case Alphanumeric:
        if (MaxLength == 0)
            return LangText(QstText::AlphaNoLimit);
        if (MaxLength == 1)
            return LangText(QstText::AlphaOne);
        return LangTextFmt(QstText::AlphaLimit, MaxLength);
    case Integer:
        if (MinSet && MaxSet)
            return LangTextFmt(QstText::IntDescBetween, std::trunc(Min), std::trunc(Max));
        if (MinSet)
            return LangTextFmt(QstText::IntDescMin, std::trunc(Min));
        if (MaxSet)
            return LangTextFmt(QstText::IntDescMax, std::trunc(Max));
        return LangText(QstText::IntDesc);
    case Numeric:
        if (MinSet && MaxSet)
            return LangTextFmt(QstText::FloatDescBetween, Min, Max);
        if (MinSet)
            return LangTextFmt(QstText::FloatDescMin, Min);
        if (MaxSet)
            return LangTextFmt(QstText::FloatDescMax, Max);
        return LangText(QstText::FloatDesc);
    default:
        return QString();
    }
}
