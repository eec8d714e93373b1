/*
 * Checks the text a compiled formula prints: that it repeats what was written, and how separators,
 * language, export state, renames and offsets change it. Texts are compiled to code words and
 * ToText rebuilds them from those, so whatever should survive, even redundant parentheses, has to
 * be present in the code. The last tests go to the limits, with nesting up to ssMaxCodeWords and
 * with code words put together by hand.
 */
#include "FormulaTestSupport.h"

namespace {

class FormulaTextTest : public FormulaFixture {};

TEST_F(FormulaTextTest, PrintsBackAsWritten)
{
    // Small differences must survive: TRUE() stays a call beside the constant TRUE, F(1;) keeps
    // its empty second argument, and _xlfn.NOSUCH keeps the prefix that ISOWEEKNUM loses in the
    // next test.
    const char* const same[] = {
        "=1+2*3",
        "=(1+2)*3",
        "=-2^2",
        "=+A1%",
        "=SUM(A1:B2;3)",
        "=IF(A1>0;1;2)",
        "=F(1;)",
        "=(A1;B1)",
        "=2500+2047+1.5",
        "=\"a\"\"b\"&\"x\"&\"\"",
        "=\"\xE2\x82\xAC\"",
        "=#N/A",
        "=TRUE()+TRUE+FALSE",
        "=A1<>$B$2",
        "=A$1>=$A1",
        "=A1<=B1",
        "=A:A",
        "=3:5",
        "=Data!A1+'My Data'!$B$2:C3",
        "=Total*2",
        "=_xlfn.NOSUCH(1)",
        "=PI()",
        "=SUM(1;SUM(2;3);PI())",
        // Every operator, and parentheses and signs where they change nothing.
        "=1-2/4^2&\"x\"<>\"y\"",
        "=A1<B1",
        "=A1>B1",
        "=A1=B1",
        "=((1))",
        "=-(1+2)%",
        "=(-1)^2",
        "=2^-1",
        "=--1",
        "=-SUM(1)%",
        "=50%%",
        "=+(+1)",
        "=(1+2)*(3-4)/(5)",
        // Calls with none, one, many and omitted arguments.
        "=ABS(1)",
        "=SUM(1;2;3;4;5)",
        "=F(1;;3)",
        "=IF(A1;;2)",
        "=ABS(ABS(-ABS((1))))",
        "=SUM((A1;B1);(1))",
        // References of every kind.
        "=$A:$B+B:$C",
        "=1:$3+$2:2",
        "=Data!A:A+Data!$A$1:B$2",
        "='My Data'!A1:B2",
        "=A1:B2:C3",
        // Texts, errors and names.
        "=\"\"\"\"&\"'\"&\"a;b\"",
        "=#DIV/0!&#VALUE!&#REF!&#NAME?&#NUM!&#CIRCLE!&#PARAM!&#UNKNOWN!&#NOTSUPPORTED!",
        "=Total+Rate*Total",
    };
    for (const char* text : same)
        EXPECT_EQ(RoundTrip(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}

TEST_F(FormulaTextTest, NormalisedForms)
{
    // Layout is not kept: spaces, lower case in function names and references, and a trailing .0
    // are gone after printing. A formula that fails to compile prints the error name instead of
    // its text.
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"=SUM( A1 ; 2 )", "=SUM(A1;2)"},
        {"=_xlfn.ISOWEEKNUM(A1)", "=ISOWEEKNUM(A1)"},
        {"=sum(a1)", "=SUM(A1)"},
        {"=1.0", "=1"},
        {"=1E+20*2", "=1E20*2"},
        {"=#n/a", "=#N/A"},
        {"=1+", "=#SYNTAX!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundTrip(QString::fromUtf8(c.text)), QString::fromUtf8(c.printed)) << c.text;
}

TEST_F(FormulaTextTest, SeparatorsAndEquals)
{
    const auto f = Compile(QStringLiteral("=SUM( A1 ; 2.5 )+(A1;B1)"));
    // Separators belong to the settings, not to the code: compiled with semicolons, the formula
    // prints with commas, in argument lists and unions alike.
    TFormatSettings comma;
    EXPECT_EQ(f->ToText(comma, flEN, nullptr, nullptr, 0, 0, true), QStringLiteral("=SUM(A1,2.5)+(A1,B1)"));
    TFormatSettings european = SemicolonSettings();
    european.DecimalSeparator = u',';
    // The last argument decides whether the equals sign is printed. With a decimal comma the list
    // separator has to differ, or 2,5 would read as two arguments.
    EXPECT_EQ(f->ToText(european, flEN, nullptr, nullptr, 0, 0, false), QStringLiteral("SUM(A1;2,5)+(A1;B1)"));
    TssFormula notCompiled(&workbook);
    EXPECT_EQ(notCompiled.ToText(comma, flFR, nullptr, nullptr, 0, 0, false), GetErrorName(errSyntax, flFR));
}

TEST_F(FormulaTextTest, TranslatesBetweenLanguages)
{
    EXPECT_EQ(Print(*Compile(QStringLiteral("=SOMME(A1)"), flFR)), QStringLiteral("=SUM(A1)"));
    const auto f = Compile(QStringLiteral("=IF(A1;TRUE;#N/A)"));
    EXPECT_EQ(Print(*f, flFR), QStringLiteral("=SI(A1;VRAI;#N/A)"));
    EXPECT_EQ(Print(*f, flDE), QStringLiteral("=WENN(A1;WAHR;#NV)"));

    const char* const formulas[] = {
        "=SUM(A1:B2;3)+AVERAGE(1;2)",
        "=IF(AND(A1>0;NOT(B1));TRUE;FALSE)",
        "=VLOOKUP(A1;Data!A1:C9;2;FALSE)&TEXT(NOW();\"x\")",
        "=IFERROR(1/0;#DIV/0!)+COUNTIF(A:A;\">1\")",
        "=HXMS.SUM(A1)+ROUND(PI();2)",
    };
    for (int language = 1; language < FnctLanguageCount; ++language) {
        const auto lang = TssFnctLanguage(language);
        for (const char* text : formulas) {
            const QString english = QString::fromUtf8(text);
            // Goes round through the other language: English text to code, code to local text,
            // that text to code again, and back to English. The settings stay the same, so a
            // difference comes from function, boolean or error names.
            const QString local = Print(*Compile(english), lang);
            const auto back = Compile(local, lang);
            EXPECT_TRUE(back->IsCompiled()) << GetLanguageCode(lang).toStdString() << " " << local.toStdString();
            EXPECT_EQ(Print(*back), english) << GetLanguageCode(lang).toStdString() << " " << local.toStdString();
        }
    }
}

TEST_F(FormulaTextTest, PrefixWhileExporting)
{
    const auto f = Compile(QStringLiteral("=ISOWEEKNUM(A1)+SUM(1)"));
    EXPECT_EQ(Print(*f), QStringLiteral("=ISOWEEKNUM(A1)+SUM(1)"));
    // The export state lives in the workbook, so the same compiled code prints differently until
    // EndExport. SUM gets no prefix even then.
    workbook.BeginExport();
    EXPECT_EQ(Print(*f), QStringLiteral("=_xlfn.ISOWEEKNUM(A1)+SUM(1)"));
    workbook.EndExport();
    EXPECT_EQ(f->ToTextForWorkbook(), QStringLiteral("=ISOWEEKNUM(A1)+SUM(1)"));
}

TEST_F(FormulaTextTest, RenameMapAndOffsets)
{
    const auto f = Compile(QStringLiteral("=Data!A1+B2+Other!$C$3"));
    TssSheetRenames renames;
    renames.Add(QStringLiteral("Data"), QStringLiteral("My Data"));
    // The map affects this printout only; the formula itself keeps Data, as the next checks show.
    EXPECT_EQ(f->ToText(SemicolonSettings(), flEN, &renames, nullptr, 0, 0, true),
              QStringLiteral("='My Data'!A1+B2+Other!$C$3"));
    // Offsets move relative coordinates only; off the sheet prints #REF!.
    EXPECT_EQ(f->ToText(SemicolonSettings(), flEN, nullptr, nullptr, 2, 1, true),
              QStringLiteral("=Data!B3+C4+Other!$C$3"));
    // Offsets here are rows, then columns, the reverse of OffsetReferences: 2 and 1 turn B2 into
    // C4. With a sheet given only references on it move, so Data!A1 stays.
    EXPECT_EQ(f->ToText(SemicolonSettings(), flEN, nullptr, sheet1, 2, 1, true),
              QStringLiteral("=Data!A1+C4+Other!$C$3"));
    EXPECT_EQ(f->ToText(SemicolonSettings(), flEN, nullptr, nullptr, -1, 0, true),
              QStringLiteral("=#REF!+B1+Other!$C$3"));
}

// Formulas nested as deep as the code's word limit allows compile and print
// back exactly as written (neither the compiler nor the printer recurses).
TEST_F(FormulaTextTest, DeeplyNestedFormulas)
{
    const struct {
        const char* open;
        const char* close;
        int wordsPerLevel;
    } shapes[] = {
        {"ABS(", ")", 2},
        {"(", ")", 1},
        {"-", "", 1},
        {"+", "%", 2},
        {"1+(", ")", 3},
        {"SUM(1;", ";A1)", 4},
        {"-F(\"a\"\"\";;", ")", 5},
    };
    for (const auto& shape : shapes) {
        // One word is left for the innermost 1, and each level costs a fixed number. The SUM shape
        // takes four: function, 1, A1 and call. The shape with F takes five: function, text,
        // omitted argument, call and sign.
        const int depth = (ssMaxCodeWords - 1) / shape.wordsPerLevel;
        const QString text = u'=' + QString::fromUtf8(shape.open).repeated(depth) + u'1' +
                             QString::fromUtf8(shape.close).repeated(depth);
        const auto f = Compile(text);
        ASSERT_TRUE(f->IsCompiled()) << shape.open;
        EXPECT_EQ(f->CodeCount(), 1 + depth * shape.wordsPerLevel) << shape.open;
        const QString printed = Print(*f);
        EXPECT_EQ(printed.size(), text.size()) << shape.open;
        // Compared as a bool so that a failure does not print both very long texts.
        EXPECT_TRUE(printed == text) << shape.open;
    }
}

TEST_F(FormulaTextTest, BrokenCodePrintsSyntaxError)
{
    TssFormula f(&workbook);
    f.Emit(ocFunction, GetFunctionRepository().Find(QStringLiteral("SUM"), flEN)->Id());
    // Claims two arguments where none were emitted.
    f.Emit(ocCall, 2);
    // Emit bypasses the parser, so the flag has to be set by hand; a formula not marked compiled
    // prints the syntax error whatever its code holds.
    f.SetCompiled(true);
    // A call short of arguments gives "=#SYNTAX!" whatever the equals flag says.
    EXPECT_EQ(f.ToText(SemicolonSettings(), flEN, nullptr, nullptr, 0, 0, false), QStringLiteral("=#SYNTAX!"));
    TssFormula two(&workbook);
    two.Emit(ocSmallInt, 1);
    // A second value with no operator to join it to the first leaves two results, where a formula
    // must end with one. Here the equals flag is respected.
    two.Emit(ocSmallInt, 2);
    two.SetCompiled(true);
    EXPECT_EQ(two.ToText(SemicolonSettings(), flEN, nullptr, nullptr, 0, 0, false), QStringLiteral("#SYNTAX!"));
    TssFormula unknownId(&workbook);
    // No function has this id, so #NAME? takes the place of the name, and the call still prints
    // its empty parentheses.
    unknownId.Emit(ocFunction, 2000);
    unknownId.Emit(ocCall, 0);
    unknownId.SetCompiled(true);
    EXPECT_EQ(unknownId.ToText(SemicolonSettings(), flEN, nullptr, nullptr, 0, 0, true), QStringLiteral("=#NAME?()"));
}

} // namespace
