#pragma once
// Commands that fetch a whole list of server objects. Each decoder returns a
// new list owned by the caller, or none (the reason in DecodeError) when the
// command failed or the reply did not decode.

#include "hxclient/commands/HxCommandBases.h"

#include <memory>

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
