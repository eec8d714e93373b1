#pragma once
// The running program's module as the foundation sees it: message-box captions
// and the fallback error log need the module's name and log, not the program
// that owns it. The program fills this slot when it makes its module and
// empties it before freeing the module.

#include "common/settings/OmbModule.h"

// Null while no program module exists.
TOmbModule* ApplicationModule();
void SetApplicationModule(TOmbModule* module);

// Logs through the application module; does nothing while there is none.
void ApplicationLog(unsigned char level, const QString& text);
