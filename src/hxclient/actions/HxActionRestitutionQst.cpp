#include "hxclient/actions/HxActionRestitutionQst.h"

#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/xml/HxXmlUtils.h"

void THxActionRestitutionQst::WriteXml(const THxXmlNode& element) const
{
    THxActionWithKernel::WriteXml(element);
    const THxActionRestitutionQstConfig& config = RestitutionConfig();
    element.AddChildText(u"TaggedQstName", config.TaggedQstName);
    element.AddChildText(u"PublicationFlags", QString::number(config.PublicationFlags));
    element.AddChildText(u"PersoErrorAsErrors", FlagText(config.PersoErrorAsErrors));
    config.Compartments->SaveToXml(element.AddChild(u"Compartments"));
    config.DateArreteSource.WriteConfigChild(element);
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
    const THxClientMetadata* metadata = restitution.Metadata.get();
    restitution.TaggedQstName = ChildText(element, u"TaggedQstName");
    restitution.PublicationFlags = ReadPublicationFlags(element);
    restitution.PersoErrorAsErrors = ChildBool(element, u"PersoErrorAsErrors", false);
    ReadActionCompartments(element, metadata, false, *restitution.Compartments, warnings);
    restitution.DateArreteSource.ReadConfigChild(element, metadata, warnings);
    const THxXmlNode params = element.FindChild(u"Params");
    restitution.DoSendMails = ChildBool(params, u"DoSendMails", true);
    restitution.DoWriteFiles = ChildBool(params, u"DoWriteFiles", false);
    restitution.DoZipFiles = ChildBool(params, u"DoZipFiles", true);
    restitution.DoZipCopiedFiles = ChildBool(params, u"DoZipCopiedFiles", false);
    AddDeletedCompartmentWarnings(*restitution.Compartments, metadata, warnings);
}
