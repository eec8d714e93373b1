/*
 * Requests lists and turns the replies into objects the caller owns. A getter first asks
 * SucceededForDecoding, which guards the use of Response, then strips the fields in front of the
 * XML where the reply has them and hands the rest to a decoder that reports through DecodeError.
 * Results that come in several parts are read into locals and handed over only once the whole
 * reply has been read, so a caller never sees half a reply.
 */
#include "hxclient/commands/HxListCommands.h"

#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxAnswersReply.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxEntity.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxPolling.h"
#include "hxclient/xml/HxXmlUtils.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxUserList.h"

std::unique_ptr<THxUserList> THxCommandListUser::GetUsers()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeListAs<THxUserList>(AfterFirstTab(Response->Text), u"Users", DecodeError);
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
    // The whole text is decoded here: unlike most lists, this reply has no field to cut before its
    // XML.
    return DecodeMessageList(Response->Text, DecodeError);
}

std::unique_ptr<THxMessageWithModelList> THxCommandListMessages::GetMessages()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeMessageWithModelList(AfterFirstTab(Response->Text), DecodeError);
}

namespace {

// A counted list asks for no negative count: it is set to 0 first.
void AddCount(THxParameters& parameters, qint32& count)
{
    // The count is taken by reference, so the command's own Count changes too: -5 becomes 0 and
    // sends "0", "0", while 20 sends "0", "20".
    count = std::max(count, 0);
    parameters.Add(QStringLiteral("0"));
    parameters.Add(QString::number(count));
}

} // namespace

std::unique_ptr<THxGroupList> THxCommandListGroup::GetGroups(THxModelList& models, THxClientMetadata& metadata)
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeOrNone(
        [&] {
            // This reply is parsed from its first character, with no leading field cut off.
            const THxXmlDocumentPtr document = ParseReplyXml(Response->Text);
            const THxXmlNode root = document->DocumentElement();
            auto groups = std::make_unique<THxGroupList>();
            groups->LoadFromXml(root.FindChild(u"Groups"));
            // The models are read into a local list, because a bad item or unreadable metadata
            // later on must not leave the caller's list partly filled.
            THxModelList read;
            ReadModelItems(root.FindChild(u"Models"), read);
            // The metadata reads aside and changes only when all of it read:
            // the last step that can fail.
            metadata.LoadFromXml(root.FindChild(u"MetaData"));
            // Nothing after the metadata may raise, or the caller would hold new metadata with old
            // models. After the swap the former models go away with the local list.
            models.Swap(read);
            return groups;
        },
        DecodeError);
}

std::unique_ptr<THxActionList> THxCommandListAction::GetActions()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeListAs<THxActionList>(AfterFirstTab(Response->Text), u"Actions", DecodeError);
}

std::unique_ptr<THxActionExecItemList> THxCommandListActionExecStatus::GetExecItems()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeListAs<THxActionExecItemList>(AfterFirstTab(Response->Text), u"Runs", DecodeError);
}

std::unique_ptr<THxCampagneList> THxCommandListCampagne::GetCampaigns()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeListAs<THxCampagneList>(AfterFirstTab(Response->Text), u"Campaigns", DecodeError);
}

void THxCommandListReponse::PrepareParams()
{
    THxCommand::PrepareParams();
    // The parameters are positional: model, statement date, refused flag, then two fixed zeros
    // that must keep their places.
    Parameters.Add(QString::number(ModelId));
    Parameters.Add(DateToXmlText(DateArrete));
    // The unsigned char is promoted to an integer, so it is sent as a digit and not as a
    // character.
    Parameters.Add(QString::number(Refused));
    Parameters.Add(QStringLiteral("0"));
    Parameters.Add(QStringLiteral("0"));
}

std::unique_ptr<THxAnswerList> THxCommandListReponse::GetAnswers(std::unique_ptr<THxEntityList>& entities)
{
    // Entities from an earlier call are dropped before anything can fail, so they cannot be taken
    // for this reply's.
    entities.reset();
    if (!SucceededForDecoding())
        return nullptr;
    std::unique_ptr<THxEntityList> readEntities;
    auto answers = DecodeOrNone(
        [&] {
            // Two leading fields precede the XML in this reply, where the other lists have one at
            // most.
            THxAnswersReply reply = DecodeAnswersReply(AfterTwoTabs(Response->Text));
            readEntities = std::move(reply.Entities);
            // The explicit move is needed: a member of a local object is not moved implicitly on
            // return.
            return std::move(reply.Table);
        },
        DecodeError);
    // The entities refer to the table's answers, so they are handed over only together with a
    // table. The caller must keep the table alive as long as it uses them.
    if (answers)
        entities = std::move(readEntities);
    return answers;
}

void THxCommandListPolling::PrepareParams()
{
    THxCommand::PrepareParams();
    AddCount(Parameters, Count);
}

std::unique_ptr<THxPollingList> THxCommandListPolling::GetPollings()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeListAs<THxPollingList>(AfterFirstTab(Response->Text), u"Pollings", DecodeError);
}

void THxCommandListSessionHisto::PrepareParams()
{
    THxCommand::PrepareParams();
    AddCount(Parameters, Count);
}

std::unique_ptr<THxSessionHistoList> THxCommandListSessionHisto::GetSessions()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeListAs<THxSessionHistoList>(AfterFirstTab(Response->Text), u"Sessions", DecodeError);
}
