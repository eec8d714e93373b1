/*
 * Turns the optional text of a reply element into a checked integer, date-time or child node, and
 * raises an error saying where the value stood when that fails. The integer readers are layered:
 * ReadRequiredInt takes its text from ReadRequiredText and hands it to ReadOptionalInt, which
 * narrows the result of ReadOptionalInt64. No state is kept between calls, so they can come in any
 * order.
 */
#include "hxclient/objects/HxObjectRead.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/XmlDateTime.h"

#include <limits>

namespace {

const TLanguageStrings kWrongItem = {u"Réponse du serveur invalide : élément <%s> dans <%s> au lieu de <%s>.",
                                     u"Invalid server reply: element <%s> in <%s> where <%s> belongs."};

// Serves both for text that does not parse and for a number too large for 32 bits; the value is
// cut to 64 characters to keep the message short.
[[noreturn]] void NotAnInteger(const QString& text, QStringView element, QStringView item)
{
    throw EConvertError(Format(QStringLiteral("%s: %s \"%s\" is not a valid integer value"), element.toString(),
                               item.toString(), text.left(64)));
}

} // namespace

std::int64_t ReadOptionalInt64(const THxXmlValue& value, QStringView element, QStringView item,
                               std::int64_t defaultValue)
{
    if (!value)
        return defaultValue;
    std::int64_t v = 0;
    if (!TryXmlTextToInt64(*value, v))
        NotAnInteger(*value, element, item);
    return v;
}

std::int32_t ReadOptionalInt(const THxXmlValue& value, QStringView element, QStringView item,
                             std::int32_t defaultValue)
{
    // A missing value comes back as the 32-bit default, which always passes the range test, so
    // `*value` below is reached only when a value is present.
    const std::int64_t v = ReadOptionalInt64(value, element, item, defaultValue);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        NotAnInteger(*value, element, item);
    return static_cast<std::int32_t>(v);
}

QString ReadRequiredText(const THxXmlValue& value, QStringView element, QStringView item)
{
    if (!value)
        throw EVariantTypeCastError(
            Format(QStringLiteral("%s: required %s is missing"), element.toString(), item.toString()));
    return *value;
}

std::int32_t ReadRequiredInt(const THxXmlValue& value, QStringView element, QStringView item)
{
    const QString text = ReadRequiredText(value, element, item);
    // The text is present by now, so the default 0 is never returned.
    return ReadOptionalInt(text, element, item, 0);
}

THxXmlNode ReadRequiredChild(const THxXmlNode& node, QStringView name)
{
    const THxXmlNode child = node.FindChild(name);
    // An empty value makes this call raise every time, so a null child never reaches the return.
    if (child.IsNull())
        ReadRequiredText(std::nullopt, node.Name(), name); // raises
    return child;
}

int CheckedInRange(std::int32_t value, QStringView element, QStringView item, int low, int high)
{
    // Both ends are allowed: with 0..4, 4 passes and 5 raises.
    if (value < low || value > high)
        throw EConvertError(Format(QStringLiteral("%s: %s %d is outside %d..%d"), element.toString(), item.toString(),
                                   value, low, high));
    return value;
}

void RequireItemName(const THxXmlNode& list, const THxXmlNode& item, QStringView name)
{
    const QString itemName = item.Name();
    if (itemName != name)
        throw EConvertError(LangTextFmt(kWrongItem, itemName.left(64), list.Name().left(64), name.toString()));
}

TDateTime ReadDateTime(const QString& text, QStringView element, QStringView item)
{
    try {
        return XMLDateTimeToDateTime(text);
    } catch (const EConvertError& e) {
        // Raised again as the same type, so a caller handles one exception class for bad numbers
        // and bad dates alike.
        throw EConvertError(Format(QStringLiteral("%s: %s \"%s\" is not a date-time (%s)"), element.toString(),
                                   item.toString(), text.left(64), e.Message()));
    }
}
