// libFuzzer target of the older questionnaire reader: the first byte picks
// whether the rest is a whole block file or a keyword text, which is then
// packed into one. Whatever the bytes, the load ends with a message or a
// questionnaire, in bounded time and memory, never a crash.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes the seeds there.

#include "../QstBuilder.h"
#include "../QstV2Fixture.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/QstComponents.h"
#include "qst/core/Questionnaire.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

QstText Sample()
{
    QstText t;
    t.Section(QStringLiteral("HEADER")).Property(QStringLiteral("PPI"), QStringLiteral("96"))
        .Property(QStringLiteral("ANSWEROPTIONS"), QStringLiteral("33")).EndSection();
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("P1"))
        .Page(2, QStringLiteral("P2"), true).EndTable();
    t.Table(QStringLiteral("MULTITABGROUPS")).Key(QStringLiteral("MULTITABGROUP")).Token(2, "9").Token(4, "2")
        .Token(10, "G").EndTable();
    t.Table(QStringLiteral("ITEMS")).Key(QStringLiteral("ITEM")).Token(11, "a").Token(11, "b").EndTable().EndSection();
    t.Section(QStringLiteral("QUESTIONS")).Grid(1, 1, QStringLiteral("A")).Token(62, "0").Token(87, "120")
        .Token(6, "1,1").Token(104, "x").Token(6, "2,2").Token(102, "SUM(").Token(103, "3FF0000000000000")
        .Token(109, "").Token(102, "A1)").Token(8, "EDIT").Token(166, "0,0").Token(2, "5").Token(25, "N")
        .Grid(2, 2, QStringLiteral("B")).Token(8, "COMBO").Token(166, "1,1").EndSection();
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("VALIDATIONCONSTRAINTS")).EndTable().EndSection();
    return t;
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    QstBuilder file;
    file.Flags = 0x1 | 0x4;
    file.SkippedRecords = 1;
    file.Text(Sample().Bytes());
    file.Ressources(QstBuilder::Ressource(7, "chart"));
    const std::pair<const char*, QByteArray> seeds[] = {
        {"file", QByteArray(1, '\0') + file.Pack()},
        {"text", QByteArray(1, '\1') + Sample().Bytes("\n")},
        {"whole", QByteArray(1, '\0') + QstV2Fixture::File()},
        {"whole-text", QByteArray(1, '\1') + QstV2Fixture::Text().Bytes("\n")},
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
    static QCoreApplication app(*argc, *argv);
    TLanguageManager::CreateInstance();
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    if (const char* seeds = std::getenv("HX_QST_FUZZ_SEEDS"))
        WriteSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        QstBuilder b;
        b.Text(bytes);
        bytes = b.Pack();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TQuestionnaire q(TQuestionnaire::Design);
    TQstArchiveLimits limits;
    limits.MaxEntrySize = 16 << 20;
    limits.MaxTotalSize = 32 << 20;
    TQstV2Reader reader(q, limits);
    QString message;
    reader.LoadFromStream(buffer, message);
    return 0;
}
