/*
 * Asks for one of two model kinds in a small modal dialog. Execute runs it, and ChosenType is read
 * once it has returned with OK. The texts are set by RefreshLanguage, apart from the layout, so
 * that they can be set again while the dialog lives.
 */
#include "forms/models/ChooseNewModelType.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/models/ModelForm.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

const TLanguageStrings kCaption{u"Choisissez un type de modèle", u"Choose a model type"};
const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};

} // namespace

TfrmHxChooseNewModelType::TfrmHxChooseNewModelType(QWidget* owner) : QDialog(owner)
{
    pnl = new QWidget(this);
    // Both choices share one parent, which is what makes Qt treat them as exclusive.
    rbCampaign = new QRadioButton(pnl);
    rbRestitution = new QRadioButton(pnl);
    for (QRadioButton* choice : {rbCampaign, rbRestitution}) {
        QFont bold = choice->font();
        bold.setBold(true);
        choice->setFont(bold);
    }
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    rbCampaign->setGeometry(s(8), s(8), s(260), s(22));
    rbRestitution->setGeometry(s(8), s(38), s(260), s(22));
    pnl->resize(s(276), s(68));
    btnOk->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
    // Freezes the size that the layout call above has just produced, so it must come after it.
    setFixedSize(size());
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TfrmHxChooseNewModelType::~TfrmHxChooseNewModelType()
{
    // Undoes the registration made in the constructor; Languages() may give nothing, hence the
    // test in both places.
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmHxChooseNewModelType::RefreshLanguage()
{
    setWindowTitle(LangText(kCaption));
    rbCampaign->setText(LangText(kNewCampaignModelText));
    rbRestitution->setText(LangText(kNewRestitutionModelText));
    btnOk->setText(LangText(kOk));
    btnCancel->setText(LangText(kCancel));
}

int TfrmHxChooseNewModelType::Execute()
{
    // Set on each run, because a dialog shown a second time would otherwise keep the earlier
    // choice.
    rbCampaign->setChecked(true);
    return exec();
}

int TfrmHxChooseNewModelType::ChosenType() const
{
    return rbRestitution->isChecked() ? 1 : 0;
}
