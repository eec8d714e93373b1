#pragma once
// Relays the questions and notifications of a shown workbook's view, painter
// and printing to its host, and stays silent while muted.

#include "spreadsheet/model/workbook/ssWorkbookHost.h"

class TssListener {
public:
    explicit TssListener(TssWorkbook& workbook) : m_workbook(workbook) {}

    TssWorkbook& Workbook() const { return m_workbook; }
    // Returns the new count.
    int DisableEvents() { return ++m_muteCount; }
    // Returns the new count; a negative count is a broken invariant.
    int EnableEvents();
    bool EventsDisabled() const { return m_muteCount > 0; }

    // Calls `relay` with the workbook's host unless muted; out-arguments the
    // relay passes keep their preset values while muted.
    template <typename F>
    void Relay(F&& relay)
    {
        if (!EventsDisabled())
            relay(HostOf());
    }
    // A completed input: told to the host even while muted.
    void NotifyCellInput();

private:
    IssWorkbookHost& HostOf() const;

    TssWorkbook& m_workbook;
    int m_muteCount = 0;
};
