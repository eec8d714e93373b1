#pragma once
// Two-language labels of the enumerations that the server's objects carry.
// Each returns the current language's text; a value outside its table gives an
// empty text (callers pass only the listed values), except for the statuses
// marked "else its number": the server's lists carry any integer there, and a
// value without a label shows as its number.

#include "common/lang/LanguageStrings.h"

#include <QString>
#include <cstdint>

QString GetSecurityModeText(int mode);          // 0..1
QString GetActionTypeText(int actionType);      // 0..6
QString GetActionExecStatusText(int state);     // 0..5, else its number
QString GetSysColumnText(int column);           // 1..15
QString GetExcelErrorFormatText(int format);    // 0..3
QString GetValidationStatusText(int status);    // 0..2, else its number
QString GetValidationFilterText(int filter);    // 0..2
QString GetCampaignStatusText(int status);      // 0..1, else its number
QString GetPrivilegeText(int privilege);        // 0..2
QString GetPollingStatusText(int status);       // 0..4, else its number
QString GetSysVarText(int variable);            // 0..11
QString GetRefusalStatusText(int status);       // 0..2, else its number
QString GetRecipientModeText(int mode, bool toEach); // 0..3
QString GetRecipientsModeText(int mode);        // 1..3

// The text record behind a label, or null outside the table (for windows that
// keep the record and re-translate on a language change).
const TLanguageStrings* ActionTypeRecord(int actionType);
const TLanguageStrings* PrivilegeRecord(int privilege);
