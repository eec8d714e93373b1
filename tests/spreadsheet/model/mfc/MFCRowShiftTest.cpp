// Conditional formats follow the rows of their sheet when rows are inserted,
// deleted or repeated through the sheet, and the cells find their rules at
// the new places.

#include "MFCFixture.h"

#include "spreadsheet/model/references/RefText.h"

namespace {

class MFCRowShiftTest : public MFCFixture {
protected:
    // RulesAt answers null for a cell without rules; the scratch list is only its working space,
    // and the result is not kept beyond the call.
    bool HasRules(int col, int row) const
    {
        TssMFCRuleList scratch;
        return sheet->MFCTable().RulesAt(col, row, scratch) != nullptr;
    }
    QString Ranges(const TssMFC* format) const { return format->GetRangesText(QLatin1Char(','), false); }
};

TEST_F(MFCRowShiftTest, SheetRowOperationsMoveFormatsAndRules)
{
    struct Case {
        const char* what;
        std::function<void(TssSheet*)> operation;
        const char* inBand;   // a format of column A
        const char* outside;  // a format of column F, outside every band
        // Column and row pairs that must find a rule after the operation; those in plain must find
        // none.
        std::vector<std::pair<int, int>> formatted;
        std::vector<std::pair<int, int>> plain;
    };
    // Rectangles are left, top, right, bottom. The operations cover columns A and B only, so the
    // format in F must keep F2:F6. Starting from A2:A6, deleting rows 3 and 4 leaves three rows,
    // A2:A4; inserting two rows at row 2 gives A4:A8; repeating rows 5 and 6 twice more adds four
    // rows and gives A2:A10.
    const Case cases[] = {
        {"deleting a band shrinks the format over it",
         [](TssSheet* s) { s->DeleteRows(ssRect(1, 3, 2, 4)); }, "A2:A4", "F2:F6", {{1, 2}, {1, 4}, {6, 6}}, {{1, 5}}},
        {"deleting the band below it moves nothing",
         [](TssSheet* s) { s->DeleteRows(ssRect(1, 8, 2, 9)); }, "A2:A6", "F2:F6", {{1, 6}}, {{1, 7}}},
        {"inserting at its first row moves it down",
         [](TssSheet* s) { s->InsertRows(ssRect(1, 2, 2, 2), 2); }, "A4:A8", "F2:F6", {{1, 4}, {1, 8}}, {{1, 2}, {1, 3}}},
        {"inserting right below it grows it over the new row",
         [](TssSheet* s) { s->InsertRows(ssRect(1, 7, 2, 7), 1); }, "A2:A7", "F2:F6", {{1, 7}}, {{1, 8}}},
        {"a repeated block takes its format along",
         [](TssSheet* s) { s->RepeatRowBlock(ssRect(1, 5, 2, 6), 2, 1, false, false); }, "A2:A10", "F2:F6",
         {{1, 7}, {1, 10}}, {{1, 11}}},
    };
    for (const Case& c : cases) {
        // Each case starts afresh, since the operation before it moved both cells and formats.
        sheet->MFCTable().Clear();
        for (int row = 1; row <= 12; ++row) {
            SetNumber(sheet, 1, row, row);
            SetNumber(sheet, 6, row, row);
        }
        TssMFC* inBand = AddFormat({ssRect(1, 2, 1, 6)});
        AddClassic(inBand, 1, coGreater, "=0");
        TssMFC* outside = AddFormat({ssRect(6, 2, 6, 6)});
        AddClassic(outside, 2, coGreater, "=0");
        // The storage is built once, before the operation. Nothing rebuilds it afterwards, so
        // HasRules sees what the sheet operation itself left behind.
        sheet->MFCTable().RebuildRuleStorage();

        c.operation(sheet);

        EXPECT_EQ(Ranges(inBand), QString::fromLatin1(c.inBand)) << c.what;
        EXPECT_EQ(Ranges(outside), QString::fromLatin1(c.outside)) << c.what;
        for (const auto& [col, row] : c.formatted)
            EXPECT_TRUE(HasRules(col, row)) << c.what << " at " << col << "," << row;
        for (const auto& [col, row] : c.plain)
            EXPECT_FALSE(HasRules(col, row)) << c.what << " at " << col << "," << row;
    }
}

TEST_F(MFCRowShiftTest, RuleFormulasFollowTheMovedCells)
{
    // The format sits on A1, above the inserted rows, so its range stays put and only the
    // reference in its formula has to move.
    TssMFC* format = AddFormat({ssRect(1, 1, 1, 1)});
    auto* rule = format->AddRule<TssMFCRuleClassic>();
    rule->Priority = 1;
    QString error;
    // AddClassic builds cell-value conditions; an expression has no comparison, so the condition
    // is set up here with operator 0.
    ASSERT_TRUE(rule->Condition().SetupFromWorkbookText(error, QStringLiteral("=$B$5>0"), QString(), 0,
                                                        ckExpression));
    // Two rows go in at row 3 across columns A to D, which pushes B5 to B7. The dollar signs do
    // not stop the shift.
    sheet->InsertRows(ssRect(1, 3, 4, 3), 2);
    EXPECT_EQ(rule->Condition().GetOperandText(false, tw.workbook.FormatSettings(), flEN),
              QStringLiteral("=$B$7>0"));
}

} // namespace
