#pragma once
// One token of a formula text, as the tokenizer cuts it: a number, a string,
// an operator, a cell or range reference with its sheet name and "$" marks, a
// name, or a space that may act as the intersection operator.

#include "common/base/FormatSettings.h"
#include "spreadsheet/model/references/RefFlags.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <QString>

#include <cstdint>

enum TTokenKind : uint8_t {
    tkInvalid = 0, // text: the characters that make no token
    tkInteger = 1,
    tkNumber = 2,
    tkString = 3,  // text: the literal with its surrounding double quotes, inner quotes single
    tkOperator = 4,
    tkCell = 5,    // text: the sheet name (empty when none)
    tkRange = 6,   // text: the sheet name (empty when none)
    tkName = 7,    // function, defined name, sheet-qualified name or error literal
    tkSpace = 8,
};

// Operator codes; 11, 14 and 15 are read from two characters.
enum TTokenOperator : uint8_t {
    topNone = 0,
    topPlus = 1,
    topMinus = 2,
    topMultiply = 3,
    topDivide = 4,
    topPower = 5,
    topOpenParenthesis = 6,
    topCloseParenthesis = 7,
    topListSeparator = 8,
    topConcatenate = 9,
    topEqual = 10,
    topNotEqual = 11,
    topLess = 12,
    topGreater = 13,
    topLessOrEqual = 14,
    topGreaterOrEqual = 15,
    topPercent = 16,
    topRange = 17,
};
constexpr int TokenOperatorCount = 18;

// The text of an operator code; the list separator is written as ";" here
// (ToText writes the settings' separator instead). Empty for an unknown code.
QString TokenOperatorText(uint8_t code);
// +1 for "(", -1 for ")", 0 otherwise.
int TokenOperatorWeight(uint8_t code);

class TToken {
public:
    TTokenKind Kind = tkInvalid;
    int32_t IntValue = 0;
    double NumberValue = 0.0;
    uint8_t Operator = topNone;
    // A cell: the point and its two flags; a range: the normalised range and
    // its four flags (first column, first row, last column, last row).
    TssPoint Point;
    uint8_t ColAbsolute = 0;
    uint8_t RowAbsolute = 0;
    TssRect Range;
    TssRefFlags Flags;
    QString Text;

    static TToken MakeInvalid(const QString& text);
    static TToken MakeInteger(int32_t value);
    static TToken MakeNumber(double value);
    static TToken MakeString(const QString& quotedText);
    static TToken MakeOperator(uint8_t code);
    static TToken MakeCell(const QString& sheetName, const TssPoint& p, bool colAbsolute, bool rowAbsolute);
    static TToken MakeRange(const QString& sheetName, const TssRect& range, const TssRefFlags& flags);
    static TToken MakeName(const QString& text);
    static TToken MakeSpace();

    bool IsInteger() const { return Kind == tkInteger; }
    bool IsString() const { return Kind == tkString; }
    bool IsOperator() const { return Kind == tkOperator; }
    bool IsName() const { return Kind == tkName; }
    bool IsReference() const { return Kind == tkCell || Kind == tkRange; }
    // The operator code; 0 for tokens of other kinds.
    uint8_t GetOperator() const { return Kind == tkOperator ? Operator : uint8_t(topNone); }
    // The text without its first and last character (a string without its quotes).
    QString GetUnquotedText() const;

    // The token as it is written back into a formula text.
    QString ToText(const TFormatSettings& settings) const;
};
