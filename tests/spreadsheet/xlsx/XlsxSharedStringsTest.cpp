// The shared-string table and its part.

#include "XlsxTestSupport.h"

namespace {

// Writes two sheets that share a text and checks that the table holds it once, at index 0, that
// the second sheet refers to that index, and that a leading blank is kept by xml:space on the t
// element.
TEST(XlsxSharedStrings, OneIndexPerTextAcrossSheetsAndPreserveOnT)
{
    TestWorkbook t;
    SetText(t.AddSheet(), 1, 1, QStringLiteral("same"));
    TssSheet* b = t.AddSheet();
    SetText(b, 1, 1, QStringLiteral(" lead"));
    SetText(b, 2, 1, QStringLiteral("same"));
    const TPackage p = ReadPackage(WritePackageBytes(t.workbook));
    EXPECT_TRUE(p.Text("xl/sharedStrings.xml")
                    .endsWith(QLatin1String("<si><t>same</t></si><si><t xml:space=\"preserve\"> lead</t></si></sst>")))
        << p.Text("xl/sharedStrings.xml").toStdString();
    EXPECT_TRUE(p.Text("xl/worksheets/sheet2.xml").contains(QLatin1String("<c r=\"B1\" s=\"0\" t=\"s\"><v>0</v></c>")));
}

} // namespace
