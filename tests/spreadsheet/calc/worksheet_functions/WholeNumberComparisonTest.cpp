// Identifiers of 13 to 16 digits (product codes, accounts) are whole numbers
// one apart: operators, lookups, criteria, ranks and extremes must keep them
// apart, while results of arithmetic still equal what they stand for.

#include "AllFamiliesTest.h"
#include "spreadsheet/calc/values/ssValueManager.h"

#include <gtest/gtest.h>

namespace {

class WholeNumberComparisonTest : public AllFamiliesTest {};

QString DescribeComparison(const TssValue& v)
{
    QString text;
    TssValueManager::ValueToTextWithSettings(v, TFormatSettings(), flEN, text);
    return v.IsString() ? u'"' + text + u'"' : text;
}

TEST_F(WholeNumberComparisonTest, DifferentWholeNumbersNeverCompareEqual)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("Data"));
    const auto put = [&](int col, int row, TssValuePtr v) { sheet->Cells().Values().SetValue(col, row, std::move(v)); };
    // A1:C2 two product codes with a name and an amount; D1:E5 account numbers
    // of 15 digits with a letter; F1:F3 round numbers.
    put(1, 1, TssValue::CreateNumber(4006381333931));
    put(1, 2, TssValue::CreateNumber(4006381333932));
    put(2, 1, TssValue::CreateString(QStringLiteral("first")));
    put(2, 2, TssValue::CreateString(QStringLiteral("second")));
    put(3, 1, TssValue::CreateNumber(10));
    put(3, 2, TssValue::CreateNumber(20));
    for (int r = 1; r <= 5; ++r) {
        put(4, r, TssValue::CreateNumber(842020700000000.0 + r));
        put(5, r, TssValue::CreateString(QString(QChar(u'a' + r - 1))));
    }
    for (int r = 1; r <= 3; ++r) put(6, r, TssValue::CreateNumber(90 + 10 * r));
    const struct {
        const char* formula;
        const char* expected;
    } cases[] = {
        // The reported sheet.
        {"A1=A2", "FALSE"},
        {"VLOOKUP(4006381333932,A1:B2,2,FALSE)", "\"second\""},
        {"MATCH(A2,A1:A2,0)", "2"},
        {"MATCH(842020700000003,D1:D5,0)", "3"},
        {"VLOOKUP(842020700000005,D1:E5,2,FALSE)", "\"e\""},
        // Operators, negative numbers, and sums of whole numbers.
        {"A1<>A2", "TRUE"},
        {"A1<A2", "TRUE"},
        {"A2<=A1", "FALSE"},
        {"-A1=-A2", "FALSE"},
        {"-A1>-A2", "TRUE"},
        {"1E15+2=1E15", "FALSE"},
        {"1E15+2>1E15", "TRUE"},
        {"9007199254740991=9007199254740992", "FALSE"},
        {"A1+1=A2", "TRUE"},
        // Results of arithmetic still equal what they stand for.
        {"0.1+0.2=0.3", "TRUE"},
        {"100*1.1=110", "TRUE"},
        {"4.35*100=435", "TRUE"},
        {"40063813339.3*100=4006381333930", "TRUE"},
        {"MATCH(100*1.1,F1:F3,0)", "2"},
        {"COUNTIF(F1:F3,0.1*1100)", "1"},
        // Approximate lookups over sorted keys.
        {"VLOOKUP(A2,A1:B2,2)", "\"second\""},
        {"MATCH(A2,A1:A2)", "2"},
        {"MATCH(842020700000004,D1:D5)", "4"},
        {"LOOKUP(842020700000002,D1:D5,E1:E5)", "\"b\""},
        // Criteria, ranks and extremes.
        {"COUNTIF(A1:A2,A2)", "1"},
        {"COUNTIF(D1:D5,\">842020700000003\")", "2"},
        {"COUNTIF(D1:D5,\"<>842020700000003\")", "4"},
        {"SUMIF(A1:A2,4006381333932,C1:C2)", "20"},
        {"AVERAGEIF(D1:D5,\"<=842020700000002\")-842020700000000", "1.5"},
        {"COUNTIFS(D1:D5,\">=842020700000002\",D1:D5,\"<842020700000004\")", "2"},
        {"RANK(A1,A1:A2)", "2"},
        {"RANK(A2,A1:A2)", "1"},
        {"RANK(842020700000002,D1:D5,1)", "2"},
        {"MAX(A1:A2)=A2", "TRUE"},
        {"MIN(A2,A1)=A1", "TRUE"},
    };
    for (const auto& c : cases) {
        bool circular = false;
        sheet->SetInput(10, 1, QStringLiteral("=") + QString::fromLatin1(c.formula), circular);
        EXPECT_EQ(DescribeComparison(*sheet->GetCalculatedValue(10, 1)).toStdString(), c.expected) << c.formula;
    }
}

} // namespace
