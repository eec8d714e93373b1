#pragma once
// Commands that store changed server objects. The objects are the caller's
// and required: a missing one stops the request with an assertion failure.

#include "hxclient/commands/HxCommandBases.h"

class THxAction;
class THxGroupList;
class THxMessage;
class THxUserModelsGroupsMapping;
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

class THxCommandEditUserRights : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1065; }
    void PrepareParams() override;

    const THxUserModelsGroupsMapping* Mapping = nullptr;
};

// The groups deleted (sent by identifier) and those added or changed.
class THxCommandEditGroups : public THxCommand {
public:
    qint32 GetCode() const override { return 1067; }
    void PrepareParams() override;

    const THxGroupList* Deleted = nullptr;
    const THxGroupList* Changed = nullptr;
};

// An action (Id): its name and description, then its "Action" document.
class THxCommandEditAction : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1036; }
    void PrepareParams() override;

    const THxAction* Action = nullptr;
};
