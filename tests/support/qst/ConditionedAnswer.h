#pragma once
// An answer whose conditions hold on opening: on its first sheet "Q1", B1
// is 1, which hides row 4 and column C (row 5 would need 2); the second
// sheet "Q2" is hidden by its condition, the third "Q3" is not. Column A
// holds "Name 2" to "Name 6", column C "Far 2" to "Far 6", and D4 and D5 an
// amount component ("Amount", mandatory).

#include "support/qst/QstxBuilder.h"

inline QstxBuilder ConditionedAnswer()
{
    QstxBuilder a;
    a.Sheets({QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")});
    a.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Amount\" m=\"1\"/></components></components>";
    QByteArray first = "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"2\"><v>1</v><conds>"
                       "<cond type=\"TssHeaderConditioning\" target=\"$4:$4\"><cf>$B$1=1</cf></cond>"
                       "<cond type=\"TssHeaderConditioning\" target=\"$C:$C\"><cf>$B$1&lt;&gt;0</cf></cond>"
                       "<cond type=\"TssHeaderConditioning\" target=\"$5:$5\"><cf>$B$1=2</cf></cond>"
                       "</conds></c></row>";
    for (int r = 2; r <= 6; ++r)
        first += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v t=\"3\">Name " + QByteArray::number(r) +
                 "</v></c><c c=\"3\"><v t=\"3\">Far " + QByteArray::number(r) + "</v></c>" +
                 (r == 4 || r == 5 ? "<c c=\"4\" q=\"0\"/>" : "") + "</row>";
    a.Parts["sheets/sheet0.xml"] = first + "</rows></sheet>";
    a.Parts["sheets/sheet1.xml"] = "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">Second sheet</v>"
                                   "<conds><cond type=\"TssSheetConditioning\"><cf>Q1!$B$1=1</cf></cond></conds></c></row></rows></sheet>";
    a.Parts["sheets/sheet2.xml"] = "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">Third sheet</v>"
                                   "<conds><cond type=\"TssSheetConditioning\"><cf>Q1!$B$1=2</cf></cond></conds></c></row></rows></sheet>";
    return a;
}
