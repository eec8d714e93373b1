#pragma once
// What the sheet view does with a key and with a finished edit, as far as the
// model answers it: the key table, Tab between input cells, the keys of the
// in-cell widgets, Delete, and the commit of an edited text. The view widget
// adds focus, editors and scrolling around these. Cells are 0-based here; the
// model and the host receive 1-based cells.

#include "common/base/Rect.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"

#include <QString>
#include <Qt>

#include <vector>

class QKeyEvent;
class TssSheet;
class TNumberFormat;

enum class TssKeyCommand : uint8_t {
    None,          // nothing happens; the key is not the view's
    Swallow,       // a widget key on a locked cell
    DropDownEdit,  // Alt+Down on a list or date cell
    Paste,
    ImageClick0,   // F2 on an images cell
    Edit,          // F2
    Tab,           // moves as Right (Left with Shift) between cells or input cells
    KeypadDecimal, // the next typed character becomes the decimal separator
    Delete,
    TimeToNull,    // Esc on an empty time cell
    OptionNext,    // Space on an option list
    OptionNone,    // Esc on an option list
    ImageClick2,   // Enter on an images cell
    CheckToggle,
    ScrollPlus,
    ScrollMinus,
    Navigate,
};

// What the key table reads of the view's state.
struct TssKeyContext {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
    int RangeCount = 0;
    uint8_t SelectionKind = 0;
    bool SingleCell = false;
    // Of the first range's top-left cell.
    TssEditorKind Kind = TssEditorKind::NotEditable;
    bool Locked = false;
    bool HasValue = false;
};

TssKeyCommand KeyCommandFor(const TssKeyContext& context);
// The plus or minus of a scroll-bar cell: recognised by the character it
// types (main keyboard or keypad), so every keyboard layout gives the same.
// +1, -1, or 0 for neither.
int ScrollStepOfKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
bool IsKeypadDecimalKey(int key, Qt::KeyboardModifiers modifiers);
// The copy chord: Ctrl+C, whether the platform reports it as the key or as
// its control character.
bool IsCopyKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// The next input cell from `cell` in reading order (backwards for Shift+Tab),
// wrapping through the area of cells that carry cell information. True when
// an input cell was found that differs from the start (or is the start when
// `includeStart`); `cell` then holds it.
bool NextInputCell(TssSheet& sheet, bool backwards, bool includeStart, TPoint& cell);

// The text an edit opened by typing `typed` starts with: a sign or digit
// typed in a percent cell gets its "%".
QString StartTextOfTyped(QChar typed, const TNumberFormat* format);

enum class TssCommitOutcome : uint8_t {
    Unchanged,    // the text is the cell's own
    Refused,      // the host's validation said no
    FormulaError, // the formula does not compile; the old content stays
    Rejected,     // the sheet rejected the input; the old content stays
    Accepted,
};
struct TssCommitResult {
    TssCommitOutcome Outcome = TssCommitOutcome::Unchanged;
    // One-based character where the formula's first invalid token begins; -1 when none.
    int ErrorPosition = -1;
    QString Text;
};
// Validates `text` with the host and stores it in the cell, telling the host
// what became of it. The caller has the editor and the focus.
TssCommitResult CommitCellText(TssSheet& sheet, int col, int row, const QString& text);

// The keys of the in-cell widgets; true when the key was consumed (an option
// list without captions leaves the key to navigation).
bool StepOptionList(TssSheet& sheet, int col, int row, bool next);
void ToggleCheckBox(TssSheet& sheet, int col, int row);
void StepScrollBar(TssSheet& sheet, int col, int row, bool plus);

// Delete: the host deletes, or every selected cell that is editable, not
// locked and not filtered out is cleared. Answers the 0-based rows whose
// height may follow their new content.
std::vector<int> DeleteSelectedCells(TssSheet& sheet);
