#pragma once
// XML Schema dateTime texts ("2009-07-06T14:30:00.250+02:00").

#include "common/base/DateTime.h"

#include <QString>

// The text's instant in UTC (its zone offset applied; a text without a zone is
// taken as UTC), converted to local time with the system's time-zone rules
// unless `keepUtc` is set. Raises EConvertError on a text that is not an XML
// date-time.
TDateTime XMLDateTimeToDateTime(const QString& text, bool keepUtc = false);
