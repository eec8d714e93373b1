#pragma once
// An answer whose pattern "Lines" (A3:F3, one component "Product" in A3)
// holds three answered lines, over a merged area F6:G6 that reaches past the
// pattern's columns and says "Signed here": once the lines are in, the area
// and its text are on row 8.

#include "support/qst/QstxBuilder.h"

inline QstxBuilder PatternAboveAWideMerge()
{
    QstxBuilder a;
    a.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Product\"/></components></components>";
    a.Parts["sheets/sheet0.xml"] =
        "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">Lines</v></c></row>"
        "<row r=\"3\"><c c=\"1\" q=\"0\"/></row><row r=\"6\"><c c=\"6\"><v t=\"3\">Signed here</v></c></row>"
        "</rows><merges><m r=\"6,6,7,6\"/></merges></sheet>";
    a.Parts["containers.xml"] =
        "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:F3\" addline=\"1\"/></patterns></containers>";
    a.Extra.push_back({"answers/Lines.xml", "<answers><c i=\"0\"><r><v t=\"3\">P0</v></r><r><v t=\"3\">P1</v></r>"
                                            "<r><v t=\"3\">P2</v></r></c></answers>"});
    return a;
}
