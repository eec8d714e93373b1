// The worksheet's cells are written as bytes, apart from the part's writer:
// numbers, references and elements must come out as that writer gives them.

#include "XlsxTestSupport.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/xlsx/ssXLSXByteXml.h"
#include "spreadsheet/xlsx/ssXLSXText.h"

#include <QBuffer>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace {

// Compares the worksheet's own number and XML writing with two references: Qt's shortest number
// form and the output of TSimpleXMLWriter. The number test runs edge cases and many random doubles
// through both formatting functions. For XML, a Script describes a series of writer calls through
// five callbacks, so that BySimpleWriter and ByBytes can replay the same calls and their bytes can
// be compared. The last test writes a whole package and looks for exact rows and cells in its
// worksheet.
QString QtShortest(double x) { return QString::number(x, 'g', QLocale::FloatingPointShortest); }

// FormatNumber fills the caller's buffer and answers the length, so the text is taken by length
// and needs no terminating zero.
QString Formatted(double x)
{
    char text[ssXLSXText::MaxNumberTextLength];
    return QString::fromLatin1(text, ssXLSXText::FormatNumber(text, x));
}

// Where the decimal and the exponent forms change over, the extremes, and
// numbers of every size and sign.
TEST(XlsxNumberText, IsTheShortestFormQtGives)
{
    // Some entries stress digit choice: 0.1 + 0.2 needs 17 digits (0.30000000000000004), and
    // 9007199254740993 is 2^53 + 1, which a double cannot hold and rounds to an even neighbour.
    std::vector<double> values = {0.0, -0.0, 1, -1, 10, 1e4, 1e5, 123456, 1e15, 1e16, 1e21, 1e100, 1e-4, 1e-5,
                                  0.0001234, 0.00001234, 1.5e-7, 0.1 + 0.2, 2.75, -3.125, 4.9e-324,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                  -std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(), 9007199254740993.0, 123456789012.0};
    for (int exponent = -12; exponent <= 22; ++exponent)
        for (const double mantissa : {1.0, 1.5, 12.0, 12.34, 99.0, 123456.0, 1234567890123.0})
            values.push_back(mantissa * std::pow(10.0, exponent));
    // The fixed seed makes each run test the same numbers, so a failure can be repeated.
    std::mt19937_64 random(76);
    for (int i = 0; i < 100000; ++i) {
        // Random bits read as a double reach exponents of every size, which random decimal values
        // would hardly do. Patterns that form an infinity or a NaN are dropped here and those
        // values are tested at the end.
        const std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x))
            values.push_back(x);
        // Adds everyday amounts from -10000 to 10000 with at most two decimals: a remainder of
        // 1000275 gives 2.75. The cast to a signed type comes before the subtraction, which would
        // otherwise wrap for small remainders.
        values.push_back(double(std::int64_t(bits % 2000001) - 1000000) / 100);
    }
    for (const double x : values) {
        // Asserts, so that one mistake ends the test instead of being reported for thousands of
        // values.
        ASSERT_EQ(Formatted(x), QtShortest(x)) << x;
        ASSERT_EQ(ssXLSXText::NumberText(x), QtShortest(x)) << x;
    }
    for (const double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(ssXLSXText::NumberText(x), QtShortest(x));
}

// One script run on both writers, as the worksheet calls them.
using Script = std::function<void(const std::function<void(const char*)>& start,
                                  const std::function<void(const QString&, const QString&)>& attribute,
                                  const std::function<void(const QString&)>& text,
                                  const std::function<void(const char*, const QString&)>& textElement,
                                  const std::function<void()>& end)>;

// Runs the script on the general writer to get the expected bytes. Finish has to succeed, or the
// comparison would be made with incomplete output.
QByteArray BySimpleWriter(const Script& script)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TSimpleXMLWriter xml(&buffer, true);
    script([&](const char* name) { xml.StartElement(QString::fromLatin1(name)); },
           [&](const QString& name, const QString& value) { xml.AddAttribute(name, value); },
           [&](const QString& text) { xml.AddText(text); },
           [&](const char* name, const QString& text) { xml.AddTextElement(QString::fromLatin1(name), text); },
           [&] { xml.EndElement(); });
    EXPECT_TRUE(xml.Finish());
    // Past the byte-order mark and the declaration, which the cells do not carry.
    return bytes.mid(bytes.indexOf("?>") + 2);
}

// Runs the same script on the byte writer, whose output has no declaration to cut off.
QByteArray ByBytes(const Script& script)
{
    TssXLSXByteXml xml(4);
    script([&](const char* name) { xml.StartElement(name); },
           [&](const QString& name, const QString& value) { xml.AddAttribute(name, value); },
           [&](const QString& text) { xml.AddText(text); },
           [&](const char* name, const QString& text) { xml.AddTextElement(name, text); }, [&] { xml.EndElement(); });
    return xml.Take();
}

TEST(XlsxByteXml, WritesWhatThePartWriterWrites)
{
    // Joins the characters that need care: markup and quotes, tab and line ends, three characters
    // XML 1.0 does not allow, UTF-8 sequences of two, three and four bytes, and two unpaired
    // surrogates, one before a letter and one at the very end.
    const QString awkward = QStringLiteral("a&b<c>d\"e'f\tg\nh\ri") + QChar(0) + QChar(0x0B) + QChar(0xFFFE) +
                            QString::fromUtf8("é€\xF0\x9F\x98\x80") + QChar(0xD800) + QStringLiteral("z") +
                            QChar(0xDC00);
    struct Case {
        const char* name;
        Script script;
    };
    // The callbacks come in the order start, attribute, text, textElement, end, and those a script
    // does not use are left unnamed. The comma operators keep the calls in sequence from left to
    // right.
    const Case cases[] = {
        {"EmptyElement", [](auto start, auto, auto, auto, auto end) { start("sheetData"), end(); }},
        {"NestedAndEmpty",
         [](auto start, auto attribute, auto, auto, auto end) {
             start("row"), attribute(QStringLiteral("r"), QStringLiteral("1")), start("c"), end(), start("c"),
                 start("is"), end(), end(), end();
         }},
        {"AwkwardAttribute",
         [&](auto start, auto attribute, auto, auto, auto end) {
             start("c"), attribute(QStringLiteral("xml:space"), awkward), end();
         }},
        {"AwkwardText",
         [&](auto start, auto, auto text, auto, auto end) {
             // The empty text in the middle must neither add anything nor disturb the text around
             // it.
             start("t"), text(awkward), text(QString()), text(QStringLiteral("more")), end();
         }},
        {"EmptyTextKeepsItsStartTagOpen",
         [](auto start, auto attribute, auto text, auto, auto end) {
             // An attribute is still accepted after an empty text, so that text must not close the
             // start tag.
             start("t"), text(QString()), attribute(QStringLiteral("a"), QStringLiteral("1")), end();
         }},
        {"TextElements",
         [&](auto start, auto, auto, auto textElement, auto end) {
             start("c"), textElement("f", awkward), textElement("v", QString()), end();
         }},
        {"LongText",
         [](auto start, auto, auto text, auto, auto end) {
             // A long plain run with a two-byte character at its end, 100002 bytes in UTF-8,
             // checks growth and encoding together.
             start("t"), text(QString(100000, QLatin1Char('x')) + QString::fromUtf8("é")), end();
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByBytes(c.script), BySimpleWriter(c.script)) << c.name;
}

TEST(XlsxByteXml, RefusesAnElementLeftOpen)
{
    TssXLSXByteXml xml;
    xml.StartElement("sheetData");
    // Taking the bytes with an element still open throws, and so does ending an element when none
    // was started.
    EXPECT_THROW(xml.Take(), Exception);
    EXPECT_THROW(TssXLSXByteXml().EndElement(), Exception);
}

// The cells' references at the columns where a letter is added, on the last
// row, and the row attributes beside the cells.
TEST(XlsxByteXml, CellReferencesAndRowsInTheWorksheet)
{
    TestWorkbook t;
    TssSheet* sheet = t.AddSheet(QStringLiteral("Data"));
    // The pairs surround each change in letters: Z and AA (26, 27), AZ and BA (52, 53), ZZ and AAA
    // (702, 703).
    const int cols[] = {1, 26, 27, 52, 53, 702, 703, 1024, ssMaxCol};
    const int rows[] = {1, 9, 10, 99999, ssMaxRow};
    // Dividing by 1024, a power of two, keeps the values exact in binary: row 9, column 27 holds
    // 9.0263671875.
    for (const int row : rows)
        for (const int col : cols)
            SetNumber(sheet, col, row, row + col / 1024.0);
    // Index 8 is row 9, and a size of 40 is expected as ht="30" below, three quarters of it.
    sheet->RowHeader().SetSize(8, 40);
    const QString xml = ReadPackage(WritePackageBytes(t.workbook)).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Each cell is sought as one whole string, so its reference, style and value must stand
    // together exactly as written.
    for (const int row : rows)
        for (const int col : cols)
            EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"%1\" s=\"0\"><v>%2</v></c>")
                                         .arg(CellRefToStr(col, row, false, false), QtShortest(row + col / 1024.0))))
                << col << " " << row;
    // A row of default height carries only its number, while the resized row has its height
    // attributes between the number and the first cell.
    EXPECT_TRUE(xml.contains(QLatin1String("<sheetData><row r=\"1\"><c r=\"A1\"")));
    EXPECT_TRUE(xml.contains(QLatin1String("<row r=\"9\" ht=\"30\" customHeight=\"1\"><c r=\"A9\"")));
    EXPECT_TRUE(xml.contains(QLatin1String("</row></sheetData>")));
    // Guards against the element being written twice, once by the part's writer and once with the
    // cells' bytes.
    EXPECT_EQ(xml.count(QLatin1String("<sheetData")), 1);
}

} // namespace
