// libFuzzer target of the components and containers part readers: the first
// byte picks the part, the rest is its XML, read into a questionnaire of three
// sheets and four components. Whatever the bytes, the part is read or refused
// with a message, and no sheet keeps a group the document does not hold.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seed parts there.

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "QstFuzzSeeds.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/io/QstStructureReaders.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"components", QByteArray(1, '\0') +
                           "<components><components><c t=\"e\" h=\"Name\" m=\"1\" maxlength=\"5\"/><c t=\"c\" edit=\"1\"/>"
                           "<c t=\"k\">title</c><c t=\"r\" cols=\"2\"/><c t=\"o\" send=\"1\"/><c t=\"d\" min=\"1\"/>"
                           "<c t=\"t\"/><c t=\"h\"/><c t=\"a\"/><c t=\"s\" min=\"1\" max=\"9\" incr=\"2\"/>"
                           "</components></components>"},
        {"containers", QByteArray(1, '\1') +
                           "<containers><patterns><p s=\"0\" name=\"P\" range=\"A1:B2\" irange=\"A1:B6\" filter=\"1\">"
                           "<key><msgf>\"x\"&amp;A1</msgf><imsgv>y</imsgv><components><c i=\"0\"/></components></key>"
                           "</p></patterns><multitabs><g name=\"G\" adddel=\"1\"><sheets><s i=\"1\"/><s i=\"2\"/>"
                           "</sheets></g></multitabs></containers>"},
    };
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".xml"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    InstallCalculationEngine();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    QstComponentRegistry::RegisterStandardKinds();
    if (const char* seeds = std::getenv("HX_QST_FUZZ_SEEDS"))
        WriteSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TQuestionnaire q(TQuestionnaire::Answer);
    for (const char* name : {"A", "B", "C"})
        q.Workbook().AddSheet(QString::fromLatin1(name));
    for (int i = 0; i < 4; ++i)
        q.AddComponent(QstComponentRegistry::CreateComponent(QStringLiteral("e"), &q));
    TQstReader reader(q, false);
    const QByteArray part(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        if (data[0] & 1)
            ReadContainersPart(reader, part);
        else
            ReadComponentsPart(reader, part);
    } catch (const std::exception&) {
        // Refused with its message: what matters is what is left behind.
    }
    for (int i = 0; i < q.Workbook().GetSheetCount(); ++i) {
        const TQstMultitabGroup* group = q.Workbook().QstSheet(i)->Group();
        bool held = group == nullptr;
        for (int k = 0; k < q.GetMultitabGroupCount() && !held; ++k)
            held = q.GetMultitabGroup(k) == group;
        if (!held)
            std::abort();
    }
    return 0;
}
