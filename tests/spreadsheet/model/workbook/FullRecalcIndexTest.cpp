// A full recalculation keeps the dependency index it built while the workbook
// does not change, and must then leave exactly the index a rebuild gives:
// each change between two full recalculations is checked against an index
// built anew, and against the values of a recalculation from scratch.

#include "WorkbookFakes.h"

#include "common/xml/SAXAttribute.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <tuple>

namespace {

TssDependencyManager& IndexOf(TssWorkbook& wb)
{
    auto* index = dynamic_cast<TssDependencyManager*>(&wb.DependencyManager());
    if (!index)
        throw Exception(QStringLiteral("the workbook has no dependency index"));
    return *index;
}

struct TBook {
    TBook()
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        s = wb.AddSheet(QStringLiteral("S"));
        TssSheet* t = wb.AddSheet(QStringLiteral("T"));
        for (int row = 1; row <= 6; ++row)
            SetNumber(s, 1, row, row);
        SetNumber(t, 1, 1, 100);
        // Stored as a file loads them: the first full recalculation indexes them.
        Store(s, 2, 1, "=A1+1");
        Store(s, 2, 2, "=SUM(A1:A3)");
        Store(s, 2, 3, "=A1*3");
        Store(s, 2, 4, "=T!A1+A2");
        Store(s, 3, 1, "=B1+B2+X!A1");
        Store(s, 3, 5, "=SUM(A2:A6)+B4");
        Store(t, 2, 1, "=S!B3+S!A1");
        wb.Recalculate(TssRecalcMode::Full);
    }
    static void Store(TssSheet* sheet, int col, int row, const char* text)
    {
        sheet->Cells().Formulas().SetFormula(col, row, CompileCellFormula(sheet, col, row, QString::fromUtf8(text)));
    }
    static void Type(TssSheet* sheet, int col, int row, const char* text)
    {
        bool circular = false;
        sheet->SetInput(col, row, QString::fromUtf8(text), circular);
    }
    void Define(const QString& name, const QString& text)
    {
        TSAXElement element(QStringLiteral("definedName"));
        element.AddAttribute(new TSAXAttribute(QStringLiteral("name"), name));
        element.SetText(text);
        wb.DefinedNames().Add(TssDefinedName::LoadFromXml(&wb, element, nullptr));
    }

    std::unique_ptr<TssWorkbook> owned = MakeWorkbook();
    TssWorkbook& wb = *owned;
    TssSheet* s = nullptr;
};

// The formulas of a sheet as (row, column, formula), row by row.
std::vector<std::tuple<int, int, TssFormula*>> StoredFormulas(TssSheet* sheet)
{
    std::vector<std::tuple<int, int, TssFormula*>> cells;
    TssFormulaStorage& store = sheet->Cells().Formulas();
    store.BeginIterate();
    TssPoint p;
    TssFormula* f = nullptr;
    while (store.HasNext(p, f))
        cells.emplace_back(p.GetRow(), p.GetCol(), f);
    store.EndIterate();
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Every formula of the workbook, row by row, sheet after sheet.
// The order the last full recalculation kept.
std::vector<TssFormula*> FullOrderOf(TssWorkbook& wb)
{
    const std::span<TssFormula* const> order = wb.Recalc().FullOrder();
    return {order.begin(), order.end()};
}

std::vector<TssFormula*> FormulasRowByRow(TssWorkbook& wb)
{
    std::vector<TssFormula*> all;
    for (int i = 0; i < wb.GetSheetCount(); ++i) {
        const auto cells = StoredFormulas(wb.GetSheet(i));
        for (const auto& cell : cells)
            all.push_back(std::get<2>(cell));
    }
    return all;
}

// The workbook's index holds the very keys, lists (in their order) and range
// keys (in theirs) of an index built anew from the workbook as it is.
void ExpectIndexAsRebuilt(TssWorkbook& wb)
{
    const TssDependencyManager& index = IndexOf(wb);
    TssDependencyManager fresh(&wb);
    const std::vector<TssFormula*> all = FormulasRowByRow(wb);
    for (TssFormula* f : all)
        fresh.AddFormula(f);
    EXPECT_EQ(index.GetEntryCount(), fresh.GetEntryCount());
    EXPECT_TRUE(index.RangeKeys() == fresh.RangeKeys());
    for (TssFormula* f : all) {
        for (const TReference& key : f->GetPrecedents(nullptr)) {
            std::span<TssFormula* const> built;
            std::span<TssFormula* const> expected;
            ASSERT_TRUE(index.FindKey(key, built)) << "a key read by a formula is missing";
            ASSERT_TRUE(fresh.FindKey(key, expected));
            EXPECT_TRUE(std::equal(built.begin(), built.end(), expected.begin(), expected.end()))
                << "the formulas of a key differ or come in another order";
        }
    }
}

QString Describe(const TssValue* value)
{
    if (!value)
        return QStringLiteral("(empty)");
    if (value->IsNumber())
        return QString::number(value->AsNumber(), 'g', 17);
    if (value->IsError())
        return QStringLiteral("#%1").arg(int(value->GetErrorCode()));
    return value->GetText();
}

// Every formula's value, by sheet name and place.
std::map<std::tuple<QString, int, int>, QString> FormulaValues(TssWorkbook& wb)
{
    std::map<std::tuple<QString, int, int>, QString> values;
    for (int i = 0; i < wb.GetSheetCount(); ++i) {
        TssSheet* sheet = wb.GetSheet(i);
        for (const auto& [row, col, f] : StoredFormulas(sheet))
            values[{sheet->Name(), col, row}] = Describe(sheet->GetValue(col, row));
    }
    return values;
}

struct TChangeCase {
    const char* name;
    std::function<void(TBook&)> change;
};

class FullRecalcIndexTest : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(FullRecalcIndexTest, TheIndexAfterAChangeIsTheRebuiltOne)
{
    TBook book;
    GetParam().change(book);
    book.wb.Recalculate(TssRecalcMode::Full);
    ExpectIndexAsRebuilt(book.wb);

    // Inputs then reach their dependents through that index only; a
    // recalculation from scratch must find nothing left stale.
    const char* const inputs[][2] = {{"S", "A1"}, {"S", "A2"}, {"S", "A4"}, {"T", "A1"}, {"X", "A1"}, {"U", "A1"}};
    int n = 0;
    for (const auto& input : inputs) {
        if (TssSheet* sheet = book.wb.FindSheet(QString::fromUtf8(input[0]))) {
            const int row = input[1][1] - '0';
            TBook::Type(sheet, 1, row, QByteArray::number(1000 + 7 * ++n).constData());
        }
    }
    const auto values = FormulaValues(book.wb);
    book.wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&book.wb));
    book.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(values, FormulaValues(book.wb));
}

const TChangeCase kChanges[] = {
    {"Nothing", [](TBook&) {}},
    {"ValueStoredDirectly", [](TBook& b) { SetNumber(b.s, 1, 1, 50); }},
    // Typed at row 2, it follows B1 but precedes B3 in a rebuilt list of A1.
    {"FormulaTypedAboveAnotherReader", [](TBook& b) { TBook::Type(b.s, 4, 2, "=A1"); }},
    {"FormulaCleared", [](TBook& b) { TBook::Type(b.s, 2, 3, ""); }},
    {"FormulaStoredWithoutTheIndex", [](TBook& b) { TBook::Store(b.s, 4, 6, "=A1+A2"); }},
    {"FormulaReplacedWithoutTheIndex", [](TBook& b) { TBook::Store(b.s, 2, 3, "=A4*2"); }},
    {"RowsInserted", [](TBook& b) { b.s->InsertRows(ssRect(1, 2, 4, 2), 2); }},
    {"RowsDeleted", [](TBook& b) { b.s->DeleteRows(ssRect(1, 2, 4, 3)); }},
    {"SheetRenamedWithItsReferences",
     [](TBook& b) {
         b.wb.RenameSheetReferences(QStringLiteral("T"), QStringLiteral("U"));
         b.wb.SetSheetName(b.wb.FindSheet(QStringLiteral("T")), QStringLiteral("U"));
     }},
    // No formula changes: a reference to a sheet that was missing now resolves.
    {"SheetRenamedToANameAFormulaReads",
     [](TBook& b) { b.wb.SetSheetName(b.wb.FindSheet(QStringLiteral("T")), QStringLiteral("X")); }},
    {"SheetAddedUnderANameAFormulaReads",
     [](TBook& b) {
         b.wb.SetSheetName(b.wb.FindSheet(QStringLiteral("T")), QStringLiteral("Old"));
         b.wb.Recalculate(TssRecalcMode::Full);
         SetNumber(b.wb.AddSheet(QStringLiteral("T")), 1, 1, 5);
     }},
    {"SheetReadByAFormulaRemoved",
     [](TBook& b) { b.wb.RemoveSheet(b.wb.FindSheet(QStringLiteral("T")), TssRemoveSheetMode::Delete); }},
    // No formula changes: the name it reads points elsewhere.
    {"NameAFormulaReadsRedefined",
     [](TBook& b) {
         b.Define(QStringLiteral("Rate"), QStringLiteral("S!$A$4"));
         TBook::Type(b.s, 4, 3, "=Rate*2");
         b.wb.Recalculate(TssRecalcMode::Full);
         b.wb.DefinedNames().Remove(QStringLiteral("Rate"));
         b.Define(QStringLiteral("Rate"), QStringLiteral("S!$A$2"));
     }},
    {"IndexRebuiltByAPendingRecalculation",
     [](TBook& b) {
         TBook::Store(b.s, 5, 1, "=A1");
         b.wb.AddPendingCell(b.s, ssPoint(1, 1));
         b.wb.Recalculate(TssRecalcMode::Pending, true);
     }},
    {"FormulasLoaded",
     [](TBook& b) {
         b.wb.BeginLoading();
         TBook::Store(b.s, 4, 1, "=A2+A1");
         b.wb.EndLoading();
     }},
    // Enough formulas that they are put in order by buckets rather than compared.
    {"ManyFormulasStoredOutOfOrder",
     [](TBook& b) {
         for (int row = 400; row >= 7; --row)
             for (int col = 6; col >= 5; --col)
                 TBook::Store(b.s, col, row, QStringLiteral("=$A$%1+1").arg(row % 5 + 1).toUtf8().constData());
     }},
    // A long chain filed in bulk by a full recalculation, then changed one
    // formula at a time: rows inserted and deleted through it, a link
    // retyped, one cleared.
    {"ChainFiledInBulkThenEdited",
     [](TBook& b) {
         TBook::Store(b.s, 6, 1, "=A1");
         for (int row = 2; row <= 300; ++row)
             TBook::Store(b.s, 6, row, QStringLiteral("=F%1+1").arg(row - 1).toUtf8().constData());
         b.wb.Recalculate(TssRecalcMode::Full);
         b.s->InsertRows(ssRect(1, 100, 6, 100), 3);
         b.s->DeleteRows(ssRect(1, 200, 6, 204));
         TBook::Type(b.s, 6, 150, "=F149*2+A2");
         TBook::Type(b.s, 6, 50, "");
         TBook::Type(b.s, 7, 10, "=F9+F10");
     }},
    {"IndexReplaced",
     [](TBook& b) { b.wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&b.wb)); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, FullRecalcIndexTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<TChangeCase>& info) { return info.param.name; });

// The order of a full recalculation is row by row, sheet after sheet,
// whichever way it is put together: a sheet whose rows hold one formula each
// (placed at its rows), one with several on a row or few and far apart
// (sorted), sheets kept as recorded beside one that changed.
TEST(FullRecalcIndex, TheFullOrderIsRowByRowHoweverTheSheetsAreFilled)
{
    struct TLayout {
        const char* name;
        std::function<void(TBook&)> fill;
    };
    const TLayout layouts[] = {
        {"OneColumn", [](TBook& b) {
             for (int row = 300; row >= 7; --row)
                 TBook::Store(b.s, 8, row, QStringLiteral("=H%1+1").arg(row - 1).toUtf8().constData());
         }},
        {"OnePerRowInSeveralColumns", [](TBook& b) {
             for (int row = 7; row <= 300; ++row)
                 TBook::Store(b.s, 5 + row % 3, row, "=A1");
         }},
        {"OneRowInTwoHoldingOne", [](TBook& b) {
             for (int row = 7; row <= 600; row += 2)
                 TBook::Store(b.s, 8, row, "=A2");
         }},
        {"OneColumnAndARowWithTwo", [](TBook& b) {
             for (int row = 7; row <= 300; ++row)
                 TBook::Store(b.s, 8, row, "=A3");
             TBook::Store(b.s, 9, 150, "=H150");
         }},
        {"FarApart", [](TBook& b) {
             for (int row = 7; row <= 100000; row += 997)
                 TBook::Store(b.s, 1 + row % 7, row, "=A1");
         }},
    };
    for (const TLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        TBook book;
        ASSERT_EQ(FullOrderOf(book.wb), FormulasRowByRow(book.wb));
        layout.fill(book);
        book.wb.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(FullOrderOf(book.wb), FormulasRowByRow(book.wb));
        // The second sheet changes, the first is kept as recorded.
        TBook::Store(book.wb.FindSheet(QStringLiteral("T")), 3, 2, "=A1*2");
        book.wb.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(FullOrderOf(book.wb), FormulasRowByRow(book.wb));
        ExpectIndexAsRebuilt(book.wb);
        // Then the first, the second kept.
        TBook::Store(book.s, 2, 6, "=A5");
        book.wb.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(FullOrderOf(book.wb), FormulasRowByRow(book.wb));
        ExpectIndexAsRebuilt(book.wb);
    }
}

TEST(FullRecalcIndex, AnUnchangedWorkbookKeepsItsIndexAndStillRecomputes)
{
    TBook book;
    const uint64_t built = IndexOf(book.wb).ChangeCount();
    SetNumber(book.s, 1, 1, 10);
    book.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(IndexOf(book.wb).ChangeCount(), built);
    EXPECT_EQ(book.s->GetValue(2, 1)->AsNumber(), 11);
    EXPECT_EQ(book.s->GetValue(2, 3)->AsNumber(), 30);
}

TEST(FullRecalcIndex, AWorkbookReadingDefinedNamesIsReindexedEveryTime)
{
    TBook book;
    book.Define(QStringLiteral("Rate"), QStringLiteral("S!$A$4"));
    TBook::Type(book.s, 4, 3, "=Rate*2");
    book.wb.Recalculate(TssRecalcMode::Full);
    const uint64_t built = IndexOf(book.wb).ChangeCount();
    book.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_NE(IndexOf(book.wb).ChangeCount(), built);
    EXPECT_EQ(book.s->GetValue(4, 3)->AsNumber(), 8);
}

// The ranges a full recalculation files (windows within a band of rows,
// across two, and over many) answer the typed inputs inside them: every
// window holding a changed cell, and only those, shows the new sum, as a
// recalculation from scratch does.
TEST(FullRecalcIndex, RangesFiledByTheFullRecalculationAnswerTypedInputs)
{
    std::unique_ptr<TssWorkbook> owned = MakeWorkbook();
    TssWorkbook& wb = *owned;
    wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
    TssSheet* s = wb.AddSheet(QStringLiteral("S"));
    const int rows = 300;
    std::vector<double> a(rows + 1200, 0.0);
    for (int row = 1; row <= rows; ++row) {
        a[size_t(row)] = row % 7;
        SetNumber(s, 1, row, row % 7);
    }
    const auto height = [](int row) { return row % 50 == 0 ? 1100 : 10 + row % 5; };
    for (int row = 1; row <= rows; ++row)
        TBook::Store(s, 2, row,
                     QStringLiteral("=SUM(A%1:A%2)").arg(row).arg(row + height(row) - 1).toUtf8().constData());
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_GT(IndexOf(wb).BulkRanges().Count(), 0);
    const auto expectSums = [&](const char* when) {
        for (int row = 1; row <= rows; ++row) {
            double sum = 0;
            for (int r = row; r < row + height(row); ++r)
                sum += a[size_t(r)];
            ASSERT_EQ(s->GetValue(2, row)->AsNumber(), sum) << when << " B" << row;
        }
    };
    expectSums("first");
    for (const int row : {1, 63, 64, 65, 128, 200, 299}) {
        a[size_t(row)] += 100;
        TBook::Type(s, 1, row, QByteArray::number(a[size_t(row)]).constData());
        expectSums("typed");
    }
    // A window typed anew and one removed leave the others answering.
    TBook::Type(s, 2, 64, "=SUM(A64:A73)");
    TBook::Type(s, 2, 65, "");
    a[70] += 1;
    TBook::Type(s, 1, 70, QByteArray::number(a[70]).constData());
    double sum = 0;
    for (int r = 64; r <= 73; ++r)
        sum += a[size_t(r)];
    EXPECT_EQ(s->GetValue(2, 64)->AsNumber(), sum);
    EXPECT_EQ(s->GetValue(2, 66)->AsNumber(), [&] {
        double w = 0;
        for (int r = 66; r < 66 + height(66); ++r)
            w += a[size_t(r)];
        return w;
    }());
    wb.Recalculate(TssRecalcMode::Full);
    ExpectIndexAsRebuilt(wb);
}

} // namespace
