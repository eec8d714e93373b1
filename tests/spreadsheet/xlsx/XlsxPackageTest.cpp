// The package: its entries in their fixed order, as every reader accepts them.

#include "XlsxTestSupport.h"

#include "spreadsheet/xlsx/ssXLSXPackage.h"

namespace {

TEST(XlsxPackage, EntriesComeInFixedOrder)
{
    const QByteArray bytes = ThreeSheetPackageBytes();
    const TPackage p = ReadPackage(bytes);
    EXPECT_EQ(p.order, (QStringList{"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                    "xl/theme/theme1.xml", "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                    "xl/worksheets/sheet3.xml", "docProps/app.xml", "[Content_Types].xml"}));
    CheckPackage(bytes);
}

// One theme per package, pointed at by the workbook and typed by an override:
// charts with automatic fills take its accents.
TEST(XlsxPackage, WorkbookCarriesOneTheme)
{
    const QByteArray bytes = ThreeSheetPackageBytes();
    const TPackage p = ReadPackage(bytes);
    EXPECT_EQ(p.order.filter(QStringLiteral("theme")), QStringList{QStringLiteral("xl/theme/theme1.xml")});
    const QString theme = p.Text(QStringLiteral("xl/theme/theme1.xml"));
    for (const char* expected : {"<a:clrScheme name=\"Office\">", "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>",
                                 "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>", "<a:majorFont><a:latin typeface=\"Cambria\"/>",
                                 "<a:minorFont><a:latin typeface=\"Calibri\"/>", "</a:fmtScheme>"})
        EXPECT_TRUE(theme.contains(QLatin1String(expected))) << expected;
    const QString rels = p.Text(QStringLiteral("xl/_rels/workbook.xml.rels"));
    EXPECT_EQ(rels.count(QLatin1String("relationships/theme\"")), 1) << rels.toStdString();
    EXPECT_TRUE(rels.contains(QLatin1String("Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                            "relationships/theme\" Target=\"theme/theme1.xml\"")))
        << rels.toStdString();
    const QString types = p.Text(QStringLiteral("[Content_Types].xml"));
    EXPECT_EQ(types.count(QLatin1String("theme1.xml")), 1) << types.toStdString();
    EXPECT_TRUE(types.contains(QLatin1String("<Override PartName=\"/xl/theme/theme1.xml\" "
                                             "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>")))
        << types.toStdString();
    EXPECT_EQ(ReadPackage(ThreeSheetPackageBytes()).parts.value(QStringLiteral("xl/theme/theme1.xml")),
              p.parts.value(QStringLiteral("xl/theme/theme1.xml")));
    CheckPackage(bytes, TOfficeCheck::Both);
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
