// The export of a questionnaire of 20 sheets x 5,000 rows whose rows carry
// components, against the same workbook written by the XLSX writer without the
// questionnaire's export information. Usage: bench_qst_export OUTDIR [ROUNDS [ROWS]]
// (a few rows make a file small enough to look at).
// Prints the seconds of each round of each and the ratio of the medians.

#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace {
constexpr int kSheets = 20;
int gRows = 5000;
constexpr int kCols = 6;
// Components on two columns of every row, each shared by this many rows.
constexpr int kRowsPerComponent = 100;

class TBenchComponent : public TQstComponentDefinition {
public:
    using TQstComponentDefinition::TQstComponentDefinition;
    QString GetKindName() const override { return QStringLiteral("Edit"); }
    QChar TypeChar() const override { return QLatin1Char('E'); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::Text; }
};

void Fill(TQuestionnaire& q)
{
    for (int s = 0; s < kSheets; ++s) {
        // Every third name needs sanitising.
        auto* sheet = q.Workbook().AddQstSheet(s % 3 == 0 ? QStringLiteral("Page:%1").arg(s) : QStringLiteral("Page %1").arg(s));
        TssValueStorage& values = sheet->Cells().Values();
        std::vector<TBenchComponent*> components;
        for (int row = 1; row <= gRows; ++row) {
            for (int col = 1; col <= kCols; ++col)
                values.SetValue(col, row, col % 2 ? TssValue::CreateString(QStringLiteral("answer %1").arg(row % 97))
                                                  : TssValue::CreateNumber(row * 0.5 + col));
            for (int c = 0; c < 2; ++c) {
                const int index = ((row - 1) / kRowsPerComponent) * 2 + c;
                if (index >= int(components.size())) {
                    auto* component = new TBenchComponent(&q);
                    component->SetName(QStringLiteral("Q%1_%2").arg(s).arg(index));
                    components.push_back(component);
                }
                q.SetCellComponent(*sheet, ssPoint(2 + 3 * c, row), components[size_t(index)]);
            }
        }
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (argc > 3)
        gRows = std::max(1, std::atoi(argv[3]));
    QElapsedTimer timer;
    timer.start();
    TQuestionnaire q(TQuestionnaire::Answer);
    Fill(q);
    std::printf("fill %.3f s (%d components)\n", timer.nsecsElapsed() / 1e9, q.GetComponentCount());
    std::vector<double> floor, qst;
    for (int r = 0; r < rounds; ++r) {
        timer.restart();
        TssXLSXWriter writer(&q.Workbook(), false);
        QString error;
        if (!writer.SaveToFile(out.filePath(QStringLiteral("floor.xlsx")), nullptr, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        floor.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        QStringList warnings;
        if (!q.ExportToXLSX(out.filePath(QStringLiteral("questionnaire.xlsx")), warnings, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        qst.push_back(timer.nsecsElapsed() / 1e9);
        std::printf("round %d: writer alone %.3f s, questionnaire export %.3f s\n", r + 1, floor.back(), qst.back());
    }
    std::printf("median: writer alone %.3f s, questionnaire export %.3f s, ratio %.3f\n", Median(floor), Median(qst),
                Median(qst) / Median(floor));
    return 0;
}
