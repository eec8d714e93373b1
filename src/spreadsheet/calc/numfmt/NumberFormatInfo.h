#pragma once
// The scanned description of one number-format section and the vocabulary of
// its symbols: symbol types, section types and the keyword indexes.

#include <QString>
#include <cstdint>
#include <vector>

// Symbol types; a positive type is a keyword index.
enum : int32_t {
    NF_SYMBOLTYPE_LITERAL = -1,
    NF_SYMBOLTYPE_DELIMITER = -2,
    NF_SYMBOLTYPE_BLANK = -3,
    NF_SYMBOLTYPE_FILL = -4,
    NF_SYMBOLTYPE_DIGITS = -5,
    NF_SYMBOLTYPE_DECIMALSEP = -6,
    NF_SYMBOLTYPE_THOUSANDSSEP = -7,
    NF_SYMBOLTYPE_EXPONENT = -8,
    NF_SYMBOLTYPE_FRACTIONBAR = -9,
    NF_SYMBOLTYPE_REMOVED = -10,
    NF_SYMBOLTYPE_FRACTIONBLANK = -11,
    NF_SYMBOLTYPE_COMMENT = -12,
    NF_SYMBOLTYPE_CURRENCY = -13,
    NF_SYMBOLTYPE_CURRENCYBRACKET = -14,
    NF_SYMBOLTYPE_CURRENCYEXT = -15,
    NF_SYMBOLTYPE_DATESYSTEM = -16,
    NF_SYMBOLTYPE_DATESYSTEMBRACKET = -17,
    NF_SYMBOLTYPE_DATESEP = -18,
    NF_SYMBOLTYPE_TIMESEP = -19,
    NF_SYMBOLTYPE_SECONDFRACTIONSEP = -20,
    NF_SYMBOLTYPE_PERCENT = -21,
};

// Section (and format) types.
enum : uint32_t {
    NF_TYPE_DEFINED = 1,
    NF_TYPE_DATE = 2,
    NF_TYPE_TIME = 4,
    NF_TYPE_DATETIME = 6,
    NF_TYPE_CURRENCY = 8,
    NF_TYPE_NUMBER = 16,
    NF_TYPE_SCIENTIFIC = 32,
    NF_TYPE_FRACTION = 64,
    NF_TYPE_PERCENT = 128,
    NF_TYPE_TEXT = 256,
    NF_TYPE_UNDEFINED = 2048,
};

// Keyword indexes of the scanner's keyword table.
enum : int32_t {
    NF_KEY_E = 1,
    NF_KEY_AMPM = 2,
    NF_KEY_AP = 3,
    NF_KEY_MI = 4,
    NF_KEY_MMI = 5,
    NF_KEY_M = 6,
    NF_KEY_MM = 7,
    NF_KEY_MMM = 8,
    NF_KEY_MMMM = 9,
    NF_KEY_H = 10,
    NF_KEY_HH = 11,
    NF_KEY_S = 12,
    NF_KEY_SS = 13,
    NF_KEY_Q = 14,
    NF_KEY_QQ = 15,
    NF_KEY_D = 16,
    NF_KEY_DD = 17,
    NF_KEY_DDD = 18,
    NF_KEY_DDDD = 19,
    NF_KEY_YY = 20,
    NF_KEY_YYYY = 21,
    NF_KEY_NN = 22,
    NF_KEY_NNNN = 23,
    NF_KEY_CCC = 24,
    NF_KEY_GENERAL = 25,
    NF_KEY_NNN = 26,
    NF_KEY_WW = 27,
    NF_KEY_MMMMM = 28,
    NF_KEY_TRUE = 31,
    NF_KEY_FALSE = 32,
    NF_KEY_BOOLEAN = 33,
    NF_KEY_COLOR = 34,
    NF_KEY_FIRSTCOLOR = 35, // black; 35 to 44 are the ten named colours
    NF_KEY_LASTCOLOR = 44,
    NF_KEY_AAA = 45,
    NF_KEY_AAAA = 46,
    NF_KEY_EC = 47,
    NF_KEY_EEC = 48,
    NF_KEY_G = 49,
    NF_KEY_GG = 50,
    NF_KEY_GGG = 51,
    NF_KEY_R = 52,
    NF_KEY_RR = 53,
    NF_KEY_LASTKEYWORD = 53,
};

// Thousands count of a section that holds the General keyword.
constexpr int16_t NF_GENERAL_IN_SECTION = 1000;
// Colour value meaning "no colour".
constexpr uint32_t NF_NO_COLOR = 0x1FFFFFFF;

struct TNumberFormatInfo {
    std::vector<QString> SymbolTexts;
    std::vector<int32_t> SymbolTypes;
    int16_t ThousandsCount = 0;
    int16_t DigitsBefore = 0;
    int16_t DigitsAfter = 0;
    int16_t ExponentDigits = 0;
    uint32_t SectionType = 0;
    bool Grouping = false;
};
