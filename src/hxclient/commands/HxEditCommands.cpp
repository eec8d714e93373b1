/*
 * Turns changed objects into request parameters. PrepareParams lets the base class append first,
 * checks that the caller's pointer is set, then writes the object behind it as an XML parameter
 * that comes last. The object is read only at that moment, so it must still be alive when the
 * request is prepared.
 */
#include "hxclient/commands/HxEditCommands.h"

#include "hxclient/commands/HxXmlParameters.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxUser.h"

void THxCommandEditModel::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    HX_CHECK(Model != nullptr);
    Parameters.AddXml(SaveXmlDocument(*Model->SaveToXml()));
}

void THxCommandEditUser::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    HX_CHECK(User != nullptr);
    Parameters.AddXml(UserDocument(*User));
}

void THxCommandEditDefaultMessages::PrepareParams()
{
    THxCommand::PrepareParams();
    HX_CHECK(Messages != nullptr);
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) { Messages->SaveToXml(root); }));
}

void THxCommandEditMessage::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    HX_CHECK(Message != nullptr);
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) { Message->AddToXml(root); }));
}

void THxCommandEditUserRights::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    HX_CHECK(Mapping != nullptr);
    // The document is built here because its root must be named UserRights; RootDocument hands its
    // callback a root that already exists.
    const THxXmlDocumentPtr document = NewXmlDocument();
    Mapping->SaveToXml(document->CreateDocumentElement(u"UserRights"));
    Parameters.AddXml(SaveXmlDocument(*document));
}

void THxCommandEditGroups::PrepareParams()
{
    THxCommand::PrepareParams();
    HX_CHECK(Deleted != nullptr);
    HX_CHECK(Changed != nullptr);
    // Both elements are written even when a list is empty. The flag passed to SaveToXml tells the
    // deleted groups, sent by identifier, from the changed ones.
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) {
        Deleted->SaveToXml(root.AddChild(u"ToDelete"), true);
        Changed->SaveToXml(root.AddChild(u"ToAddOrUpdate"), false);
    }));
}

void THxCommandEditAction::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    HX_CHECK(Action != nullptr);
    Parameters.Add(Action->Name);
    Parameters.Add(Action->Description);
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) {
        AddActionXml(root, *Action);
        // SyncActId is added beside what AddActionXml writes; the insert command, which shares
        // that helper, does not send it.
        root.AddChild(u"Additional").SetAttribute(u"SyncActId", QString::number(Action->SyncActId));
    }));
}
