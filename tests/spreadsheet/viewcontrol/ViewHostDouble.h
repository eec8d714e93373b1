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

class TLoggingHost : public IssWorkbookHost {
public:
    QStringList Log;
    std::set<std::pair<int, int>> InputCells; // 1-based
    bool TabToInputCells = false;
    // Validation: refused texts, and texts the host rewrites.
    QStringList RefusedTexts;
    std::map<QString, QString> Rewrites;
    QStringList Captions;
    int SelectedCaption = -1;
    bool Checked = false;
    double NextNumber = 0;
    bool HostDeletes = false;
    bool ToolEnabled = false;
    bool AltToolEnabled = false;
    // Throws from the click question when set.
    bool ThrowOnClick = false;

    void Write(const QString& line) { Log << line; }

    bool TabMovesToInputCells() override { return TabToInputCells; }
    bool IsInputCell(TssSheet*, int col, int row) override { return InputCells.count({col, row}) > 0; }
    void OnInputDone(TssWorkbook&) override { Write(QStringLiteral("InputDone")); }
    void OnActiveSheetChanged(TssSheet*, bool flag) override { Write(QStringLiteral("ActiveSheetChanged %1").arg(flag)); }
    void OnValidateEdit(TssSheet*, QString& text, bool& accepted) override
    {
        Write(QStringLiteral("ValidateEdit ") + text);
        if (RefusedTexts.contains(text))
            accepted = false;
        if (auto it = Rewrites.find(text); it != Rewrites.end())
            text = it->second;
    }
    void OnFormulaError(TssSheet*, int col, const QString& text, int row) override
    {
        Write(QStringLiteral("FormulaError %1,%2 %3").arg(col).arg(row).arg(text));
    }
    void OnInputRefused(TssSheet*, int col, const QString& text, int row) override
    {
        Write(QStringLiteral("InputRefused %1,%2 %3").arg(col).arg(row).arg(text));
    }
    void OnGetListItems(TssSheet*, int col, int& selected, QString&, QStringList& captions, int row) override
    {
        Write(QStringLiteral("GetListItems %1,%2").arg(col).arg(row));
        selected = SelectedCaption;
        captions = Captions;
    }
    void OnListItemSelect(TssSheet*, int col, bool&, int& index, int row) override
    {
        Write(QStringLiteral("ListItemSelect %1,%2 %3").arg(col).arg(row).arg(index));
    }
    void OnGetCheckText(TssSheet*, int col, bool& checked, QString&, int row) override
    {
        Write(QStringLiteral("GetCheckText %1,%2").arg(col).arg(row));
        checked = Checked;
    }
    void OnCheckToggle(TssSheet*, int col, bool&, bool& state, int row) override
    {
        Write(QStringLiteral("CheckToggle %1,%2 %3").arg(col).arg(row).arg(state));
    }
    void OnGetInfoBrick(TssSheet*, int col, int& position, int& maximum, int& minimum, bool&, int row) override
    {
        Write(QStringLiteral("GetInfoBrick %1,%2").arg(col).arg(row));
        position = 5;
        maximum = 10;
        minimum = 0;
    }
    void OnNumberChange(TssSheet*, int col, bool&, bool dragging, double& value, int part, int row) override
    {
        Write(QStringLiteral("NumberChange %1,%2 %3 %4 part %5").arg(col).arg(row).arg(dragging).arg(value).arg(part));
        value = NextNumber;
    }
    bool OnDeleteCells(TssSheet*) override
    {
        Write(QStringLiteral("DeleteCells"));
        return HostDeletes;
    }
    void OnBeforeEdit(TssSheet*, int col, int row) override { Write(QStringLiteral("BeforeEdit %1,%2").arg(col).arg(row)); }
    void OnEditTextChanged(TssSheet*, int col, const QString& text, int row) override
    {
        Write(QStringLiteral("EditTextChanged %1,%2 %3").arg(col).arg(row).arg(text));
    }
    void OnZoomChanged(TssSheet*, int oldZoom, int newZoom) override
    {
        Write(QStringLiteral("ZoomChanged %1 %2").arg(oldZoom).arg(newZoom));
    }
    void OnCellClick(TssSheet*, int col, bool&, int row) override
    {
        Write(QStringLiteral("CellClick %1,%2").arg(col).arg(row));
        if (ThrowOnClick)
            throw Exception(QStringLiteral("the host failed"));
    }
    void OnSizeChanging(TssSheet*, TssSheetHeader& header, int index) override
    {
        Write(QStringLiteral("SizeChanging %1 %2").arg(header.IsRows() ? "row" : "col").arg(index));
    }
    void OnOutlineChanged(TssSheet*, TssSheetHeader& header) override
    {
        Write(QStringLiteral("OutlineChanged %1").arg(header.IsRows() ? "rows" : "cols"));
    }
    bool OnPaste(TssSheet*, int col, int row) override
    {
        Write(QStringLiteral("Paste %1,%2").arg(col).arg(row));
        return true;
    }
    void OnGetToolEnabled(TssSheet*, bool& enabled) override { enabled = ToolEnabled; }
    void OnGetAltToolEnabled(TssSheet*, bool& enabled) override { enabled = AltToolEnabled; }

    // The log since the last call, emptied.
    QStringList Take() { return std::exchange(Log, {}); }
    // The same without the questions painting asks (captions, check states, scroll positions).
    QStringList TakeActions()
    {
        QStringList actions;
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
    TssCustomCellInfo* Clone(bool) const override { return new TKindInfo(m_kind); }

private:
    TssEditorKind m_kind;
};
