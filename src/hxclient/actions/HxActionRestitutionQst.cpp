/*
 * Writes and reads the configuration of the questionnaire-based report as XML. Both directions let
 * the kernel base treat its own elements first, then add the questionnaire options, the
 * compartments with the statement-date source, and the four delivery flags under "Params". Element
 * names must stay the same on both sides, or a saved setting silently reads back as its default.
 */
#include "hxclient/actions/HxActionRestitutionQst.h"

#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/xml/HxXmlUtils.h"

void THxActionRestitutionQst::WriteXml(const THxXmlNode& element) const
{
    THxActionWithKernel::WriteXml(element);
    const THxActionRestitutionQstConfig& config = RestitutionConfig();
    WriteQuestionnaireChildren(element, config.TaggedQstName, config.PublicationFlags, config.PersoErrorAsErrors);
    config.WriteCompartmentsAndSource(element);
    const THxXmlNode params = element.AddChild(u"Params");
    params.AddChildText(u"DoSendMails", FlagText(config.DoSendMails));
    params.AddChildText(u"DoWriteFiles", FlagText(config.DoWriteFiles));
    params.AddChildText(u"DoZipFiles", FlagText(config.DoZipFiles));
    params.AddChildText(u"DoZipCopiedFiles", FlagText(config.DoZipCopiedFiles));
}

void THxActionRestitutionQst::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                            QStringList& warnings) const
{
    THxActionWithKernel::ReadConfigXml(element, config, warnings);
    auto& restitution = ConfigAs<THxActionRestitutionQstConfig>(&config);
    restitution.TaggedQstName = ChildText(element, u"TaggedQstName");
    restitution.PublicationFlags = ReadPublicationFlags(element);
    // Absent reads as off, although a configuration that was never read starts with this flag on.
    restitution.PersoErrorAsErrors = ChildBool(element, u"PersoErrorAsErrors", false);
    restitution.ReadCompartmentsAndSource(element, restitution.Metadata.get(), false, warnings);
    const THxXmlNode params = element.FindChild(u"Params");
    // These defaults differ from the class's initial values, which are all off: a "Params" without
    // "DoSendMails" turns mailing on.
    restitution.DoSendMails = ChildBool(params, u"DoSendMails", true);
    restitution.DoWriteFiles = ChildBool(params, u"DoWriteFiles", false);
    restitution.DoZipFiles = ChildBool(params, u"DoZipFiles", true);
    restitution.DoZipCopiedFiles = ChildBool(params, u"DoZipCopiedFiles", false);
}
