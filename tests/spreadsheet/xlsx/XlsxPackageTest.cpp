// The package: its entries in their fixed order, as every reader accepts them.

#include "XlsxTestSupport.h"

#include "spreadsheet/xlsx/ssXLSXPackage.h"

namespace {

TEST(XlsxPackage, EntriesComeInFixedOrder)
{
    const QByteArray bytes = ThreeSheetPackageBytes();
    const TPackage p = ReadPackage(bytes);
    EXPECT_EQ(p.order, (QStringList{"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                    "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                    "xl/worksheets/sheet3.xml", "docProps/app.xml", "[Content_Types].xml"}));
    CheckPackage(bytes);
}

// The content types close the package, after the parts in the order they were added.
TEST(XlsxPackage, PartsKeepTheirOrderAndTheContentTypesComeLast)
{
    TssXLSXPackage package;
    package.AddPart(QStringLiteral("b.xml"), QByteArray("<b/>"), QStringLiteral("type/b"));
    package.AddPart(QStringLiteral("a.xml"), QByteArray("<a/>"));
    const TPackage p = ReadPackage(package.Finish());
    EXPECT_EQ(p.order, (QStringList{"b.xml", "a.xml", "[Content_Types].xml"}));
    EXPECT_EQ(p.parts.value(QStringLiteral("a.xml")), QByteArray("<a/>"));
    const QString types = p.Text(QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.contains(QLatin1String("<Override PartName=\"/b.xml\" ContentType=\"type/b\"/>")))
        << types.toStdString();
    EXPECT_FALSE(types.contains(QLatin1String("/a.xml")));
}

} // namespace
