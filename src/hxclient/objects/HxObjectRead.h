#pragma once
// Checked reads of the values in a server reply, shared by the object readers.
// Replies are untrusted: each error names the element, the item and the value
// it found, so that the caller's message says what the server sent.
//  - a missing required value raises EVariantTypeCastError;
//  - a present value that is not a decimal integer, or lies outside the range a
//    table is indexed with, raises EConvertError.

#include "hxclient/xml/HxXmlUtils.h"

#include <QString>
#include <QStringView>
#include <cstdint>

// Missing gives `defaultValue`; present but not an integer raises.
std::int64_t ReadOptionalInt64(const THxXmlValue& value, QStringView element, QStringView item,
                               std::int64_t defaultValue);
std::int32_t ReadOptionalInt(const THxXmlValue& value, QStringView element, QStringView item,
                             std::int32_t defaultValue);
QString ReadRequiredText(const THxXmlValue& value, QStringView element, QStringView item);
// A server date-time text (UTC) in local time; a text that is not a date-time
// raises, naming the element, the item and the value.
TDateTime ReadDateTime(const QString& text, QStringView element, QStringView item);
std::int32_t ReadRequiredInt(const THxXmlValue& value, QStringView element, QStringView item);
// The child `name` of `node`; a missing one raises as a missing value.
THxXmlNode ReadRequiredChild(const THxXmlNode& node, QStringView name);
// An integer that must lie in low..high.
int CheckedInRange(std::int32_t value, QStringView element, QStringView item, int low, int high);
// `item`, a child of `list`, must be named `name`; another raises
// EConvertError in the session's language naming both elements.
void RequireItemName(const THxXmlNode& list, const THxXmlNode& item, QStringView name);

// Moves every item of `from` to the end of `to`, keeping their order (used to
// put a fully read list in place only once nothing can fail any more).
template <typename List>
void MoveListItems(List& from, List& to)
{
    const int n = from.Count();
    std::vector<decltype(from.Extract(0))> items;
    items.reserve(static_cast<std::size_t>(n));
    for (int i = n - 1; i >= 0; --i)
        items.push_back(from.Extract(i));
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        to.Add(std::move(*it));
}
