/*
 * Builds small questionnaire archives in memory, loads them and checks what arrives in the
 * document or which message the failure gives. A test fills a QstxBuilder with XML parts and extra
 * entries, packs it to bytes, and passes them to a TQstReader through the fixture, or to the
 * document itself when the answers or the kept copy matter. The fixture keeps the last reader,
 * because styles, comments, locks and media are asked of it after the load. Expected load messages
 * are written in French, so a test that needs another language switches it first. Screen
 * resolution and the component registry are shared by the whole process, so the tests that change
 * them put them back.
 */
#include "QstTestSupport.h"
#include "support/qst/MetafileShots.h"
#include "support/qst/QstxBuilder.h"

#include "common/progress/WorkTurns.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/conditioning/ssConditioning.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssMergedCellsStorage.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <optional>
#include <tuple>
#include <QtEndian>

#include <zip.h>

namespace {

// Encodes a picture of one colour as PNG. One test packs the result of one call and compares what
// it reads back with the result of a second call, so the same size and colour must always give the
// same bytes.
QByteArray PngBytes(const QSize& size, Qt::GlobalColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return png.data();
}

// Keeps one reader at a time for the tests. A question put to `reader` is about the latest call of
// Load, so finish asking about one load before starting the next.
class QstReaderTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // The whole engine, as the program installs it before any formula
        // is read: a function table built without its families would stay
        // so for the tests that come after in this process.
        InstallCalculationEngine();
    }
    // Loads `archive` into `q` through a reader kept for the test's questions.
    bool Load(TQuestionnaire& q, const QByteArray& archive, QString& message,
              const TQstArchiveLimits& limits = TQstArchiveLimits())
    {
        // The new reader is built before the old one is destroyed. It refers to `q`, usually a
        // local of the test, while the reader lives until the next Load or the end of the fixture;
        // ask it nothing once `q` is gone.
        reader = std::make_unique<TQstReader>(q, false, limits);
        return reader->LoadFromStream(archive, message);
    }
    // Loads an archive that must load.
    void LoadGood(TQuestionnaire& q, const QstxBuilder& archive)
    {
        // ASSERT_TRUE leaves only this helper, not the test that called it. A test that goes on to
        // dereference what the load should have made checks HasFatalFailure() after the call and
        // returns.
        QString message;
        ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    }
    // Loads an archive that must load through the document, as the program does.
    static void LoadDocument(TQuestionnaire& q, const QstxBuilder& archive)
    {
        TQstDocumentReaders readers;
        q.SetReaders(&readers);
        QBuffer stream;
        // A QBuffer takes new data only while it is closed, so setData has to come before open.
        stream.setData(archive.Pack());
        stream.open(QIODevice::ReadOnly);
        QString message;
        ASSERT_TRUE(q.LoadFromStream(stream, false, message)) << message.toStdString();
        q.SetReaders(nullptr);
    }
    // `call` raises `expected` (its beginning when `prefix`).
    static void ExpectRaises(const std::function<void()>& call, const QString& expected, bool prefix = false)
    {
        // Three outcomes: a call that returns normally reaches ADD_FAILURE, an Exception has its
        // text compared whole or by its beginning, and an exception of another type is not caught
        // here, so it ends the test.
        try {
            call();
            ADD_FAILURE() << "no exception; expected " << expected.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(prefix ? e.Message().startsWith(expected) : e.Message() == expected)
                << e.Message().toStdString() << " / " << expected.toStdString();
        }
    }
    // Lists the names in workbook order, so comparing the result with a list checks the order and
    // the number of sheets as well as the names.
    static QStringList SheetNames(TQuestionnaire& q)
    {
        QStringList names;
        for (int i = 0; i < q.Workbook().GetSheetCount(); ++i)
            names << q.Workbook().GetSheet(i)->Name();
        return names;
    }
    // A questionnaire whose only sheet part is `part` fails to load with `expected` as its text.
    void ExpectSheetPartFails(const char* part, const char* expected)
    {
        // The rest of the archive is what the builder gives by default, so a part that names a
        // style, format or list entry must define it itself or fail. That is what several callers
        // rely on.
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Parts["sheets/sheet0.xml"] = part;
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message)) << part;
        // Only the end is compared: the load puts a beginning such as "Partie sheets/sheet0.xml
        // invalide : " before the reason, and the callers' tables give the reason alone.
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(expected))) << message.toStdString();
    }
    // Null until the first Load, then the reader of the last one, even if that load failed.
    // LoadDocument does not set it, since there the document works with its own readers.
    std::unique_ptr<TQstReader> reader;
};

TEST_F(QstReaderTest, PartsLoadInOrderAndPrintingMayBeAbsent)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    QstxBuilder archive;
    // The accented name also checks that the text survives the way through the packed XML and
    // back.
    archive.Sheets({QStringLiteral("Début"), QStringLiteral("Fin")});
    ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    EXPECT_EQ(SheetNames(q), QStringList({QStringLiteral("Début"), QStringLiteral("Fin")}));
    EXPECT_FALSE(q.Preview);
    // Both states must be over when a load returns. The cancelled load further down checks the
    // same two, because a workbook left in either would not behave as a finished document.
    EXPECT_FALSE(q.Workbook().IsLoading());
    EXPECT_FALSE(q.Workbook().IsLocked());
}

TEST_F(QstReaderTest, PrintingPartIsKeptAsReadAndMustBeWellFormed)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Parts["printing.xml"] = "<printing fit=\"1\"/>";
    LoadGood(q, archive);
    EXPECT_EQ(q.Printing().ReadAttributes.value(QStringLiteral("fit")), QStringLiteral("1"));
    // The element is never closed, so the part cannot be parsed. The same questionnaire is used on
    // purpose: it still holds the attributes of the load above.
    archive.Parts["printing.xml"] = "<printing";
    QString message;
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Partie printing.xml invalide : XML mal formé"))) << message.toStdString();
    // The "fit" read by the first load must be gone as well: a failed load may not leave the
    // settings of the earlier questionnaire behind.
    EXPECT_TRUE(q.Printing().ReadAttributes.isEmpty());
}

TEST_F(QstReaderTest, PartsAreEntriesWithTheXmlExtension)
{
    // ".xml" is added only when the name does not end with it already, in any letter case: "props"
    // becomes "props.xml", while "props.XML" is returned untouched rather than as "props.XML.xml".
    EXPECT_EQ(TQstReader::PartEntry(QStringLiteral("props")), QStringLiteral("props.xml"));
    EXPECT_EQ(TQstReader::PartEntry(QStringLiteral("sheets/sheet0")), QStringLiteral("sheets/sheet0.xml"));
    EXPECT_EQ(TQstReader::PartEntry(QStringLiteral("props.XML")), QStringLiteral("props.XML"));
    // Entry names are keys: either separator, any letter case.
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // The usual entry is removed first, so the load can succeed only by finding the sheet under
    // the name with the backslash and the capitals.
    archive.Parts.remove("sheets/sheet0.xml");
    archive.Parts["SHEETS\\Sheet0.XML"] = "<sheet/>";
    LoadGood(q, archive);
}

TEST_F(QstReaderTest, PreviewIsToldByEitherName)
{
    for (const char* name : {"preview", "preview.xml", "PREVIEW.XML"}) {
        // A new questionnaire for each name, so that a flag set by one name cannot make the next
        // one pass.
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
    // Each of these parts is taken away in turn from an archive that is otherwise complete, so the
    // message can only be about that part, and it has to name it.
    for (const char* part : {"containers.xml", "props.xml", "workbook.xml", "styles.xml", "sheets/sheet0.xml"}) {
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Parts.remove(part);
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message)) << part;
        EXPECT_TRUE(message.contains(QLatin1String(part))) << message.toStdString();
        // Even after a failed load the workbook holds a sheet; code that asks for sheet 0 may
        // count on it.
        EXPECT_GE(q.Workbook().GetSheetCount(), 1);
    }
}

TEST_F(QstReaderTest, NoSheetGivesTheFirstSheetNameOfTheLanguage)
{
    InBoth([&](int language) {
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        // The archive names no sheet at all. A workbook may not be empty, so the load supplies one
        // sheet, named in the current language: "Feuil1" in French, "Sheet1" otherwise.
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
        // Version 7 loads elsewhere in these tests, so 8 stands for a questionnaire made by a
        // later program.
        archive.Parts["props.xml"] = "<props version=\"8\"/>";
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message));
        // Compared whole, not by its end: this message is for the user and must come without the
        // "Partie ... invalide" beginning that other faults of a part get.
        EXPECT_EQ(message, LangText(QstText::VersionNewer));
    });
}

TEST_F(QstReaderTest, ExecutableMediaIsRefusedWhateverItsName)
{
    // The smallest bytes that pass for a Windows program: "MZ" at the start, at offset 60 the
    // position of the second header, here 64, and "PE" with two zero bytes at that position. The
    // refusal must come from the content, since the name says PNG.
    QByteArray pe(128, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[60] = 64;
    // The length 4 is given because the literal holds zero bytes, at which a plain C string would
    // end. Replacing four bytes by four keeps the array at 128.
    pe.replace(64, 4, QByteArray("PE\0\0", 4));
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra.push_back({"medias/logo.png", pe});
    QString message;
    // The test adds no sheet that shows the picture, yet the load fails: media are checked for
    // programs while loading, not when they are first drawn.
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_EQ(message, QStringLiteral("le fichier \"medias/logo.png\" est un programme, pas une image"));
}

TEST_F(QstReaderTest, MediaKeysIgnoreCaseAndAbsentKeysAreNamed)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra.push_back({"medias/Logo.PNG", "picture bytes"});
    QString message;
    ASSERT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    // Targets are written as seen from the folder of the sheets, hence the leading "../". It is
    // dropped and letter case ignored, so "../MEDIAS/logo.png" finds the entry "medias/Logo.PNG".
    // The message for an absent key shows the name without "../".
    EXPECT_EQ(reader->GetMediaStream(QStringLiteral("../MEDIAS/logo.png")).data(), QByteArray("picture bytes"));
    EXPECT_EQ(reader->ExtractEntry(QStringLiteral("../medias/logo.png")), QByteArray("picture bytes"));
    ExpectRaises([&] { reader->GetMediaStream(QStringLiteral("../medias/other.png")); },
                 QStringLiteral("l'image \"medias/other.png\" est absente du questionnaire"));
}

TEST_F(QstReaderTest, FailedLoadRestoresComparisonModeAndFormulaLanguage)
{
    TQuestionnaire q(TQuestionnaire::Design);
    q.Workbook().SetFormulaLanguage(flFR);
    // Mode 0 differs from the 2 that the props part asks for, so the checks can tell the restored
    // mode from the one in the archive.
    q.Workbook().SetTextComparisonMode(0);
    QstxBuilder archive;
    archive.Parts["props.xml"] = "<props version=\"7\" StringComparerMode=\"2\"/>";
    archive.Parts.remove("containers.xml");
    QString message;
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    // The props part is valid and asks for mode 2, but the load failed for want of containers.xml,
    // so the workbook must be as it was before the call.
    EXPECT_EQ(q.Workbook().TextComparisonMode(), 0);
    EXPECT_EQ(q.Workbook().GetFormulaLanguage(), flFR);
    // A successful load keeps the document's mode.
    archive.Parts["containers.xml"] = "<containers/>";
    EXPECT_TRUE(Load(q, archive.Pack(), message)) << message.toStdString();
    EXPECT_EQ(q.Workbook().TextComparisonMode(), 2);
    // The formula language, unlike the comparison mode, stays what the caller had set even after a
    // load that succeeds.
    EXPECT_EQ(q.Workbook().GetFormulaLanguage(), flFR);
}

TEST_F(QstReaderTest, ServerStampIsReadInAnswerModeOnly)
{
    QstxBuilder archive;
    archive.Parts["hxserverinfo.xml"] = "<hxserverinfo csntId=\"1A\" qsntId=\"2B\"><repo>r</repo><ConsoAddr>c</ConsoAddr>"
                                        "<URLPublication>p</URLPublication><DocumentName>d</DocumentName>"
                                        "<sentaddress>s</sentaddress></hxserverinfo>";
    // One archive and one refusing handler for both modes. In design mode the handler is not
    // called, so its refusal has no effect and the load succeeds; in answer mode it is called
    // exactly once.
    for (TQuestionnaire::TMode mode : {TQuestionnaire::Design, TQuestionnaire::Answer}) {
        TQuestionnaire q(mode);
        int asked = 0;
        q.OnServerInfo = [&](THXServerSentQstInfo&, bool& accept, QString& text) {
            ++asked;
            // Refusing here ends the load, and the text set with it becomes the load's message
            // unchanged.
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
    // The kept copy belongs to the document, so this load goes through the document's own
    // LoadFromStream and not through the fixture's reader.
    QBuffer stream;
    stream.setData(archive.Pack());
    stream.open(QIODevice::ReadOnly);
    TQstDocumentReaders readers;
    q.SetReaders(&readers);
    QString message;
    ASSERT_TRUE(q.LoadFromStream(stream, false, message)) << message.toStdString();
    TQstArchive kept(q.ArchiveCopy());
    // Everything below "answers" is left out of the copy, attachments as well as XML parts, while
    // the questionnaire's own parts remain.
    EXPECT_FALSE(kept.Contains(QStringLiteral("answers/answers.xml")));
    EXPECT_FALSE(kept.Contains(QStringLiteral("answers/files/a.txt")));
    EXPECT_TRUE(kept.Contains(QStringLiteral("props.xml")));
}

// The kept copy takes each part's compressed bytes as the file had them: a
// stored part stays stored, a deflated one keeps its size, and what they hold
// reads back the same.
TEST_F(QstReaderTest, TheKeptCopyTakesThePartsAsTheyWereStored)
{
    // Very repetitive text, so its deflated size is far from its full size and a part stored
    // differently in the copy would show in the figures.
    const QByteArray text = QByteArray("<props>").append(QByteArray("<p n=\"x\"/>").repeated(200)).append("</props>");
    const QByteArray raw = QByteArray("stored as it is ").repeated(50);
    TssXLSXArchive original;
    original.Add(QStringLiteral("props.xml"), text);
    // The last argument asks for the bytes to be stored without compression; the check for
    // ZIP_CM_STORE below confirms that this entry really was.
    original.Add(QStringLiteral("medias/raw.bin"), raw, false);
    original.Add(QStringLiteral("answers/a.xml"), QByteArrayLiteral("<answers/>"));
    const QByteArray bytes = original.Finish();
    QBuffer file;
    file.setData(bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray copy = TQstArchive::WithoutEntries(file, QStringLiteral("answers"));

    // Reads the archive's directory with libzip and gives, for each entry name, its compression
    // method and compressed size. QMap sorts by name, so keys() can be compared with a list in
    // alphabetical order. An archive that cannot be opened gives an empty map, which the
    // comparison of names then reports.
    const auto stats = [](const QByteArray& archive) {
        QMap<QString, std::pair<int, zip_uint64_t>> found;
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer. It reads straight from the byte array, which
        // therefore has to stay alive until the archive is closed.
        zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
        zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        zip_error_fini(&error);
        if (!zip) {
            // libzip takes over the source only when the opening succeeds, so after a failure it
            // must be freed here; freeing a null source does nothing.
            zip_source_free(source);
            return found;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            zip_stat_t stat;
            if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0)
                found.insert(QString::fromUtf8(stat.name), {int(stat.comp_method), stat.comp_size});
        }
        // Closes without writing anything, which is enough for an archive that was only read, and
        // releases the source with it.
        zip_discard(zip);
        return found;
    };
    const auto before = stats(bytes), after = stats(copy);
    EXPECT_EQ(after.keys(), QStringList({QStringLiteral("medias/raw.bin"), QStringLiteral("props.xml")}));
    for (const QString& name : {QStringLiteral("props.xml"), QStringLiteral("medias/raw.bin")}) {
        // Compares method and compressed size together. A copy that inflated and deflated the
        // parts again could hold the same content and still differ here.
        EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
    }
    EXPECT_EQ(after.value(QStringLiteral("medias/raw.bin")).first, ZIP_CM_STORE);
    TQstArchive kept(copy);
    EXPECT_EQ(kept.Extract(QStringLiteral("props.xml")), text);
    EXPECT_EQ(kept.Extract(QStringLiteral("medias/raw.bin")), raw);
}

TEST_F(QstReaderTest, DefinedNamesGoToTheirScopeOrAreSkipped)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Sheets({QStringLiteral("A"), QStringLiteral("B")});
    // localSheetId counts sheets from 0, so 1 puts "Local" on sheet B, while 2 and -1 name no
    // sheet of the two. Those two, the name that refers to an unknown sheet and the hidden one are
    // skipped without failing the load, which leaves two names of six.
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
    // The counts matter as much as the finds: they show that a skipped name did not land in some
    // other scope.
    EXPECT_EQ(workbook.DefinedNames().Count(), 1);
    EXPECT_NE(workbook.GetSheet(1)->DefinedNames().Find(QStringLiteral("Local")), nullptr);
    EXPECT_EQ(workbook.GetSheet(1)->DefinedNames().Count(), 1);
    EXPECT_EQ(workbook.GetSheet(0)->DefinedNames().Count(), 0);

    // A name that cannot be placed is skipped, but an element other than <definedName> in the list
    // is a fault of the part and fails the load.
    archive.Parts["workbook.xml"] = "<workbook><sheets><sheet name=\"A\"/></sheets><definedNames><name/>"
                                    "</definedNames></workbook>";
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_EQ(message, QStringLiteral("Partie workbook.xml invalide : <name> dans <definedNames>, "
                                      "où <definedName> est attendu"));
}

TEST_F(QstReaderTest, StylesPartGivesFontsAndRecordsByPosition)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // Fonts, styles and conditional styles have no identifiers: their position, counted from 0, is
    // what others name. So fontIdx="1" is the 12 point bold font. Colours are hexadecimal without
    // a prefix, and a border is its line style and its colour, as in "1,FF0000".
    archive.Parts["styles.xml"] =
        "<styles><fonts><font name=\"Arial\" sz=\"10\"/><font name=\"Arial\" sz=\"12\" b=\"1\" color=\"FF\"/></fonts>"
        "<styles><style fontIdx=\"0\"/>"
        "<style fontIdx=\"1\" Halign=\"2\" wb=\"1\" bkColor=\"FFFF\" bLeft=\"1,FF0000\"/></styles>"
        "<dstyles><d fc=\"FF\" fs=\"1\"/><d fs=\"4\" bkColor=\"00FF00\"/></dstyles></styles>";
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    QString message;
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
    // A side without an attribute keeps lsDefault, which tells "nothing said" from a line that was
    // chosen.
    EXPECT_EQ(second->Borders[eTop].LineStyle, lsDefault);
    EXPECT_EQ(reader->GetStyle(0)->Font->Size, 10);
    ASSERT_EQ(reader->GetMFCStyles().size(), 2u);
    const TssMFCStyle& boldRed = reader->GetMFCStyles()[0];
    // The flags say which settings a conditional style touches. The first gives a font colour and
    // fs="1", read as bold, and no background; the second gives fs="4", which counts as underline
    // or strike, and a background.
    EXPECT_EQ(boldRed.Flags(), mfcFontColor | mfcFontBoldItalic);
    EXPECT_EQ(boldRed.FontColor(), 0xFFu);
    EXPECT_EQ(boldRed.FontStyle(), fsBold);
    EXPECT_EQ(reader->GetMFCStyles()[1].Flags(), mfcFontUnderlineStrike | mfcBackColor);
    EXPECT_EQ(reader->GetMFCStyles()[1].BackColor(), 0xFF00u);
    // The part defines styles 0 and 1, so 2 is the first number past the end. The message speaks
    // of <c> because cells are what name a style.
    ExpectRaises([&] { reader->GetStyle(2); }, QStringLiteral("<c> renvoie au style n° 2, que la partie styles.xml ne définit pas"));
    // Each bad style fails the load with its own message.
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"<style fontIdx=\"2\"/>", "Partie styles.xml invalide : police n° 2 introuvable"},
        {"<style fontIdx=\"-1\"/>", "Partie styles.xml invalide : police n° -1 introuvable"},
        {"<style bTop=\"1\"/>", "Partie styles.xml invalide : <style> sans attribut bTop valable"},
        {"<style Halign=\"300\"/>", "Partie styles.xml invalide : valeur \"300\" non valable pour l'attribut Halign"},
        {"<style brush=\"x\"/>", "Partie styles.xml invalide : valeur \"x\" non valable pour l'attribut brush"},
    };
    for (const auto& [style, expected] : bad) {
        // Every case gets two fonts, numbers 0 and 1, so fontIdx="2" is just past the end and the
        // other cases have nothing wrong but their own attribute.
        archive.Parts["styles.xml"] = QByteArray("<styles><fonts><font name=\"Arial\"/><font name=\"Arial\"/></fonts>"
                                                 "<styles>") + style + "</styles></styles>";
        EXPECT_FALSE(Load(q, archive.Pack(), message)) << style;
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(expected))) << style << " " << message.toStdString();
    }
}

TEST_F(QstReaderTest, TablesPartRegistersCommentsAndLocksByNumber)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // The four numbers of r are taken in the order of the box, here 1, 2, 101 and 52. The first
    // and third locks are written alike and the second differs, which the sharing checks below
    // need.
    archive.Parts["tables.xml"] =
        "<tables><comments><c color=\"FF00\" r=\"1,2,101,52\" a=\"200\"/><c r=\"0,0,10,10\"/></comments>"
        "<locks><l t=\"2\"><f>1+1=2</f></l><l t=\"1\" op=\"5\"><f>3</f><v2>4</v2></l>"
        "<l t=\"2\"><f>1+1=2</f></l></locks></tables>";
    // The text of a comment is not in the tables part: the comment at position n takes it from the
    // entry "comments/n.rtf".
    archive.Extra.push_back({"comments/0.rtf", "{\\rtf1 first}"});
    archive.Extra.push_back({"comments/1.rtf", "{\\rtf1 second}"});
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    QString message;
    const TssComment* first = reader->GetComment(0);
    EXPECT_EQ(first->FillColor, 0xFF00u);
    EXPECT_EQ(first->Opacity, 200);
    EXPECT_EQ(first->Box, (TRect{1, 2, 101, 52}));
    EXPECT_EQ(first->Content, QByteArray("{\\rtf1 first}"));
    EXPECT_EQ(reader->GetComment(1)->Content, QByteArray("{\\rtf1 second}"));
    // A note whose file gives no opacity is opaque, as the viewer draws it.
    EXPECT_EQ(reader->GetComment(1)->Opacity, 255);
    // Equal locks are shared.
    EXPECT_EQ(reader->GetLock(0), reader->GetLock(2));
    EXPECT_NE(reader->GetLock(0), reader->GetLock(1));
    ExpectRaises([&] { reader->GetComment(2); }, QStringLiteral("renvoi au n° 2 de <comments> que la partie tables.xml ne définit pas"));
    // A negative number is refused with the same message as one past the end.
    ExpectRaises([&] { reader->GetLock(-1); }, QStringLiteral("renvoi au n° -1 de <locks> que la partie tables.xml ne définit pas"));
    // The reader's own parser raises with the text it could not read; a formula that parses gives
    // a result that is not null.
    ExpectRaises([&] { reader->ParseFormula(QStringLiteral("SUM(")); }, QStringLiteral("formule invalide : SUM("));
    EXPECT_NE(reader->ParseFormula(QStringLiteral("SUM(1,2)")), nullptr);

    // A comment without its text, or a lock whose formula does not compile, fails the load.
    archive.Extra.pop_back();
    // The entry taken away was the text of comment 1, while the tables part still lists two
    // comments.
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_TRUE(message.contains(QStringLiteral("comments/1.rtf\" du questionnaire est absente"))) << message.toStdString();
    // The text is put back so that the formula "1+", which lacks its second operand, is the only
    // fault left in the archive.
    archive.Extra.push_back({"comments/1.rtf", "{\\rtf1 second}"});
    archive.Parts["tables.xml"] = "<tables><locks><l t=\"2\"><f>1+</f></l></locks></tables>";
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_EQ(message, QStringLiteral("Partie tables.xml invalide : formule invalide : 1+"));
}

TEST_F(QstReaderTest, PicturesDecodeByExtensionWithinTheirLimit)
{
    const auto encoded = [](const char* format) {
        QImage image(5, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    // A bitmap header claiming 100000 x 100000 pixels.
    QByteArray huge = encoded("bmp");
    // In a BMP header the width stands at offset 18 and the height at 22, four bytes each, low
    // byte first. Only the header is changed, so the file claims 100000 by 100000 while it holds
    // the pixels of a 5 by 3 picture.
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, huge.data() + at); };
    put32(18, 100000);
    put32(22, 100000);
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra = {{"medias/a.png", encoded("png")}, {"medias/b.JPG", encoded("jpeg")},
                     {"medias/c.bmp", encoded("bmp")},  {"medias/d.wmf", "metafile bytes"},
                     {"medias/e.gif", "GIF89a"},        {"medias/f.png", "not a picture"},
                     {"medias/g.bmp", huge}};
    // The load succeeds although several of these pictures cannot be decoded: they are decoded
    // only when LoadGraphic is asked for them.
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    // One key has its extension in capitals, as its entry has: the extension chooses the decoder
    // without regard to case.
    for (const char* key : {"../medias/a.png", "../medias/b.JPG", "../medias/c.bmp"}) {
        const QImage image = reader->LoadGraphic(QLatin1String(key));
        EXPECT_EQ(image.size(), QSize(5, 3)) << key;
    }
    // Bytes that are no metafile still give a picture here instead of an exception, unlike the
    // faulty PNG and BMP below.
    EXPECT_FALSE(reader->LoadGraphic(QStringLiteral("../medias/d.wmf")).isNull());
    Language(lgEnglish);
    ExpectRaises([&] { reader->LoadGraphic(QStringLiteral("../medias/e.gif")); },
                 QStringLiteral("Unsupported graphic type: .gif"));
    // Refused before any pixel is allocated, whether the decoder reads the size or not.
    ExpectRaises([&] { reader->LoadGraphic(QStringLiteral("../medias/g.bmp")); },
                 QStringLiteral("Invalid picture ../medias/g.bmp: its header does not read as that of a BMP picture"));
    // Only the beginning is compared, as the text after it is not fixed by this test.
    ExpectRaises([&] { reader->LoadGraphic(QStringLiteral("../medias/f.png")); },
                 QStringLiteral("Invalid picture ../medias/f.png"), true);
}

// A metafile shown by a sheet three times is drawn once and keeps its bytes
// for an export; one the check refuses
// is a placeholder and the log says which and why.
TEST_F(QstReaderTest, MetafilesDrawOnceKeepTheirBytesOrShowAPlaceholderTheLogExplains)
{
    TMetafileGuiApplication application;
    QTemporaryDir folder;
    // The folder is declared before the log, so it is removed only after the capture that uses its
    // path has ended.
    TQstLogCapture log{folder.path()};
    const QByteArray emf = DemoMetafileBytes(kDemoEmf);
    const QByteArray wmf = DemoMetafileBytes(kDemoWmf);
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // The last record of a WMF file takes 6 bytes. Cutting them off leaves a file that is whole
    // but for its end record, which is the reason the log has to give.
    archive.Extra = {{"medias/s.emf", emf}, {"medias/s.WMF", wmf}, {"medias/cut.wmf", wmf.left(wmf.size() - 6)}};
    QByteArray pictures;
    // Five pictures but three targets: the first is named three times, which is what the sharing
    // and the decode count below are about. The faulty one comes last, so the loop over the good
    // ones can stop at four.
    for (const char* name : {"s.emf", "s.emf", "s.emf", "s.WMF", "cut.wmf"})
        pictures += "<p target=\"../medias/" + QByteArray(name) + "\"><sizesinfo type=\"1\" topLeft=\"1,1\" w=\"2286000\" "
                    "h=\"1143000\"/></p>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><pictures>" + pictures + "</pictures></sheet>";
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    const auto& shown = q.Workbook().GetSheet(0)->Pictures();
    ASSERT_EQ(shown.size(), 5u);
    const struct {
        const TDemoMetafile* metafile;
        const char* extension;
        QByteArray bytes;
    } kept[] = {{&kDemoEmf, "emf", emf}, {&kDemoEmf, "emf", emf}, {&kDemoEmf, "emf", emf}, {&kDemoWmf, "wmf", wmf}};
    for (size_t i = 0; i < std::size(kept); ++i) {
        SCOPED_TRACE(i);
        const QImage image = shown[i]->GetGraphic();
        EXPECT_EQ(image.size(), QSize(240, 120));
        // Drawing is compared with a reference by the share of pixels that differ, not bit for
        // bit, so that small differences in rendering do not fail the test.
        EXPECT_LT(DifferingShare(image, DemoMetafileReference(*kept[i].metafile)), kMetafileTolerance);
        QString extension;
        EXPECT_EQ(shown[i]->GetEncodedGraphic(extension), kept[i].bytes);
        EXPECT_EQ(extension, QLatin1String(kept[i].extension));
    }
    // Equal addresses prove that the two pictures share one image in memory; two separate drawings
    // would look alike but have their own pixels. constBits reads without making QImage detach.
    EXPECT_EQ(shown[0]->GetGraphic().constBits(), shown[2]->GetGraphic().constBits());
    EXPECT_EQ(shown[4]->GetGraphic().size(), QSize(32, 32));
    QString extension;
    // The placeholder has no bytes of its own, so an export cannot take the refused file for a
    // good one.
    EXPECT_TRUE(shown[4]->GetEncodedGraphic(extension).isEmpty());
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("1 The metafile ../medias/cut.wmf cannot be shown (no end record): a placeholder is shown")))
        << log.lines.join(u'\n').toStdString();
    // One decode for the EMF shown three times and one for the WMF; the refused file does not
    // count.
    EXPECT_EQ(reader->DecodeCount(), 2);
}

// Hostile archives: each ends in a clear message naming what is wrong, with
// nothing loaded past it.
TEST_F(QstReaderTest, HostileArchivesAreRefusedCleanly)
{
    // Limits far below real use, so that small test data can pass them: 1 MiB for an entry, 3 MiB
    // in all, a ratio of 100 and 50 entries.
    TQstArchiveLimits small;
    small.MaxEntrySize = 1 << 20;
    small.MaxTotalSize = 3 << 20;
    small.LargeEntrySize = 64 << 10;
    small.MaxRatio = 100;
    small.MaxEntries = 50;
    // 900 KiB stays under the 1 MiB allowed for an entry, so what refuses it is the ratio: a run
    // of zeros deflates to far less than a hundredth of its size.
    const QByteArray zeros(900 << 10, '\0');
    struct Case {
        const char* what;
        std::vector<QstxEntry> extra;
        const char* expected;
    };
    std::vector<QstxEntry> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({"medias/m" + QByteArray::number(i) + ".png", "x"});
    // Comments are read at load, each one: together they pass the total.
    std::vector<QstxEntry> total;
    // Five texts of 800 KiB, each within the limit of one entry. Three make 2400 KiB and the
    // fourth brings the sum to 3200, past the 3072 allowed in all. They are stored uncompressed so
    // that the ratio does not refuse them first.
    for (int i = 0; i < 5; ++i)
        total.push_back({"comments/" + QByteArray::number(i) + ".rtf", QByteArray(800 << 10, char('a' + i)), false});
    // Entry names are compared after separators and letter case are made alike, so
    // "sheets\sheet0.xml" and "PROPS.xml" count as second copies of parts the builder already
    // packs. The texts are fragments searched for in the message; where several names are refused
    // for the same reason, the shared ending is enough.
    const std::vector<Case> cases = {
        {"climbing name", {{"../evil.png", "x"}}, "\"../evil.png\" d'une partie du questionnaire n'est pas valable"},
        {"climbing media", {{"medias/../../evil.png", "x"}}, "n'est pas valable"},
        {"absolute name", {{"/etc/passwd", "x"}}, "\"/etc/passwd\" d'une partie du questionnaire n'est pas valable"},
        {"drive name", {{"C:\\evil.png", "x"}}, "n'est pas valable"},
        {"backslash climbing", {{"medias\\..\\..\\evil", "x"}}, "n'est pas valable"},
        {"control character", {{QByteArray("medias/a\x01.png"), "x"}}, "n'est pas valable"},
        {"empty segment", {{"medias//a.png", "x"}}, "n'est pas valable"},
        {"duplicate by separator", {{"sheets\\sheet0.xml", "<sheet/>"}}, "figure deux fois"},
        {"duplicate by case", {{"PROPS.xml", "<props/>"}}, "PROPS.xml\" figure deux fois"},
        {"ratio bomb", {{"medias/bomb.png", zeros}}, "medias/bomb.png\" du questionnaire se décompresse à plus de 100 fois sa taille"},
        {"size bomb", {{"medias/big.png", QByteArray(2 << 20, 'a'), false}}, "medias/big.png\" du questionnaire est trop grande"},
        {"total", total, "décompresse au-delà de"},
        {"entry count", many, "entrées (au plus 50)"},
        {"wrong CRC", {{"medias/crc.png", "some picture", true, -1, 0x12345678}}, "medias/crc.png\" du questionnaire est endommagée : somme de contrôle fausse"},
        {"truncated", {{"medias/cut.png", QByteArray(5000, 'z'), false, -1, -1, 0, 100}}, "archive de questionnaire lisible"},
        {"declared smaller", {{"medias/lie.png", QByteArray(5000, 'q'), true, 10}}, "medias/lie.png"},
        {"encrypted", {{"medias/enc.png", "secret", false, -1, -1, 1}}, "medias/enc.png\" du questionnaire est chiffrée"},
        // Entries sharing one local header: the directory no longer matches the data.
        {"overlapping", {{"medias/o1.png", "one"}, {"medias/o2.png", "one", true, -1, -1, 0, -1, 7}}, "rchive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QstxBuilder archive;
        archive.Extra = c.extra;
        // Media are inflated when shown: the sheet shows every one.
        QByteArray pictures, comments;
        for (const QstxEntry& e : c.extra) {
            // Comments are read by position, so one <c/> for each text makes "comments/0.rtf" to
            // "comments/4.rtf" the ones looked for. Other entries are shown as pictures of the
            // sheet, so that the load has to read their content.
            if (e.Name.startsWith("comments/"))
                comments += "<c/>";
            else
                pictures += "<p target=\"../" + e.Name + "\"><sizesinfo/></p>";
        }
        archive.Parts["sheets/sheet0.xml"] = "<sheet><pictures>" + pictures + "</pictures></sheet>";
        archive.Parts["tables.xml"] = "<tables><comments>" + comments + "</comments></tables>";
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message, small));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << message.toStdString();
        // The failed load must also leave the document usable: no longer loading, and with the
        // single sheet of an empty one.
        EXPECT_FALSE(q.Workbook().IsLoading());
        EXPECT_EQ(q.Workbook().GetSheetCount(), 1);
    }
}

// A sheet part is parsed as it is inflated: a fault of the archive met
// half-way is told as the archive tells it, not as a parse that stopped.
TEST_F(QstReaderTest, SheetPartFaultsAreTheArchivesWhileItIsRead)
{
    // The XML itself is well formed, so whatever fails the load comes from the entry around it: a
    // wrong checksum, or a declared size of 20 bytes where there are more.
    const QByteArray sheet = "<sheet><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row></rows></sheet>";
    const struct {
        const char* what;
        QstxEntry entry;
        const char* expected;
    } cases[] = {
        {"wrong CRC", {"sheets/sheet0.xml", sheet, true, -1, 0x12345678},
         "La partie \"sheets/sheet0.xml\" du questionnaire est endommagée : somme de contrôle fausse"},
        {"declared smaller", {"sheets/sheet0.xml", sheet, true, 20},
         "La partie \"sheets/sheet0.xml\" du questionnaire est endommagée : plus d'octets qu'annoncé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QstxBuilder archive;
        // Without this the archive would hold the sheet twice and be refused for the duplicate
        // before the fault under test was met.
        archive.Parts.remove("sheets/sheet0.xml");
        archive.Extra.push_back(c.entry);
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message));
        // Compared whole, so a message that began as a parse error of the part, or went on with
        // one, would fail the test.
        EXPECT_EQ(message.toStdString(), std::string(c.expected));
    }
}

TEST_F(QstReaderTest, NotAnArchiveAndTooManySheetsFailClearly)
{
    const auto refused = [&](const QByteArray& bytes, const char* expected) {
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, bytes, message));
        EXPECT_TRUE(message.contains(QString::fromUtf8(expected))) << message.toStdString();
    };
    refused(QByteArray(), "Ce fichier est vide : ce n'est pas un questionnaire");
    // The first four bytes are the signature of a ZIP entry, so a check of the signature alone
    // would let these bytes through.
    refused(QByteArray("PK\x03\x04 not really"), "Ce fichier n'est pas une archive de questionnaire lisible : ce n'est pas une archive ZIP");
    QstxBuilder archive;
    QByteArray sheets;
    // The loop runs up to and including MaxSheets and so makes one sheet too many: 4097 where 4096
    // are allowed.
    for (int i = 0; i <= TQstReader::MaxSheets; ++i)
        sheets += "<sheet name=\"s" + QByteArray::number(i) + "\"/>";
    archive.Parts["workbook.xml"] = "<workbook><sheets>" + sheets + "</sheets></workbook>";
    refused(archive.Pack(), "Trop de feuilles : 4097 (au plus 4096)");
    // The message counts sheets for a reader, from 1, whereas the parts and the code count them
    // from 0.
    archive.Parts["workbook.xml"] = "<workbook><sheets><sheet/></sheets></workbook>";
    refused(archive.Pack(), "Partie workbook.xml invalide : la feuille n° 1 n'a pas de nom");
    // Five thousand elements opened and none closed. Only the beginning of the message is checked,
    // so the test holds whether the depth or the missing ends are noticed first.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    archive.Parts["workbook.xml"] = "<workbook>" + deep;
    refused(archive.Pack(), "Partie workbook.xml invalide : ");
}

} // namespace

namespace {

// A sheet part's view scales sizes from the document's pixels per inch and
// names items by span; flags touch only the items of their span.
TEST_F(QstReaderTest, SheetPartSpansAndSizesFollowTheScreen)
{
    // The resolution is one setting for the whole process. It is saved here and put back straight
    // after the load, before the checks, so that a failing check cannot leave it at 120.
    const int screen = TScreenMetrics::PixelsPerInch();
    TScreenMetrics::SetPixelsPerInch(120);
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Parts["props.xml"] = "<props version=\"7\" ppi=\"96\"/>";
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><view AllowResizeRows=\"1\"><cols sz=\"64\"><c span=\"3..7\" sz=\"32\"/>"
        "<c span=\"9\" sz=\"64\" level=\"2\" hidden=\"1\"/></cols><rows ppi=\"120\" sz=\"20\"/></view></sheet>";
    LoadGood(q, archive);
    TScreenMetrics::SetPixelsPerInch(screen);
    const TssSheetHeader& cols = q.Workbook().GetSheet(0)->ColHeader();
    // Sizes grow by 120 / 96 from the document's resolution to the screen's: 64 becomes 80 and 32
    // becomes 40. The rows carry a resolution of their own, 120, which goes before the document's,
    // so their 20 stays 20.
    EXPECT_EQ(cols.GetDefaultSize(), 80);
    EXPECT_EQ(q.Workbook().GetSheet(0)->RowHeader().GetDefaultSize(), 20);
    // Columns 2, 8 and 10 lie just outside the spans 3..7 and 9 and must keep the default. Column
    // 9 is hidden, so its size reads 0 although 64 was given, and its outline level is kept.
    const struct { int col; int size; bool visible; int level; } cases[] = {
        {2, 80, true, 0}, {3, 40, true, 0}, {7, 40, true, 0}, {8, 80, true, 0}, {9, 0, false, 2}, {10, 80, true, 0}};
    for (const auto& c : cases) {
        // Spans count columns from 1 and the header counts from 0, hence the minus one.
        EXPECT_EQ(cols.GetSize(c.col - 1), c.size) << c.col;
        EXPECT_EQ(cols.IsVisible(c.col - 1), c.visible) << c.col;
        EXPECT_EQ(cols.GetOutlineLevel(c.col - 1), c.level) << c.col;
    }
}

// Cells, merges and anchors outside the sheet, and malformed texts, fail the
// load with a message naming what was wrong.
TEST_F(QstReaderTest, SheetPartPositionsAreBounded)
{
    // A cell must lie below the limits, so column 4096 and row 1048576 are refused, whereas a span
    // of columns or rows may reach those same numbers. Spans are numbered from 1 in the message:
    // the second one of its list is n° 2. The last case names a component of an archive that
    // defines none.
    const struct { const char* part; const char* message; } cases[] = {
        {"<sheet><rows><row r=\"1048576\"><c c=\"1\"/></row></rows></sheet>", "cellule hors de la feuille : colonne 1, ligne 1048576"},
        {"<sheet><rows><row r=\"1\"><c c=\"4096\"/></row></rows></sheet>", "cellule hors de la feuille : colonne 4096, ligne 1"},
        {"<sheet><merges><m r=\"1,1,4096,1\"/></merges></sheet>", "zone fusionnée hors de la feuille : colonne 4096, ligne 1"},
        {"<sheet><merges><m r=\"1,1\"/></merges></sheet>", "valeur \"1,1\" non valable pour l'attribut r"},
        {"<sheet><view><cols><c span=\"3..\"/></cols></view></sheet>",
         "plage de colonnes n° 1 invalide : \"3..\" (les colonnes vont de 1 à 4096)"},
        {"<sheet><view><rows><c span=\"2\"/><c span=\"1..1048577\"/></rows></view></sheet>",
         "plage de lignes n° 2 invalide : \"1..1048577\" (les lignes vont de 1 à 1048576)"},
        {"<sheet><view><rows><c/></rows></view></sheet>", "plage de lignes n° 1 invalide : \"\" (les lignes vont de 1 à 1048576)"},
        {"<sheet><pictures><p target=\"../medias/a.png\"><sizesinfo topLeft=\"0,1\"/></p></pictures></sheet>",
         "ancrage hors de la feuille : colonne 0, ligne 1"},
        {"<sheet><pictures><p><sizesinfo topLeft=\"3\"/></p></pictures></sheet>", "valeur \"3\" non valable pour l'attribut topLeft"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\" q=\"0\"/></row></rows></sheet>", "la cellule renvoie au composant n° 0, que la partie components.xml ne définit pas"},
    };
    for (const auto& c : cases)
        ExpectSheetPartFails(c.part, c.message);
}

// The load ends with one calculation of every formula read, across sheets.
TEST_F(QstReaderTest, FormulasAreCalculatedOnceLoaded)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Sheets({QStringLiteral("A"), QStringLiteral("B")});
    // The second formula needs B3, calculated in the same row, and A1 of a sheet whose part comes
    // later. It gives 10 * 4 = 40 only if calculation waits until all sheets are read.
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"3\"><c c=\"2\"><f>2+2</f></c>"
                                         "<c c=\"3\"><f>B!A1*B3</f></c></row></rows></sheet>";
    archive.Parts["sheets/sheet1.xml"] = "<sheet><rows><row r=\"1\"><c c=\"1\"><v>10</v></c></row></rows></sheet>";
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    TssSheet* sheet = q.Workbook().GetSheet(0);
    // GetValue takes the column first: (2, 3) is B3 and (3, 3) is C3.
    const TssValue* four = sheet->Cells().Values().GetValue(2, 3);
    const TssValue* forty = sheet->Cells().Values().GetValue(3, 3);
    ASSERT_TRUE(four && forty);
    EXPECT_EQ(four->AsNumber(), 4);
    EXPECT_EQ(forty->AsNumber(), 40);
}

// A load gives the progress window its turns as it reads its parts and as it
// calculates its formulas; a cancel at any turn ends it there, with nothing
// said and the document left empty.
TEST_F(QstReaderTest, ACancelledLoadEndsAtItsTurnWithNothingSaid)
{
    constexpr int kRows = 1500;
    QstxBuilder archive;
    QByteArray sheet = "<sheet><rows>";
    // Row r holds r in column A and, in column B, twice that value plus the sum of column A down
    // to it. Each row thus adds one formula, and the last depends on every value.
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray row = QByteArray::number(r);
        sheet += "<row r=\"" + row + "\"><c c=\"1\"><v>" + row + "</v></c><c c=\"2\"><f>A" + row
                 + "*2+SUM(A$1:A" + row + ")</f></c></row>";
    }
    archive.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    // Every turn of a whole load, counted.
    int all = 0;
    {
        // The block ends the counting turns before the cancelled loads below set up their own.
        TQuestionnaire q(TQuestionnaire::Design);
        // An interval of 0 gives a turn at every chance instead of after some time, so the count
        // does not depend on the speed of the machine. The function always returns true, which
        // lets the load go on.
        const TWorkTurns turns([&] { return ++all > 0; }, std::chrono::milliseconds(0));
        LoadGood(q, archive);
        if (HasFatalFailure())
            return;
        // For row 1500 this is 2 * 1500 + 1500 * 1501 / 2 = 3000 + 1125750 = 1128750.
        EXPECT_EQ(q.Workbook().GetSheet(0)->Cells().Values().GetValue(2, kRows)->AsNumber(),
                  2.0 * kRows + kRows * (kRows + 1) / 2.0);
    }
    // Each formula calculated is one, after the turns of the reading.
    ASSERT_GT(all, kRows);
    // Cancels at the first turn, 750 turns before the last, when formulas are being calculated,
    // and at the very last turn, when nearly everything is done.
    for (const int stopAt : {1, all - kRows / 2, all}) {
        SCOPED_TRACE(stopAt);
        TQuestionnaire q(TQuestionnaire::Design);
        int given = 0;
        // Returns false on call number stopAt, which is the cancel. With stopAt 1 that is the
        // first call.
        const TWorkTurns turns([&] { return ++given < stopAt; }, std::chrono::milliseconds(0));
        // Starts with a text so that the check for an empty message shows the load cleared it, not
        // that it never wrote to it.
        QString message = QStringLiteral("unchanged");
        EXPECT_FALSE(Load(q, archive.Pack(), message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_TRUE(turns.Cancelled());
        // No turn after the one that cancelled.
        EXPECT_EQ(given, stopAt);
        // Nothing of the half-read archive may stay: the document has only the sheet of an empty
        // one, and B1, which held a formula in the archive, has none.
        EXPECT_EQ(SheetNames(q), QStringList{QStringLiteral("Feuil1")});
        EXPECT_EQ(q.Workbook().GetSheet(0)->Cells().Formulas().GetFormula(2, 1), nullptr);
        EXPECT_FALSE(q.Workbook().IsLoading());
        EXPECT_FALSE(q.Workbook().IsLocked());
    }
}

// Cells get their formulas and merges their areas (once); a picture's
// two-cell anchor without "bottomRight" is one-cell.
TEST_F(QstReaderTest, SheetPartCellsMergesAndPictures)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra.push_back({"medias/a.png", PngBytes(QSize(3, 2), Qt::red)});
    // The same area is merged twice and must be stored once. The picture has the type of a
    // two-cell anchor but no "bottomRight", so it can only be placed by its first cell and its
    // size.
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><rows><row r=\"2\"><c c=\"3\"><f>1+2</f></c></row></rows>"
        "<merges><m r=\"1,1,2,2\"/><m r=\"1,1,2,2\"/></merges>"
        "<pictures><p target=\"../medias/a.png\" zorder=\"4\" macro=\"NextPage\">"
        "<sizesinfo type=\"2\" topLeft=\"2,3\" offsetFromCol=\"5\" w=\"30\" h=\"20\"/></p></pictures></sheet>";
    LoadGood(q, archive);
    TssSheet* sheet = q.Workbook().GetSheet(0);
    // Column first, then row: the cell of row 2 and column 3 is C2.
    EXPECT_NE(sheet->Cells().Formulas().GetFormula(3, 2), nullptr);
    EXPECT_EQ(sheet->Cells().MergedCells().GetCount(), 1);
    ASSERT_EQ(sheet->Pictures().size(), 1u);
    const ISheetPicturePtr& picture = sheet->Pictures().front();
    EXPECT_EQ(picture->GetZOrder(), 4);
    EXPECT_EQ(picture->GetGraphic().size(), QSize(3, 2));
    // The bytes as the archive held them, for an export to store unchanged; also in a copy.
    QString extension;
    // The encoded bytes are those of the archive, not a new encoding of the decoded picture, and
    // the extension comes with them so that an export can name the file.
    EXPECT_EQ(picture->GetEncodedGraphic(extension), PngBytes(QSize(3, 2), Qt::red));
    EXPECT_EQ(extension, QStringLiteral("png"));
    EXPECT_EQ(picture->Clone(nullptr)->GetEncodedGraphic(extension), PngBytes(QSize(3, 2), Qt::red));
    // A graphic set anew has no bytes of its own.
    picture->SetGraphic(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_TRUE(picture->GetEncodedGraphic(extension).isEmpty());
    const TssDrawingAnchor anchor = picture->GetAnchor();
    EXPECT_EQ(anchor.Kind, TssAnchorKind::OneCell);
    EXPECT_EQ(anchor.From, ssPoint(2, 3));
    EXPECT_EQ(anchor.FromX, 5);
    EXPECT_EQ(anchor.Width, 30);
}

// Hyperlinks and data sources are the part's own lists, which cells name by
// position; a conditional format that cannot be read is dropped, never fails
// the load.
TEST_F(QstReaderTest, SheetPartListsAndConditionalFormats)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // Cells name list entries by position from 0: h="0" is the link, d="1" the second data source.
    // A second <rows> stands after <valconstraints> so that cell D2 names a constraint already
    // read. Of the two conditional formats, the one for the unknown sheet "Other" is dropped.
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><hyperlinks><h c=\"B2\"><f>\"x\"</f></h></hyperlinks>"
        "<datasources><d c=\"C3\" t=\"1\" v=\"Towns\"/><d c=\"C4\" t=\"2\" v=\"Q1!A1:A4\"/>"
        "<d c=\"C5\" t=\"3\"><f>A1:A2</f></d></datasources>"
        "<rows><row r=\"2\"><c c=\"2\" h=\"0\"><conds><cond type=\"TssSheetConditioning\"><cf>1=1</cf></cond>"
        "<cond type=\"TssHeaderConditioning\" target=\"C:C\"><cf>1=2</cf></cond></conds></c></row><row r=\"4\"><c c=\"3\" d=\"1\"/></row></rows>"
        "<valconstraints><v c=\"D2\"><i t=\"D2\"><f>D2&lt;3</f><msgv t=\"3\">too big</msgv></i>"
        "<i t=\"D2\"><f>D2&gt;0</f><msgf>\"too small\"</msgf></i></v></valconstraints>"
        "<rows><row r=\"2\"><c c=\"4\" v=\"0\"/></row></rows>"
        "<conditionalFormatting sqref=\"A1:B2\"/><conditionalFormatting sqref=\"Other!A1\"/></sheet>";
    LoadGood(q, archive);
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(sheet->Hyperlinks().size(), 1u);
    ASSERT_EQ(sheet->DataSources().size(), 3u);
    EXPECT_EQ(sheet->Cells().Hyperlinks().GetHyperlink(2, 2), sheet->Hyperlinks()[0].get());
    // A link read evaluates at its cell, as one set by its text does.
    const TssValuePtr link = sheet->Hyperlinks()[0]->Evaluate(TssCell(sheet, 2, 2));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetText(), QStringLiteral("x"));
    // The cell is C4, column 3 and row 4, whose d="1" must lead to the very object in the sheet's
    // list and not to a copy.
    EXPECT_EQ(sheet->Cells().DataSources().GetDataSource(3, 4), sheet->DataSources()[1].get());
    EXPECT_EQ(sheet->MFCTable().Count(), 1);
    ASSERT_EQ(sheet->ValidationRules().GetCount(), 1);
    EXPECT_EQ(sheet->ValidationRules().GetItem(0)->Count(), 2);
    // The two rules give their message in different ways, one as a value and one as a formula; the
    // second is the one checked here.
    EXPECT_TRUE(sheet->ValidationRules().GetItem(0)->Item(1).IsValid());
    EXPECT_EQ(sheet->Cells().ValidationConstraints().GetValidationConstraint(4, 2), sheet->ValidationRules().GetItem(0));
    const auto* conds = ConditioningsOf(sheet->Cells().Conditionings().GetConditionings(2, 2));
    ASSERT_NE(conds, nullptr);
    ASSERT_EQ(conds->size(), 2u);
    EXPECT_EQ((*conds)[0]->GetKindCode(), 's');
    // The cast relies on the second condition being a TssHeaderConditioning, as its type attribute
    // says. Its target "C:C" is a whole column; a block such as "A1:B2" is refused in the cases
    // below.
    EXPECT_TRUE(static_cast<TssHeaderConditioning*>((*conds)[1].get())->TargetsColumn());

    // A position past the end of its list fails the load, even in a part that has no such list at
    // all, and so does a condition of unknown type or without a formula. Only conditional formats
    // are dropped silently.
    const struct { const char* part; const char* message; } cases[] = {
        {"<sheet><rows><row r=\"1\"><c c=\"1\" h=\"0\"/></row></rows></sheet>", "la cellule renvoie au n° 0 de <hyperlinks>, que la feuille ne définit pas"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\" d=\"2\"/></row></rows></sheet>", "la cellule renvoie au n° 2 de <datasources>, que la feuille ne définit pas"},
        {"<sheet><hyperlinks><h c=\"A0\"><f>1</f></h></hyperlinks></sheet>", "valeur \"A0\" non valable pour l'attribut c"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\" v=\"0\"/></row></rows></sheet>", "la cellule renvoie au n° 0 de <valconstraints>, que la feuille ne définit pas"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\"><conds><cond type=\"TssCell\"><cf>1</cf></cond></conds></c></row></rows></sheet>",
         "type de condition \"TssCell\" inconnu"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\"><conds><cond type=\"TssSheetConditioning\"/></conds></c></row></rows></sheet>",
         "<cond> sans <cf>"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\"><conds><cond type=\"TssHeaderConditioning\" target=\"A1:B2\"><cf>1</cf>"
         "</cond></conds></c></row></rows></sheet>", "zone \"A1:B2\" d'une condition d'en-tête invalide"},
    };
    for (const auto& c : cases)
        ExpectSheetPartFails(c.part, c.message);
}

// An answers-only part gives the view (sizes only where the sheet allows
// resizing and a ppi is given; flags only with "b3815") and nothing after it.
TEST_F(QstReaderTest, AnswersOnlySheetPartReadsTheViewOnly)
{
    TQuestionnaire q(TQuestionnaire::Design);
    LoadGood(q, QstxBuilder());
    auto* sheet = q.Workbook().QstSheet(0);
    ASSERT_NE(sheet, nullptr);
    QBuffer part;
    // The columns have a size and a ppi, but only rows may be resized here, so their width must
    // not change. Row 2 is hidden without "b3815", so that flag is ignored; row 3 has it and is
    // hidden. The formula "1+" would fail an ordinary load and shows that the rows of cells are
    // not read.
    part.setData("<sheet><view zoom=\"150\" AllowResizeRows=\"1\"><cols ppi=\"96\" sz=\"50\"/>"
                 "<rows ppi=\"96\" sz=\"30\"><r span=\"2\" hidden=\"1\"/><r span=\"3\" hidden=\"1\" b3815=\"1\"/></rows>"
                 "</view><rows><row r=\"1\"><c c=\"1\"><f>1+</f></c></row></rows></sheet>");
    part.open(QIODevice::ReadOnly);
    // The width is noted before the second reading, as the value that must still be there after
    // it.
    const int colWidth = sheet->ColHeader().GetDefaultSize();
    // The last argument asks for the answers-only reading. The reader of the load above is used
    // again, on a stream of its own instead of an entry of the archive.
    sheet->LoadSheetPart(*reader, part, true);
    EXPECT_EQ(sheet->GetZoom(), 150);
    EXPECT_EQ(sheet->ColHeader().GetDefaultSize(), colWidth);
    EXPECT_EQ(sheet->RowHeader().GetDefaultSize(), TQuestionnaireProperties(&q).ScaleToScreen(30, 96));
    // The header counts rows from 0: 1 is row 2 and 2 is row 3 of the part.
    EXPECT_TRUE(sheet->RowHeader().IsVisible(1));
    EXPECT_FALSE(sheet->RowHeader().IsVisible(2));
    EXPECT_EQ(sheet->Cells().Formulas().GetFormula(1, 1), nullptr);
}

// The view's remaining settings: "h", "scroll", "eit" and the print area
// text, each as read; an absent "scroll" keeps both bars, a print area that
// is no range leaves none.
TEST_F(QstReaderTest, SheetViewKeepsItsBarsHiddenKindAndPrintArea)
{
    // Without "scroll", or with a value out of range such as 9, the sheet gets 3, both bars. A
    // print area may carry a sheet name; the range kept is only what follows it, so "Q1!B2:D10"
    // reads back as "B2:D10".
    const struct {
        const char* view;
        bool h;
        int scroll;
        int hiddenKind;
        const char* area;
    } cases[] = {
        {"", false, 3, 0, ""},
        {"h=\"1\" scroll=\"2\" eit=\"2\" area=\"Q1!B2:D10\"", true, 2, 2, "B2:D10"},
        {"h=\"0\" scroll=\"0\" eit=\"1\" area=\"A1:B3\"", false, 0, 1, "A1:B3"},
        {"scroll=\"9\" area=\"no range\"", false, 3, 0, ""},
        {"area=\"\"", false, 3, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Parts["sheets/sheet0.xml"] = "<sheet><view " + QByteArray(c.view) + "/></sheet>";
        LoadGood(q, archive);
        auto& sheet = *q.Workbook().QstSheet(0);
        EXPECT_EQ(sheet.ViewH, c.h);
        EXPECT_EQ(sheet.ScrollBars, c.scroll);
        EXPECT_EQ(sheet.HiddenKind, c.hiddenKind);
        EXPECT_EQ(sheet.PrintArea().ToString(), QString::fromLatin1(c.area));
    }
}

// In answer mode each sheet takes the view the answers keep of it, read after
// the answers; a sheet without its part keeps the questionnaire's view, and
// design mode never reads them.
TEST_F(QstReaderTest, AnsweredSheetsTakeTheirOwnView)
{
    QstxBuilder archive;
    archive.Sheets({QStringLiteral("Q1"), QStringLiteral("Q2")});
    const QByteArray designView = "<sheet><view grid=\"1\" headers=\"1\" printable=\"1\"/></sheet>";
    archive.Parts["sheets/sheet0.xml"] = designView;
    archive.Parts["sheets/sheet1.xml"] = designView;
    archive.Extra.push_back({"answers/##infos##.xml", "<i/>"});
    // This view says nothing of "grid" or "headers", which the questionnaire's view turns on. In
    // answer mode both must end up off: the view of the answers replaces the other one and does
    // not add to it.
    archive.Extra.push_back({"answers/sheets/sheet0.xml",
                             "<sheet><view zoom=\"150\" flapRow=\"3\" printable=\"1\" area=\"A1:B3\"/>"
                             "<rows><row r=\"1\"><c c=\"1\"><v t=\"3\">not read</v></c></row></rows></sheet>"});
    // A part beyond the sheets is no sheet's.
    archive.Extra.push_back({"answers/sheets/sheet5.xml", "<sheet><view zoom=\"50\"/></sheet>"});
    for (const auto mode : {TQuestionnaire::Answer, TQuestionnaire::Design}) {
        SCOPED_TRACE(int(mode));
        TQuestionnaire q(mode);
        LoadDocument(q, archive);
        const bool answered = mode == TQuestionnaire::Answer;
        TssSheet* first = q.Workbook().GetSheet(0);
        EXPECT_EQ(first->GetZoom(), answered ? 150 : 100);
        EXPECT_EQ(first->GetFlapRow(), answered ? 3 : 0);
        EXPECT_EQ(first->ShowGrid, !answered);
        EXPECT_EQ(first->ShowHeaders, !answered);
        EXPECT_EQ(first->PrintArea().ToString(), answered ? QStringLiteral("A1:B3") : QString());
        // The cell text in the answers' sheet part must not reach the sheet: only the view is
        // taken from there.
        EXPECT_EQ(first->GetCellEditText(1, 1), QString());
        TssSheet* second = q.Workbook().GetSheet(1);
        // No answers part exists for the second sheet, so in both modes it must show the view of
        // the questionnaire.
        EXPECT_EQ(second->GetZoom(), 100);
        EXPECT_TRUE(second->ShowGrid && second->ShowHeaders);
    }
}

// A print area read with the sheet grows with a pattern grown by the answers
// inside it (by the rows printed under the pattern), and moves down when the
// pattern grows above it.
TEST_F(QstReaderTest, APatternGrownByTheAnswersGrowsThePrintArea)
{
    // The pattern is the single row 3. With 3 lines of answers it grows by 2 rows: an area that
    // contains it ends 2 rows lower, B5 to B7, and one below it moves as a whole, A10:B12 to
    // A12:B14. One line needs no new row, so nothing changes.
    const struct { const char* area; int lines; const char* grown; } cases[] = {
        {"A1:B5", 3, "A1:B7"},
        {"A1:B5", 1, "A1:B5"},
        {"A10:B12", 3, "A12:B14"},
    };
    QstComponentRegistry::RegisterStandardKinds();
    // The component kinds are registered for the whole process. The destructor clears them however
    // the test ends, even when an assertion leaves it early.
    struct TClear {
        ~TClear() { QstComponentRegistry::Clear(); }
    } clear;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area + std::string(" ") + std::to_string(c.lines));
        QstxBuilder archive;
        archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Product\"/>"
                                          "<c t=\"e\" h=\"Quantity\"/></components></components>";
        archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\" area=\"" + QByteArray(c.area) +
                                             "\"/><rows><row r=\"3\"><c c=\"1\" q=\"0\"/><c c=\"2\" q=\"1\"/></row>"
                                             "<row r=\"5\"><c c=\"1\"><v t=\"3\">Total</v></c></row></rows></sheet>";
        archive.Parts["containers.xml"] =
            "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:B3\" addline=\"1\"/></patterns></containers>";
        QByteArray lines;
        for (int i = 0; i < c.lines; ++i)
            lines += "<r><v t=\"3\">P" + QByteArray::number(i) + "</v></r>";
        // The answers of a pattern are in a part named after it, here "Lines". The column with
        // i="0" belongs to component 0, and each <r> is one line.
        archive.Extra.push_back({"answers/Lines.xml", "<answers><c i=\"0\">" + lines + "</c></answers>"});
        TQuestionnaire q(TQuestionnaire::Answer);
        LoadDocument(q, archive);
        TssSheet* sheet = q.Workbook().GetSheet(0);
        // The first line fills row 3, so the last one is in row 2 + lines: with 3 lines, P2 in row
        // 5. The text "Total" that stood there has to be pushed down by the inserted rows.
        EXPECT_EQ(sheet->GetCellEditText(1, 2 + c.lines), QStringLiteral("P%1").arg(c.lines - 1));
        EXPECT_EQ(sheet->PrintArea().ToString(), QString::fromLatin1(c.grown));
    }
}

// A chart of a sheet part is read from its own part, anchored and drawn; a
// target that is no chart part fails the load with the chart's message.
TEST_F(QstReaderTest, SheetPartChartsAreLoadedAndDrawn)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // The chart draws B2:B4, whose values 1, 3 and 2 come from formulas, so they exist only once
    // the sheet is calculated. Its target is written from the folder of the sheets, like that of a
    // picture.
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><rows><row r=\"2\"><c c=\"2\"><f>1</f></c></row><row r=\"3\"><c c=\"2\"><f>3</f></c></row>"
        "<row r=\"4\"><c c=\"2\"><f>2</f></c></row></rows>"
        "<charts><chart target=\"../charts/chart1.xml\" zorder=\"2\">"
        "<sizesinfo type=\"1\" topLeft=\"4,2\" w=\"1905000\" h=\"1428750\"/></chart></charts></sheet>";
    archive.Extra.push_back({"charts/chart1.xml",
        "<chartSpace><chart><plotArea><barChart>"
        "<ser><idx val=\"0\"/><order val=\"0\"/><val><numRef><f>Q1!$B$2:$B$4</f></numRef></val></ser>"
        "<axId val=\"1\"/><axId val=\"2\"/></barChart>"
        "<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
        "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx>"
        "</plotArea></chart></chartSpace>"});
    LoadGood(q, archive);
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(sheet->Charts().size(), 1u);
    const ISheetChartPtr& chart = sheet->Charts().front();
    // Drawn by the chart painting room, which the readers do not name.
    IssDrawingRenderer* renderer = chart->Renderer();
    // Everything after this calls the renderer, so a null one has to stop the test here.
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(chart->GetZOrder(), 2);
    EXPECT_EQ(chart->GetAnchor().From, ssPoint(4, 2));
    EXPECT_EQ(chart->GetAnchor().Kind, TssAnchorKind::OneCell);
    // The chart's axes measure and draw their labels: fonts need the GUI application,
    // for this drawing only (other tests check what happens without one).
    static int argc = 1;
    // QGuiApplication keeps a reference to the count and uses the arguments for as long as it
    // lives, so they are static and end with the null pointer an argument list must have.
    static char name[] = "qst_core_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object at a time. One is created only if there is none yet, and
    // the optional ends it with the test.
    std::optional<QGuiApplication> application;
    if (!QGuiApplication::instance())
        application.emplace(argc, argv);
    QImage canvas(200, 150, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::blue);
    {
        // The painter has its own block because it must have finished with the image before the
        // pixels are read.
        QPainter painter(&canvas);
        renderer->RenderToCanvas(painter, TRect{0, 0, 200, 150}, 1.0, false);
    }
    int drawn = 0;
    // Counts the pixels that are no longer the blue the canvas was filled with. More than 1000 of
    // the 30000 shows that a chart was really drawn, without fixing how it looks.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            drawn += canvas.pixel(x, y) != QColor(Qt::blue).rgb();
    EXPECT_GT(drawn, 1000);

    QstxBuilder selfReference;
    // The chart's target exists but is the sheet part itself. The root element decides what a part
    // is, so the load fails by naming <sheet> where <chartSpace> was due.
    selfReference.Parts["sheets/sheet0.xml"] =
        "<sheet><charts><chart target=\"../sheets/sheet0.xml\"><sizesinfo/></chart></charts></sheet>";
    QString message;
    TQuestionnaire other(TQuestionnaire::Design);
    EXPECT_FALSE(Load(other, selfReference.Pack(), message));
    EXPECT_EQ(message,
              QStringLiteral("Partie sheets/sheet0.xml invalide : <sheet> où <chartSpace> est attendu"));
}

// A picture's macro names its action in either family, without case and
// after a book's "!"; it reads back as the first family's name. A picture
// anchored at a cell follows the rows inserted above it.
TEST_F(QstReaderTest, PictureMacrosNameActionsAndAnchorsFollowRows)
{
    TQuestionnaire q(TQuestionnaire::Design);
    LoadGood(q, QstxBuilder());
    TssSheet* sheet = q.Workbook().GetSheet(0);
    // A name of either family gives the same action, and reading back always gives the first
    // family's spelling in small letters. A book name before "!" is ignored, but "!" with nothing
    // before it makes the macro unknown, and an unknown macro reads back empty.
    const struct { const char* macro; TQstImageAction action; const char* back; } cases[] = {
        {"", TQstImageAction::None, ""},
        {"hximageaction_nextpage", TQstImageAction::NextPage, "hximageaction_nextpage"},
        {"ImageActionOmbrel_PrevPage", TQstImageAction::PreviousPage, "hximageaction_prevpage"},
        {"Book1!hximageaction_transmit", TQstImageAction::Send, "hximageaction_transmit"},
        {"!hximageaction_impexcel", TQstImageAction::None, ""},
        {"imageactionombrel_expexcel", TQstImageAction::Export, "hximageaction_expexcel"},
        {"Macro1", TQstImageAction::None, ""},
    };
    for (const auto& c : cases) {
        ISheetPicturePtr picture = sheet->CreatePicture();
        // A new picture has no place in the drawing order yet, which -1 stands for.
        EXPECT_EQ(picture->GetZOrder(), -1);
        picture->SetMacro(QString::fromUtf8(c.macro));
        EXPECT_EQ(static_cast<TQstPicture*>(picture.get())->Action, c.action) << c.macro;
        EXPECT_EQ(picture->GetMacro(), QString::fromUtf8(c.back)) << c.macro;
        EXPECT_EQ(picture->IsClickable(), c.action != TQstImageAction::None) << c.macro;
    }
    ISheetPicturePtr picture = sheet->CreatePicture();
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::TwoCell;
    anchor.From = ssPoint(2, 5);
    anchor.To = ssPoint(4, 8);
    picture->SetAnchor(anchor);
    // The band covers all columns from row 3 down to the last row. Inserting 2 rows there moves
    // both corners of the anchor, row 5 to 7 and row 8 to 10, and leaves their columns alone.
    const TssRect band = ssRect(1, 3, 4095, 1048575);
    EXPECT_TRUE(picture->ReferencesArea(sheet, band));
    EXPECT_TRUE(picture->ShiftReferences(sheet, band, 2));
    EXPECT_EQ(picture->GetAnchor().From, ssPoint(2, 7));
    EXPECT_EQ(picture->GetAnchor().To, ssPoint(4, 10));
    // An absolute anchor hangs on no cell, so no area of the sheet can concern it, although the
    // cells set above are still in the structure.
    anchor.Kind = TssAnchorKind::Absolute;
    picture->SetAnchor(anchor);
    EXPECT_FALSE(picture->ReferencesArea(sheet, band));
}

// Elements nested thousands deep inside a kept subtree fail the load
// cleanly, whatever state they are read in.
TEST_F(QstReaderTest, DeeplyNestedSheetPartsFailCleanly)
{
    // The text goes between "<" and ">", so "rows><row" opens two elements and brings the reader
    // inside a row before the nesting starts.
    for (const char* kept : {"view", "rows><row", "pictures", "merges"}) {
        QByteArray part = "<sheet><" + QByteArray(kept) + ">";
        // A hundred thousand levels where 256 are allowed: the limit has to stop the reading long
        // before the end of the part, or the depth could use up the stack.
        for (int i = 0; i < 100000; ++i)
            part += "<a>";
        TQuestionnaire q(TQuestionnaire::Design);
        QstxBuilder archive;
        archive.Parts["sheets/sheet0.xml"] = part;
        QString message;
        EXPECT_FALSE(Load(q, archive.Pack(), message)) << kept;
        EXPECT_TRUE(message.contains(QStringLiteral("des éléments imbriqués sur plus de 256 niveaux"))) << message.toStdString();
    }
}

// Every cell of a small merged area is marked merged; a whole-sheet merge
// marks its anchor and its styled cells without touching every cell.
TEST_F(QstReaderTest, MergedCellsAreMarkedWithinBounds)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Parts["styles.xml"] = "<styles><fonts><font name=\"Arial\" sz=\"10\"/></fonts><styles><style fontIdx=\"0\"/>"
                                  "<style fontIdx=\"0\" Halign=\"2\"/></styles></styles>";
    archive.Parts["workbook.xml"] = "<workbook><sheets><sheet name=\"A\"/><sheet name=\"B\"/></sheets></workbook>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><merges><m r=\"2,2,3,3\"/></merges></sheet>";
    // This merge covers 4095 by 1048575 cells, more than four billion, so marking them one by one
    // could not end in reasonable time. The styled cell far down the sheet shows that cells with a
    // style of their own are still marked.
    archive.Parts["sheets/sheet1.xml"] =
        "<sheet><rows><row r=\"900000\"><c c=\"4000\" s=\"1\"/></row></rows><merges><m r=\"1,1,4095,1048575\"/></merges></sheet>";
    LoadGood(q, archive);
    TssSheet* small = q.Workbook().GetSheet(0);
    for (const auto& [col, row, merged] : {std::tuple{2, 2, true}, {3, 3, true}, {2, 3, true}, {4, 4, false}})
        EXPECT_EQ(small->Cells().GetStyleRec(col, row)->IsMerged(), merged) << col << "," << row;
    TssSheet* whole = q.Workbook().GetSheet(1);
    EXPECT_TRUE(whole->Cells().GetStyleRec(1, 1)->IsMerged());
    EXPECT_TRUE(whole->Cells().GetStyleRec(4000, 900000)->IsMerged());
    // Marking a cell as merged must keep the rest of its style, here the centred alignment.
    EXPECT_EQ(whole->Cells().GetStyleRec(4000, 900000)->HorzAlign, 2);

    // A style of a merged cell stays for the other cells naming it, on this
    // sheet and the next.
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"1\"><c c=\"1\" s=\"1\"/></row>"
                                         "<row r=\"5\"><c c=\"2\" s=\"1\"/></row></rows><merges><m r=\"1,1,2,2\"/></merges></sheet>";
    archive.Parts["sheets/sheet1.xml"] = "<sheet><rows><row r=\"3\"><c c=\"3\" s=\"1\"/></row></rows></sheet>";
    TQuestionnaire again(TQuestionnaire::Design);
    LoadGood(again, archive);
    if (HasFatalFailure())
        return;
    TssSheet* first = again.Workbook().GetSheet(0);
    EXPECT_TRUE(first->Cells().GetStyleRec(1, 1)->IsMerged());
    EXPECT_FALSE(first->Cells().GetStyleRec(2, 5)->IsMerged());
    EXPECT_EQ(first->Cells().GetStyleRec(2, 5)->HorzAlign, 2);
    // Equal pointers: the cells outside any merge still share one style record, across both
    // sheets.
    EXPECT_EQ(again.Workbook().GetSheet(1)->Cells().GetStyleRec(3, 3), first->Cells().GetStyleRec(2, 5));
}

// The styles part's number formats follow the eight built-in ones in the
// workbook's table, which cells name by index; the tables part's legacy
// conditional formats become numbered formats of the cells naming them,
// widened to their merged areas; its transpositions reach the document.
TEST_F(QstReaderTest, NumberFormatsLegacyFormatsAndTranspositions)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    // The workbook starts with eight formats, numbers 0 to 7, so the one defined here becomes
    // number 8, the number the first cell uses.
    archive.Parts["styles.xml"] =
        "<styles><formats><nf t=\"16\"><s nPre=\"1\" eST=\"16\"><y t=\"-1\" st=\"+\"/><y t=\"-5\" st=\"0\"/></s></nf>"
        "</formats><dstyles><d fc=\"FF\"/><d bkColor=\"FF00\"/></dstyles></styles>";
    // The rules name the conditional styles of the styles part by position and in reverse: the
    // first rule takes style 1, the background, and the second takes style 0, the font colour.
    archive.Parts["tables.xml"] =
        "<tables><mfcs><m><i s=\"1\" t=\"2\"><f>A1&gt;1</f></i><i s=\"0\" stop=\"0\" t=\"1\" op=\"5\"><v>3</v></i></m>"
        "</mfcs><transpos><t name=\"T1\"><item>a</item><item>b</item></t></transpos></tables>";
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><rows><row r=\"2\"><c c=\"2\" f=\"8\"><v>7</v></c><c c=\"3\" f=\"2\"/><c c=\"4\" m=\"0\"/></row>"
        "</rows><merges><m r=\"4,2,5,3\"/></merges></sheet>";
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    TssSheet* sheet = q.Workbook().GetSheet(0);
    TNumberFormatTable& table = q.Workbook().NumberFormatter().Formats();
    ASSERT_EQ(table.Count(), 9);
    TNumberFormat* plus = sheet->Cells().NumberFormats().GetNumberFormat(2, 2);
    // The cell must hold the format object of the table itself and not an equal copy, because the
    // document finds a format's number from that pointer.
    ASSERT_EQ(plus, table.GetItem(8));
    QString text;
    uint32_t color = 0;
    EXPECT_TRUE(plus->FormatNumber(7, text, color));
    EXPECT_EQ(text, QStringLiteral("+7"));
    EXPECT_EQ(sheet->Cells().NumberFormats().GetNumberFormat(3, 2), table.GetItem(2));
    EXPECT_EQ(q.NumberFormatIndex().value(plus, -1), 8);
    EXPECT_EQ(q.NumberFormatIndex().value(table.GetItem(7), -1), 7);

    ASSERT_EQ(sheet->MFCTable().Count(), 1);
    const TssMFC* legacy = sheet->MFCTable().GetItem(0);
    ASSERT_EQ(legacy->RuleCount(), 2);
    // Priorities follow the order of the rules in the part, starting from 1.
    EXPECT_EQ(legacy->GetRule(0)->Priority, 1);
    EXPECT_EQ(legacy->GetRule(1)->Priority, 2);
    // "stop" absent means stop.
    EXPECT_TRUE(legacy->GetRule(0)->GetStopIfTrue());
    EXPECT_FALSE(legacy->GetRule(1)->GetStopIfTrue());
    EXPECT_EQ(static_cast<TssMFCRuleClassic*>(legacy->GetRule(0))->Style.BackColor(), 0xFF00u);
    EXPECT_EQ(static_cast<TssMFCRuleClassic*>(legacy->GetRule(1))->Style.FontColor(), 0xFFu);
    ASSERT_EQ(legacy->Ranges().Count(), 1);
    // The cell naming the format is D2 alone. It is the anchor of the merged area D2:E3, so the
    // format has to cover that whole area.
    EXPECT_EQ(legacy->Ranges().GetItem(0), ssNormalizedRect(4, 2, 5, 3));
    ExpectRaises([&] { reader->GetOldMFC(1); }, QStringLiteral("renvoi au n° 1 de <mfcs> que la partie tables.xml ne définit pas"));
    ASSERT_EQ(q.Transpositions().size(), 1u);
    EXPECT_EQ(q.Transpositions()[0].Name, QStringLiteral("T1"));
    EXPECT_EQ(q.Transpositions()[0].Items, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // A second load starts from the built-in formats again.
    archive.Parts["styles.xml"] = "<styles/>";
    archive.Parts["tables.xml"] = "<tables/>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet/>";
    LoadGood(q, archive);
    EXPECT_EQ(q.Workbook().NumberFormatter().Formats().Count(), 8);
    EXPECT_TRUE(q.Transpositions().empty());

    // The same f="8" that worked above is refused here, as an archive without formats of its own
    // stops at number 7.
    const struct { const char* part; const char* message; } cases[] = {
        {"<sheet><rows><row r=\"1\"><c c=\"1\" f=\"8\"/></row></rows></sheet>", "format de nombre n° 8 introuvable"},
        {"<sheet><rows><row r=\"1\"><c c=\"1\" m=\"0\"/></row></rows></sheet>",
         "renvoi au n° 0 de <mfcs> que la partie tables.xml ne définit pas"},
    };
    for (const auto& c : cases)
        ExpectSheetPartFails(c.part, c.message);
    QString message;
    // Only style 0 is defined, so the rule's s="1" is one past the end.
    archive.Parts["styles.xml"] = "<styles><dstyles><d fc=\"FF\"/></dstyles></styles>";
    archive.Parts["tables.xml"] = "<tables><mfcs><m><i s=\"1\"><f>1</f></i></m></mfcs></tables>";
    EXPECT_FALSE(Load(q, archive.Pack(), message));
    EXPECT_EQ(message, QStringLiteral("Partie tables.xml invalide : style de mise en forme conditionnelle n° 1 introuvable"));
}

// A fixed list's items are the display texts of their values: a number takes
// the kind its cell's format expects, a Boolean is named in the language the
// document was opened in.
TEST_F(QstReaderTest, FixedListItemsAreDisplayTextsInTheSourceLanguage)
{
    TQuestionnaire q(TQuestionnaire::Design);
    // Set before the load, because the item texts are made while the list is read: the Boolean 1
    // becomes "VRAI" only if the workbook is French by then.
    q.Workbook().SetFormulaLanguage(flFR);
    QstxBuilder archive;
    // The list at B2 finds a cell whose format shows percentages, so 0.25 becomes "25%". B3 has no
    // cell in the rows and so no format, and the same value stays "0.25".
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><rows><row r=\"2\"><c c=\"2\" f=\"2\"/></row></rows>"
        "<datasources><d c=\"B2\" t=\"4\"><v>0.25</v><v t=\"1\">1</v><v t=\"3\">x</v></d>"
        "<d c=\"B3\" t=\"4\"><v>0.25</v></d></datasources></sheet>";
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(sheet->DataSources().size(), 2u);
    EXPECT_EQ(sheet->DataSources()[0]->Items(),
              (QStringList{QStringLiteral("25%"), QStringLiteral("VRAI"), QStringLiteral("x")}));
    EXPECT_EQ(sheet->DataSources()[1]->Items(), QStringList{QStringLiteral("0.25")});
}

// A chart's picture fill comes from the archive's media, whatever the letter
// case of its target; saved again in the questionnaire's own form the
// picture keeps that target.
TEST_F(QstReaderTest, ChartPicturesAreNamedByTheTargetTheyCameFrom)
{
    const QByteArray png = PngBytes(QSize(4, 4), Qt::green);
    TQuestionnaire q(TQuestionnaire::Design);
    QstxBuilder archive;
    archive.Extra.push_back({"medias/fill.png", png});
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><charts><chart target=\"../charts/chart1.xml\"><sizesinfo type=\"1\" topLeft=\"1,1\" w=\"100\" h=\"100\"/>"
        "</chart></charts></sheet>";
    // The fill's target is spelled "Fill.PNG" while the entry is "fill.png": finding it must
    // ignore case, and naming it afterwards must give back the spelling of the chart part.
    archive.Extra.push_back({"charts/chart1.xml",
        "<chartSpace><chart><plotArea><barChart><ser><idx val=\"0\"/><order val=\"0\"/>"
        "<val><numLit><ptCount val=\"1\"/><pt idx=\"0\"><v>1</v></pt></numLit></val></ser></barChart></plotArea></chart>"
        "<spPr><blipFill><blip><qst target=\"../medias/Fill.PNG\"/></blip><stretch/></blipFill></spPr></chartSpace>"});
    LoadGood(q, archive);
    if (HasFatalFailure())
        return;
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(sheet->Charts().size(), 1u);
    // The sheet holds charts by their interface, while the hooks are on TssChart, hence the
    // checked cast before they are used.
    auto* chart = dynamic_cast<TssChart*>(sheet->Charts().front().get());
    ASSERT_NE(chart, nullptr);
    // The hook for reading pictures from the archive is unset once the load is over. The naming
    // hook stays, since saving needs it later.
    EXPECT_FALSE(chart->ArchivePictureHook());
    ASSERT_TRUE(chart->PictureNamingHook());
    // A picture is recognised by its bytes: those read from the archive give their target, and
    // unknown bytes give an empty name.
    EXPECT_EQ(chart->PictureNamingHook()(png), QStringLiteral("../medias/Fill.PNG"));
    EXPECT_EQ(chart->PictureNamingHook()(QByteArray("other")), QString());
}

} // namespace
