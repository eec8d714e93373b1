#include "hxclient/commands/HxViewCommands.h"

#include "hxclient/commands/HxModelReply.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"

std::unique_ptr<THxModel> THxCommandViewModel::GetModel()
{
    if (!SucceededForDecoding())
        return nullptr;
    const qsizetype tab = Response->Text.indexOf(u'\t');
    if (tab < 0) {
        DecodeError = QStringLiteral("The model reply has no leading field");
        return nullptr;
    }
    return DecodeModelReply(QStringView(Response->Text).mid(tab + 1), Id, DecodeError);
}

void THxCommandViewModelNoRights::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    Parameters.Add(QString::number(WithData));
}

std::unique_ptr<THxModel> THxCommandViewModelNoRights::GetModel()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeModel(Response->Text, Id, WithData == 1, DecodeError);
}

std::unique_ptr<QBuffer> THxCommandViewAnswer::GetDocument(QString& blobName)
{
    blobName.clear();
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeDataStream(Response->Text, &blobName, DecodeError);
}

QString THxCommandViewPolling::GetText()
{
    if (!SucceededForDecoding())
        return QString();
    return DecodeChildText(Response->Text, DecodeError);
}

QString THxCommandViewActionLog::GetText()
{
    if (!SucceededForDecoding())
        return QString();
    const QString text = DecodeChildText(Response->Text, DecodeError);
    return text.startsWith(u' ') ? text.mid(1) : text;
}

std::unique_ptr<THxMessage> THxCommandViewMessage::GetMessage(std::unique_ptr<THxModel>& model)
{
    model.reset();
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeMessageWithItsModel(Response->Text, model, DecodeError);
}
