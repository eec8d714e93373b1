#pragma once
// A command about one server object: the object's id is its first parameter.

#include "hxclient/commands/HxCommand.h"

class THxCommandWithId : public THxCommand {
public:
    explicit THxCommandWithId(qint64 id = 0) : Id(id) {}

    void PrepareParams() override;

    qint64 Id;
};
