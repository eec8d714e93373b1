/*
 * Builds the requests that create objects: the base parameters, any plain fields, then the object
 * as a closing XML parameter. Parameters are positional, so the order of the Add calls is part of
 * the format. The caller's object is checked before its first use and must live until the request
 * is prepared.
 */
#include "hxclient/commands/HxInsertCommands.h"

#include "hxclient/commands/HxXmlParameters.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"

void THxCommandInsertModel::PrepareParams()
{
    THxCommandInsert::PrepareParams();
    HX_CHECK(Model != nullptr);
    Parameters.AddXml(SaveXmlDocument(*Model->SaveToXml()));
}

void THxCommandInsertUser::PrepareParams()
{
    THxCommandInsert::PrepareParams();
    HX_CHECK(User != nullptr);
    Parameters.AddXml(UserDocument(*User));
}

void THxCommandInsertMessage::PrepareParams()
{
    THxCommandInsert::PrepareParams();
    HX_CHECK(Message != nullptr);
    Parameters.Add(QString::number(ModelId));
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) { Message->AddToXml(root); }));
}

void THxCommandInsertAction::PrepareParams()
{
    THxCommandInsert::PrepareParams();
    HX_CHECK(Action != nullptr);
    // Only the low seven bits of the type are sent: 0x85 goes out as "5", and types up to 127 are
    // unchanged.
    Parameters.Add(QString::number(Action->GetActionType() & 0x7F));
    Parameters.Add(Action->Name);
    Parameters.Add(Action->Description);
    Parameters.Add(QString::number(Action->MId));
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) { AddActionXml(root, *Action); }));
}
