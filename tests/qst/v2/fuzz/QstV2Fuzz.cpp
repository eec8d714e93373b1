// libFuzzer target of the older questionnaire reader: the first byte picks
// whether the rest is a whole block file or a keyword text, which is then
// packed into one. Whatever the bytes, the load ends with a message or a
// questionnaire, in bounded time and memory, never a crash.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes the seeds there.

#include "support/qst/QstV2Builder.h"
#include "../QstV2Fixture.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

// Builds a small questionnaire text that WriteSeeds uses twice: packed in a block file and as
// plain text. Each builder call appends to the text and returns it, so the order of the calls is
// the order in the seed.
QstText Sample()
{
    QstText t;
    t.Section(QStringLiteral("HEADER")).Property(QStringLiteral("PPI"), QStringLiteral("96"))
        .Property(QStringLiteral("ANSWEROPTIONS"), QStringLiteral("33")).EndSection();
    // TABLES is opened here and closed by the EndSection after ITEMS, so three tables lie in one
    // section.
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("P1"))
        .Page(2, QStringLiteral("P2"), true).EndTable();
    t.Table(QStringLiteral("MULTITABGROUPS")).Key(QStringLiteral("MULTITABGROUP")).Token(2, "9").Token(4, "2")
        .Token(10, "G").EndTable();
    t.Table(QStringLiteral("ITEMS")).Key(QStringLiteral("ITEM")).Token(11, "a").Token(11, "b").EndTable().EndSection();
    // The expression is split over several tokens, with "SUM(" and "A1)" in separate 102 tokens
    // and a 103 and a 109 between them, so it is whole only once the pieces are joined.
    t.Section(QStringLiteral("QUESTIONS")).Grid(1, 1, QStringLiteral("A")).Token(62, "0").Token(87, "120")
        .Token(6, "1,1").Token(104, "x").Token(6, "2,2").Token(102, "SUM(").Token(103, "3FF0000000000000")
        .Token(109, "").Token(102, "A1)").Token(8, "EDIT").Token(166, "0,0").Token(2, "5").Token(25, "N")
        .Grid(2, 2, QStringLiteral("B")).Token(8, "COMBO").Token(166, "1,1").EndSection();
    // A second TABLES section follows QUESTIONS, and its table has no records, which gives the
    // reader a repeated section and an empty table.
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("VALIDATIONCONSTRAINTS")).EndTable().EndSection();
    return t;
}

// Every table a grid's cells refer to, the printing sections, a
// transposition and a keyed pattern.
QstText TablesSample()
{
    QstText t;
    t.Section(QStringLiteral("PRINTINGPAGESETUP")).Key(QStringLiteral("GLOBALS")).Token(502, "9").Token(506, "1,2,3,4")
        .Key(QStringLiteral("PAGEHEADER")).Token(23, "Arial,0,8,0,0").Token(553, "c").EndSection();
    t.Section(QStringLiteral("PDFEXPORTSETUP")).Token(601, "a").Token(614, "1").EndSection();
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("P1")).EndTable();
    t.Table(QStringLiteral("NUMBERFORMATS")).Token(12, "1").Key(QStringLiteral("NUMBERFORMAT")).Token(304, "256");
    // Four subformat records follow one NUMBERFORMAT key, so the seed has a record that owns a run
    // of others.
    for (int s = 0; s < 4; ++s)
        t.Key(QStringLiteral("NUMBERSUBFORMAT")).Token(12, "1").Token(313, "0").Token(305, "1").Token(306, "@");
    t.EndTable();
    t.Table(QStringLiteral("CELLFONTS")).Key(QStringLiteral("CELLFONT")).Token(159, "Arial").Token(164, "10").EndTable();
    t.Table(QStringLiteral("CELLSTYLES")).Key(QStringLiteral("CELLSTYLE")).Token(165, "0").Key(QStringLiteral("CELLSTYLE"))
        .Token(151, "2").Token(165, "0").Token(170, "1,0").EndTable();
    t.Table(QStringLiteral("CONDITIONALFORMATS")).Key(QStringLiteral("CONDITIONALFORMAT"))
        .Key(QStringLiteral("CONDITIONALFORMATITEM")).Token(400, "1").Token(401, "3").Token(402, "FF").Token(407, "")
        .Token(105, "4014000000000000").EndTable();
    t.Table(QStringLiteral("CONDITIONALLOCKS")).Key(QStringLiteral("CONDITIONALLOCK")).Token(400, "2").Token(407, "")
        .Token(102, "A1>1").EndTable();
    t.Table(QStringLiteral("NEWVALIDATIONCONSTRAINTS")).Key(QStringLiteral("VALIDATIONCONSTRAINT")).Token(800, "")
        .Token(801, "A1").Token(407, "").Token(102, "A1>0").Token(408, "").Token(104, "no").EndTable();
    t.Table(QStringLiteral("COMMENTS")).Key(QStringLiteral("COMMENT")).Token(3, "7").Token(21, "0,0,9,9").EndTable();
    t.EndSection();
    t.Section(QStringLiteral("QUESTIONS")).Grid(1, 1, QStringLiteral("A")).Token(6, "1,1").Token(81, "1")
        .Token(150, "8").Token(85, "0").Token(88, "0").Token(89, "0").Token(91, "0").Token(102, "A2")
        .Token(8, "EDIT").Token(166, "0,0").Token(2, "5").EndSection();
    // These tables come after the grid, in a TABLES section of their own, unlike the ones above
    // that precede it.
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("TRANSPDEFS")).Key(QStringLiteral("TRANSPDEF"))
        .Token(10, "T").Token(11, "a").EndTable();
    t.Table(QStringLiteral("PATTERNBUILDERS")).Key(QStringLiteral("PATTERNBUILDER")).Token(10, "P").Token(13, "1")
        .Token(41, "1,1,2,1").Token(42, "1,1,2,2").Token(900, "5").Token(407, "").Token(104, "twice").EndTable();
    t.EndSection();
    return t;
}

// Writes six seeds, each starting with the byte that LLVMFuzzerTestOneInput tests: 0 for a packed
// file, 1 for a text. A change to that test must be made here too. A seed that can't be opened for
// writing is skipped without a message.
void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    QstBuilder file;
    // Only this builder sets flags and skipped records; the one for the tables keeps the defaults,
    // so the packed seeds differ in their container as well as in their text.
    file.Flags = 0x1 | 0x4;
    file.SkippedRecords = 1;
    file.Text(Sample().Bytes());
    file.Ressources(QstBuilder::Ressource(7, "chart"));
    QstBuilder tables;
    tables.Text(TablesSample().Bytes());
    // The number 7 is also the value of token 3 in the COMMENT record of TablesSample, so change
    // the two together.
    tables.Ressources(QstBuilder::Ressource(7, "{\\rtf1 note}"));
    // The count-and-character constructor is needed for the zero byte: a QByteArray made from the
    // literal "\0" would be empty, and the seed would lose its first byte.
    const std::pair<const char*, QByteArray> seeds[] = {
        {"file", QByteArray(1, '\0') + file.Pack()},
        {"text", QByteArray(1, '\1') + Sample().Bytes("\n")},
        {"whole", QByteArray(1, '\0') + QstV2Fixture::File()},
        {"whole-text", QByteArray(1, '\1') + QstV2Fixture::Text().Bytes("\n")},
        {"tables-file", QByteArray(1, '\0') + tables.Pack()},
        {"tables-text", QByteArray(1, '\1') + TablesSample().Bytes("\n")},
    };
    for (const auto& [name, bytes] : seeds) {
        QFile out(folder + QLatin1Char('/') + QLatin1String(name));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static because the application must outlive this function: it stays in use for every input.
    // Qt also keeps the references to argc and argv.
    static QCoreApplication app(*argc, *argv);
    SetLanguages(std::make_shared<TLanguageManager>());
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    // Writing the seeds doesn't end the run; fuzzing goes on afterwards.
    if (const char* seeds = std::getenv("HX_QST_FUZZ_SEEDS"))
        WriteSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

// Builds a new questionnaire and reader for each input, so neither carries over to the next one.
// Only the setup of LLVMFuzzerInitialize is shared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no first byte to test, and size - 1 would wrap around.
    if (size < 1)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Only the lowest bit counts: 0x03 picks the text and 0x02 the file. Packing here lets changed
    // text reach the keyword reader without the fuzzer having to keep a container valid.
    if (data[0] & 1) {
        QstBuilder b;
        b.Text(bytes);
        bytes = b.Pack();
    }
    // The buffer reads from bytes without a copy of its own, so bytes must have its final content
    // by now and outlive the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TQuestionnaire q(TQuestionnaire::Design);
    TQstArchiveLimits limits;
    // The limits are 16777216 for one entry and 33554432 in total, so a short input can't unpack
    // into an unbounded amount of data.
    limits.MaxEntrySize = 16 << 20;
    limits.MaxTotalSize = 32 << 20;
    TQstV2Reader reader(q, limits);
    QString message;
    // The result is ignored because a refused file is as good an outcome as a loaded one. Nothing
    // is caught here, so an exception that leaves the reader ends the run as a crash.
    reader.LoadFromStream(buffer, message);
    return 0;
}
