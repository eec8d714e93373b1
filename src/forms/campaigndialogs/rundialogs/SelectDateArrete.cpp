/*
 * Asks for a statement date and a diagnostic flag and writes both into the action. Execute fills
 * the list through LoadDates, then runs the dialog; btnOKClick stores the choice and accepts. The
 * action is held by plain pointer from LoadDates on, so it must outlive the dialog's use. Cancel
 * leaves it unchanged.
 */
#include "forms/campaigndialogs/rundialogs/SelectDateArrete.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/FormatDateTime.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/actions/HxActionIntCamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const TLanguageStrings kCaption{u"Sélectionnez une date d'arrêté", u"Select a statement date"};
const TLanguageStrings kStatementDate{u"Date d'arrêté", u"Statement date"};
const TLanguageStrings kDiagnostic{u"Exécuter en mode de diagnostic", u"Run in diagnostic mode"};

} // namespace

TfrmHxSelectDateArreteForIntegration::TfrmHxSelectDateArreteForIntegration(QWidget* owner) : QDialog(owner)
{
    resize(ScaleToScreenPPI(501), ScaleToScreenPPI(183));
    setWindowTitle(LangText(kCaption));
    pnl = new QWidget(this);
    pnl->resize(ScaleToScreenPPI(493), ScaleToScreenPPI(135));
    lblDateArrete = BoldLabel(pnl, LangText(kStatementDate));
    lblDateArrete->move(ScaleToScreenPPI(12), ScaleToScreenPPI(16));
    cbDateArrete = new QComboBox(pnl);
    cbDateArrete->setGeometry(ScaleToScreenPPI(12), ScaleToScreenPPI(38), ScaleToScreenPPI(200), ScaleToScreenPPI(23));
    cbDoDiags = new QCheckBox(LangText(kDiagnostic), pnl);
    QFont bold = cbDoDiags->font();
    bold.setBold(true);
    cbDoDiags->setFont(bold);
    cbDoDiags->setGeometry(ScaleToScreenPPI(12), ScaleToScreenPPI(76), ScaleToScreenPPI(400), ScaleToScreenPPI(21));
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmHxSelectDateArreteForIntegration::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A date already set in the action (not 0) becomes the sole entry, and the offered dates are then
// ignored. The diagnostic box is not reset here.
void TfrmHxSelectDateArreteForIntegration::LoadDates(THxActionIntCamp* action)
{
    m_action = action;
    cbDateArrete->clear();
    cbDateArrete->setEnabled(true);
    // Each entry keeps its own date: its text, in the user's short format,
    // is only shown (a two-digit year would not read back the same).
    const auto add = [this](TDateTime date) { cbDateArrete->addItem(DateToStr(date), QVariant(double(date))); };
    if (action->DateArrete != 0)
        add(action->DateArrete);
    else
        for (int i = 0; i < action->StatementDates.Count(); ++i)
            add(action->StatementDates.Get(i));
    // A single entry is chosen and locked. With three dates, or none, the index is -1, so that OK
    // cannot pass on a date nobody picked.
    cbDateArrete->setCurrentIndex(cbDateArrete->count() == 1 ? 0 : -1);
    if (cbDateArrete->count() == 1)
        cbDateArrete->setEnabled(false);
}

int TfrmHxSelectDateArreteForIntegration::Execute(THxActionIntCamp* action)
{
    if (!action)
        return QDialog::Rejected;
    LoadDates(action);
    return exec();
}

void TfrmHxSelectDateArreteForIntegration::btnOKClick()
{
    if (!m_action)
        return;
    // This also catches an empty list. The error text is the window's own caption, which already
    // asks for a date.
    if (cbDateArrete->currentIndex() < 0) {
        ErrorBoxLang(kCaption);
        return;
    }
    // The item's data holds the full double, so the action gets exactly the offered value,
    // whatever the shown text leaves out.
    m_action->DateArrete = cbDateArrete->currentData().toDouble();
    m_action->DiagMode = cbDoDiags->isChecked();
    accept();
}
