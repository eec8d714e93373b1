/*
 * Checks defined names whose content is a formula, inside a workbook with the formula engine
 * switched on. The fixture reads names from definedName elements, adds them to the workbook's
 * dictionary, then enters cell formulas that use them and looks at the calculated values. Messages
 * about skipped names go through the workbook to LogHost. Text also leaves the name it looked up
 * in found, so tests that read found must call Text first.
 */
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"

#include "support/spreadsheet/TestWorkbook.h"

#include "common/xml/SAXAttribute.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <gtest/gtest.h>

// Defined in DefinedNameTest.cpp, so the two files must be linked into the same test program.
void PrintTo(const QString& text, std::ostream* os);

namespace {

class LogHost : public IssWorkbookHost {
public:
    void WriteLog(int, const QString& text) override { log << text; }
    QStringList log;
};

// A workbook whose names are read from "definedName" elements.
class FormulaNameTest : public ::testing::Test {
protected:
    FormulaNameTest()
    {
        // Called before the first cell is filled. A1 to A4 then hold 1 to 4, the numbers behind
        // the expected results below.
        UseFormulaEngine();
        main = workbook.AddSheet(QStringLiteral("Sheet1"));
        for (int row = 1; row <= 4; ++row)
            SetNumber(main, 1, row, row);
    }

    // Loads through the workbook overload, which reports to the workbook's host instead of to a
    // callback. Returns null for a skipped name.
    std::unique_ptr<TssDefinedName> Read(const QString& name, const QString& text)
    {
        TSAXElement element(QStringLiteral("definedName"));
        element.AddAttribute(new TSAXAttribute(QStringLiteral("name"), name));
        element.SetText(text);
        return TssDefinedName::LoadFromXml(&workbook, element, nullptr);
    }
    void Define(const QString& name, const QString& text)
    {
        auto defined = Read(name, text);
        // A failed assertion leaves Define only; the calling test goes on without the name.
        ASSERT_NE(defined, nullptr) << text.toStdString();
        workbook.DefinedNames().Add(std::move(defined));
    }
    const TssValue* Input(int col, int row, const QString& text)
    {
        bool circular = false;
        main->SetInput(col, row, text, circular);
        return main->GetCalculatedValue(col, row);
    }
    QString Text(const QString& name)
    {
        QString text;
        // The order matters: found is dereferenced only once the lookup has succeeded.
        bool ok = workbook.DefinedNames().TryGetValue(name, found) && found->ToTextInvariant(nullptr, text);
        EXPECT_TRUE(ok);
        return text;
    }

    // Declared before workbook, which receives its address, so the host is built first and
    // destroyed last.
    LogHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* main = nullptr;
    // Set by Text and owned by the workbook's dictionary; valid while that name stays in it.
    TssDefinedName* found = nullptr;
};

TEST_F(FormulaNameTest, FormulaNamesAreComputedAtTheCellAndMakeTheirUsersVolatile)
{
    Define(QStringLiteral("Double"), QStringLiteral("SUM(Sheet1!$A$1:$A$3)*2"));
    Define(QStringLiteral("Top"), QStringLiteral("IF(TRUE,Sheet1!$A$1:$A$2)"));
    EXPECT_EQ(Text(QStringLiteral("Double")), QStringLiteral("SUM(Sheet1!$A$1:$A$3)*2"));
    EXPECT_TRUE(found->IsFormula());
    // SUM(A1:A3) is 1+2+3 = 6, doubled by the name to 12, and the cell adds 1.
    EXPECT_EQ(Input(3, 1, QStringLiteral("=Double+1"))->AsNumber(), 13);
    // The cell's own text mentions no cell, only the name, so being volatile is what gets it
    // recalculated when A1 changes.
    EXPECT_TRUE(main->Cells().Formulas().GetFormula(3, 1)->IsVolatile());
    // A reference result stays a reference for the function reading it.
    EXPECT_EQ(Input(3, 2, QStringLiteral("=SUM(Top)"))->AsNumber(), 3);
    EXPECT_FALSE(main->Cells().Formulas().GetFormula(3, 2)->UsesNameReference());
    bool circular = false;
    main->SetInput(1, 1, QStringLiteral("10"), circular);
    // With A1 at 10 the sum is 15, doubled to 30, plus 1.
    EXPECT_EQ(main->GetCalculatedValue(3, 1)->AsNumber(), 31);
}

TEST_F(FormulaNameTest, NamesReadingThemselvesGiveCircleNotEndlessRecursion)
{
    Define(QStringLiteral("Loop"), QStringLiteral("Loop+1"));
    // Ping is loaded before Pong exists, so an unknown name inside a formula is no reason to skip
    // the definition.
    Define(QStringLiteral("Ping"), QStringLiteral("Pong*2"));
    Define(QStringLiteral("Pong"), QStringLiteral("SUM(Sheet1!$A$1,Ping)"));
    // Covers a name reading itself, two names reading each other from either end, and a loop
    // inside an IF condition. The circular error must pass through operators, SUM and IF to reach
    // the cell.
    for (const char* text : {"=Loop", "=Ping", "=Pong+1", "=IF(Loop>0,1,2)"}) {
        const TssValue* value = Input(5, 1, QString::fromLatin1(text));
        ASSERT_TRUE(value->IsError()) << text;
        EXPECT_EQ(value->GetErrorCode(), errCircle) << text;
    }
}

TEST_F(FormulaNameTest, FormulaNamesFollowRenamesInsertedRowsAndCopies)
{
    Define(QStringLiteral("Double"), QStringLiteral("SUM(Sheet1!$A$2:$A$3)*2"));
    workbook.DefinedNames().RenameSheet(QStringLiteral("Sheet1"), QStringLiteral("Main"));
    EXPECT_EQ(Text(QStringLiteral("Double")), QStringLiteral("SUM(Main!$A$2:$A$3)*2"));
    workbook.SetSheetName(main, QStringLiteral("Main"));
    // The owner is empty because the name belongs to the workbook. Two rows inserted at row 2 move
    // rows 2 and 3 to 4 and 5.
    workbook.DefinedNames().ShiftRows(QString(), QStringLiteral("Main"), 2, ssRect(1, 2, ssMaxCol, 2));
    EXPECT_EQ(Text(QStringLiteral("Double")), QStringLiteral("SUM(Main!$A$4:$A$5)*2"));

    TssSheetRenames renames(CaseInsensitiveStringEqualityComparer());
    renames.Add(QStringLiteral("Main"), QStringLiteral("Exported"));
    QString text;
    // The renames touch this output alone: the copy made below still writes Main.
    EXPECT_TRUE(found->ToTextInvariant(&renames, text));
    EXPECT_EQ(text, QStringLiteral("SUM(Exported!$A$4:$A$5)*2"));

    TssWorkbook other(flEN);
    // The copied formula must be bound to the target workbook, not to its source. Its text keeps
    // the sheet name Main although no such sheet was added to other.
    auto copy = found->CreateCopy(&other);
    ASSERT_TRUE(copy->IsFormula());
    EXPECT_EQ(copy->Formula()->Workbook(), &other);
    copy->ToTextInvariant(nullptr, text);
    EXPECT_EQ(text, QStringLiteral("SUM(Main!$A$4:$A$5)*2"));
}

TEST_F(FormulaNameTest, UnusableNamesAreSkippedWithTheirMessage)
{
    struct Case {
        const char* text;
        const char* message; // empty: no name and nothing logged
    };
    const Case cases[] = {
        {"SUM(", "Zone nommée \"N\" ignorée, formule invalide: SUM("},
        {"SUM(Sheet1!A1:A2)", "Zone nommée \"N\" ignorée, contient au moins une référence relative: SUM(Sheet1!A1:A2)"},
        {"#REF!", "Zone nommée \"N\" ignorée: #REF!"},
        {"'[x]Sheet1'!$A$1", "Zone nommée \"N\" ignorée, référence externe: '[x]Sheet1'!$A$1"},
        {"NOSUCHFUNCTION(1)+", "Zone nommée \"N\" ignorée, formule invalide: NOSUCHFUNCTION(1)+"},
    };
    for (const Case& c : cases) {
        // The host is shared by the cases, so old messages must go before the whole log is
        // compared with exactly one entry.
        host.log.clear();
        EXPECT_EQ(Read(QStringLiteral("N"), QString::fromUtf8(c.text)), nullptr) << c.text;
        EXPECT_EQ(host.log, QStringList{QString::fromUtf8(c.message)}) << c.text;
    }
}

} // namespace
