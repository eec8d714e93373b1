#pragma once
// The layout and the painter ask the workbook's host through its listener,
// which stays silent while muted; a headless workbook has no listener and
// its host answers directly.

#include "spreadsheet/model/workbook/ssWorkbook.h"

template <typename F>
void RelayToHost(TssWorkbook& workbook, F&& f)
{
    if (TssListener* listener = workbook.Listener())
        listener->Relay(f);
    else
        f(workbook.Host());
}
