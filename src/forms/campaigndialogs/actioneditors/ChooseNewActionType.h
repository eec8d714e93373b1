#pragma once
// The type and the model of a new action: five radio buttons (the types that
// are created by hand) above the server's models that suit the checked type.

#include "common/lang/LocalizedComponent.h"
#include "forms/campaigndialogs/CampaignDialogs.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QPushButton;
class QRadioButton;
class TPatchedListView;
class THxModelList;

class TfrmHxChooseNewActionType : public QDialog, public ILocalizedComponent {
public:
    explicit TfrmHxChooseNewActionType(QWidget* owner = nullptr);
    ~TfrmHxChooseNewActionType() override;

    // Loads the models (1028) and shows the dialog modally; Rejected, with
    // the error shown, when they cannot be loaded.
    int Execute(THxSession* session);
    // Execute without the modal show: false when the models did not load.
    bool Prepare(THxSession* session);

    // After OK.
    std::uint8_t ChosenType() const { return m_type; }
    qint64 ChosenModelId() const { return m_modelId; }

    void RefreshLanguage() override;

    // The radio buttons in their top order: launch, integration, reporting,
    // SQL, questionnaire reporting.
    const std::vector<QRadioButton*>& TypeButtons() const { return m_buttons; }
    TPatchedListView* ModelList() const { return lvModels; }
    QPushButton* OkButton() const { return btnOK; }
    QWidget* TypePanel() const { return pnlUp; }
    // Checks the button of `type` and refills the list as a click does.
    void ChooseType(std::uint8_t type);
    // Selects the listed model `modelId`; false when it is not listed.
    bool SelectModel(qint64 modelId);
    // The listed models' ids, in list order.
    std::vector<qint64> ListedModelIds() const;
    void btnOKClick();

private:
    void FillModelList();
    void SpreadTypeButtons();
    std::uint8_t CheckedType() const;

    THxSession* m_session = nullptr;
    std::unique_ptr<THxModelList> m_models;
    std::uint8_t m_type = 0;
    qint64 m_modelId = 0;

    QWidget* pnl;
    QWidget* pnlUp;
    QWidget* pnlDown;
    std::vector<QRadioButton*> m_buttons;
    TPatchedListView* lvModels;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The record's entry: the form above, made per use; `restricted` is taken
// and not used, the dialog having one mode only.
class TChooseNewActionTypeDialog : public IChooseNewActionTypeDialog {
public:
    int Execute(QWidget* owner, THxSession* session, bool restricted, std::uint8_t& type, qint64& modelId) override;
};

// Where the radio buttons go in a panel of `panelHeight`: the first keeps
// `firstTop`, the last leaves below it the room the first leaves above it,
// those between at equal gaps (rounded to the nearest pixel).
std::vector<int> SpreadTops(int firstTop, int buttonHeight, int count, int panelHeight);
