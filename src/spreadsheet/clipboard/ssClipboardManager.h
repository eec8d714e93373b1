#pragma once
// Copying a sheet's selection to the clipboard and putting pasted values into
// cells: values that change nothing are skipped, and those going into cells a
// condition may lock or hide wait until the others are in and recalculated.

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <memory>
#include <vector>

class TssSheet;
class TssWorkbook;

// One value to paste into one cell.
class TssClipboardValue {
public:
    virtual ~TssClipboardValue() = default;
    TssClipboardValue(const TssCell& cell, const QString& text);

    // Applied even when the cell already holds it.
    virtual bool ApplyWhenUnchanged() const { return false; }
    virtual bool AcceptsCell() const { return true; }
    // A quoted value keeps its apostrophe, so that it reads back as text.
    virtual void PrepareText();
    // The parsed value replaces the cell's content (its formula leaves the index first).
    virtual void Apply();

    const TssCell& Cell() const { return m_cell; }
    QString Text;
    QString Message;
    bool Quote = false;
    bool Pending = true;
    bool HasLock = false;
    bool Conditioned = false;
    bool LockedNow = false;
    bool HiddenNow = false;
    TssValuePtr Parsed;

private:
    TssCell m_cell;
};
using TssClipboardValueList = std::vector<std::unique_ptr<TssClipboardValue>>;

class TssClipboardManager {
public:
    explicit TssClipboardManager(TssWorkbook* workbook) : m_workbook(workbook) {}
    virtual ~TssClipboardManager() = default;

    // Exactly one selected range is copied as text and as the private stream;
    // several are refused with a warning, none with nothing.
    bool CopyToClipboard(TssSheet& sheet);
    // The stream of the one selected range; false (and empty) otherwise.
    bool WriteSelection(TssSheet& sheet, QByteArray& stream);
    // The number of values not applied (refused earlier or now); each refused
    // one keeps its reason in Message.
    int ApplyValues(TssClipboardValueList& values, bool recalculate);
    void MarkProtectedValues(TssClipboardValueList& values);
    // The paste key: the host is asked to paste at the top-left cell of the
    // one selected range (0-based column and row) when that cell is visible,
    // no cell editor is open and the workbook is not locked. True when the
    // host was asked.
    bool RequestPaste(TssSheet* sheet);

protected:
    // Whether a condition of rows, columns or sheets may hide or lock the
    // cell; the layer that makes those conditions answers.
    virtual bool IsConditioned(const TssCell&) const { return false; }

private:
    void ParseValue(TssClipboardValue& value) const;
    void ComputeStates(std::vector<TssClipboardValue*>& held) const;
    TssWorkbook* m_workbook;
};
