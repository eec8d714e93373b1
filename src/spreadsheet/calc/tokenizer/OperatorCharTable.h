#pragma once
// The formula tokenizer's operator characters: one kind per UTF-16 code unit,
// 0 for every character that is not an operator. Made when the tokenizer
// module starts and freed when it ends.

#include <QChar>

#include <cstdint>

enum TOperatorCharKind : std::uint8_t {
    ockNone = 0,
    ockPlus = 1,
    ockMinus = 2,
    ockMultiply = 3,
    ockDivide = 4,
    ockPower = 5,
    ockOpenParenthesis = 6,
    ockCloseParenthesis = 7,
    ockListSeparator = 8,   // never in the table: the separator depends on the locale
    ockConcatenate = 9,
    ockEqual = 10,
    ockLess = 12,
    ockGreater = 13,
    ockPercent = 16,
    ockRange = 17,
};

class TOperatorCharTable {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();

    // The table's kind of `c`; raises the assertion exception outside
    // Initialize..Finalize.
    static std::uint8_t Kind(char16_t c);
    // What the tokenizer reads: the current list separator is a separator
    // whatever the table says of it; every other character has its table kind.
    static std::uint8_t TokenKind(char16_t c, QChar listSeparator);
};
