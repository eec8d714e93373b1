#pragma once
// Protection settings of one sheet, read from a questionnaire and written as
// the SpreadsheetML "sheetProtection" element. The protection hash is never
// computed here: it travels as stored.

#include <QString>

#include <array>
#include <cstdint>

class TSAXElement;

// Bit i set: the operation is allowed (the XLSX attribute is its negation).
enum TssSheetProtectionOption : uint16_t {
    spoSelectLockedCells = 1u << 0,
    spoSelectUnlockedCells = 1u << 1,
    spoFormatCells = 1u << 2,
    spoFormatColumns = 1u << 3,
    spoFormatRows = 1u << 4,
    spoInsertColumns = 1u << 5,
    spoInsertRows = 1u << 6,
    spoInsertHyperlinks = 1u << 7,
    spoDeleteColumns = 1u << 8,
    spoDeleteRows = 1u << 9,
    spoSort = 1u << 10,
    spoAutoFilter = 1u << 11,
    spoPivotTables = 1u << 12,
    spoObjects = 1u << 13,
    spoScenarios = 1u << 14,
};
using TssSheetProtectionOptions = uint16_t;

// The XLSX attribute name of option bit i (0..14), empty for any other bit.
QString SheetProtectionOptionName(int bit);

class TssXLSXSheetProtection {
public:
    TssXLSXSheetProtection() { Reset(); }

    bool Enabled = false;
    std::array<uint8_t, 16> Salt{};
    int32_t SpinCount = 100000;
    QString HashValue;
    TssSheetProtectionOptions Options = 3;

    // The defaults, with a new random salt (each byte 1..255).
    void Reset();
    void Assign(const TssXLSXSheetProtection& other) { *this = other; }
    // Resets, then reads "sheet", "spinCount", "hashValue", "saltValue" (Base64
    // of exactly 16 bytes, else a broken invariant) and, when asked,
    // "sheetProtection" as the options.
    void LoadFromXml(const TSAXElement& element, bool readOptions);
    QString SaltToBase64() const;
};
