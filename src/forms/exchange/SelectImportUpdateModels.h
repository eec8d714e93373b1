#pragma once
// Which of the models an import file holds, and the server already has, the
// import is to update: the others are kept as they are on the server.

#include "common/lang/LocalizedComponent.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class THxModelList;

class TfrmHxSelectImportUpdateModels : public QDialog, public ILocalizedComponent {
    Q_OBJECT
public:
    explicit TfrmHxSelectImportUpdateModels(QWidget* owner = nullptr);
    ~TfrmHxSelectImportUpdateModels() override;

    // Sorts `models` by name whatever the case, lists them unchecked and
    // shows the dialog. After OK `models` holds only the checked ones;
    // otherwise it is left as sorted.
    int Execute(THxModelList* models);
    // Execute without the show.
    void Prepare(THxModelList* models);

    void RefreshLanguage() override;
    void SetAllChecked(bool checked);

    QListWidget* ModelList() const { return clbModels; }
    QLabel* ExplanationLabel() const { return lblBlabla; }
    QPushButton* OkButton() const { return btnOk; }

private:
    void btnOkClick();

    QWidget* pnl;
    QLabel* lblBlabla;
    QListWidget* clbModels;
    QMenu* pop;
    QAction* mnuSelectAll;
    QAction* mnuDeselectAll;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    THxModelList* m_models = nullptr;
};
