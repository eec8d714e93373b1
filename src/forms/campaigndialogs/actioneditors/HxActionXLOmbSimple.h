#pragma once
// The editor of a spreadsheet report: to whom the workbooks go, their file
// name (whose placeholders split them by diffusion axis), Excel or PDF, how
// they are mailed and stored, the tables and views that become their sheets
// with their sheet names and sortings, and the model's reporting messages.

#include "common/gui/PatchedListView.h"
#include "common/lang/LocalizedComponent.h"
#include "forms/campaigndialogs/actioneditors/DiffusionActionForm.h"
#include "hxclient/actions/HxXLOmbTable.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTabWidget;
class THxActionXLOmbSimple;
class THxClientDatabase;
class THxClientTable;
class THxClientTableComboBox;
struct TCampaignDialogs;

// One row of the table list: its own copy of the report table (an empty one
// for the adding row) and the client table it names (none for the adding row).
struct TDataCouple {
    std::unique_ptr<THxXLOmbTable> Table = std::make_unique<THxXLOmbTable>();
    THxClientTable* ClientTable = nullptr;
};
using TDataCoupleList = std::vector<std::unique_ptr<TDataCouple>>;

// The report's tables: table or view, sheet name, sorting; the last row is
// always the empty adding row. Table and sheet are changed in place.
class TDataListView : public TPatchedListView, public ILocalizedComponent {
public:
    explicit TDataListView(QWidget* owner);
    ~TDataListView() override;

    enum TCell { dcTable = 0, dcSheet = 1, dcSorting = 2 };
    // Excel refuses longer sheet names.
    static constexpr int kMaxSheetName = 31;

    void Setup(const THxClientDatabase* database, TDataCoupleList* rows, bool readOnly);
    // Rebuilds the rows from the list of couples.
    void Refill();
    // The session the table-data window reads with.
    std::function<THxSession*()> SessionSource;

    // What a click on a cell does: the view-data area, the in-place picker,
    // the in-place sheet edit or the sorting dialog.
    void ClickCell(int row, TCell cell, bool onViewData = false);
    // The picked table goes into the row; a new table clears its sorting;
    // the adding row gets a successor.
    void ApplyPickedTable();
    // Refused beyond 31 characters (the edit stays); otherwise stored.
    bool ValidateSheetName();
    void HideInplace();
    QString CellText(int row, TCell cell) const;

    THxClientTableComboBox* InplacePicker() const { return m_picker; }
    QLineEdit* InplaceEdit() const { return m_edit; }
    void RefreshLanguage() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The table cell looks like a table picker: the table's kind, its name, the drop-down and view-data marks.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QRect CellRect(int row, TCell cell) const;
    bool OnViewDataArea(int row, QPoint pos) const;

    const THxClientDatabase* m_database = nullptr;
    TDataCoupleList* m_rows = nullptr;
    bool m_readOnly = false;
    THxClientTableComboBox* m_picker = nullptr;
    QLineEdit* m_edit = nullptr;
    int m_editRow = -1;
};

class TfrmHxActionXLOmbSimple : public THxDiffusionActionForm {
public:
    TfrmHxActionXLOmbSimple(QWidget* owner, const TCampaignDialogs& dialogs);

    THxActionClass GetActionClass() const override;
    void GetNewActionCaption(QString& text) const override;
    int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;

    void btnOKClick() override;
    // "Diffusion" and the diffusion axes chosen in the panel.
    QMenu* BuildPlaceholderMenu() override;
    // Removes the selected row when the rule allows it.
    void acDelTableExecute();
    bool CanDeleteTable() const;
    void RefreshLanguage() override;

    TDataListView* Tables() const { return m_tables; }
    const TDataCoupleList& Rows() const { return m_rows; }
    QLineEdit* FileNameEdit() const { return edtFileName; }
    QRadioButton* ExcelButton() const { return rbExcel; }
    QRadioButton* PdfButton() const { return rbPDF; }
    // Shown, checked, for a format the server sent that is neither of the two.
    QRadioButton* KeptFormatButton() const { return rbKeptFormat; }
    QCheckBox* SendMails() const { return m_mailing.SendMails; }
    QCheckBox* ZipMails() const { return m_mailing.ZipMails; }
    QCheckBox* WriteFiles() const { return m_mailing.WriteFiles; }
    QCheckBox* ZipFiles() const { return m_mailing.ZipFiles; }
    QAction* DeleteTableAction() const { return acDelTable; }

private:
    void CreateTabs(const TCampaignDialogs& dialogs);
    void LayOutDiffusionTab();

    THxActionXLOmbSimple* m_report = nullptr;
    TDataCoupleList m_rows;

    QWidget* tsData;
    QLabel* lblFormat;
    QRadioButton* rbExcel;
    QRadioButton* rbPDF;
    QRadioButton* rbKeptFormat;
    TMailingBoxes m_mailing;
    TDataListView* m_tables;
    QAction* acDelTable;
};
