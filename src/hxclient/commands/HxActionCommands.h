#pragma once
// Commands about campaign actions and their runs.

#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/commands/HxCommandBases.h"

#include <QBuffer>

#include <memory>

class THxClientMetadata;
struct THxActionClassInfo;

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

// The run's choices for an action: the caller hands the reply to the
// action's LoadPrepareReply.
class THxCommandPrepareAction : public THxCommandAction {
public:
    qint32 GetCode() const override { return 1034; }
    void PrepareParams() override;
};

// Starts a run: the reply is the run's ExecId.
class THxCommandExecuteAction : public THxCommandAction {
public:
    qint32 GetCode() const override { return 1026; }
    void PrepareParams() override;
};

// Commands about the action's last run (its ExecId).
class THxCommandActionRun : public THxCommandAction {
public:
    void PrepareParams() override;
};

// The caller hands the reply to the action's LoadPreviewReply.
class THxCommandPreviewAction : public THxCommandActionRun {
public:
    qint32 GetCode() const override { return 1058; }
};

// One attachment of a preview run.
class THxCommandPreviewBlobAction : public THxCommandActionRun {
public:
    qint32 GetCode() const override { return 1059; }
    void PrepareParams() override;
    std::unique_ptr<QBuffer> GetBlob();

    qint64 ItemId = 0;
};

class THxCommandCommitAction : public THxCommandActionRun {
public:
    qint32 GetCode() const override { return 1056; }
};

class THxCommandRollbackAction : public THxCommandActionRun {
public:
    qint32 GetCode() const override { return 1057; }
};

// A new action of ActionClass for the model Id, as the server would start it.
class THxCommandGetFirstAction : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1051; }
    void PrepareParams() override;
    // The payload is the new action's id, a TAB and its XML. An id that is
    // not a decimal number (no TAB included) raises EConvertError; XML that
    // does not read gives none.
    std::unique_ptr<THxAction> GetAction();

    const THxActionClassInfo* ActionClass = nullptr; // required
};
