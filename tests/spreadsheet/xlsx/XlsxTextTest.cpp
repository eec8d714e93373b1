// Numbers and texts as the parts write them.

#include "XlsxTestSupport.h"

#include "spreadsheet/xlsx/ssXLSXText.h"

namespace {

// A cell's text ends at its first NUL in the model; the escapes still carry
// any character XML cannot hold.
TEST(XlsxText, EscapesCharactersXmlCannotHold)
{
    const QChar nul(0);
    struct Case {
        QString text;
        QString written;
    };
    for (const Case& c : {Case{QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("a_x0000_b")},
                          Case{QString(nul), QStringLiteral("_x0000_")},
                          Case{QStringLiteral("\x0B\x0C"), QStringLiteral("_x000B__x000C_")},
                          Case{QString(QChar(0xFFFE)) + QChar(0xFFFF), QStringLiteral("_xFFFE__xFFFF_")},
                          Case{QStringLiteral("_x0000_") + nul, QStringLiteral("_x005F_x0000__x0000_")},
                          Case{QStringLiteral("plain\ttext\n"), QStringLiteral("plain\ttext\n")},
                          Case{QStringLiteral("_x00"), QStringLiteral("_x00")}})
        EXPECT_EQ(ssXLSXText::EscapedCellText(c.text), c.written) << c.written.toStdString();
}

} // namespace
