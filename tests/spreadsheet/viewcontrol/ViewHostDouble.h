/*
 * Stands in for the program around a workbook, so a test can set answers in public fields, act on
 * the view and compare the log. One object plays four interfaces and hands itself out for three of
 * them, so content questions, input questions and events land in one log in the order they came.
 * Take and TakeActions read that log and empty it, so a test calls one of them before the step it
 * wants to check. TKindInfo supplies cell information whose editor kind the test picks.
 */
#pragma once
// A workbook host for the view's tests: writes every question and
// notification it receives into a log (1-based cells, as the host sees them)
// and answers from its tables.

#include "support/spreadsheet/TestWorkbook.h"

#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <QStringList>

#include <functional>
#include <ostream>
#include <map>
#include <set>
#include <utility>

// Readable failures of the log assertions.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// The workbook is given the address of this object and reaches the other three interfaces through
// the accessors below, so the object has to outlive the workbook that uses it.
class TLoggingHost : public IssWorkbookHost,
                     public IssCellContentHost,
                     public IssCellInputHost,
                     public IssWorkbookEvents {
public:
    QStringList Log;
    // Pairs are column first, then row, the same order as in At and in the log; {2, 1} is the
    // second column of the first row.
    std::set<std::pair<int, int>> InputCells; // 1-based
    bool TabToInputCells = false;
    // Validation: refused texts, and texts the host rewrites.
    QStringList RefusedTexts;
    // Looked up by the whole text, so an entry for abc leaves abcd alone.
    std::map<QString, QString> Rewrites;
    QStringList Captions;
    // An index into Captions counted from 0; -1 means that no option is chosen.
    int SelectedCaption = -1;
    bool Checked = false;
    // The number given back by NumberChange, whatever value was offered, so a test can tell the
    // host's reply from the view's own proposal.
    double NextNumber = 0;
    // With true the host claims the deletion for itself, and the view is expected to leave the
    // cells as they are.
    bool HostDeletes = false;
    bool ToolEnabledAnswer = false;
    bool AltToolEnabledAnswer = false;
    // Throws from the click question when set.
    bool ThrowOnClick = false;

    void Write(const QString& line) { Log << line; }
    static QString At(const TssPoint& cell) { return QStringLiteral("%1,%2").arg(cell.GetCol()).arg(cell.GetRow()); }

    // These three accessors return the same object, which is what keeps questions and events in a
    // single sequence.
    IssCellContentHost* CellContent() override { return this; }
    IssCellInputHost* CellInput() override { return this; }
    IssWorkbookEvents* Events() override { return this; }

    bool TabMovesToInputCells() override { return TabToInputCells; }
    bool IsInputCell(TssSheet*, const TssPoint& cell) override
    {
        // Tab searches ask this for many cells, and the question leaves no log entry; tests check
        // the cell found instead.
        return InputCells.count({cell.GetCol(), cell.GetRow()}) > 0;
    }
    void OnInputDone(TssWorkbook&) override { Write(QStringLiteral("InputDone")); }
    // The bool is written as a number, so the line ends in 1 or 0; the other flags in the log look
    // the same.
    void OnActiveSheetChanged(TssSheet*, bool flag) override { Write(QStringLiteral("ActiveSheetChanged %1").arg(flag)); }
    TssVerdict<QString> ValidateEdit(TssSheet*, const QString& text) override
    {
        Write(QStringLiteral("ValidateEdit ") + text);
        // The text is accepted unless it is listed as refused, and the verdict carries it
        // unchanged until a rewrite replaces it.
        TssVerdict<QString> verdict{!RefusedTexts.contains(text), text};
        if (auto it = Rewrites.find(text); it != Rewrites.end())
            verdict.Value = it->second;
        return verdict;
    }
    void FormulaError(TssSheet*, const TssPoint& cell, const QString& text) override
    {
        // Both places are filled in one pass, so a percent sign followed by a digit in the typed
        // text stays as it was typed.
        Write(QStringLiteral("FormulaError %1 %2").arg(At(cell), text));
    }
    void InputRefused(TssSheet*, const TssPoint& cell, const QString& text) override
    {
        Write(QStringLiteral("InputRefused %1 %2").arg(At(cell), text));
    }
    std::optional<TssListItems> ListItems(TssSheet*, const TssPoint& cell) override
    {
        // The leading Get matters: TakeActions drops lines by that prefix. The check state and
        // scroll questions share it.
        Write(QStringLiteral("GetListItems ") + At(cell));
        return TssListItems{SelectedCaption, Captions};
    }
    TssVerdict<int> ListItemSelect(TssSheet*, const TssPoint& cell, int index) override
    {
        Write(QStringLiteral("ListItemSelect %1 %2").arg(At(cell)).arg(index));
        return {true, index};
    }
    std::optional<TssCheckText> CheckText(TssSheet*, const TssPoint& cell) override
    {
        Write(QStringLiteral("GetCheckText ") + At(cell));
        return TssCheckText{Checked, QString()};
    }
    TssVerdict<bool> CheckToggle(TssSheet*, const TssPoint& cell, bool state) override
    {
        Write(QStringLiteral("CheckToggle %1 %2").arg(At(cell)).arg(state));
        return {true, state};
    }
    std::optional<TssScrollValues> ScrollValues(TssSheet*, const TssPoint& cell) override
    {
        Write(QStringLiteral("GetInfoBrick ") + At(cell));
        // Fixed values, so scroll bar tests steer the result through NextNumber and not through
        // this answer.
        return TssScrollValues{5, 10, 0, false};
    }
    TssVerdict<double> NumberChange(TssSheet*, const TssPoint& cell, double value, bool dragging, int part) override
    {
        // The order is cell, dragging, offered value, part: "NumberChange 3,1 0 5 part 0" is an
        // offer of 5 for the third column of the first row, without dragging.
        Write(QStringLiteral("NumberChange %1 %2 %3 part %4").arg(At(cell)).arg(dragging).arg(value).arg(part));
        return {true, NextNumber};
    }
    bool DeleteCells(TssSheet*) override
    {
        Write(QStringLiteral("DeleteCells"));
        return HostDeletes;
    }
    void BeforeEdit(TssSheet*, const TssPoint& cell) override { Write(QStringLiteral("BeforeEdit ") + At(cell)); }
    void EditTextChanged(TssSheet*, const TssPoint& cell, const QString& text) override
    {
        Write(QStringLiteral("EditTextChanged %1 %2").arg(At(cell), text));
    }
    void OnZoomChanged(TssSheet*, int oldZoom, int newZoom) override
    {
        Write(QStringLiteral("ZoomChanged %1 %2").arg(oldZoom).arg(newZoom));
    }
    bool CellClick(TssSheet*, const TssPoint& cell) override
    {
        // Written before the throw, so the log shows that the question was asked even when the
        // answer is an exception.
        Write(QStringLiteral("CellClick ") + At(cell));
        if (ThrowOnClick)
            throw Exception(QStringLiteral("the host failed"));
        return false;
    }
    void OnSizeChanging(TssSheet*, TssSheetHeader& header, int index) override
    {
        Write(QStringLiteral("SizeChanging %1 %2").arg(header.IsRows() ? "row" : "col").arg(index));
    }
    void OnOutlineChanged(TssSheet*, TssSheetHeader& header) override
    {
        Write(QStringLiteral("OutlineChanged %1").arg(header.IsRows() ? "rows" : "cols"));
    }
    bool Paste(TssSheet*, const TssPoint& cell) override
    {
        Write(QStringLiteral("Paste ") + At(cell));
        return true;
    }
    bool ToolEnabled(TssSheet*) override { return ToolEnabledAnswer; }
    bool AltToolEnabled(TssSheet*) override { return AltToolEnabledAnswer; }

    // The log since the last call, emptied.
    QStringList Take() { return std::exchange(Log, {}); }
    // The same without the questions painting asks (captions, check states, scroll positions).
    QStringList TakeActions()
    {
        QStringList actions;
        // Goes through Take, so the skipped lines are gone from the log as well and cannot be read
        // afterwards.
        for (const QString& line : Take())
            if (!line.startsWith(QLatin1String("Get")))
                actions << line;
        return actions;
    }
};

// Cell information of a given editor kind.
class TKindInfo : public PlainCellInfo {
public:
    explicit TKindInfo(TssEditorKind kind) : m_kind(kind) {}
    TssEditorKind GetEditorKind() const override { return m_kind; }
    // Makes a new object on each call and carries over the kind alone; state set on the base class
    // would not reach the copy.
    TssCustomCellInfo* Clone(bool) const override { return new TKindInfo(m_kind); }

private:
    TssEditorKind m_kind;
};
