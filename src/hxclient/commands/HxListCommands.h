#pragma once
// Commands that fetch a whole list of server objects. Each decoder returns a
// new list owned by the caller, or none (the reason in DecodeError) when the
// command failed or the reply did not decode.

#include "common/base/DateTime.h"
#include "hxclient/commands/HxCommandBases.h"

#include <memory>

class THxActionExecItemList;
class THxActionList;
class THxAnswerList;
class THxCampagneList;
class THxClientMetadata;
class THxEntityList;
class THxGroupList;
class THxPollingList;
class THxSessionHistoList;
class THxMessageList;
class THxMessageWithModelList;
class THxModelList;
class THxUserList;

class THxCommandListUser : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1060; }
    std::unique_ptr<THxUserList> GetUsers();
};

class THxCommandListModel : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1028; }
    // `typeFilter` 0 or more keeps only the models of that type; -1 keeps all.
    std::unique_ptr<THxModelList> GetModels(int typeFilter = -1);
};

class THxCommandListDefaultMessage : public THxCommand {
public:
    qint32 GetCode() const override { return 1050; }
    std::unique_ptr<THxMessageList> GetMessages();
};

class THxCommandListMessages : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1092; }
    std::unique_ptr<THxMessageWithModelList> GetMessages();
};

// The groups, with the models and client metadata their filters refer to.
class THxCommandListGroup : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1066; }
    // `models` is replaced by the reply's models (id, type, name, project) and
    // `metadata` reads the reply's; on failure both are left as they were.
    std::unique_ptr<THxGroupList> GetGroups(THxModelList& models, THxClientMetadata& metadata);
};

class THxCommandListAction : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1024; }
    // The actions of the classes the program's action factory knows.
    std::unique_ptr<THxActionList> GetActions();
};

class THxCommandListActionExecStatus : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1029; }
    std::unique_ptr<THxActionExecItemList> GetExecItems();
};

class THxCommandListCampagne : public THxCommandListOf {
public:
    qint32 GetCode() const override { return 1039; }
    std::unique_ptr<THxCampagneList> GetCampaigns();
};

// The answers of one campaign (its model and statement date).
class THxCommandListReponse : public THxCommand {
public:
    qint32 GetCode() const override { return 1040; }
    void PrepareParams() override;
    // The answer table; `entities` gets the entities read against it (none
    // on failure). The entities refer to the table's answers.
    std::unique_ptr<THxAnswerList> GetAnswers(std::unique_ptr<THxEntityList>& entities);

    qint64 ModelId = 0;
    TDateTime DateArrete = 0;
    // 0 the received answers, 1 the refused ones.
    unsigned char Refused = 0;
};

// The last Count polling runs (a negative count asks for none).
class THxCommandListPolling : public THxCommand {
public:
    qint32 GetCode() const override { return 1077; }
    void PrepareParams() override;
    std::unique_ptr<THxPollingList> GetPollings();

    qint32 Count = 0;
};

class THxCommandListSessionHisto : public THxCommand {
public:
    qint32 GetCode() const override { return 1080; }
    void PrepareParams() override;
    std::unique_ptr<THxSessionHistoList> GetSessions();

    qint32 Count = 0;
};
