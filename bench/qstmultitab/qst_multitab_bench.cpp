// Opening the answers of a multi-tab group: a master sheet with an input
// cell, a summary sheet summing that cell over the group (HXMS.SUM), and an
// items list of N items. Each round reads the answers folder into a fresh
// questionnaire: N item sheets are copied from the master, the multi-sheet
// call is expanded over them and compiled. The time should grow with N, not
// with its square.
// BM_OpenMultitabGroupInViewer opens the same answer as the program does,
// the whole archive into the viewer window: its shown workbook keeps a tab
// per item sheet, and the round ends when the window has painted its sheet.
// Qt's tab bar (6.4) lays out its tabs and looks for the one under the mouse
// at each tab added, whatever the bar's state; the tabs added at the end of
// the load wait hidden, which that layout passes over: that part still grows
// with the square of the items, at a few nanoseconds a tab.

#include "support/qst/QstxBuilder.h"
#include "PaintWatch.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/io/QstReader.h"
#include "qst/gui/TfrmQstViewer.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QTabBar>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QByteArray ItemsArchive(int items)
{
    QByteArray list = "<items>";
    for (int i = 0; i < items; ++i)
        list += "<item>Site " + QByteArray::number(i) + "</item>";
    list += "</items>";
    QstxEntry props, entry;
    props.Name = "props.xml";
    props.Data = "<props/>";
    entry.Name = "answers/G/items.xml";
    entry.Data = list;
    // Stored: the archive refuses what compresses like a bomb.
    entry.Deflate = false;
    std::vector<QstxEntry> entries{props, entry};
    // Each item's answer to its input cell: its number.
    for (int i = 0; i < items; ++i) {
        QstxEntry root;
        root.Name = "answers/G/item" + QByteArray::number(i) + "/##root##.xml";
        root.Data = "<a><c i=\"0\"><r><v t=\"2\">" + QByteArray::number(i + 1) + "</v></r></c></a>";
        entries.push_back(root);
    }
    return PackZip(entries);
}

// The questionnaire before its answers: the master, its group, the summary.
std::unique_ptr<TQuestionnaire> Questionnaire()
{
    auto q = std::make_unique<TQuestionnaire>(TQuestionnaire::Answer);
    TQstSheet* master = q->Workbook().AddQstSheet(QStringLiteral("Site"));
    auto* input = new TQstComponentEdit(q.get());
    input->SetName(QStringLiteral("amount"));
    q->SetCellComponent(*master, ssPoint(2, 3), input);
    TQstSheet* summary = q->Workbook().AddQstSheet(QStringLiteral("Summary"));
    TQstReader parser(*q, false);
    summary->Cells().Formulas().SetFormula(
        1, 1, parser.ParseFormula(QStringLiteral("HXMS.SUM(Site!B3)"), summary, ssPoint(1, 1)).release());
    auto group = std::make_unique<TQstMultitabGroup>(q.get());
    group->Name = QStringLiteral("G");
    group->AddMaster(master);
    q->AddMultitabGroup(std::move(group));
    return q;
}

void BM_OpenMultitabGroup(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QByteArray zip = ItemsArchive(items);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TQuestionnaire> q = Questionnaire();
        TQstArchive archive(zip);
        TQstReader reader(*q, false);
        state.ResumeTiming();
        TssWorkbook& workbook = q->Workbook();
        workbook.Lock();
        workbook.BeginLoading();
        QString error;
        try {
            reader.ReadAnswers(archive);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        workbook.EndLoading();
        workbook.Unlock();
        state.PauseTiming();
        if (error.isEmpty() && q->Workbook().GetSheetCount() != items + 1)
            error = QStringLiteral("the item sheets are missing");
        q.reset();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(200).toUtf8().constData());
            break;
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(items);
}
BENCHMARK(BM_OpenMultitabGroup)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(4094)->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same questionnaire and answers as the server sends them: Summary, then
// the group's master Site whose B3 is an input, every item's answer its number.
QByteArray ViewerArchive(int items)
{
    std::vector<QstxEntry> entries;
    const auto add = [&entries](const QByteArray& name, const QByteArray& data) {
        QstxEntry entry;
        entry.Name = name;
        entry.Data = data;
        // Fast to pack; the reader inflates either way.
        entry.Deflate = false;
        entries.push_back(entry);
    };
    add("props.xml", R"(<props version="7" ppi="96"/>)");
    add("workbook.xml", R"(<workbook><sheets><sheet name="Summary"/><sheet name="Site"/></sheets></workbook>)");
    add("styles.xml", "<styles/>");
    add("tables.xml", "<tables/>");
    add("components.xml", R"(<components><components><c t="e" h="amount" d="Amount"/></components></components>)");
    add("sheets/sheet0.xml", R"(<sheet><view printable="1"/><rows><row r="1"><c c="1"><v t="3">Total</v></c>)"
                             R"(<c c="2"><f>HXMS.SUM(Site!B3)</f></c></row></rows></sheet>)");
    add("sheets/sheet1.xml", R"(<sheet><view printable="1"/><rows><row r="3"><c c="1"><v t="3">Amount</v></c>)"
                             R"(<c c="2" q="0"/></row></rows></sheet>)");
    add("containers.xml", R"(<containers><multitabs><g name="G" d="Sites"><sheets><s i="1"/></sheets></g></multitabs></containers>)");
    QByteArray list = "<items>";
    for (int i = 0; i < items; ++i)
        list += "<item>Site " + QByteArray::number(i) + "</item>";
    add("answers/G/items.xml", list + "</items>");
    for (int i = 0; i < items; ++i)
        add("answers/G/item" + QByteArray::number(i) + "/##root##.xml",
            "<a><c i=\"0\"><r><v t=\"2\">" + QByteArray::number(i + 1) + "</v></r></c></a>");
    add("answers/##infos##.xml", R"(<infos activeindex="0"><Comment/></infos>)");
    return PackZip(entries);
}

void BM_OpenMultitabGroupInViewer(benchmark::State& state)
{
    const int items = int(state.range(0));
    const QByteArray zip = ViewerArchive(items);
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = std::make_unique<TfrmQstViewer>();
        viewer->resize(1200, 800);
        QBuffer stream;
        stream.setData(zip);
        stream.open(QIODevice::ReadOnly);
        state.ResumeTiming();
        QString error;
        if (viewer->Questionnaire().LoadFromStream(stream, false, error)) {
            TPaintWatch watch;
            viewer->Shown()->View()->installEventFilter(&watch);
            viewer->show();
            while (watch.Paints == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            error.clear();
        } else if (error.isEmpty()) {
            error = QStringLiteral("the answer did not open");
        }
        state.PauseTiming();
        if (error.isEmpty() && viewer->Shown()->TabBar()->count() != items + 1)
            error = QStringLiteral("the item tabs are missing");
        viewer.reset();
        QCoreApplication::processEvents();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(200).toUtf8().constData());
            break;
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(items);
}
BENCHMARK(BM_OpenMultitabGroupInViewer)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetLanguages(std::make_shared<TLanguageManager>());
    InstallCalculationEngine();
    QstComponentRegistry::RegisterStandardKinds();
    TQuestionnaire::SetDefaultReaders(std::make_shared<TQstDocumentReaders>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
