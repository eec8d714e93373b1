/*
 * Checks how formula text becomes postfix code words, and what a compiled formula keeps beside
 * them: pools of numbers, strings and references, jump lists for IF, flags and limit errors. A
 * test typically hands a text to the fixture's Compile and compares DescribeCode's listing or the
 * formula's accessors with the expected result; a few call Parse, the token-list Compile or
 * MakeCodeWord directly. A refused formula must end up not compiled and without code, yet the same
 * object must accept a later Parse. The token stack is tested by itself at the end.
 */
#include "FormulaTestSupport.h"

#include "spreadsheet/calc/formula/TokenStack.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"

namespace {

// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS sets
// environments up. GoogleTest owns and deletes the object; the pointer exists only to have the
// call made.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FormulaEnvironment);

// The expected code is in DescribeCode's notation: operands come before their operator, a
// function's word (F: known, U: unknown) before its arguments, and CallN after them with the
// argument count. Bare digits are integers held in the word itself, N a pooled number, C a single
// character held in the word, S a pooled string.
struct CodeCase {
    const char* text;
    const char* code;   // nullptr: must not compile
};

class CompilerTest : public FormulaFixture {};

TEST_F(CompilerTest, CodeWordsOfFormulas)
{
    const CodeCase cases[] = {
        {"=1+2*3", "1 2 3 * +"},
        {"=SUM(A1:B2;3)", "F:SUM Range:A1:B2 3 Call2"},
        {"=IF(A1>0;1;2)", "F:IF Ref:A1 0 > 1 2 Call3"},
        {"=F(1;)", "U:F 1 Miss Call2"},
        {"=F(;1)", nullptr},
        {"=(A1;B1)", "Ref:A1 Ref:B1 union ()"},
        {"=2500", "N2500"},
        {"=2047", "2047"},
        {"=1.0", "N1"},
        {"=\"\"", "\"\""},
        {"=\"x\"", "Cx"},
        {"=\"\xC3\xA9\"", "C\xC3\xA9"},
        {"=\"\xE2\x82\xAC\"", "S\xE2\x82\xAC"},
        {"=\"a\"\"b\"", "Sa\"b"},
        {"=_xlfn.ISOWEEKNUM(A1)", "F:ISOWEEKNUM Ref:A1 Call1"},
        {"=_xlfn.NOSUCH(1)", "U:_xlfn.NOSUCH 1 Call1"},
        {"=#FOO!", nullptr},
        {"=#N/A", "E3"},
        {"=TRUE()", "F:TRUE Call0"},
        {"=TRUE", "B1"},
        {"=false", "B0"},
        {"=-2^2", "2 neg 2 ^"},
        {"=2^3^2", "2 3 ^ 2 ^"},
        {"=2^50%", "2 50 % ^"},
        {"=8/4*2", "8 4 / 2 *"},
        {"=8*4/2", "8 4 2 / *"},
        {"=1-2-3", "1 2 - 3 -"},
        {"=1&2=3", "1 2 & 3 ="},
        {"=1*-2", "1 2 neg *"},
        {"=+A1", "Ref:A1 pos"},
        {"=5%", "5 %"},
        {"=(1+2)*3", "1 2 + () 3 *"},
        {"=PI()", "F:PI Call0"},
        {"=SUM (1)", "F:SUM 1 Call1"},
        {"=X (1)", "U:X 1 Call1"},
        {"=SUM(1 ; 2)", "F:SUM 1 2 Call2"},
        {"=A1 B1", nullptr},
        {"=SUM(1;SUM(2;3);PI())", "F:SUM 1 F:SUM 2 3 Call2 F:PI Call0 Call3"},
        {"=A1:B2", "Range:A1:B2"},
        {"=A1<>$B$2", "Ref:A1 Ref:$B$2 <>"},
        {"=Data!A1+'My Data'!B2", "Ref:Data!A1 Ref:'My Data'!B2 +"},
        {"=Total*2", "Name:Total 2 *"},
        {"=1+", nullptr},
        {"=(1", nullptr},
        {"=1)", nullptr},
        {"=SUM(1", nullptr},
        {"=%", nullptr},
        {"=", nullptr},
        {"1+2", nullptr},
    };
    for (const CodeCase& c : cases) {
        const auto f = Compile(QString::fromUtf8(c.text));
        EXPECT_EQ(f->IsCompiled(), c.code != nullptr) << c.text;
        // A text that does not compile must also leave the code and all pools empty, so that
        // nothing of a half-finished compilation remains.
        if (c.code)
            EXPECT_EQ(DescribeCode(*f), QString::fromUtf8(c.code)) << c.text;
        else
            EXPECT_TRUE(f->Code().empty() && f->Numbers().empty() && f->Strings().empty() && f->SheetRefCount() == 0)
                << c.text;
    }
}

TEST_F(CompilerTest, IfJumpLists)
{
    auto f = Compile(QStringLiteral("=IF(A1>0;1;2)"));
    ASSERT_NE(f->JumpLists(), nullptr);
    ASSERT_EQ(f->JumpLists()->size(), 1u);
    // The list holds the position of the IF word, the last word of each argument but the last, and
    // the call word. Here the words are 0 IF, 1 A1, 2 the number 0, 3 >, 4 and 5 the branches, 6
    // the call, which gives 0, 3, 4, 6. FindJumpList takes the position of the IF word, hence
    // nothing at 1.
    EXPECT_EQ(f->JumpLists()->front(), (TssJumpList{0, 3, 4, 6}));
    ASSERT_NE(f->FindJumpList(0), nullptr);
    EXPECT_EQ(f->FindJumpList(1), nullptr);

    f = Compile(QStringLiteral("=SUM(1;IF(A1;2))"));
    ASSERT_NE(f->JumpLists(), nullptr);
    ASSERT_EQ(f->JumpLists()->size(), 1u);
    // Positions count from the start of the whole formula, not of the IF: SUM and 1 take words 0
    // and 1, so IF is at 2, its condition ends at 3 and its call is at 5.
    EXPECT_EQ(f->JumpLists()->front(), (TssJumpList{2, 3, 5}));

    // Nested IFs each keep their own list; other calls keep none.
    f = Compile(QStringLiteral("=IF(A1;IF(B1;1;2);3)"));
    ASSERT_NE(f->JumpLists(), nullptr);
    EXPECT_EQ(f->JumpLists()->size(), 2u);
    EXPECT_EQ(Compile(QStringLiteral("=SUM(1;2)"))->JumpLists(), nullptr);
}

TEST_F(CompilerTest, PoolsShareEqualEntries)
{
    auto f = Compile(QStringLiteral("=\"ab\"&\"ab\"&\"AB\"&2.5+2.5+A1+A1+$A$1"));
    ASSERT_TRUE(f->IsCompiled());
    // Strings are shared by exact text, so "ab" and "AB" stay apart. References are shared only
    // when their absolute marks agree too: A1 twice is one entry, $A$1 another.
    EXPECT_EQ(f->Strings().size(), 2u);
    EXPECT_EQ(f->Numbers().size(), 1u);
    EXPECT_EQ(f->SheetRefCount(), 2);
}

TEST_F(CompilerTest, Flags)
{
    EXPECT_TRUE(Compile(QStringLiteral("=NOW()+1"))->IsVolatile());
    EXPECT_FALSE(Compile(QStringLiteral("=SUM(1)"))->IsVolatile());
    EXPECT_TRUE(Compile(QStringLiteral("=SUBTOTAL(9;A1:A3)"))->UsesSubtotal());
    auto f = Compile(QStringLiteral("=HXMS.SUM(A1)"));
    EXPECT_TRUE(f->UsesOwnFunctions());
    EXPECT_TRUE(f->UsesAliasFunctions());
    EXPECT_FALSE(Compile(QStringLiteral("=OMBHASH(A1)"))->UsesAliasFunctions());

    auto name = TssDefinedName::Create();
    name->SetName(QStringLiteral("Total"));
    TSheetDependency ref;
    ref.InitCell(QString(), ssPoint(2, 2), true, true);
    name->SetReference(ref);
    workbook.DefinedNames().Add(std::move(name));
    EXPECT_TRUE(Compile(QStringLiteral("=Total*2"))->UsesNameReference());
    EXPECT_FALSE(Compile(QStringLiteral("=Other*2"))->UsesNameReference());
    // Without an origin no name is looked up.
    TssFormula free(&workbook);
    free.Parse(QStringLiteral("=Total*2"), SemicolonSettings(), flEN);
    EXPECT_TRUE(free.IsCompiled());
    EXPECT_FALSE(free.UsesNameReference());
}

TEST_F(CompilerTest, OtherLanguagesAndSeparators)
{
    // The format settings decide the separators, the language argument the words; the resulting
    // code depends on neither. The default settings separate arguments by commas.
    TFormatSettings comma;
    auto f = Compile(QStringLiteral("=SUM(A1,2.5)"), flEN, comma);
    EXPECT_EQ(DescribeCode(*f), QStringLiteral("F:SUM Ref:A1 N2.5 Call2"));
    TFormatSettings french = SemicolonSettings();
    // With a decimal comma, "2,5" must be read as the one number 2.5 while the semicolon still
    // separates arguments, so the call counts three.
    french.DecimalSeparator = u',';
    f = Compile(QStringLiteral("=SOMME(A1;2,5;VRAI)"), flFR, french);
    EXPECT_EQ(DescribeCode(*f), QStringLiteral("F:SUM Ref:A1 N2.5 B1 Call3"));
    f = Compile(QStringLiteral("=SUMME(A1)"), flDE);
    EXPECT_EQ(DescribeCode(*f), QStringLiteral("F:SUM Ref:A1 Call1"));
    // The same word in English is no known function there.
    f = Compile(QStringLiteral("=SOMME(A1)"), flEN);
    EXPECT_EQ(DescribeCode(*f), QStringLiteral("U:SOMME Ref:A1 Call1"));
}

TEST_F(CompilerTest, LimitsRefuseTheFormula)
{
    QString manyNumbers = QStringLiteral("=0.5");
    // The bound is inclusive: with the leading 0.5 this makes ssMaxPoolSize + 1 numbers, one too
    // many. They must all differ, since equal ones would share an entry, and have a fraction,
    // since small integers bypass the pool.
    for (int i = 1; i <= ssMaxPoolSize; ++i)
        manyNumbers += QStringLiteral("+%1.5").arg(i);
    auto f = Compile(manyNumbers);
    EXPECT_FALSE(f->IsCompiled());
    EXPECT_TRUE(f->Code().empty());
    EXPECT_TRUE(f->LimitError().contains(QStringLiteral("numbers"))) << f->LimitError().toStdString();

    QString fits = QStringLiteral("=0.5");
    for (int i = 1; i < ssMaxPoolSize; ++i)
        fits += QStringLiteral("+%1.5").arg(i);
    f = Compile(fits);
    EXPECT_TRUE(f->IsCompiled());
    EXPECT_EQ(int(f->Numbers().size()), ssMaxPoolSize);
    EXPECT_TRUE(f->LimitError().isEmpty());

    QString longText = QStringLiteral("=1");
    // The first 1 takes one word and each "+1" two, so 16383 additions give 1 + 2 * 16383 = 32767
    // words, exactly the limit. This works only while ssMaxCodeWords is odd.
    for (int i = 0; i < ssMaxCodeWords / 2; ++i)
        longText += QStringLiteral("+1");
    f = Compile(longText);
    EXPECT_TRUE(f->IsCompiled());
    EXPECT_EQ(f->CodeCount(), ssMaxCodeWords);
    f = Compile(longText + QStringLiteral("+1"));
    EXPECT_FALSE(f->IsCompiled());
    EXPECT_TRUE(f->LimitError().contains(QStringLiteral("32767"))) << f->LimitError().toStdString();

    QString manyArguments = QStringLiteral("=SUM(1");
    // Together with the leading 1 this is ssMaxExtendedOperand + 1 arguments, one more than a
    // call's operand can count.
    for (int i = 0; i < ssMaxExtendedOperand; ++i)
        manyArguments += QStringLiteral(";1");
    f = Compile(manyArguments + u')');
    EXPECT_FALSE(f->IsCompiled());
    EXPECT_TRUE(f->LimitError().contains(QStringLiteral("arguments"))) << f->LimitError().toStdString();

    // A refused formula compiles again once it fits.
    f->Parse(QStringLiteral("=1"), SemicolonSettings(), flEN);
    EXPECT_TRUE(f->IsCompiled());
    EXPECT_TRUE(f->LimitError().isEmpty());
}

// A multi-sheet call expanded over a large multi-tab group: one reference
// per sheet, thousands of them, beyond what 11 bits count. Their operands
// go to a word of their own; the text and the code come back whole.
TEST_F(CompilerTest, ReferencesAndArgumentsBeyondElevenBits)
{
    // The range adds one argument to the count, so the first case already makes a call of
    // ssExtendedOperand arguments, while the others carry the reference count across that value
    // too.
    for (const int count : {ssExtendedOperand - 1, ssExtendedOperand, ssExtendedOperand + 1, 4096}) {
        SCOPED_TRACE(count);
        QString text = QStringLiteral("=SUM(");
        QStringList expected{QStringLiteral("F:SUM")};
        for (int i = 1; i <= count; ++i) {
            text += QStringLiteral("A%1;").arg(i);
            expected << QStringLiteral("Ref:A%1").arg(i);
        }
        text += QStringLiteral("B1:B2)");
        expected << QStringLiteral("Range:B1:B2") << QStringLiteral("Call%1").arg(count + 1);
        auto f = Compile(text);
        ASSERT_TRUE(f->IsCompiled()) << f->LimitError().toStdString();
        EXPECT_EQ(f->SheetRefCount(), count + 1);
        EXPECT_EQ(DescribeCode(*f), expected.join(u' '));
        EXPECT_EQ(Print(*f), text);
        // No word that holds an operand reads as a name, a function or a call.
        for (const TssCodeWord word : f->Code())
            if (CodeOpcode(word) >= ocFunction)
                EXPECT_TRUE(CodeOpcode(word) == ocFunction || CodeOpcode(word) == ocCellRef ||
                            CodeOpcode(word) == ocRangeRef || CodeOpcode(word) == ocCall);
    }
    // The references stay bounded.
    QString tooMany = QStringLiteral("=SUM(A1");
    // Starts at 2 because A1 is already in the text; every row differs, so the pool would need
    // ssMaxReferencePoolSize + 1 entries.
    for (int i = 2; i <= ssMaxReferencePoolSize + 1; ++i)
        tooMany += QStringLiteral(";A%1").arg(i);
    auto f = Compile(tooMany + u')');
    EXPECT_FALSE(f->IsCompiled());
    EXPECT_TRUE(f->LimitError().contains(QStringLiteral("references"))) << f->LimitError().toStdString();
}

TEST_F(CompilerTest, CodeWordLayout)
{
    // The opcode sits above the 11 operand bits. An operand of 2047 fills them all without
    // touching the opcode; 2048 would spill into it, so it is refused, as is a negative one.
    EXPECT_EQ(MakeCodeWord(ocFunction, 5), TssCodeWord((8 << 11) | 5));
    EXPECT_EQ(CodeOpcode(MakeCodeWord(ocUnion, 2047)), ocUnion);
    EXPECT_EQ(CodeOperand(MakeCodeWord(ocUnion, 2047)), 2047);
    EXPECT_THROW(MakeCodeWord(ocSmallInt, 2048), EAssertionFailed);
    EXPECT_THROW(MakeCodeWord(ocSmallInt, -1), EAssertionFailed);
    EXPECT_THROW(TssFormula(nullptr), EAssertionFailed);
}

TEST_F(CompilerTest, InvalidInputLeavesFormulaNotCompiled)
{
    auto f = Compile(QStringLiteral("=1+2"));
    ASSERT_TRUE(f->IsCompiled());
    // Starting from a compiled formula shows that a failed compilation also drops the earlier
    // result.
    f->Compile(nullptr, flEN);
    EXPECT_FALSE(f->IsCompiled());
    TTokenList tokens;
    tokens.Tokenize(QStringLiteral("=1+2"), SemicolonSettings());
    // The tokens come from a text that compiles, so only the cleared mark can be the reason for
    // the refusal.
    tokens.SetValid(false);
    f->Compile(&tokens, flEN);
    EXPECT_FALSE(f->IsCompiled());
    EXPECT_TRUE(f->Code().empty());
    f->Parse(QStringLiteral("=1+@"), SemicolonSettings(), flEN);
    EXPECT_FALSE(f->IsCompiled());
}

TEST_F(CompilerTest, ResetClearsEverything)
{
    // Chosen to fill each store that Reset must empty: NOW sets a flag, IF makes a jump list, and
    // "ab", 2.5 and A1 each enter a pool.
    auto f = Compile(QStringLiteral("=IF(NOW();\"ab\";2.5)+A1"));
    f->SetCalcState(ssCalcPending);
    f->SetExpandedFormula(Compile(QStringLiteral("=1"), flEN).get());
    ASSERT_NE(f->ExpandedFormula(), nullptr);
    f->Reset();
    EXPECT_FALSE(f->IsCompiled());
    EXPECT_EQ(f->Flags(), 0);
    EXPECT_EQ(f->CodeCount(), 0);
    EXPECT_TRUE(f->Numbers().empty() && f->Strings().empty() && f->SheetRefCount() == 0);
    EXPECT_EQ(f->JumpLists(), nullptr);
    EXPECT_EQ(f->ExpandedFormula(), nullptr);
    EXPECT_EQ(f->CalcState(), ssCalcUpToDate);
}

TEST(TokenStackTest, PopAndPeek)
{
    TTokenStack stack;
    const TToken a = TToken::MakeInteger(1);
    const TToken b = TToken::MakeOperator(topPlus);
    stack.Push(&a);
    stack.Push(&b);
    // Comparing addresses shows that the stack keeps pointers to the pushed tokens, not copies;
    // they must outlive their stay on it. Peek counts down from the top.
    EXPECT_EQ(&stack.Peek(0), &b);
    EXPECT_EQ(&stack.Peek(1), &a);
    // Peeking past the bottom yields an invalid token, whereas popping past it throws.
    EXPECT_EQ(stack.Peek(2).Kind, tkInvalid);
    try {
        stack.Pop(3);
        FAIL() << "popping past the bottom";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TTokenStack.Pop"));
    }
    // Succeeds only because the refused Pop(3) removed nothing: both tokens are still there.
    stack.Pop(2);
    EXPECT_EQ(stack.Count(), 0);
}

} // namespace
