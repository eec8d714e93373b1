/*
 * Gives the object tests their common setup: each test gets a new workbook, with Sheet1 and Data,
 * wired to a host that it can fill and inspect. Tests put values in through the column-and-row
 * helpers, build cells, ranges and formulas from text, and preset named lists in the host before a
 * data source asks for them.
 */
#pragma once
// A headless workbook with two sheets for the cell-object tests, a host that
// keeps the log and answers named lists, and small helpers.

#include "support/spreadsheet/TestWorkbook.h"

#include "common/lang/LanguageManager.h"
#include "spreadsheet/calc/formula/ssFormula.h"

#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/references/RefText.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

// gtest picks this overload when it prints a failed comparison, so the message shows the text
// itself. It is inline because several test files include this header.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

class ObjectsHost : public IssWorkbookHost, public IssHostFunctions {
public:
    IssHostFunctions* Functions() override { return this; }
    void WriteLog(int level, const QString& text) override { log << QString::number(level) + u' ' + text; }
    TSheetDependency NamedList(TssSheet*, const QString& name) override
    {
        // An unknown name gives a default dependency, which data sources treat as having no items.
        const auto it = lists.find(name);
        return it != lists.end() ? it->second : TSheetDependency();
    }
    QStringList log;
    std::map<QString, TSheetDependency> lists;
};

class ObjectsTest : public ::testing::Test {
protected:
    ObjectsTest()
    {
        UseFormulaEngine();
        UseLanguage(lgEnglish);
        sheet = workbook.AddSheet(QStringLiteral("Sheet1"));
        data = workbook.AddSheet(QStringLiteral("Data"));
    }

    void SetText(TssSheet* s, int col, int row, const QString& text)
    {
        s->Cells().Values().SetValue(col, row, TssValue::CreateString(text));
    }
    // Values down column `col` from row 1.
    void Column(TssSheet* s, int col, const QStringList& texts)
    {
        // List indexes start at 0 and sheet rows at 1.
        for (int i = 0; i < texts.size(); ++i)
            SetText(s, col, i + 1, texts[i]);
    }
    TssCell Cell(int col, int row) { return TssCell(sheet, col, row); }
    // A formula of the workbook without origin, as cell objects hold them.
    TssFormula* Formula(const QString& text)
    {
        // The caller receives a bare pointer and has to pass it on to an owner, as the tests do
        // with CreateFormula.
        auto* formula = new TssFormula(&workbook);
        formula->Parse(text, workbook.FormatSettings(), flEN);
        return formula;
    }
    static void UseLanguage(unsigned char language)
    {
        // The manager is shared by the whole process, so it is created once and later tests merely
        // set the language again.
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(language);
    }
    // A cell formula stored and computed.
    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }

    // Must stay declared before the workbook, which keeps its address: members are built in this
    // order and destroyed in reverse, so the host outlives the workbook.
    ObjectsHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* sheet = nullptr;
    TssSheet* data = nullptr;
};

inline TssRect Range(const QString& text, TssRefFlags* flags = nullptr)
{
    QString sheetName;
    TssRect range;
    TssRefFlags f;
    // Throwing on a bad range makes a typing error in a test show up at once instead of as an
    // empty range. A sheet name in the text is parsed but not returned.
    if (!ParseSheetRangeRef(text, sheetName, range, f))
        throw Exception(QStringLiteral("bad range ") + text);
    if (flags)
        *flags = f;
    return range;
}
