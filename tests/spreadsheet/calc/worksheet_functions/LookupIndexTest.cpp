// Tables that many formulas search are searched through their sorted keys;
// every answer must be the one the plain scan gives. Each table is searched
// twice: by formulas of a workbook whose dependency index keeps the table for
// the recalculation (sorted keys), and by direct calls on a copy of the table
// that nothing keeps (scan).

#include "support/spreadsheet/TestWorkbook.h"

#include "AllFamiliesTest.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TKeyMaker = std::function<TssValuePtr(int row, QRandomGenerator& random)>;

TssValuePtr KeyText(const char* format, int n) { return TssValue::CreateString(QString::asprintf(format, n)); }

struct TTable {
    const char* name;
    TKeyMaker key;
};

// Key columns of 60 rows: sorted, with runs of equal keys, of mixed kinds in
// the comparison's order, unsorted, with gaps and errors.
const TTable kTables[] = {
    {"ascending numbers with repeats", [](int r, QRandomGenerator&) { return TssValue::CreateNumber(r / 3 * 2); }},
    {"ascending texts", [](int r, QRandomGenerator&) { return KeyText("k%03d", r * 5); }},
    {"numbers then texts then booleans",
     [](int r, QRandomGenerator&) {
         if (r <= 20) return TssValue::CreateNumber(r * 10);
         if (r <= 50) return KeyText("t%02d", r);
         return TssValue::CreateBoolean(r > 55);
     }},
    {"texts differing in case", [](int r, QRandomGenerator&) { return KeyText(r % 2 ? "K%03d" : "k%03d", r / 2); }},
    {"unsorted numbers", [](int, QRandomGenerator& g) { return TssValue::CreateNumber(g.bounded(40)); }},
    {"unsorted mixed",
     [](int, QRandomGenerator& g) {
         switch (g.bounded(5)) {
         case 0: return KeyText("t%02d", int(g.bounded(30)));
         case 1: return TssValue::CreateBoolean(g.bounded(2) == 1);
         case 2: return TssValue::CreateError(errNA);
         case 3: return TssValue::Create();
         default: return TssValue::CreateNumber(g.bounded(30));
         }
     }},
    {"ascending with a gap", [](int r, QRandomGenerator&) { return r == 30 ? TssValue::Create() : TssValue::CreateNumber(r); }},
    {"near-equal numbers",
     [](int r, QRandomGenerator&) { return TssValue::CreateNumber(100 + (r % 4) * 1e-13 + r / 4); }},
    // Whole numbers one apart are never equal, but numbers between them are
    // within the tolerance: the keys equal to a whole number are not one run.
    {"13-digit identifiers", [](int r, QRandomGenerator&) { return TssValue::CreateNumber(4006381333900.0 + r); }},
    {"15-digit identifiers and halves",
     [](int r, QRandomGenerator&) { return TssValue::CreateNumber(842020700000000.0 + r / 2.0); }},
    {"unsorted identifiers and halves",
     [](int, QRandomGenerator& g) { return TssValue::CreateNumber(842020700000000.0 + g.bounded(40) / 2.0); }},
};
constexpr int kLookupRows = 60;

// The lookup values tried on every table, as formula text.
const char* const kLookupValues[] = {"-5",  "0",      "7",     "20",     "21.5", "100", "100.0000000000001", "117",
                                     "999", "\"k010\"", "\"K011\"", "\"t25\"", "\"a\"", "\"zz\"", "\"t2*\"",  "\"k0?5\"",
                                     "TRUE", "FALSE",  "\"\"", "4006381333931", "4006381333930.5", "4006381333999",
                                     "842020700000003", "842020700000010.5", "842020700000011", "-842020700000011"};

const char* const kLookupFormulas[] = {
    "VLOOKUP(%1,$A$1:$B$60,2)",       "VLOOKUP(%1,$A$1:$B$60,2,FALSE)", "MATCH(%1,$A$1:$A$60)",
    "MATCH(%1,$A$1:$A$60,0)",         "MATCH(%1,$A$1:$A$60,-1)",        "LOOKUP(%1,$A$1:$A$60,$B$1:$B$60)",
    "LOOKUP(%1,$A$1:$B$60)",          "HLOOKUP(%1,$D$1:$BK$2,2)",       "HLOOKUP(%1,$D$1:$BK$2,2,FALSE)",
};

// Keys in A1:A60 and across D1:BK1, results in B and in row 2.
void Fill(TssSheet* sheet, const TTable& table)
{
    QRandomGenerator random(20261214);
    for (int r = 1; r <= kLookupRows; ++r) {
        TssValuePtr key = table.key(r, random);
        sheet->Cells().Values().SetValue(3 + r, 1, TssValue::Clone(key.get()));
        sheet->Cells().Values().SetValue(1, r, std::move(key));
        sheet->Cells().Values().SetValue(2, r, TssValue::CreateNumber(1000 + r));
        sheet->Cells().Values().SetValue(3 + r, 2, TssValue::CreateNumber(2000 + r));
    }
}

// The key of row `r` in both places of the table.
void SetKeyCells(TssSheet* sheet, int r, const TssValue& key)
{
    sheet->Cells().Values().SetValue(3 + r, 1, TssValue::Clone(&key));
    sheet->Cells().Values().SetValue(1, r, TssValue::Clone(&key));
}

QString DescribeLookup(const TssValue& v)
{
    QString text;
    TssValueManager::ValueToTextWithSettings(v, TFormatSettings(), flEN, text);
    return QString::number(int(v.Kind())) + u':' + text;
}

std::vector<QString> LookupFormulaTexts()
{
    std::vector<QString> texts;
    for (const char* formula : kLookupFormulas)
        for (const char* value : kLookupValues)
            texts.push_back(QString::fromLatin1(formula).arg(QString::fromLatin1(value)));
    return texts;
}

// A table searched twice: by formulas of a workbook whose dependency index
// keeps the table (sorted keys), and by the scan on a copy that nothing keeps.
struct TTablePair {
    explicit TTablePair(const TTable& table)
    {
        indexed.workbook.SetDependencyManager(std::make_shared<TssDependencyManager>(&indexed.workbook));
        sheet = indexed.AddSheet(QStringLiteral("Data"));
        Fill(sheet, table);
        plainSheet = plain.AddSheet(QStringLiteral("Data"));
        Fill(plainSheet, table);
        // Typed into cells far from the tables, all at once, then recalculated together.
        for (size_t i = 0; i < texts.size(); ++i)
            TssCell(sheet, 100, int(i) + 1).SetText(u'=' + texts[i]);
    }
    ~TTablePair() { indexed.workbook.SetDependencyManager(nullptr); }

    void SetTextComparisonMode(uint8_t mode)
    {
        indexed.workbook.SetTextComparisonMode(mode);
        plain.workbook.SetTextComparisonMode(mode);
    }

    void SetKey(int r, const TssValue& key)
    {
        SetKeyCells(sheet, r, key);
        SetKeyCells(plainSheet, r, key);
    }

    // Recalculates the indexed workbook and compares each formula's result
    // with the scan's, computed afresh on the copy.
    void ExpectAsTheScan(const std::string& label)
    {
        indexed.workbook.Recalculate(TssRecalcMode::Full, true);
        for (size_t i = 0; i < texts.size(); ++i) {
            const TssValue* fast = sheet->GetCalculatedValue(100, int(i) + 1);
            bool circular = false;
            plainSheet->SetInput(100, 1, u'=' + texts[i], circular);
            const TssValue* scanned = plainSheet->GetCalculatedValue(100, 1);
            EXPECT_EQ(DescribeLookup(*fast).toStdString(), DescribeLookup(*scanned).toStdString())
                << label << ": " << texts[i].toStdString();
        }
    }

    TestWorkbook indexed;
    TestWorkbook plain;
    TssSheet* sheet = nullptr;
    TssSheet* plainSheet = nullptr;
    const std::vector<QString> texts = LookupFormulaTexts();
};

class LookupIndexTest : public AllFamiliesTest {};

TEST_F(LookupIndexTest, SortedKeysAnswerAsTheScan)
{
    for (const TTable& table : kTables) {
        TTablePair pair(table);
        pair.ExpectAsTheScan(table.name);
    }
}

// The sorted keys outlive a recalculation; a key edited between two, or a
// change of the text comparison, must be seen by the next one.
TEST_F(LookupIndexTest, SortedKeysFollowTheTableBetweenRecalculations)
{
    using TEdit = std::function<void(TTablePair&)>;
    const struct {
        const char* name;
        TEdit edit;
    } edits[] = {
        {"nothing changed", [](TTablePair&) {}},
        {"a text key in other case", [](TTablePair& p) { p.SetKey(5, *TssValue::CreateString(QStringLiteral("K010"))); }},
        {"a number key moved within the tolerance",
         [](TTablePair& p) { p.SetKey(7, *TssValue::CreateNumber(20 + 1e-13)); }},
        {"a key emptied", [](TTablePair& p) { p.SetKey(20, *TssValue::Create()); }},
        {"a key turned into a number", [](TTablePair& p) { p.SetKey(40, *TssValue::CreateNumber(117)); }},
        {"a key turned into a text", [](TTablePair& p) { p.SetKey(12, *TssValue::CreateString(QStringLiteral("t25"))); }},
        {"two keys swapped",
         [](TTablePair& p) {
             const TssValuePtr first = TssValue::Clone(p.sheet->GetCalculatedValue(1, 2));
             const TssValuePtr last = TssValue::Clone(p.sheet->GetCalculatedValue(1, 58));
             p.SetKey(2, *last);
             p.SetKey(58, *first);
         }},
    };
    for (const TTable& table : kTables) {
        TTablePair pair(table);
        pair.ExpectAsTheScan(std::string(table.name) + ", first recalculation");
        for (const auto& e : edits) {
            e.edit(pair);
            pair.ExpectAsTheScan(std::string(table.name) + ", " + e.name);
        }
        // Case-sensitive texts: "k010" and "K010" are no longer equal.
        pair.SetTextComparisonMode(2);
        pair.ExpectAsTheScan(std::string(table.name) + ", ordinal text comparison");
        pair.SetTextComparisonMode(ssTextComparisonDefault);
        pair.ExpectAsTheScan(std::string(table.name) + ", text comparison restored");
    }
}

} // namespace
