#pragma once
// The entities a manual follow-up goes to: one row per entity (its axis
// values, the status of its answers, its last validation change), a tick in
// front of each, and "Exécuter" to run the follow-up on the ticked ones.

#include "forms/grid/HxGridView.h"

#include <QDialog>

#include <vector>

class QAction;
class QMenu;
class QPushButton;
class TSelectionAxesValuesList;

class THxValidationValuesGrid : public THxGridView {
public:
    explicit THxValidationValuesGrid(QWidget* owner);
    QString GridClassName() const override { return QStringLiteral("THxValidationValuesGrid"); }

    // Borrowed; the columns come from its first item (none for an empty list).
    void SetList(TSelectionAxesValuesList* list) { m_list = list; }
    TSelectionAxesValuesList* List() const { return m_list; }
    void BuildColumns();
    // One row per item in list order, every tick off.
    void FillRows();

    // 0 no answer; 1, 2, 3 for an answered entity pending, validated, invalidated.
    int GetRecordImageIndex(int recordIndex) override;
    bool Ticked(int record) const;
    void SetTicked(int record, bool ticked);
    // Every row at once, in one update of the grid.
    void SetAllTicked(bool ticked);
    // The axis columns (2 onwards) of a value flagged key or validation.
    bool IsBold(int record, int column) const;
    int AxisCount() const { return m_axisCount; }
    // The first of the three status columns.
    int StatusColumn() const { return 2 + m_axisCount; }

private:
    TSelectionAxesValuesList* m_list = nullptr;
    int m_axisCount = 0;
    std::vector<bool> m_ticks;
};

class TfrmHxSelectValidationValues : public QDialog {
public:
    explicit TfrmHxSelectValidationValues(QWidget* owner);
    ~TfrmHxSelectValidationValues() override;

    // Prepare, then shows the window modally; after OK each item's Selected
    // flag says whether its row was ticked.
    int Execute(TSelectionAxesValuesList* list);
    void Prepare(TSelectionAxesValuesList* list);
    // The OK button: at least one tick, else an error and the window stays.
    void btnOKClick();
    void SelectAll(bool ticked);

    THxValidationValuesGrid* Grid() const { return m_grid; }
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* dxbtnSelectAll = nullptr;
    QAction* dxbtnDeselectAll = nullptr;

private:
    QWidget* pnl = nullptr;
    QMenu* m_popup = nullptr;
    THxValidationValuesGrid* m_grid = nullptr;
};
