/*
 * Handles an integration run and its configuration. A prepare reply yields the proposed date and
 * the dates on offer; DateArrete then goes out with the execute parameters, together with the
 * diagnostic flag. The configuration is written and read in separate methods, after the base class
 * has done its part.
 */
#include "hxclient/actions/HxActionIntCamp.h"

#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <cmath>

void THxActionIntCamp::LoadPrepareReply(const QString& text)
{
    const THxXmlDocumentPtr doc = LoadReplyDocument(ReplyPayload(text), "prepare");
    LoadPrepareDocument(doc->DocumentElement());
}

void THxActionIntCamp::LoadPrepareDocument(const THxXmlNode& root)
{
    // The proposal is read into a local and stored at the end, together with the dates, so an
    // exception in the loop changes neither member.
    const TDateTime proposed = ChildDate(root, u"DateArrete");
    TDateTimeList dates;
    const THxXmlNode list = root.FindChild(u"List");
    for (const THxXmlNode& item : list.ChildElements()) {
        RequireItemName(list, item, u"Item");
        // A date of 0 means none and is skipped. The others lose their time of day: 45000.75 is
        // added as 45000.
        const TDateTime date = ChildDate(item, u"DateArrete");
        if (date != 0)
            dates.Add(std::trunc(date));
    }
    dates.SortNewestFirst();
    StatementDates = std::move(dates);
    DateArrete = proposed;
}

void THxActionIntCamp::AddExecuteParams(THxParameters& params)
{
    THxAction::AddExecuteParams(params);
    THxXmlNode root;
    const THxXmlDocumentPtr doc = NewParamsDocument(root);
    // Sends the current DateArrete, which is the proposed date unless it was changed after the
    // prepare reply.
    root.AddChildText(u"DateArrete", DateToXmlText(DateArrete));
    root.AddChildText(u"DiagMode", FlagText(DiagMode));
    AddDocument(params, *doc);
}

void THxActionIntCamp::WriteXml(const THxXmlNode& element) const
{
    THxAction::WriteXml(element);
    THxActionIntCampConfig& config = IntConfig();
    config.ExportParams.SaveToXml(element.AddChild(u"ExportParams"));
    config.PjParams.SaveToXml(element.AddChild(u"PjParams"));
    config.WriteCompartmentsAndSource(element);
}

void THxActionIntCamp::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                     QStringList& warnings) const
{
    THxAction::ReadConfigXml(element, config, warnings);
    auto& integration = ConfigAs<THxActionIntCampConfig>(&config);
    integration.ExportParams.LoadFromXml(element.FindChild(u"ExportParams"), &warnings);
    // Cleared first because the load below is skipped when the element is absent; parameters from
    // an earlier read would otherwise survive.
    integration.PjParams.Clear();
    if (const THxXmlNode pj = element.FindChild(u"PjParams"))
        integration.PjParams.LoadFromXml(pj);
    integration.ReadCompartmentsAndSource(element, integration.Metadata.get(), true, warnings);
}
