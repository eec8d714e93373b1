#pragma once
// Commands that store changed server objects. The objects are the caller's
// and required: a missing one stops the request with an assertion failure.

#include "hxclient/commands/HxCommandBases.h"

class THxMessage;
class THxMessageList;
class THxModel;
class THxUser;

class THxCommandEditModel : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1035; }
    void PrepareParams() override;

    const THxModel* Model = nullptr;
};

// The request carries the user's new password, enciphered: never logged.
class THxCommandEditUser : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1064; }
    void PrepareParams() override;

    const THxUser* User = nullptr;
};

class THxCommandEditDefaultMessages : public THxCommand {
public:
    qint32 GetCode() const override { return 1047; }
    void PrepareParams() override;

    const THxMessageList* Messages = nullptr;
};

class THxCommandEditMessage : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1093; }
    void PrepareParams() override;

    const THxMessage* Message = nullptr;
};
