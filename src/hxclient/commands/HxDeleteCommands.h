#pragma once
// Commands that delete one server object by its id (or purge a history).
// They have no decoder: Succeeded says it all.

#include "hxclient/commands/HxCommandBases.h"

class THxCommandDeleteModel : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1031; }
};

class THxCommandDeleteAction : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1038; }
};

class THxCommandDeleteUser : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1063; }
};

class THxCommandDeleteAnswer : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1076; }
};

class THxCommandDeletePolling : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1078; }
};

// The whole session history.
class THxCommandPurgeSessionHisto : public THxCommand {
public:
    qint32 GetCode() const override { return 1081; }
};

class THxCommandDeleteMessage : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1095; }
};

// A campaign (its model and statement date), with its history or not.
class THxCommandDeleteCampaign : public THxCommandCampaign {
public:
    qint32 GetCode() const override { return 1069; }
    void PrepareParams() override;

    bool DeleteHistory = false;
};
