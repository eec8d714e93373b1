#pragma once
// What the launch, restitution and spreadsheet-report editors share beyond
// the tabbed form: the diffusion tab opening with the diffusion panel and a
// tagged file name (its placeholders in a right-click menu), then the data
// and the model's messages tabs, with the messages compared with their copy
// at load; the launch and restitution editors add the compartment tree, the
// statement-date source and the blocking box (THxCompartmentActionForm); the
// restitution and report editors mail and store their files through the same
// four boxes (TMailingBoxes).

#include "forms/campaigndialogs/actioneditors/TabbedActionForm.h"

#include <QCheckBox>
#include <QLineEdit>

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QLabel;
class QMenu;
class THxAction;
class THxClientMetadata;
class THxMessageList;
class THxModel;
class TActionDataTab;
class TActionMessagesTab;
class TCompartmentTreeScrollBox;
class TDateArreteSourcePanel;
class TDiffusionPanel;
struct TCampaignDialogs;
struct TLanguageStrings;

class THxDiffusionActionForm : public THxTabbedActionForm {
public:
    // The tagged name's placeholder menu, as a right click builds it.
    virtual QMenu* BuildPlaceholderMenu() = 0;

    TDiffusionPanel* Diffusion() const { return m_diffusion; }
    TActionMessagesTab* Messages() const { return m_messages; }

protected:
    using THxTabbedActionForm::THxTabbedActionForm;

    // The action form's load, then `action` as the editor's kind in `own`:
    // Accepted, or the load's answer, or Rejected for an action of another kind.
    template <typename A>
    int LoadActionAs(A*& own, THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings)
    {
        const int result = THxActionForm::LoadAction(session, action, isNew, siblings);
        if (result != QDialog::Accepted)
            return result;
        own = dynamic_cast<A*>(action);
        return own ? QDialog::Accepted : QDialog::Rejected;
    }

    // The diffusion, `dataPage`, messages and `morePages` tabs; on the first,
    // the diffusion panel and the name's caption and edit.
    void CreateDiffusionTabs(const TCampaignDialogs& dialogs, QWidget* dataPage,
                             std::initializer_list<QWidget*> morePages = {});
    // The panel at the top, the name's row under it; the row's bottom.
    int LayOutNameRow();
    // The first three tabs' captions and the name's caption.
    void RefreshDiffusionTexts(const TLanguageStrings& nameCaption);
    // After the load: the buttons for read-only, the messages tab on
    // `model`'s messages of the `types` bits, and their copy at load.
    void SetupMessages(THxSession* session, THxModel* model, unsigned types);
    // The model's messages differ from their copy at load.
    bool MessagesChanged(const THxModel* model) const;
    // A questionnaire mail whose publication address does not stand apart is
    // refused on the messages tab; false then.
    bool CheckSentMessages(const THxModel* model);
    QStringList KernelColumns() const;

    QWidget* tsDiffusion = nullptr;
    TActionMessagesTab* m_messages = nullptr;
    TDiffusionPanel* m_diffusion = nullptr;
    QLabel* lblFileName = nullptr;
    QLineEdit* edtFileName = nullptr;
    std::unique_ptr<THxMessageList> m_messagesAtLoad;
};

class THxCompartmentActionForm : public THxDiffusionActionForm {
public:
    ~THxCompartmentActionForm() override;

    // The system variables, the root compartment's axes and the kernel columns.
    QMenu* BuildPlaceholderMenu() override;

    TCompartmentTreeScrollBox* Tree() const;
    TDateArreteSourcePanel* DateSource() const { return m_dateSource; }
    QCheckBox* BlockingCheck() const { return cbPersoErrorAsErrors; }

protected:
    using THxDiffusionActionForm::THxDiffusionActionForm;

    // The tabs with the compartment tree's data tab; under the name, the
    // statement-date source and the blocking box.
    void CreateCompartmentTabs(const TCampaignDialogs& dialogs, std::initializer_list<QWidget*> morePages = {});
    // The name's row, the date source and the blocking box; the box's bottom.
    int LayOutDiffusionRows();
    // The tree, the diffusion panel and the date source on `action`; the
    // tagged name (a new action's: the first system variable and
    // `extension`) and the blocking box of `config`.
    template <typename C>
    void ShowConfig(C& config, THxSession* session, THxAction* action, bool isNew, const QString& extension)
    {
        m_metadata = [&config] { return config.Metadata.get(); };
        ShowAction(session, action);
        if (isNew)
            config.TaggedQstName = NewTaggedName(extension);
        edtFileName->setText(config.TaggedQstName);
        cbPersoErrorAsErrors->setChecked(config.PersoErrorAsErrors);
    }
    void ShowAction(THxSession* session, THxAction* action);
    static QString NewTaggedName(const QString& extension);
    // The header fields, the tagged name (with `extension` added when it
    // lacks it) and the blocking box into `config`.
    template <typename C>
    void StoreConfig(C& config, const QString& extension)
    {
        const QString name = TaggedName(extension);
        StoreHeaderFields();
        config.TaggedQstName = name;
        config.PersoErrorAsErrors = cbPersoErrorAsErrors->isChecked();
    }
    void SetDiffusionReadOnly();
    // `extension` added to a name without it; the name.
    QString TaggedName(const QString& extension);
    // The diffusion panel, the date source and the tree stored, or the first
    // refusal shown on its tab; false then.
    bool StoreDiffusion();
    // StoreDiffusion, then `config`'s model (in `model`) with its messages
    // marked changed when they are and checked; false at the first refusal.
    template <typename C>
    bool StoreDiffusionAndMessages(C& config, const THxModel*& model)
    {
        if (!StoreDiffusion())
            return false;
        model = config.Metadata ? config.Metadata->Model.get() : nullptr;
        if (MessagesChanged(model))
            config.ModelMessagesChanged = true;
        return CheckSentMessages(model);
    }
    void changeEvent(QEvent* event) override;

    TActionDataTab* tsData = nullptr;
    TDateArreteSourcePanel* m_dateSource = nullptr;
    QCheckBox* cbPersoErrorAsErrors = nullptr;

private:
    // The metadata of the action shown; none before.
    std::function<const THxClientMetadata*()> m_metadata;
};

// Mailing and storing the generated files, each with its compression box,
// which follows it.
struct TMailingBoxes {
    QCheckBox* SendMails = nullptr;
    QCheckBox* ZipMails = nullptr;
    QCheckBox* WriteFiles = nullptr;
    QCheckBox* ZipFiles = nullptr;

    // On `page`; a click on a main box applies the rule.
    void Create(QWidget* page, THxTabbedActionForm* form);
    void ApplyCompressionRule(bool readOnly);
    // The main boxes one above the other at `left` from `top`, the
    // compression boxes past the wider main box's caption, at `minZipLeft`
    // at the least.
    void LayOut(int left, int top, int checkHeight, int minZipLeft);
    void RefreshTexts();
    void Disable();
    // Empty with a main box checked, else the refusal naming both.
    QString NoneCheckedRefusal() const;
    template <typename C>
    void Load(const C& config)
    {
        SetChecked(config.DoSendMails, config.DoZipFiles, config.DoWriteFiles, config.DoZipCopiedFiles);
    }
    template <typename C>
    void Store(C& config) const
    {
        GetChecked(config.DoSendMails, config.DoZipFiles, config.DoWriteFiles, config.DoZipCopiedFiles);
    }

private:
    void SetChecked(bool send, bool zipMails, bool write, bool zipFiles);
    void GetChecked(bool& send, bool& zipMails, bool& write, bool& zipFiles) const;
};

// The menu of the placeholders a tagged file name may hold: the system
// variables, the root compartment's axes, then the kernel columns not among
// them; a click types the name between "[[" and "]]" into `edit`.
QMenu* BuildTaggedNameMenu(QWidget* owner, QLineEdit* edit, const THxClientMetadata* metadata,
                           const QStringList& kernelColumns);

// "You must check at least one option" naming the two boxes.
QString OneOptionNeededText(const QString& first, const QString& second);
