#pragma once
// Commands that fetch one server object by its id. Decoders return new
// objects owned by the caller, or none (the reason in DecodeError).

#include "hxclient/commands/HxCommandBases.h"

#include <QBuffer>

#include <memory>

class THxAction;
class THxMessage;
class THxModel;
class THxUserModelsGroupsMapping;

// The model with its file; the payload is a leading field, a TAB and the XML.
class THxCommandViewModel : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1030; }
    std::unique_ptr<THxModel> GetModel();
};

// The model without the rights check; its file only when asked for.
class THxCommandViewModelNoRights : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1097; }
    void PrepareParams() override;
    std::unique_ptr<THxModel> GetModel();

    unsigned char WithData = 0;
};

// The answer as received; the derived commands fetch the other forms of the
// questionnaire with the same reply.
class THxCommandViewAnswer : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1027; }
    // The document's bytes in a new stream; `blobName` gets its file name.
    std::unique_ptr<QBuffer> GetDocument(QString& blobName);
};

class THxCommandViewAnswerForModif : public THxCommandViewAnswer {
public:
    using THxCommandViewAnswer::THxCommandViewAnswer;
    qint32 GetCode() const override { return 1102; }
};

class THxCommandViewQstEnvoye : public THxCommandViewAnswer {
public:
    using THxCommandViewAnswer::THxCommandViewAnswer;
    qint32 GetCode() const override { return 1044; }
};

class THxCommandViewQstEnvoyeForModif : public THxCommandViewAnswer {
public:
    using THxCommandViewAnswer::THxCommandViewAnswer;
    qint32 GetCode() const override { return 1103; }
};

// The log of a polling run.
class THxCommandViewPolling : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1079; }
    // Empty when the reply did not decode.
    QString GetText();
};

// The log of an action run.
class THxCommandViewActionLog : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1052; }
    // Without the one blank the server puts before the log.
    QString GetText();
};

class THxCommandViewMessage : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1094; }
    // The message (id 0); `model` gets its model (id 0, without file).
    std::unique_ptr<THxMessage> GetMessage(std::unique_ptr<THxModel>& model);
};

// The rights of a user (Id) by model and group.
class THxCommandViewUserRights : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1061; }
    std::unique_ptr<THxUserModelsGroupsMapping> GetMapping();
};

// An action (Id) with the client metadata its configuration is read against.
class THxCommandViewAction : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1037; }
    // Reads the reply into `action` (its configuration, its SyncActId); false,
    // with the action unchanged, when the reply did not decode.
    bool GetAction(THxAction& action);
};
