/*
 * Carries the SQL text of an action between its XML element and its configuration, and supplies
 * the parameters of a run. The base class handles the common part first in the reading, writing
 * and parameter methods.
 */
#include "hxclient/actions/HxActionExecSQL.h"

#include "hxclient/xml/HxXmlUtils.h"

THxActionConfigClass THxActionExecSQL::GetConfigClass() const
{
    return HxActionConfigClassOf<THxActionExecSQLConfig>();
}

// The text is not even parsed, so no reply can make this step fail.
void THxActionExecSQL::LoadPrepareReply(const QString&) {}

void THxActionExecSQL::AddExecuteParams(THxParameters& params)
{
    THxAction::AddExecuteParams(params);
    // NewParamsDocument fills in root, which gets no children here: the SQL text travels with the
    // configuration, not with the run.
    THxXmlNode root;
    const THxXmlDocumentPtr doc = NewParamsDocument(root);
    AddDocument(params, *doc);
}

void THxActionExecSQL::WriteXml(const THxXmlNode& element) const
{
    const THxActionExecSQLConfig& config = SQLConfig();
    THxAction::WriteXml(element);
    element.AddChildText(u"SQL", config.SQL);
}

void THxActionExecSQL::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                     QStringList& warnings) const
{
    THxAction::ReadConfigXml(element, config, warnings);
    // Fills the configuration passed in, which need not be the action's own Config that WriteXml
    // reads.
    ConfigAs<THxActionExecSQLConfig>(&config).SQL = ChildText(element, u"SQL");
}
