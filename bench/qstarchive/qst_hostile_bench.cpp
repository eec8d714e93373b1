// Small archives that once bought minutes and gigabytes (tests/qst/core/
// QstxHostile.h), each loaded by the program's reader under its own limits.
// Prints, per archive: its size, the outcome (loaded or the refusal), the
// time, the resident peak of the load above what the process held before, and
// the number of pictures decoded. Goal: each under 2 s and 300 MB, and one
// decode for the picture shown 40 times.
// Usage: bench_qst_hostile

#include "ProcessMemory.h"
#include "QstxHostile.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

bool Run(const char* name, const QByteArray& archive, TQuestionnaire::TMode mode)
{
    ResetPeak();
    const long before = ResidentKiB();
    QElapsedTimer clock;
    clock.start();
    QString message;
    int decodes = 0;
    bool loaded = false;
    {
        TQuestionnaire q(mode);
        TQstReader reader(q, false);
        loaded = reader.LoadFromStream(archive, message);
        decodes = reader.DecodeCount();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double peakMB = double(PeakKiB() - before) / 1024.0;
    const bool withinGoal = seconds < 2.0 && peakMB < 300.0;
    std::printf("%-26s %9lld bytes  %-7s %7.3f s  peak %7.1f MB  decodes %d  %s\n", name,
                static_cast<long long>(archive.size()), loaded ? "loaded" : "refused", seconds, peakMB, decodes,
                withinGoal ? "ok" : "OVER GOAL");
    if (!loaded)
        std::printf("%-26s %s\n", "", qPrintable(message.replace(QLatin1Char('\r'), QLatin1Char(' ')).left(160)));
    return withinGoal;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        TQuestionnaire::TMode mode;
    };
    const Case cases[] = {
        {"5000x5000 PNG x 40", [] { return QstxHostile::SharedPicture(40, 5000, 5000); }, TQuestionnaire::Answer},
        {"1,000 media of 1 MiB", [] { return QstxHostile::ManyMedia(1000); }, TQuestionnaire::Answer},
        {"1,100 media of 1 MiB", [] { return QstxHostile::ManyMedia(1100); }, TQuestionnaire::Answer},
        {"1,100 comments of 1 MiB", [] { return QstxHostile::ManyComments(1100); }, TQuestionnaire::Answer},
        {"irange of 1,000,000 rows", [] { return QstxHostile::TallInitialRange(1000000); }, TQuestionnaire::Answer},
        {"irange of 10,000 rows", [] { return QstxHostile::TallInitialRange(10000); }, TQuestionnaire::Answer},
        {"picture without sizesinfo", [] { return QstxHostile::PictureWithoutSizes(); }, TQuestionnaire::Answer},
    };
    bool all = true;
    for (const Case& c : cases)
        all = Run(c.name, c.make(), c.mode) && all;
    std::printf("%s\n", all ? "all within 2 s and 300 MB" : "some archive is over the goal");
    return all ? 0 : 1;
}
