#include "spreadsheet/calc/values/ssValueArray.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"

#include <algorithm>
#include <limits>

TssValueArray::TssValueArray(const TReference& ref) : m_ref(ref), m_rect(ref.GetClippedRect())
{
    const int64_t count = m_rect.CellCountOrZero();
    // Positions are counted in an int (the functions answer them as numbers).
    if (count > std::numeric_limits<int>::max())
        throw EArgumentOutOfRangeException(QStringLiteral("TssValueArray: range too large"));
    m_count = int(count);
    if (m_count > 0) {
        const TssCellStorage& cells = ref.Sheet->Cells();
        m_dataCols = std::clamp(cells.DataColumnBound() - m_rect.GetLeft() + 1, 0, m_rect.ColCount());
        m_dataRows = std::clamp(cells.DataRowBound(m_rect.GetLeft(), m_rect.GetRight()) - m_rect.GetTop() + 1, 0, m_rect.RowCount());
    }
    const size_t slotCount = size_t(m_dataCols) * size_t(m_dataRows);
    m_values.resize(slotCount);
    m_read.assign(slotCount, false);
}

const TssValue* TssValueArray::GetValue(int index)
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("TssValueArray.GetValue: index out of range"));
    const int rows = m_rect.RowCount();
    const int col = index / rows;
    const int row = index % rows;
    if (col >= m_dataCols || row >= m_dataRows)
        return TssValue::SharedEmptyValue();
    const size_t slot = size_t(col) * size_t(m_dataRows) + size_t(row);
    if (!m_read[slot]) {
        const TssValue* value = m_ref.Sheet->GetCalculatedValue(m_rect.GetLeft() + col, m_rect.GetTop() + row);
        // Reading the cell may have filled this slot meanwhile (a formula
        // inside the range reads it again); what was handed out then stays.
        if (!m_read[slot]) {
            m_values[slot].Assign(value);
            m_read[slot] = true;
        }
    }
    return &m_values[slot];
}
