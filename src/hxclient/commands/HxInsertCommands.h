#pragma once
// Commands that store new server objects; GetNewId reads the new object's id.

#include "hxclient/commands/HxCommandBases.h"

class THxAction;
class THxMessage;
class THxModel;
class THxUser;

class THxCommandInsertModel : public THxCommandInsert {
public:
    qint32 GetCode() const override { return 1025; }
    void PrepareParams() override;

    const THxModel* Model = nullptr; // required
};

// The request carries the user's password, enciphered: never logged.
class THxCommandInsertUser : public THxCommandInsert {
public:
    qint32 GetCode() const override { return 1062; }
    void PrepareParams() override;

    const THxUser* User = nullptr; // required
};

class THxCommandInsertMessage : public THxCommandInsert {
public:
    qint32 GetCode() const override { return 1096; }
    void PrepareParams() override;

    qint64 ModelId = 0;
    const THxMessage* Message = nullptr; // required
};

class THxCommandInsertAction : public THxCommandInsert {
public:
    qint32 GetCode() const override { return 1033; }
    void PrepareParams() override;

    const THxAction* Action = nullptr; // required
};
