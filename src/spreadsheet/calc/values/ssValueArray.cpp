#include "spreadsheet/calc/values/ssValueArray.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/ssValue.h"

TssValueArray::TssValueArray(const TReference& ref) : m_ref(ref), m_rect(ref.GetClippedRect())
{
    const int64_t count = m_rect.ColCount() > 0 && m_rect.RowCount() > 0 ? m_rect.CellCount() : 0;
    m_values.assign(size_t(count), nullptr);
}

const TssValue* TssValueArray::GetValue(int index)
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("TssValueArray.GetValue: index out of range"));
    const TssValue*& slot = m_values[size_t(index)];
    if (!slot) {
        const int rows = m_rect.RowCount();
        slot = m_ref.Sheet->GetCalculatedValue(m_rect.GetLeft() + index / rows, m_rect.GetTop() + index % rows);
    }
    return slot;
}

TssValueArray* TCacheValueArrayDictionary::Find(const TReference& ref) const
{
    const auto it = m_items.find(ref);
    return it == m_items.end() ? nullptr : it->second.get();
}

void TCacheValueArrayDictionary::Add(TssValueArray* array)
{
    std::unique_ptr<TssValueArray> owned(array);
    m_items.emplace(array->Reference(), std::move(owned));
}
