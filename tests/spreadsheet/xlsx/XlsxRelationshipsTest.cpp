// The relationships parts.

#include "XlsxTestSupport.h"

#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"

namespace {

// Builds packages in memory and checks the relationships parts as text after unzipping. One test
// goes through the whole writer with a three-sheet workbook, and the other fills relationship
// lists by hand and adds them to a package directly. In both, the identifiers and targets are
// matched inside complete attribute strings, so a change in attribute order also fails.
TEST(XlsxRelationships, WorkbookPointsAtItsSheetsThenStylesAndSharedStrings)
{
    const QString rels = ReadPackage(ThreeSheetPackageBytes()).Text(QStringLiteral("xl/_rels/workbook.xml.rels"));
    // Identifiers run on from the sheets: three sheets take rId1 to rId3, so styles get rId4 and
    // shared strings rId5.
    for (const char* expected : {"Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"",
                                 "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet3.xml\"",
                                 "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"",
                                 "Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\""})
        EXPECT_TRUE(rels.contains(QLatin1String(expected))) << expected;
}

// A part that points at nothing has no relationships part at all.
TEST(XlsxRelationships, EmptyListWritesNoPart)
{
    TssXLSXPackage package;
    TssXLSXRelationShips().AddTo(package, QStringLiteral("xl/_rels/none.xml.rels"));
    TssXLSXRelationShips one;
    one.Add(FormatRelationshipId(7), ssXLSXNs::RelType(QStringLiteral("styles")), QStringLiteral("styles.xml"));
    one.AddTo(package, QStringLiteral("xl/_rels/one.xml.rels"));
    const TPackage p = ReadPackage(package.Finish());
    // Comparing the whole part list shows that the empty list left no entry, and that the content
    // types come last, after the parts they describe.
    EXPECT_EQ(p.order, (QStringList{"xl/_rels/one.xml.rels", "[Content_Types].xml"}));
    EXPECT_TRUE(p.Text(QStringLiteral("xl/_rels/one.xml.rels"))
                    .contains(QLatin1String("<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/"
                                            "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>")));
}

} // namespace
