/*
 * Reads the run id as a 64-bit number, and needs a successful Response before the call.
 */
#include "hxclient/syscommands/HxCommandDoPolling.h"

#include "common/text/NumberText.h"

qint64 THxCommandDoPolling::GetPollingId() const
{
    HX_ASSERT(Succeeded(), QStringLiteral("HXClient\\UHxSysCommands"), 2);
    std::int64_t id = 0;
    if (!TryStrToInt64(Response->Text, id))
        return -1;
    return id;
}
