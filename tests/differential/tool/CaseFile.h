#pragma once
// A differential case file: a data block of literal cell values and a list of
// formula cases written in English with "," between arguments, as they are
// stored in an XLSX file.
//
//   # comment                 ignored
//   ## Heading                starts a section of cases
//   @data                     the following lines are cells: "B2: <literal>"
//   @cases                    the following lines are formulas, one a line
//     <indented line>         an attribute of the case above (read by the driver)
//
// Literals: numbers, "texts" (doubled quotes inside), TRUE, FALSE, error names
// such as #N/A, or nothing for an empty cell.
//
// In the workbook the driver writes, data cells keep their addresses (columns
// A to H) and case n (in file order, from 1) is the formula of cell J<n>, so
// an evaluator that places formulas in cells uses the same positions.

#include <QString>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

struct TCaseLiteral {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind Type = Kind::Empty;
    double Number = 0;
    QString Text; // text, or the error name
    bool Boolean = false;
};

constexpr int LastDataColumn = 7; // H, zero-based
constexpr int CaseColumn = 9;     // J

struct TCase {
    int Line = 0;  // one-based line of the formula in the file: the case's id
    int Index = 0; // one-based position among the cases: its row
    QString Section;
    QString Formula; // without a leading "="
};

class ECaseFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCaseFile {
public:
    // Raises ECaseFileError with the line number for a malformed line.
    static TCaseFile Parse(const QString& text);
    static TCaseFile Load(const QString& path);

    const std::vector<TCase>& Cases() const { return m_cases; }
    // The literal of a data cell; null for a cell the data block leaves out.
    const TCaseLiteral* Cell(int col, int row) const;
    // Every data cell, keyed by (row, column), both zero-based.
    const std::map<std::pair<int, int>, TCaseLiteral>& Cells() const { return m_cells; }

private:
    void ParseDataLine(const QString& line, int lineNo);

    std::vector<TCase> m_cases;
    std::map<std::pair<int, int>, TCaseLiteral> m_cells; // (row, col), zero-based
};

// Reads one literal at `pos` of `text` and advances `pos`; false when there is
// none there.
bool ReadCaseLiteral(const QString& text, int& pos, TCaseLiteral& literal);
// Reads a cell address such as "B12" (zero-based column and row).
bool ReadCellAddress(const QString& text, int& pos, int& col, int& row);
