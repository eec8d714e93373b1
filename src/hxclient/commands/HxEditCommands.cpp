#include "hxclient/commands/HxEditCommands.h"

#include "hxclient/commands/HxXmlParameters.h"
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
