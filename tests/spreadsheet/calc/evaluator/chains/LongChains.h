#pragma once
// Chains of formulas typed inside their own table, long enough that
// evaluating each link inside the evaluation of the one that reads it would
// exhaust the program's stack many times over. Column G holds the keys
// (G<r> = r), column J the links: each reads the next link's cell through one
// of the ways a formula reaches a cell (a lookup of its key, a criteria
// function, INDEX and MATCH, a reference made at run time, a range, a name,
// another sheet), and adds 1; the chain ends at a plain number. LibreOffice
// and Gnumeric give each link the end's number plus its distance from the
// end, as the chains below are checked.

#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "support/spreadsheet/TestWorkbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace long_chains {

constexpr int kKeyColumn = 7;   // G
constexpr int kLinkColumn = 10; // J

// A link's formula: {n} stands for the row of the link it reads, {N} for the
// table's last row, {r} for its own row, {d} for the step (1: each link reads
// the row below, -1: the row above).
struct TLinkShape {
    const char* name;
    const char* text;
};

inline const TLinkShape kLinkShapes[] = {
    {"cell", "J{n}+1"},
    {"VLOOKUP", "VLOOKUP(G{n},G$1:J${N},4,FALSE)+1"},
    {"LOOKUP", "LOOKUP({n},G$1:G${N},J$1:J${N})+1"},
    {"INDEX", "INDEX(J$1:J${N},{n})+1"},
    {"INDEX and MATCH", "INDEX(J$1:J${N},MATCH(G{n},G$1:G${N},0))+1"},
    {"OFFSET", "OFFSET(J{r},{d},0)+1"},
    {"INDIRECT", "INDIRECT(\"J\"&(ROW()+({d})))+1"},
    {"SUMIF", "SUMIF(G$1:G${N},{n},J$1:J${N})+1"},
    {"SUMIFS", "SUMIFS(J$1:J${N},G$1:G${N},G{n})+1"},
    {"AVERAGEIF", "AVERAGEIF(G$1:G${N},G{n},J$1:J${N})+1"},
    {"a range beside", "MAX(J{n}:K{n})+1"},
    {"a name of the table", "VLOOKUP(G{n},LinkTable,4,FALSE)+1"},
    {"a name of the links", "INDEX(Links,{n})+1"},
};

// A workbook holding one chain, its formulas stored without recalculation
// (as a file's loading leaves them) on "Sheet1"; "Other" serves chains that
// go across sheets.
class TChainBook {
public:
    // `rows` links and keys, rows 1 to `rows`; `step` 1 or -1.
    TChainBook(int rows, int step) : m_rows(rows), m_step(step)
    {
        UseFormulaEngine();
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = wb.AddSheet(QStringLiteral("Sheet1"));
        other = wb.AddSheet(QStringLiteral("Other"));
        AddName(QStringLiteral("LinkTable"), kKeyColumn, kLinkColumn);
        AddName(QStringLiteral("Links"), kLinkColumn, kLinkColumn);
        for (int row = 1; row <= rows; ++row)
            SetNumber(sheet, kKeyColumn, row, row);
        SetNumber(sheet, kLinkColumn, EndRow(), 100);
    }
    // Freeing the sheets must not look formulas up in an index whose names are gone.
    ~TChainBook() { wb.SetDependencyManager(nullptr); }
    TChainBook(const TChainBook&) = delete;
    TChainBook& operator=(const TChainBook&) = delete;

    int EndRow() const { return m_step > 0 ? m_rows : 1; }

    // Every link of `sheet` but the end, the shapes taken in turn row by row.
    void PutLinks(const std::vector<TLinkShape>& shapes)
    {
        for (int row = 1; row <= m_rows; ++row)
            if (row != EndRow())
                Put(sheet, row, LinkText(shapes[size_t(row) % shapes.size()].text, row));
    }

    // The chain goes to and fro between the sheets: each link of "Sheet1"
    // reads the cell beside it on "Other", which looks the next link up in
    // the table of "Sheet1".
    void PutLinksAcrossSheets()
    {
        for (int row = 1; row <= m_rows; ++row) {
            if (row == EndRow())
                continue;
            Put(sheet, row, QStringLiteral("=Other!J%1+1").arg(row));
            Put(other, row, LinkText("VLOOKUP(Sheet1!G{n},Sheet1!G$1:J${N},4,FALSE)", row));
        }
    }

    QString LinkText(const char* shape, int row) const
    {
        QString text = u'=' + QString::fromLatin1(shape);
        text.replace(QStringLiteral("{n}"), QString::number(row + m_step));
        text.replace(QStringLiteral("{N}"), QString::number(m_rows));
        text.replace(QStringLiteral("{r}"), QString::number(row));
        text.replace(QStringLiteral("{d}"), QString::number(m_step));
        return text;
    }

    // The end of the chain typed anew, as a user would: its dependents follow.
    void TypeEnd(double end)
    {
        bool circular = false;
        sheet->SetInput(kLinkColumn, EndRow(), QString::number(end), circular);
    }

    // Each link holds the end's number plus its distance from the end; the
    // first that does not is reported.
    ::testing::AssertionResult LinksFollow(double end)
    {
        for (int row = 1; row <= m_rows; ++row) {
            const TssValue* value = sheet->GetCalculatedValue(kLinkColumn, row);
            const double expected = end + std::abs(row - EndRow());
            if (!value->IsNumber())
                return ::testing::AssertionFailure()
                       << "J" << row << " holds no number (error " << int(value->GetErrorCode()) << ")";
            if (value->AsNumber() != expected)
                return ::testing::AssertionFailure()
                       << "J" << row << " = " << value->AsNumber() << ", expected " << expected;
        }
        return ::testing::AssertionSuccess();
    }

    // Whether a formula of either sheet is left marked as waiting.
    bool AnyFormulaLeftWaiting() const
    {
        for (TssSheet* s : {sheet, other})
            for (int row = 1; row <= m_rows; ++row)
                if (const TssFormula* f = s->Cells().Formulas().GetFormula(kLinkColumn, row))
                    if (f->WaitingOnPrecedents() || f->Suspended())
                        return true;
        return false;
    }

    void Put(TssSheet* on, int row, const QString& text)
    {
        TssFormula* f = CompileCellFormula(on, kLinkColumn, row, text);
        on->Cells().Formulas().SetFormula(kLinkColumn, row, f);
        if (!f->IsCompiled())
            throw Exception(QStringLiteral("not compiled: ") + text);
    }

    TssWorkbook wb{flEN};
    TssSheet* sheet = nullptr;
    TssSheet* other = nullptr;

private:
    void AddName(const QString& name, int firstCol, int lastCol)
    {
        auto defined = TssDefinedName::Create();
        defined->SetName(name);
        TSheetDependency range;
        TssRect rect;
        rect.TopLeft = ssPoint(firstCol, 1);
        rect.BottomRight = ssPoint(lastCol, m_rows);
        range.InitRange(QStringLiteral("Sheet1"), rect, AbsoluteRefFlags);
        defined->SetReference(range);
        wb.DefinedNames().Add(std::move(defined));
    }

    int m_rows;
    int m_step;
};

// Every shape of link alone, then all of them in turn down one chain.
inline std::vector<std::vector<TLinkShape>> ChainsOfEveryShape()
{
    std::vector<std::vector<TLinkShape>> chains;
    for (const TLinkShape& shape : kLinkShapes)
        chains.push_back({shape});
    chains.emplace_back(std::begin(kLinkShapes), std::end(kLinkShapes));
    return chains;
}

inline std::string ChainName(const std::vector<TLinkShape>& shapes)
{
    return shapes.size() == 1 ? shapes.front().name : "every shape in turn";
}

// Computes the chain as a file's first recalculation does, then again after
// its end was typed anew.
inline void ExpectChainComputes(TChainBook& book)
{
    book.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_TRUE(book.LinksFollow(100)) << "first recalculation";
    book.TypeEnd(200);
    EXPECT_TRUE(book.LinksFollow(200)) << "after the end was typed";
    EXPECT_FALSE(book.AnyFormulaLeftWaiting());
}

// Every shape, down and up the sheet, `rows` links long.
inline void ExpectEveryShapeComputes(int rows)
{
    for (const std::vector<TLinkShape>& shapes : ChainsOfEveryShape()) {
        for (int step : {1, -1}) {
            SCOPED_TRACE(ChainName(shapes) + (step > 0 ? ", each link reading the row below" : ", the row above"));
            TChainBook book(rows, step);
            book.PutLinks(shapes);
            ExpectChainComputes(book);
        }
    }
}

// To and fro between the sheets, down and up, `rows` links long.
inline void ExpectChainsAcrossSheetsCompute(int rows)
{
    for (int step : {1, -1}) {
        SCOPED_TRACE(step);
        TChainBook book(rows, step);
        book.PutLinksAcrossSheets();
        ExpectChainComputes(book);
    }
}

} // namespace long_chains
