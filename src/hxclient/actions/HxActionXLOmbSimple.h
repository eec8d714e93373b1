#pragma once
// The spreadsheet report: the server extracts tables or views of the client
// database into workbooks, one sheet per table, split by the kernel, then
// mails the files, stores them, or both, optionally zipped and optionally
// converted to PDF. The file-name pattern names its split axes between
// "[[" and "]]"; they must be diffusion axes.
//
// Configuration, after the kernel's: Params (FullGeneratedFilesPath,
// DoSendMails, DoWriteFiles, DoZipFiles, DoZipCopiedFiles, Format), Tables.

#include "hxclient/actions/HxActionWithKernel.h"
#include "hxclient/actions/HxXLOmbTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Values of Format.
enum : std::int32_t { hxxfWorkbook = 1, hxxfPdf = 2 };

class THxActionXLOmbSimpleConfig : public THxActionWithKernelConfig {
public:
    static constexpr const char* kClassName = "THxActionXLOmbSimpleConfig";
    using THxActionWithKernelConfig::THxActionWithKernelConfig;

    // The generated files' name; "[[axis]]" inserts that axis's value.
    QString FullGeneratedFilesPath;
    bool DoSendMails = false;
    bool DoWriteFiles = false;
    // Zip the mailed files.
    bool DoZipFiles = false;
    // Zip the stored files.
    bool DoZipCopiedFiles = false;
    std::int32_t Format = hxxfWorkbook;
    THxXLOmbTableList Tables;

    // Whether the pattern is well formed and its variables are diffusion
    // axes (compared exactly); stored files need at least one variable.
    // `message` says what is wrong.
    bool CheckGeneratedFileName(QString& message) const;
};

class THxActionXLOmbSimple : public THxActionWithKernel {
public:
    static constexpr const char* kClassName = "THxActionXLOmbSimple";
    static constexpr std::uint8_t kActionType = 2;

    explicit THxActionXLOmbSimple(std::int64_t id = 0) : THxActionWithKernel(id) {}

    THxActionConfigClass GetConfigClass() const override
    {
        return HxActionConfigClassOf<THxActionXLOmbSimpleConfig>();
    }
    std::uint8_t GetActionType() const override { return kActionType; }
    bool UsesDateArrete() const override { return false; }
    bool UsesSigning() const override { return false; }
    void WriteXml(const THxXmlNode& element) const override;

    THxActionXLOmbSimpleConfig& ReportConfig() const { return ConfigAs<THxActionXLOmbSimpleConfig>(Config.get()); }

protected:
    // A Format other than 1 or 2 is kept as it came (a PDF becomes 1 with
    // metadata that has no PDF conversion); a QuotePlusMinusStrings
    // that is not an integer raises EConvertError. With metadata, tables the
    // client database lacks are dropped with a warning.
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};

// The distinct variable names of `pattern` in order of first appearance;
// none when a "[[" has no "]]" after it.
std::optional<QStringList> GetFileNameVariables(const QString& pattern);
