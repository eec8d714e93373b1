#pragma once
// Commands about campaign actions and their runs.

#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/commands/HxCommandBases.h"

#include <memory>

class THxClientMetadata;

// The state of a run (Id: the run's ExecId).
class THxCommandGetExeActionStatus : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1053; }
    // Only after success (assertion failure otherwise). False, with `result`
    // at its start values, when a field is not an integer.
    bool GetResult(TAcsResult& result);
};

// The client database and the model of an action (Id), before it is edited.
class THxCommandGetDbModelAndMetadata : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1032; }
    // False, with `metadata` none, when the reply did not decode.
    bool GetResult(std::unique_ptr<THxClientMetadata>& metadata);
};

// A copy of the action Id; GetNewId is the copy's id.
class THxCommandCopyAction : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1089; }
    // Raises EConvertError when the reply is not an id.
    qint64 GetNewId() const;
};

// A restitution action made from the launch action Id; GetNewId is its id.
class THxCommandQstRestitActionFromLancement : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1104; }
    // Raises EConvertError when the reply is not an id.
    qint64 GetNewId() const;
};
