#include "hxclient/commands/HxModelReply.h"

#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxModel.h"

std::unique_ptr<THxModel> DecodeModelReply(QStringView xml, qint64 id, QString& error)
{
    return DecodeModel(xml.toString(), id, true, error);
}
