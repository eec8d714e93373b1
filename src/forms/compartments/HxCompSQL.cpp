/*
 * Shows a compartment's script in a resizable modal dialog: Execute builds the dialog on the
 * stack, Prepare fills the text box, and exec blocks until the user closes the window, so no
 * instance outlives the call.
 */
#include "forms/compartments/HxCompSQL.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const TLanguageStrings kCaption{u"Script SQL du compartiment", u"Compartment's SQL script"};

} // namespace

TfrmHXCompSQL::TfrmHXCompSQL(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHXCompSQL"));
    setSizeGripEnabled(true);
    auto* pnl = new QWidget(this);
    memo = new QPlainTextEdit(pnl);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    btnOK = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    pnl->resize(ScaleToScreenPPI(560), ScaleToScreenPPI(320));
    btnOK->resize(ScaleToScreenPPI(75), ScaleToScreenPPI(25));
    LayoutDialogButtons(this, pnl, btnOK, 1);
    setMinimumSize(300, 200);
    setWindowTitle(LangText(kCaption));
}

void TfrmHXCompSQL::Execute(QWidget* parent, const QStringList& script)
{
    TfrmHXCompSQL dialog(parent);
    dialog.Prepare(script);
    dialog.exec();
}

void TfrmHXCompSQL::Prepare(const QStringList& script)
{
    // One string with a newline between lines: "A" and "B" become two rows. As plain text, markup
    // characters in the script appear literally, and an empty list leaves the box blank.
    memo->setPlainText(script.join(u'\n'));
}
