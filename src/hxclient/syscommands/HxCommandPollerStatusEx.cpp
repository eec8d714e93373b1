/*
 * Asks for a run's state by its id alone and reads the state from the reply's number.
 */
#include "hxclient/syscommands/HxCommandPollerStatusEx.h"

#include "common/text/NumberText.h"

QString THxCommandPollerStatusEx::BuildRequest(const THxSession&)
{
    return QString::number(GetCode()) + u'\t' + QString::number(Id);
}

unsigned char THxCommandPollerStatusEx::GetStatus() const
{
    HX_ASSERT(Succeeded(), QStringLiteral("HXClient\\UHxSysCommands"), 3);
    int value = 0;
    if (!TryStrToInt(Response->Text, value))
        return 0;
    // The mask keeps the low byte whatever the higher bits hold: 260 (0x104) gives 4.
    return static_cast<unsigned char>(value & 0xFF);
}
