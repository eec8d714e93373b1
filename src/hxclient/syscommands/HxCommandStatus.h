#pragma once
// Keeps the session alive and checks it: code TAB token.

#include "hxclient/commands/HxCommand.h"

class THxCommandStatus : public THxCommand {
public:
    qint32 GetCode() const override { return 2; }
};
