/*
 * Adds the parameters of the action commands and turns their replies into ids, run states,
 * metadata, attachments or a new action. Each PrepareParams calls its base first, then appends, so
 * the parameter order follows the class hierarchy; for a prepare or an execute the action itself
 * adds the rest. The result methods read the Response that Execute left, so they come after it.
 */
#include "hxclient/commands/HxActionCommands.h"

#include "hxclient/actions/HxAction.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxClientMetadata.h"

bool THxCommandGetExeActionStatus::GetResult(TAcsResult& result)
{
    // Response is dereferenced below, and Succeeded is also false when there is no response at
    // all.
    HX_CHECK(Succeeded());
    DecodeError.clear();
    return DecodeRunStatus(Response->Text, result, DecodeError);
}

bool THxCommandGetDbModelAndMetadata::GetResult(std::unique_ptr<THxClientMetadata>& metadata)
{
    // Emptied before the success test, so that a failed command does not leave the caller with
    // earlier metadata.
    metadata.reset();
    if (!SucceededForDecoding())
        return false;
    metadata = DecodeClientMetadata(Response->Text, DecodeError);
    return metadata != nullptr;
}

qint64 THxCommandCopyAction::GetNewId() const
{
    return ReadNewId(GetResponseText());
}

qint64 THxCommandQstRestitActionFromLancement::GetNewId() const
{
    return ReadNewId(GetResponseText());
}

void THxCommandPrepareAction::PrepareParams()
{
    // The base checks that Action is set, which the lines below rely on.
    THxCommandAction::PrepareParams();
    Parameters.Add(QString::number(Action->Id));
    Action->AddPrepareParams(Parameters);
}

void THxCommandExecuteAction::PrepareParams()
{
    THxCommandAction::PrepareParams();
    Parameters.Add(QString::number(Action->Id));
    Action->AddExecuteParams(Parameters);
}

void THxCommandActionRun::PrepareParams()
{
    THxCommandAction::PrepareParams();
    Parameters.Add(QString::number(Action->ExecId));
}

void THxCommandPreviewBlobAction::PrepareParams()
{
    THxCommandActionRun::PrepareParams();
    Parameters.Add(QString::number(ItemId));
}

std::unique_ptr<QBuffer> THxCommandPreviewBlobAction::GetBlob()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeDataStream(Response->Text, nullptr, DecodeError);
}

void THxCommandGetFirstAction::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    HX_CHECK(ActionClass != nullptr);
    // Only the low seven bits go out: a type of 0x83 is sent as "3".
    Parameters.Add(QString::number(ActionClass->ActionType & 0x7F));
}

std::unique_ptr<THxAction> THxCommandGetFirstAction::GetAction()
{
    HX_CHECK(ActionClass != nullptr);
    if (!SucceededForDecoding())
        return nullptr;
    const QString& payload = Response->Text;
    const qsizetype tab = payload.indexOf(u'\t');
    // The id is read outside DecodeOrNone, so its error reaches the caller instead of ending in
    // DecodeError. For "42", a TAB and XML, the id is 42 and the XML starts at tab + 1; a bare
    // "42" passes here and raises below.
    const qint64 id = ReadNewId(tab < 0 ? payload : payload.left(tab));
    if (tab < 0)
        throw EConvertError(QStringLiteral("The first action reply has no XML after its id"));
    return DecodeOrNone(
        [&] {
            std::unique_ptr<THxAction> action = ActionClass->Create(id);
            action->ReadXml(ParseReplyXml(payload.mid(tab + 1))->DocumentElement(), nullptr);
            return action;
        },
        DecodeError);
}
