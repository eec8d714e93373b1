#include "hxclient/commands/HxActionCommands.h"

#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxClientMetadata.h"

bool THxCommandGetExeActionStatus::GetResult(TAcsResult& result)
{
    HX_CHECK(Succeeded());
    DecodeError.clear();
    return DecodeRunStatus(Response->Text, result, DecodeError);
}

bool THxCommandGetDbModelAndMetadata::GetResult(std::unique_ptr<THxClientMetadata>& metadata)
{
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
