/*
 * Builds a workbook in code through small cell helpers and hands its sheet to a report link.
 * Values go straight into the sheet's value storage, and formats go through styled cells that the
 * fixture keeps. A control is split in two: a cell info on the sheet gives its editor kind, and
 * the host double, asked by column and row, gives its captions and state. The two table builders
 * work on the fixture's one sheet, and where they set the same edge twice the order of the calls
 * matters.
 */
#pragma once
// Workbooks for the printing tests, the fixture program and the benchmark,
// built in code: texts and numbers, fonts, fills, borders, merged areas,
// conditional-format bars and icons, and a host that answers the in-cell
// controls.

#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/cells/ssStyledCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/print/ssPrintingLink.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>

// Answers the controls of the cells it was told about; a cell can be made to throw.
class TPrintHostDouble : public IssWorkbookHost, public IssCellContentHost {
public:
    // The double is both interfaces at once, so the workbook's questions about cell content end up
    // at the same Controls map.
    IssCellContentHost* CellContent() override { return this; }
    struct TControl {
        TssEditorKind Kind = TssEditorKind::Text;
        QStringList Captions;
        int Selected = -1;
        int Columns = 1;
        bool Checked = false;
        bool Throws = false;
    };
    // Keyed by column and row without the sheet, so cells at the same position on two sheets would
    // share an answer.
    std::map<std::pair<int, int>, TControl> Controls;

    // Null for a cell that was not told about. The pointer leads into the map and stays good when
    // other cells are added.
    const TControl* Find(int col, int row) const
    {
        auto it = Controls.find({col, row});
        return it == Controls.end() ? nullptr : &it->second;
    }
    // The one answer that honours Throws; ButtonText and CheckText reply for such a cell as usual.
    std::optional<TssListItems> ListItems(TssSheet*, const TssPoint& cell) override
    {
        const TControl* c = Find(cell.GetCol(), cell.GetRow());
        if (!c)
            return std::nullopt;
        if (c->Throws)
            throw Exception(QStringLiteral("the answers are not loaded"));
        return TssListItems{c->Selected, c->Captions};
    }
    std::optional<TssButtonText> ButtonText(TssSheet*, const TssPoint& cell) override
    {
        const TControl* c = Find(cell.GetCol(), cell.GetRow());
        // The second number is the count of captions: "Yes" and "No" in two columns give 2 and 2.
        return c ? std::optional(TssButtonText{c->Columns, int(c->Captions.size())}) : std::nullopt;
    }
    std::optional<TssCheckText> CheckText(TssSheet*, const TssPoint& cell) override
    {
        const TControl* c = Find(cell.GetCol(), cell.GetRow());
        // value(0) gives an empty string when the control has no captions, where indexing would be
        // out of range.
        return c ? std::optional(TssCheckText{c->Checked, c->Captions.value(0)}) : std::nullopt;
    }
    // Does not look at Controls: known or unknown, a cell gets the same fixed values.
    std::optional<TssScrollValues> ScrollValues(TssSheet*, const TssPoint&) override
    {
        return TssScrollValues{30, 100, 0, false};
    }
};

// Changes only the editor kind and inherits the other answers; captions and state stay with the
// host, so copies need to carry nothing but the kind.
class TControlCellInfo : public PlainCellInfo {
public:
    explicit TControlCellInfo(TssEditorKind kind) : m_kind(kind) {}
    TssEditorKind GetEditorKind() const override { return m_kind; }
    TssCustomCellInfo* Clone(bool) const override { return new TControlCellInfo(m_kind); }

private:
    TssEditorKind m_kind;
};

class TPrintFixture {
public:
    TPrintFixture() : workbook(flEN, &host)
    {
        // The workbook member already exists here; the engine's tables are set up before the first
        // sheet is added.
        UseFormulaEngine();
        sheet = workbook.AddSheet(QStringLiteral("Sheet1"));
    }

    void Text(int col, int row, const QString& text)
    {
        // Stored as a string value and not parsed as input, so a text such as "12" does not become
        // a number.
        sheet->Cells().Values().SetValue(col, row, TssValue::CreateString(text));
    }
    void Number(int col, int row, double x) { SetNumber(sheet, col, row, x); }
    // Makes a new styled cell on each call, even for a cell styled before, and keeps it in m_cells
    // so that the style handed back does not lose its owner.
    TssCellStyle* Style(int col, int row)
    {
        m_cells.push_back(std::make_unique<TssStyledCell>(sheet, col, row));
        return m_cells.back()->GetStyle();
    }
    void Edge(int col, int row, TssEdgeBorder edge, uint8_t lineStyle, TssColor color = ssAutoColor)
    {
        Style(col, row)->SetEdge(edge, lineStyle, color);
    }
    void Box(int col, int row, uint8_t lineStyle, TssColor color = ssAutoColor)
    {
        for (TssEdgeBorder e : {eLeft, eTop, eRight, eBottom})
            Edge(col, row, e, lineStyle, color);
    }
    void Fill(int col, int row, uint8_t pattern, TssColor background, TssColor patternColor = ssAutoColor)
    {
        Style(col, row)->GetBrush()->SetBrush(pattern, background, patternColor);
    }
    // Size is narrowed to 8 bits and rotation to 16, so a size above 127 does not fit.
    void Font(int col, int row, const QString& face, int size, uint8_t style = 0, int rotation = 0,
              TssColor color = ssAutoColor)
    {
        Style(col, row)->GetFont()->SetFont(face, int8_t(size), style, ssDefaultCharset, int16_t(rotation), color);
    }
    void Merge(int left, int top, int right, int bottom)
    {
        // The bounds are inclusive, and a merge is recorded twice: once as an area, once as a flag
        // on each cell. Merge(2, 3, 4, 5) flags nine cells.
        sheet->Cells().MergedCells().Add(ssRect(left, top, right, bottom));
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                Style(c, r)->SetMerged(true);
    }
    void NumberFormat(int col, int row, const QString& format)
    {
        TssCell(sheet, col, row).SetNumberFormat(workbook.NumberFormatter().RegisterFormat(format));
    }
    // A blue data bar from 0 to `high` over the range.
    void DataBar(const TssRect& range, double high)
    {
        auto format = std::make_unique<TssMFC>(sheet);
        format->Ranges().Add(range);
        // The table takes the format over, which leaves `format` null; from here on the rule is
        // built through `added`.
        TssMFC* added = sheet->MFCTable().Add(std::move(format));
        auto* bar = added->AddRule<TssMFCRuleDataBar>();
        bar->Low().Kind = mvNum;
        bar->Low().Number = 0;
        bar->High().Kind = mvNum;
        bar->High().Number = high;
        bar->FillColor = 0xC07000;
        // Comes last, once the range and the rule's bounds and colour are set, so the storage is
        // rebuilt from a finished rule.
        sheet->MFCTable().RebuildRuleStorage();
    }
    // Three arrows by thirds of the range's values.
    void Arrows(const TssRect& range)
    {
        auto format = std::make_unique<TssMFC>(sheet);
        format->Ranges().Add(range);
        TssMFC* added = sheet->MFCTable().Add(std::move(format));
        auto* icons = added->AddRule<TssMFCRuleIconSet>();
        icons->IconSet = 0;
        // One threshold for each arrow, in rising order: the bands start at 0, 33 and 67 percent.
        icons->AddThreshold(mvPercent, 0);
        icons->AddThreshold(mvPercent, 33);
        icons->AddThreshold(mvPercent, 67);
        sheet->MFCTable().RebuildRuleStorage();
    }
    void Control(int col, int row, TPrintHostDouble::TControl control)
    {
        // Kind has to be read before `control` is moved into the host's map below. A second call
        // for the same cell replaces the host's answer.
        auto info = new TControlCellInfo(control.Kind);
        TssCell(sheet, col, row).SetCellInfo(info);
        host.Controls[{col, row}] = std::move(control);
    }

    // A link on the sheet, the way the questionnaire's printing makes one.
    TdxGridSheetReportLink* AddLink(TdxComponentPrinter& printer, uint8_t options = ssovRowAndColumnHeadings | ssovGridLines)
    {
        auto* link = printer.AddNewLink<TdxGridSheetReportLink>();
        link->SetOptionsView(options);
        link->Tag = sheet;
        // The link takes ownership of the wrapper, which is given both the link and the sheet.
        link->SetComponent(std::make_unique<TssSheetWrapper>(link, sheet));
        link->ClearPrintArea();
        return link;
    }

    // Declared before the workbook because the workbook is constructed with its address; it is
    // also destroyed after the workbook.
    TPrintHostDouble host;
    TssWorkbook workbook;
    TssSheet* sheet = nullptr;

private:
    // Last member, so the styled cells are destroyed before the workbook whose sheet they were
    // made on.
    std::vector<std::unique_ptr<TssStyledCell>> m_cells;
};

// A styled table of `rows` x `cols` below a heading row (the benchmark's):
// bold headings on a grey fill with a medium bottom line, thin boxes,
// numbers with two decimals in every other column, banded rows.
inline void BuildStyledTable(TPrintFixture& f, int rows, int cols)
{
    for (int c = 1; c <= cols; ++c) {
        f.Text(c, 1, QStringLiteral("Column %1").arg(c));
        f.Font(c, 1, QStringLiteral("Liberation Sans"), 10, fsBold);
        f.Fill(c, 1, fsSolid, 0xD9D9D9);
        f.Box(c, 1, lsThin);
        // Has to follow Box, which has just set this same bottom edge to a thin line.
        f.Edge(c, 1, eBottom, lsMedium);
    }
    // `rows` does not count the heading: with 3 rows the data fills sheet rows 2 to 4.
    for (int r = 2; r <= rows + 1; ++r) {
        for (int c = 1; c <= cols; ++c) {
            // Odd columns hold text and even ones numbers that are the same on every run: row 2,
            // column 2 gives 96 / 7, about 13.71. The remainder is taken before the division, so
            // values stay below 143.
            if (c % 2)
                f.Text(c, r, QStringLiteral("Item %1-%2").arg(r - 1).arg(c));
            else
                f.Number(c, r, (r * 37 + c * 11) % 1000 / 7.0);
            if (r % 2 == 0)
                f.Fill(c, r, fsSolid, 0xF2F2F2);
            f.Box(c, r, lsThin, 0x808080);
        }
        // Steps over the even columns, the ones given numbers above.
        for (int c = 2; c <= cols; c += 2)
            f.NumberFormat(c, r, QStringLiteral("0.00"));
    }
}

// The showcase: a styled table over several pages across and down, with
// borders of every kind, patterns, a merged title, overflowing text and
// controls.
inline void BuildShowcase(TPrintFixture& f, int rows = 120, int cols = 14)
{
    f.Text(1, 1, QStringLiteral("Quarterly survey: a title that runs over the empty cells to its right"));
    f.Font(1, 1, QStringLiteral("Liberation Serif"), 14, fsBold);
    f.Text(2, 3, QStringLiteral("Merged area"));
    f.Merge(2, 3, 4, 5);
    // Only the outer sides of the merged area get the thick line: top on row 3, bottom on row 5,
    // left on column 2 and right on column 4.
    for (int c = 2; c <= 4; ++c) {
        f.Edge(c, 3, eTop, lsThick, 0x0000C0);
        f.Edge(c, 5, eBottom, lsThick, 0x0000C0);
    }
    for (int r = 3; r <= 5; ++r) {
        f.Edge(2, r, eLeft, lsThick, 0x0000C0);
        f.Edge(4, r, eRight, lsThick, 0x0000C0);
    }
    f.Style(2, 3)->SetHorzAlign(haCenter);
    for (int s = 1; s <= 13; ++s) {
        // Seven boxes to a line from column 6: style 7 lands in column 12 of row 3, style 8 in
        // column 6 of row 5. The row left between keeps the two lines of boxes from sharing edges.
        const int c = 6 + (s - 1) % 7, r = 3 + 2 * ((s - 1) / 7);
        f.Text(c, r, QStringLiteral("line %1").arg(s));
        f.Box(c, r, uint8_t(s));
    }
    for (int p = 1; p <= 17; ++p) {
        // Nine fills to a line: pattern 9 is in column 9 of row 8, pattern 10 in column 1 of row
        // 9.
        const int c = 1 + (p - 1) % 9, r = 8 + (p - 1) / 9;
        f.Fill(c, r, uint8_t(p), 0xFFFFC0, 0x808000);
        f.Text(c, r, QStringLiteral("fill %1").arg(p));
    }
    f.Text(1, 11, QStringLiteral("rotated"));
    f.Font(1, 11, QStringLiteral("Liberation Sans"), 10, 0, 45);
    f.Text(2, 11, QStringLiteral("indented"));
    f.Style(2, 11)->SetIndent(2);
    f.Text(3, 11, QStringLiteral("a justified text over several lines of the cell"));
    f.Style(3, 11)->SetHorzAlign(haJustify);
    f.sheet->RowHeader().SetSize(10, 60);
    f.Number(4, 11, -12.5);
    // A negative number takes the section after the semicolon, so -12.5 is shown in red.
    f.NumberFormat(4, 11, QStringLiteral("0.0;[Red]-0.0"));
    // The values follow the order of TControl's fields: caption 0 selected, two columns. The check
    // box below has no selection, one column, and is checked.
    f.Control(5, 11, {TssEditorKind::RadioGroup, {QStringLiteral("Yes"), QStringLiteral("No")}, 0, 2});
    f.Control(6, 11, {TssEditorKind::CheckBox, {QStringLiteral("Agreed")}, -1, 1, true});
    f.Control(7, 11, {TssEditorKind::ScrollBar, {}, -1, 1});
    // The two cells are neighbours, so double lines meet on the edge they share.
    for (TssEdgeBorder e : {eLeft, eTop, eRight, eBottom}) {
        f.Edge(9, 11, e, lsDouble);
        f.Edge(10, 11, e, lsDouble);
    }
    for (int r = 14; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (r == 14) {
                f.Text(c, r, QStringLiteral("Head %1").arg(c));
                f.Fill(c, r, fsSolid, 0xE0E0E0);
                f.Edge(c, r, eBottom, lsDouble);
            } else if (c == 1) {
                f.Text(c, r, QStringLiteral("Row %1").arg(r));
            } else {
                // The number tells its own cell: row 15, column 2 holds 1502.
                f.Number(c, r, r * 100 + c);
            }
        }
    // Needs at least one row under the heading in row 14, and column 3 for the arrows.
    if (rows >= 15 && cols >= 3) {
        // The high end equals the last value of column 2, 12002 for 120 rows, so the scale ends
        // exactly at the largest number.
        f.DataBar(ssRect(2, 15, 2, rows), rows * 100 + 2);
        f.Arrows(ssRect(3, 15, 3, rows));
    }
}
