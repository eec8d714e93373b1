#pragma once
// The run dialog of an integration action: one of the statement dates the
// prepare reply offers, and whether to run in diagnostic mode.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class THxActionIntCamp;

class TfrmHxSelectDateArreteForIntegration : public QDialog {
public:
    explicit TfrmHxSelectDateArreteForIntegration(QWidget* owner = nullptr);

    // The prepared action; on Accepted its DateArrete is one of the offered
    // dates (the entry's own value) and DiagMode is as chosen.
    int Execute(THxActionIntCamp* action);
    // Fills the list from the action (done by Execute; tests call it alone).
    void LoadDates(THxActionIntCamp* action);
    // OK: refused without a chosen date.
    void btnOKClick();

    QComboBox* DateList() const { return cbDateArrete; }
    QCheckBox* DiagnosticBox() const { return cbDoDiags; }
    QPushButton* OkButton() const { return btnOK; }

private:
    THxActionIntCamp* m_action = nullptr;
    QWidget* pnl;
    QLabel* lblDateArrete;
    QComboBox* cbDateArrete;
    QCheckBox* cbDoDiags;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
