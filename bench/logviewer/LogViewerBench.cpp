// One run: a generated 50 MB action log arrives as the bytes of its
// ViewActionLog reply; the reply is decoded, the
// log read into entries, the grid filled and painted for the first time
// (offscreen). Reported: the time of each step
// and the peak memory the run added, against the log's size. With
// HX_LOG_BENCH_FILE set, the log text is also written there, for
// compare-with-less.py.

#include "forms/logviewer/LogGridView.h"
#include "forms/logviewer/LogLevelColors.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/protocol/HxResponse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr qsizetype kLogBytes = 50LL * 1024 * 1024;

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Entries of every level, a few of them continued over more lines; its last
// line says where the log ends.
QByteArray LogText()
{
    static const char* const levels[] = {"INFO", "CMD", "SQL", "DBG", "TIME", "TCP", "WARN", "ERR", "DIAG"};
    QByteArray text;
    text.reserve(kLogBytes + 256);
    for (int i = 0; text.size() < kLogBytes; ++i) {
        text += "[2026-11-20 ";
        text += QByteArray::number(10 + (i / 3600) % 14).rightJustified(2, '0') + ':'
            + QByteArray::number((i / 60) % 60).rightJustified(2, '0') + ':' + QByteArray::number(i % 60).rightJustified(2, '0');
        text += "]\t[";
        text += levels[i % 9];
        text += "]\tquestionnaire sent to entity E";
        text += QByteArray::number(i % 5000);
        text += " of campaign 2026-12-31, mail queued for delivery\n";
        if (i % 50 == 0)
            text += "   select * from answers where entity = 'E" + QByteArray::number(i) + "'\n   and status = 2\n";
    }
    text += "[2026-11-20 23:59:59]\t[INFO]\tEND OF THE LOG\n";
    return text;
}

QByteArray Escaped(QByteArray text)
{
    return text.replace("&", "&amp;").replace("<", "&lt;");
}

void BM_LogReplyToFirstPaint(benchmark::State& state)
{
    const QByteArray log = LogText();
    const QByteArray reply = "OK\t<root><Text> " + Escaped(log) + "</Text></root>";
    if (const QByteArray file = qgetenv("HX_LOG_BENCH_FILE"); !file.isEmpty()) {
        QFile out(QString::fromLocal8Bit(file));
        if (out.open(QIODevice::WriteOnly))
            out.write(log);
    }
    const long before = PeakKiB();
    int rows = 0;
    double decodeMs = 0, parseMs = 0, loadMs = 0, paintMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QString text;
        {
            THxCommandViewActionLog command(1);
            command.Response = THxResponse::Parse(QString::fromUtf8(reply));
            text = command.GetText();
            if (!command.DecodeError.isEmpty()) {
                state.SkipWithError(("the reply does not decode: " + command.DecodeError.toStdString()).c_str());
                break;
            }
            if (text.size() != qsizetype(log.size())) {
                state.SkipWithError("the decoded log is not the log sent");
                break;
            }
        }
        decodeMs = clock.restart();
        QWidget window;
        window.resize(900, 600);
        THxLogGridView grid(&window);
        grid.Entries().Parse(text);
        text = QString();
        parseMs = clock.restart();
        grid.LoadEntries();
        loadMs = clock.restart();
        window.show();
        const QPixmap painted = window.grab();
        paintMs = clock.restart();
        rows = grid.RowCount();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["decode_ms"] = decodeMs;
    state.counters["parse_ms"] = parseMs;
    state.counters["load_ms"] = loadMs;
    state.counters["paint_ms"] = paintMs;
    const long peak = PeakKiB();
    state.counters["log_MB"] = double(log.size()) / (1024 * 1024);
    state.counters["rows"] = rows;
    state.counters["peak_added_MB"] = double(peak - before) / 1024;
    state.counters["peak_added_per_log"] = double(peak - before) * 1024 / double(log.size());
}
BENCHMARK(BM_LogReplyToFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TLogLevelColors::Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TLogLevelColors::Finalize();
    return 0;
}
