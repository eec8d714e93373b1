#pragma once
// The formula compiler's working stack of tokens. It owns none of them: the
// tokens belong to the token list being compiled (or are shared markers).

#include "spreadsheet/calc/tokenizer/Token.h"

#include <vector>

class TTokenStack {
public:
    TTokenStack()
    {
        m_items.reserve(64);
        m_items.assign(kGuards, &Empty());
    }

    void Push(const TToken* token) { m_items.push_back(token); }
    // Raises "TTokenStack.Pop" when fewer than `count` items are held.
    void Pop(int count = 1)
    {
        if (count < 0 || count > Count())
            ThrowPop();
        m_items.resize(m_items.size() - size_t(count));
    }
    // The i-th item from the top (0 the top); past the bottom a shared invalid token.
    // The compiler looks at the top items several times per token: inline.
    const TToken& Peek(int index = 0) const
    {
        if (index < 0 || index >= int(m_items.size()))
            return Empty();
        return *m_items[m_items.size() - 1 - size_t(index)];
    }
    // The top item's slot: the slots below it down to Top()[1 - kGuards]
    // always exist (past the bottom they hold the shared invalid token).
    const TToken* const* Top() const { return &m_items.back(); }
    int Count() const { return int(m_items.size()) - kGuards; }
    void Clear() { m_items.resize(kGuards); }

    // The bottom holds this many shared invalid tokens, so that looking at
    // the few top items needs no test of the depth.
    static constexpr int kGuards = 5;

private:
    [[noreturn]] static void ThrowPop();
    static const TToken& Empty();

    std::vector<const TToken*> m_items;
};
