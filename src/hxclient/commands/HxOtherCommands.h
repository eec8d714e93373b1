#pragma once
// The other business commands: refused answers, export and import of models,
// compartment SQL, client table data, closing questionnaires, unlocking users.

#include "hxclient/commands/HxCommandBases.h"
#include "hxclient/commands/HxViewTableData.h"

#include <QBuffer>
#include <QStringList>

#include <memory>
#include <vector>

class THxCompartment;
class THxModelList;

namespace HxOtherCommands {

// What an export holds. (The integration action has a class of the same
// name for its own export: this one lives apart.)
class THxExportParams {
public:
    bool DefaultMessages = true;
    bool Models = true;
    bool ModelActions = true;
    std::vector<qint64> ModelIds;
};

} // namespace HxOtherCommands

// Accepts a refused answer (Id).
class THxCommandAcceptRefused : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1070; }
};

class THxCommandExport : public THxCommand {
public:
    qint32 GetCode() const override { return 1073; }
    void PrepareParams() override;
    // The export file in a new stream.
    std::unique_ptr<QBuffer> GetData();

    const HxOtherCommands::THxExportParams* ExportParams = nullptr; // required
};

// What importing the file would create or update.
class THxCommandPrepareImport : public THxCommandImportBase {
public:
    qint32 GetCode() const override { return 1045; }
    std::unique_ptr<THxModelList> GetModels();
};

class THxCommandImport : public THxCommandImportBase {
public:
    qint32 GetCode() const override { return 1074; }
    void AddImportXml(const THxXmlNode& root) override;

    const THxModelList* ToUpdate = nullptr; // required
};

// The SQL statements a compartment's integration would run.
class THxCommandGetCompartmentSQL : public THxCommand {
public:
    qint32 GetCode() const override { return 1048; }
    void PrepareParams() override;
    std::unique_ptr<QStringList> GetSQL();

    qint64 ModelId = 0; // above 0
    const THxCompartment* Compartment = nullptr; // required
};

// The first MaxRows rows of a client table.
class THxCommandViewTableData : public THxCommand {
public:
    qint32 GetCode() const override { return 1049; }
    void PrepareParams() override;
    // Sets TotalCount, the table's whole row count (0 when the reply has none).
    std::unique_ptr<THxViewTableData> GetTableData();

    qint32 MaxRows = 0;
    QString TableName;
    qint32 TotalCount = 0;
};

// Closes a sent questionnaire (Id).
class THxCommandCloseQst : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1082; }
    void PrepareParams() override;

    unsigned char PastAndFuture = 0;
};

class THxCommandUnlockUser : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 1106; }
};
