// Archives that are small but once cost a great deal (QstxHostile.h): each
// ends in a clear refusal or a load bounded by what it really holds, and the
// texts a user meets are the program's, in the session's language.

#include "QstTestSupport.h"
#include "support/qst/QstxHostile.h"

#include "common/progress/ProgressBar.h"
#include "common/progress/ProgressBarManager.h"
#include "common/progress/WorkTurns.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/io/QstSheetReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/storage/ssValueStorage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <set>

namespace {

class QstHostileArchiveTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        TOperatorCharTable::Initialize();
        Language(lgEnglish);
    }
    bool Load(TQuestionnaire& q, const QByteArray& archive, QString& message,
              int64_t capacity = TQstDocumentBudget::DefaultCapacity)
    {
        TQstArchiveLimits limits;
        limits.MaxDocumentBytes = capacity;
        reader = std::make_unique<TQstReader>(q, false, limits);
        return reader->LoadFromStream(archive, message);
    }
    // The message of a load that must fail.
    QString Refusal(const QByteArray& archive, TQuestionnaire::TMode mode = TQuestionnaire::Design)
    {
        TQuestionnaire q(mode);
        QString message;
        EXPECT_FALSE(Load(q, archive, message));
        return message;
    }
    std::unique_ptr<TQstReader> reader;
};

// What this process has read from files so far, as the kernel counts it.
qint64 BytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// `bytes` as the file `name` of `dir`.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    return path;
}

TEST_F(QstHostileArchiveTest, OnePictureIsDecodedOnceForAllItsReferences)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    ASSERT_TRUE(Load(q, QstxHostile::SharedPicture(12, 64, 48), message)) << message.toStdString();
    EXPECT_EQ(reader->DecodeCount(), 1);
    auto* sheet = q.Workbook().QstSheet(0);
    ASSERT_EQ(sheet->Pictures().size(), 12u);
    const uchar* pixels = sheet->Pictures().front()->GetGraphic().constBits();
    for (const auto& picture : sheet->Pictures()) {
        EXPECT_EQ(picture->GetGraphic().size(), QSize(64, 48));
        // Shared, not copied: every picture shows the same pixels.
        EXPECT_EQ(picture->GetGraphic().constBits(), pixels);
    }
}

// The decoder takes what the pixel cap admits (it refused an 8000 x 8000 PNG
// on its own, failing the document with its own words), and a picture beyond
// the cap is refused by name before anything is decoded.
TEST_F(QstHostileArchiveTest, PictureSizeLimitIsOursAndNamesThePicture)
{
    {
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        ASSERT_TRUE(Load(q, QstxHostile::SharedPicture(2, 8000, 8000), message)) << message.toStdString();
        EXPECT_EQ(reader->DecodeCount(), 1);
        EXPECT_EQ(q.Workbook().QstSheet(0)->Pictures().front()->GetGraphic().size(),
                  QSize(8000, 8000));
    }
    InBoth([&](int language) {
        const QString message = Refusal(QstxHostile::SharedPicture(1, 9000, 8000));
        EXPECT_EQ(message, language == lgEnglish
                               ? QStringLiteral("Invalid sheet \"Q1\": Picture ../medias/big.png too large: 9000x8000 "
                                                "pixels (at most 67108864)")
                               : QStringLiteral("Feuille \"Q1\" invalide : Image ../medias/big.png trop grande : 9000x8000 "
                                                "pixels (au plus 67108864)"));
    });
}

// The pictures of a document are counted in the bytes they decode to: two
// pictures of 16 bits a channel once cost twice what their pixels said. The
// budget is charged from the pictures' headers before any is decoded: a
// refused document once decoded every picture that came before the one
// refused (eight of 4000 x 4000 at 16 bits took seconds and 500 MB to be
// refused). It keeps a load under 300 MB: two 16-bit pictures of 5000 x 5000
// (400 MB decoded) once loaded in 386 MB.
TEST_F(QstHostileArchiveTest, PicturesAreBudgetedInDecodedBytes)
{
    {
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        ASSERT_TRUE(Load(q, QstxHostile::DistinctPictures(2, 5000, 5000, false), message)) << message.toStdString();
        EXPECT_EQ(reader->DecodeCount(), 2);
    }
    InBoth([&](int language) {
        const QString message = Refusal(QstxHostile::DistinctPictures(2, 5000, 5000, true));
        EXPECT_EQ(message, language == lgEnglish
                               ? QStringLiteral("Invalid sheet \"Q1\": Pictures too large: 1 pictures take 200000000 of "
                                                "the 268435456 decoded bytes a document admits already, the largest "
                                                "../medias/p0.png (5000x5000 pixels); ../medias/p1.png (5000x5000 "
                                                "pixels of 8 bytes) does not fit")
                               : QStringLiteral("Feuille \"Q1\" invalide : Images trop lourdes : 1 images prennent déjà "
                                                "200000000 des 268435456 octets décodés que le document admet, la plus "
                                                "grande ../medias/p0.png (5000x5000 pixels) ; ../medias/p1.png "
                                                "(5000x5000 pixels de 8 octets) n'y tient plus"));
        EXPECT_EQ(reader->DecodeCount(), 0);
    });
}

// A picture that fills charts is decoded by the reader once for the document,
// whatever number of charts show it, and shared by their fills: one large
// picture filling forty charts was decoded forty times, outside the
// document's bound on pictures.
TEST_F(QstHostileArchiveTest, ChartPictureFillsAreDecodedOnceForTheDocument)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    ASSERT_TRUE(Load(q, QstxHostile::ChartPictureFill(3, 64, 48), message)) << message.toStdString();
    EXPECT_EQ(reader->DecodeCount(), 1);
    auto* sheet = q.Workbook().QstSheet(0);
    ASSERT_EQ(sheet->Charts().size(), 3u);
    const uchar* pixels = nullptr;
    for (const auto& drawing : sheet->Charts()) {
        auto* chart = dynamic_cast<TssChart*>(drawing.get());
        ASSERT_NE(chart, nullptr);
        auto* fill = dynamic_cast<TssBlipFill*>(chart->ChartAreaProperties().Fill());
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->Image().size(), QSize(64, 48));
        if (!pixels)
            pixels = fill->Image().constBits();
        EXPECT_EQ(fill->Image().constBits(), pixels);
    }
}

// A chart's fill counts in the document's bound on pictures as a sheet's
// picture does; the picture that no longer fits is refused, and the message
// says what filled the bound first rather than blaming the small one alone.
TEST_F(QstHostileArchiveTest, ChartPictureFillsCountInTheBoundOnPictures)
{
    InBoth([&](int language) {
        const QString message = Refusal(QstxHostile::ChartPictureFill(2, 5800, 5800, QSize(5800, 5800)));
        EXPECT_EQ(message, language == lgEnglish
                               ? QStringLiteral("Invalid sheet \"Q1\": Pictures too large: 1 pictures take 134560000 of "
                                                "the 268435456 decoded bytes a document admits already, the largest "
                                                "../medias/big.png (5800x5800 pixels); ../medias/next.png (5800x5800 "
                                                "pixels of 4 bytes) does not fit")
                               : QStringLiteral("Feuille \"Q1\" invalide : Images trop lourdes : 1 images prennent déjà "
                                                "134560000 des 268435456 octets décodés que le document admet, la plus "
                                                "grande ../medias/big.png (5800x5800 pixels) ; ../medias/next.png "
                                                "(5800x5800 pixels de 4 octets) n'y tient plus"));
    });
}

// Media no part shows are not inflated: a thousand entries of 1 MiB cost
// their names, not a GiB.
TEST_F(QstHostileArchiveTest, UnusedMediaAreNotInflated)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    ASSERT_TRUE(Load(q, QstxHostile::ManyMedia(1000), message)) << message.toStdString();
    EXPECT_LT(reader->Archive()->Inflated(), int64_t(1) << 20);
    // Asked for, a media is inflated then and kept.
    EXPECT_EQ(reader->GetMediaStream(QStringLiteral("../medias/m7.png")).size(), 1 << 20);
    EXPECT_GE(reader->Archive()->Inflated(), int64_t(1) << 20);
}

// Many entries that each pass the per-entry limits add up against the
// archive's budget, and the entry that would pass it is refused before it is
// inflated.
TEST_F(QstHostileArchiveTest, ManySmallEntriesAreRefusedBeforeTheBudgetIsSpent)
{
    const QByteArray archive = QstxHostile::ManyComments(1100);
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    EXPECT_FALSE(Load(q, archive, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Invalid part tables.xml: The questionnaire's part \"comments/")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("would take what the questionnaire inflates beyond"))) << message.toStdString();
    const TQstArchiveLimits limits;
    const int64_t budget = reader->Archive()->InflationBudget();
    // The stored bytes of the entries are a little less than the file.
    EXPECT_LE(budget, limits.ArchiveAllowance + limits.MaxArchiveRatio * archive.size());
    EXPECT_GE(budget, limits.ArchiveAllowance + limits.MaxArchiveRatio * archive.size() * 8 / 10);
    EXPECT_LE(reader->Archive()->Inflated(), budget);
    EXPECT_GT(reader->Archive()->Inflated(), budget - (int64_t(1) << 20));
    EXPECT_LT(budget, int64_t(200) << 20);
}

// The texts of a document are counted as the parser reads them: one text
// of 100 MB, or 200 of 1 MB, loaded in seconds and 600 to 700 MB. Each is
// now refused, naming the sheet and the cell, while the text past the
// budget is read: nothing of it is charged, nor built.
TEST_F(QstHostileArchiveTest, TextsPastTheDocumentsBudgetAreRefusedByCell)
{
    const struct {
        const char* name;
        QByteArray archive;
        const char* cell;
        qsizetype charged;
    } cases[] = {
        {"one text of 100 MB", QstxHostile::Texts(1, 100 << 20), "A1", 0},
        {"200 texts of 1 MB", QstxHostile::Texts(200, 1 << 20), "A33", TQstReader::MaxDocumentTextLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InBoth([&](int language) {
            const QString message = Refusal(c.archive);
            EXPECT_EQ(message, language == lgEnglish
                                   ? QStringLiteral("Invalid sheet \"Q1\": The text of cell %1 exceeds what a "
                                                    "questionnaire's texts may hold: 33554432 characters in all")
                                         .arg(QLatin1String(c.cell))
                                   : QStringLiteral("Feuille \"Q1\" invalide : Le texte de la cellule %1 dépasse ce que "
                                                    "les textes d'un questionnaire peuvent compter : 33554432 "
                                                    "caractères en tout")
                                         .arg(QLatin1String(c.cell)));
            EXPECT_EQ(reader->TextLength(), c.charged);
        });
    }
}

// Texts that fill the budget to its last character load whole, each held
// once: the cell shares the text the parser built.
TEST_F(QstHostileArchiveTest, TextsWithinTheBudgetLoadWhole)
{
    const qsizetype half = TQstReader::MaxDocumentTextLength / 2;
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    ASSERT_TRUE(Load(q, QstxHostile::Texts(2, half), message)) << message.toStdString();
    EXPECT_EQ(reader->TextLength(), TQstReader::MaxDocumentTextLength);
    auto* sheet = q.Workbook().QstSheet(0);
    for (int row = 1; row <= 2; ++row) {
        const TssValue* value = sheet->Cells().Values().GetValue(1, row);
        ASSERT_TRUE(value && value->IsString());
        EXPECT_TRUE(value->GetTextView() == QLatin1String(QstxHostile::ProseLetters(half, uint32_t(row))));
        EXPECT_EQ(value->GetText().constData(), value->GetTextView().data());
    }
}

// Opened from a file, the texts past the budget end the reading of the file
// itself: of the 140 MB of 200 texts, what the first 33 take is read, not
// the whole file before its first part.
TEST_F(QstHostileArchiveTest, TextsPastTheBudgetStopTheReadingOfTheFile)
{
    QTemporaryDir dir;
    const QByteArray archive = QstxHostile::Texts(200, 1 << 20);
    QFile file(WriteFile(dir, QStringLiteral("texts.qstx"), archive));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TQstDocumentReaders readers;
    TQuestionnaire q(TQuestionnaire::Design);
    q.SetReaders(&readers);
    QString message;
    const qint64 before = BytesReadByProcess();
    ASSERT_GE(before, 0);
    EXPECT_FALSE(q.LoadFromStream(file, false, message));
    const qint64 read = BytesReadByProcess() - before;
    EXPECT_TRUE(message.contains(QStringLiteral("The text of cell A33 exceeds"))) << message.toStdString();
    EXPECT_LT(read, archive.size() / 4) << read;
    EXPECT_TRUE(q.ArchiveCopy().isEmpty());
}

// A valid archive of small parts in a large file is read as its parts are
// needed: its directory and its parts, not the file. The copy the document
// keeps (without its answers) is made from the file when asked for, whole;
// a file replaced on disk leaves it what was opened, and a file written over
// in place since is said so rather than copied.
TEST_F(QstHostileArchiveTest, ALargeArchiveIsReadAsItsPartsAreNeeded)
{
    const QByteArray film = QstxHostile::ProseLetters(16 << 20, 3);
    QstxBuilder builder;
    builder.Extra.push_back({"extra/film.bin", film});
    builder.Extra.back().Deflate = false;
    builder.Extra.push_back({"answers/answers.xml", "<answers/>"});
    const QByteArray archive = builder.Pack();
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("large.qstx"), archive);
    TQstDocumentReaders readers;
    const auto load = [&](TQuestionnaire& q, qint64& read) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        q.SetReaders(&readers);
        QString message;
        const qint64 before = BytesReadByProcess();
        EXPECT_TRUE(q.LoadFromStream(file, false, message)) << message.toStdString();
        read = BytesReadByProcess() - before;
    };
    TQuestionnaire q(TQuestionnaire::Answer);
    qint64 read = 0;
    load(q, read);
    EXPECT_LT(read, 1 << 20) << read;
    const QByteArray copy = q.ArchiveCopy();
    {
        TQstArchive kept(copy);
        EXPECT_FALSE(kept.Contains(QStringLiteral("answers/answers.xml")));
        EXPECT_TRUE(kept.Contains(QStringLiteral("props.xml")));
        EXPECT_TRUE(kept.Extract(QStringLiteral("extra/film.bin")) == film);
    }
    // Replaced by another file under its name: the document's is the old one.
    const QString other = WriteFile(dir, QStringLiteral("other.qstx"), QstxBuilder().Pack());
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(other, path));
    EXPECT_TRUE(q.ArchiveCopy() == copy);
    // Written over in place: no copy of what is no longer there.
    TQuestionnaire changed(TQuestionnaire::Answer);
    load(changed, read);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    }
    InBoth([&](int language) {
        try {
            (void)changed.ArchiveCopy();
            ADD_FAILURE() << "a changed file was copied";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), language == lgEnglish
                                       ? QStringLiteral("The questionnaire's file has changed since it was opened: "
                                                        "open it again.")
                                       : QStringLiteral("Le fichier du questionnaire a changé depuis son ouverture : "
                                                        "rouvrez-le."));
        }
    });
}

// The answers' texts are the document's too: they count against the same
// budget as the cells' and are refused as they are read, naming the entry.
TEST_F(QstHostileArchiveTest, AnswerTextsCountAgainstTheSameBudget)
{
    QstComponentRegistry::RegisterStandardKinds();
    QstxBuilder archive;
    archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Remark\"/></components></components>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"3\"><c c=\"1\" q=\"0\"/></row></rows></sheet>";
    archive.Parts["containers.xml"] =
        "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:A3\" addline=\"1\"/></patterns></containers>";
    const QByteArray answers = "<answers><c i=\"0\"><r><v t=\"3\">"
                               + QstxHostile::ProseLetters(TQstReader::MaxDocumentTextLength + 1, 7)
                               + "</v></r></c></answers>";
    archive.Extra.push_back({"answers/Lines.xml", answers});
    archive.Extra.back().Compressed = RawDeflate(answers, 1);
    InBoth([&](int language) {
        EXPECT_EQ(Refusal(archive.Pack(), TQuestionnaire::Answer).toStdString(),
                  (language == lgEnglish
                      ? QStringLiteral("Invalid part answers/Lines.xml: The text of <v> exceeds what a "
                                       "questionnaire's texts may hold: 33554432 characters in all")
                      : QStringLiteral("Partie answers/Lines.xml invalide : Le texte de <v> dépasse ce que les textes "
                                       "d'un questionnaire peuvent compter : 33554432 caractères en tout"))
                      .toStdString());
        EXPECT_EQ(reader->TextLength(), 0);
    });
}

// The texts the formulas compute share the document's bound with the texts
// it read: 1,100 formulas each joining a read text of 16,000 characters to
// itself would hold 35 million characters (70 MB). Those past the bound are
// error values, and the load tells once, in the session's language, the
// sheet and the first cell that passed it.
TEST_F(QstHostileArchiveTest, ComputedTextsShareTheDocumentsBudget)
{
    constexpr int kFormulas = 1100;
    QByteArray sheet = "<sheet><rows><row r=\"1\"><c c=\"1\"><v t=\"3\">" + QstxHostile::ProseLetters(16000, 3)
                       + "</v></c></row>";
    for (int row = 1; row <= kFormulas; ++row)
        sheet += "<row r=\"" + QByteArray::number(row + 1) + "\"><c c=\"2\"><f>$A$1&amp;$A$1</f></c></row>";
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    const QByteArray bytes = archive.Pack();
    QTemporaryDir folder;
    InBoth([&](int language) {
        TQstLogCapture log{folder.path()};
        TQuestionnaire q(TQuestionnaire::Answer);
        QString message;
        ASSERT_TRUE(Load(q, bytes, message)) << message.toStdString();
        TssQstWorkbook& workbook = q.Workbook();
        TssSheet* first = workbook.GetSheet(0);
        int firstError = 0;
        for (int row = 2; row <= kFormulas + 1; ++row) {
            const TssValue* value = first->GetValue(2, row);
            ASSERT_TRUE(value) << row;
            if (!firstError && value->IsError())
                firstError = row;
            if (firstError)
                EXPECT_EQ(value->GetErrorCode(), errValue) << row;
            else
                EXPECT_EQ(value->GetTextView().size(), 32000) << row;
        }
        // What the bound leaves once the parts are read: some 1,047 texts.
        EXPECT_GT(firstError, 1000);
        EXPECT_LE(reader->TextLength() + workbook.ComputedTextHeld(), TQstReader::MaxDocumentTextLength);
        const QString cell = QStringLiteral("B%1").arg(firstError);
        const QString told =
            language == lgEnglish
                ? QStringLiteral("1 Sheet \"Q1\", cell %1: the text its formula computes would pass what a "
                                 "questionnaire's texts may hold (33554432 characters in all); that formula, as any "
                                 "other that would pass it, gives an error value")
                      .arg(cell)
                : QStringLiteral("1 Feuille \"Q1\", cellule %1 : le texte que calcule sa formule dépasserait ce que "
                                 "les textes d'un questionnaire peuvent compter (33554432 caractères en tout) ; cette "
                                 "formule, comme toute autre qui le dépasserait, donne une valeur d'erreur")
                      .arg(cell);
        EXPECT_EQ(log.lines.filter(QStringLiteral("33554432")).join(u'\n').toStdString(), told.toStdString());
    });
}

// A file that is no questionnaire archive is refused from its end record and
// its directory, read from the file: of megabytes, only its last 64 KiB and
// its directory are read, never the whole file first.
TEST_F(QstHostileArchiveTest, AFileIsRefusedFromItsEndBeforeItIsRead)
{
    class TCountedBuffer : public QBuffer {
    public:
        qint64 Read = 0;

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            const qint64 n = QBuffer::readData(data, maxSize);
            Read += std::max<qint64>(n, 0);
            return n;
        }
    };
    const QByteArray megabytes(8 << 20, 'x');
    QstxBuilder noProps;
    noProps.Parts.remove("props.xml");
    noProps.Extra.push_back({"medias/film.bin", megabytes});
    noProps.Extra.back().Deflate = false;
    QstxBuilder large;
    large.Extra.push_back({"medias/film.bin", megabytes});
    large.Extra.back().Deflate = false;
    // The end record puts the directory past itself.
    QByteArray pastItsEnd = large.Pack();
    const qsizetype record = pastItsEnd.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    qToLittleEndian<quint32>(quint32(pastItsEnd.size()), pastItsEnd.data() + record + 16);
    const struct {
        const char* name;
        QByteArray bytes;
        const char *french, *english;
    } cases[] = {
        {"no archive", megabytes + "PK\x05\x06",
         "Ce fichier n'est pas une archive de questionnaire lisible : ce n'est pas une archive ZIP",
         "This file is not a readable questionnaire archive: it is not a ZIP archive"},
        {"no end record", megabytes,
         "Ce fichier n'est pas une archive de questionnaire lisible : ce n'est pas une archive ZIP",
         "This file is not a readable questionnaire archive: it is not a ZIP archive"},
        {"an archive without props.xml", noProps.Pack(),
         "Ce fichier n'est pas une archive de questionnaire : il n'a pas de partie props.xml",
         "This file is not a questionnaire archive: it has no props.xml part"},
        {"a directory past the end record", pastItsEnd,
         "Ce fichier n'est pas une archive de questionnaire lisible : son répertoire ne correspond pas à son contenu",
         "This file is not a readable questionnaire archive: its directory does not match its content"},
        {"an empty file", QByteArray(), "Ce fichier est vide : ce n'est pas un questionnaire",
         "This file is empty: it is not a questionnaire"},
    };
    TQstDocumentReaders readers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InBoth([&](int language) {
            TCountedBuffer file;
            file.setData(c.bytes);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            TQuestionnaire q(TQuestionnaire::Design);
            q.SetReaders(&readers);
            QString message;
            EXPECT_FALSE(q.LoadFromStream(file, false, message));
            EXPECT_EQ(message.toStdString(), language == lgEnglish ? c.english : c.french);
            EXPECT_LE(file.Read, 128 << 10);
            EXPECT_TRUE(q.ArchiveCopy().isEmpty());
        });
    }
    // The same archive with its props.xml loads, read whole.
    TCountedBuffer file;
    file.setData(large.Pack());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TQuestionnaire q(TQuestionnaire::Design);
    q.SetReaders(&readers);
    QString message;
    EXPECT_TRUE(q.LoadFromStream(file, false, message)) << message.toStdString();
}

TEST_F(QstHostileArchiveTest, InitialRangeBeyondItsBoundIsRefusedByName)
{
    InBoth([&](int language) {
        for (const TQuestionnaire::TMode mode : {TQuestionnaire::Design, TQuestionnaire::Answer}) {
            const QString message = Refusal(QstxHostile::TallInitialRange(1000000), mode);
            EXPECT_EQ(message, language == lgEnglish
                                   ? QStringLiteral("Pattern \"Tall\": its initial range holds 1000000 items (at most "
                                                    "10000)")
                                   : QStringLiteral("Motif \"Tall\" : sa zone initiale compte 1000000 lignes de motif "
                                                    "(au plus 10000)"));
        }
    });
    Language(lgEnglish);
    // Within the bound the range is laid out at load.
    TQuestionnaire q(TQuestionnaire::Answer);
    QString message;
    ASSERT_TRUE(Load(q, QstxHostile::TallInitialRange(int(TQstPatternBuilder::MaxDesignItems)), message))
        << message.toStdString();
    auto* sheet = q.Workbook().QstSheet(0);
    EXPECT_EQ(sheet->GetPattern(0)->GetItemCount(), TQstPatternBuilder::MaxDesignItems);
}

TEST_F(QstHostileArchiveTest, BrokenStructureIsTheReadersErrorInTheSessionsLanguage)
{
    InBoth([&](int language) {
        EXPECT_EQ(Refusal(QstxHostile::PictureWithoutSizes()),
                  language == lgEnglish ? QStringLiteral("Invalid sheet \"Q1\": <p> without <sizesinfo>")
                                        : QStringLiteral("Feuille \"Q1\" invalide : <p> sans <sizesinfo>"));
    });
    Language(lgEnglish);
    struct Case {
        const char* name;
        const char* part;
        QByteArray xml;
        const char* english;
    };
    const Case cases[] = {
        {"sheet not named", "workbook.xml", "<workbook><sheets><sheet/></sheets></workbook>",
         "Invalid part workbook.xml: sheet 1 has no name"},
        {"another child of sheets", "workbook.xml", "<workbook><sheets><x name=\"a\"/></sheets></workbook>",
         "Invalid part workbook.xml: <x> in <sheets> where <sheet> is expected"},
        {"another child of definedNames", "workbook.xml",
         "<workbook><sheets><sheet name=\"Q1\"/></sheets><definedNames><name/></definedNames></workbook>",
         "Invalid part workbook.xml: <name> in <definedNames> where <definedName> is expected"},
        {"another child of fonts", "styles.xml", "<styles><fonts><x/></fonts></styles>",
         "Invalid part styles.xml: <x> in <fonts> where <font> is expected"},
        {"edge without colour", "styles.xml", "<styles><styles><s bTop=\"1\"/></styles></styles>",
         "Invalid part styles.xml: <s> without a valid bTop attribute"},
        {"cell without column", "sheets/sheet0.xml", "<sheet><rows><row r=\"1\"><c/></row></rows></sheet>",
         "Invalid sheet \"Q1\": <c> without a valid c attribute"},
        {"hyperlink without formula", "sheets/sheet0.xml", "<sheet><hyperlinks><h c=\"B2\"/></hyperlinks></sheet>",
         "Invalid sheet \"Q1\": <h> without <f>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QstxBuilder archive;
        archive.Parts[c.part] = c.xml;
        const QString message = Refusal(archive.Pack());
        EXPECT_FALSE(message.contains(QStringLiteral("assertion"), Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_EQ(message.toStdString(), std::string(c.english));
    }
}

// What libraries say in their own words is said in the program's.
TEST_F(QstHostileArchiveTest, LibraryTextsAreReworded)
{
    QstxBuilder deep;
    deep.Parts["sheets/sheet0.xml"] = "<sheet>" + QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300)
                                      + "</sheet>";
    EXPECT_EQ(Refusal(deep.Pack()), QStringLiteral("Invalid sheet \"Q1\": XML document refused: elements nested more "
                                                   "than 256 levels deep"));

    QByteArray entities = "<!DOCTYPE sheet [<!ENTITY a0 \"" + QByteArray("x").repeated(64) + "\">";
    for (int i = 1; i < 12; ++i)
        entities += "<!ENTITY a" + QByteArray::number(i) + " \"" + ("&a" + QByteArray::number(i - 1) + ";").repeated(8)
                    + "\">";
    QstxBuilder amplified;
    amplified.Parts["sheets/sheet0.xml"] = entities + "]><sheet>&a11;</sheet>";
    const QString amplification = Refusal(amplified.Pack());
    // Entities that multiply are refused with the declaration that makes them.
    EXPECT_EQ(amplification, QStringLiteral("Invalid sheet \"Q1\": The XML document holds a document type "
                                            "declaration (DTD), which is refused here."));

    // A duplicate entry is named.
    QstxBuilder twice;
    twice.Extra.push_back({"props.xml", "<props version=\"7\"/>"});
    EXPECT_EQ(Refusal(twice.Pack()), QStringLiteral("The questionnaire's part \"props.xml\" is there twice"));

    InBoth([&](int language) {
        const QString notQuestionnaire = language == lgEnglish
                                             ? QStringLiteral("This file is not a questionnaire archive: it has no props.xml part")
                                             : QStringLiteral("Ce fichier n'est pas une archive de questionnaire : il n'a "
                                                              "pas de partie props.xml");
        // An empty file is said to be empty, not to lack a part.
        EXPECT_EQ(Refusal(QByteArray()), language == lgEnglish
                                             ? QStringLiteral("This file is empty: it is not a questionnaire")
                                             : QStringLiteral("Ce fichier est vide : ce n'est pas un questionnaire"));
        QstxBuilder noProps;
        noProps.Parts.remove("props.xml");
        EXPECT_EQ(Refusal(noProps.Pack()), QStringLiteral("") + notQuestionnaire);
    });
    Language(lgEnglish);

    // A chart part fault names the part, never colours.
    QstxBuilder chart;
    chart.Parts["sheets/sheet0.xml"] =
        "<sheet><charts><chart target=\"../charts/chart1.xml\"><sizesinfo/></chart></charts></sheet>";
    chart.Extra.push_back({"charts/chart1.xml", "<c:chartSpace xmlns:c=\"x\"><c:chart>"});
    const QString broken = Refusal(chart.Pack());
    EXPECT_TRUE(broken.startsWith(QStringLiteral("Invalid sheet \"Q1\": Invalid part charts/chart1.xml: malformed XML at "
                                                 "line 1")))
        << broken.toStdString();
    EXPECT_FALSE(broken.contains(QStringLiteral("colour"))) << broken.toStdString();
}

// No part needs a document type declaration, and the entities one declares
// cost time in their length at each reference: every part refuses it, in the
// session's language, as the chart parts do.
TEST_F(QstHostileArchiveTest, EveryPartRefusesADocumentTypeDeclaration)
{
    const QByteArray dtd = "<!DOCTYPE r [<!ENTITY x \"" + QByteArray(5000, 'e') + "\">]>";
    const QstxBuilder plain;
    for (const QByteArray& part : plain.Parts.keys()) {
        SCOPED_TRACE(part.toStdString());
        QstxBuilder archive;
        archive.Parts[part] = dtd + archive.Parts[part];
        InBoth([&](int language) {
            const QString message = Refusal(archive.Pack());
            EXPECT_TRUE(message.contains(language == lgEnglish
                                             ? QStringLiteral("holds a document type declaration (DTD)")
                                             : QStringLiteral("contient une déclaration de type de document (DTD)")))
                << message.toStdString();
        });
    }
    Language(lgEnglish);
    // Without a declaration, an entity of its own is no entity at all: the
    // part is refused rather than shown without the text before it.
    QstxBuilder reference;
    reference.Parts["props.xml"] = "<props version=\"7\"><title>XXE[&x;]</title></props>";
    const QString message = Refusal(reference.Pack());
    EXPECT_EQ(message, QStringLiteral("Invalid part props.xml: malformed XML at line 1, column 34: entity \"x\" not defined"));
}

// Merged areas cost their marks (every cell of a small area is marked, for
// its borders): a million areas of 64 x 64 cells, under the bound on their
// number, once marked four billion cells. The marks of a document are
// bounded, and so is the number of areas of a sheet.
TEST_F(QstHostileArchiveTest, MergedAreasAreBoundedByTheCellsTheyMark)
{
    const int64_t areasAtTheBound = TQstReader::MaxMergedCells / (64 * 64);
    InBoth([&](int language) {
        EXPECT_EQ(Refusal(QstxHostile::MergedAreas(int(areasAtTheBound) + 1, 64, 64)),
                  language == lgEnglish
                      ? QStringLiteral("Invalid sheet \"Q1\": The document's merged areas cover too many cells (at "
                                       "most 262144)")
                      : QStringLiteral("Feuille \"Q1\" invalide : Les zones fusionnées du document couvrent trop de "
                                       "cellules (au plus 262144)"));
    });
    Language(lgEnglish);
    EXPECT_EQ(Refusal(QstxHostile::MergedAreas(TSAXQstSheetReader::MaxMerges + 1, 2, 1)),
              QStringLiteral("Invalid sheet \"Q1\": Too many merged areas (at most 65536)"));
    {
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        ASSERT_TRUE(Load(q, QstxHostile::MergedAreas(int(areasAtTheBound), 64, 64), message)) << message.toStdString();
        EXPECT_EQ(q.Workbook().QstSheet(0)->Cells().MergedCells().GetCount(), areasAtTheBound);
    }
    // Two sheets share the document's bound.
    QstxBuilder two;
    two.Sheets({QStringLiteral("A"), QStringLiteral("B")});
    QByteArray merges;
    for (int i = 0; i < areasAtTheBound / 2 + 1; ++i)
        merges += "<m r=\"1," + QByteArray::number(1 + 64 * i) + ",64," + QByteArray::number(64 + 64 * i) + "\"/>";
    two.Parts["sheets/sheet0.xml"] = "<sheet><merges>" + merges + "</merges></sheet>";
    two.Parts["sheets/sheet1.xml"] = "<sheet><merges>" + merges + "</merges></sheet>";
    EXPECT_EQ(Refusal(two.Pack()),
              QStringLiteral("Invalid sheet \"B\": The document's merged areas cover too many cells (at most 262144)"));
}

// The lists of the sheets (validation constraints, links, data sources,
// conditional formats, merged areas, spans) share one bound for the
// document, counted as each item starts: a million of one kind took up to
// 33 s and 720 MB under the bounds of each part.
TEST_F(QstHostileArchiveTest, SheetListsShareOneBoundForTheDocument)
{
    using QstxHostile::SheetList;
    const int over = int(TQstReader::MaxDocumentListItems) + 1;
    const struct {
        SheetList kind;
        const char* english;
        const char* french;
    } cases[] = {
        {SheetList::Validations, "validation constraints", "de contraintes de validation"},
        {SheetList::ConditionalFormats, "conditional formats", "de mises en forme conditionnelles"},
        {SheetList::Links, "hyperlinks", "de liens hypertexte"},
        {SheetList::DataSources, "data sources", "de sources de données"},
        {SheetList::RowSpans, "row and column spans", "d'étendues de lignes et de colonnes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        const QByteArray archive = QstxHostile::SheetListItems(c.kind, over);
        // Each refusal builds the items up to the bound: both languages once.
        const auto check = [&](int language) {
            EXPECT_EQ(Refusal(archive),
                      language == lgEnglish
                          ? QStringLiteral("Invalid sheet \"Q1\": Too many %1: with the sheets' other lists (validation "
                                           "constraints, links, data sources, conditional formats, merged areas, row and "
                                           "column spans), the document would hold more than 131072")
                                .arg(QLatin1String(c.english))
                          : QStringLiteral("Feuille \"Q1\" invalide : Trop %1 : avec les autres listes des feuilles "
                                           "(contraintes de validation, liens, sources de données, mises en forme "
                                           "conditionnelles, zones fusionnées, étendues de lignes et de colonnes), le "
                                           "document en compterait plus de 131072")
                                .arg(QString::fromUtf8(c.french)));
        };
        if (&c == &cases[0]) {
            InBoth(check);
        } else {
            Language(lgEnglish);
            check(lgEnglish);
        }
    }
    Language(lgEnglish);
    // Links on one sheet and data sources on another: one bound.
    QstxBuilder two;
    two.Sheets({QStringLiteral("A"), QStringLiteral("B")});
    QByteArray links, sources;
    for (int i = 1; i <= over / 2 + 1; ++i) {
        links += "<h c=\"A" + QByteArray::number(i) + "\"><f>\"x\"</f></h>";
        sources += "<d c=\"A" + QByteArray::number(i) + "\" t=\"1\" v=\"N\"/>";
    }
    two.Parts["sheets/sheet0.xml"] = "<sheet><hyperlinks>" + links + "</hyperlinks></sheet>";
    two.Parts["sheets/sheet1.xml"] = "<sheet><datasources>" + sources + "</datasources></sheet>";
    const QString message = Refusal(two.Pack());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Invalid sheet \"B\": Too many data sources: with the sheets' other "
                                                  "lists")))
        << message.toStdString();
}

// A span sets each row or column it covers: spans over whole headers,
// repeated, are bounded by the rows and columns they set in the document.
TEST_F(QstHostileArchiveTest, SpansAreBoundedByTheRowsTheySet)
{
    const int64_t perSpan = 1048576;
    const int spans = int(TQstReader::MaxDocumentSpanEntries / perSpan) + 1;
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><view><rows sz=\"18\">" + QByteArray("<r span=\"1..1048576\" sz=\"30\"/>").repeated(spans)
        + "</rows></view></sheet>";
    InBoth([&](int language) {
        EXPECT_EQ(Refusal(archive.Pack()),
                  language == lgEnglish
                      ? QStringLiteral("Invalid sheet \"Q1\": Row and column spans too long: they cover more than "
                                       "16777216 rows and columns in the document")
                      : QStringLiteral("Feuille \"Q1\" invalide : Étendues de lignes et de colonnes trop longues : "
                                       "elles couvrent plus de 16777216 lignes et colonnes dans le document"));
    });
}

// The data points of a document's charts are bounded once its sheets and
// answers are read, before any chart is laid out: a chart of a million
// points kept the window black for ten seconds, a hundred such series or
// sixty-four such charts passed 4 GiB.
TEST_F(QstHostileArchiveTest, ChartPointsAreBoundedByTheDocument)
{
    // The series are read by the chart groups' factory, as the program installs it.
    const bool installed = ChartGraphics() != nullptr;
    InstallChartGraphics();
    const int bound = int(TQstReader::MaxDocumentChartPoints);
    const struct {
        const char* name;
        QByteArray archive;
        int64_t points;
    } over[] = {
        {"one chart", QstxHostile::ChartOfPoints(bound + 1, 1, 1, bound), bound + 1},
        {"two series", QstxHostile::ChartOfPoints(bound / 2 + 1, 2, 1, bound), bound + 2},
        {"33 charts", QstxHostile::ChartOfPoints(bound / 32, 1, 33, bound), int64_t(bound / 32) * 33},
    };
    for (const auto& c : over) {
        SCOPED_TRACE(c.name);
        InBoth([&](int language) {
            EXPECT_EQ(Refusal(c.archive),
                      language == lgEnglish
                          ? QStringLiteral("Charts too large: those of sheet \"Q1\" take the document to %1 data "
                                           "points, more than the 131072 it admits")
                                .arg(c.points)
                          : QStringLiteral("Graphiques trop lourds : ceux de la feuille \"Q1\" portent le document à %1 "
                                           "points de données, plus que les 131072 qu'il admet")
                                .arg(c.points));
        });
    }
    Language(lgEnglish);
    for (const QByteArray& within : {QstxHostile::ChartOfPoints(bound, 1, 1, bound),
                                     QstxHostile::ChartOfPoints(bound / 32, 1, 32, bound)}) {
        TQuestionnaire q(TQuestionnaire::Answer);
        QString message;
        EXPECT_TRUE(Load(q, within, message)) << message.toStdString();
    }
    if (!installed)
        RemoveChartGraphics();
}

// A chart part's elements are counted from its text before it is parsed,
// and the parts a document's charts read share a bound: a part under its
// own bound, shown by many charts, is parsed once for each.
TEST_F(QstHostileArchiveTest, ChartPartsAreCountedBeforeTheyAreParsed)
{
    EXPECT_EQ(TssChart::CountPartElements("<?xml version=\"1.0\"?><!-- <a><b> --><a x=\"1\"><b/><![CDATA[<c>]]>"
                                          "<c></c></a>", 100),
              3);
    EXPECT_EQ(TssChart::CountPartElements(QByteArray("<p/>").repeated(50), 10), 11);
    const QString one = Refusal(QstxHostile::ChartOfLiteralPoints(TssChart::MaxPartElements / 2 + 1));
    EXPECT_EQ(one, QStringLiteral("Invalid sheet \"Q1\": Invalid part charts/chart1.xml: chart part refused: more than "
                                  "200000 elements"));
    const int anchors = int(TQstReader::MaxDocumentChartElements / (TssChart::MaxPartElements / 2)) + 1;
    InBoth([&](int language) {
        EXPECT_EQ(Refusal(QstxHostile::ChartOfLiteralPoints(TssChart::MaxPartElements / 2 - 20, anchors)),
                  language == lgEnglish
                      ? QStringLiteral("Invalid sheet \"Q1\": Invalid part charts/chart1.xml: Too many or too large "
                                       "charts: their parts hold more than 524288 elements in the document")
                      : QStringLiteral("Feuille \"Q1\" invalide : Partie charts/chart1.xml invalide : Graphiques trop "
                                       "nombreux ou trop lourds : leurs parties comptent plus de 524288 éléments dans le "
                                       "document"));
    });
}

// The items of a multi-tab group copy its masters: each copy is charged to
// the document's budget what reading its master was, before any is made. A
// real questionnaire of 100 sites, each a copy of a master of 5,300 cells,
// loads whole; copies past the budget are refused by the budget, naming
// what fills it.
TEST_F(QstHostileArchiveTest, GroupCopiesAreChargedToTheBudgetBeforeTheyAreMade)
{
    {
        TQuestionnaire q(TQuestionnaire::Answer);
        QString message;
        ASSERT_TRUE(Load(q, QstxHostile::GroupOfCells(100, 5000, 300), message)) << message.toStdString();
        ASSERT_EQ(q.Workbook().GetSheetCount(), 100);
        for (const int i : {0, 99}) {
            TssSheet* site = q.Workbook().GetSheet(i);
            EXPECT_EQ(site->Cells().Formulas().GetCount(), 300);
            EXPECT_EQ(site->Cells().Values().GetCount(), 5300);
            const TssValue* last = site->Cells().Values().GetValue(50, 106);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->AsNumber(), 5299);
        }
    }
    // 1,800 copies of 1,000 formulas: 258 MB of formulas.
    InBoth([&](int language) {
        const QString message = Refusal(QstxHostile::GroupOfFormulas(1800, 1000), TQuestionnaire::Answer);
        EXPECT_EQ(message, language == lgEnglish
                               ? QStringLiteral("Questionnaire too large: it would take more memory than the 256 MB a "
                                                "questionnaire may take. The largest: formulas: 1801000 (258 MB); "
                                                "sheets: 1801 (25 MB).")
                               : QStringLiteral("Questionnaire trop lourd : il occuperait en mémoire plus que les 256 Mo "
                                                "qu'un questionnaire peut occuper. Le plus lourd : formules : 1801000 "
                                                "(258 Mo) ; feuilles : 1801 (25 Mo)."));
    });
    // Each copy clones its master's patterns: 1,400 copies of 100.
    QstxBuilder patterned;
    QByteArray rows, patterns;
    for (int r = 1; r <= 100; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v>1</v></c></row>";
        patterns += "<p s=\"0\" name=\"P" + QByteArray::number(r) + "\" range=\"A" + QByteArray::number(r) + ":A"
                    + QByteArray::number(r) + "\"/>";
    }
    patterned.Parts["sheets/sheet0.xml"] = "<sheet><rows>" + rows + "</rows></sheet>";
    QstxHostile::GroupOfItems(patterned, 1400);
    patterned.Parts["containers.xml"].replace("<containers>", "<containers><patterns>" + patterns + "</patterns>");
    Language(lgEnglish);
    const QString refusal = Refusal(patterned.Pack(), TQuestionnaire::Answer);
    EXPECT_EQ(refusal, QStringLiteral("Questionnaire too large: it would take more memory than the 256 MB a "
                                      "questionnaire may take. The largest: patterns and multi-tab groups: 140101 "
                                      "(274 MB); sheets: 1401 (19 MB)."));
}

// What reading a master once charged little or nothing for is charged what
// it holds, at read and again for each copy, before any copy is made: empty
// cells that carry a component and a style, formulas of thousands of terms,
// names of the sheet's own, a sized last row (its header stores every row
// above it). Past the budget the load is refused naming what fills it, with
// no copy made; fewer items load.
TEST_F(QstHostileArchiveTest, GroupCopiesOfWhatReadingChargedLittleAreRefusedBeforeTheyAreMade)
{
    QstComponentRegistry::RegisterStandardKinds();
    struct TCase {
        const char* Name;
        QByteArray (*Make)(int items);
        int Refused, Loaded;  // items
        int64_t Capacity;     // MiB
        const char* Named;    // the share the refusal names, with its count
    };
    const TCase cases[] = {
        {"empty cells of a component and a style", [](int items) { return QstxHostile::GroupOfComponentCells(items, 5000); },
         60, 20, 24, "cells carrying a component: 305000 ("},
        {"formulas of 8,000 terms", [](int items) { return QstxHostile::GroupOfLongFormulas(items, 2, 8000); }, 60, 20,
         24, "formulas: 122 ("},
        {"names of the master's own", [](int items) { return QstxHostile::GroupOfLocalNames(items, 2000); }, 60, 20, 24,
         "names: 122000 ("},
        {"a sized last row", [](int items) { return QstxHostile::GroupOfSizedLastRow(items); }, 2, 1, 64,
         "rows and columns of the headers: 3145728 ("},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TQuestionnaire q(TQuestionnaire::Answer);
            size_t mostSheets = 0;
            const TWorkTurns turns(
                [&] {
                    mostSheets = std::max(mostSheets, size_t(q.Workbook().GetSheetCount()));
                    return true;
                },
                std::chrono::milliseconds(0));
            QString message;
            EXPECT_FALSE(Load(q, c.Make(c.Refused), message, c.Capacity << 20));
            EXPECT_TRUE(message.startsWith(QStringLiteral("Questionnaire too large: it would take more memory than "
                                                          "the %1 MB").arg(c.Capacity)))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(c.Named))) << message.toStdString();
            // Refused before the first item's sheet was added beside the master.
            EXPECT_LE(mostSheets, 1u);
        }
        TQuestionnaire q(TQuestionnaire::Answer);
        QString message;
        EXPECT_TRUE(Load(q, c.Make(c.Loaded), message, c.Capacity << 20)) << message.toStdString();
        EXPECT_EQ(q.Workbook().GetSheetCount(), c.Loaded);
    }
}

// A sheet whose last row is sized holds a header item for every row above
// it, and the running sums a print or a scroll makes of them: each sheet is
// charged them as it is read.
TEST_F(QstHostileArchiveTest, SizedLastRowsAreChargedTheRowsTheirHeadersStore)
{
    const auto sheets = [](int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("S%1").arg(i);
        QstxBuilder archive;
        archive.Sheets(names);
        for (int i = 0; i < count; ++i)
            archive.Parts["sheets/sheet" + QByteArray::number(i) + ".xml"] =
                "<sheet><view><rows><r span=\"1048576\" sz=\"30\"/></rows><cols><c span=\"4096\" sz=\"90\"/></cols>"
                "</view></sheet>";
        return archive.Pack();
    };
    TQuestionnaire refused(TQuestionnaire::Design);
    QString message;
    EXPECT_FALSE(Load(refused, sheets(4), message, int64_t(64) << 20));
    EXPECT_TRUE(message.contains(QStringLiteral("The largest: rows and columns of the headers: 3158016 (72 MB)")))
        << message.toStdString();
    TQuestionnaire q(TQuestionnaire::Design);
    EXPECT_TRUE(Load(q, sheets(2), message, int64_t(64) << 20)) << message.toStdString();
    EXPECT_EQ(q.Workbook().GetSheet(1)->RowHeader().GetSize(1048575), 30);
}

// The copies move the load's progress bar as they are made, within the
// answers' share of it: 200 items of a master make a bar that moves by its
// percents, not one that stands still until they are all made.
TEST_F(QstHostileArchiveTest, AGroupsCopiesMoveTheLoadsProgressBar)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    TProgressPosition bar;
    q.Progress().SetBar(&bar);
    q.Progress().SetMessagePump([] {});
    std::set<double> whileCopying;
    const TWorkTurns turns(
        [&] {
            // The master ("Q1") leaves once every item has its copy.
            if (q.Workbook().GetSheetCount() >= 2 && q.Workbook().FindSheet(QStringLiteral("Q1")))
                whileCopying.insert(bar.Position());
            return true;
        },
        std::chrono::milliseconds(0));
    QString message;
    ASSERT_TRUE(Load(q, QstxHostile::GroupOfFormulas(200, 10), message)) << message.toStdString();
    ASSERT_EQ(q.Workbook().GetSheetCount(), 200);
    // Four steps, the third the answers': its quarter of the bar.
    ASSERT_FALSE(whileCopying.empty());
    EXPECT_GE(*whileCopying.begin(), 500);
    EXPECT_LE(*whileCopying.rbegin(), 750);
    EXPECT_GE(whileCopying.size(), 20u);
    q.Progress().SetBar(nullptr);
}

// The copies give the load's progress window its turns as they are made, a
// formula or a few hundred cells at a time (a master of many empty cells as
// much as one of formulas): a cancel in the middle of an item's copy ends
// the load there, with nothing said and the document left empty.
TEST_F(QstHostileArchiveTest, ACancelWhileAnItemIsCopiedEndsTheLoad)
{
    QstComponentRegistry::RegisterStandardKinds();
    struct TCase {
        const char* Name;
        QByteArray Archive;
        int (*Copied)(TssSheet&);
        int Count;
    };
    const TCase cases[] = {
        {"formulas", QstxHostile::GroupOfFormulas(2, 2000), [](TssSheet& s) { return s.Cells().Formulas().GetCount(); },
         2000},
        {"empty cells of a component", QstxHostile::GroupOfComponentCells(2, 20000),
         [](TssSheet& s) { return s.Cells().CellInfos().GetCount(); }, 20000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionnaire q(TQuestionnaire::Answer);
        int midCopy = 0;
        const TWorkTurns turns(
            [&] {
                // The first item's sheet comes before its master, part copied.
                TssWorkbook& workbook = q.Workbook();
                if (workbook.GetSheetCount() < 2)
                    return true;
                const int copied = c.Copied(*workbook.GetSheet(0));
                const bool cancel = copied > 0 && copied < c.Count;
                midCopy += cancel;
                return !cancel;
            },
            std::chrono::milliseconds(0));
        QString message = QStringLiteral("unchanged");
        EXPECT_FALSE(Load(q, c.Archive, message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(midCopy, 1);
        EXPECT_TRUE(turns.Cancelled());
        ASSERT_EQ(q.Workbook().GetSheetCount(), 1);
        EXPECT_EQ(c.Copied(*q.Workbook().GetSheet(0)), 0);
        EXPECT_FALSE(q.Workbook().IsLoading());
    }
}

// A pattern's lines, thousands of them, give the load's progress window its
// turns as they are made and as their answers are put: a cancel in the
// middle ends the load there, with nothing said and the document left empty.
TEST_F(QstHostileArchiveTest, ACancelWhileAPatternsLinesAreMadeEndsTheLoad)
{
    constexpr int kLines = 2000;
    QstComponentRegistry::RegisterStandardKinds();
    // Two components and a formula over them on the model row.
    const auto document = [](bool answered) {
        QstxBuilder archive;
        archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Product\"/>"
                                          "<c t=\"e\" h=\"Quantity\"/></components></components>";
        archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows><row r=\"3\"><c c=\"1\" q=\"0\"/>"
                                             "<c c=\"2\" q=\"1\"/><c c=\"3\"><f>B3*2</f></c></row></rows></sheet>";
        const QByteArray initial =
            answered ? QByteArray() : " irange=\"A3:C" + QByteArray::number(kLines + 2) + "\"";
        archive.Parts["containers.xml"] =
            "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:C3\"" + initial +
            " addline=\"1\"/></patterns></containers>";
        if (answered) {
            QByteArray answers = "<answers><c i=\"0\">";
            for (int i = 0; i < kLines; ++i)
                answers += "<r><v t=\"3\">P" + QByteArray::number(i) + "</v></r>";
            archive.Extra.push_back({"answers/Lines.xml", answers + "</c></answers>"});
        }
        return archive.Pack();
    };
    const auto formulas = [](TQuestionnaire& q) { return q.Workbook().GetSheet(0)->Cells().Formulas().GetCount(); };
    const auto values = [](TQuestionnaire& q) { return q.Workbook().GetSheet(0)->Cells().Values().GetCount(); };
    // The answers put once every line is made: the products' texts.
    const auto products = [](TQuestionnaire& q) {
        TssCellStorage& cells = q.Workbook().GetSheet(0)->Cells();
        qsizetype put = 0;
        if (cells.Formulas().GetCount() == kLines)
            for (int row = 3; row < 3 + kLines; ++row)
                if (const TssValue* v = cells.Values().GetValue(1, row); v && v->IsString() && !v->GetText().isEmpty())
                    ++put;
        return put;
    };
    const struct {
        const char* name;
        bool answered;
        // How far the step stands, between none and kLines while it runs.
        std::function<qsizetype(TQuestionnaire&)> made;
        qsizetype before;
    } cases[] = {
        {"the lines of the pattern's initial range", false, formulas, 1},
        {"the answered lines", true, formulas, 1},
        {"the answered lines' values", true, products, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionnaire q(TQuestionnaire::Answer);
        int midway = 0;
        const TWorkTurns turns(
            [&] {
                if (q.Workbook().GetSheetCount() < 1)
                    return true;
                const qsizetype made = c.made(q);
                const bool cancel = made > c.before && made < kLines;
                midway += cancel;
                return !cancel;
            },
            std::chrono::milliseconds(0));
        QString message = QStringLiteral("unchanged");
        EXPECT_FALSE(Load(q, document(c.answered), message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(midway, 1);
        EXPECT_TRUE(turns.Cancelled());
        ASSERT_EQ(q.Workbook().GetSheetCount(), 1);
        EXPECT_EQ(formulas(q), 0);
        EXPECT_EQ(values(q), 0);
        EXPECT_FALSE(q.Workbook().IsLoading());
        EXPECT_FALSE(q.Workbook().IsLocked());
    }
}

// A picture decoded at load hears the load's Cancel while it is decoded (a
// large one takes seconds): the load ends there, before the next picture.
TEST_F(QstHostileArchiveTest, ACancelWhileAPictureIsDecodedEndsTheLoad)
{
    const struct {
        const char* name;
        QByteArray archive;
    } cases[] = {
        {"PNGs", QstxHostile::DistinctPictures(2, 600, 400, false)},
        {"16-bit PNGs", QstxHostile::DistinctPictures(2, 600, 400, true)},
        {"grey JPEGs", QstxHostile::GreyJpegs(2, 1600)},
        {"a chart's fill and a picture", QstxHostile::ChartPictureFill(1, 600, 400, QSize(600, 400))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionnaire q(TQuestionnaire::Design);
        reader.reset();
        // The turns given while the first picture is decoded; the second of
        // them cancels, midway through that picture.
        int within = 0;
        const TWorkTurns turns(
            [&] {
                within += reader && reader->DecodeCount() == 1;
                return within < 2;
            },
            std::chrono::milliseconds(0));
        QString message = QStringLiteral("unchanged");
        EXPECT_FALSE(Load(q, c.archive, message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_TRUE(turns.Cancelled());
        EXPECT_EQ(within, 2);
        EXPECT_EQ(reader->DecodeCount(), 1);
        EXPECT_FALSE(q.Workbook().IsLoading());
    }
}

// A chart part of tens of thousands of literal points is copied element by
// element, with the load's turns: a cancel asked meanwhile ends the load
// there, as a cancel and not as a refusal.
TEST_F(QstHostileArchiveTest, ACancelWhileALargeChartPartIsReadEndsTheLoad)
{
    TQuestionnaire q(TQuestionnaire::Design);
    // Far more turns than the rest of the load gives.
    int given = 0;
    const TWorkTurns turns([&] { return ++given < 1000; }, std::chrono::milliseconds(0));
    QString message = QStringLiteral("unchanged");
    EXPECT_FALSE(Load(q, QstxHostile::ChartOfLiteralPoints(20000), message));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_TRUE(turns.Cancelled());
    EXPECT_EQ(given, 1000);
    EXPECT_FALSE(q.Workbook().IsLoading());
}

} // namespace
