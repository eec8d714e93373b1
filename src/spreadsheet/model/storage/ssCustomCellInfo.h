#pragma once
// Information a host attaches to a cell (the questionnaire's input
// components; the clipboard's copied content). The cell-information store
// owns it.

#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <cstdint>

class TssCell;

// What a cell's content asks of a file export that replaces it by a formula:
// the name a sheet bears in the file, which may differ from its own.
class IssCellExportContext {
public:
    virtual ~IssCellExportContext() = default;
    virtual QString ExportSheetName(const QString& sheetName) const = 0;
};

// The in-cell editor a cell offers.
enum class TssEditorKind : uint8_t {
    NotEditable = 0,
    Text = 1,
    DropDownList = 2,
    Date = 3,
    Time = 4,
    RadioGroup = 5,
    Attachment = 6,
    CheckBox = 7,
    Hyperlink = 8,
    ScrollBar = 9,
};

// Pressed state of the two arrow buttons of an in-cell scroll bar: bit 0 the
// first button, bit 1 the second.
using TssScrollState = uint8_t;

class TssCustomCellInfo {
public:
    virtual ~TssCustomCellInfo() = default;

    // A new info of the same kind, with the attached data when asked.
    virtual TssCustomCellInfo* Clone(bool withData) const = 0;
    virtual TssEditorKind GetEditorKind() const = 0;
    virtual TssScrollState GetScrollState() const = 0;
    // button: 0 first, 1 second.
    virtual void SetScrollPressed(int button, bool pressed) = 0;
    virtual void ResetScrollState() = 0;
    // What the cell holds when its input is cleared or its rows repeat: a new
    // value, or null.
    virtual TssValuePtr GetDefaultValue() const = 0;
    // The cell's value is user input, not content to copy when rows repeat.
    virtual bool HoldsInput() const = 0;
    // The cell stays locked in exported sheet protection.
    virtual bool IsLocked() const = 0;
    // 0: none; otherwise `formula` replaces the cell's content in the XLSX file.
    virtual int GetXLSXFormula(const TssCell& cell, const IssCellExportContext& context, QString& formula) const = 0;
    // False makes the XLSX writer skip the cell's value.
    virtual bool IsExported() const = 0;
};
