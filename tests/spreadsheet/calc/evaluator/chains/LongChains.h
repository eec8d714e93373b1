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

#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "support/spreadsheet/TestWorkbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace long_chains {

constexpr int kKeyColumn = 7;   // G
constexpr int kLinkColumn = 10; // J

// A link's formula: {n} stands for the row of the link it reads, {N} for the
// table's last row, {r} for its own row, {d} for the step (1: each link reads
// the row below, -1: the row above).
struct TLinkShape {
    std::string name;
    std::string text;
};

// The lines of a file of peers/ split at their first `separator`, as
// (before, after); empty lines, comments ("#") and lines without it are
// passed over.
inline std::vector<std::pair<std::string, std::string>> PeerFileFields(const char* name, const std::string& separator)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::ifstream file(std::string(HX_SOURCE_DIR "/tests/spreadsheet/calc/evaluator/chains/peers/") + name);
    std::string line;
    while (std::getline(file, line)) {
        const size_t at = line.find(separator);
        if (!line.empty() && line[0] != '#' && at != std::string::npos)
            fields.emplace_back(line.substr(0, at), line.substr(at + separator.size()));
    }
    return fields;
}

// The list is shared with the script that has LibreOffice and Gnumeric
// compute the same chains (peers/peer_chains.py).
inline const std::vector<TLinkShape>& LinkShapes()
{
    static const std::vector<TLinkShape> shapes = [] {
        std::vector<TLinkShape> read;
        for (auto& [name, text] : PeerFileFields("shapes.txt", "\t"))
            read.push_back({name, text});
        return read;
    }();
    return shapes;
}

// What LibreOffice and Gnumeric give every link of a chain at the first
// recalculation of its file, as peers/peer_chains.py stored them in
// peers/values.txt: "<rows> <down|up> <peer> <chain>: <runs>", each run "A..B"
// (the integers from A to B), "V*K" (K cells holding V) or "V"; or "not
// computed (why)" or "failed (why)". "known <peer> <chain>: <why>" marks a
// difference of the peer's own, not compared.
inline const std::map<std::string, std::string>& PeerRuns()
{
    static const std::map<std::string, std::string> runs = [] {
        std::map<std::string, std::string> read;
        for (auto& [key, text] : PeerFileFields("values.txt", ": "))
            read[key] = text;
        return read;
    }();
    return runs;
}

// The runs spelled out, one text a link; empty when a run cannot be read.
inline std::vector<std::string> ExpandRuns(const std::string& runs)
{
    std::vector<std::string> values;
    std::istringstream words(runs);
    std::string run;
    while (words >> run) {
        const size_t dots = run.find("..");
        const size_t star = run.rfind('*');
        if (dots != std::string::npos) {
            const long long from = std::stoll(run.substr(0, dots));
            const long long to = std::stoll(run.substr(dots + 2));
            const long long step = to >= from ? 1 : -1;
            for (long long v = from;; v += step) {
                values.push_back(std::to_string(v));
                if (v == to)
                    break;
            }
        } else if (star != std::string::npos && star > 0) {
            values.insert(values.end(), size_t(std::stoll(run.substr(star + 1))), run.substr(0, star));
        } else {
            values.push_back(run);
        }
    }
    return values;
}

// A computed value as the peers' values are written: an integral number
// without a decimal point, an error by its English name.
inline std::string PeerText(const TssValue* value)
{
    if (!value || value->IsEmpty())
        return "empty";
    if (value->IsNumber()) {
        const double v = value->AsNumber();
        if (v == double(static_cast<long long>(v)))
            return std::to_string(static_cast<long long>(v));
        return QString::number(v, 'g', 17).toStdString();
    }
    if (value->IsError())
        return GetErrorName(value->GetErrorCode(), flEN).toStdString();
    return "other";
}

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

    QString LinkText(const std::string& shape, int row) const
    {
        QString text = u'=' + QString::fromStdString(shape);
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

    // Each link holds what `peer` gives it; the first that does not is reported.
    ::testing::AssertionResult LinksAsPeerGives(const std::string& peer, const std::string& chain)
    {
        if (const auto known = PeerRuns().find("known " + peer + ' ' + chain); known != PeerRuns().end()) {
            std::cerr << "note: " << peer << " differs on purpose on \"" << chain << "\": " << known->second << '\n';
            return ::testing::AssertionSuccess();
        }
        const std::string key = std::to_string(m_rows) + (m_step > 0 ? " down " : " up ") + peer + ' ' + chain;
        const auto found = PeerRuns().find(key);
        if (found == PeerRuns().end())
            return ::testing::AssertionFailure() << "no values of \"" << key << "\" in peers/values.txt";
        // A chain the peer did not finish in the time the script gave it
        // (their own recalculation of the longest chains takes hours), or
        // that it failed on, is said, not compared.
        if (found->second.rfind("not computed", 0) == 0 || found->second.rfind("failed", 0) == 0) {
            std::cerr << "note: " << key << " " << found->second << ", not compared\n";
            return ::testing::AssertionSuccess();
        }
        const std::vector<std::string> theirs = ExpandRuns(found->second);
        if (theirs.size() != size_t(m_rows))
            return ::testing::AssertionFailure() << key << ": " << theirs.size() << " values stored for " << m_rows;
        for (int row = 1; row <= m_rows; ++row) {
            const std::string ours = PeerText(sheet->GetCalculatedValue(kLinkColumn, row));
            if (ours != theirs[size_t(row - 1)])
                return ::testing::AssertionFailure()
                       << key << ": J" << row << " = " << ours << ", " << peer << " " << theirs[size_t(row - 1)];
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

// Every shape of link alone, then all of them in turn down one chain, then
// all but HLOOKUP in turn (LibreOffice's approximate HLOOKUP fails on a
// formula key, so only that mixed chain can be compared with it).
inline std::vector<std::vector<TLinkShape>> ChainsOfEveryShape()
{
    std::vector<std::vector<TLinkShape>> chains;
    for (const TLinkShape& shape : LinkShapes())
        chains.push_back({shape});
    chains.push_back(LinkShapes());
    std::vector<TLinkShape> butHlookup;
    for (const TLinkShape& shape : LinkShapes())
        if (shape.name != "HLOOKUP")
            butHlookup.push_back(shape);
    chains.push_back(butHlookup);
    return chains;
}

inline std::string ChainName(const std::vector<TLinkShape>& shapes)
{
    if (shapes.size() == 1)
        return shapes.front().name;
    return shapes.size() == LinkShapes().size() ? "every shape in turn" : "every shape but HLOOKUP in turn";
}

// Computes the chain as a file's first recalculation does, as LibreOffice
// and Gnumeric do, then again after its end was typed anew.
inline void ExpectChainComputes(TChainBook& book, const std::string& chain)
{
    book.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_TRUE(book.LinksFollow(100)) << "first recalculation";
    for (const char* peer : {"libreoffice", "gnumeric"})
        EXPECT_TRUE(book.LinksAsPeerGives(peer, chain));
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
            ExpectChainComputes(book, ChainName(shapes));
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
        ExpectChainComputes(book, "to and fro between sheets");
    }
}

} // namespace long_chains
