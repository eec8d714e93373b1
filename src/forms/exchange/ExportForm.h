#pragma once
// The export dialog: which definitions go into the export file (default
// messages, models, the models' actions), which models, and the file. It
// lists the models on a session copy of its own.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/commands/HxOtherCommands.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TPatchedListView;
class THxModelList;
class THxSession;

// The picture of a model's type in the exchange dialogs (none for an unknown type).
QIcon ModelTypeIcon(int type);

// What the export command sends, and the file its reply goes to.
struct TExportParameters : HxOtherCommands::THxExportParams {
    QString FileName;
};

class TfrmHxExport : public QDialog, public ILocalizedComponent {
    Q_OBJECT
public:
    explicit TfrmHxExport(QWidget* owner = nullptr);
    ~TfrmHxExport() override;

    // Prepare, then the modal show; Rejected when the models could not be
    // listed (the error already shown). After OK `params` hold the file name,
    // the flags and the checked models' ids in list order.
    int Execute(THxSession* session, TExportParameters* params);
    // Execute without the show: false when the models could not be listed.
    bool Prepare(THxSession* session, TExportParameters* params);

    void RefreshLanguage() override;
    // The file button: a save dialog whose choice goes into the file field.
    void ChooseFile();
    void SetAllChecked(bool checked);

    TPatchedListView* ModelList() const { return lvModels; }
    QLineEdit* FileEdit() const { return ceditFile; }
    QToolButton* FileButton() const { return btnFile; }
    QCheckBox* MessagesBox() const { return cbMessages; }
    QCheckBox* ModelsBox() const { return cbModels; }
    QCheckBox* ActionsBox() const { return cbActions; }
    QPushButton* OkButton() const { return btnOk; }

private:
    bool LoadModels();
    void ModelsToggled(bool checked);
    void btnOkClick();

    QWidget* pnl;
    QLabel* lblFile;
    QLineEdit* ceditFile;
    QToolButton* btnFile;
    QCheckBox* cbMessages;
    QCheckBox* cbModels;
    QCheckBox* cbActions;
    TPatchedListView* lvModels;
    QMenu* pop;
    QAction* mnuSelectAll;
    QAction* mnuDesectAll;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    std::unique_ptr<THxSession> m_session;
    TExportParameters* m_params = nullptr;
    std::unique_ptr<THxModelList> m_models;
};
