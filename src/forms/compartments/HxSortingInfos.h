#pragma once
// The sorting of a client table's rows: the columns still free on the left,
// the sort keys with their directions on the right, in key order.

#include "common/gui/PatchedListView.h"
#include "hxclient/objects/HxCompartment.h"

#include <QDialog>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class THxClientTable;
class TmyImageComboBox;

// The sort keys: column and direction, drawn by the list; a click on the
// drop-down button of a direction cell edits it in a list put over the cell.
class TSortingListView : public TPatchedListView {
public:
    explicit TSortingListView(QWidget* owner);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The drop-down button at the right end of a row's direction cell.
    QRect DirectionButtonRect(const QTreeWidgetItem* item) const;
    // The direction list, once a click has made it; null before.
    TmyImageComboBox* DirectionEditor() const { return m_editor; }
    // What a click on the drop-down button of `item` does.
    void EditDirection(QTreeWidgetItem* item);
    void HideDirectionEditor();

    // The current language's direction texts.
    static QString DirectionText(bool ascending);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_readOnly = false;
    TmyImageComboBox* m_editor = nullptr;
    QTreeWidgetItem* m_edited = nullptr;
};

class TfrmHxSortingInfos : public QDialog {
public:
    explicit TfrmHxSortingInfos(QWidget* owner);
    ~TfrmHxSortingInfos() override;

    // `sorting` (the table's) changes only on OK; read-only always ends with
    // Cancel.
    static int Execute(QWidget* parent, const THxClientTable& table, THxSortingInfoList& sorting, bool readOnly);
    // What Execute does before showing the window.
    void Prepare(const THxClientTable& table, THxSortingInfoList& sorting, bool readOnly);
    void btnOKClick();
    // The enabling of the four actions.
    void aclUpdate();
    const THxSortingInfoList& Working() const { return m_work; }

    QListWidget* LB = nullptr;
    TSortingListView* LV = nullptr;
    QLabel* lblDispo = nullptr;
    QLabel* lblSort = nullptr;
    QToolButton* sbtnAdd = nullptr;
    QToolButton* sbtnDel = nullptr;
    QToolButton* cbtnUp = nullptr;
    QToolButton* cbtnDown = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* acAdd = nullptr;
    QAction* acDel = nullptr;
    QAction* acUp = nullptr;
    QAction* acDown = nullptr;

private:
    void AddSort();
    void DeleteSort();
    void MoveSort(int by);
    void ListEntries(int selected);
    // The rows' directions into the working list, before it is listed again.
    void TakeDirections();
    int SelectedEntry() const;

    THxSortingInfoList m_work;
    THxSortingInfoList* m_sorting = nullptr;
    bool m_readOnly = false;
};
