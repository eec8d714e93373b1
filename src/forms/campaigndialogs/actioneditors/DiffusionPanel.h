#pragma once
// The distribution panel of the launch, spreadsheet-report and restitution
// editors: the address book and its e-mail axis, the assignment relationship
// with the axis linking it to the address book and the diffusion axes, and
// for a launch the additional validation and visualisation axes. It edits
// the kernel part of the action's configuration in place.

#include "common/lang/LocalizedComponent.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class THxClientTableComboBox;
class THxAction;
class THxActionLctCampConfig;
class THxActionWithKernelConfig;
class THxClientDatabase;
class THxSession;

using TSessionCallback = std::function<THxSession*()>;

class TDiffusionPanel : public QWidget, public ILocalizedComponent {
public:
    explicit TDiffusionPanel(QWidget* parent = nullptr);
    ~TDiffusionPanel() override;

    // Binds the panel (nothing when `action` is its action already) and
    // shows the stored choices; loading never empties one of them.
    void SetAction(THxAction* action);
    void SetSessionCallback(TSessionCallback callback) { m_session = std::move(callback); }
    void SetReadOnly(bool readOnly);
    // Stores the drop-downs' axes and the forwarding permission, then checks;
    // false with the first refusal.
    bool CheckAndStore(QString& message);
    // The address book's columns, then the diffusion list's entries not
    // among them.
    void GetKernelColumns(QStringList& columns) const;

    void RefreshLanguage() override;

    THxClientTableComboBox* AddressBookPicker() const { return cbAddressBook; }
    QComboBox* EMailAxisList() const { return cbAxeEMail; }
    THxClientTableComboBox* AssignmentPicker() const { return cbAffectation; }
    QComboBox* LinkingAxisList() const { return cbAxeLink; }
    QListWidget* DiffusionList() const { return lbDiffusion; }
    QListWidget* ValidationList() const { return lbValidation; }
    QListWidget* VisualizationList() const { return lbVisualization; }
    QCheckBox* ForwardingCheck() const { return chkRedirect; }

private:
    void AddressBookChanged();
    void AssignmentChanged();
    void FillLinkingAxes();
    void DiffusionClicked();
    void ValidationClicked();
    void VisualizationClicked();
    // Refills one additional-axes list from the root's axes less `exclude`.
    void FillAdditionalList(QListWidget* list, QStringList& stored, const QStringList& exclude);
    void FillAdditionalLists();
    QStringList RootAxes() const;

    THxAction* m_action = nullptr;
    THxActionWithKernelConfig* m_config = nullptr;
    THxActionLctCampConfig* m_launch = nullptr;
    const THxClientDatabase* m_database = nullptr;
    TSessionCallback m_session;
    bool m_loading = false;
    // Set while the panel changes a list's selection itself.
    bool m_filling = false;

    QLabel* lblAddressBook;
    THxClientTableComboBox* cbAddressBook;
    QLabel* lblAxeEMail;
    QComboBox* cbAxeEMail;
    QLabel* lblAffectation;
    THxClientTableComboBox* cbAffectation;
    QLabel* lblAxeLink;
    QComboBox* cbAxeLink;
    QLabel* lblDiffusion;
    QListWidget* lbDiffusion;
    QLabel* lblValidation;
    QListWidget* lbValidation;
    QLabel* lblVisualization;
    QListWidget* lbVisualization;
    QCheckBox* chkRedirect;
};
