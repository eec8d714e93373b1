#pragma once
// In-place editors of a grid (line edits, drop-downs, cell widgets) hand the
// Return and Enter keys they do not use on to their parents: inside a dialog
// the key would go on to the dialog and press its default button, so that
// ending the edit of a cell would also accept the whole dialog. Enter ends the
// edit of the cell only.

class QAbstractScrollArea;

// Stops Return and Enter that an editor inside `grid` passes up at the grid.
void KeepCellEditorKeys(QAbstractScrollArea* grid);
