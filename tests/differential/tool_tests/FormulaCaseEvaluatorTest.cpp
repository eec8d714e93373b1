/*
 * Runs short case files through TFormulaCaseEvaluator and compares the kind and value printed for
 * each case. The fixture puts one fixed data block in front of the cases a test supplies, so the
 * addresses used in the formulas refer to the cells set up in Run. The last test needs no engine
 * and checks only how a result line is written.
 */
#include "FormulaCaseEvaluator.h"

#include "common/base/FormatSettings.h"
#include "common/text/LocaleFormats.h"

#include <gtest/gtest.h>

namespace {

class FormulaCaseEvaluatorTest : public ::testing::Test {
protected:
    // The process-wide settings are fixed to en-US before the first test, as main does, so that
    // results do not depend on the machine.
    static void SetUpTestSuite()
    {
        TFormatSettings us;
        GetUSFormatSettings(us);
        SetGlobalFormatSettings(us);
    }

    // Kind and value of every case of a file with a small data block.
    QStringList Run(const QString& cases)
    {
        // The evaluator knows a loaded file by its address, so file is a member and Run belongs
        // once in each test: a second call would reuse the address and not load the new cases.
        file = TCaseFile::Parse(QStringLiteral("@data\nA1: 2\nA2: 3\nB1: \"x\"\nB2:\nC1: TRUE\nH9: #N/A\n@cases\n") +
                                cases);
        QStringList out;
        for (const TCase& c : file.Cases())
            out << CaseResultLine(c, evaluator.Evaluate(c, file)).section(u'\t', 1);
        return out;
    }

    TCaseFile file;
    TFormulaCaseEvaluator evaluator;
};

} // namespace

TEST_F(FormulaCaseEvaluatorTest, ReadsTheDataBlockAtItsAddresses)
{
    // SUM over A1:C2 is 2 + 3 = 5: the text, the empty cell and the TRUE inside the range add
    // nothing.
    EXPECT_EQ(Run(QStringLiteral("A1*A2\nB1\nB2\nC1\nH9\nSUM(A1:C2)\nIF(C1,A2,A1)\n")),
              (QStringList{"number\t6", "text\tx", "number\t0", "boolean\tTRUE", "error\t#N/A", "number\t5",
                           "number\t3"}));
}

TEST_F(FormulaCaseEvaluatorTest, LeavesFunctionsThatDoNotExistToLaterEvaluators)
{
    // The second formula shows that an unknown call is found inside a known one too.
    const QStringList out = Run(QStringLiteral("NOSUCHFN(1,\"0\")\nSUM(1,NOSUCH(2))\nIF(FALSE,\"NOSUCH(\",A1)\n"));
    EXPECT_EQ(out.at(0), QStringLiteral("unsupported\tNOSUCHFN is not built yet"));
    EXPECT_EQ(out.at(1), QStringLiteral("unsupported\tNOSUCH is not built yet"));
    EXPECT_EQ(out.at(2), QStringLiteral("number\t2")); // a name inside a text is no call
}

TEST_F(FormulaCaseEvaluatorTest, ErrorsOfTheFormulaAreResults)
{
    EXPECT_EQ(Run(QStringLiteral("1/0\nA1+B1\n")), (QStringList{"error\t#DIV/0!", "error\t#VALUE!"}));
}

TEST_F(FormulaCaseEvaluatorTest, NamesInTextsAndSheetNamesAreNoCalls)
{
    for (const QString& out : Run(QStringLiteral("if(A1, Sum (A1:A2), \"MAX(\"\"x\"\")\") + ERROR.TYPE(H9)\n"
                                                 "IF(FALSE,'My(sheet'!A1,A2)\n")))
        EXPECT_FALSE(out.startsWith(QStringLiteral("unsupported"))) << out.toStdString();
}

// TEXT runs through the engine like any other function.
TEST_F(FormulaCaseEvaluatorTest, TextFormatsThroughTheNumberFormatter)
{
    // B2 is listed as empty and G9 is not listed, yet both format as zero. For -5 the second
    // section applies, and its brackets take the place of the minus sign.
    const QStringList out =
        Run(QStringLiteral("TEXT(0.5, \"0%\")\ntext( \"x\" , \"@\" )\nTEXT(\"12.5\",\"0.00\")\nTEXT(B2,\"@\")\n"
                           "TEXT(G9,\"0.0\")\nTEXT(TRUE,\"0\")\nTEXT(H9,\"0\")\nTEXT(#DIV/0!,\"0\")\n"
                           "TEXT(5,\"[h]0\")\nTEXT(-5,\"[Red]0;[Blue](0)\")\n"));
    EXPECT_EQ(out, (QStringList{"text\t50%", "text\tx", "text\t12.50", "text\t0", "text\t0.0", "text\tTRUE",
                                "error\t#N/A", "error\t#DIV/0!", "error\t#VALUE!", "text\t(5)"}));
}

TEST(CaseResultLineTest, EscapesControlCharacters)
{
    TCase c;
    c.Line = 12;
    EXPECT_EQ(CaseResultLine(c, TCaseResult::FromText(QStringLiteral("a\tb\nc\\d\re"))),
              QStringLiteral("12\ttext\ta\\tb\\nc\\\\d\\re"));
    TCaseResult n;
    n.Type = TCaseResult::Kind::Number;
    n.Number = 0.1;
    // Seventeen significant digits are enough to read the same double back.
    EXPECT_EQ(CaseResultLine(c, n), QStringLiteral("12\tnumber\t0.10000000000000001"));
}
