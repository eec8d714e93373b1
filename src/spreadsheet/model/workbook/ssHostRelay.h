#pragma once
// The layout and the painter ask the workbook's host through its listener,
// which stays silent while muted; a headless workbook has no listener and
// its host answers directly.

#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCellImagesHost.h"

template <typename F>
void RelayToHost(TssWorkbook& workbook, F&& f)
{
    if (TssListener* listener = workbook.Listener())
        listener->Relay(f);
    else
        f(workbook.Host());
}

// The same, for the host's image cells: nothing when the host shows none.
template <typename F>
void RelayToImagesHost(TssWorkbook& workbook, F&& f)
{
    RelayToHost(workbook, [&](IssWorkbookHost& host) {
        if (auto* images = dynamic_cast<IssCellImagesHost*>(&host))
            f(*images);
    });
}
