/*
 * Undoes one mute at a time, stopping at zero, and passes a completed input to the host's events
 * part when there is one.
 */
#include "spreadsheet/model/workbook/ssListener.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

int TssListener::EnableEvents()
{
    if (m_muteCount > 0)
        --m_muteCount;
    HX_ASSERT(m_muteCount >= 0, QStringLiteral("Spreadsheet/UssSheet"), __LINE__);
    return m_muteCount;
}

void TssListener::NotifyCellInput()
{
    if (IssWorkbookEvents* events = m_workbook.Host().Events())
        events->OnInputDone(m_workbook);
}
