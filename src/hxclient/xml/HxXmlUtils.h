#pragma once
// Making, loading and saving server-object documents, and the typed readers
// that turn element and attribute values into texts, numbers, flags and dates
// with defaults, so that a missing or malformed optional value never stops a
// read. Values read without a default are required and raise when missing.

#include "common/base/DateTime.h"
#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <QString>
#include <QStringView>
#include <cstdint>

// A required value is missing (null).
class EVariantTypeCastError : public Exception {
public:
    using Exception::Exception;
};

// Version "1.0", encoding "utf-8"; written indented.
THxXmlDocumentPtr NewXmlDocument();
// Parses `text` (UTF-8 at the parser: the text is already decoded, so a
// declared encoding is not applied again). Never loads a DTD or an external
// entity, never substitutes entities, never touches the network. Malformed XML
// raises EXmlException with the parser's message.
THxXmlDocumentPtr LoadXmlDocument(const QString& text);
// The document in UTF-8 with its XML declaration, returned as text.
QString SaveXmlDocument(const THxXmlDocument& document);

// The date as "yyyy-MM-dd" followed by "T00:00:00" (the time is not written).
QString DateToXmlText(TDateTime date);

// The user's regional settings with the date separator "-" and the short date
// format "yyyy-MM-dd"; built on first use.
const TFormatSettings& GXmlDateSettings();

// Decimal integers: optional leading blanks and sign, digits, nothing else.
bool TryXmlTextToInt64(const QString& text, std::int64_t& value);
bool TryXmlTextToInt(const QString& text, std::int32_t& value);

QString NodeText(const THxXmlNode& node);
QString VariantText(const THxXmlValue& value);
bool NodeBool(const THxXmlNode& node);
std::int32_t NodeInt(const THxXmlNode& node);
std::int32_t VariantInt(const THxXmlValue& value, std::int32_t defaultValue);
std::int64_t NodeInt64(const THxXmlNode& node);
std::int64_t VariantInt64(const THxXmlValue& value, std::int64_t defaultValue);
// An XML Schema dateTime converted to local time; 0 when empty; a malformed
// text raises EConvertError.
TDateTime NodeDateTime(const THxXmlNode& node);

QString ChildText(const THxXmlNode& node, QStringView name, const QString& defaultValue = QString());
std::int32_t ChildInt(const THxXmlNode& node, QStringView name, std::int32_t defaultValue);
std::int64_t ChildInt64(const THxXmlNode& node, QStringView name, std::int64_t defaultValue);
// The child read as a 64-bit integer is not 0; the default when it is missing
// or not a number.
bool ChildBool(const THxXmlNode& node, QStringView name, bool defaultValue);
TDateTime ChildDateTime(const THxXmlNode& node, QStringView name);
// "yyyy-MM-dd" only; 0 when empty or not such a date.
TDateTime ChildDate(const THxXmlNode& node, QStringView name);

// Required values (no default): a null value raises EVariantTypeCastError
// naming `what`; a present text that is not a decimal integer raises
// EConvertError.
QString RequiredText(const THxXmlValue& value, QStringView what);
std::int32_t RequiredInt(const THxXmlValue& value, QStringView what);
std::int64_t RequiredInt64(const THxXmlValue& value, QStringView what);
