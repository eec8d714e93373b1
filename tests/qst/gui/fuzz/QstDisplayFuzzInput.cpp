#include "QstDisplayFuzzInput.h"

#include "QstxPack.h"

#include "../../core/fuzz/QstFuzzSeeds.h"
#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/io/QstReader.h"
#include "qst/gui/QstViewHost.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartColorVocabulary.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

namespace {

const QByteArray kPartMark = QByteArrayLiteral("\n@@part@@ ");

// Boxes (nothing to print, a refused input) answer at once and say nothing.
class TSilentBoxes : public IMessageBoxPresenter {
public:
    int Show(const QString&, const QString&, unsigned) override { return IDOK; }
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files below each folder as parts, later folders adding to the earlier ones.
TQstArchiveParts PartsOfFolders(const QStringList& folders)
{
    TQstArchiveParts parts;
    for (const QString& folder : folders)
        for (const QString& entry : QstxFolderEntries(folder))
            parts.push_back({entry, FileBytes(folder + QLatin1Char('/') + entry)});
    return parts;
}

QByteArray InputOfParts(const TQstArchiveParts& parts)
{
    QByteArray input;
    for (const auto& [name, bytes] : parts)
        input += kPartMark + name.toUtf8() + '\n' + bytes;
    return input;
}

// The parts of an input, in its order; a name given twice keeps its first part.
TQstArchiveParts InputParts(const QByteArray& input)
{
    TQstArchiveParts parts;
    QSet<QString> names;
    qsizetype at = input.indexOf(kPartMark);
    while (at >= 0) {
        const qsizetype start = at + kPartMark.size();
        const qsizetype next = input.indexOf(kPartMark, start);
        const QByteArray part = input.mid(start, next < 0 ? -1 : next - start);
        const qsizetype eol = part.indexOf('\n');
        const QString name = QString::fromUtf8(part.left(eol < 0 ? part.size() : eol));
        if (!name.isEmpty() && !names.contains(name)) {
            names.insert(name);
            parts.push_back({name, eol < 0 ? QByteArray() : part.mid(eol + 1)});
        }
        at = next;
    }
    return parts;
}

// The documents of QstDisplayDocuments, read from their folders.
std::vector<std::pair<QString, TQstArchiveParts>> ReadDocuments()
{
    std::vector<std::pair<QString, TQstArchiveParts>> documents;
    const QDir demo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires"));
    const QStringList models = demo.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& model : models)
        if (model != QLatin1String("answers"))
            documents.push_back({QStringLiteral("demo_") + model, PartsOfFolders({demo.filePath(model)})});
    // An answer is its model's parts with its answers folder added, as the demo packs it.
    const QDir answers(demo.filePath(QStringLiteral("answers")));
    for (const QString& answer : answers.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString model = answer.section(QLatin1Char('-'), 0, 0);
        if (model == QLatin1String("budget"))
            model = QStringLiteral("budget-2027");
        if (models.contains(model))
            documents.push_back({QStringLiteral("demo_answer_") + answer,
                                 PartsOfFolders({demo.filePath(model), answers.filePath(answer)})});
    }
    const QDir fixtures(QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures"));
    for (const QString& name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        documents.push_back({QStringLiteral("fixture_") + name, PartsOfFolders({fixtures.filePath(name)})});
    return documents;
}

} // namespace

const std::vector<std::pair<QString, TQstArchiveParts>>& QstDisplayDocuments()
{
    static const std::vector<std::pair<QString, TQstArchiveParts>> documents = ReadDocuments();
    return documents;
}

void WriteQstDisplaySeeds(const QString& folder)
{
    QDir().mkpath(folder);
    std::vector<std::pair<QString, QByteArray>> seeds;
    for (const auto& [name, parts] : QstDisplayDocuments())
        seeds.push_back({name, InputOfParts(parts)});
    // Inputs that once failed past the readers, each kept to be tried again:
    // a style without a font (and a child of another name among the styles),
    // which the XLSX export met as a style with no font at all.
    const QDir fixtures(QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures"));
    seeds.push_back({QStringLiteral("found_style_without_font"),
                     kPartMark + "styles.xml\n<styles><fonts><font name=\"Arial\" sz=\"10\"/></fonts>"
                                 "<styles><style/><x/><style/></styles></styles>" +
                         InputOfParts(PartsOfFolders({fixtures.filePath(QStringLiteral("minimal"))}))});
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".parts"));
}

void StartQstDisplayTarget(int* argc, char*** argv, void (*writeSeeds)(const QString& folder))
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: at the process's exit Qt's GUI is gone before a
    // static application object would be, and its devices fault.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    InstallCalculationEngine();
    TChartColorVocabulary::Initialize();
    TChartPatternVocabulary::Initialize();
    InstallChartGraphics();
    RegisterTabControlPainters();
    StartQstFuzzTarget([](const QString&) {});
    InstallPrintingTexts(*Languages());
    QstComponentRegistry::RegisterStandardKinds();
    LoadAttachmentBitmaps();
    TQuestionnaire::SetDefaultReaders(std::make_shared<TQstDocumentReaders>());
    SetMessageBoxPresenter(std::make_shared<TSilentBoxes>());
    // Last: a target may load its documents to choose its seeds.
    StartQstFuzzTarget(writeSeeds);
}

std::unique_ptr<TQuestionnaire> LoadQstDisplayInput(const uint8_t* data, size_t size, IssSheetViewFactory* shown)
{
    return LoadQstDisplayParts(InputParts(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))),
                               shown);
}

std::unique_ptr<TQuestionnaire> LoadQstDisplayParts(const TQstArchiveParts& parts, IssSheetViewFactory* shown)
{
    if (parts.isEmpty())
        return nullptr;
    // Stored, not deflated: the reader inflates through libzip either way,
    // and a deflated stream per part would cost each execution more than
    // some of the steps tested.
    QByteArray archive;
    try {
        TssXLSXArchive packed;
        for (const auto& [name, bytes] : parts)
            packed.Add(name, bytes, false);
        archive = packed.Finish();
    } catch (const std::exception&) {
        return nullptr;
    }
    auto q = std::make_unique<TQuestionnaire>(TQuestionnaire::Answer, shown, TQstViewHost::Factory());
    q->Preview = true;
    QBuffer stream(&archive);
    stream.open(QIODevice::ReadOnly);
    QString message;
    if (!q->LoadFromStream(stream, false, message))
        return nullptr;
    return q;
}

QString QstDisplayOutput(const QString& name)
{
    static QTemporaryDir outputs;
    return QDir(outputs.path()).filePath(name);
}

// The allocator's defaults, for the sanitizers' build of these targets (the
// environment's options still come after). Clearing the shadow of a large
// block (an image, a deflate window, a page's buffer) is done by writing it
// rather than by handing its pages back to the system: an execution frees
// hundreds of them, and each return cost a flush of the address space.
// What is detected stays the same.
extern "C" const char* __asan_default_options()
{
    return "clear_shadow_mmap_threshold=1073741824";
}
