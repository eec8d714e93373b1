/*
 * Supplies the token stack's out-of-line parts: the underflow error and the shared invalid token.
 */
#include "spreadsheet/calc/formula/TokenStack.h"

#include "common/base/HxException.h"

void TTokenStack::ThrowPop()
{
    throw Exception(QStringLiteral("TTokenStack.Pop"));
}

const TToken& TTokenStack::Empty()
{
    static const TToken empty;
    return empty;
}
