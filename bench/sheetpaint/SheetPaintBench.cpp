// Recalculate + Paint of a 1920 x 1080 sheet view at zoom 100 and 400 over a
// dense styled sheet (texts and numbers in every cell, bold headers, banded
// fills, a bordered block), against a QTableView over a QStandardItemModel
// holding the same texts, fonts and colours, rendered into an image of the
// same size. Then a page of about 1,500 cells of centred texts of 20,000
// characters against the same page of short ones, painted again (the texts'
// widths known from an earlier paint) or for the first time (new texts before
// every paint, as a Page Down shows), and a column of such texts spilling
// over empty neighbours. Then the same page of long lines in other scripts
// (Arabic, Arabic and Latin words mixed, Hebrew without spaces, Latin with
// three combining marks on every letter), centred or left-aligned, new texts
// before every paint. Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_sheetpaint

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssSheetPainter.h"
#include "spreadsheet/view/ssSheetViewInfo.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCols = 40;
constexpr int kRows = 90;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr TssColor kBand = 0xF7EBDD; // a light blue band (blue in the high byte)
constexpr TssColor kHeaderFill = 0x9BC2E6;

QString CellText(int col, int row)
{
    return (col + row) % 3 == 0 ? QString::number((col + 1) * 1000.5 + row) : QStringLiteral("Item %1-%2").arg(row + 1).arg(col + 1);
}
bool IsHeaderRow(int row) { return row == 0; }
bool IsBanded(int row) { return row % 2 == 1; }

class TImageHost : public IssSheetViewHost {
public:
    TRect GetClientRect() const override { return TRect{0, 0, kWidth, kHeight}; }
    bool HasWindow() const override { return true; }
    void InvalidateRect(const TRect&) override {}
    void Invalidate() override {}
};

// A workbook of one sheet, the calculation engine ready.
std::unique_ptr<TssWorkbook> NewWorkbook(const QString& sheetName)
{
    InstallCalculationEngine();
    TOperatorCharTable::Initialize();
    auto workbook = std::make_unique<TssWorkbook>(flEN);
    workbook->AddSheet(sheetName);
    return workbook;
}

// The view laid out again and painted into `image`.
void PaintView(TssSheetViewInfo& info, TssSheetPainter& painter, QImage& image)
{
    info.Recalculate();
    image.fill(Qt::white);
    QPainter p(&image);
    // As a window's painter starts (an image's reads each text's own way).
    p.setLayoutDirection(QGuiApplication::layoutDirection());
    TssCanvasWrapper canvas;
    canvas.Attach(&p);
    painter.Paint(canvas, info.Data());
    canvas.Detach();
}

std::unique_ptr<TssWorkbook> DenseWorkbook(int zoom)
{
    auto workbook = NewWorkbook(QStringLiteral("Dense"));
    TssSheet* sheet = workbook->GetActiveSheet();
    sheet->SetZoom(zoom);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const QString text = CellText(c, r);
            bool isNumber = false;
            const double x = text.toDouble(&isNumber);
            sheet->Cells().Values().SetValue(c + 1, r + 1, isNumber ? TssValue::CreateNumber(x) : TssValue::CreateString(text));
            if (!IsHeaderRow(r) && !IsBanded(r) && !(c >= 2 && c <= 8 && r >= 4 && r <= 12))
                continue;
            TssCellStyle style(&workbook->StyleCache(), c, r, &sheet->Cells());
            if (IsHeaderRow(r)) {
                const TssFontRec& base = *workbook->StyleCache().GetDefaultRec()->Font;
                style.GetFont()->SetFont(base.GetFaceName(), base.Size, fsBold, base.Charset, 0, ssBlack);
                style.GetBrush()->SetBrush(fsSolid, kHeaderFill, ssAutoColor);
            } else if (IsBanded(r)) {
                style.GetBrush()->SetBrush(fsSolid, kBand, ssAutoColor);
            }
            if (c >= 2 && c <= 8 && r >= 4 && r <= 12)
                for (TssEdgeBorder e : {eLeft, eTop, eRight, eBottom})
                    style.SetEdge(e, lsThin, ssBlack);
        }
    return workbook;
}

void BM_SheetViewPaint(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    auto workbook = DenseWorkbook(zoom);
    TImageHost host;
    TssSheetViewInfo info(*workbook, host);
    TssSheetPainter painter(*workbook);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        PaintView(info, painter, image);
    state.counters["cells"] = double(info.Data().UsedCols - 1) * (info.Data().UsedRows - 1);
}

constexpr int kCentredCols = 30;
constexpr int kCentredRows = 60;
constexpr int kCentredColWidth = 70;
constexpr int kSpillingCol = 12;

// Each text its own: the round and the cell in front of words that kern and join.
QString CentredText(int col, int row, int length, int round)
{
    static const QString words = QStringLiteral("Wave AV To fi lorem ipsum dolor sit amet, consectetur adipiscing elit ");
    QString text = QStringLiteral("%1:%2:%3 ").arg(round).arg(row).arg(col);
    text.reserve(length);
    while (text.size() < length)
        text += words;
    text.truncate(length);
    text.squeeze(); // as a loaded text: held by its cell, not copied for every display
    return text;
}

// Every cell of the page centred and filled (range(1) 0), or one column of
// texts over empty cells, each spilling across the page (range(1) 1).
std::unique_ptr<TssWorkbook> CentredWorkbook(bool spilling, uint8_t align = haCenter)
{
    auto workbook = NewWorkbook(QStringLiteral("Centred"));
    TssSheet* sheet = workbook->GetActiveSheet();
    sheet->SetDefaultColWidth(kCentredColWidth);
    for (int r = 0; r < kCentredRows; ++r)
        for (int c = 0; c < kCentredCols; ++c)
            if (!spilling || c == kSpillingCol) {
                TssCellStyle style(&workbook->StyleCache(), c, r, &sheet->Cells());
                style.SetHorzAlign(align);
            }
    return workbook;
}

void FillCentredTexts(TssWorkbook& workbook, bool spilling, int length, int round)
{
    TssSheet* sheet = workbook.GetActiveSheet();
    for (int r = 0; r < kCentredRows; ++r)
        for (int c = 0; c < kCentredCols; ++c)
            if (!spilling || c == kSpillingCol)
                sheet->Cells().Values().SetValue(c + 1, r + 1, TssValue::CreateString(CentredText(c, r, length, round)));
}

// range(0): the texts' length; range(1): one spilling column; range(2): new texts before every paint.
void BM_CentredTextPaint(benchmark::State& state)
{
    const int length = int(state.range(0));
    const bool spilling = state.range(1) != 0;
    const bool fresh = state.range(2) != 0;
    auto workbook = CentredWorkbook(spilling);
    TImageHost host;
    TssSheetViewInfo info(*workbook, host);
    TssSheetPainter painter(*workbook);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int round = 0;
    FillCentredTexts(*workbook, spilling, length, round);
    PaintView(info, painter, image); // what a first paint learns serves the next ones
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            FillCentredTexts(*workbook, spilling, length, ++round);
            state.ResumeTiming();
        }
        PaintView(info, painter, image);
    }
    state.counters["cells"] = double(info.Data().UsedCols - 1) * (info.Data().UsedRows - 1);
}

// The scripts, then lines with direction controls: embeddings, overrides
// and isolates every few words; controls around Latin words only; a
// paragraph separator every 4 words; one isolate pair at the start of a
// plain Latin line.
enum TLongLineScript {
    lsLatin,
    lsArabic,
    lsMixed,
    lsHebrewUnspaced,
    lsLatinMarked,
    lsShort,
    lsEmbedded,
    lsControlledLatin,
    lsParagraphs,
    lsIsolatedStart
};

// A line of `length` characters of words in `script`, the round and the cell in front.
QString ScriptText(TLongLineScript script, int col, int row, int length, int round)
{
    static const QString arabic = QStringLiteral(
        "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0645\u0631\u062D\u0628\u0627 "
        "\u0643\u062A\u0627\u0628 \u0645\u062F\u0631\u0633\u0629 \u0628\u064A\u062A \u0634\u0645\u0633 "
        "\u0642\u0645\u0631 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u062C\u0645\u064A\u0644\u0629 ");
    static const QString mixed = QStringLiteral(
        "\u0627\u0644\u0633\u0644\u0627\u0645 lorem \u0639\u0644\u064A\u0643\u0645 ipsum dolor "
        "\u0645\u0631\u062D\u0628\u0627 \u0643\u062A\u0627\u0628 sit amet ");
    static const QString hebrew = QStringLiteral(
        "\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD\u05E1\u05E4\u05E8\u05D1\u05D9\u05EA");
    static const QString marked = QStringLiteral(
        "a\u0301\u0308\u0323m\u0301\u0308\u0323e\u0301\u0308\u0323t\u0301\u0308\u0323 "
        "s\u0301\u0308\u0323i\u0301\u0308\u0323t\u0301\u0308\u0323 ");
    static const QString embedded = QStringLiteral(
        "\u202B\u0627\u0644\u0633\u0644\u0627\u0645 lorem\u202C ipsum \u202Edolor sit\u202C "
        "\u2067\u0645\u0631\u062D\u0628\u0627 amet\u2069 \u2068\u0643\u062A\u0627\u0628 42\u2069 "
        "\u202Aconsectetur \u0628\u064A\u062A\u202C \u202Delit\u202C ");
    static const QString controlled = QStringLiteral(
        "\u202Alorem\u202C \u2066ipsum\u2069 \u202Ddolor\u202C \u2068sit\u2069 amet ");
    static const QString paragraphs = QStringLiteral("lorem ipsum dolor sit\u2029amet consectetur adipiscing elit\u2029");
    if (script == lsLatin)
        return CentredText(col, row, length, round);
    if (script == lsIsolatedStart)
        return QStringLiteral("\u2068") + CentredText(col, row, length - 2, round) + QStringLiteral("\u2069");
    const QString& words = script == lsArabic             ? arabic
                           : script == lsMixed            ? mixed
                           : script == lsHebrewUnspaced   ? hebrew
                           : script == lsEmbedded         ? embedded
                           : script == lsControlledLatin  ? controlled
                           : script == lsParagraphs       ? paragraphs
                                                          : marked;
    QString text = QStringLiteral("%1:%2:%3 ").arg(round).arg(row).arg(col);
    if (script == lsShort)
        return text;
    text.reserve(length);
    while (text.size() < length)
        text += words;
    text.truncate(length);
    text.squeeze();
    return text;
}

// range(0): the script (lsShort: a page of short texts to compare with);
// range(1): the alignment; range(2): new texts before every paint, as a Page
// Down shows, or the same page painted again.
void BM_LongLinePaint(benchmark::State& state)
{
    const auto script = TLongLineScript(state.range(0));
    const auto align = uint8_t(state.range(1));
    const bool fresh = state.range(2) != 0;
    auto workbook = CentredWorkbook(false, align);
    TssSheet* sheet = workbook->GetActiveSheet();
    TImageHost host;
    TssSheetViewInfo info(*workbook, host);
    TssSheetPainter painter(*workbook);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int round = 0;
    auto fill = [&] {
        for (int r = 0; r < kCentredRows; ++r)
            for (int c = 0; c < kCentredCols; ++c)
                sheet->Cells().Values().SetValue(c + 1, r + 1, TssValue::CreateString(ScriptText(script, c, r, 20000, round)));
        ++round;
    };
    fill();
    PaintView(info, painter, image);
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            fill();
            state.ResumeTiming();
        }
        PaintView(info, painter, image);
    }
    state.counters["cells"] = double(info.Data().UsedCols - 1) * (info.Data().UsedRows - 1);
}

QColor Color(TssColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void BM_QTableViewPaint(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    QStandardItemModel model(kRows, kCols);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.0 * zoom / 100.0);
    QFont bold = font;
    bold.setBold(true);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            auto* item = new QStandardItem(CellText(c, r));
            item->setFont(IsHeaderRow(r) ? bold : font);
            if (IsHeaderRow(r))
                item->setBackground(Color(kHeaderFill));
            else if (IsBanded(r))
                item->setBackground(Color(kBand));
            bool isNumber = false;
            CellText(c, r).toDouble(&isNumber);
            item->setTextAlignment(Qt::AlignVCenter | (isNumber ? Qt::AlignRight : Qt::AlignLeft));
            model.setItem(r, c, item);
        }
    QTableView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.horizontalHeader()->setDefaultSectionSize(CombineZoom(TssSheet::DefaultColWidth, zoom));
    view.verticalHeader()->setDefaultSectionSize(CombineZoom(TssSheet::DefaultRowHeight, zoom));
    view.verticalHeader()->setMinimumSectionSize(1);
    view.setFont(font);
    view.ensurePolished();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        view.render(&image);
    }
}

BENCHMARK(BM_SheetViewPaint)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTableViewPaint)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentredTextPaint)
    ->ArgsProduct({{12, 20000}, {0, 1}, {0, 1}})
    ->ArgNames({"length", "spilling", "fresh"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLinePaint)
    ->ArgsProduct({{lsShort, lsLatin, lsArabic, lsMixed, lsHebrewUnspaced, lsLatinMarked, lsEmbedded, lsControlledLatin,
                    lsParagraphs, lsIsolatedStart},
                   {haCenter, haLeft},
                   {1, 0}})
    ->ArgNames({"script", "align", "fresh"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
