#pragma once
// The editor of a campaign integration: which answers are taken (all, or the
// last per combination of validation or chosen axes, by validation status,
// with or without questionnaires left unanswered), the system columns added
// to the exported data under their target names, the statement-date source,
// the compartment tables the data go into, and where the server keeps the
// answers' attachments.

#include "common/gui/PatchedListView.h"
#include "common/lang/LocalizedComponent.h"
#include "forms/campaigndialogs/actioneditors/TabbedActionForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class THxActionIntCamp;
class TActionDataTab;
class TCompartmentTreeScrollBox;
class TDateArreteSourcePanel;
struct TCampaignDialogs;
namespace HxActions {
class THxExportParams;
}

// The fifteen system columns with a check box each; a checked row's target
// name is typed in place over its cell, an unchecked one has none.
class TOmbrelColumnsListView : public TPatchedListView, public ILocalizedComponent {
public:
    explicit TOmbrelColumnsListView(QWidget* owner);
    ~TOmbrelColumnsListView() override;

    // One row per column 1 to 15, checked when it has a target name.
    void SetExportParams(HxActions::THxExportParams* params);
    // The target name typed or stored for `column` (1..15).
    QString TargetName(int column) const;
    bool IsChecked(int column) const;
    void SetChecked(int column, bool checked);
    // Places the in-place edit over the target cell of a checked row; false otherwise.
    bool BeginEdit(int column);
    // Stores the edit's text as the row's target name and hides it.
    void ValidateEdit();
    void HideEdit();
    QLineEdit* InplaceEdit() const { return m_edit; }
    // What the target cell shows.
    QString TargetCellText(int column) const;
    void RefreshLanguage() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowRow(int column);
    QTreeWidgetItem* Row(int column) const { return topLevelItem(column - 1); }

    HxActions::THxExportParams* m_params = nullptr;
    QLineEdit* m_edit = nullptr;
    int m_editColumn = 0;
    bool m_filling = false;
};

class TfrmHxActionIntegration : public THxTabbedActionForm {
public:
    TfrmHxActionIntegration(QWidget* owner, const TCampaignDialogs& dialogs);
    ~TfrmHxActionIntegration() override;

    THxActionClass GetActionClass() const override;
    void GetNewActionCaption(QString& text) const override;
    int Prepare(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override;

    void btnOKClick() override;
    // The custom axes are chosen only for the third selection.
    void cbSelectResponseChange();
    // The axes dialog over the axes of every compartment of the model.
    void cbtnCustomAxesPropertiesButtonClick();
    // The attachment boxes need a root path; the label shows where the files go.
    void cbtnRootPathPropertiesChange();
    void RefreshLanguage() override;

    // A path on the server that names its drive ("C:\", "C:/") or its share
    // ("\\server\share"); anything else is relative, "C:folder" included.
    static bool IsServerRootPath(const QString& path);

    QComboBox* ValidationStatus() const { return cbValidationStatus; }
    QComboBox* SelectResponse() const { return cbSelectResponse; }
    QLineEdit* CustomAxes() const { return cbtnCustomAxes; }
    QToolButton* CustomAxesButton() const { return m_customAxesButton; }
    QLabel* CustomAxesLabel() const { return lblCustomAxes; }
    QCheckBox* WithoutAnswers() const { return cbExportQstSentWithoutAnswer; }
    TDateArreteSourcePanel* DateSource() const { return m_dateSource; }
    TOmbrelColumnsListView* Columns() const { return m_columns; }
    TCompartmentTreeScrollBox* Tree() const;
    QLineEdit* RootPath() const { return editRootPath; }
    QCheckBox* PurgePath() const { return cbPjPurgePath; }
    QCheckBox* AddDateArrete() const { return cbPjAddDateArreteToPath; }
    QCheckBox* AddActionName() const { return cbPjAddActionNameToPath; }
    QLabel* GeneratedPath() const { return lblPjGeneratedPath; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateTabs(const TCampaignDialogs& dialogs);
    void LayOutAnswersTab();
    void LayOutAttachmentsTab();
    bool CheckCompartmentTables(QString& message) const;

    THxActionIntCamp* m_integration = nullptr;

    QWidget* tsLastRep;
    TActionDataTab* tsData;
    QWidget* tsPj;
    QLabel* lblValidationStatus;
    QComboBox* cbValidationStatus;
    QLabel* lblSelectResponse;
    QComboBox* cbSelectResponse;
    QLabel* lblCustomAxes;
    QLineEdit* cbtnCustomAxes;
    QToolButton* m_customAxesButton;
    QCheckBox* cbExportQstSentWithoutAnswer;
    TDateArreteSourcePanel* m_dateSource;
    QLabel* lblOmbrelColumns;
    TOmbrelColumnsListView* m_columns;
    QLabel* lblPjRootPath;
    QLineEdit* editRootPath;
    QCheckBox* cbPjPurgePath;
    QCheckBox* cbPjAddDateArreteToPath;
    QCheckBox* cbPjAddActionNameToPath;
    QLabel* lblPjGeneratedLbl;
    QLabel* lblPjGeneratedPath;
};
