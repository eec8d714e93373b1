// Ranges that many formulas read (RANK, MEDIAN, the criteria of SUMIF and
// its kin, exact lookups) are read once per recalculation into an ordered
// copy; every answer must be the one the scan of the cells gives. Each
// range is read twice: by a workbook whose dependency index says that many
// formulas read it (kept copies), and by the same workbook without that
// index (every formula scans).

#include "support/spreadsheet/TestWorkbook.h"

#include "AllFamiliesTest.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/values/ssKeptRanges.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 120;

using TCellMaker = std::function<TssValuePtr(int row, QRandomGenerator& random)>;

TssValuePtr Text(const QString& text) { return TssValue::CreateString(text); }

// Numbers from a small pool (ties), some a few units of the tolerance away.
TssValuePtr PoolNumber(QRandomGenerator& g)
{
    static const double kPool[] = {0, -3, 1, 2, 2.5, 5, 7, 100, -0.5, 1e-13};
    const double x = kPool[g.bounded(int(std::size(kPool)))];
    switch (g.bounded(4)) {
    case 0: return TssValue::CreateNumber(x + 1e-13);
    case 1: return TssValue::CreateNumber(x * (1 + 3e-12));
    default: return TssValue::CreateNumber(x);
    }
}

TssValuePtr PoolText(QRandomGenerator& g)
{
    static const char* const kTexts[] = {"ab", "AB", "Ab", "b", "5", "5.0", "2.5", "abc", "a*", "x y"};
    return Text(QString::fromLatin1(kTexts[g.bounded(int(std::size(kTexts)))]));
}

struct TRange {
    const char* name;
    TCellMaker cell;
};

// Key columns: numbers only, with errors, mixed kinds with gaps, 13-digit
// identifiers (whole numbers one apart are never equal, numbers between them
// are within the tolerance of both).
const TRange kRanges[] = {
    {"numbers with ties and near-equal values", [](int, QRandomGenerator& g) { return PoolNumber(g); }},
    {"numbers, texts, booleans, empty cells",
     [](int, QRandomGenerator& g) {
         switch (g.bounded(6)) {
         case 0: return PoolText(g);
         case 1: return TssValue::CreateBoolean(g.bounded(2) == 1);
         case 2: return TssValuePtr();
         case 3: return Text(QString());
         default: return PoolNumber(g);
         }
     }},
    {"numbers and an error",
     [](int r, QRandomGenerator& g) { return r == 77 ? TssValue::CreateError(errDiv0) : PoolNumber(g); }},
    {"identifiers and halves",
     [](int, QRandomGenerator& g) { return TssValue::CreateNumber(4006381333900.0 + g.bounded(40) / 2.0); }},
};

// The values asked for, as formula text; A7 and A20 are cells of the range.
const char* const kAsked[] = {"5",    "2.5",     "2.5000000000001", "1E-13", "0",      "-3",      "7.0000000000002",
                              "4",    "\"ab\"",  "\"AB\"",          "\"5\"", "\"a*\"", "\"=ab\"", "\">2\"",
                              "\"\"", "TRUE",    "FALSE",           "A7",    "A20",    "4006381333910", "4006381333910.5"};

const char* const kFormulas[] = {
    "RANK(%1,$A$1:$A$120)",         "RANK(%1,$A$1:$A$120,1)",           "MEDIAN($A$1:$A$120)+0*LEN(%1)",
    "SUMIF($A$1:$A$120,%1,$C$1:$C$120)", "COUNTIF($A$1:$A$120,%1)",     "AVERAGEIF($A$1:$A$120,%1,$C$1:$C$120)",
    "SUMIFS($C$1:$C$120,$A$1:$A$120,%1)", "COUNTIFS($A$1:$A$120,%1,$C$1:$C$120,\">3\")",
    "COUNTIFS($C$1:$C$120,\">3\",$A$1:$A$120,%1)", "VLOOKUP(%1,$A$1:$C$120,3,FALSE)", "MATCH(%1,$A$1:$A$120,0)",
};

// Exact lookups typed beside their keys, inside their own table.
const char* const kBesideKeys = "VLOOKUP(A%1,$A$1:$C$120,3,FALSE)+MATCH(A%1,$A$1:$A$120,0)";

std::vector<QString> FormulaTexts()
{
    std::vector<QString> texts;
    for (const char* formula : kFormulas)
        for (const char* asked : kAsked)
            texts.push_back(QString::fromLatin1(formula).arg(QString::fromLatin1(asked)));
    return texts;
}

QString Describe(const TssValue* v)
{
    if (!v) return QStringLiteral("none");
    QString text;
    TssValueManager::ValueToTextWithSettings(*v, TFormatSettings(), flEN, text);
    return QString::number(int(v->Kind())) + u':' + text;
}

// The same sheet in two workbooks: one that keeps copies, one that scans.
struct TPair {
    TPair()
    {
        kept.workbook.SetDependencyManager(std::make_shared<TssDependencyManager>(&kept.workbook));
        // Knowing of no range that several formulas read, every formula scans.
        scanned.workbook.SetDependencyManager(nullptr);
        keptSheet = kept.AddSheet(QStringLiteral("Data"));
        scannedSheet = scanned.AddSheet(QStringLiteral("Data"));
    }
    ~TPair() { kept.workbook.SetDependencyManager(nullptr); }

    void SetValue(int col, int row, const TssValue* value)
    {
        keptSheet->Cells().Values().SetValue(col, row, value ? TssValue::Clone(value) : nullptr);
        scannedSheet->Cells().Values().SetValue(col, row, value ? TssValue::Clone(value) : nullptr);
    }

    void Fill(const TRange& range, quint32 seed)
    {
        QRandomGenerator random(seed);
        for (int r = 1; r <= kRows; ++r) {
            const TssValuePtr key = range.cell(r, random);
            SetValue(1, r, key.get());
            const TssValuePtr sum = TssValue::CreateNumber(double(random.bounded(9)));
            SetValue(3, r, sum.get());
        }
    }

    void Type(int col, int row, const QString& formula)
    {
        TssCell(keptSheet, col, row).SetText(u'=' + formula);
        TssCell(scannedSheet, col, row).SetText(u'=' + formula);
        cells.push_back({col, row, formula});
    }

    void TypeFormulas()
    {
        const std::vector<QString> texts = FormulaTexts();
        for (size_t i = 0; i < texts.size(); ++i) Type(10, int(i) + 1, texts[i]);
        for (int r = 1; r <= kRows; r += 3) Type(2, r, QString::fromLatin1(kBesideKeys).arg(r));
    }

    int KeptCount() { return kept.workbook.ValueManager().KeptRanges().Count(); }

    // Recalculates both workbooks in full and compares every formula's result.
    void ExpectAsTheScan(const std::string& label)
    {
        kept.workbook.Recalculate(TssRecalcMode::Full, true);
        scanned.workbook.Recalculate(TssRecalcMode::Full, true);
        for (const TTyped& c : cells)
            EXPECT_EQ(Describe(keptSheet->GetCalculatedValue(c.col, c.row)).toStdString(),
                      Describe(scannedSheet->GetCalculatedValue(c.col, c.row)).toStdString())
                << label << ": " << c.formula.toStdString();
    }

    struct TTyped {
        int col;
        int row;
        QString formula;
    };
    TestWorkbook kept;
    TestWorkbook scanned;
    TssSheet* keptSheet = nullptr;
    TssSheet* scannedSheet = nullptr;
    std::vector<TTyped> cells;
};

class KeptRangesTest : public AllFamiliesTest {};

TEST_F(KeptRangesTest, KeptCopiesAnswerAsTheScan)
{
    for (const TRange& range : kRanges) {
        for (quint32 seed : {20261215u, 7u, 99u}) {
            TPair pair;
            pair.Fill(range, seed);
            pair.TypeFormulas();
            pair.ExpectAsTheScan(std::string(range.name) + ", seed " + std::to_string(seed));
            // The kept path was taken: the range's copies outlive the recalculation.
            EXPECT_GT(pair.KeptCount(), 0) << range.name;
            pair.kept.workbook.SetTextComparisonMode(2);
            pair.scanned.workbook.SetTextComparisonMode(2);
            pair.ExpectAsTheScan(std::string(range.name) + ", ordinal texts, seed " + std::to_string(seed));
        }
    }
}

// Cells edited between two recalculations are read again by the next.
TEST_F(KeptRangesTest, EditsBetweenRecalculationsAreSeen)
{
    TPair pair;
    pair.Fill(kRanges[1], 3);
    pair.TypeFormulas();
    pair.ExpectAsTheScan("first recalculation");
    const struct {
        int row;
        TssValuePtr value;
    } edits[] = {
        {7, TssValue::CreateNumber(4)},        {20, Text(QStringLiteral("AB"))}, {33, TssValue::CreateNumber(5 + 1e-13)},
        {40, TssValue::CreateBoolean(false)},  {50, TssValuePtr()},              {60, TssValue::CreateError(errNA)},
    };
    for (const auto& edit : edits) {
        pair.SetValue(1, edit.row, edit.value.get());
        pair.ExpectAsTheScan("row " + std::to_string(edit.row) + " edited");
    }
    // An input typed into the range recalculates what reads it, with the
    // caches emptied (the scanning workbook, knowing no dependents, in full).
    bool circular = false;
    for (TssSheet* sheet : {pair.keptSheet, pair.scannedSheet}) sheet->SetInput(1, 9, QStringLiteral("2.5"), circular);
    pair.scanned.workbook.Recalculate(TssRecalcMode::Full, true);
    for (const auto& c : pair.cells)
        EXPECT_EQ(Describe(pair.keptSheet->GetCalculatedValue(c.col, c.row)).toStdString(),
                  Describe(pair.scannedSheet->GetCalculatedValue(c.col, c.row)).toStdString())
            << "input typed: " << c.formula.toStdString();
}

// A formula evaluated between two recalculations (a format's, a
// validation's) after cells were set without one scans the cells.
TEST_F(KeptRangesTest, FormulasOutsideARecalculationScan)
{
    TPair pair;
    pair.Fill(kRanges[0], 5);
    pair.TypeFormulas();
    pair.ExpectAsTheScan("first recalculation");
    ASSERT_GT(pair.KeptCount(), 0);
    const TssValuePtr four = TssValue::CreateNumber(4);
    pair.SetValue(1, 7, four.get());
    for (const char* text : {"=RANK(4,$A$1:$A$120)", "=MEDIAN($A$1:$A$120)", "=COUNTIF($A$1:$A$120,4)"}) {
        std::vector<std::string> results;
        for (TssSheet* sheet : {pair.keptSheet, pair.scannedSheet}) {
            // As a format holds it: a copy that belongs to no cell.
            const std::unique_ptr<TssFormula> compiled(CompileCellFormula(sheet, 12, 1, QString::fromLatin1(text)));
            const std::unique_ptr<TssFormula> formula(compiled->CreateCopy(nullptr, nullptr));
            const TssCell cell(sheet, 12, 1);
            results.push_back(Describe(TssFormulaEvaluator::Evaluate(*formula, &cell, false, 0, 0).get()).toStdString());
        }
        EXPECT_EQ(results[0], results[1]) << text;
    }
}

// Formulas inside the range that read what reads the range: a formula of the
// range is evaluated again after a copy was read, and the copy must not be
// used past that.
TEST_F(KeptRangesTest, FormulasInsideTheRangeRecalculatedLater)
{
    const char* const kInside[] = {"J1+1", "J4*2", "J7", "COUNTIF($A$1:$A$120,5)", "RANK(5,$A$1:$A$120)",
                                   "MEDIAN($A$1:$A$120)", "IF(ISERROR(J1),5,J1)", "IF(ISERROR(J4),5,J4)",
                                   "IF(ISERROR(J7),5,J7)", "IF(ISERROR(J10),5,J10)", "IF(ISNUMBER(J5),J5+1,5)",
                                   "IF(ISNUMBER(J8),J8,5)"};
    const char* const kReaders[] = {"RANK(5,$A$1:$A$120)", "MEDIAN($A$1:$A$120)", "COUNTIF($A$1:$A$120,5)",
                                    "SUMIF($A$1:$A$120,A7,$C$1:$C$120)"};
    for (const char* inside : kInside) {
        TPair pair;
        pair.Fill(kRanges[0], 11);
        for (int r = 0; r < 4; ++r) pair.Type(1, 100 + 5 * r, QString::fromLatin1(inside));
        for (int i = 0; i < int(std::size(kReaders)); ++i)
            for (int copy = 0; copy < 3; ++copy) pair.Type(10, 1 + i * 3 + copy, QString::fromLatin1(kReaders[i]));
        pair.ExpectAsTheScan(std::string("inside: ") + inside);
    }
}

// A formula of the range that reads a reader of the range: evaluating the
// reader reads the formula, which evaluates the reader again inside, while
// the reader's copy of the range is being read; the readers must give what
// the scan gives.
TEST_F(KeptRangesTest, AFormulaOfTheRangeReadingItsReader)
{
    const char* const kReaders[] = {"MEDIAN($A$1:$A$40)", "RANK(1000,$A$1:$A$40,1)",
                                    "COUNTIF($A$1:$A$40,1000)+MEDIAN($A$1:$A$40)"};
    for (const char* reader : kReaders) {
        TPair pair;
        for (int r = 1; r < 40; ++r) {
            const TssValuePtr value = TssValue::CreateNumber(r < 20 ? 0 : 1000);
            pair.SetValue(1, r, value.get());
        }
        pair.Type(1, 40, QStringLiteral("IF(ISERROR(J1),1,J1+1)"));
        for (int row = 1; row <= 4; ++row) pair.Type(10, row, QString::fromLatin1(reader));
        pair.ExpectAsTheScan(reader);
    }
}

// The store itself: an evaluation inside a kept range drops the range's
// copies, and a copy whose range saw one while it was read is not kept.
TEST_F(KeptRangesTest, AnEvaluationInsideDropsTheCopy)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("Data"));
    TssKeptRanges kept;
    TReference a;
    a.Init(sheet, ssRect(1, 1, 1, 100));
    TReference b;
    b.Init(sheet, ssRect(3, 1, 4, 100));
    const auto numbers = [] { return std::make_shared<const TssSortedNumbers>(std::vector<double>{1, 2}, nullptr); };
    kept.ReadAndKeep<TssSortedNumbers>(a, numbers);
    kept.ReadAndKeep<TssSortedNumbers>(b, numbers);
    EXPECT_EQ(kept.Count(), 2);
    kept.FormulaEvaluated(sheet, 2, 50);
    kept.FormulaEvaluated(sheet, 1, 101);
    EXPECT_EQ(kept.Count(), 2);
    kept.FormulaEvaluated(sheet, 4, 100);
    EXPECT_EQ(kept.Count(), 1);
    kept.FormulaEvaluated(sheet, 1, 1);
    EXPECT_EQ(kept.Count(), 0);
    // Evaluated while read: used once, not kept.
    const auto read = kept.ReadAndKeep<TssSortedNumbers>(a, [&] {
        kept.FormulaEvaluated(sheet, 1, 7);
        return numbers();
    });
    EXPECT_EQ(read->Count(), 2);
    EXPECT_EQ(kept.Count(), 0);
    // Caches emptied while read (a recalculation begun inside): not kept either.
    kept.ReadAndKeep<TssSortedNumbers>(a, [&] {
        kept.Clear();
        return numbers();
    });
    EXPECT_EQ(kept.Count(), 0);
    kept.ReadAndKeep<TssSortedNumbers>(a, numbers);
    EXPECT_EQ(kept.Count(), 1);
}

// Ranks found in the sorted numbers are those the count gives, around
// values within the tolerance of each other and among whole numbers.
TEST_F(KeptRangesTest, RanksInSortedNumbersAreTheCountedOnes)
{
    QRandomGenerator random(5);
    std::vector<double> numbers;
    for (int i = 0; i < 400; ++i) {
        const double base = double(random.bounded(20)) / 2;
        numbers.push_back(base + double(random.bounded(5)) * 4e-13 * (random.bounded(2) ? 1 : -1));
        numbers.push_back(4006381333900.0 + random.bounded(10) + (random.bounded(3) == 0 ? 0.5 : 0));
    }
    const TssSortedNumbers sorted(numbers, nullptr);
    std::vector<double> asked = numbers;
    asked.insert(asked.end(), {-1, 0.25, 4.5 + 1e-12, 4006381333903.25, 1e300});
    for (double x : asked) {
        for (bool ascending : {false, true}) {
            int beyond = 0;
            bool found = false;
            for (double y : numbers) {
                const int c = CompareNumbers(y, x);
                found = found || c == 0;
                beyond += c == (ascending ? -1 : 1);
            }
            EXPECT_EQ(sorted.Rank(x, ascending), found ? beyond + 1 : 0) << x << (ascending ? " ascending" : "");
        }
    }
}

} // namespace
