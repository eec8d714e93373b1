#pragma once
// The formula compiler's working stack of tokens. It owns none of them: the
// tokens belong to the token list being compiled (or are shared markers).

#include "spreadsheet/calc/tokenizer/Token.h"

#include <vector>

class TTokenStack {
public:
    TTokenStack() { m_items.reserve(64); }

    void Push(const TToken* token) { m_items.push_back(token); }
    // Raises "TTokenStack.Pop" when fewer than `count` items are held.
    void Pop(int count = 1);
    // The i-th item from the top (0 the top); past the bottom a shared invalid token.
    const TToken& Peek(int index = 0) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<const TToken*> m_items;
};
