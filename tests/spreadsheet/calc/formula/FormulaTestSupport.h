/*
 * Sets up what formula tests share: process-wide tables and stub functions, a workbook with one
 * sheet, and helpers that compile, print and describe formulas. FormulaEnvironment brings the
 * global state up and takes it down again. FormulaFixture gives each test its own workbook;
 * Compile turns text into a TssFormula and Print turns its code back into text, so RoundTrip
 * exercises both directions. DescribeCode shows the code words in between.
 */
#pragma once
// A headless workbook with stub functions, and a compact text of a
// formula's code words so that tables can state expected code.

#include "support/functions/StubFamilies.h"

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <memory>

// The repository is process-wide: the stubs go in before its first use.
class FormulaEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        TOperatorCharTable::Initialize();
        InstallStubFamilies();
        GetFunctionRepository();
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the repository is freed while the stub families are still
        // installed.
        FreeFunctionRepository();
        UninstallFamilies();
        TOperatorCharTable::Finalize();
    }
};

inline TFormatSettings SemicolonSettings()
{
    TFormatSettings settings;
    settings.ListSeparator = u';';
    return settings;
}

// One mnemonic per word: "7" small integer, "N2.5" number, "S..." string,
// "C." char, "F:SUM" function, "Call2", "Ref:A1", "Range:A1:B2", operators.
inline QString DescribeCode(const TssFormula& f)
{
    // Indexed by opcode, so an entry's position must match the opcode's number; an opcode inserted
    // in the middle shifts the names after it. Opcodes with a case of their own below do not use
    // their entry.
    static const char* const ops[] = {"", "", "\"\"", "", "", "", "", "Miss", "", "", "", "",
                                      "+", "-", "neg", "*", "/", "^", "&", "=", "<", ">",
                                      "<>", ">=", "<=", "()", "%", "pos", "", ":", "", "union"};
    QStringList words;
    for (int p = 0; p < f.CodeCount(); ++p) {
        const TssCodeWord w = f.Code()[size_t(p)];
        const int x = ReadOperand(f.Code().data(), p);
        switch (CodeOpcode(w)) {
        // For texts and numbers the operand is an index into the formula's pools, not the value; a
        // small integer or a character is its own operand.
        case ocString: words << u'S' + f.Strings()[size_t(x)]; break;
        case ocNumber: words << u'N' + QString::number(f.Numbers()[size_t(x)]); break;
        case ocChar: words << u'C' + QString(QChar(char16_t(x))); break;
        case ocBoolean: words << QStringLiteral("B%1").arg(x); break;
        case ocSmallInt: words << QString::number(x); break;
        case ocError: words << QStringLiteral("E%1").arg(x); break;
        // Requires an id the repository knows, as the lookup result is dereferenced at once.
        case ocFunction: words << QStringLiteral("F:") + GetFunctionRepository().GetById(x)->GetName(flEN); break;
        case ocCall: words << QStringLiteral("Call%1").arg(x); break;
        case ocCellRef: {
            const TSheetDependency r = f.SheetRef(x);
            words << QStringLiteral("Ref:") + SheetPointRefToStr(r.SheetName, r.Range.TopLeft, r.Flags.Col1, r.Flags.Row1);
            break;
        }
        case ocRangeRef: {
            const TSheetDependency r = f.SheetRef(x);
            words << QStringLiteral("Range:") + SheetRangeRefToStr(r.SheetName, r.Range, r.Flags);
            break;
        }
        case ocUnknownFunction: words << QStringLiteral("U:") + f.Strings()[size_t(x)]; break;
        case ocName: words << QStringLiteral("Name:") + f.Strings()[size_t(x)]; break;
        default: words << QString::fromLatin1(ops[CodeOpcode(w)]); break;
        }
    }
    return words.join(u' ');
}

class FormulaFixture : public ::testing::Test {
protected:
    // Gives the formula an origin, Sheet1!A1 unless told otherwise, so that references without a
    // sheet name have a sheet to lie on. A text that does not parse still returns a formula;
    // callers check IsCompiled or the printed result.
    std::unique_ptr<TssFormula> Compile(const QString& text, TssFnctLanguage language = flEN,
                                        const TFormatSettings& settings = SemicolonSettings(), TssSheet* sheet = nullptr,
                                        int col = 1, int row = 1)
    {
        auto f = std::make_unique<TssFormula>(&workbook, sheet ? sheet : sheet1, ssPoint(col, row));
        f->Parse(text, settings, language);
        return f;
    }
    QString Print(const TssFormula& f, TssFnctLanguage language = flEN,
                  const TFormatSettings& settings = SemicolonSettings())
    {
        return f.ToText(settings, language, nullptr, nullptr, 0, 0, true);
    }
    // Compiled in English with ";" and printed back the same way.
    QString RoundTrip(const QString& text) { return Print(*Compile(text)); }

    TssWorkbook workbook{flEN};
    // Initialised from workbook, so it must stay declared after it.
    TssSheet* sheet1 = workbook.AddSheet(QStringLiteral("Sheet1"));
};
