#include "QstTestSupport.h"
#include "support/qst/QstxBuilder.h"
#include "support/qst/QstxHostile.h"
#include "support/qst/PatternAboveAWideMerge.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "qst/core/document/QstPattern.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The package read back by openpyxl (and opened by LibreOffice when asked),
// through the XLSX writer's own checker.
QJsonObject ReadBack(const QString& path, bool libreOffice)
{
    return CheckedXlsx(path, libreOffice ? QStringLiteral("--libreoffice") : QString());
}

QStringList Titles(const QJsonObject& read)
{
    QStringList titles;
    for (const QJsonValue& s : read[QStringLiteral("sheets")].toArray())
        titles << s.toObject()[QStringLiteral("title")].toString();
    return titles;
}

class QstExport : public QstLanguageTest {
protected:
    TQstSheet* Sheet(const QString& name) { return q.Workbook().AddQstSheet(name); }
    void Bind(TQstSheet* sheet, int col, int row, const QString& name, const QString& value = QString())
    {
        q.SetCellComponent(*sheet, ssPoint(col, row), NewComponent(q, name));
        if (!value.isEmpty())
            sheet->Cells().Values().SetValue(col, row, TssValue::CreateString(value));
    }
    bool Export(QString& message, QStringList& warnings)
    {
        return q.ExportToXLSX(path, warnings, message);
    }

    TQuestionnaire q{TQuestionnaire::Answer};
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("export.xlsx"));
};

TEST_F(QstExport, SheetNamesAreCleanAndUnique)
{
    const QString forty = QStringLiteral("A sheet name of forty characters, long!!");
    ASSERT_EQ(forty.size(), 40);
    TQstSheet* data = Sheet(QStringLiteral("Data:1"));
    Sheet(QStringLiteral("Data/1"));
    Sheet(forty);
    // The model refuses names that differ only in case; sanitising can make them.
    TQstSheet* caseSheet = Sheet(QStringLiteral("Case:"));
    TQstSheet* upper = Sheet(QStringLiteral("CASE/"));
    TQstSheet* internal = Sheet(QStringLiteral("Internal"));
    internal->HiddenKind = 2;
    internal->Hide(0);
    TQstSheet* user = Sheet(QStringLiteral("UserHidden"));
    user->Hide(0);
    Bind(data, 2, 2, QStringLiteral("Age"), QStringLiteral("42"));
    Bind(upper, 3, 4, QStringLiteral("Town"), QStringLiteral("Lyon"));
    Bind(internal, 1, 1, QStringLiteral("Secret"), QStringLiteral("s"));
    Bind(caseSheet, 1, 1, QStringLiteral("1st"), QString());
    QString message;
    QStringList warnings{QStringLiteral("old")};
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    EXPECT_EQ(message, "");
    const QJsonObject read = ReadBack(path, true);
    EXPECT_EQ(Titles(read), (QStringList{"Data_1", "Data_10", forty.left(31), "Case_", "CASE_0", "UserHidden"}));
    const QJsonObject names = read[QStringLiteral("names")].toObject();
    EXPECT_EQ(names[QStringLiteral("Age")].toString(), "Data_1!$B$2");
    EXPECT_EQ(names[QStringLiteral("Town")].toString(), "CASE_0!$C$4");
    EXPECT_FALSE(names.contains(QStringLiteral("Secret")));
    const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 6);
    EXPECT_EQ(sheets[5].toObject()[QStringLiteral("state")].toString(), "hidden");
    // A component named as no reader accepts is left out, without a
    // warning (the designer chose the name); the old warnings are replaced.
    EXPECT_FALSE(names.contains(QStringLiteral("1st")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The model keeps its own names.
    EXPECT_EQ(q.Workbook().GetSheet(0)->Name(), "Data:1");
    EXPECT_EQ(q.Workbook().GetSheet(4)->Name(), "CASE/");
}

TEST_F(QstExport, NotExportableComponentsWriteNoValue)
{
    TQstSheet* sheet = Sheet(QStringLiteral("S"));
    Bind(sheet, 1, 1, QStringLiteral("Kept"), QStringLiteral("visible"));
    Bind(sheet, 1, 2, QStringLiteral("Private"), QStringLiteral("secret"));
    q.GetCellComponent(sheet, 1, 2)->SetNotExportable(true);
    QString message;
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    const QJsonObject read = ReadBack(path, false);
    const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
    ASSERT_FALSE(sheets.isEmpty());
    const QJsonObject cells = sheets[0].toObject()[QStringLiteral("cells")].toObject();
    EXPECT_EQ(cells[QStringLiteral("A1")].toObject()[QStringLiteral("v")].toString(), "visible");
    EXPECT_TRUE(cells[QStringLiteral("A2")].toObject()[QStringLiteral("v")].isNull());
    // Input cells stay unlocked, the others locked.
    EXPECT_FALSE(cells[QStringLiteral("A1")].toObject()[QStringLiteral("locked")].toBool());
}

// Readers keep at most 32,767 characters in a cell: a longer text is cut,
// and the export's warnings say which cells lost their end (a text of 100 MB
// was once cut without a word).
TEST_F(QstExport, LongTextsAreCutAndListed)
{
    TQstSheet* sheet = Sheet(QStringLiteral("Long"));
    Bind(sheet, 2, 3, QStringLiteral("Story"), QString(40000, u'x'));
    Bind(sheet, 1, 1, QStringLiteral("Short"), QString(32767, u'y'));
    InBoth([&](int language) {
        QString message;
        QStringList warnings;
        ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
        EXPECT_EQ(warnings, QStringList{language == lgEnglish
                                            ? QStringLiteral("The text of cell Long!B3 was cut to 32767 characters: it "
                                                             "holds 40000")
                                            : QStringLiteral("Le texte de la cellule Long!B3 a été coupé à 32767 "
                                                             "caractères : il en compte 40000")});
    });
}

// Names that share their first 31 characters, past a thousand of them: the
// number after them takes the room it needs, and every sheet has its name
// (the export once failed, in English, at the 1,001st).
TEST_F(QstExport, SheetsSharingTheirFirstCharactersAllGetANameOfTheirOwn)
{
    const QString base = QStringLiteral("Thirty-one characters long base");
    ASSERT_EQ(base.size(), 31);
    constexpr int kSheets = 1100;
    for (int n = 0; n < kSheets; ++n)
        Sheet(base + QStringLiteral(" ") + QString::number(n));
    QString message;
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    const QStringList titles = Titles(ReadBack(path, false));
    ASSERT_EQ(titles.size(), kSheets);
    QSet<QString> distinct;
    for (const QString& title : titles) {
        EXPECT_LE(title.size(), 31) << title.toStdString();
        distinct.insert(title.toLower());
    }
    EXPECT_EQ(distinct.size(), kSheets);
    EXPECT_EQ(titles[0], base);
    EXPECT_EQ(titles[1], base.left(28) + QStringLiteral("0"));
    EXPECT_EQ(titles[1000], base.left(28) + QStringLiteral("999"));
    EXPECT_EQ(titles[1001], base.left(27) + QStringLiteral("1000"));
}

TEST_F(QstExport, AFailingExportKeepsThePreviousFile)
{
    QFile previous(path);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();
    Sheet(QStringLiteral("Data"));
    QString message;
    QStringList warnings{QStringLiteral("kept")};
    // Stopped by its progress: no message, nothing written.
    EXPECT_FALSE(q.ExportToXLSX(path, warnings, message, [](const TssXLSXProgress&) { return false; }));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(warnings, QStringList{"kept"});
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "previous");
    previous.close();
    // A file that cannot be replaced: the writer's message, and the target left alone.
    const QString folder = dir.filePath(QStringLiteral("folder.xlsx"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_FALSE(q.ExportToXLSX(folder, warnings, message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(QDir(folder + QStringLiteral("/inside")).exists());
    EXPECT_EQ(warnings, QStringList{"kept"});
}

} // namespace

namespace {

TEST_F(QstExport, PatternNamesReadBack)
{
    TQstSheet* sheet = Sheet(QStringLiteral("Lines"));
    Bind(sheet, 1, 2, QStringLiteral("Item"), QStringLiteral("first"));
    Bind(sheet, 1, 9, QStringLiteral("Total"), QStringLiteral("9"));
    TQstPatternBuilder* pattern = nullptr;
    WithElement("<p s=\"0\" name=\"Lines\" range=\"A2:B2\"/>",
                [&](TSAXElement& e) { pattern = TQstPatternBuilder::LoadFromXml(q, e); });
    pattern->AppendItems(3);
    QString message;
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    const QJsonObject names = ReadBack(path, false)[QStringLiteral("names")].toObject();
    EXPECT_EQ(names[QStringLiteral("Lines?Item")].toString().toStdString(), "Lines!$A$2");
    EXPECT_EQ(names[QStringLiteral("Lines.FOOTER")].toString().toStdString(), "Lines!$A$6");
    EXPECT_EQ(names[QStringLiteral("Total")].toString().toStdString(), "Lines!$A$12");
    EXPECT_FALSE(names.contains(QStringLiteral("Item")));
}

// The names the export makes up itself are reported when the package cannot
// hold them: a group's ".MO", at the control named like the group or at the
// first free cell, and a pattern's ".FOOTER". Components named as no
// spreadsheet name may be ("Q1" is a cell, "1ER" starts with a digit) are
// left out without a word, as are the pattern's names built from them.
TEST_F(QstExport, OnlyTheNamesTheExportMakesUpAreReportedWhenTheyAreRefused)
{
    QstComponentRegistry::RegisterStandardKinds();
    struct TClear {
        ~TClear() { QstComponentRegistry::Clear(); }
    } clear;
    QstxBuilder archive;
    archive.Sheets({QStringLiteral("Data"), QStringLiteral("Site"), QStringLiteral("Shop")});
    archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Q1\"/><c t=\"e\" h=\"1ER\"/>"
                                      "<c t=\"e\" h=\"Total\"/><c t=\"o\" h=\"2G\"/></components></components>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"1\"><c c=\"2\" q=\"0\"/></row><row r=\"2\">"
                                         "<c c=\"2\" q=\"1\"/></row><row r=\"4\"><c c=\"1\" q=\"0\"/>"
                                         "<c c=\"2\" q=\"2\"/></row></rows></sheet>";
    archive.Parts["sheets/sheet1.xml"] = "<sheet><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">Site</v></c></row></rows></sheet>";
    archive.Parts["sheets/sheet2.xml"] = "<sheet><rows><row r=\"1\"><c c=\"1\" q=\"3\"/></row></rows></sheet>";
    archive.Parts["containers.xml"] = "<containers><patterns><p s=\"0\" name=\"3P\" range=\"A4:B4\"/></patterns>"
                                      "<multitabs><g name=\"4G\"><sheets><s i=\"1\"/></sheets></g>"
                                      "<g name=\"2G\"><sheets><s i=\"2\"/></sheets></g></multitabs></containers>";
    QString message;
    TQstReader reader(q, false);
    ASSERT_TRUE(reader.LoadFromStream(archive.Pack(), message)) << message.toStdString();
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    // Each name said once a sheet that holds it: the pattern's sheet, and
    // the three sheets of each group's preview.
    const struct {
        const char* name;
        qsizetype reported;
    } names[] = {{"\"3P.FOOTER\"", 1}, {"\"4G.MO\"", 3}, {"\"2G.MO\"", 3},
                 {"\"Q1\"", 0},        {"\"1ER\"", 0},   {"\"3P?Q1\"", 0}};
    for (const auto& name : names)
        EXPECT_EQ(warnings.filter(QLatin1String(name.name)).size(), name.reported)
            << name.name << " in " << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(warnings.size(), 7) << warnings.join(QLatin1Char('\n')).toStdString();
}

// An answer whose sheet view repeats the print area of the design, after its
// lines have grown the pattern inside it, exports the area that prints: the
// rows below the pattern come with it.
TEST_F(QstExport, TheExportedPrintAreaIsTheOneThatPrints)
{
    QstComponentRegistry::RegisterStandardKinds();
    struct TClear {
        ~TClear() { QstComponentRegistry::Clear(); }
    } clear;
    QstxBuilder archive;
    archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Product\"/>"
                                      "<c t=\"e\" h=\"Quantity\"/></components></components>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\" area=\"A1:B7\"/><rows><row r=\"3\"><c c=\"1\" q=\"0\"/>"
                                         "<c c=\"2\" q=\"1\"/></row><row r=\"7\"><c c=\"1\"><v t=\"3\">Total</v></c></row>"
                                         "</rows></sheet>";
    archive.Parts["containers.xml"] =
        "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:B3\" addline=\"1\"/></patterns></containers>";
    archive.Extra.push_back({"answers/Lines.xml", "<answers><c i=\"0\"><r><v t=\"3\">P0</v></r><r><v t=\"3\">P1</v></r></c></answers>"});
    archive.Extra.push_back({"answers/sheets/sheet0.xml", "<sheet><view printable=\"1\" area=\"A1:B7\"/></sheet>"});
    QString message;
    TQstReader reader(q, false);
    ASSERT_TRUE(reader.LoadFromStream(archive.Pack(), message)) << message.toStdString();
    TQstSheet* sheet = q.Workbook().QstSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetCellEditText(1, 8), QStringLiteral("Total"));
    EXPECT_EQ(sheet->GetPrintRect(), sheet->PrintArea().GetRect());
    EXPECT_EQ(sheet->PrintArea().ToString(), QStringLiteral("A1:B8"));
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    const QString area = ReadBack(path, false)[QStringLiteral("sheets")].toArray().at(0).toObject()[QStringLiteral("print_area")].toString();
    EXPECT_TRUE(area.endsWith(QStringLiteral("$A$1:$B$8"))) << area.toStdString();
}

// Lines answered into a pattern above a merged area that reaches past the
// pattern's columns: the package has the area where its text is.
TEST_F(QstExport, AMergedAreaUnderGrownLinesKeepsItsText)
{
    QstComponentRegistry::RegisterStandardKinds();
    struct TClear {
        ~TClear() { QstComponentRegistry::Clear(); }
    } clear;
    QString message;
    TQstReader reader(q, false);
    ASSERT_TRUE(reader.LoadFromStream(PatternAboveAWideMerge().Pack(), message)) << message.toStdString();
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();
    const QJsonObject sheet = ReadBack(path, false)[QStringLiteral("sheets")].toArray().at(0).toObject();
    QStringList merges;
    for (const QJsonValue& m : sheet[QStringLiteral("merges")].toArray())
        merges << m.toString();
    EXPECT_EQ(merges, QStringList{QStringLiteral("F8:G8")});
    const QJsonObject cells = sheet[QStringLiteral("cells")].toObject();
    EXPECT_EQ(cells[QStringLiteral("F8")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Signed here"));
    EXPECT_EQ(cells[QStringLiteral("A5")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("P2"));
}

} // namespace

namespace {

// A picture whose bytes cannot be had for want of memory.
class TStarvedPicture : public TQstPicture {
public:
    using TQstPicture::TQstPicture;
    QByteArray GetEncodedGraphic(QString&) const override { throw std::bad_alloc(); }
};

} // namespace

// Memory refused to a part of the package is the export's own message in the
// session's language: the writer once answered with the bare "std::bad_alloc".
TEST_F(QstExport, MemoryRefusedToThePackageIsSaidInTheSessionsLanguage)
{
    TQstSheet* sheet = Sheet(QStringLiteral("Q1"));
    Bind(sheet, 1, 1, QStringLiteral("name"), QStringLiteral("value"));
    sheet->Pictures().push_back(std::make_shared<TStarvedPicture>(sheet));
    InBoth([&](int language) {
        QString message;
        QStringList warnings;
        EXPECT_FALSE(Export(message, warnings));
        EXPECT_EQ(message, language == lgFrench ? QStringLiteral("La mémoire manque pour exporter ce questionnaire.")
                                                : QStringLiteral("There is not enough memory to export this questionnaire."));
        EXPECT_FALSE(QFile::exists(path));
    });
}

// One media shown by forty pictures is one part of the package that the forty
// anchors' relationships share, its bytes as the questionnaire held them; the
// package is whole to openpyxl, and LibreOffice reads the forty pictures and
// writes them back.
// A style that names no font (the part's only style, or one after a
// style with a bold font, or one whose element has another name) is written
// with the default style's font, or the part's first when the default style
// names none; a part of fonts without styles gives the default style its first.
TEST_F(QstExport, StylesWithoutAFontExportWithTheDefaultStylesFont)
{
    const struct {
        const char* Styles;
        const char* A1;  // the font of A1 (style 0), then of A2 (style 1): name, size, bold
        const char* A2;   // empty: no A2
    } cases[] = {
        {"<styles><fonts><font name=\"Arial\" sz=\"10\"/></fonts><styles><style/></styles></styles>", "Arial 10 0", ""},
        {"<styles><fonts><font name=\"Arial\" sz=\"10\"/></fonts><styles><style/><x><y/></x></styles></styles>",
         "Arial 10 0", "Arial 10 0"},
        {"<styles><fonts><font name=\"Arial\" sz=\"10\"/><font name=\"Arial\" sz=\"14\" b=\"1\"/></fonts>"
         "<styles><style fontIdx=\"1\"/><style Halign=\"2\"/></styles></styles>",
         "Arial 14 1", "Arial 14 1"},
        {"<styles><fonts/><styles><style/><style/></styles></styles>", "Arial 10 0", "Arial 10 0"},
        {"<styles><fonts><font name=\"Arial\" sz=\"9\"/></fonts></styles>", "Arial 9 0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Styles);
        TQuestionnaire loaded(TQuestionnaire::Answer);
        QstxBuilder archive;
        archive.Parts["styles.xml"] = c.Styles;
        archive.Parts["sheets/sheet0.xml"] = *c.A2 ? "<sheet><rows><row r=\"1\"><c c=\"1\" s=\"0\"><v t=\"3\">a</v></c></row>"
                                                     "<row r=\"2\"><c c=\"1\" s=\"1\"><v t=\"3\">b</v></c></row></rows></sheet>"
                                                   : "<sheet><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">a</v></c></row></rows></sheet>";
        QString message;
        TQstReader reader(loaded, false);
        ASSERT_TRUE(reader.LoadFromStream(archive.Pack(), message)) << message.toStdString();
        QStringList warnings;
        ASSERT_TRUE(loaded.ExportToXLSX(path, warnings, message)) << message.toStdString();
        const QJsonObject cells = ReadBack(path, false)[QStringLiteral("sheets")].toArray()[0].toObject()[QStringLiteral("cells")].toObject();
        for (const auto& [ref, want] : {std::pair{"A1", c.A1}, std::pair{"A2", c.A2}}) {
            if (!*want)
                continue;
            const QJsonArray font = cells[QLatin1String(ref)].toObject()[QStringLiteral("font")].toArray();
            EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(font[0].toString()).arg(font[1].toDouble()).arg(int(font[2].toBool())),
                      QLatin1String(want)) << ref;
        }
    }
}

TEST_F(QstExport, AMediaShownFortyTimesIsOnePartOfThePackage)
{
    QString message;
    TQstReader reader(q, false);
    const QByteArray archive = QstxHostile::SharedPicture(40, 640, 480);
    ASSERT_TRUE(reader.LoadFromStream(archive, message)) << message.toStdString();
    QStringList warnings;
    ASSERT_TRUE(Export(message, warnings)) << message.toStdString();

    QString extension;
    const QByteArray media = q.Workbook().QstSheet(0)->Pictures().front()->GetEncodedGraphic(extension);
    ASSERT_FALSE(media.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TQstArchive package(file.readAll());
    EXPECT_EQ(package.FilesIn(QStringLiteral("xl/media")), QStringList{QStringLiteral("xl/media/image1.png")});
    EXPECT_EQ(package.Extract(QStringLiteral("xl/media/image1.png")), media);
    const QByteArray rels = package.Extract(QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"));
    EXPECT_EQ(rels.count("Target=\"../media/image1.png\""), 40) << rels.toStdString();
    EXPECT_EQ(package.Extract(QStringLiteral("xl/drawings/drawing1.xml")).count("<xdr:pic>"), 40);

    ReadBack(path, false);
    QProcess roundTrip;
    roundTrip.start(QStringLiteral("/usr/bin/python3"),
                    {QFileInfo(QStringLiteral(HX_PACKAGE_CHECK)).dir().filePath(QStringLiteral("office_roundtrip.py")), path});
    roundTrip.waitForFinished(600000);
    if (roundTrip.exitCode() == 2)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(roundTrip.exitCode(), 0) << roundTrip.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(roundTrip.readAllStandardOutput()).object();
    for (const char* reader : {"ours", "libreoffice"}) {
        SCOPED_TRACE(reader);
        const QJsonArray sheets = result[QLatin1String(reader)].toArray();
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(sheets[0].toObject()[QStringLiteral("pictures")].toInt(), 40);
    }
}
