#pragma once
// Ends the session on the server: code TAB token.

#include "hxclient/commands/HxCommand.h"

class THxCommandLogout : public THxCommand {
public:
    qint32 GetCode() const override { return 1; }
};
