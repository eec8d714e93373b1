#pragma once
// The rows of a server log: one per entry with its number, date-time, level
// and message; the level drawn bold in its colour, the date-time in blue. A
// row is at most 200 pixels high, and a message cell paints only what fits
// it, however long the message: a log of many megabytes shows at once.

#include "forms/logviewer/LogEntryList.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class THxLogGridView;

// The entries shown, in list order, through the level filter.
class THxLogEntryModel : public QAbstractTableModel {
public:
    explicit THxLogEntryModel(const THxLogEntryList& entries) : m_entries(entries) {}

    void Reload();
    // Keeps the entries whose level is one of `levels`; an empty list keeps all.
    void SetLevels(const QStringList& levels);
    const THxLogEntry& EntryAt(int row) const { return m_entries.Item(m_rows[static_cast<std::size_t>(row)]); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const THxLogEntryList& m_entries;
    QStringList m_levels;
    std::vector<int> m_rows;
};

class THxLogGridView : public QObject {
public:
    static constexpr int kMaxRowHeight = 200;
    enum TColumn { colLine, colDateTime, colLevel, colMessage };

    // The grid fills `owner`.
    explicit THxLogGridView(QWidget* owner);
    ~THxLogGridView() override;

    THxLogEntryList& Entries() { return m_entries; }
    // Refills the rows from the entry list and fits the view.
    void LoadEntries();
    // Keeps the rows whose level is one of `levels` (alternatives joined by OR).
    void FilterLevels(const QStringList& levels);
    // Widths of the four columns after a resize: 48, 110, 48 and the rest.
    void FitColumns();
    // The heights of the rows about to be shown, each sized once: as many
    // pixels as its lines, at most kMaxRowHeight.
    void FitVisibleRows();

    QTableView* Grid() const { return m_grid; }
    THxLogEntryModel* Model() const { return m_model.get(); }
    int RowCount() const { return m_model->rowCount(); }

private:
    void FitRowHeights();

    THxLogEntryList m_entries;
    std::unique_ptr<THxLogEntryModel> m_model;
    std::vector<bool> m_fitted;
    QTableView* m_grid = nullptr;
};
