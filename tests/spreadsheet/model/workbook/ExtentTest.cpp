#include "WorkbookFakes.h"

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <gtest/gtest.h>

namespace {

// The sheet's extent is kept as cells come and go; these tests hold it
// against a plain look at every cell of a small grid after each change.
class ExtentTest : public ::testing::Test {
protected:
    static constexpr int kCols = 10;
    static constexpr int kRows = 30;

    void SetUp() override
    {
        InstallCalculationEngine();
        wb.SetDependencyManager(std::make_shared<RecordingDependencyManager>());
        sheet = wb.AddSheet(QStringLiteral("S"));
        TssStyleCache& cache = wb.StyleCache();
        TssCellStyleRec rec = *cache.GetDefaultRec();
        rec.RefCount = 0;
        rec.BackgroundColor = 0x00FF00;
        styled = cache.InternStyle(rec, nullptr);
    }

    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }

    // The highest column and row of the cells for which `has` is true.
    template <typename F>
    std::pair<int, int> Scan(F&& has) const
    {
        int maxCol = 0;
        int maxRow = 0;
        for (int col = 1; col <= kCols; ++col) {
            for (int row = 1; row <= kRows; ++row) {
                if (has(TssCell(sheet, col, row))) {
                    maxCol = std::max(maxCol, col);
                    maxRow = std::max(maxRow, row);
                }
            }
        }
        return {maxCol, maxRow};
    }

    std::pair<int, int> ScannedData() const
    {
        return Scan([](const TssCell& c) { return c.GetFormula() || c.GetValue(); });
    }

    // Every store but hyperlinks (and merged areas, which are no store).
    std::pair<int, int> ScannedUsed() const
    {
        return Scan([this](const TssCell& c) {
            return c.GetFormula() || c.GetValue() || c.GetNumberFormat() || c.GetMFCRules() ||
                   c.GetConditionalLock() || c.GetComment() || c.GetValidationConstraint() || c.GetDataSource() ||
                   c.GetCellInfo() || c.GetConditionings() ||
                   sheet->Cells().Styles().GetStyleRec(c.GetCol(), c.GetRow());
        });
    }

    RecordingHost host;
    TssWorkbook wb{flEN, &host};
    TssSheet* sheet = nullptr;
    TssCellStyleRec* styled = nullptr;
};

TEST_F(ExtentTest, IncrementalExtentMatchesAFullScanAfterEveryChange)
{
    enum Kind { Type, Clear, Style, Unstyle, Format, Unformat, Info, Link };
    struct Step {
        Kind kind;
        int col;
        int row;
        QString text;
    };
    const Step steps[] = {
        {Type, 2, 3, QStringLiteral("1")},
        {Type, 4, 2, QStringLiteral("=B3+1")},
        {Type, 1, 7, QStringLiteral("x")},
        {Format, 5, 9, {}},
        {Type, 1, 7, QString()},                 // the empty text empties the last data row
        {Type, 3, 7, QStringLiteral("=A1")},
        {Type, 3, 7, QStringLiteral("5")},       // a value replaces the formula
        {Clear, 3, 7, {}},                       // and clearing it empties the last row again
        {Unformat, 5, 9, {}},                    // the last used row and column go together
        {Style, 6, 12, {}},                      // a styled cell is used, though holds no data
        {Info, 2, 15, {}},
        {Type, 2, 15, QStringLiteral("7")},
        {Clear, 2, 15, {}},                      // its information's default value stays
        {Type, 4, 20, QStringLiteral("=D2")},
        {Type, 4, 20, QStringLiteral("=B3")},    // retyping the bottom cell
        {Type, 4, 20, QStringLiteral("=B3")},
        {Clear, 4, 20, {}},
        {Type, 8, 15, QStringLiteral("1")},
        {Type, 7, 15, QStringLiteral("2")},
        {Clear, 8, 15, {}},                      // the last column loses one of its cells
        {Clear, 7, 15, {}},
        {Link, 9, 25, {}},                       // hyperlinks never count
        {Unstyle, 6, 12, {}},
        {Clear, 2, 15, {}},                      // the default value is put back
        {Type, 10, 30, QStringLiteral("=A1")},
        {Type, 10, 30, QString()},
        {Type, 1, 1, QString()},                 // emptying an empty cell
    };
    int link = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        TssCell cell(sheet, s.col, s.row);
        switch (s.kind) {
        case Type: Input(s.col, s.row, s.text); break;
        case Clear: sheet->ClearInputs({ssPoint(s.col, s.row)}, true); break;
        case Style: sheet->Cells().SetStyleRec(s.col, s.row, styled); break;
        case Unstyle: sheet->Cells().SetStyleRec(s.col, s.row, wb.StyleCache().GetDefaultRec()); break;
        case Format: cell.SetNumberFormat(wb.NumberFormatter().RegisterFormat(QStringLiteral("0.00"))); break;
        case Unformat: cell.SetNumberFormat(nullptr); break;
        case Info: cell.SetCellInfo(new FakeCellInfo(QStringLiteral("x"))); break;
        case Link: cell.SetHyperlink(reinterpret_cast<TssHyperlink*>(&link)); break;
        }
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        const auto [dataCol, dataRow] = ScannedData();
        EXPECT_EQ(sheet->GetLastDataCol(), dataCol);
        EXPECT_EQ(sheet->GetLastDataRow(), dataRow);
        const auto [usedCol, usedRow] = ScannedUsed();
        EXPECT_EQ(sheet->GetUsedColCount(false), usedCol);
        EXPECT_EQ(sheet->GetUsedRowCount(false), usedRow);
    }
    EXPECT_EQ(sheet->GetLastDataRow(), 15);
    EXPECT_EQ(sheet->GetUsedRowCount(false), 15);
    sheet->Cells().Hyperlinks().SetHyperlink(9, 25, nullptr);
}

// Typing down a column must not cost a scan of the sheet per input: a cell
// that gains a formula loses a value it never had, which must not make the
// value store forget its extent.
TEST_F(ExtentTest, TypingBelowTheLastRowKeepsTheExtentKnown)
{
    Input(1, 1, QStringLiteral("1"));
    TssValueStorage& values = sheet->Cells().Values();
    TssFormulaStorage& formulas = sheet->Cells().Formulas();
    for (int row = 2; row <= 50; ++row) {
        Input(1, row, QStringLiteral("=A%1").arg(row - 1));
        ASSERT_TRUE(values.ExtentValid()) << "row " << row;
        ASSERT_TRUE(formulas.ExtentValid()) << "row " << row;
    }
    EXPECT_EQ(sheet->GetLastDataRow(), 50);
}

// Retyping the bottom cell takes its value away before the formula gives
// it back; computing that formula must not need the lost extent.
TEST_F(ExtentTest, RetypingTheBottomCellComputesWithoutAScan)
{
    Input(1, 1, QStringLiteral("1"));
    Input(1, 2, QStringLiteral("=A1"));
    TssValueStorage& values = sheet->Cells().Values();
    Input(1, 2, QStringLiteral("=A1"));
    EXPECT_FALSE(values.ExtentValid());   // left for whoever asks next
    EXPECT_EQ(sheet->GetValue(1, 2)->AsNumber(), 1);
    EXPECT_EQ(sheet->GetLastDataRow(), 2);
    EXPECT_TRUE(values.ExtentValid());
}

} // namespace
