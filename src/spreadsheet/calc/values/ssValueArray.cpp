#include "spreadsheet/calc/values/ssValueArray.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"

TssValueArray::TssValueArray(const TReference& ref) : m_ref(ref), m_rect(ref.GetClippedRect())
{
    const int64_t count = m_rect.CellCountOrZero();
    m_values.resize(size_t(count));
    m_read.assign(size_t(count), false);
}

const TssValue* TssValueArray::GetValue(int index)
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("TssValueArray.GetValue: index out of range"));
    const size_t slot = size_t(index);
    if (!m_read[slot]) {
        const int rows = m_rect.RowCount();
        const TssValue* value =
            m_ref.Sheet->GetCalculatedValue(m_rect.GetLeft() + index / rows, m_rect.GetTop() + index % rows);
        // Reading the cell may have filled this slot meanwhile (a formula
        // inside the range reads it again); what was handed out then stays.
        if (!m_read[slot]) {
            m_values[slot].Assign(value);
            m_read[slot] = true;
        }
    }
    return &m_values[slot];
}
