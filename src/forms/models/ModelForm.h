#pragma once
// The model editors: the base form TfrmHxModel (name, document, project and
// the model's message templates) and its two kinds, the questionnaire editor
// (with what the server does when an answer comes back) and the spreadsheet
// editor (which can save the model's document under a new name). An editor
// works on a model of its own; the caller reads it after OK and sends it.
// A user without privilege sees a model read-only and only closes the form.

#include "common/lang/LanguageStrings.h"
#include "common/lang/LocalizedComponent.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class IMessageListView;
struct TCampaignDialogs;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
class THxModel;
class THxSession;

extern const TLanguageStrings kNewCampaignModelText;
extern const TLanguageStrings kNewRestitutionModelText;

// The message types a model of `type` may hold, bit n for type n: 0xBF for a
// questionnaire, 0x40 (the spreadsheet message) for a spreadsheet model.
// Raises "Invalid model type %d" for any other type.
unsigned ModelMessageTypeMask(int type);

class TfrmHxModel : public QDialog, public ILocalizedComponent {
    Q_OBJECT
public:
    ~TfrmHxModel() override;

    virtual int GetModelType() const = 0;

    // Prepares the run and shows the form modally. Without a session:
    // Rejected, nothing shown. `model` is the model to edit (none for a new
    // one, which starts with the default messages of its type); `projects`
    // and `names` are the caller's and must outlive the run.
    int Execute(THxSession* session, const THxModel* model, const QStringList* projects, const QStringList* names);
    // Execute without the modal show; false without a session.
    bool Prepare(THxSession* session, const THxModel* model, const QStringList* projects, const QStringList* names);

    // The model being edited; after OK, what the caller sends.
    THxModel* WorkingModel() const { return m_model.get(); }
    bool IsReadOnly() const { return m_readOnly; }
    bool DataChanged() const { return m_dataChanged; }

    // The named-object checks, then no other listed model of that name (the
    // edited model's own name is allowed); false with the message to show.
    bool CheckModelName(const QString& name, QString& message) const;
    // For a user without privilege OK becomes a "Fermer" button that only
    // closes (Rejected) and Cancel disappears.
    void SetupReadOnlyButtons(QPushButton* okButton, QPushButton* cancelButton);
    // Enables the message actions from the selection and the read-only state
    // (also done on a timer while the form is shown).
    void UpdateMessageActions();

    void RefreshLanguage() override;

    // The file button of the document field: an open dialog, the extension
    // check, the file's bytes (size checked first).
    void ChooseDocument();

    QLineEdit* NameEdit() const { return edtName; }
    QLineEdit* FileEdit() const { return ceditFile; }
    QToolButton* FileButton() const { return btnFile; }
    QComboBox* ProjectCombo() const { return cbProject; }
    QPushButton* OkButton() const { return btnOk; }
    QPushButton* CancelButton() const { return btnCancel; }
    QAction* AddMessageAction() const { return acAddMessage; }
    QAction* EditMessageAction() const { return acEditMessage; }
    QAction* DeleteMessageAction() const { return acDeleteMessage; }
    IMessageListView* MessageList() const { return m_messages.get(); }

protected:
    // The message list comes from `dialogs`.
    TfrmHxModel(QWidget* owner, const TCampaignDialogs& dialogs, int clientWidth, int clientHeight, int minWidth,
                int minHeight);

    // Fills the controls from the working model; the kinds add their own.
    virtual void LoadControls();
    // Writes the kind's own controls into the working model on OK.
    virtual void SaveControls() {}
    virtual const TLanguageStrings& NewModelCaption() const = 0;
    virtual const TLanguageStrings& FileFilter() const = 0;
    virtual QStringList AllowedExtensions() const = 0;

    bool IsNewModel() const { return m_editedModel == nullptr; }
    // Where a kind puts its own controls, between the project and the messages.
    QVBoxLayout* KindArea() const { return m_kindArea; }
    // The row of the document field, for a kind's extra button.
    void AddFileButton(QToolButton* button);

private:
    void btnOkClick();
    void SetCaption(const TLanguageStrings* caption);

    QWidget* pnl;
    QLabel* lblName;
    QLineEdit* edtName;
    QLabel* lblFile;
    QLineEdit* ceditFile;
    QToolButton* btnFile;
    QLabel* lblProject;
    QComboBox* cbProject;
    QLabel* lblMessages;
    QWidget* pnlList;
    QAction* acAddMessage;
    QAction* acEditMessage;
    QAction* acDeleteMessage;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QVBoxLayout* m_kindArea;
    QTimer* m_actionUpdate;

    std::unique_ptr<THxModel> m_model;
    const THxModel* m_editedModel = nullptr;
    THxSession* m_session = nullptr;
    std::unique_ptr<IMessageListView> m_messages;
    bool m_readOnly = false;
    bool m_dataChanged = false;
    bool m_okCloses = false;
    const TLanguageStrings* m_caption = nullptr;
    const QStringList* m_names = nullptr;
    const QStringList* m_projects = nullptr;
    QMetaObject::Connection m_okConnection;
};

class TfrmHxModelQST : public TfrmHxModel {
    Q_OBJECT
public:
    TfrmHxModelQST(QWidget* owner, const TCampaignDialogs& dialogs);
    int GetModelType() const override { return 0; }
    void RefreshLanguage() override;

    QCheckBox* PollSendFirstBox() const { return cbPollSendFirst; }
    QCheckBox* PollSendNextBox() const { return cbPollSendNext; }
    QCheckBox* PollSendRefusCampClosedBox() const { return cbPollSendRefusCampClosed; }
    QCheckBox* PollSendRefusQstClosedBox() const { return cbPollSendRefusQstClosed; }
    QCheckBox* UseAddrValidationBox() const { return cbUseAddrValidation; }

protected:
    void LoadControls() override;
    void SaveControls() override;
    const TLanguageStrings& NewModelCaption() const override { return kNewCampaignModelText; }
    const TLanguageStrings& FileFilter() const override;
    QStringList AllowedExtensions() const override;

private:
    QLabel* lblPollerAction;
    QCheckBox* cbPollSendFirst;
    QCheckBox* cbPollSendNext;
    QCheckBox* cbPollSendRefusCampClosed;
    QCheckBox* cbPollSendRefusQstClosed;
    QCheckBox* cbUseAddrValidation;
};

class TfrmHxModelXLS : public TfrmHxModel {
    Q_OBJECT
public:
    TfrmHxModelXLS(QWidget* owner, const TCampaignDialogs& dialogs);
    int GetModelType() const override { return 1; }
    void RefreshLanguage() override;

    // The second button of the document field: the model's document written
    // to a file the user chooses, under a safe form of its name.
    void SaveDocumentAs();
    QToolButton* SaveAsButton() const { return btnSaveAs; }

protected:
    void LoadControls() override;
    const TLanguageStrings& NewModelCaption() const override { return kNewRestitutionModelText; }
    const TLanguageStrings& FileFilter() const override;
    QStringList AllowedExtensions() const override;

private:
    QToolButton* btnSaveAs;
};
