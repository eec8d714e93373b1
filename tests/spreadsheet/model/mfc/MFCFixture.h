/*
 * Tests add a format over some cell ranges, give it rules, write numbers and then ask single cells
 * what they show. The helpers do not rebuild the rule storage, so a test calls RebuildRuleStorage
 * on the sheet's format table after building its formats and before it evaluates cells.
 */
#pragma once
// A workbook with one sheet and helpers that build conditional formats.

#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/mfc/ssMFCManager.h"

#include <gtest/gtest.h>

// Colours hold red in the low byte and blue in the third, so red is 0x0000FF and an XML value of
// FF0000 reads back as this number.
inline constexpr TssColor kRed = 0x0000FF;
inline constexpr TssColor kYellow = 0x00FFFF;
inline constexpr TssColor kGreen = 0x00FF00;
inline constexpr TssColor kBlue = 0xFF0000;

class MFCFixture : public ::testing::Test {
protected:
    MFCFixture() { sheet = tw.AddSheet(QStringLiteral("Data")); }

    TssMFC* AddFormat(std::initializer_list<TssRect> ranges)
    {
        auto format = std::make_unique<TssMFC>(sheet);
        for (const TssRect& r : ranges)
            format->Ranges().Add(r);
        // The table takes ownership; the returned pointer is for adding rules and ends with the
        // table's entry.
        return sheet->MFCTable().Add(std::move(format));
    }
    // A cell-value rule "value <op> first".
    TssMFCRuleClassic* AddClassic(TssMFC* format, int priority, uint8_t op, const char* first, bool stop = false)
    {
        auto* rule = format->AddRule<TssMFCRuleClassic>();
        rule->Priority = priority;
        rule->SetStopIfTrue(stop);
        QString error;
        EXPECT_TRUE(rule->Condition().SetupFromWorkbookText(error, QString::fromLatin1(first), QString(), op,
                                                            ckCellValue))
            << error.toStdString();
        return rule;
    }
    void Numbers(int col, int top, std::initializer_list<double> values)
    {
        int row = top;
        for (double x : values)
            SetNumber(sheet, col, row++, x);
    }
    TssMFCCellResult Evaluate(int col, int row)
    {
        TssMFCCellResult result;
        TssCell(sheet, col, row).EvaluateConditionalFormats(result);
        return result;
    }
    TssMFCManager& Manager() { return tw.workbook.MFCManager(); }

    TestWorkbook tw;
    TssSheet* sheet = nullptr;
};
