/*
 * Builds the error window in its constructor and runs it from ShowText. ShowText keeps the form on
 * the stack, sets caption and text, then blocks in exec until the user dismisses it. Button,
 * Escape and title bar all end as a rejected dialog, so the result is dropped.
 */
#include "forms/history/ViewErrorForm.h"

#include "common/gui/ApplicationMainForm.h"
#include "common/lang/LanguageManager.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const TLanguageStrings kClose{u"Fermer", u"Close"};
} // namespace

TfrmHxViewError::TfrmHxViewError(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHxViewError"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("mmoError"));
    m_memo->setReadOnly(true);
    // Without wrapping, a long line runs past the right edge and is reached through the scroll bar
    // below.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_close = new QPushButton(LangText(kClose), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    // The close button is the cancel button too: Escape (QDialog's reject) and
    // the button end the same way.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);

    setSizeGripEnabled(true);
    setMinimumSize(300, 300);
    // The minimum height wins over 298, so the window opens 510 by 300.
    resize(510, 298);
}

void TfrmHxViewError::SetText(const QString& text)
{
    m_memo->setPlainText(text);
}

void TfrmHxViewError::ShowText(const QString& text, const QString& caption)
{
    TfrmHxViewError form(ApplicationMainForm());
    form.setWindowTitle(caption);
    form.SetText(text);
    // The memo, created first, would otherwise take the focus on opening.
    form.m_close->setFocus();
    form.exec();
}
