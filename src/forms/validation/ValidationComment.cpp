/*
 * Shows an answer's validation comment in a memo, to be edited or just read. Prepare loads the
 * text and derives the caption and the read-only state from the mode; Execute does the same, then
 * runs the window modally. The answer is only read here, through a const pointer: an edited text
 * leaves through Comment().
 */
#include "forms/validation/ValidationComment.h"

#include "common/gui/DialogLayout.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "hxclient/objects/HxAnswer.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Indexed by mode, so the order must follow TValidationCommentMode.
const TLanguageStrings kCaptions[] = {
    {u"Commentaire de validation de la réponse :", u"Answer validation comment:"},
    {u"Commentaire d'invalidation de la réponse :", u"Answer invalidation comment:"},
    {u"Commentaire de validation", u"Validation comment"},
};

} // namespace

TfrmHxValidationComment::TfrmHxValidationComment(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    pnl = new QWidget(this);
    memoComment = new QPlainTextEdit(pnl);
    memoComment->setObjectName(QStringLiteral("memoComment"));
    // Both scroll bars: long lines scroll rather than wrap.
    memoComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    pnl->resize(s(392), s(250));
    memoComment->setGeometry(0, 0, pnl->width(), pnl->height());
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    setMinimumSize(300, 300);
    setWindowTitle(LangText(kCaptions[0]));
}

void TfrmHxValidationComment::Prepare(const THxAnswer* answer, std::uint8_t mode)
{
    m_answer = answer;
    // A mode above 2 is taken as vcmView, which keeps the caption index within its three entries:
    // 7 becomes 2.
    m_mode = mode <= vcmView ? mode : std::uint8_t(vcmView);
    memoComment->setPlainText(answer ? answer->ValidationComment : QString());
    setWindowTitle(LangText(kCaptions[m_mode]));
    // Validating and invalidating leave the memo editable whatever the answer's right. In view
    // mode a null answer counts as having no right, so the memo is read-only.
    memoComment->setReadOnly(m_mode == vcmView && !(answer && answer->HasValidationRight));
    // The comment kept from the last change is offered whole: what the user
    // types replaces it rather than running on after it.
    memoComment->selectAll();
    memoComment->setFocus();
}

int TfrmHxValidationComment::Execute(const THxAnswer* answer, std::uint8_t mode)
{
    Prepare(answer, mode);
    return exec();
}

QString TfrmHxValidationComment::Comment() const
{
    return memoComment->toPlainText();
}
