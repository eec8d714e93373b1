// The parts' shared context: the names sheets bear in the package.

#include "XlsxTestSupport.h"

#include "spreadsheet/model/references/RefText.h"

#include <QJsonArray>

namespace {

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

TEST(XlsxSheetNames, RenameToARefusedNameIsMadeReadable)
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

} // namespace
