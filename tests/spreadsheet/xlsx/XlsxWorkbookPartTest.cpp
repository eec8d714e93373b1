// The workbook part: the sheets with their states and names, and the defined names.

#include "XlsxTestSupport.h"

namespace {

// The name becomes the suffix of the generated test's name, so it has to be unique in the suite
// and hold nothing but letters, digits and underscores.
struct SheetStateCase {
    const char* name;
    // Visibility 0 is a visible sheet and 1 a hidden one. Of the hidden kinds, 0 is written as
    // "hidden", 1 as "veryHidden", and 2 keeps the sheet out of the part.
    std::vector<std::pair<uint8_t, uint8_t>> sheets; // visibility, hidden kind
    const char* expected;                            // sheets element and activeTab
};

class XlsxSheetStates : public ::testing::TestWithParam<SheetStateCase> {};

TEST_P(XlsxSheetStates, SheetsElementFollowsVisibility)
{
    TestWorkbook t;
    int i = 0;
    for (const auto& s : GetParam().sheets) {
        TssSheet* sheet = t.AddSheet(QStringLiteral("S%1").arg(++i));
        t.workbook.SetSheetVisibility(sheet, s.first);
        sheet->HiddenKind = s.second;
    }
    const QString wb = ReadPackage(WritePackageBytes(t.workbook)).Text(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(wb.contains(QLatin1String(GetParam().expected))) << wb.toStdString();
}

// With no visible sheet activeTab falls back to 0. Otherwise it is the zero-based place of the
// first visible sheet among those written: {1, 0}, {0, 0} gives 1, but {1, 2}, {0, 0} gives 0,
// because S1 is dropped and S2 moves up to sheetId 1 and rId1.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxSheetStates,
    ::testing::Values(
        SheetStateCase{"AllHidden", {{1, 0}, {1, 1}},
                       "<workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"S1\" sheetId=\"1\" state=\"hidden\" "
                       "r:id=\"rId1\"/><sheet name=\"S2\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId2\"/></sheets>"},
        SheetStateCase{"FirstVisibleIsActive", {{1, 0}, {0, 0}}, "<workbookView activeTab=\"1\"/>"},
        SheetStateCase{"InternalHiddenLeftOut", {{1, 2}, {0, 0}},
                       "<workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"S2\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rename is keyed "two" while the sheet is called "Two", so the lookup has to ignore case. The
// blank in the new name forces quotes in each reference.
TEST(XlsxWorkbookPart, RenamesReachSheetsNamesAndPrintAreas)
{
    TestWorkbook t;
    t.AddSheet(QStringLiteral("Data"));
    TssSheet* b = t.AddSheet(QStringLiteral("Two"));
    // Print areas count columns and rows from 0 with both ends included: 0, 0, 2, 9 is A1:C10.
    b->PrintArea().SetRect(TRect{0, 0, 2, 9});
    TssXSLXQstExportInfos infos;
    infos.SheetRenames.Add(QStringLiteral("two"), QStringLiteral("Sales 2026"));
    // Cell points count from 1, column first, so (3, 5) is C5. The empty text leaves the reference
    // to be built from the sheet and the point.
    infos.ExtraDefinedNames.push_back({b, ssPoint(3, 5), QString(), QStringLiteral("Cell"), false, true, -1});
    const QByteArray bytes = WritePackageBytes(t.workbook, &infos);
    const QString wb = ReadPackage(bytes).Text(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(wb.contains(QLatin1String("<sheet name=\"Sales 2026\" sheetId=\"2\" r:id=\"rId2\"/>")));
    EXPECT_TRUE(wb.contains(QLatin1String("<definedName name=\"Cell\">'Sales 2026'!$C$5</definedName>")));
    // localSheetId is the sheet's zero-based place, hence 1 for the sheet whose sheetId is 2.
    EXPECT_TRUE(wb.contains(
        QLatin1String("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'Sales 2026'!$A$1:$C$10</definedName>")));
    const QJsonObject read = CheckPackage(bytes);
    EXPECT_EQ(SheetRead(read, 1)["print_area"].toString(), QStringLiteral("$A$1:$C$10"));
    EXPECT_EQ(read["names"].toObject()["Cell"].toString(), QStringLiteral("'Sales 2026'!$C$5"));
}

TEST(XlsxWorkbookPart, NoNamesNoPrintAreaWritesNoDefinedNames)
{
    TestWorkbook t;
    t.AddSheet();
    EXPECT_FALSE(ReadPackage(WritePackageBytes(t.workbook)).Text("xl/workbook.xml").contains("definedNames"));
}

// The order ignores case, so "alpha" comes first although it was added third; where two names
// differ in case alone, the one local to a sheet precedes the global one.
TEST(XlsxWorkbookPart, DefinedNamesSortedLocalFirstAndInvalidOnesReported)
{
    TestWorkbook t;
    TssSheet* a = t.AddSheet(QStringLiteral("Data"));
    TssSheet* b = t.AddSheet(QStringLiteral("Other"));
    TssXSLXQstExportInfos infos;
    // The first entry has no sheet and relies on its text; the fifth member, true for "total"
    // alone, makes a name local.
    infos.ExtraDefinedNames = {
        {nullptr, ssPoint(1, 1), QStringLiteral("Data!$A$1"), QStringLiteral("Total"), false, true, -1},
        {b, ssPoint(2, 2), QString(), QStringLiteral("total"), true, true, -1},
        {a, ssPoint(1, 1), QString(), QStringLiteral("alpha"), false, true, -1},
        {a, ssPoint(3, 5), QString(), QStringLiteral("1abc"), false, true, -1},
        {a, ssPoint(3, 5), QString(), QStringLiteral("a b"), false, true, -1},
        {a, ssPoint(3, 5), QString(), QStringLiteral("quiet name"), false, false, -1},
    };
    QStringList warnings;
    const QByteArray bytes = WritePackageBytes(t.workbook, &infos, &warnings);
    const QString wb = ReadPackage(bytes).Text(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(wb.contains(QLatin1String(
        "<definedNames><definedName name=\"alpha\">Data!$A$1</definedName>"
        "<definedName name=\"total\" localSheetId=\"1\">Other!$B$2</definedName>"
        "<definedName name=\"Total\">Data!$A$1</definedName></definedNames>")))
        << wb.toStdString();
    // The character rule is logged only; the others reach the user too.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("\"1abc\" is not a valid range name: first character must be a "
                                                   "letter or _ or \\")});
    // The JSON is dropped here: the call matters for the expectations it makes itself.
    CheckPackage(bytes);
}

} // namespace
