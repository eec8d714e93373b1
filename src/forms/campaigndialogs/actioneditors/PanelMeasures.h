#pragma once
// The measures the distribution, statement-date and compartment panels lay
// themselves out with, scaled once to the screen (at start-up) so that
// every panel of a run agrees; tests that change the resolution scale again.

#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;
class THxClientDatabase;
class THxClientTable;
class THxClientTableComboBox;

struct TPanelMeasures {
    int LeftLabel = 0;   // labels of the left column
    int LeftControl = 0; // controls of the left column
    int ControlWidth = 0;
    int RightLabel = 0;
    int RightControl = 0;
    int FirstRowTop = 0;
    int RowStep = 0;     // from one row of pickers to the next
    int LabelDrop = 0;   // labels stand this far below their row's top
    int PanelWidth = 0;  // the distribution panel
    int DiffusionListHeight = 0;
    int AxesListHeight = 0;
    int ListGap = 0;
    int Margin = 0;      // 8: below the lowest list, round a panel
    int CheckRoom = 0;   // below the forwarding check box's top
};

// Scales the measures at the screen's resolution (at start-up; tests
// call it again after changing the resolution).
void InitPanelMeasures();
void FreePanelMeasures();
// Scaled on first use when the start-up row did not run.
const TPanelMeasures& PanelMeasures();

// Selects the table named exactly `name` without telling anyone; false (no
// selection, or the empty entry) when there is none. The full name becomes
// the picker's hint, the box eliding it.
bool SelectTableSilently(THxClientTableComboBox* picker, const QString& name);
// Refills a drop-down list with `items`, nothing selected, silently.
void FillFixedList(QComboBox* list, const QStringList& items);
// Selects the entry equal to `text` (`caseSensitive` or not), silently;
// false, with nothing selected, when there is none.
bool SelectEntrySilently(QComboBox* list, const QString& text, bool caseSensitive);
// A bold, transparent caption of a panel, plain text, wrapped within
// `width` (the room before its control).
QLabel* PanelLabel(QWidget* parent, int left, int top, int width);
// Gives a caption the height its text takes at its width.
void FitCaption(QLabel* label);
