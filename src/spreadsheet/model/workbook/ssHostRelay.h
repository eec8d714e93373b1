#pragma once
// The one way the view, the painter, the printing and the clipboard reach a
// part of the workbook's host: nothing happens while the workbook's listener
// is muted or when the host has no such part, and a question then gets the
// asker's own default. A headless workbook has no listener; its host is
// asked directly.

#include "spreadsheet/model/workbook/ssListener.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <optional>
#include <type_traits>

// The part `Part` of `host`, or null. The view control's widget host is
// still found on the host object itself.
template <typename Part>
Part* HostPart(IssWorkbookHost& host)
{
    if constexpr (std::is_same_v<Part, IssWorkbookHost>)
        return &host;
    else if constexpr (std::is_same_v<Part, IssCellContentHost>)
        return host.CellContent();
    else if constexpr (std::is_same_v<Part, IssCellInputHost>)
        return host.CellInput();
    else if constexpr (std::is_same_v<Part, IssHostFunctions>)
        return host.Functions();
    else if constexpr (std::is_same_v<Part, IssWorkbookEvents>)
        return host.Events();
    else if constexpr (std::is_same_v<Part, IssCellImagesHost>)
        return host.ImageCells();
    else
        return dynamic_cast<Part*>(&host);
}

// Calls `f` with the host's part unless muted.
template <typename Part, typename F>
void TellHost(const TssWorkbook& workbook, F&& f)
{
    if (const TssListener* listener = workbook.Listener(); listener && listener->EventsDisabled())
        return;
    if (Part* part = HostPart<Part>(workbook.Host()))
        f(*part);
}

// The host's answer, or `fallback` when muted, without the part, or (for an
// optional answer) without one.
template <typename Part, typename T, typename F>
T AskHost(const TssWorkbook& workbook, T fallback, F&& f)
{
    TellHost<Part>(workbook, [&](Part& part) {
        if constexpr (std::is_same_v<std::decay_t<decltype(f(part))>, std::optional<T>>) {
            if (auto answer = f(part))
                fallback = std::move(*answer);
        } else {
            fallback = f(part);
        }
    });
    return fallback;
}
