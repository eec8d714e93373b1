/*
 * Turns the replies of the view commands into objects or text. Each getter first asks
 * SucceededForDecoding and gives an empty result when it says no; otherwise it hands
 * Response->Text to a decoder, which puts the reason for a failure in DecodeError. The model and
 * action replies carry a field before their XML, which is cut off here at the first TAB.
 */
#include "hxclient/commands/HxViewCommands.h"

#include "hxclient/commands/HxModelReply.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/xml/HxXmlUtils.h"

std::unique_ptr<THxModel> THxCommandViewModel::GetModel()
{
    if (!SucceededForDecoding())
        return nullptr;
    const qsizetype tab = Response->Text.indexOf(u'\t');
    if (tab < 0) {
        DecodeError = QStringLiteral("The model reply has no leading field");
        return nullptr;
    }
    // Passed as a view, so a large model is not copied. With "7", a TAB and "<M/>", the TAB is at
    // 1 and the view starts at 2, on the "<".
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
    // Only the value 1 asks for the data to be read; any other WithData decodes the model without
    // it.
    return DecodeModel(Response->Text, Id, WithData == 1, DecodeError);
}

std::unique_ptr<QBuffer> THxCommandViewAnswer::GetDocument(QString& blobName)
{
    // Cleared before the check, so a failed command cannot leave the name of an earlier document
    // with the caller.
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
    // The log may be tens of megabytes: its first blank goes in place, not
    // by a copy of the rest.
    QString text = DecodeChildText(Response->Text, DecodeError);
    // One blank at most is removed: a text starting with two keeps the second. An empty text, as
    // after a failed decoding, passes unchanged.
    if (text.startsWith(u' '))
        text.remove(0, 1);
    return text;
}

std::unique_ptr<THxMessage> THxCommandViewMessage::GetMessage(std::unique_ptr<THxModel>& model)
{
    // Any model the caller still held is released first, even when the command failed.
    model.reset();
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeMessageWithItsModel(Response->Text, model, DecodeError);
}

std::unique_ptr<THxUserModelsGroupsMapping> THxCommandViewUserRights::GetMapping()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeRootAs<THxUserModelsGroupsMapping>(Response->Text, DecodeError);
}

bool THxCommandViewAction::GetAction(THxAction& action)
{
    if (!SucceededForDecoding())
        return false;
    const qsizetype tab = Response->Text.indexOf(u'\t');
    if (tab < 0) {
        DecodeError = QStringLiteral("The action reply has no leading field");
        return false;
    }
    // An exception inside the lambda becomes false, with its message in DecodeError.
    return DecodeOrNone(
        [&] {
            // `document` stays in a local variable while `root` and its children are read from it.
            const THxXmlDocumentPtr document = ParseReplyXml(Response->Text.mid(tab + 1));
            const THxXmlNode root = document->DocumentElement();
            auto metadata = std::make_unique<THxClientMetadata>();
            metadata->LoadFromXml(root.FindChild(u"MetaData"));
            std::int64_t syncActId = 0;
            // A SyncActId that does not read as a number counts as 0 and does not fail the action.
            if (!TryXmlTextToInt64(VariantText(root.FindChild(u"Additional").Attribute(u"SyncActId")), syncActId))
                syncActId = 0;
            // The action takes ownership of the metadata, so `metadata` is empty after this call.
            action.ReadXml(root.FindChild(u"Action"), std::move(metadata));
            // Taken only once the action read: a failure leaves it as it was.
            action.SyncActId = syncActId;
            return true;
        },
        DecodeError);
}
