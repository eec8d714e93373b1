/*
 * Sends the page as a decimal number, not as a character: page 2 gives "3" TAB "2".
 */
#include "hxclient/syscommands/HxCommandClientRefresh.h"

QString THxCommandClientRefresh::BuildRequest(const THxSession&)
{
    return QString::number(GetCode()) + u'\t' + QString::number(Page);
}
