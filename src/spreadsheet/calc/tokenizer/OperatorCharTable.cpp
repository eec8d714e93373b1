/*
 * Maps a UTF-16 code unit to its operator kind through one heap table filled from a short list.
 * Initialize must run before a table lookup and Finalize frees the table; TokenKind settles the
 * list separator first and leaves every other character to Kind.
 */
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include "common/base/HxException.h"

#include <array>
#include <memory>

namespace {

using TKinds = std::array<std::uint8_t, 0x10000>;

// One byte for each possible char16_t value, so a character indexes the table without a range
// check.
std::unique_ptr<TKinds> gKinds;

struct TOperatorChar {
    char16_t Char;
    TOperatorCharKind Kind;
};

constexpr TOperatorChar kOperators[] = {
    {u'+', ockPlus},           {u'-', ockMinus},           {u'*', ockMultiply},
    {u'/', ockDivide},         {u'^', ockPower},           {u'(', ockOpenParenthesis},
    {u')', ockCloseParenthesis}, {u'&', ockConcatenate},   {u'=', ockEqual},
    {u'<', ockLess},           {u'>', ockGreater},         {u'%', ockPercent},
    {u':', ockRange},
};

} // namespace

void TOperatorCharTable::Initialize()
{
    if (gKinds)
        return;
    auto kinds = std::make_unique<TKinds>();
    kinds->fill(ockNone);
    for (const TOperatorChar& op : kOperators)
        (*kinds)[op.Char] = op.Kind;
    gKinds = std::move(kinds);
}

void TOperatorCharTable::Finalize()
{
    gKinds.reset();
}

bool TOperatorCharTable::IsInitialized()
{
    return gKinds != nullptr;
}

std::uint8_t TOperatorCharTable::Kind(char16_t c)
{
    HX_CHECK(gKinds != nullptr);
    return (*gKinds)[c];
}

std::uint8_t TOperatorCharTable::TokenKind(char16_t c, QChar listSeparator)
{
    // Tested before the table, so a separator that is also an operator character still gives 8.
    if (c == listSeparator.unicode())
        return ockListSeparator;
    return Kind(c);
}
