#pragma once
// A set of 128 numbered rights (0 to 127) given to users through groups, and
// its text form: 128 characters "0" or "1", right 127 first and right 0 last.

#include <QString>
#include <array>
#include <cstdint>

class THxRights {
public:
    static constexpr int Count = 128;

    THxRights() { Clear(); }

    void Clear() { m_bits.fill(0); }
    void Assign(const THxRights& source) { m_bits = source.m_bits; }
    bool SameAs(const THxRights& other) const { return m_bits == other.m_bits; }

    // Raise EArgumentOutOfRangeException outside 0..127.
    bool GetBit(int number) const;
    void SetBit(int number, bool value);

    QString ToString() const;
    // Trims the text; raises for more than 128 characters, pads a shorter one
    // with "0" on the left; every character other than "0" sets its right.
    // On failure the rights are left as they were.
    void FromString(const QString& text);

private:
    std::array<std::uint8_t, Count> m_bits{};
};
