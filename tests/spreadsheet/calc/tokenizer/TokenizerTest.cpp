/*
 * Feeds formula texts to TTokenList::Tokenize and compares the tokens, the validity and the text
 * written back with fixed expectations. Describe turns a list into one line of words, so that a
 * table row can state a whole token list as a string; other tests look at the payload of single
 * tokens, at error positions and at queries. A test environment makes the operator table before
 * the first test and drops it after the last. The closing test builds pseudo-random formulas from
 * fragments and checks properties that must hold whatever text comes out.
 */
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "common/base/HxException.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the namespace of its argument, so this one stands in the global
// namespace with QString and not in the unnamed one below. It makes a failed comparison show the
// text itself.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

class OperatorTableEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TOperatorCharTable::Initialize(); }
    void TearDown() override { TOperatorCharTable::Finalize(); }
};
// GoogleTest owns the environment from here on and deletes it, so nothing here may. The
// initializer runs before main, which registers the environment before the tests start.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new OperatorTableEnvironment);

TFormatSettings Settings(QChar decimal = u'.', QChar list = u',')
{
    // Only the two separators that the tests vary are set; the other fields keep what
    // TFormatSettings starts with.
    TFormatSettings s;
    s.DecimalSeparator = decimal;
    s.ListSeparator = list;
    return s;
}

// A compact picture of a token list: one word per token.
QString Describe(const TTokenList& list, const TFormatSettings& settings)
{
    QStringList parts;
    for (const TToken& t : list.Tokens()) {
        switch (t.Kind) {
        case tkInvalid: parts << "bad:" + t.Text; break;
        case tkInteger: parts << "int:" + QString::number(t.IntValue); break;
        // Fifteen digits keep plain notation for the numbers used here: with the default six,
        // 3000000000 would print as 3e+09.
        case tkNumber: parts << "num:" + QString::number(t.NumberValue, 'g', 15); break;
        // The stored text keeps its outer quotes but holds a doubled inner quote once, so "a""b"
        // shows as "a"b".
        case tkString: parts << "str:" + t.Text; break;
        case tkOperator: parts << "op:" + t.ToText(settings); break;
        // Cells and ranges go through ToText because their Text holds just the sheet name; the
        // written form also shows the $ flags and the quoting, as in 'It''s'!B2.
        case tkCell: parts << "cell:" + t.ToText(settings); break;
        case tkRange: parts << "range:" + t.ToText(settings); break;
        case tkName: parts << "name:" + t.Text; break;
        case tkSpace: parts << "space"; break;
        }
    }
    return parts.join(u' ');
}

// Rows that leave out the last two members get a point for decimals and a comma for lists;
// =ROUND(1,5;0) sets a comma and a semicolon instead.
struct TokenCase {
    const char* text;
    const char* tokens;
    bool valid;
    QChar decimal = u'.';
    QChar list = u',';
};

void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.text;
}

class TokenizeTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTable, GivesTokensAndValidity)
{
    const TokenCase& c = GetParam();
    const TFormatSettings s = Settings(c.decimal, c.list);
    TTokenList list;
    list.Tokenize(QString::fromUtf8(c.text), s);
    EXPECT_EQ(Describe(list, s), QString::fromUtf8(c.tokens)) << c.text;
    EXPECT_EQ(list.IsValid(), c.valid) << c.text;
}

// A text without a leading = gives an empty, valid list. Blanks become one space token between A1
// and B1, but none in =1 +A1 or =1 2. A bad token makes the list invalid, and so do unbalanced
// parentheses, although the tokens of =(1 are good by themselves. ZZZZ1 and A1048576 do not read
// as cells and become names. A sheet name made of digits is written quoted, so =2019!A1 gives
// '2019'!A1. In =A:1 the name after the colon is empty and the 1 is bad.
const TokenCase kCases[] = {
    {"=", "", true},
    {"A1", "", true},
    {"", "", true},
    {"=1 2", "int:1 int:2", true},
    {"=1.5 2", "num:1.5 bad:2", false},
    {"=A1 B1", "cell:A1 space cell:B1", true},
    {"=A1  B1", "cell:A1 space cell:B1", true},
    {"=1 +A1", "int:1 op:+ cell:A1", true},
    {"=SUM(A1:B2)", "name:SUM op:( range:A1:B2 op:)", true},
    {"=Sheet1!A1:C3", "range:Sheet1!A1:C3", true},
    {"='It''s'!B2", "cell:'It''s'!B2", true},
    {"='My Sheet'!$A$1", "cell:'My Sheet'!$A$1", true},
    {"=A:C", "range:A:C", true},
    {"=$2:5", "range:$2:5", true},
    {"=2:x", "bad:2: name:x", false},
    {"=B2:A1", "range:A1:B2", true},
    {"=$B2:A$1", "range:A$1:$B2", true},
    {"=Sheet1!#REF!", "name:#REF!", true},
    {"=#¡VALOR!", "name:#¡VALOR!", true},
    {"=#DIV/0!+1", "name:#DIV/0! op:+ int:1", true},
    {"=#N/A", "name:#N/A", true},
    {"=#N/A*2", "name:#N/A op:* int:2", true},
    {"=\"a\"\"b\"", "str:\"a\"b\"", true},
    {"=(1", "op:( int:1", false},
    {"=1)", "int:1 op:)", false},
    {"=\"abc", "bad:\"abc", false},
    {"='Sheet1'A1", "bad:'Sheet1' cell:A1", false},
    {"='Sheet1", "bad:'Sheet1", false},
    {"=ROUND(1,5;0)", "name:ROUND op:( num:1.5 op:; int:0 op:)", true, u',', u';'},
    {"=ROUND(1.5,0)", "name:ROUND op:( num:1.5 op:, int:0 op:)", true},
    {"=ROUND(1.5;0)", "name:ROUND op:( num:1.5 bad:; bad:0 op:)", false},
    {"=1E5+1.5e-3", "num:100000 op:+ num:0.0015", true},
    {"=1E+", "bad:1E+", false},
    {"=1Ex", "bad:1Ex", false},
    {"=.5", "num:0.5", true},
    {"=3000000000", "num:3000000000", true},
    {"=A1<>B1", "cell:A1 op:<> cell:B1", true},
    {"=A1<=1", "cell:A1 op:<= int:1", true},
    {"=A1>=1", "cell:A1 op:>= int:1", true},
    {"=A1<1", "cell:A1 op:< int:1", true},
    {"=10%", "int:10 op:%", true},
    {"=\"a\"&\"b\"", "str:\"a\" op:& str:\"b\"", true},
    {"=A1 1", "cell:A1 space int:1", true},
    {"=(1)2", "op:( int:1 op:) bad:2", false},
    {"=NETWORKDAYS.INTL(A1)", "name:NETWORKDAYS.INTL op:( cell:A1 op:)", true},
    {"=Total", "name:Total", true},
    {"=Sheet1!Total", "name:Sheet1!Total", true},
    {"='My Sheet'!Total", "name:'My Sheet'!Total", true},
    {"=A1:Total", "cell:A1 op:: name:Total", true},
    {"=A:1", "name:A op:: name: bad:1", false},
    {"=Sheet1!2:3", "range:Sheet1!2:3", true},
    {"=2019!A1", "cell:'2019'!A1", true},
    {"=A1~", "cell:A1 bad:~", false},
    {"=ZZZZ1", "name:ZZZZ1", true},
    {"=A1048576", "name:A1048576", true},
    {"= 1", "int:1", true},
    {"=\t1", "int:1", true},
    // Texts that are not the characters as typed: a doubled quote kept once,
    // "e" kept as "E", around the parts of ranges.
    {"='It''s'!A1:B2", "range:'It''s'!A1:B2", true},
    {"='It''s'!A:B+'It''s'!2:3", "range:'It''s'!A:B op:+ range:'It''s'!2:3", true},
    {"='It''s'!A1:Total", "cell:'It''s'!A1 op:: name:Total", true},
    {"='It''s'!Total", "name:'It''s'!Total", true},
    {"=\"a\"\"\"\"b\"&\"\"\"\"", "str:\"a\"\"b\" op:& str:\"\"\"", true},
    {"=1e+", "bad:1E+", false},
    {"=1.5e", "bad:1.5E", false},
    {"=2e3x", "num:2000 name:x", true},
};

// Each row becomes a test of its own, so one failing formula does not hide the others.
INSTANTIATE_TEST_SUITE_P(Texts, TokenizeTable, ::testing::ValuesIn(kCases));

TEST(TokenizerPayload, CellAndRangeCarryFlagsAndSheet)
{
    TTokenList list;
    list.Tokenize(QStringLiteral("=Sheet1!$B2:A$1+$C$3"), Settings());
    ASSERT_EQ(list.Count(), 3);
    const TToken& range = list.GetItem(0);
    EXPECT_EQ(range.Kind, tkRange);
    EXPECT_EQ(range.Text, QStringLiteral("Sheet1"));
    // The corners come out sorted: $B2:A$1 is kept as columns 1 to 2 and rows 1 to 2. The flags,
    // in the order left, top, right, bottom, go with their coordinates: A relative, $1 absolute,
    // $B absolute, 2 relative.
    EXPECT_EQ(range.Range, ssRect(1, 1, 2, 2));
    // Corners swap their columns only: the row flags stay where they were.
    EXPECT_EQ(range.Flags, (TssRefFlags{0, 1, 1, 0}));
    const TToken& cell = list.GetItem(2);
    EXPECT_EQ(cell.Kind, tkCell);
    EXPECT_EQ(cell.Point, ssPoint(3, 3));
    EXPECT_EQ(cell.ColAbsolute, 1);
    EXPECT_EQ(cell.RowAbsolute, 1);
    // No sheet was typed for this cell, so Sheet1 from the range before it must not carry over.
    EXPECT_TRUE(cell.Text.isEmpty());
}

TEST(TokenizerPayload, WholeColumnsAndRowsAreAbsoluteOnTheOtherAxis)
{
    TTokenList list;
    list.Tokenize(QStringLiteral("=A:C"), Settings());
    ASSERT_EQ(list.Count(), 1);
    // A whole column covers rows 1 to ssMaxRow. The two rows that were not typed count as
    // absolute, the typed columns A and C as relative.
    EXPECT_EQ(list.GetItem(0).Range, ssRect(1, 1, 3, ssMaxRow));
    EXPECT_EQ(list.GetItem(0).Flags, (TssRefFlags{0, 1, 0, 1}));
    list.Tokenize(QStringLiteral("=$2:5"), Settings());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0).Range, ssRect(1, 2, ssMaxCol, 5));
    // For whole rows the untyped columns are the absolute ones; of the typed rows, $2 is absolute
    // and 5 relative.
    EXPECT_EQ(list.GetItem(0).Flags, (TssRefFlags{1, 1, 1, 0}));
}

TEST(TokenizerPayload, QuotedSheetNameKeepsOneQuote)
{
    TTokenList list;
    list.Tokenize(QStringLiteral("='It''s'!B2"), Settings());
    ASSERT_EQ(list.Count(), 1);
    // The token holds the plain sheet name; the outer quotes and the doubling belong to the
    // written formula and come back in ToText.
    EXPECT_EQ(list.GetItem(0).Text, QStringLiteral("It's"));
    EXPECT_TRUE(list.HasSheetQualifiedReferences());
    list.Tokenize(QStringLiteral("=B2+Sheet1!Total"), Settings());
    // Neither a cell without a sheet nor a name with one counts, and the true from the formula
    // before must not stay.
    EXPECT_FALSE(list.HasSheetQualifiedReferences());
}

TEST(TokenizerText, RebuildsTheFormulaWithTheSettings)
{
    const TFormatSettings semicolon = Settings(u',', u';');
    TTokenList list;
    list.Tokenize(QStringLiteral("=ROUND(1,5;0)&\"say \"\"hi\"\"\""), semicolon);
    ASSERT_TRUE(list.IsValid());
    // The number is kept as the value 1.5 and the semicolon as an operator, not as typed
    // characters, so the settings given to ToText decide both signs. Quotes inside the literal are
    // doubled again on writing.
    EXPECT_EQ(list.ToText(semicolon, false), QStringLiteral("=ROUND(1,5;0)&\"say \"\"hi\"\"\""));
    // The same tokens written for a comma-list locale.
    EXPECT_EQ(list.ToText(Settings(), false), QStringLiteral("=ROUND(1.5,0)&\"say \"\"hi\"\"\""));
}

TEST(TokenizerText, ErrorPositionPointsAtTheFirstInvalidToken)
{
    EXPECT_EQ(FormulaErrorPosition(Settings(), QStringLiteral("=SUM(A1)")), -1);
    // "=1+" rebuilt, the invalid "~" at position 4.
    EXPECT_EQ(FormulaErrorPosition(Settings(), QStringLiteral("=1+~2")), 4);
    // Only the parenthesis count is wrong: the position lies past the text.
    EXPECT_EQ(FormulaErrorPosition(Settings(), QStringLiteral("=(1")), 4);
    // Positions count from 1 with the = included: A1 takes 2 and 3, the plus 4, and the unclosed
    // string starts at 5.
    EXPECT_EQ(FormulaErrorPosition(Settings(), QStringLiteral("=A1+\"x")), 5);
}

TEST(TokenizerQueries, SignedConstantsAndSingleStrings)
{
    // One leading sign is allowed and may be left out: -5, +1.5 and 5 are signed constants, --5
    // and *5 are not. A string counts when it is the whole formula, and an empty list is neither.
    struct Case {
        const char* text;
        bool signedConstant;
        bool singleString;
    } cases[] = {
        {"=-5", true, false},      {"=+1.5", true, false},   {"=5", true, false},
        {"=--5", false, false},    {"=*5", false, false},    {"=A1", false, false},
        {"=\"a\"", false, true},   {"=\"a\"&\"b\"", false, false}, {"=", false, false},
    };
    for (const Case& c : cases) {
        TTokenList list;
        list.Tokenize(QString::fromUtf8(c.text), Settings());
        EXPECT_EQ(list.IsSignedConstant(), c.signedConstant) << c.text;
        EXPECT_EQ(list.IsSingleString(), c.singleString) << c.text;
    }
    TTokenList list;
    list.Tokenize(QStringLiteral("=\"a\"\"b\""), Settings());
    // The result is the value of the literal: outer quotes gone, the doubled quote read as one.
    EXPECT_EQ(list.GetSingleString(), QStringLiteral("a\"b"));
    list.Tokenize(QStringLiteral("=1"), Settings());
    // The list must be a single string before this call, which asserts otherwise. Items count from
    // 0, so index 1 is already out of range for one token.
    EXPECT_THROW(list.GetSingleString(), EAssertionFailed);
    EXPECT_THROW(list.GetItem(1), EArgumentOutOfRangeException);
}

TEST(TokenizerQueries, TokenAccessors)
{
    TTokenList list;
    list.Tokenize(QStringLiteral("=IF(\"x\",1)"), Settings());
    ASSERT_EQ(list.Count(), 6);
    EXPECT_TRUE(list.GetItem(0).IsName());
    EXPECT_EQ(list.GetItem(1).GetOperator(), topOpenParenthesis);
    // Asking a token that is no operator is allowed and gives topNone.
    EXPECT_EQ(list.GetItem(0).GetOperator(), topNone);
    EXPECT_TRUE(list.GetItem(2).IsString());
    EXPECT_EQ(list.GetItem(2).GetUnquotedText(), QStringLiteral("x"));
    EXPECT_EQ(list.GetItem(3).GetOperator(), topListSeparator);
    EXPECT_TRUE(list.GetItem(4).IsInteger());
}

// A list keeps the storage of its token texts for the next texts it reads;
// texts taken from it before must keep their own values.
TEST(TokenizerRobustness, TakenTextsSurviveTheListsReuse)
{
    const TFormatSettings settings = Settings();
    TTokenList list;
    list.Tokenize(QStringLiteral("=SUMPRODUCT(Data!A1,\"long literal\")"), settings);
    ASSERT_EQ(list.Count(), 6);
    // QString copies share one buffer until a side writes, so these three would change if the list
    // wrote its next texts into that buffer without detaching.
    const QString name = list.GetItem(0).Text;
    const QString sheet = list.GetItem(2).Text;
    const QString literal = list.GetItem(4).Text;
    list.Tokenize(QStringLiteral("=IF(B2,\"x\")"), settings);
    EXPECT_EQ(Describe(list, settings), QStringLiteral("name:IF op:( cell:B2 op:, str:\"x\" op:)"));
    // Item 2 was the cell with the sheet Data in the first formula and is B2 without a sheet now,
    // so a left-over text would show here.
    EXPECT_TRUE(list.GetItem(2).Text.isEmpty());
    EXPECT_EQ(name, QStringLiteral("SUMPRODUCT"));
    EXPECT_EQ(sheet, QStringLiteral("Data"));
    EXPECT_EQ(literal, QStringLiteral("\"long literal\""));
}

TEST(TokenizerRobustness, RetokenizingClearsTheOldState)
{
    TTokenList list;
    // Two parentheses stay open; if that count were carried over, the plain =1 below would be
    // invalid too.
    list.Tokenize(QStringLiteral("=(("), Settings());
    EXPECT_FALSE(list.IsValid());
    list.Tokenize(QStringLiteral("=1"), Settings());
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(list.Count(), 1);
}

} // namespace

namespace {

// Texts cut from a small alphabet of formula pieces: whatever they hold, the
// tokenizer ends, an error position lies inside the rebuilt text, and a valid
// list writes a text that reads back as the same list (unless blanks that
// separated two tokens were dropped, or a quoted sheet name was empty).
TEST(TokenizerRobustness, ArbitraryTextsNeverBreakIt)
{
    const QStringList pieces = {"A1", "$B$2", ":", "!", "'", "''", "\"", "\"\"", "(", ")", ",", ";", ".", "1", "E",
                                "#", "N/A", "¡", "?", " ", "\t", "Sheet1", "$", "+", "-", "<", ">", "=", "%", "&",
                                "SUM", "2:3", "C:D", "€", "_x", "\u00DF"};
    const TFormatSettings settings = Settings();
    uint32_t seed = 12345;
    // A generator written out here gives the same texts on every platform. Unsigned arithmetic
    // wraps by definition, and the shift takes higher bits because the low bits of such a
    // generator repeat after short periods.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text = QStringLiteral("=");
        const int count = int(next() % 8) + 1;
        for (int i = 0; i < count; ++i) text += pieces[int(next() % uint32_t(pieces.size()))];
        TTokenList list;
        list.Tokenize(text, settings);
        const int position = FormulaErrorPosition(settings, text);
        const bool lossy = text.contains(u' ') || text.contains(u'\t') || text.contains(QStringLiteral("''"));
        if (list.IsValid()) {
            EXPECT_EQ(position, -1) << text.toStdString();
            // The error position was still checked for these texts; just the round trip is left
            // out.
            if (lossy) continue;
            const QString rebuilt = list.ToText(settings, false);
            TTokenList again;
            again.Tokenize(rebuilt, settings);
            EXPECT_TRUE(again.IsValid()) << text.toStdString() << " -> " << rebuilt.toStdString();
            // Written texts are compared, so writing must settle after one pass even where it
            // changes what was typed, as B2:A1 becomes A1:B2.
            EXPECT_EQ(again.ToText(settings, false), rebuilt) << text.toStdString();
        } else {
            // Position 1 is the = itself, so an error starts at 2 or later. The upper bound leaves
            // room for one past the end: =(1 has three characters and gives 4.
            EXPECT_GE(position, 2) << text.toStdString();
            EXPECT_LE(position, list.ToText(settings, false).size() + 1) << text.toStdString();
        }
    }
}

} // namespace
