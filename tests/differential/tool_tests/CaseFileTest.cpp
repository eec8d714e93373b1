/*
 * Checks the reading of case files, from single literals and cell addresses up to a whole file
 * with its data block and cases. The low-level readers take a text and a cursor, so some tests
 * check where the cursor stops as well as what was read. Whole files are given to TCaseFile::Parse
 * as strings, and broken ones must raise ECaseFileError.
 */
#include "CaseFile.h"

#include <gtest/gtest.h>

namespace {

// A refused text fails the test but does not stop it; the caller then goes on with whatever the
// literal holds.
TCaseLiteral Literal(const QString& text, int* end = nullptr)
{
    TCaseLiteral literal;
    int pos = 0;
    EXPECT_TRUE(ReadCaseLiteral(text, pos, literal)) << text.toStdString();
    if (end) *end = pos;
    return literal;
}

} // namespace

TEST(CaseFileTest, ReadsLiterals)
{
    int end = 0;
    // The doubled quote stands for one quote inside the text, and reading stops at the comma,
    // after the six characters of the quoted part.
    TCaseLiteral t = Literal(QStringLiteral("\"a\"\"b\",1"), &end);
    EXPECT_EQ(t.Type, TCaseLiteral::Kind::Text);
    EXPECT_EQ(t.Text, QStringLiteral("a\"b"));
    EXPECT_EQ(end, 6);

    // The last text has a bracket behind the number, as at the end of a call; the reader must stop
    // there and still give 0.0017.
    struct {
        const char* text;
        double value;
    } numbers[] = {{"5", 5}, {"-2.5", -2.5}, {"1E+20", 1e20}, {".5", 0.5}, {"1.7E-3)", 0.0017}};
    for (const auto& n : numbers) {
        TCaseLiteral x = Literal(QString::fromLatin1(n.text));
        EXPECT_EQ(x.Type, TCaseLiteral::Kind::Number) << n.text;
        EXPECT_DOUBLE_EQ(x.Number, n.value) << n.text;
    }
    EXPECT_TRUE(Literal(QStringLiteral("true")).Boolean);
    EXPECT_EQ(Literal(QStringLiteral("FALSE")).Type, TCaseLiteral::Kind::Boolean);
    TCaseLiteral e = Literal(QStringLiteral("#DIV/0!"));
    EXPECT_EQ(e.Type, TCaseLiteral::Kind::Error);
    EXPECT_EQ(e.Text, QStringLiteral("#DIV/0!"));
}

TEST(CaseFileTest, RefusesWhatIsNoLiteral)
{
    // In turn: a quote that is never closed, a word that only begins like TRUE, a cell address, a
    // sign without digits, and no text at all.
    for (const char* text : {"\"open", "TRUEX", "A1", "-", ""}) {
        TCaseLiteral literal;
        int pos = 0;
        EXPECT_FALSE(ReadCaseLiteral(QString::fromLatin1(text), pos, literal)) << text;
    }
}

TEST(CaseFileTest, ReadsCellAddresses)
{
    int pos = 0;
    int col = -1;
    int row = -1;
    // AB is column 1 * 26 + 2 = 28, which is 27 counted from 0, and row 12 becomes 11. The dollar
    // signs are skipped but count in the cursor, which ends on the comma.
    ASSERT_TRUE(ReadCellAddress(QStringLiteral("$AB$12,"), pos, col, row));
    EXPECT_EQ(col, 27);
    EXPECT_EQ(row, 11);
    EXPECT_EQ(pos, 6);
    // In turn: row zero, no column, no row, a letter behind the row, too many column letters, and
    // a row number too large for an int.
    for (const char* text : {"A0", "12", "A", "B2C", "AAAA1", "A99999999999"}) {
        pos = 0;
        EXPECT_FALSE(ReadCellAddress(QString::fromLatin1(text), pos, col, row)) << text;
    }
}

TEST(CaseFileTest, ParsesDataCasesSectionsAndAttributes)
{
    const TCaseFile file = TCaseFile::Parse(QStringLiteral("# comment\r\n"
                                                           "@data\n"
                                                           "B2: \"x\"\n"
                                                           "C3:\n"
                                                           "@cases\n"
                                                           "## First\n"
                                                           "=TEXT(1,\"0\")\n"
                                                           "  known both: why\n"
                                                           "\n"
                                                           "## Second\n"
                                                           "SUM(B2:C3)\n"));
    ASSERT_EQ(file.Cases().size(), 2u);
    EXPECT_EQ(file.Cases()[0].Formula, QStringLiteral("TEXT(1,\"0\")"));
    // Line counts every line of the file from 1, comments and directives included, while Index
    // counts the cases alone and runs on across sections.
    EXPECT_EQ(file.Cases()[0].Line, 7);
    EXPECT_EQ(file.Cases()[0].Index, 1);
    EXPECT_EQ(file.Cases()[0].Section, QStringLiteral("First"));
    EXPECT_EQ(file.Cases()[1].Section, QStringLiteral("Second"));
    EXPECT_EQ(file.Cases()[1].Index, 2);
    ASSERT_NE(file.Cell(1, 1), nullptr);
    EXPECT_EQ(file.Cell(1, 1)->Text, QStringLiteral("x"));
    ASSERT_NE(file.Cell(2, 2), nullptr);
    // C3 is listed with nothing after the colon and is kept as an Empty literal; a cell that is
    // not listed gives a null pointer instead.
    EXPECT_EQ(file.Cell(2, 2)->Type, TCaseLiteral::Kind::Empty);
    EXPECT_EQ(file.Cell(0, 0), nullptr);
    EXPECT_EQ(file.Cells().size(), 2u);
}

TEST(CaseFileTest, ReportsBrokenLinesWithTheirNumber)
{
    const char* broken[] = {
        "@data\nB2 5\n",       // no colon
        "@data\nI1: 5\n",      // outside the data columns
        "@data\nB2: 5\nB2: 6\n", // twice
        "@data\nB2: five\n",   // no literal
        "@table\n",            // unknown directive
    };
    for (const char* text : broken) {
        try {
            TCaseFile::Parse(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const ECaseFileError& e) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // that the message begins with "line ".
            EXPECT_EQ(std::string(e.what()).rfind("line ", 0), 0u) << e.what();
        }
    }
}
