/*
 * Shows a modal dialog with three ways to paste onto a pattern and returns the one picked. The
 * constructor builds the widgets without captions; Prepare sets the texts, enables the choices
 * that apply and checks a default, so it must run before the form is shown, as Execute does. Ask
 * wraps the whole exchange for the clipboard: create, execute, read the choice, delete.
 */
#include "qst/gui/TfrmQstClipboardAskPastePattern.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr TLanguageStrings Title{u"Coller", u"Paste"};
constexpr TLanguageStrings OkCaption{u"OK", u"OK"};
constexpr TLanguageStrings CancelCaption{u"Annuler", u"Cancel"};
constexpr TLanguageStrings AboveCaption{u"Insérer et coller au dessus", u"Insert and paste above"};
constexpr TLanguageStrings BelowCaption{u"Insérer et coller en dessous", u"Insert and paste below"};
constexpr TLanguageStrings ReplaceCaption{u"Coller et remplacer", u"Paste and replace"};

} // namespace

TfrmQstClipboardAskPastePattern::TfrmQstClipboardAskPastePattern(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQstClipboardAskPastePattern"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(459, 233);
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    QFont bold = font();
    bold.setBold(true);
    // All three buttons share the panel as parent, which makes them exclusive in Qt: checking one
    // unchecks the others.
    const auto radio = [&](const char* name) {
        auto* button = new QRadioButton(panel);
        button->setObjectName(QLatin1String(name));
        button->setFont(bold);
        layout->addWidget(button);
        return button;
    };
    rbtnInsertAndPasteAbove = radio("rbtnInsertAndPasteAbove");
    rbtnInsertAndPasteBelow = radio("rbtnInsertAndPasteBelow");
    rbtnPasteAndAdd = radio("rbtnPasteAndAdd");
    layout->addStretch();
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The panel takes what the buttons on its right leave of the form.
    const int margin = ScaledPixels4();
    // Three margins are taken off the width and two off the height: with a margin of 4 and a
    // button 100 wide, the panel is 347 by 225.
    panel->resize(459 - 3 * margin - btnOk->width(), 233 - 2 * margin);
    LayoutDialogButtons(this, panel, btnOk, 0, btnCancel);
}

void TfrmQstClipboardAskPastePattern::Prepare(bool defaultToReplace, bool firstItem, bool insertionAllowed)
{
    setWindowTitle(LangText(Title));
    btnOk->setText(LangText(OkCaption));
    btnCancel->setText(LangText(CancelCaption));
    rbtnInsertAndPasteAbove->setText(LangText(AboveCaption));
    rbtnInsertAndPasteBelow->setText(LangText(BelowCaption));
    rbtnPasteAndAdd->setText(LangText(ReplaceCaption));
    rbtnInsertAndPasteAbove->setEnabled(!firstItem && insertionAllowed);
    rbtnInsertAndPasteBelow->setEnabled(insertionAllowed);
    // Reads the enabled states set just above, so the order matters. When "above" is offered it
    // wins even if defaultToReplace is true; on a first item with insertion allowed, that flag
    // decides between replace and below.
    if (rbtnInsertAndPasteAbove->isEnabled())
        rbtnInsertAndPasteAbove->setChecked(true);
    else if (!rbtnInsertAndPasteBelow->isEnabled() || defaultToReplace)
        rbtnPasteAndAdd->setChecked(true);
    else
        rbtnInsertAndPasteBelow->setChecked(true);
}

int TfrmQstClipboardAskPastePattern::Execute(bool defaultToReplace, bool firstItem, bool insertionAllowed)
{
    Prepare(defaultToReplace, firstItem, insertionAllowed);
    return exec();
}

// Replace is the fallback, so 2 is also the answer while no button is checked, as before Prepare.
int TfrmQstClipboardAskPastePattern::GetChoice() const
{
    if (rbtnInsertAndPasteAbove->isChecked())
        return 0;
    return rbtnInsertAndPasteBelow->isChecked() ? 1 : 2;
}

bool TQstPastePatternQuestion::Ask(bool defaultToReplace, bool firstItem, bool insertionAllowed, int& choice)
{
    // The form's parent may be destroyed while the modal loop runs, taking the form with it. The
    // QPointer then turns null, and Ask returns false with choice untouched.
    QPointer<TfrmQstClipboardAskPastePattern> form = new TfrmQstClipboardAskPastePattern(m_parent);
    const int result = form->Execute(defaultToReplace, firstItem, insertionAllowed);
    if (!form)
        return false;
    // Written even when the dialog was cancelled, so the caller may use it only if Ask returns
    // true.
    choice = form->GetChoice();
    delete form;
    return result == QDialog::Accepted;
}
