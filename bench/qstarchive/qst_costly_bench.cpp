// Archives large in what they hold (tests/support/qst/QstxCostly.h): lines
// answered into a pattern of formulas, a pattern's initial range of formulas,
// a million formulas, long texts. Each is loaded by the program's reader;
// printed per archive: its unpacked parts, the outcome, the time, the
// resident peak of the load above what the process held before, the heap the
// loaded document keeps, and the goal: at most 3 x the unpacked parts plus
// 50 MB, and under 2 s and 300 MB.
// Usage: bench_qst_costly [CASE-NAME-PART]

#include "ProcessMemory.h"
#include "QstxCostly.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The allocator's bytes in use, the large blocks it maps apart included.
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

bool Run(const char* name, const QstxBuilder& built)
{
    const QByteArray archive = built.Pack();
    const double unpackedMB = double(QstxCostly::PartBytes(built)) / 1048576.0;
    malloc_trim(0);
    ResetPeak();
    const long before = ResidentKiB();
    const double heapBefore = HeapBytes();
    QElapsedTimer clock;
    clock.start();
    QString message;
    bool loaded = false;
    double heldMB = 0;
    double seconds = 0;
    {
        TQuestionnaire q(TQuestionnaire::Answer);
        TQstReader reader(q, false);
        loaded = reader.LoadFromStream(archive, message);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        heldMB = (HeapBytes() - heapBefore) / 1048576.0;
    }
    const double peakMB = double(PeakKiB() - before) / 1024.0;
    const double goalMB = 3 * unpackedMB + 50;
    const bool withinGoal = seconds < 2.0 && peakMB < 300.0 && peakMB <= goalMB;
    std::printf("%-30s %8.1f MB unpacked  %-7s %7.3f s  peak %7.1f MB  held %7.1f MB  goal %7.1f MB  %s\n", name,
                unpackedMB, loaded ? "loaded" : "refused", seconds, peakMB, heldMB, goalMB,
                withinGoal ? "ok" : "OVER GOAL");
    if (!loaded)
        std::printf("%-30s %s\n", "", qPrintable(message.replace(QLatin1Char('\r'), QLatin1Char(' ')).left(160)));
    std::fflush(stdout);
    malloc_trim(0);
    return withinGoal;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TOperatorCharTable::Initialize();
    InstallCalculationEngine();
    QstComponentRegistry::RegisterStandardKinds();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    struct Case {
        const char* name;
        std::function<QstxBuilder()> make;
    };
    const Case cases[] = {
        {"answered 100,000 lines x 100", [] { return QstxCostly::AnsweredLines(100000); }},
        {"answered 20,000 lines x 100", [] { return QstxCostly::AnsweredLines(20000); }},
        {"pattern 10,000 items x 100", [] { return QstxCostly::PatternOfFormulas(10000, 100); }},
        {"1,000,000 formulas", [] { return QstxCostly::ManyFormulas(10000, 100); }},
        {"1,000,000 formulas filled down", [] { return QstxCostly::FilledGrid(100000, 10); }},
        {"one text of 100 MB", [] { return QstxCostly::LongTexts(1, 100 << 20); }},
        {"200 texts of 1 MB", [] { return QstxCostly::LongTexts(200, 1 << 20); }},
    };
    const char* only = argc > 1 ? argv[1] : nullptr;
    bool all = true;
    for (const Case& c : cases)
        if (!only || std::strstr(c.name, only))
            all = Run(c.name, c.make()) && all;
    std::printf("%s\n", all ? "all within the goals" : "some archive is over the goal");
    QstComponentRegistry::Clear();
    return all ? 0 : 1;
}
