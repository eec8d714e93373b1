// Two workbooks recalculating on two threads at once must compute what each
// computes alone: nothing on the way from a recalculation to a worksheet
// function may be shared between workbooks except tables that are built once
// and only read. Run under the sanitizers (and by hand under ThreadSanitizer).

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDataRows = 60;
// Deep enough that only the walk over pending precedents keeps it flat.
constexpr int kChainRows = 600;
// Longer than the nesting limit, so the evaluation of the cycle reaches it.
constexpr int kCycleRows = 400;
constexpr int kRounds = 3;

std::string Describe(const TssValue& v)
{
    switch (v.Kind()) {
    case TssValueKind::Number:
        return "N" + QString::number(v.AsNumber(), 'g', 17).toStdString();
    case TssValueKind::Boolean:
        return v.GetBoolean() ? "TRUE" : "FALSE";
    case TssValueKind::Error:
        return "E" + std::to_string(int(v.GetErrorCode()));
    case TssValueKind::String:
        return "S" + v.GetText().toStdString();
    default:
        return "?" + std::to_string(int(v.Kind()));
    }
}

// A workbook of one sheet; `variant` changes its data, so that the two
// workbooks of a run compute different values. Made on the test's thread
// (making a workbook still writes the process-wide model hooks); filled,
// compiled and recalculated by Run, on any thread.
class TScriptedWorkbook {
public:
    explicit TScriptedWorkbook(int variant) : m_variant(variant)
    {
        m_wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&m_wb));
        m_sheet = m_wb.AddSheet(QStringLiteral("Sheet1"));
    }
    ~TScriptedWorkbook() { m_wb.SetDependencyManager(nullptr); }

    // Each round types one data cell (recalculating its dependents), then
    // recalculates everything; the snapshots after loading and of all rounds.
    std::vector<std::vector<std::string>> Run()
    {
        Load();
        std::vector<std::vector<std::string>> snapshots{Snapshot()};
        for (int round = 0; round < kRounds; ++round) {
            const int row = (round * 13 + m_variant) % kDataRows + 1;
            Input(1, row, QString::number(round - m_variant));
            snapshots.push_back(Snapshot());
            m_wb.Recalculate(TssRecalcMode::Full);
            snapshots.push_back(Snapshot());
        }
        return snapshots;
    }

private:
    void Load()
    {
        for (int row = 1; row <= kDataRows; ++row)
            Put(1, row, QString::number((row * 7 + m_variant * 3) % 11 - 5));
        // B: a chain upwards through the whole column.
        for (int row = 1; row < kChainRows; ++row)
            Put(2, row, QStringLiteral("=B%1+A%2").arg(row + 1).arg((row - 1) % kDataRows + 1));
        Put(2, kChainRows, QStringLiteral("=A1"));
        // C: nested calls and conditional sums, some through the criteria cache twice.
        const char* const calls[] = {
            "=SUMIF(A1:A60,\">0\")",
            "=SUMIF(A1:A60,\">0\")*2",
            "=SUMIF(A1:A60,\"<\"&A2,B1:B60)",
            "=SUMIFS(B1:B60,A1:A60,\">=0\",A1:A60,\"<4\")",
            "=IF(SUM(A1:A10)>0,ROUND(SQRT(ABS(B1))*PI(),6),MOD(POWER(ABS(C1),2),7)+IFERROR(1/0,A3))",
            "=IF(RAND()<2,1,0)+PRODUCT(A1:A3)+SUMPRODUCT(A1:A5,A6:A10)",
            "=IF(AND(ISNUMBER(C1),NOT(ISERROR(C3))),ROUNDUP(C3/7,2),NA())",
        };
        for (int i = 0; i < int(std::size(calls)); ++i)
            Put(3, i + 1, QString::fromLatin1(calls[i]));
        // D: a short cycle and formulas reading it.
        Put(4, 1, QStringLiteral("=D2+1"));
        Put(4, 2, QStringLiteral("=D1*2"));
        Put(4, 3, QStringLiteral("=IFERROR(D1,-1)+A4"));
        Put(4, 4, QStringLiteral("=ISERROR(E1)"));
        // E: a long cycle.
        for (int row = 1; row < kCycleRows; ++row)
            Put(5, row, QStringLiteral("=E%1+1").arg(row + 1));
        Put(5, kCycleRows, QStringLiteral("=E1+A5"));
        // F: many small conditional sums over overlapping ranges of the chain.
        for (int row = 1; row <= 100; ++row)
            Put(6, row, QStringLiteral("=SUMIF(B%1:B%2,\">\"&A%3)").arg(row).arg(row + 5).arg(row % kDataRows + 1));
        m_wb.Recalculate(TssRecalcMode::Full);
    }

    // The values of every formula column.
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> values;
        const int rows[] = {kChainRows, 7, 4, kCycleRows, 100};
        for (int col = 2; col <= 6; ++col)
            for (int row = 1; row <= rows[col - 2]; ++row)
                values.push_back(Describe(*m_sheet->GetCalculatedValue(col, row)));
        return values;
    }

    // Stored as a loader stores it: no recalculation.
    void Put(int col, int row, const QString& text)
    {
        if (!text.startsWith(u'=')) {
            m_sheet->Cells().Values().SetValue(col, row, TssValue::CreateNumber(text.toDouble()));
            return;
        }
        auto f = std::make_unique<TssFormula>(&m_wb, m_sheet, ssPoint(col, row));
        f->Parse(text, m_wb.FormatSettings(), flEN);
        ASSERT_TRUE(f->IsCompiled()) << text.toStdString();
        m_sheet->Cells().Formulas().SetFormula(col, row, f.release());
    }
    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        m_sheet->SetInput(col, row, text, circular);
    }

    int m_variant;
    TssWorkbook m_wb{flEN};
    TssSheet* m_sheet = nullptr;
};

using TSnapshots = std::vector<std::vector<std::string>>;

TSnapshots RunAlone(int variant)
{
    TScriptedWorkbook wb(variant);
    return wb.Run();
}

// Empty when equal; else where the first value differs and how.
std::string FirstDifference(const TSnapshots& got, const TSnapshots& expected)
{
    if (got.size() != expected.size())
        return std::to_string(got.size()) + " snapshots instead of " + std::to_string(expected.size());
    for (size_t s = 0; s < got.size(); ++s) {
        if (got[s].size() != expected[s].size())
            return "snapshot " + std::to_string(s) + " has another size";
        for (size_t v = 0; v < got[s].size(); ++v)
            if (got[s][v] != expected[s][v])
                return "snapshot " + std::to_string(s) + ", value " + std::to_string(v) + ": " + got[s][v] +
                       " instead of " + expected[s][v];
    }
    return {};
}

class TwoWorkbooksOnTwoThreadsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallCalculationEngine(); }
};

TEST_F(TwoWorkbooksOnTwoThreadsTest, RecalculateAsEachDoesAlone)
{
    const TSnapshots expected[2] = {RunAlone(1), RunAlone(2)};
    // The script means something: values differ between the two, both cycles end.
    const std::vector<std::string>& first = expected[0].front();
    EXPECT_NE(first[0], expected[1].front()[0]);
    EXPECT_EQ(first[size_t(kChainRows) - 1], "N5");              // the chain's end = A1
    EXPECT_EQ(first[size_t(kChainRows) + 7], "E" + std::to_string(int(errCircle)));           // D1
    EXPECT_EQ(first[size_t(kChainRows) + 11], "E" + std::to_string(int(errCircle)));          // E1
    EXPECT_EQ(expected[0].size(), size_t(2 * kRounds + 1));

    for (int repeat = 0; repeat < 2; ++repeat) {
        SCOPED_TRACE(repeat);
        // The first run also builds the function repository from both threads at once.
        if (repeat == 0)
            FreeFunctionRepository();
        TScriptedWorkbook workbooks[2] = {TScriptedWorkbook(1), TScriptedWorkbook(2)};
        TSnapshots got[2];
        std::atomic<int> ready{0};
        auto run = [&](int index) {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            got[index] = workbooks[index].Run();
        };
        std::thread a(run, 0);
        std::thread b(run, 1);
        a.join();
        b.join();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(FirstDifference(got[i], expected[i]), "") << "workbook " << i;
    }
}

} // namespace
