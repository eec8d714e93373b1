// The application-properties part, which the package's relationships point at.

#include "XlsxTestSupport.h"

namespace {

// LibreOffice reads references with the Excel syntax only in a package that
// names Excel as its application.
TEST(XlsxAppProperties, NameTheApplicationAndThePackagePointsAtThem)
{
    TestWorkbook t;
    t.AddSheet();
    const TPackage p = ReadPackage(WritePackageBytes(t.workbook));
    EXPECT_TRUE(p.Text(QStringLiteral("docProps/app.xml"))
                    .contains(QLatin1String("<Application>Microsoft Excel</Application>")));
    EXPECT_TRUE(p.Text(QStringLiteral("_rels/.rels"))
                    .contains(QLatin1String("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                            "extended-properties\" Target=\"docProps/app.xml\"")));
    EXPECT_TRUE(p.Text(QStringLiteral("[Content_Types].xml"))
                    .contains(QLatin1String("<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
                                            "vnd.openxmlformats-officedocument.extended-properties+xml\"/>")));
}

} // namespace
