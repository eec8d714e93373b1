#include "QstTestSupport.h"
#include "QstxBuilder.h"

#include "qst/core/QstReader.h"
#include "qst/core/QstTexts.h"
#include "qst/core/QstWorkbook.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "spreadsheet/model/sheet/ssSheet.h"

namespace {

class QstReaderTest : public QstLanguageTest {
protected:
    // Loads `archive` into `q` through a reader kept for the test's questions.
    bool Load(TQuestionnaire& q, const QByteArray& archive, QString& message,
              const TQstArchiveLimits& limits = TQstArchiveLimits())
    {
        reader = std::make_unique<TQstReader>(q, false, limits);
        return reader->LoadFromStream(archive, message);
    }
    static QStringList SheetNames(TQuestionnaire& q)
    {
        QStringList names;
        for (int i = 0; i < q.Workbook().GetSheetCount(); ++i)
            names << q.Workbook().GetSheet(i)->Name();
        return names;
    }
    std::unique_ptr<TQstReader> reader;
};

TEST_F(QstReaderTest, PartsLoadInOrderAndPrintingMayBeAbsent)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    QstxBuilder archive;
    archive.Sheets({QStringLiteral("Début"), QStringLiteral("Fin")});
    ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    EXPECT_EQ(SheetNames(q), QStringList({QStringLiteral("Début"), QStringLiteral("Fin")}));
    EXPECT_FALSE(q.Preview);
    EXPECT_FALSE(q.Workbook().IsLoading());
    EXPECT_FALSE(q.Workbook().IsLocked());
}

TEST_F(QstReaderTest, PreviewIsToldByEitherName)
{
    for (const char* name : {"preview", "preview.xml", "PREVIEW.XML"}) {
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Extra.push_back({name, "<preview/>"});
        QString message;
        ASSERT_TRUE(Load(q, archive.Pack(), message)) << name << message.toStdString();
        EXPECT_TRUE(q.Preview) << name;
    }
}

TEST_F(QstReaderTest, MissingRequiredPartNamesTheArchiveError)
{
    for (const char* part : {"containers.xml", "props.xml", "workbook.xml", "styles.xml", "sheets/sheet0.xml"}) {
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Parts.remove(part);
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message)) << part;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Exception: EQstArchiveError\r"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(part))) << message.toStdString();
        EXPECT_GE(q.Workbook().GetSheetCount(), 1);
    }
}

TEST_F(QstReaderTest, NoSheetGivesTheFirstSheetNameOfTheLanguage)
{
    InBoth([&](int language) {
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Sheets({});
        QString message;
        ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
        EXPECT_EQ(SheetNames(q), QStringList(language == lgFrench ? "Feuil1" : "Sheet1"));
    });
}

TEST_F(QstReaderTest, NewerVersionMessageIsShownUnchanged)
{
    InBoth([&](int) {
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Parts["props.xml"] = "<props version=\"8\"/>";
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message));
        EXPECT_EQ(message, LangText(QstText::VersionNewer));
    });
}

TEST_F(QstReaderTest, ExecutableMediaIsRefusedWhateverItsName)
{
    QByteArray pe(128, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[60] = 64;
    pe.replace(64, 4, QByteArray("PE\0\0", 4));
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra.push_back({"medias/logo.png", pe});
    QString message;
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_EQ(message, QStringLiteral("Exception: Exception\rTampered file"));
}

TEST_F(QstReaderTest, MediaKeysIgnoreCaseAndAbsentKeysAreNamed)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra.push_back({"medias/Logo.PNG", "picture bytes"});
    QString message;
    ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    EXPECT_EQ(reader->GetMediaStream(QStringLiteral("../MEDIAS/logo.png")).data(), QByteArray("picture bytes"));
    EXPECT_EQ(reader->ExtractEntry(QStringLiteral("../medias/logo.png")), QByteArray("picture bytes"));
    try {
        reader->GetMediaStream(QStringLiteral("../medias/other.png"));
        ADD_FAILURE() << "absent media found";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TQstReader.GetMediaStream: target ../medias/other.png not found"));
    }
}

TEST_F(QstReaderTest, FailedLoadRestoresComparisonModeAndFormulaLanguage)
{
    TQuestionnaire q(TQuestionnaire::Design);
    q.Workbook().SetFormulaLanguage(flFR);
    q.Workbook().SetTextComparisonMode(0);
    QstxBuilder archive;
    archive.Parts["props.xml"] = "<props version=\"7\" StringComparerMode=\"2\"/>";
    archive.Parts.remove("containers.xml");
    QString message;
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_EQ(q.Workbook().TextComparisonMode(), 0);
    EXPECT_EQ(q.Workbook().GetFormulaLanguage(), flFR);
    // A successful load keeps the document's mode.
    archive.Parts["containers.xml"] = "<containers/>";
    EXPECT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    EXPECT_EQ(q.Workbook().TextComparisonMode(), 2);
    EXPECT_EQ(q.Workbook().GetFormulaLanguage(), flFR);
}

TEST_F(QstReaderTest, ServerStampIsReadInAnswerModeOnly)
{
    QstxBuilder archive;
    archive.Parts["hxserverinfo.xml"] = "<hxserverinfo csntId=\"1A\"><repo>r</repo><ConsoAddr>c</ConsoAddr>"
                                        "<URLPublication>p</URLPublication><DocumentName>d</DocumentName>"
                                        "<sentaddress>s</sentaddress></hxserverinfo>";
    for (TQuestionnaire::TMode mode : {TQuestionnaire::Design, TQuestionnaire::Answer}) {
        TQuestionnaire q(mode);
        int asked = 0;
        q.OnServerInfo = [&](THXServerSentQstInfo&, bool& accept, QString& text) {
            ++asked;
            accept = false;
            text = QStringLiteral("not for this server");
        };
        QString message;
        const bool loaded = Load(q, archive.Pack(), message);
        EXPECT_EQ(loaded, mode == TQuestionnaire::Design);
        EXPECT_EQ(asked, mode == TQuestionnaire::Answer ? 1 : 0);
        if (mode == TQuestionnaire::Answer)
            EXPECT_EQ(message, QStringLiteral("not for this server"));
    }
}

TEST_F(QstReaderTest, AnswersLeaveTheKeptCopyInAnswerMode)
{
    QstxBuilder archive;
    archive.Extra.push_back({"answers/answers.xml", "<answers/>"});
    archive.Extra.push_back({"answers/files/a.txt", "attachment"});
    TQuestionnaire q(TQuestionnaire::Answer);
    QBuffer stream;
    stream.setData(archive.Pack());
    stream.open(QIODevice::ReadOnly);
    TQstDocumentReaders readers;
    q.SetReaders(&readers);
    QString message;
    ASSERT_TRUE(q.LoadFromStream(stream, false, message)) << message.toStdString();
    TQstArchive kept(q.ArchiveCopy());
    EXPECT_FALSE(kept.Contains(QStringLiteral("answers/answers.xml")));
    EXPECT_FALSE(kept.Contains(QStringLiteral("answers/files/a.txt")));
    EXPECT_TRUE(kept.Contains(QStringLiteral("props.xml")));
}

TEST_F(QstReaderTest, DefinedNamesGoToTheirScopeOrAreSkipped)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Sheets({QStringLiteral("A"), QStringLiteral("B")});
    archive.Parts["workbook.xml"] =
        "<workbook><sheets><sheet name=\"A\"/><sheet name=\"B\"/></sheets><definedNames>"
        "<definedName name=\"Global\">A!$A$1</definedName>"
        "<definedName name=\"Local\" localSheetId=\"1\">B!$B$2</definedName>"
        "<definedName name=\"PastEnd\" localSheetId=\"2\">A!$A$1</definedName>"
        "<definedName name=\"Negative\" localSheetId=\"-1\">A!$A$1</definedName>"
        "<definedName name=\"Lost\">Nowhere!$A$1</definedName>"
        "<definedName name=\"Hidden\" hidden=\"1\">A!$A$1</definedName>"
        "</definedNames></workbook>";
    QString message;
    ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    TssWorkbook& workbook = q.Workbook();
    EXPECT_NE(workbook.DefinedNames().Find(QStringLiteral("Global")), nullptr);
    EXPECT_EQ(workbook.DefinedNames().Count(), 1);
    EXPECT_NE(workbook.GetSheet(1)->DefinedNames().Find(QStringLiteral("Local")), nullptr);
    EXPECT_EQ(workbook.GetSheet(1)->DefinedNames().Count(), 1);
    EXPECT_EQ(workbook.GetSheet(0)->DefinedNames().Count(), 0);

    archive.Parts["workbook.xml"] = "<workbook><sheets><sheet name=\"A\"/></sheets><definedNames><name/>"
                                    "</definedNames></workbook>";
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Exception: EAssertionFailed\r"))) << message.toStdString();
}

TEST_F(QstReaderTest, StylesPartGivesFontsAndRecordsByPosition)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Parts["styles.xml"] =
        "<styles><fonts><font name=\"Arial\" sz=\"10\"/><font name=\"Arial\" sz=\"12\" b=\"1\" color=\"FF\"/></fonts>"
        "<styles><style fontIdx=\"0\"/>"
        "<style fontIdx=\"1\" Halign=\"2\" wb=\"1\" bkColor=\"FFFF\" bLeft=\"1,FF0000\"/></styles></styles>";
    QString message;
    ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    const PssCellStyleRec second = reader->GetStyle(1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Font, nullptr);
    EXPECT_EQ(second->Font->Size, 12);
    EXPECT_EQ(second->Font->Style, fsBold);
    EXPECT_EQ(second->Font->Color, 0xFFu);
    EXPECT_EQ(second->HorzAlign, haCenter);
    EXPECT_EQ(second->WrapText, 1);
    EXPECT_EQ(second->BackgroundColor, 0xFFFFu);
    EXPECT_EQ(second->Borders[eLeft].LineStyle, lsThin);
    EXPECT_EQ(second->Borders[eLeft].Color, 0xFF0000u);
    EXPECT_EQ(second->Borders[eTop].LineStyle, lsDefault);
    EXPECT_EQ(reader->GetStyle(0)->Font->Size, 10);
    try {
        reader->GetStyle(2);
        ADD_FAILURE() << "style past the list";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TQstReader.GetStyle: Index out of bounds"));
    }
    // Each bad style fails the load with its own message.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"<style fontIdx=\"2\"/>", "Exception: Exception\rCannot find font index 2"},
        {"<style fontIdx=\"-1\"/>", "Exception: Exception\rCannot find font index -1"},
        {"<style bTop=\"1\"/>", "Exception: EAssertionFailed\r"},
        {"<style Halign=\"300\"/>", "Exception: Exception\rInvalid value \"300\" of attribute Halign"},
        {"<style brush=\"x\"/>", "Exception: Exception\rInvalid value \"x\" of attribute brush"},
    };
    for (const auto& [style, expected] : bad) {
        archive.Parts["styles.xml"] = QByteArray("<styles><fonts><font name=\"Arial\"/><font name=\"Arial\"/></fonts>"
                                                 "<styles>") + style + "</styles></styles>";
        EXPECT_FALSE(Load(q, archive.Pack(), message)) << style;
        EXPECT_TRUE(message.startsWith(QLatin1String(expected))) << style << " " << message.toStdString();
    }
}

// Hostile archives: each ends in a clear message naming what is wrong, with
// nothing loaded past it.
TEST_F(QstReaderTest, HostileArchivesAreRefusedCleanly)
{
    TQstArchiveLimits small;
    small.MaxEntrySize = 1 << 20;
    small.MaxTotalSize = 3 << 20;
    small.LargeEntrySize = 64 << 10;
    small.MaxRatio = 100;
    small.MaxEntries = 50;
    const QByteArray zeros(900 << 10, '\0');
    struct Case {
        const char* what;
        std::vector<QstxEntry> extra;
        const char* expected;
    };
    std::vector<QstxEntry> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({"medias/m" + QByteArray::number(i) + ".png", "x"});
    std::vector<QstxEntry> total;
    for (int i = 0; i < 5; ++i)
        total.push_back({"medias/t" + QByteArray::number(i) + ".png", QByteArray(800 << 10, char('a' + i)), false});
    const std::vector<Case> cases = {
        {"climbing name", {{"../evil.png", "x"}}, "../evil.png\": invalid name"},
        {"climbing media", {{"medias/../../evil.png", "x"}}, "invalid name"},
        {"absolute name", {{"/etc/passwd", "x"}}, "/etc/passwd\": invalid name"},
        {"drive name", {{"C:\\evil.png", "x"}}, "invalid name"},
        {"backslash climbing", {{"medias\\..\\..\\evil", "x"}}, "invalid name"},
        {"duplicate by separator", {{"sheets\\sheet0.xml", "<sheet/>"}}, "duplicate name"},
        {"duplicate by case", {{"PROPS.xml", "<props/>"}}, "PROPS.xml\": duplicate name"},
        {"ratio bomb", {{"medias/bomb.png", zeros}}, "medias/bomb.png\": compression ratio beyond its limit"},
        {"size bomb", {{"medias/big.png", QByteArray(2 << 20, 'a'), false}}, "medias/big.png\": too large"},
        {"total", total, "the archive inflates beyond its limit"},
        {"entry count", many, "entries (at most 50)"},
        {"wrong CRC", {{"medias/crc.png", "some picture", true, -1, 0x12345678}}, "medias/crc.png\": wrong CRC"},
        {"truncated", {{"medias/cut.png", QByteArray(5000, 'z'), false, -1, -1, 0, 100}}, "Invalid archive"},
        {"declared smaller", {{"medias/lie.png", QByteArray(5000, 'q'), true, 10}}, "medias/lie.png"},
        {"encrypted", {{"medias/enc.png", "secret", false, -1, -1, 1}}, "medias/enc.png\": encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QstxBuilder archive;
        archive.Extra = c.extra;
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message, small));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Exception: EQstArchiveError\r"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.expected))) << message.toStdString();
        EXPECT_FALSE(q.Workbook().IsLoading());
        EXPECT_EQ(q.Workbook().GetSheetCount(), 1);
    }
}

TEST_F(QstReaderTest, NotAnArchiveAndTooManySheetsFailClearly)
{
    const auto refused = [&](const QByteArray& bytes, const char* expected) {
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, bytes, message));
        EXPECT_TRUE(message.contains(QLatin1String(expected))) << message.toStdString();
    };
    refused(QByteArray(), "Archive entry \"props.xml\": not found");
    refused(QByteArray("PK\x03\x04 not really"), "Invalid archive");
    QstxBuilder archive;
    QByteArray sheets;
    for (int i = 0; i <= TQstReader::MaxSheets; ++i)
        sheets += "<sheet name=\"s" + QByteArray::number(i) + "\"/>";
    archive.Parts["workbook.xml"] = "<workbook><sheets>" + sheets + "</sheets></workbook>";
    refused(archive.Pack(), "Too many sheets");
    archive.Parts["workbook.xml"] = "<workbook><sheets><sheet/></sheets></workbook>";
    refused(archive.Pack(), "Exception: EAssertionFailed\r");
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    archive.Parts["workbook.xml"] = "<workbook>" + deep;
    refused(archive.Pack(), "Exception: ");
}

} // namespace
