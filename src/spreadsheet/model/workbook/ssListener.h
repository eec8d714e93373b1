#pragma once
// The mute of a shown workbook's host: while events are disabled the view,
// the painter and the printing ask nothing of the host and tell it nothing
// (ssHostRelay.h).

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

    // A completed input: told to the host even while muted.
    void NotifyCellInput();

private:
    TssWorkbook& m_workbook;
    int m_muteCount = 0;
};
