// An older questionnaire file of 20 grids, each of 5,000 rows of three cells
// (a styled text, a formatted number, a formula) and a component, loaded in
// design mode, against the floor no reader can go below: inflating its
// blocks with zlib and cutting the text into lines. One run of several
// rounds, the two sides alternated; prints the medians and their ratio
// (goal: at most 3). The arguments override the grid, row and round counts.

#include "support/qst/QstV2Builder.h"

#include <QtEndian>
#include <zlib.h>

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray MakeFile(int grids, int rows)
{
    QstText t;
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES"));
    for (int g = 1; g <= grids; ++g)
        t.Page(g, QStringLiteral("P%1").arg(g));
    t.EndTable();
    // A number format (index 8), a font and a style the cells use.
    t.Table(QStringLiteral("NUMBERFORMATS")).Token(12, "1").Key(QStringLiteral("NUMBERFORMAT")).Token(304, "0");
    for (int s = 0; s < 4; ++s)
        t.Key(QStringLiteral("NUMBERSUBFORMAT")).Token(308, "1").Token(309, "2");
    t.EndTable();
    t.Table(QStringLiteral("CELLFONTS")).Key(QStringLiteral("CELLFONT")).Token(159, "Arial").Token(164, "10").EndTable();
    t.Table(QStringLiteral("CELLSTYLES")).Key(QStringLiteral("CELLSTYLE")).Token(165, "0").Key(QStringLiteral("CELLSTYLE"))
        .Token(151, "2").Token(165, "0").Token(173, "1,0").EndTable();
    t.EndSection().Section(QStringLiteral("QUESTIONS"));
    for (int g = 1; g <= grids; ++g) {
        t.Grid(100 + g, g, QStringLiteral("Grid %1").arg(g)).Token(62, "0");
        for (int row = 1; row <= rows; ++row) {
            const QString r = QString::number(row);
            t.Token(6, QStringLiteral("1,") + r).Token(81, "1").Token(104, QStringLiteral("Question ") + r);
            t.Token(6, QStringLiteral("2,") + r).Token(150, "8").Token(105, "4059000000000000");
            t.Token(6, QStringLiteral("3,") + r).Token(102, QStringLiteral("B") + r + QStringLiteral("*2"));
        }
        t.Token(8, "EDIT").Token(166, "3,0").Token(2, QString::number(1000 + g, 16)).Token(25, QStringLiteral("E%1").arg(g));
    }
    t.EndSection();
    QstBuilder b;
    b.Text(t.Bytes());
    return b.Pack();
}

// Processor milliseconds of this thread: on a loaded machine the wall time
// also counts the waits for the CPU.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + t.tv_nsec / 1e6;
}

double Load(const QByteArray& file, std::vector<double>& cpu)
{
    TQuestionnaire q(TQuestionnaire::Design);
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QElapsedTimer timer;
    timer.start();
    const double start = ThreadCpuMs();
    TQstV2Reader reader(q);
    QString message;
    if (!reader.LoadFromStream(buffer, message))
        std::printf("load failed: %s\n", qPrintable(message));
    cpu.push_back(ThreadCpuMs() - start);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The blocks inflated with zlib and the text cut at its line ends.
double Floor(const QByteArray& file, std::vector<double>& cpu)
{
    QElapsedTimer timer;
    timer.start();
    const double start = ThreadCpuMs();
    const uint32_t count = qFromLittleEndian<quint32>(file.constData() + 8);
    qsizetype lines = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* entry = file.constData() + 16 + 16 * i;
        const uint32_t size = qFromLittleEndian<quint32>(entry + 4);
        const uint32_t offset = qFromLittleEndian<quint32>(entry + 8);
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData() + offset));
        z.avail_in = size;
        QByteArray out;
        char chunk[65536];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        }
        inflateEnd(&z);
        lines += QString::fromUtf8(out).split(QStringLiteral("\r\n")).size();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    cpu.push_back(ThreadCpuMs() - start);
    if (lines == 0)
        std::printf("no lines\n");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetLanguages(std::make_shared<TLanguageManager>());
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    const int grids = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int rows = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    const QByteArray file = MakeFile(grids, rows);
    std::vector<double> loads, loadsCpu;
    std::vector<double> floors, floorsCpu;
    for (int i = 0; i < rounds; ++i) {
        // Alternated, so that neither side has the warmer caches throughout.
        if (i % 2 == 0) {
            loads.push_back(Load(file, loadsCpu));
            floors.push_back(Floor(file, floorsCpu));
        } else {
            floors.push_back(Floor(file, floorsCpu));
            loads.push_back(Load(file, loadsCpu));
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double load = median(loads);
    const double floor = median(floors);
    std::printf("%d grids x %d rows, %lld bytes, %d rounds: load %.1f ms, inflate and split %.1f ms (medians), "
                "ratio %.2f\n",
                grids, rows, static_cast<long long>(file.size()), rounds, load, floor, load / floor);
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("wall: load min %.1f median %.1f ms, floor min %.1f median %.1f ms; cpu: load min %.1f median %.1f ms, "
                "floor min %.1f median %.1f ms, ratio of medians %.2f\n",
                least(loads), load, least(floors), floor, least(loadsCpu), median(loadsCpu), least(floorsCpu),
                median(floorsCpu), median(loadsCpu) / median(floorsCpu));
    return 0;
}
