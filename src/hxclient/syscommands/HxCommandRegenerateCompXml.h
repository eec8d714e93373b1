#pragma once
// Makes the server rebuild its compartment descriptions: the code alone, no token.

#include "hxclient/commands/HxCommand.h"

class THxCommandRegenerateCompXml : public THxCommand {
public:
    qint32 GetCode() const override { return 9; }
    QString BuildRequest(const THxSession&) override { return QString::number(GetCode()); }
};
