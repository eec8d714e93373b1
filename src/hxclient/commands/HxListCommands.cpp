#include "hxclient/commands/HxListCommands.h"

#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxUserList.h"

std::unique_ptr<THxUserList> THxCommandListUser::GetUsers()
{
    if (!SucceededForDecoding())
        return nullptr;
    const QString xml = AfterFirstTab(Response->Text);
    return DecodeOrNone(
        [&] {
            auto users = std::make_unique<THxUserList>();
            users->LoadFromXml(ParseReplyXml(xml)->DocumentElement());
            return users;
        },
        DecodeError);
}

std::unique_ptr<THxModelList> THxCommandListModel::GetModels(int typeFilter)
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeModelList(AfterFirstTab(Response->Text), typeFilter, DecodeError);
}

std::unique_ptr<THxMessageList> THxCommandListDefaultMessage::GetMessages()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeMessageList(Response->Text, DecodeError);
}

std::unique_ptr<THxMessageWithModelList> THxCommandListMessages::GetMessages()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeMessageWithModelList(AfterFirstTab(Response->Text), DecodeError);
}
