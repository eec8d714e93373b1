#pragma once
// The first rows of a client-database table, as the server sends them for a
// look: the picker's magnifier and the list views that draw a picker open it.
// The row count is chosen in the window's bar (at most 10000 rows); a long
// read shows the progress window, whose Cancel leaves the grid empty.

#include "forms/grid/HxGridView.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class THxSession;
class THxViewTableData;

// The rows: one column per data column captioned with its name, dates and
// numbers typed as such; a NULL cell shows "NULL" in italics on light yellow.
// No grouping; rows as tall as their longest value.
class THxTableDataGrid : public THxGridView {
public:
    explicit THxTableDataGrid(QWidget* owner);
    ~THxTableDataGrid() override;
    QString GridClassName() const override { return QStringLiteral("THxTableDataGrid"); }

    // Takes the data (none: an empty grid).
    void SetData(std::unique_ptr<THxViewTableData> data);
    const THxViewTableData* Data() const { return m_data.get(); }
    void FreeData();
    void BuildColumns();
    // One row for each of the first `maxLines` lines (all when negative),
    // then every column fitted to its content, at most 500 pixels; a work
    // turn at each row (a cancel raises EWorkCancelled, the grid partly filled).
    void FillRows(int maxLines = -1);
    // The rows the last FillRows has filled so far.
    int FilledRows() const { return m_filledRows; }
    // A cell the server marked NULL.
    bool IsNullCell(int record, int column) const;

    static constexpr int kMaxBestFit = 500;

private:
    std::unique_ptr<THxViewTableData> m_data;
    int m_filledRows = 0;
};

class TfrmHxViewTableData : public QDialog {
public:
    explicit TfrmHxViewTableData(QWidget* owner);
    ~TfrmHxViewTableData() override;

    // Remembers both (the session is not owned), reads the rows and shows
    // the window modally.
    int Execute(THxSession* session, const QString& tableName);
    // What Execute does before showing the window.
    void Prepare(THxSession* session, const QString& tableName);
    // Reads as many rows as the count box asks: nothing unless it holds an
    // integer above 0; above 10000, 10000 with a warning.
    void RefreshData();

    THxTableDataGrid* Grid() const { return m_grid.get(); }

    QComboBox* dxcbCount = nullptr;
    QAction* acClose = nullptr;

    static constexpr int kMaxLines = 10000;

private:
    THxSession* m_session = nullptr;
    QString m_tableName;
    bool m_reentry = false;
    // An Enter in the count box is being read (the list may report it too).
    bool m_enterRead = false;
    QWidget* m_gridHost = nullptr;
    std::unique_ptr<THxTableDataGrid> m_grid;
};
