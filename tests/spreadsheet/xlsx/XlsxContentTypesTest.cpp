// The content-types part.

#include "XlsxTestSupport.h"

namespace {

// Reads the content-types part of a three-sheet package and compares text positions, so that the
// shared strings are listed before the first sheet and the first sheet before the third.
TEST(XlsxContentTypes, OverridesFollowThePartsOrder)
{
    const QString types = ReadPackage(ThreeSheetPackageBytes()).Text(QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types")));
    EXPECT_LT(types.indexOf(QLatin1String("/xl/sharedStrings.xml")), types.indexOf(QLatin1String("/xl/worksheets/sheet1.xml")));
    EXPECT_LT(types.indexOf(QLatin1String("/xl/worksheets/sheet1.xml")), types.indexOf(QLatin1String("/xl/worksheets/sheet3.xml")));
}

} // namespace
