#pragma once
// Commands about the validation of answers.

#include "common/base/DateTime.h"
#include "hxclient/commands/HxCommandBases.h"

class THxCommandValidate : public THxCommandValidation {
public:
    using THxCommandValidation::THxCommandValidation;
    qint32 GetCode() const override { return 1041; }
};

class THxCommandInvalidate : public THxCommandValidation {
public:
    using THxCommandValidation::THxCommandValidation;
    qint32 GetCode() const override { return 1042; }
};

class THxCommandEditValidationComment : public THxCommandValidation {
public:
    using THxCommandValidation::THxCommandValidation;
    qint32 GetCode() const override { return 1072; }
};

// The validations of a campaign: Id is the model, DateArrete the statement date.
class THxCommandDeleteValidationsForCamp : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1054; }
    void PrepareParams() override;

    TDateTime DateArrete = 0;
};

// The validations of one answer (Id).
class THxCommandDeleteValidationsForAnswer : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1055; }
};

class THxCommandReopenCampaign : public THxCommandCampaign {
public:
    qint32 GetCode() const override { return 1071; }
};
