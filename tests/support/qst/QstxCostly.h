#pragma once
// Archives that are large in what they hold rather than hostile in form:
// many formulas, lines answered into a pattern, long texts. The memory a
// loaded document costs is weighed against the bytes of its unpacked parts,
// which PartBytes gives.

#include "QstxBuilder.h"

#include <QByteArray>

namespace QstxCostly {

// The letters of a 1-based column (1 = A, 27 = AA).
inline QByteArray ColumnName(int col)
{
    QByteArray name;
    for (; col > 0; col = (col - 1) / 26)
        name.prepend(char('A' + (col - 1) % 26));
    return name;
}

// A formula cell of `col` in row `row` that reads the row's first cells, as a
// line of a questionnaire computes from its answers.
inline QByteArray FormulaCell(int col, int row)
{
    const QByteArray r = QByteArray::number(row);
    return "<c c=\"" + QByteArray::number(col) + "\"><f>IF(A" + r + "=\"\",0,LEN(A" + r + "))+B" + r + "*" +
           QByteArray::number(col) + "</f></c>";
}

// A row of `components` component cells then `formulas` formula cells.
inline QByteArray ModelRow(int row, int components, int formulas)
{
    QByteArray cells = "<row r=\"" + QByteArray::number(row) + "\">";
    for (int c = 1; c <= components; ++c)
        cells += "<c c=\"" + QByteArray::number(c) + "\" q=\"" + QByteArray::number(c - 1) + "\"/>";
    for (int c = components + 1; c <= components + formulas; ++c)
        cells += FormulaCell(c, row);
    return cells + "</row>";
}

inline QByteArray Components(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += "<c t=\"e\" h=\"C" + QByteArray::number(i) + "\"/>";
    return "<components><components>" + list + "</components></components>";
}

// A pattern whose model row holds `components` component cells and
// `formulas` formulas, grown by `lines` answered lines (each component's
// column answered on every line).
inline QstxBuilder AnsweredLines(int lines, int components = 2, int formulas = 98)
{
    QstxBuilder archive;
    archive.Parts["components.xml"] = Components(components);
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows>" + ModelRow(3, components, formulas) + "</rows></sheet>";
    archive.Parts["containers.xml"] = "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:" +
                                      ColumnName(components + formulas) +
                                      "3\" addline=\"1\"/></patterns></containers>";
    QByteArray answers = "<answers>";
    for (int c = 0; c < components; ++c) {
        answers += "<c i=\"" + QByteArray::number(c) + "\">";
        for (int i = 0; i < lines; ++i)
            answers += "<r><v t=\"3\">L" + QByteArray::number(i) + "</v></r>";
        answers += "</c>";
    }
    archive.Extra.push_back({"answers/Lines.xml", answers + "</answers>"});
    return archive;
}

// A pattern of one model row of `formulas` formulas whose initial range
// holds `items` items.
inline QstxBuilder PatternOfFormulas(int items = 10000, int formulas = 100)
{
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows>" + ModelRow(3, 0, formulas) + "</rows></sheet>";
    const QByteArray last = ColumnName(formulas);
    archive.Parts["containers.xml"] = "<containers><patterns><p s=\"0\" name=\"Items\" range=\"A3:" + last +
                                      "3\" irange=\"A3:" + last + QByteArray::number(items + 2) +
                                      "\"/></patterns></containers>";
    return archive;
}

// `rows` rows of `perRow` formulas each, written out cell by cell.
inline QstxBuilder ManyFormulas(int rows = 10000, int perRow = 100)
{
    QstxBuilder archive;
    QByteArray sheet = "<sheet><rows>";
    for (int r = 1; r <= rows; ++r)
        sheet += ModelRow(r, 0, perRow);
    archive.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    return archive;
}

// A grid of `rows` x `cols` formulas filled down, each the cell above plus
// one (the first row ones): one relative formula written out cell by cell.
inline QstxBuilder FilledGrid(int rows = 100000, int cols = 10)
{
    QstxBuilder archive;
    QByteArray sheet = "<sheet><rows>";
    for (int r = 1; r <= rows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 1; c <= cols; ++c) {
            const QByteArray formula = r == 1 ? QByteArray("1") : ColumnName(c) + QByteArray::number(r - 1) + "+1";
            sheet += "<c c=\"" + QByteArray::number(c) + "\"><f>" + formula + "</f></c>";
        }
        sheet += "</row>";
    }
    archive.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    return archive;
}

// `size` letters drawn at random (the same each time): a text that packs
// as real texts do, where one letter repeated would read as a bomb.
inline QByteArray Letters(int size, uint32_t seed)
{
    QByteArray letters(size, Qt::Uninitialized);
    for (char& c : letters) {
        seed = seed * 1664525u + 1013904223u;
        c = char('a' + (seed >> 24) % 26);
    }
    return letters;
}

// `count` text cells of `size` characters each, down column A.
inline QstxBuilder LongTexts(int count, int size)
{
    QstxBuilder archive;
    QByteArray sheet = "<sheet><rows>";
    for (int r = 1; r <= count; ++r)
        sheet += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v t=\"3\">" + Letters(size, uint32_t(r)) +
                 "</v></c></row>";
    archive.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    return archive;
}

// The bytes of the archive's parts once unpacked.
inline qint64 PartBytes(const QstxBuilder& archive)
{
    qint64 bytes = 0;
    for (const QByteArray& part : archive.Parts)
        bytes += part.size();
    for (const QstxEntry& extra : archive.Extra)
        bytes += extra.Data.size();
    return bytes;
}

} // namespace QstxCostly
