#pragma once
// The SQL action: the server runs the SQL text of its configuration.
// Configuration: <SQL>text</SQL>.

#include "hxclient/actions/HxAction.h"

class THxActionExecSQLConfig : public THxActionConfig {
public:
    static constexpr const char* kClassName = "THxActionExecSQLConfig";
    using THxActionConfig::THxActionConfig;

    QString SQL;
};

class THxActionExecSQL : public THxAction {
public:
    static constexpr const char* kClassName = "THxActionExecSQL";
    static constexpr std::uint8_t kActionType = 5;

    explicit THxActionExecSQL(std::int64_t id = 0) : THxAction(id) {}

    THxActionConfigClass GetConfigClass() const override;
    std::uint8_t GetActionType() const override { return kActionType; }
    // The reply carries nothing the run needs.
    void LoadPrepareReply(const QString& text) override;
    // An empty "root" document.
    void AddExecuteParams(THxParameters& params) override;
    void WriteXml(const THxXmlNode& element) const override;

    THxActionExecSQLConfig& SQLConfig() const { return ConfigAs<THxActionExecSQLConfig>(Config.get()); }

protected:
    void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const override;
};
