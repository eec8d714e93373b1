#pragma once
// Which kind of model to add: a questionnaire (campaign) model or a
// spreadsheet (restitution) model.

#include "common/lang/LocalizedComponent.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class TfrmHxChooseNewModelType : public QDialog, public ILocalizedComponent {
    Q_OBJECT
public:
    explicit TfrmHxChooseNewModelType(QWidget* owner = nullptr);
    ~TfrmHxChooseNewModelType() override;

    // Starts on the questionnaire model and shows the dialog modally.
    int Execute();
    // After OK: 0 questionnaire, 1 spreadsheet.
    int ChosenType() const;

    void RefreshLanguage() override;

    QRadioButton* CampaignChoice() const { return rbCampaign; }
    QRadioButton* RestitutionChoice() const { return rbRestitution; }
    QPushButton* OkButton() const { return btnOk; }

private:
    QWidget* pnl;
    QRadioButton* rbCampaign;
    QRadioButton* rbRestitution;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
