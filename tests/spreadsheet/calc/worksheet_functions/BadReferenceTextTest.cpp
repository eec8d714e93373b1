// Reference texts that no parser reads, however long, give #REF! through
// INDIRECT typed in a cell, and searches over whole columns and rows of a
// nearly empty sheet give their answer; nothing raises.

#include "support/spreadsheet/TestWorkbook.h"

#include "AllFamiliesTest.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"

#include <gtest/gtest.h>

namespace {

using BadReferenceTextTest = AllFamiliesTest;

// Each text is put in A1 and read by =INDIRECT(A1) in D4, so one formula meets every text. Most
// are about 10,000 characters long, while the last two are short: a sheet this test does not add,
// and a range whose second corner has no row.
TEST_F(BadReferenceTextTest, IndirectOfTextsNoParserReads)
{
    TestWorkbook wb;
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Data"));
    SetNumber(sheet, 2, 2, 7);
    const QString long10k(10000, u'A');
    const QString texts[] = {
        long10k,
        long10k + u'1',
        QStringLiteral("A") + QString(9999, u'9'),
        u'\'' + QString(9997, u'x') + QStringLiteral("!A1"),
        u'\'' + QString(9997, u'x') + QStringLiteral("'!A1"),
        QStringLiteral("Data!") + long10k,
        QString(5000, u'$') + QStringLiteral("B2"),
        QStringLiteral("B2:") + long10k,
        QStringLiteral("Missing!B2"),
        QStringLiteral("'Data'!B2:B"),
    };
    for (const QString& text : texts) {
        // The text is stored as a ready string value, not through SetInput, so its quotes and
        // signs are not read as cell input.
        sheet->Cells().Values().SetValue(1, 1, TssValue::CreateString(text));
        bool circular = false;
        sheet->SetInput(4, 4, QStringLiteral("=INDIRECT(A1)"), circular);
        const TssValue* value = sheet->GetCalculatedValue(4, 4);
        // The assertion comes first because an error code only means something on an error value.
        // The message is cut to 40 characters to stay readable.
        ASSERT_TRUE(value->IsError()) << text.left(40).toStdString();
        EXPECT_EQ(value->GetErrorCode(), errRef) << text.left(40).toStdString();
    }
    // The same sheet named in full is read.
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateString(QStringLiteral("'Data'!B2")));
    // A counter-check: with a well-formed text the same formula gives the 7 in B2, so the errors
    // above come from the texts.
    bool circular = false;
    sheet->SetInput(4, 4, QStringLiteral("=INDIRECT(A1)"), circular);
    EXPECT_EQ(sheet->GetCalculatedValue(4, 4)->AsNumber(), 7);
}

TEST_F(BadReferenceTextTest, SearchesOverWholeColumnsAndRows)
{
    TestWorkbook wb;
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Data"));
    // Arguments are column, row, value: A1=1, A2=5, B1=10, B2=50. Both columns and rows ascend, as
    // the approximate searches need: MATCH(60,1:1) passes 1 and 10 and answers 2.
    SetNumber(sheet, 1, 1, 1);
    SetNumber(sheet, 1, 2, 5);
    SetNumber(sheet, 2, 1, 10);
    SetNumber(sheet, 2, 2, 50);
    const std::pair<const char*, double> cases[] = {
        {"=VLOOKUP(3,A:B,2)", 10},   {"=MATCH(5,A:A,0)", 2},     {"=MATCH(60,1:1)", 2},
        {"=HLOOKUP(10,1:2,2)", 50},  {"=LOOKUP(4,A:A,B:B)", 10}, {"=ROWS(INDIRECT(\"A:A\"))", 1048575},
        {"=COLUMNS(INDIRECT(\"1:1\"))", 4095}, {"=SUM(OFFSET(A:A,0,1))", 60},
    };
    for (const auto& [formula, expected] : cases) {
        bool circular = false;
        // F6 lies outside columns A:B and rows 1:2, so no formula here refers to its own cell.
        sheet->SetInput(6, 6, QString::fromLatin1(formula), circular);
        const TssValue* value = sheet->GetCalculatedValue(6, 6);
        ASSERT_TRUE(value->IsNumber()) << formula;
        EXPECT_EQ(value->AsNumber(), expected) << formula;
    }
}

} // namespace
