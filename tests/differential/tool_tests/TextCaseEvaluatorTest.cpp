/*
 * Checks TTextCaseEvaluator on its own, without a workbook. Each formula becomes the only case of
 * a small file, and the printed kind and value are compared. One test covers the TEXT calls it
 * answers, another the formulas it must pass on as unsupported.
 */
#include "TextCaseEvaluator.h"

#include "common/base/FormatSettings.h"
#include "common/text/LocaleFormats.h"

#include <gtest/gtest.h>

namespace {

class TextCaseEvaluatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TFormatSettings us;
        GetUSFormatSettings(us);
        SetGlobalFormatSettings(us);
    }

    QString Run(const QString& formula)
    {
        // The file can be local because this evaluator keeps nothing of it between calls, so Run
        // may be called repeatedly in a test.
        const TCaseFile file = TCaseFile::Parse(QStringLiteral("@data\nA1: \"12.5\"\nA2:\nA3: #N/A\n@cases\n") +
                                                formula + u'\n');
        const TCaseResult r = evaluator.Evaluate(file.Cases().at(0), file);
        // Cutting at the first tab drops the line number and leaves kind and value.
        return CaseResultLine(file.Cases().at(0), r).section(u'\t', 1);
    }

    TTextCaseEvaluator evaluator;
};

} // namespace

TEST_F(TextCaseEvaluatorTest, FormatsThroughTheNumberFormatter)
{
    const struct {
        const char* formula;
        const char* line; // kind and value
    } cases[] = {
        {"TEXT(0.5, \"0%\")", "text\t50%"},
        {"text( \"x\" , \"@\" )", "text\tx"},
        {"TEXT(A1,\"0.00\")", "text\t12.50"},        // a text that reads as a number
        {"TEXT(A2,\"@\")", "text\t0"},               // an empty cell under a text format
        {"TEXT(B9,\"0.0\")", "text\t0.0"},           // a cell outside the data block is empty
        {"TEXT(TRUE,\"0\")", "text\tTRUE"},
        {"TEXT(A3,\"0\")", "error\t#N/A"},           // an error argument is the result
        {"TEXT(#DIV/0!,\"0\")", "error\t#DIV/0!"},
        {"TEXT(5,\"[h]0\")", "error\t#VALUE!"},      // a format that does not parse
        {"TEXT(-5,\"[Red]0;[Blue](0)\")", "text\t(5)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(QString::fromUtf8(c.formula)), QString::fromUtf8(c.line)) << c.formula;
}

TEST_F(TextCaseEvaluatorTest, LeavesOtherFormulasToLaterEvaluators)
{
    // Each formula stops the parser at a different point: the function name, the slash where a
    // comma is due, the text after the bracket, a format that is a cell address, and the missing
    // closing bracket.
    for (const char* formula : {"SUM(1,2)", "TEXT(1/3,\"0\")", "TEXT(1,\"0\")&\"x\"", "TEXT(1,A1)", "TEXT(1,\"0\""})
        EXPECT_EQ(Run(QString::fromLatin1(formula)), QStringLiteral("unsupported\tnot supported yet")) << formula;
}

TEST(CaseResultLineTest, EscapesControlCharacters)
{
    TCase c;
    c.Line = 12;
    // Tabs separate the fields and a line break ends the record, so both are written as escapes,
    // and the backslash is doubled to keep them distinct.
    EXPECT_EQ(CaseResultLine(c, TCaseResult::FromText(QStringLiteral("a\tb\nc\\d\re"))),
              QStringLiteral("12\ttext\ta\\tb\\nc\\\\d\\re"));
    TCaseResult n;
    n.Type = TCaseResult::Kind::Number;
    n.Number = 0.1;
    EXPECT_EQ(CaseResultLine(c, n), QStringLiteral("12\tnumber\t0.10000000000000001"));
}
