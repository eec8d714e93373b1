// A generated questionnaire archive of 20 sheets x 5,000 rows (styles, number
// formats, formulas, component cells when this build reads components) loaded
// by the archive reader, against the floor: libzip inflating the same entries
// in memory and libxml2's text reader walking every element and attribute.
// Usage: bench_qst_archive [ROUNDS [ROWS [SHEETS]]]
// Prints each round, the medians and their ratio, and the peak memory of each
// side against the inflated size of the archive.

#include "ProcessMemory.h"
#include "QstxPack.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QElapsedTimer>
#include <QFile>

#include <libxml/xmlreader.h>
#include <malloc.h>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor seconds of this thread: on a loaded machine the wall time also
// counts the waits for the CPU.
double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Inflates every entry and walks it; gives the bytes inflated.
qint64 Floor(const QByteArray& archive, long& nodes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        std::fprintf(stderr, "cannot open the archive\n");
        std::exit(1);
    }
    qint64 inflated = 0;
    nodes = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, bytes.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        if (read != zip_int64_t(st.size)) {
            std::fprintf(stderr, "cannot inflate %s\n", st.name);
            std::exit(1);
        }
        inflated += read;
        if (!QByteArray(st.name).endsWith(".xml"))
            continue;
        xmlTextReaderPtr reader =
            xmlReaderForMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
        while (xmlTextReaderRead(reader) == 1) {
            ++nodes;
            while (xmlTextReaderMoveToNextAttribute(reader) == 1)
                ++nodes;
        }
        xmlFreeTextReader(reader);
    }
    zip_close(zip);
    return inflated;
}

bool Load(const QByteArray& archive, QString& message)
{
    TQuestionnaire q(TQuestionnaire::Design);
    TQstReader reader(q, false);
    return reader.LoadFromStream(archive, message);
}

// Heap bytes the loaded document holds (the allocator's bytes in use with the
// document alive, against before the load), and the cells it holds: what
// stays, apart from what the load only passes through.
void HeldByDocument(const QByteArray& archive, long cells)
{
    const size_t before = mallinfo2().uordblks;
    TQuestionnaire q(TQuestionnaire::Design);
    TQstReader reader(q, false);
    QString message;
    if (!reader.LoadFromStream(archive, message)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(message));
        std::exit(1);
    }
    const double held = double(mallinfo2().uordblks) - double(before);
    std::printf("the document holds %.1f MiB of heap: %.1f bytes per cell (%ld cells)\n", held / 1048576.0,
                held / double(std::max(1L, cells)), cells);
}

// Whether this build's reader fills the component list, so that cells may name components.
bool ComponentsAreRead()
{
    TQstxGeneratorOptions probe;
    probe.Sheets = 1;
    probe.Rows = 3;
    TQuestionnaire q(TQuestionnaire::Design);
    TQstReader reader(q, false);
    QString message;
    return reader.LoadFromStream(GenerateQstx(probe), message) && q.GetComponentCount() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    TQstxGeneratorOptions options;
    if (argc > 2)
        options.Rows = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        options.Sheets = std::max(1, std::atoi(argv[3]));
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    options.ComponentCells = ComponentsAreRead();
    const QByteArray archive = GenerateQstx(options);
    std::printf("archive: %d sheets x %d rows, %lld bytes packed, component cells %s\n", options.Sheets, options.Rows,
                static_cast<long long>(archive.size()), options.ComponentCells ? "yes" : "no (components not read)");
    std::vector<double> floor, load, floorCpu, loadCpu;
    qint64 inflated = 0;
    long floorPeak = 0, loadPeak = 0;
    const long base = PeakKiB();
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        long nodes = 0;
        ResetPeak();
        const long before = PeakKiB();
        timer.restart();
        double cpu = ThreadCpu();
        inflated = Floor(archive, nodes);
        floor.push_back(timer.nsecsElapsed() / 1e9);
        floorCpu.push_back(ThreadCpu() - cpu);
        floorPeak = std::max(floorPeak, PeakKiB() - before);
        ResetPeak();
        const long beforeLoad = PeakKiB();
        QString message;
        timer.restart();
        cpu = ThreadCpu();
        if (!Load(archive, message)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(message));
            return 1;
        }
        load.push_back(timer.nsecsElapsed() / 1e9);
        loadCpu.push_back(ThreadCpu() - cpu);
        loadPeak = std::max(loadPeak, PeakKiB() - beforeLoad);
        std::printf("round %d: floor %.3f s (cpu %.3f s, %ld nodes), load %.3f s (cpu %.3f s)\n", r + 1, floor.back(),
                    floorCpu.back(), nodes, load.back(), loadCpu.back());
    }
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("wall: floor min %.3f median %.3f s, load min %.3f median %.3f s, ratio of medians %.2f\n", least(floor),
                Median(floor), least(load), Median(load), Median(load) / Median(floor));
    std::printf("cpu: floor min %.3f median %.3f s, load min %.3f median %.3f s, ratio of medians %.2f\n",
                least(floorCpu), Median(floorCpu), least(loadCpu), Median(loadCpu), Median(loadCpu) / Median(floorCpu));
    std::printf("inflated %.1f MiB; peak above the start (%ld KiB): floor %.1f MiB, load %.1f MiB (%.1f x inflated)\n",
                inflated / 1048576.0, base, floorPeak / 1024.0, loadPeak / 1024.0,
                loadPeak * 1024.0 / double(std::max<qint64>(1, inflated)));
    // Each row has five cells, the sheet's first row and its total row five and one.
    HeldByDocument(archive, long(options.Sheets) * (long(options.Rows) * 5 + 6));
    QstComponentRegistry::Clear();
    return 0;
}
