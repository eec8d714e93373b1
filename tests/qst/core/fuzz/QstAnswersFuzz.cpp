// libFuzzer target of the answers folder. The input is the folder itself,
// entry after entry ("@name" on a line of its own, then the entry's bytes; a
// first byte "s" reads the structure only),
// read into a small answered questionnaire built here: an ordinary sheet with
// a pattern, a multi-tab group whose master has a pattern and a component
// outside it, and a sheet summing the group with a multi-sheet call. The
// entries are stored uncompressed so that mutations reach the XML readers.
// Whatever the bytes, the read ends with the answers or a message, never a
// crash, a hang or unbounded memory.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seed inputs there.

#include "support/qst/QstxBuilder.h"

#include "common/lang/LanguageManager.h"
#include "QstFuzzSeeds.h"
#include "qst/core/document/QstComponents.h"

#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

TQstComponentDefinition* NewComponent(TQuestionnaire& q, const QString& name)
{
    auto* component = new TQstComponentEdit(&q);
    component->SetName(name);
    return component;
}

void AddPattern(TQuestionnaire& q, TQstSheet* sheet, const QString& name, int top)
{
    for (int col = 1; col <= 2; ++col)
        q.SetCellComponent(*sheet, ssPoint(col, top), NewComponent(q, name + QString::number(col)));
    auto pattern = std::make_unique<TQstPatternBuilder>(&q, sheet);
    pattern->Name = name;
    pattern->Model = ssRect(1, top, 2, top);
    pattern->Initial = ssRect(1, top, 2, top + 1);
    pattern->Area = pattern->Model;
    pattern->FilterAllowed = true;
    sheet->AddPattern(std::move(pattern));
}

// Components 0 and 1: P on Intro; 2: Intro!D1; 3, 4: Q on M; 5: M!D1.
void Build(TQuestionnaire& q)
{
    auto* intro = q.Workbook().AddQstSheet(QStringLiteral("Intro"));
    auto* master = q.Workbook().AddQstSheet(QStringLiteral("M"));
    auto* summary = q.Workbook().AddQstSheet(QStringLiteral("Summary"));
    AddPattern(q, intro, QStringLiteral("P"), 3);
    q.SetCellComponent(*intro, ssPoint(4, 1), NewComponent(q, QStringLiteral("root")));
    AddPattern(q, master, QStringLiteral("Q"), 3);
    q.SetCellComponent(*master, ssPoint(4, 1), NewComponent(q, QStringLiteral("item")));
    TQstReader parser(q, false);
    summary->Cells().Formulas().SetFormula(
        1, 1, parser.ParseFormula(QStringLiteral("HXMS.SUM(M!D1,M!A3:B9,Intro!D1)"), summary, ssPoint(1, 1)).release());
    auto group = std::make_unique<TQstMultitabGroup>(&q);
    group->Name = QStringLiteral("G");
    group->AddMaster(master);
    q.AddMultitabGroup(std::move(group));
}

std::vector<QstxEntry> Entries(const QByteArray& input)
{
    std::vector<QstxEntry> entries;
    for (const QByteArray& chunk : input.split('@')) {
        const int eol = chunk.indexOf('\n');
        if (chunk.isEmpty() || eol <= 0 || entries.size() >= 64)
            continue;
        entries.push_back({chunk.left(eol), chunk.mid(eol + 1), false});
    }
    return entries;
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"answered",
         "@answers/G/items.xml\n<items><item>A</item><item>B</item></items>"
         "@answers/##root##.xml\n<a><c i=\"2\"><r><v t=\"2\">4</v></r></c></a>"
         "@answers/P.xml\n<a><c i=\"0\"><r><v t=\"3\">x</v></r><r><f>1+2</f></r><r a=\"0\"/></c>"
         "<c i=\"1\"><r><v t=\"1\">1</v></r><r/><r><v t=\"4\">3</v></r></c></a>"
         "@answers/P.filters.xml\n<x><filter><col c=\"1\" r=\"3\"><a f=\"2\"><v t=\"3\">x</v></a></col></filter></x>"
         "@answers/G/item0/##root##.xml\n<a><c i=\"5\"><r><v t=\"2\">1</v></r></c></a>"
         "@answers/G/item1/##root##.xml\n<a><c i=\"5\"><r><v t=\"2\">2</v></r></c></a>"
         "@answers/G/item0/Q.xml\n<a><c i=\"3\"><r/></c><c i=\"4\"><r/></c></a>"
         "@answers/G/item1/Q.xml\n<a/>"
         "@answers/medias/0\nattached"
         "@answers/##infos##.xml\n<i activeindex=\"1\"><Comment>c</Comment></i>\n"},
        {"preview", "@other.xml\n<a/>\n"},
        {"structure", "s\n@answers/G/items.xml\n<items><item>A</item></items>\n"},
    };
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".txt"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    InstallCalculationEngine();
    StartQstFuzzTarget(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    Build(q);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TssWorkbook& workbook = q.Workbook();
    workbook.Lock();
    workbook.BeginLoading();
    try {
        TQstArchiveLimits limits;
        limits.MaxEntrySize = 1 << 20;
        TQstArchive archive(PackZip(Entries(input)), limits);
        TQstReader reader(q, size > 0 && data[0] == 's');
        reader.ReadAnswers(archive);
    } catch (const std::exception& e) {
        // A message is an acceptable end; HX_QST_FUZZ_VERBOSE shows it when checking the seeds.
        if (std::getenv("HX_QST_FUZZ_VERBOSE"))
            std::fprintf(stderr, "%s\n", e.what());
    }
    workbook.EndLoading();
    workbook.Unlock();
    return 0;
}
