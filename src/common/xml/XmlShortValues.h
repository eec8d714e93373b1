#pragma once
// Short values come back all through a document (style numbers, cell types,
// flags, indices): the same bytes give the same shared string rather than a
// new one each time. Plain ASCII of up to 8 bytes, keyed by the bytes
// themselves packed into a word, so a hit is exact without comparing texts.

#include <QString>

#include <cstdint>
#include <vector>

class TXmlShortValues {
public:
    static constexpr qsizetype MaxLength = 8;

    // The shared string of the `len` bytes at `s`; null for bytes that are
    // not short plain ASCII (or none).
    const QString* Find(const unsigned char* s, qsizetype len)
    {
        if (len <= 0 || len > MaxLength)
            return nullptr;
        std::uint64_t key = 0;
        for (qsizetype i = 0; i < len; ++i)
            key |= std::uint64_t(s[i]) << (8 * i);
        if ((key & 0x8080808080808080ull) != 0)
            return nullptr;
        // No text packs to 0: the empty string never comes here.
        Entry& e = m_entries[size_t((key * 0x9E3779B97F4A7C15ull) >> 55)];
        if (e.Key != key) {
            e.Key = key;
            e.Text = QString::fromLatin1(reinterpret_cast<const char*>(s), len);
        }
        return &e.Text;
    }

private:
    struct Entry {
        std::uint64_t Key = 0;
        QString Text;
    };
    static constexpr size_t Size = 512;  // indexed by the top 9 bits of the mixed key
    std::vector<Entry> m_entries = std::vector<Entry>(Size);
};
