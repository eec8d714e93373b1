// The package: its entries in their fixed order, as every reader accepts them.

#include "XlsxTestSupport.h"

#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <zlib.h>

namespace {

// The checksum the central directory gives the entry `name` (0 when absent).
quint32 DirectoryCrc(const QByteArray& zip, const QByteArray& name)
{
    const auto word = [&zip](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(zip[at + i]);
        return value;
    };
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= zip.size();
         at = zip.indexOf("PK\x01\x02", at + 46))
        if (zip.mid(at + 46, qsizetype(word(at + 28, 2))) == name)
            return word(at + 16, 4);
    return 0;
}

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

// A part deflated in pieces as it is written reads back as its bytes joined:
// pieces empty, small, and larger than one step of the deflating, in any
// number, the last one ending the stream.
TEST(XlsxPackage, APartDeflatedInPiecesReadsAsItsBytesJoined)
{
    QByteArray large;
    for (int i = 0; large.size() < (3 << 20); ++i)
        large += "<c r=\"A" + QByteArray::number(i) + "\"><v>" + QByteArray::number(i * 7919 % 100003) + "</v></c>";
    const struct {
        const char* Name;
        std::vector<QByteArray> Pieces;
    } cases[] = {
        {"one piece", {QByteArray("<a/>")}},
        {"empty pieces around", {QByteArray(), QByteArray("<a>"), QByteArray(), QByteArray("</a>")}},
        {"a large piece between small ones", {QByteArray("<rows>"), large, QByteArray("</rows>")}},
        {"all empty", {QByteArray(), QByteArray()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TssXLSXDeflated> pieces;
        QByteArray whole;
        for (size_t i = 0; i < c.Pieces.size(); ++i) {
            // The large piece comes in uneven slices, as rows are drained.
            TssXLSXDeflated& piece = pieces.emplace_back();
            for (qsizetype at = 0; at < c.Pieces[i].size(); at += 777777)
                piece.Append(c.Pieces[i].mid(at, 777777));
            piece.End(i + 1 == c.Pieces.size());
            whole += c.Pieces[i];
        }
        TssXLSXPackage package;
        package.AddPart(QStringLiteral("xl/part.xml"), std::move(pieces), QStringLiteral("type/part"));
        package.AddPart(QStringLiteral("b.xml"), QByteArray("<b/>"));
        const QByteArray bytes = package.Finish();
        const TPackage p = ReadPackage(bytes);
        EXPECT_EQ(p.order, (QStringList{"xl/part.xml", "b.xml", "[Content_Types].xml"}));
        EXPECT_TRUE(p.parts.value(QStringLiteral("xl/part.xml")) == whole);
        EXPECT_EQ(DirectoryCrc(bytes, "xl/part.xml"),
                  quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(whole.constData()), uInt(whole.size()))));
        EXPECT_EQ(p.parts.value(QStringLiteral("b.xml")), QByteArray("<b/>"));
        // Deflated, not stored: the large part takes a fraction of its size.
        if (whole.size() > (1 << 20))
            EXPECT_LT(bytes.size(), whole.size() / 3);
    }
}

} // namespace
