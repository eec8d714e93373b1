/*
 * Lets the user pick one or more names from a list and writes them to the caller's list. Prepare
 * keeps a pointer to that list, fills the box and preselects its current names. OK and a double
 * click both go through TakeSelection, which replaces the list and closes the dialog, or refuses
 * an empty selection.
 */
#include "forms/compartments/HxSelectAxesFromTable.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/TextUtils.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kCaption{u"Sélection d'axes", u"Axes selection"};
const TLanguageStrings kNoAxis{u"Il faut sélectionner au moins un axe.", u"At least one axis must be selected."};

} // namespace

TfrmHxSelectAxesFromTable::TfrmHxSelectAxesFromTable(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxSelectAxesFromTable"));
    setSizeGripEnabled(true);
    pnl = new QWidget(this);
    LB = new QListWidget(pnl);
    LB->setObjectName(QStringLiteral("LB"));
    LB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LB);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LB, &QListWidget::itemDoubleClicked, this, [this] { LBDblClick(); });
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    pnl->resize(s(280), s(260));
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    setMinimumSize(300, 200);
    setWindowTitle(LangText(kCaption));
}

int TfrmHxSelectAxesFromTable::Execute(QWidget* parent, const QStringList& offered, QStringList& result)
{
    TfrmHxSelectAxesFromTable dialog(parent);
    dialog.Prepare(offered, result);
    return dialog.exec();
}

void TfrmHxSelectAxesFromTable::Prepare(const QStringList& offered, QStringList& result)
{
    // The caller's list must outlive the dialog, as it is written when the choice is accepted.
    m_result = &result;
    QStringList sorted = offered;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return CompareStrings(a, b, false) < 0; });
    LB->clear();
    for (const QString& axis : sorted) {
        auto* item = new QListWidgetItem(axis, LB);
        // Selection works only because the item already belongs to LB. Case is ignored: a stored
        // "amount" preselects "Amount", and accepting then stores the offered spelling.
        item->setSelected(result.contains(axis, Qt::CaseInsensitive));
    }
}

bool TfrmHxSelectAxesFromTable::TakeSelection()
{
    QStringList chosen;
    // Names are collected in displayed order, not in the order they were clicked.
    for (int i = 0; i < LB->count(); ++i)
        if (LB->item(i)->isSelected())
            chosen << LB->item(i)->text();
    // The caller's list stays untouched on refusal. On success it is replaced, so a previous name
    // that was not offered drops out.
    if (chosen.isEmpty() || !m_result)
        return false;
    *m_result = chosen;
    accept();
    return true;
}

void TfrmHxSelectAxesFromTable::btnOKClick()
{
    if (!TakeSelection())
        ErrorBoxLang(kNoAxis);
}

void TfrmHxSelectAxesFromTable::LBDblClick()
{
    // The result is ignored: an empty selection leaves the dialog open without the message that OK
    // would show.
    TakeSelection();
}
