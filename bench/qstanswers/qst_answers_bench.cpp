// Two measures of answered questionnaires, one process, rounds alternated.
//
// 1. Reading the answers folder: 20 sheets, each a pattern of five input
//    columns, 5,000 answered lines per sheet (line counts, values, a filter),
//    against libzip opening the same archive plus libxml2's text reader
//    walking every one of its entries (the floor). Goal: at most 1.5x.
// 2. A 5,000-item pattern with five filtered columns: ComputeVisibleItems and
//    Apply against reading the same cells' display texts (the floor).
//    Goal: at most 1.5x.
//
// Arguments: the number of lines per sheet, of sheets and of rounds (5000 20 5).

#include "support/qst/QstxBuilder.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/header/ssSheetHeader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <libxml/xmlreader.h>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Measures reading an answers archive and applying a pattern filter, each against a floor that
// does the bare minimum on the same data. main() packs the archive once from a questionnaire made
// by Build(), then alternates Floor() and ReadAnswers() on its bytes and compares medians.
// TFilterCase afterwards fills one pattern and alternates its own floor with the filter. Build()
// fixes the component order and AnswersArchive() the pattern names, and ReadAnswers() must repeat
// both for the parts to fit.
constexpr int kColumns = 5;

double Median(std::vector<double> v)
{
    // The vector is a copy, so the caller's rounds keep their order. It must not be empty; an even
    // count gives the upper of the two middle values, so 4 rounds yield the third smallest.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor milliseconds of this thread: on a loaded machine the wall time
// also counts the waits for the CPU.
double ThreadCpuMs()
{
    timespec t{};
    // Counts the calling thread alone: work handed to other threads would show in the wall time
    // but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + t.tv_nsec / 1e6;
}

// A questionnaire of `sheets` sheets, each with one pattern over A1:E1.
void Build(TQuestionnaire& q, int sheets)
{
    for (int s = 0; s < sheets; ++s) {
        auto* sheet = q.Workbook().AddQstSheet(QStringLiteral("S%1").arg(s));
        for (int col = 1; col <= kColumns; ++col) {
            auto* c = new TQstComponentEdit(&q);
            c->SetName(QStringLiteral("C%1_%2").arg(s).arg(col));
            q.SetCellComponent(*sheet, ssPoint(col, 1), c);
        }
        auto pattern = std::make_unique<TQstPatternBuilder>(&q, sheet);
        pattern->Name = QStringLiteral("P");
        // Model, initial area and area all start as the single row A1:E1, so a new pattern has one
        // item.
        pattern->Model = pattern->Initial = pattern->Area = ssRect(1, 1, kColumns, 1);
        pattern->FilterAllowed = true;
        sheet->AddPattern(std::move(pattern));
    }
}

// The same questionnaire's answers, one sheet per pattern name: sheet s's pattern is named P<s>.
QByteArray AnswersArchive(TQuestionnaire& q, int lines, int sheets)
{
    std::vector<QstxEntry> entries;
    for (int s = 0; s < sheets; ++s) {
        auto* sheet = q.Workbook().QstSheet(s);
        // Build() names each pattern "P". The sheet number is added here because the entry names
        // below are made from it.
        sheet->GetPattern(0)->Name = QStringLiteral("P%1").arg(s);
        QByteArray part = "<answers>";
        for (int col = 0; col < kColumns; ++col) {
            // The index counts components across the sheets in the order Build() creates them:
            // column 3 of sheet 2, both counted from 0, is 2 * 5 + 3 = 13.
            part += "<c i=\"" + QByteArray::number(s * kColumns + col) + "\">";
            for (int line = 0; line < lines; ++line)
                part += col % 2 ? "<r><v t=\"2\">" + QByteArray::number(line) + "</v></r>"
                                : "<r><v t=\"3\">text " + QByteArray::number(line % 7) + "</v></r>";
            part += "</c>";
        }
        part += "</answers>";
        entries.push_back({"answers/P" + QByteArray::number(s) + ".xml", part});
        // The filter lists two of the seven texts, and each sheet adds two entries to the archive:
        // 20 sheets make 40.
        entries.push_back({"answers/P" + QByteArray::number(s) + ".filters.xml",
                           "<x><filter><col c=\"1\" r=\"1\"><a><v t=\"3\">text 1</v></a><a><v t=\"3\">text 2</v></a>"
                           "</col></filter></x>"});
    }
    return PackZip(entries);
}

[[gnu::noinline]] double ReadAnswers(const QByteArray& bytes, int sheets, double& cpu)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    // A fresh questionnaire is built for each round, before the clock starts, so one round's
    // answers cannot affect the next.
    Build(q, sheets);
    for (int s = 0; s < sheets; ++s)
        q.Workbook().QstSheet(s)->GetPattern(0)->Name = QStringLiteral("P%1").arg(s);
    TssWorkbook& workbook = q.Workbook();
    QElapsedTimer timer;
    timer.start();
    // The out parameter first holds the starting time and is replaced by the difference at the
    // end.
    cpu = ThreadCpuMs();
    workbook.Lock();
    workbook.BeginLoading();
    {
        // The archive and reader live in this inner block, so they are destroyed before loading
        // ends and their cleanup counts in the time.
        TQstArchive archive(bytes);
        TQstReader reader(q, false);
        reader.ReadAnswers(archive);
    }
    workbook.EndLoading();
    workbook.Unlock();
    cpu = ThreadCpuMs() - cpu;
    return double(timer.nsecsElapsed()) / 1e6;
}

// libzip opens the archive and libxml2's text reader walks every entry.
[[gnu::noinline]] double Floor(const QByteArray& bytes, double& cpu)
{
    QElapsedTimer timer;
    timer.start();
    cpu = ThreadCpuMs();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which still belongs to the caller; the bytes must
    // outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    long nodes = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The size recorded in the archive lets one read fetch the whole entry, and skipping the
        // zero fill avoids writing the buffer twice.
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        xmlTextReaderPtr reader = xmlReaderForMemory(data.constData(), int(data.size()), nullptr, nullptr, 0);
        // The reader returns 1 for each node, 0 at the end and -1 on an error, so the loop stops
        // on either of the last two.
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
    }
    // Closing an archive opened read-only writes nothing; it releases the archive together with
    // its source.
    zip_close(archive);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    cpu = ThreadCpuMs() - cpu;
    if (nodes == 0)
        std::fprintf(stderr, "no node read\n");
    return ms;
}

// One 5,000-item pattern whose five columns are each filtered on two texts.
struct TFilterCase {
    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* sheet = nullptr;
    TQstPatternBuilder* pattern = nullptr;

    explicit TFilterCase(int items)
    {
        Build(q, 1);
        sheet = q.Workbook().QstSheet(0);
        pattern = sheet->GetPattern(0);
        q.Workbook().Lock();
        q.Workbook().BeginLoading();
        // The pattern already has the item made by Build(), so one less is appended: 5000 items
        // need 4999 more.
        pattern->AppendItems(items - 1);
        // Row 1 reads v2, v3, v0, v1, v2 across its five columns; each next row is shifted by one.
        for (int row = 1; row <= items; ++row)
            for (int col = 1; col <= kColumns; ++col)
                sheet->Cells().Values().SetValue(col, row,
                                                 TssValue::CreateString(QStringLiteral("v%1").arg((row + col) % 4)));
        q.Workbook().EndLoading();
        q.Workbook().Unlock();
        // Called before GetColumn() below, which looks up a column by its cell in row 1.
        pattern->Filter()->InitColumns();
        for (int col = 1; col <= kColumns; ++col) {
            TQstPatternFilterColumn& column = pattern->Filter()->GetColumn(ssPoint(col, 1));
            // Each column gets the values v0, v1 and v2; of the four texts in the cells, v3 is
            // left out.
            for (int v = 0; v < 3; ++v)
                column.AddValue(QStringLiteral("v%1").arg(v), nullptr);
        }
    }
    double Filter()
    {
        QElapsedTimer timer;
        timer.start();
        // Uses the values set in the constructor, so repeated calls time the same filter.
        pattern->Filter()->Apply();
        return double(timer.nsecsElapsed()) / 1e6;
    }
    // Inside this type the name stands for this member and hides the archive function of the same
    // name. The count must not exceed the one given to the constructor.
    double Floor(int items)
    {
        QElapsedTimer timer;
        timer.start();
        long length = 0;
        for (int row = 1; row <= items; ++row)
            for (int col = 1; col <= kColumns; ++col) {
                TssMFCCellResult look;
                QString text;
                TssCell(sheet, col, row).GetDisplayInfo(look, text);
                // Adding up the lengths gives each text a use, and a total of zero reveals that
                // nothing was read.
                length += text.size();
            }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (length == 0)
            std::fprintf(stderr, "no text read\n");
        return ms;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallCalculationEngine();
    SetLanguages(std::make_shared<TLanguageManager>());
    // atoi gives 0 for text that is not a number, and the lower bound turns this into 1, so the
    // loops and Median() have something to work on.
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int sheets = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    QByteArray bytes;
    {
        // This questionnaire lives just long enough to pack the archive; the rounds see its bytes
        // alone.
        TQuestionnaire q(TQuestionnaire::Answer);
        Build(q, sheets);
        bytes = AnswersArchive(q, lines, sheets);
    }
    // Sides alternated; the medians of the rounds are compared (on a busy
    // machine the fastest rounds of each side are luck).
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    std::vector<double> reads, floors, readsCpu, floorsCpu;
    for (int round = 0; round < rounds; ++round) {
        double cpu = 0;
        floors.push_back(Floor(bytes, cpu));
        floorsCpu.push_back(cpu);
        reads.push_back(ReadAnswers(bytes, sheets, cpu));
        // A statement of its own, since the value is filled in by the call above.
        readsCpu.push_back(cpu);
        std::printf("round %d: floor %.1f ms (cpu %.1f ms), read %.1f ms (cpu %.1f ms)\n", round + 1, floors.back(),
                    floorsCpu.back(), reads.back(), readsCpu.back());
    }
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const double read = Median(reads), floor = Median(floors);
    std::printf("answers folder: %d sheets x %d lines (%lld bytes): median read %.1f ms, libzip+libxml2 floor %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                sheets, lines, static_cast<long long>(bytes.size()), read, floor, read / floor);
    std::printf("  wall: read min %.1f median %.1f ms, floor min %.1f median %.1f ms; cpu: read min %.1f median %.1f ms, "
                "floor min %.1f median %.1f ms, ratio of medians %.2f\n",
                least(reads), read, least(floors), floor, least(readsCpu), Median(readsCpu), least(floorsCpu),
                Median(floorsCpu), Median(readsCpu) / Median(floorsCpu));

    // The lines argument also sets the number of items here, so it scales both measures.
    TFilterCase filter(lines);
    // Starts above any real time, so the first round replaces it. This part keeps the fastest of
    // five fixed rounds instead of a median.
    double apply = 1e300, texts = 1e300;
    for (int round = 0; round < 5; ++round) {
        texts = std::min(texts, filter.Floor(lines));
        apply = std::min(apply, filter.Filter());
    }
    std::printf("filter: %d items x %d columns: compute+apply %.2f ms, display texts %.2f ms, ratio %.2f (goal <= 1.5)\n",
                lines, kColumns, apply, texts, apply / texts);
    // The goals appear in the printed text alone; the exit code is 0 whatever the ratios.
    return 0;
}
