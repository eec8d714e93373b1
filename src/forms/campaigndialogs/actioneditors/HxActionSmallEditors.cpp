/*
 * Implements the simple action editors, one for an SQL text and two for attachment choices, on a
 * shared panel form. LoadAction calls Prepare, which has the derived form show the action, applies
 * the read-only state and refreshes the texts, and then runs the dialog. The OK button leads to
 * CheckAndStore, where the derived form writes its controls to the action it kept from ShowAction;
 * Cancel writes nothing. Derived constructors call RegisterLanguage last, because it refreshes
 * texts on controls they have just created.
 */
#include "forms/campaigndialogs/actioneditors/HxActionSmallEditors.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionRelance.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kNewSql{u"Nouvelle action SQL", u"New SQL Action"};
const TLanguageStrings kEmptySql{u"La phrase SQL est vide.", u"Empty SQL sentence."};
const TLanguageStrings kDoSendMessage{u"Envoyer le message de fermeture", u"Send the closing message"};
const TLanguageStrings kAttachQst{u"Joindre la dernière réponse (ou le questionnaire envoyé)",
                                  u"Attach the last answer (or the last questionnaire sent)"};
const TLanguageStrings kAttachPDF{u"Joindre la dernière réponse en PDF", u"Attach the last answer as a PDF file"};
const TLanguageStrings kAttachHisto{u"Joindre l'historique des réponses", u"Attach answers log"};

int S(int value)
{
    return ScaleToScreenPPI(value);
}

// The ends go as the server's own trimming would take them: every control
// character and blank, nothing inside is touched.
QString TrimBlanks(const QString& text)
{
    // Two indexes close in on the text from both ends. A tab, a blank, "SELECT 1" and a CR LF make
    // 12 characters: first stops at 2, last at 10, and the 8 between are kept. A text of blanks
    // alone makes first meet last and gives an empty string. A no-break space lies above u' ' and
    // stays, whereas QString::trimmed would remove it.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

// The lambda calls the virtual btnOKClick, so a derived override would run. The language is not
// registered here, as the derived controls do not exist yet.
THxPanelActionForm::THxPanelActionForm(QWidget* owner, QSize clientSize) : THxActionForm(owner, clientSize)
{
    pnl = new QWidget(this);
    pnl->setObjectName(QStringLiteral("pnl"));
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Kept out of the base constructor because a virtual call made there would not reach the derived
// RefreshOwnTexts. Without a language manager the texts are still set once.
void THxPanelActionForm::RegisterLanguage()
{
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

// Unregistering keeps the manager from calling a destroyed form. The manager is tested again since
// it may be gone by now.
THxPanelActionForm::~THxPanelActionForm()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

// Filling the form is split from exec, so Prepare can be used without opening a modal dialog.
int THxPanelActionForm::LoadAction(THxSession* session, THxAction* action, bool isNew,
                                   const THxSmallActionList* siblings)
{
    const int result = Prepare(session, action, isNew, siblings);
    if (result != QDialog::Accepted)
        return result;
    return exec();
}

int THxPanelActionForm::Prepare(THxSession* session, THxAction* action, bool isNew,
                                const THxSmallActionList* siblings)
{
    // The qualified name is needed: an unqualified call would reach this class's LoadAction, which
    // calls Prepare again without end.
    const int result = THxActionForm::LoadAction(session, action, isNew, siblings);
    if (result != QDialog::Accepted)
        return result;
    // ShowAction returns false for an action of another class, and the dialog is then not opened.
    if (!ShowAction(action))
        return QDialog::Rejected;
    SetupReadOnlyButtons(btnOK, btnCancel);
    // Comes after ShowAction, which may enable boxes according to the action's values.
    if (ReadOnly) {
        GetNameEdit()->setReadOnly(true);
        ApplyReadOnly();
    }
    // The constructor's refresh ran before the action was loaded; this one lets the OK button read
    // "Close" when the form is read-only.
    RefreshLanguage();
    return QDialog::Accepted;
}

void THxPanelActionForm::btnOKClick()
{
    if (!Action || !CheckHeaderInput())
        return;
    // A refusal leaves the dialog open with the time-out unchanged. On success the spin box value
    // is multiplied by 60, so 2 is stored as 120.
    if (!CheckAndStore())
        return;
    Action->CommandTimeout = GetTimeoutSpin()->value() * 60;
    accept();
}

void THxPanelActionForm::RefreshLanguage()
{
    RefreshOwnTexts();
    btnOK->setText(LangText(ReadOnly ? kClose : kOk));
    btnCancel->setText(LangText(kCancel));
}

// Stacks the panel under the description and the buttons under the panel, then sizes the form
// around them. The panel must already have its final size. With no scaling, a panel 300 wide needs
// 316 and the form takes the minimum of 480; one 500 wide gives 516.
void THxPanelActionForm::FitToPanel()
{
    const int margin = S(8);
    const int top = GetDescriptionEdit()->y() + GetDescriptionEdit()->height() + S(10);
    pnl->move(margin, top);
    const int buttonHeight = S(25);
    const int buttonTop = top + pnl->height() + margin;
    btnOK->setGeometry(margin, buttonTop, S(75), buttonHeight);
    btnCancel->setGeometry(margin + S(75) + margin, buttonTop, S(75), buttonHeight);
    // The header's name and description keep a useful width beside the time-out.
    resize(std::max(pnl->width() + 2 * margin, S(480)), buttonTop + buttonHeight + margin);
    // Held to the top left, the three controls keep their place and size when the form's size
    // changes.
    TControlAnchors& anchors = TControlAnchors::Of(this);
    for (QWidget* control : {pnl, static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel)})
        anchors.Anchor(control, akLeft | akTop);
}

TfrmHxActionExecSQL::TfrmHxActionExecSQL(QWidget* owner, const TCampaignDialogs&)
    : THxPanelActionForm(owner, QSize(560, 400))
{
    lblSQL = new QLabel(pnl);
    lblSQL->setTextFormat(Qt::PlainText);
    lblSQL->move(0, 0);
    memo = new QPlainTextEdit(pnl);
    memo->setObjectName(QStringLiteral("memo"));
    // The text is the server's to run: no wrapping hides its lines, no rich text reads it.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab character into the SQL instead of moving to the next control.
    memo->setTabChangesFocus(false);
    // The panel grows with the form under the header; the buttons stay below it.
    const int top = GetDescriptionEdit()->y() + GetDescriptionEdit()->height() + S(10);
    // Laid out from the bottom up, unlike FitToPanel: in an unscaled form 400 high the buttons
    // start at 367 and the panel ends at 359, leaving 8 between them.
    const int buttonHeight = S(25);
    const int buttonTop = height() - buttonHeight - S(8);
    pnl->setGeometry(S(8), top, width() - S(16), buttonTop - S(8) - top);
    memo->setGeometry(0, S(18), pnl->width(), pnl->height() - S(18));
    btnOK->setGeometry(S(8), buttonTop, S(75), buttonHeight);
    btnCancel->setGeometry(S(8) + S(75) + S(8), buttonTop, S(75), buttonHeight);
    // The memo follows the panel and the panel follows the form, so both links are needed for the
    // text area to grow with the window.
    TControlAnchors::Of(pnl).Anchor(memo, akLeft | akTop | akRight | akBottom);
    TControlAnchors& anchors = TControlAnchors::Of(this);
    anchors.Anchor(pnl, akLeft | akTop | akRight | akBottom);
    anchors.Anchor(btnOK, akLeft | akBottom);
    anchors.Anchor(btnCancel, akLeft | akBottom);
    setSizeGripEnabled(true);
    SetTabOrders({memo, btnOK, btnCancel});
    RegisterLanguage();
}

THxActionClass TfrmHxActionExecSQL::GetActionClass() const
{
    return HxActionClassOf<THxActionExecSQL>();
}

void TfrmHxActionExecSQL::GetNewActionCaption(QString& text) const
{
    text = LangText(kNewSql);
}

bool TfrmHxActionExecSQL::ShowAction(THxAction* action)
{
    // The typed pointer is kept for CheckAndStore, which uses it without another test.
    m_sql = dynamic_cast<THxActionExecSQL*>(action);
    if (!m_sql)
        return false;
    memo->setPlainText(m_sql->SQLConfig().SQL);
    return true;
}

void TfrmHxActionExecSQL::ApplyReadOnly()
{
    // Read-only rather than disabled, so the text can still be scrolled, selected and copied.
    memo->setReadOnly(true);
}

bool TfrmHxActionExecSQL::CheckAndStore()
{
    // The emptiness test uses the trimmed text, so blanks and line breaks alone are refused. It
    // comes before StoreHeaderFields, so a refusal leaves the action's header and SQL as they
    // were.
    const QString sql = TrimBlanks(memo->toPlainText());
    if (sql.isEmpty()) {
        ErrorBox(LangText(kEmptySql));
        memo->setFocus();
        return false;
    }
    StoreHeaderFields();
    m_sql->SQLConfig().SQL = sql;
    return true;
}

void TfrmHxActionExecSQL::RefreshOwnTexts()
{
    lblSQL->setText(QStringLiteral("SQL"));
    // The label is in no layout and has to be sized to its text by hand.
    lblSQL->adjustSize();
}

// Places the boxes from the top down, 24 apart before scaling, and ends with top as the panel's
// height: 72 for three boxes, 96 with the message box. Without withMessage, cbDoSendMessage is not
// created, and the later loops skip it by testing for null.
THxAttachmentsActionForm::THxAttachmentsActionForm(QWidget* owner, bool withMessage)
    : THxPanelActionForm(owner, QSize(420, 200))
{
    int top = 0;
    const auto place = [&](QCheckBox*& box, const char* name) {
        box = new QCheckBox(pnl);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(0, top, S(400), S(22));
        top += S(24);
    };
    if (withMessage)
        place(cbDoSendMessage, "cbDoSendMessage");
    place(cbAttachQst, "cbAttachQst");
    place(cbAttachPDF, "cbAttachPDF");
    place(cbAttachHisto, "cbAttachHisto");
    pnl->resize(S(400), top);
    SetTabOrders({cbDoSendMessage, cbAttachQst, cbAttachPDF, cbAttachHisto, btnOK, btnCancel});
}

void THxAttachmentsActionForm::ApplyReadOnly()
{
    for (QCheckBox* box : {cbDoSendMessage, cbAttachQst, cbAttachPDF, cbAttachHisto})
        if (box)
            box->setEnabled(false);
}

// Needs the attachment boxes to exist, so it must not run before the constructor has placed them.
void THxAttachmentsActionForm::RefreshOwnTexts()
{
    if (cbDoSendMessage)
        cbDoSendMessage->setText(LangText(kDoSendMessage));
    cbAttachQst->setText(LangText(kAttachQst));
    cbAttachPDF->setText(LangText(kAttachPDF));
    cbAttachHisto->setText(LangText(kAttachHisto));
    // The panel takes the widest caption of the language shown, the form follows.
    int width = S(300);
    for (QCheckBox* box : {cbDoSendMessage, cbAttachQst, cbAttachPDF, cbAttachHisto})
        if (box)
            width = std::max(width, box->sizeHint().width());
    for (QCheckBox* box : {cbDoSendMessage, cbAttachQst, cbAttachPDF, cbAttachHisto})
        if (box)
            box->resize(width, box->height());
    pnl->resize(width, pnl->height());
    FitToPanel();
}

TfrmHxActionCloseCamp::TfrmHxActionCloseCamp(QWidget* owner, const TCampaignDialogs&)
    : THxAttachmentsActionForm(owner, true)
{
    // The clicked signal comes from the user and not from setChecked, so ShowAction has to call
    // the handler itself.
    GuardedConnect(cbDoSendMessage, &QCheckBox::clicked, this, [this] { cbDoSendMessageClick(); });
    RegisterLanguage();
}

THxActionClass TfrmHxActionCloseCamp::GetActionClass() const
{
    return HxActionClassOf<THxActionCloseCamp>();
}

bool TfrmHxActionCloseCamp::ShowAction(THxAction* action)
{
    m_close = dynamic_cast<THxActionCloseCamp*>(action);
    if (!m_close)
        return false;
    const THxActionCloseCampConfig& config = m_close->CloseConfig();
    cbDoSendMessage->setChecked(config.DoSendMessage);
    cbAttachQst->setChecked(config.AttachQst);
    cbAttachPDF->setChecked(config.AttachPDF);
    cbAttachHisto->setChecked(config.AttachHisto);
    // Called after the four boxes are set, so attachments stored without a closing message are
    // shown unchecked and disabled.
    cbDoSendMessageClick();
    return true;
}

// Attachments depend on the message: unchecking it clears and disables them, and checking it again
// enables them but does not bring back the earlier ticks. In a read-only form they stay disabled
// either way.
void TfrmHxActionCloseCamp::cbDoSendMessageClick()
{
    const bool send = cbDoSendMessage->isChecked();
    for (QCheckBox* box : {cbAttachQst, cbAttachPDF, cbAttachHisto}) {
        box->setEnabled(send && !ReadOnly);
        if (!send)
            box->setChecked(false);
    }
}

// Has nothing to refuse and returns true in every case. The click handler has already cleared the
// attachments when no message is sent, so the values are copied as they stand.
bool TfrmHxActionCloseCamp::CheckAndStore()
{
    StoreHeaderFields();
    THxActionCloseCampConfig& config = m_close->CloseConfig();
    config.DoSendMessage = cbDoSendMessage->isChecked();
    config.AttachQst = cbAttachQst->isChecked();
    config.AttachPDF = cbAttachPDF->isChecked();
    config.AttachHisto = cbAttachHisto->isChecked();
    return true;
}

// Built without the message box, so the attachment boxes depend on no other choice and need no
// click handler.
TfrmHxActionRelance::TfrmHxActionRelance(QWidget* owner, const TCampaignDialogs&)
    : THxAttachmentsActionForm(owner, false)
{
    RegisterLanguage();
}

THxActionClass TfrmHxActionRelance::GetActionClass() const
{
    return HxActionClassOf<THxActionRelance>();
}

bool TfrmHxActionRelance::ShowAction(THxAction* action)
{
    // A failed cast leaves m_relance null and returns false, which makes Prepare reject the action
    // before OK can use the pointer.
    m_relance = dynamic_cast<THxActionRelance*>(action);
    if (!m_relance)
        return false;
    const THxActionRelanceConfig& config = m_relance->RelanceConfig();
    cbAttachQst->setChecked(config.AttachQst);
    cbAttachPDF->setChecked(config.AttachPDF);
    cbAttachHisto->setChecked(config.AttachHisto);
    return true;
}

// Writes the three choices independently of one another; having none checked is accepted.
bool TfrmHxActionRelance::CheckAndStore()
{
    StoreHeaderFields();
    THxActionRelanceConfig& config = m_relance->RelanceConfig();
    config.AttachQst = cbAttachQst->isChecked();
    config.AttachPDF = cbAttachPDF->isChecked();
    config.AttachHisto = cbAttachHisto->isChecked();
    return true;
}
