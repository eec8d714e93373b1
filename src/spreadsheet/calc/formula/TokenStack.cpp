#include "spreadsheet/calc/formula/TokenStack.h"

#include "common/base/HxException.h"

void TTokenStack::Pop(int count)
{
    if (count < 0 || count > Count())
        throw Exception(QStringLiteral("TTokenStack.Pop"));
    m_items.resize(m_items.size() - size_t(count));
}

const TToken& TTokenStack::Peek(int index) const
{
    static const TToken empty;
    if (index < 0 || index >= Count())
        return empty;
    return *m_items[m_items.size() - 1 - size_t(index)];
}
