// The package, the workbook part and saving.

#include "XlsxTestSupport.h"

#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <QJsonArray>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

namespace {

TEST(XlsxPackage, EntriesComeInFixedOrderWithTheirContentTypes)
{
    TestWorkbook t;
    SetNumber(t.AddSheet(QStringLiteral("A")), 1, 1, 1);
    t.AddSheet(QStringLiteral("B"));
    t.AddSheet(QStringLiteral("C"));
    const TPackage p = ReadPackage(WritePackageBytes(t.workbook));
    EXPECT_EQ(p.order, (QStringList{"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                    "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                    "xl/worksheets/sheet3.xml", "docProps/app.xml", "[Content_Types].xml"}));
    const QString rels = p.Text(QStringLiteral("xl/_rels/workbook.xml.rels"));
    for (const char* expected : {"Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"",
                                 "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet3.xml\"",
                                 "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"",
                                 "Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\""})
        EXPECT_TRUE(rels.contains(QLatin1String(expected))) << expected;
    const QString types = p.Text(QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types")));
    EXPECT_LT(types.indexOf(QLatin1String("/xl/sharedStrings.xml")), types.indexOf(QLatin1String("/xl/worksheets/sheet1.xml")));
    EXPECT_LT(types.indexOf(QLatin1String("/xl/worksheets/sheet1.xml")), types.indexOf(QLatin1String("/xl/worksheets/sheet3.xml")));
    CheckPackage(WritePackageBytes(t.workbook));
}

TEST(XlsxPackage, SameWorkbookGivesSameBytes)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    SetText(s, 1, 1, QStringLiteral("x"));
    SetNumber(s, 2, 1, 0.1);
    const QByteArray first = WritePackageBytes(t.workbook);
    // Across a change of the two-second DOS clock tick.
    QThread::sleep(2);
    EXPECT_EQ(WritePackageBytes(t.workbook), first);
}

struct SheetStateCase {
    const char* name;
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

TEST(XlsxPackage, RenamesReachSheetsNamesAndPrintAreas)
{
    TestWorkbook t;
    t.AddSheet(QStringLiteral("Data"));
    TssSheet* b = t.AddSheet(QStringLiteral("Two"));
    b->PrintArea().SetRect(TRect{0, 0, 2, 9});
    TssXSLXQstExportInfos infos;
    infos.SheetRenames.Add(QStringLiteral("two"), QStringLiteral("Sales 2026"));
    infos.ExtraDefinedNames.push_back({b, ssPoint(3, 5), QString(), QStringLiteral("Cell"), false, true, -1});
    const QByteArray bytes = WritePackageBytes(t.workbook, &infos);
    const QString wb = ReadPackage(bytes).Text(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(wb.contains(QLatin1String("<sheet name=\"Sales 2026\" sheetId=\"2\" r:id=\"rId2\"/>")));
    EXPECT_TRUE(wb.contains(QLatin1String("<definedName name=\"Cell\">'Sales 2026'!$C$5</definedName>")));
    EXPECT_TRUE(wb.contains(
        QLatin1String("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'Sales 2026'!$A$1:$C$10</definedName>")));
    const QJsonObject read = CheckPackage(bytes);
    EXPECT_EQ(SheetRead(read, 1)["print_area"].toString(), QStringLiteral("$A$1:$C$10"));
    EXPECT_EQ(read["names"].toObject()["Cell"].toString(), QStringLiteral("'Sales 2026'!$C$5"));
}

// Sheet names the model keeps but readers refuse, and the names the package
// gives them; references to the sheets follow. One workbook holds them all,
// so that LibreOffice starts once.
TEST(XlsxSheetNames, ReadersAcceptThemAndReferencesFollow)
{
    struct Case {
        QString name;    // in the model
        QString written; // in the package
    };
    const std::vector<Case> cases{
        {"[x]", "_x_"},
        {"a/b?*:", "a_b___"},
        {"c\\d", "c_d"},
        {QString(40, QLatin1Char('n')), QString(31, QLatin1Char('n'))},
        {"'lead", "_lead"},
        {"trail'", "trail_"},
        {"HISTORY", "HISTORY_"},
        {"t\tb", "t_b"},
        // A name made readable does not take one a later sheet bears.
        {"a/b", "a_b (2)"},
        {"a_b", "a_b"},
        {QString(31, QLatin1Char('x')) + QLatin1Char('?'), QString(27, QLatin1Char('x')) + QStringLiteral(" (2)")},
        {QString(31, QLatin1Char('x')), QString(31, QLatin1Char('x'))},
        // Kept as they are.
        {"History 2", "History 2"},
        {"Historyx", "Historyx"},
        {"Sales data", "Sales data"},
        {"O'Brien", "O'Brien"},
        {QString(31, QLatin1Char('k')), QString(31, QLatin1Char('k'))},
        {QString::fromUtf8("\xC3\x89t\xC3\xA9"), QString::fromUtf8("\xC3\x89t\xC3\xA9")},
    };
    TestWorkbook t;
    TssXSLXQstExportInfos infos;
    for (size_t i = 0; i < cases.size(); ++i) {
        TssSheet* s = t.AddSheet(cases[i].name);
        SetNumber(s, 1, 1, double(i + 1));
        SetInput(s, 2, 1, QLatin1Char('=') + SheetPointRefToStr(s->Name(), ssPoint(1, 1), false, false) +
                              QStringLiteral("*10"));
        infos.ExtraDefinedNames.push_back({s, ssPoint(1, 1), QString(), QStringLiteral("Name_%1").arg(i), false, true, -1});
    }
    const QByteArray bytes = WritePackageBytes(t.workbook, &infos);
    const QJsonObject read = CheckPackage(bytes, TOfficeCheck::LibreOfficeOnly);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const QString written = cases[i].written;
        const QJsonObject sheet = SheetRead(read, int(i));
        EXPECT_EQ(sheet["title"].toString(), written);
        EXPECT_EQ(sheet["cells"].toObject()["B1"].toObject()["v"].toString(),
                  QLatin1Char('=') + SheetPointRefToStr(written, ssPoint(1, 1), false, false) + QStringLiteral("*10"));
        EXPECT_EQ(read["names"].toObject()[QStringLiteral("Name_%1").arg(i)].toString(),
                  SheetPointRefToStr(written, ssPoint(1, 1), true, true));
    }
    // Each sheet's formula finds its own value.
    const QJsonArray sheets = read["office"].toObject()["soffice"].toArray();
    EXPECT_EQ(sheets.size(), qsizetype(cases.size()));
    for (const QJsonValue sheet : sheets) {
        const QJsonArray row = sheet.toArray().at(0).toArray();
        EXPECT_EQ(row.at(1).toString().toInt(), row.at(0).toString().toInt() * 10)
            << QJsonDocument(row).toJson().toStdString();
    }
}

TEST(XlsxPackage, RenameToARefusedNameIsMadeReadable)
{
    TestWorkbook t;
    t.AddSheet(QStringLiteral("Data"));
    t.AddSheet(QStringLiteral("Two"));
    TssXSLXQstExportInfos infos;
    infos.SheetRenames.Add(QStringLiteral("data"), QStringLiteral("Sales 2026"));
    infos.SheetRenames.Add(QStringLiteral("two"), QStringLiteral("Sales/2026"));
    const QJsonObject read = CheckPackage(WritePackageBytes(t.workbook, &infos));
    EXPECT_EQ(SheetRead(read, 0)["title"].toString(), QStringLiteral("Sales 2026"));
    EXPECT_EQ(SheetRead(read, 1)["title"].toString(), QStringLiteral("Sales_2026"));
    // The caller's table is left as it was.
    QString renamed;
    ASSERT_TRUE(infos.SheetRenames.TryGetValue(QStringLiteral("Two"), renamed));
    EXPECT_EQ(renamed, QStringLiteral("Sales/2026"));
}

TEST(XlsxPackage, NoNamesNoPrintAreaWritesNoDefinedNames)
{
    TestWorkbook t;
    t.AddSheet();
    EXPECT_FALSE(ReadPackage(WritePackageBytes(t.workbook)).Text("xl/workbook.xml").contains("definedNames"));
}

TEST(XlsxPackage, DefinedNamesSortedLocalFirstAndInvalidOnesReported)
{
    TestWorkbook t;
    TssSheet* a = t.AddSheet(QStringLiteral("Data"));
    TssSheet* b = t.AddSheet(QStringLiteral("Other"));
    TssXSLXQstExportInfos infos;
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
    CheckPackage(bytes);
}

TEST(XlsxPackage, CalcProbeFailsToZeroVersion)
{
    TestWorkbook t;
    t.AddSheet();
    TssXLSXWriter writer(&t.workbook, true);
    EXPECT_EQ(writer.CalcMajor(), 0);
    EXPECT_FALSE(writer.IsCalcVersionAtLeast(4, 3));
    EXPECT_TRUE(writer.OfficeSuiteVersionBelow(4, 3));
    struct Case {
        const char* text;
        int major, minor;
    };
    for (const Case& c : {Case{"4.1.6", 4, 1}, Case{"7", 0, 0}, Case{"7.x", 7, 0}, Case{"x.3", 0, 0}, Case{"24.2", 24, 2}}) {
        int major = -1, minor = -1;
        TssXLSXWriter::ParseCalcVersion(QString::fromLatin1(c.text), major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(XlsxPackage, AdditionalValuesAreWrittenThenUndone)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    SetNumber(s, 1, 1, 42);
    TssXSLXQstExportInfos infos;
    infos.AdditionalValues = {{s, ssPoint(1, 1), QStringLiteral("over")}, {s, ssPoint(2, 1), QStringLiteral("new")}};
    const QJsonObject read = CheckPackage(WritePackageBytes(t.workbook, &infos));
    const QJsonObject cells = SheetRead(read, 0)["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["v"].toString(), QStringLiteral("over"));
    EXPECT_EQ(cells["B1"].toObject()["v"].toString(), QStringLiteral("new"));
    EXPECT_TRUE(cells["B1"].toObject()["quote"].toBool());
    // The cell that held a value has it back; the other is empty again.
    ASSERT_NE(s->GetValue(1, 1), nullptr);
    EXPECT_EQ(s->GetValue(1, 1)->AsNumber(), 42);
    EXPECT_EQ(s->GetValue(2, 1), nullptr);
    EXPECT_FALSE(t.workbook.IsLocked());
    EXPECT_FALSE(t.workbook.IsExporting());
}

TEST(XlsxSave, FailuresKeepThePreviousFile)
{
    TestWorkbook t;
    SetNumber(t.AddSheet(), 1, 1, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("previous");
    }
    TssXLSXWriter writer(&t.workbook, false);
    QString error;

    // Permissions do not stop the super-user: the read-only folder only counts for others.
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(writer.SaveToFile(path, nullptr, error));
        EXPECT_EQ(error, QStringLiteral("Unable to write file \"%1\"\rMake sure it is not readonly or being used by "
                                        "another process and try again.").arg(path));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file-size limit below the package's size.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    error.clear();
    const bool saved = writer.SaveToFile(path, nullptr, error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.startsWith(QLatin1String("Unable to write file")));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous"));
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.xlsx")});

    EXPECT_TRUE(writer.SaveToFile(path, nullptr, error)) << error.toStdString();
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    EXPECT_TRUE(written.readAll().startsWith("PK"));
}

} // namespace
