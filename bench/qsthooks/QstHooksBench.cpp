// Layout and paint of a 1920 x 1080 view at the top and in the middle of a
// 5,000-row answered questionnaire sheet whose rows hold a check box, a radio
// group, a combo, a scroll bar, a text and an attachment, every question
// answered through the workbook's host; against a workbook without a host
// holding the same values (no hook can be faster than none). Goal: at most
// 1.5 times the floor. The third run draws every control in place instead of
// copying it from its image (what the copies save). Run offscreen, sides
// alternated: QT_QPA_PLATFORM=offscreen ./bench_qst_hooks
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true

#include "common/lang/LanguageManager.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/paint/ssCellControls.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssSheetPainter.h"
#include "spreadsheet/view/ssSheetViewInfo.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 5000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class TImageHost : public IssSheetViewHost {
public:
    TRect GetClientRect() const override { return TRect{0, 0, kWidth, kHeight}; }
    bool HasWindow() const override { return true; }
    void InvalidateRect(const TRect&) override {}
    void Invalidate() override {}
};

QString Answer(int col, int row)
{
    switch (col) {
    case 1: return row % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 2:
    case 3: return row % 3 ? QStringLiteral("Green") : QStringLiteral("Blue");
    case 4: return QString::number(row % 100);
    case 5: return QStringLiteral("Answer %1").arg(row);
    default: return QStringLiteral("file%1.pdf").arg(row);
    }
}

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InstallCalculationEngine();
    TOperatorCharTable::Initialize();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    LoadAttachmentBitmaps();
}

std::unique_ptr<TQuestionnaire> Answered()
{
    Setup();
    auto q = std::make_unique<TQuestionnaire>(TQuestionnaire::Answer);
    auto* sheet = q->Workbook().AddQstSheet(QStringLiteral("S"));
    TQstComponentDefinition* kinds[] = {new TQstComponentCheckBox(q.get()), new TQstComponentRadiogroup(q.get()),
                                        new TQstComponentCombo(q.get()), new TQstComponentScrollBar(q.get()),
                                        new TQstComponentEdit(q.get()), new TQstComponentAttachment(q.get())};
    static_cast<TQstComponentRadiogroup*>(kinds[1])->Columns = 3;
    for (int i = 0; i < 6; ++i)
        kinds[i]->SetName(QStringLiteral("K%1").arg(i));
    TssDataSource* list = sheet->AddDataSource(TssDataSource::CreateFixedList(
        TssCell(sheet, 2, 1), {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}));
    for (int col = 1; col <= 6; ++col)
        sheet->ColHeader().SetSize(col - 1, 240);
    bool circular = false;
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= 6; ++col) {
            q->SetCellComponent(*sheet, ssPoint(col, row), kinds[col - 1]);
            if (col == 2 || col == 3)
                TssCell(sheet, col, row).SetDataSource(list);
            if (col == 6)
                sheet->GetCellInfo(col, row)->SetContent("file");
            sheet->SetInput(col, row, Answer(col, row), circular);
        }
    return q;
}

std::unique_ptr<TssWorkbook> Plain()
{
    Setup();
    auto workbook = std::make_unique<TssWorkbook>(flEN);
    TssSheet* sheet = workbook->AddSheet(QStringLiteral("S"));
    for (int col = 1; col <= 6; ++col)
        sheet->ColHeader().SetSize(col - 1, 240);
    bool circular = false;
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= 6; ++col)
            sheet->SetInput(col, row, Answer(col, row), circular);
    return workbook;
}

void Paint(benchmark::State& state, TssWorkbook& workbook)
{
    TImageHost host;
    TssSheetViewInfo info(workbook, host);
    TssSheetPainter painter(workbook);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int top : {0, kRows / 2}) {
            info.SetTopRow(top);
            info.Recalculate();
            image.fill(Qt::white);
            QPainter p(&image);
            TssCanvasWrapper canvas;
            canvas.Attach(&p);
            painter.Paint(canvas, info.Data());
            canvas.Detach();
        }
    }
}

void BM_QuestionnaireThroughHooks(benchmark::State& state)
{
    auto q = Answered();
    Paint(state, q->Workbook());
}

// The same with every control drawn in place instead of copied from its image.
void BM_QuestionnaireControlsDrawnInPlace(benchmark::State& state)
{
    auto q = Answered();
    SetCellControlImages(false);
    Paint(state, q->Workbook());
    SetCellControlImages(true);
}

void BM_SameValuesWithoutHost(benchmark::State& state)
{
    auto workbook = Plain();
    Paint(state, *workbook);
}

BENCHMARK(BM_QuestionnaireThroughHooks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameValuesWithoutHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuestionnaireControlsDrawnInPlace)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
