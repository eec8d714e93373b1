#pragma once
// The sheets of a bulk filing numbered in the order they are first met, so
// that a sheet and a place pack into one sortable key. The last sheet asked
// for is remembered: a filing meets the same sheet many times in a row.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TssSheet;

class TSheetNumbers {
public:
    // The sheet's number, given on first sight.
    uint32_t Number(const TssSheet* sheet)
    {
        if (sheet != m_lastSheet || !sheet) {
            const auto [it, added] = m_numbers.try_emplace(sheet, uint32_t(m_sheets.size()));
            if (added)
                m_sheets.push_back(sheet);
            m_lastSheet = sheet;
            m_lastNumber = it->second;
        }
        return m_lastNumber;
    }
    // The sheet's number, -1 when it has none.
    int64_t Find(const TssSheet* sheet) const
    {
        if (sheet == m_lastSheet && sheet)
            return m_lastNumber;
        const auto it = m_numbers.find(sheet);
        return it == m_numbers.end() ? -1 : int64_t(it->second);
    }
    const TssSheet* Sheet(size_t number) const { return m_sheets[number]; }
    size_t Count() const { return m_sheets.size(); }
    void Clear()
    {
        std::vector<const TssSheet*>().swap(m_sheets);
        std::unordered_map<const TssSheet*, uint32_t>().swap(m_numbers);
        m_lastSheet = nullptr;
        m_lastNumber = 0;
    }
    int64_t MemoryBytes() const
    {
        return int64_t(m_sheets.capacity() * sizeof(void*) + m_numbers.size() * 4 * sizeof(void*));
    }

private:
    std::vector<const TssSheet*> m_sheets;
    std::unordered_map<const TssSheet*, uint32_t> m_numbers;
    const TssSheet* m_lastSheet = nullptr;
    uint32_t m_lastNumber = 0;
};
