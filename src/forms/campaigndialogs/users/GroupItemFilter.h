#pragma once
// The item filters of one group, model by model: the client table whose rows
// a member sees, its identifier column and the filtering columns.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/objects/HxGroup.h"

#include <QDialog>
#include <QTreeWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class THxClientDatabase;
class THxClientTable;
class THxClientTableComboBox;
class THxModelList;
class THxSession;

// The list of the models with, per row, the table picker, the identifier
// column combo and the filtering columns with the button that chooses them.
class TModelGroupItemFilterListView : public QTreeWidget {
public:
    struct TDataItem {
        const THxModel* Model = nullptr;
        std::unique_ptr<THxModelFilter> Filter;
        const THxClientTable* Table = nullptr;
        THxClientTableComboBox* TablePicker = nullptr;
        QComboBox* IdCombo = nullptr;
        QLabel* Axes = nullptr;
        QToolButton* AxesButton = nullptr;
    };

    TModelGroupItemFilterListView(QWidget* parent, THxSession* session, const THxClientDatabase* database);
    void SetUpColumns();
    void RefreshCaptions();
    // One row per item, showing its filter.
    void AddRow(TDataItem& item);
    // The row takes the table named (empty: none); another table empties
    // the identifier and the filtering columns.
    void TableValidate(int row, const QString& tableName);
    // The row's identifier column; another value empties the filtering columns.
    void IdColumnValidate(int row, const QString& column);
    // The filtering columns chosen among the table's (a row with a table only).
    void EditAxes(int row);
    void ShowRow(int row);

    const THxClientDatabase& Database() const { return *m_database; }

    std::vector<TDataItem*> Items;

private:
    THxSession* m_session;
    const THxClientDatabase* m_database;
};

class TfrmHxModelGroupItemFilter : public QDialog, public ILocalizedComponent {
public:
    explicit TfrmHxModelGroupItemFilter(QWidget* owner);
    ~TfrmHxModelGroupItemFilter() override;

    // OK (1) when the group's filters were replaced, Cancel (2) otherwise.
    int Execute(THxSession* session, THxGroup* group, const THxClientDatabase* database, const THxModelList* models);
    void Prepare(THxSession* session, THxGroup* group, const THxClientDatabase* database, const THxModelList* models);
    void OkClick();

    void RefreshLanguage() override;

    TModelGroupItemFilterListView* ListView() const { return m_list; }
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void FillModels();

    THxSession* m_session = nullptr;
    THxGroup* m_group = nullptr;
    const THxClientDatabase* m_database = nullptr;
    const THxModelList* m_models = nullptr;
    std::vector<std::unique_ptr<TModelGroupItemFilterListView::TDataItem>> m_items;
    TModelGroupItemFilterListView* m_list = nullptr;
    QWidget* pnl;
};
