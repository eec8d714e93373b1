/*
 * Builds and fills the header shared by the action editors, and turns what the user typed back
 * into fields of the bound action. The constructor creates and lays out the controls once;
 * LoadAction then binds session and action, decides whether the form is read only, copies the
 * siblings and fills the controls. On OK an editor calls CheckHeaderInput first and
 * StoreHeaderFields only if it passed, because storing does no checking of its own. The form holds
 * plain pointers to the session and the action, so both have to outlive its use of them.
 */
#include "forms/campaigndialogs/actioneditors/HxActionForm.h"

#include "common/base/HxFormat.h"
#include "common/gui/ControlAnchors.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxRequestText.h"
#include "hxclient/commands/HxSession.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const TLanguageStrings kNameCaption = {u"Nom de l'action", u"Action name"};
const TLanguageStrings kDescriptionCaption = {u"Description", u"Description"};
const TLanguageStrings kTimeoutCaption = {u"SQL Timeout (min.)", u"SQL Timeout (min.)"};
const TLanguageStrings kClose = {u"Fermer", u"Close"};
const TLanguageStrings kDuplicateName = {u"Il y a déjà une action nommée \"%s\".",
                                         u"There is already an action named \"%s\"."};
const TLanguageStrings kReadOnlyCaption = {u"Action \"%s\" (Lecture seule)", u"Action \"%s\" (read only)"};
const TLanguageStrings kCaption = {u"Action \"%s\"", u"Action \"%s\""};
const TLanguageStrings kDescriptionHoldsTab = {
    u"La description contient une tabulation, que le serveur ne peut pas recevoir : retirez-la avant "
    u"d'enregistrer.",
    u"The description contains a TAB, which the server cannot receive: remove it before saving."};

// The names and descriptions the server stores are at most this long.
constexpr int kMaxTextLength = 256;

int S(int value)
{
    return ScaleToScreenPPI(value);
}

// The header captions: the dialog's own font family, bold, 11 pixels high.
QLabel* NewCaptionLabel(QWidget* form, const TLanguageStrings& caption)
{
    return BoldLabel(form, LangText(caption), 11);
}

int Right(const QWidget* control)
{
    return control->x() + control->width();
}

int Bottom(const QWidget* control)
{
    return control->y() + control->height();
}

} // namespace

void THxDigitsSpinBox::keyPressEvent(QKeyEvent* event)
{
    // Keys that type no printable character (backspace, tabulation, return,
    // arrows) keep their meaning; of the printable ones only 0 to 9 pass.
    const QString text = event->text();
    // Spaces, minus signs and letters are swallowed here: accepting the event without calling the
    // base keeps it from the spin box and from the parent dialog. An empty text, as arrows give,
    // fails the first test and goes on to QSpinBox, as do the digits.
    if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= u'0' && text.at(0) <= u'9')) {
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

THxActionForm::THxActionForm(QWidget* owner, QSize clientSize) : QDialog(owner)
{
    resize(S(clientSize.width()), S(clientSize.height()));
    CreateHeaderControls();
    LayoutHeaderControls();
}

THxActionForm::~THxActionForm() = default;

void THxActionForm::CreateHeaderControls()
{
    NameLabel = NewCaptionLabel(this, kNameCaption);
    NameEdit = new QLineEdit(this);
    NameEdit->setMaxLength(kMaxTextLength);

    TimeoutLabel = NewCaptionLabel(this, kTimeoutCaption);
    TimeoutSpin = new THxDigitsSpinBox(this);
    // The spin works in minutes, 10 to 360, while the action keeps seconds; LoadAction divides by
    // 60 and StoreHeaderFields multiplies.
    TimeoutSpin->setRange(kMinTimeoutMinutes, kMaxTimeoutMinutes);
    TimeoutSpin->setValue(kMinTimeoutMinutes);

    DescriptionLabel = NewCaptionLabel(this, kDescriptionCaption);
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setMaxLength(kMaxTextLength);
}

void THxActionForm::LayoutHeaderControls()
{
    const int top = S(9);
    TimeoutSpin->setGeometry(0, top, S(50), TimeoutSpin->sizeHint().height());
    TimeoutLabel->move(0, top);
    NameLabel->move(S(8), top);
    // Tops and heights come first: DescriptionLabel and DescriptionEdit are placed from
    // Bottom(NameEdit), which is right only once the edit has its final height.
    NameEdit->setGeometry(0, top, NameEdit->width(), NameEdit->sizeHint().height());
    DescriptionLabel->move(S(8), Bottom(NameEdit) + S(8));
    DescriptionEdit->setGeometry(0, Bottom(NameEdit) + S(8), DescriptionEdit->width(),
                                 DescriptionEdit->sizeHint().height());

    const int clientWidth = width();
    NameEdit->move(Right(NameLabel) + S(4), NameEdit->y());
    DescriptionEdit->move(NameEdit->x(), DescriptionEdit->y());
    // The right-hand block is placed from the right edge. At 96 pixels per inch and a width of 560
    // the spin covers 506 to 556, and the label ends at 502, 4 pixels before it.
    TimeoutLabel->move(clientWidth - TimeoutLabel->width() - S(58), TimeoutLabel->y());
    TimeoutSpin->move(clientWidth - S(54), TimeoutSpin->y());
    NameEdit->resize(TimeoutLabel->x() - NameEdit->x() - S(4), NameEdit->height());
    DescriptionEdit->resize(TimeoutLabel->x() - DescriptionEdit->x() - S(4), DescriptionEdit->height());

    // Anchors keep the distances just set when the editor is resized.
    TControlAnchors& anchors = TControlAnchors::Of(this);
    anchors.Anchor(TimeoutSpin, akTop | akRight);
    anchors.Anchor(TimeoutLabel, akTop | akRight);
    anchors.Anchor(NameEdit, akLeft | akTop | akRight);
    anchors.Anchor(DescriptionEdit, akLeft | akTop | akRight);
}

void THxActionForm::SetTabOrders(std::initializer_list<QWidget*> controls)
{
    QWidget::setTabOrder(NameEdit, DescriptionEdit);
    QWidget::setTabOrder(DescriptionEdit, TimeoutSpin);
    QWidget* previous = TimeoutSpin;
    for (QWidget* control : controls) {
        if (!control)
            continue;
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void THxActionForm::SetupReadOnlyButtons(QPushButton* okButton, QPushButton* cancelButton)
{
    if (!Session || !Session->User || Session->User->Privilege != hxpNone)
        return;
    if (okButton) {
        // Drops each slot connected to the signal so far, so the editor's own OK handler no longer
        // runs and the click just rejects. A handler connected after this call would still run.
        QObject::disconnect(okButton, &QPushButton::clicked, nullptr, nullptr);
        connect(okButton, &QPushButton::clicked, this, &QDialog::reject);
        okButton->setText(LangText(kClose));
    }
    if (cancelButton)
        cancelButton->hide();
}

bool THxActionForm::CheckActionName(const QString& name, QString& message) const
{
    if (!THxNamedObject::CheckName(name, message))
        return false;
    // For a new action the name to except is empty, so a sibling bearing the same name counts as a
    // duplicate; an existing action may keep its own name.
    const QString currentName = (IsNew || !Action) ? QString() : Action->Name;
    QStringList names;
    names.reserve(static_cast<qsizetype>(Siblings.size()));
    for (const auto& sibling : Siblings)
        names.append(sibling->Name);
    if (!THxNamedObject::IsNameUnique(name, names, currentName)) {
        message = LangTextFmt(kDuplicateName, name);
        return false;
    }
    return true;
}

bool THxActionForm::CheckHeaderInput()
{
    QString message;
    if (!CheckActionName(NameEdit->text(), message)) {
        WarningBox(message);
        NameEdit->setFocus();
        return false;
    }
    // Checked here, while the form still holds the user's text: the request
    // would refuse it only after the form has closed.
    if (ContainsFieldSeparator(DescriptionEdit->text())) {
        WarningBox(LangText(kDescriptionHoldsTab));
        DescriptionEdit->setFocus();
        return false;
    }
    return true;
}

void THxActionForm::StoreHeaderFields()
{
    if (!Action)
        return;
    Action->Name = NameEdit->text();
    Action->Description = DescriptionEdit->text();
    // Whole minutes only: 12 in the spin is stored as 720 seconds.
    Action->CommandTimeout = TimeoutSpin->value() * 60;
}

int THxActionForm::LoadAction(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings)
{
    Action = action;
    Session = session;
    IsNew = isNew;
    // Read only needs a known user of privilege hxpNone; without session, action or user the flag
    // stays false.
    ReadOnly = session && action && session->User && session->User->Privilege == hxpNone;
    if (!action)
        return QDialog::Rejected;

    // The form keeps its own copies, so the caller's list need not live on after this call. A null
    // list leaves Siblings empty, and the uniqueness check then has nothing to compare with.
    Siblings.clear();
    if (siblings) {
        for (const auto& sibling : *siblings)
            Siblings.push_back(std::make_unique<THxSmallAction>(sibling->Name, sibling->ActionType, sibling->Id));
    }

    // The limits are written back into the action as well as shown. 300 seconds are 5 minutes,
    // below 10, and become 600; 21630 seconds divide to 360 minutes but exceed 21600 and are cut
    // to it, which is why the upper test compares seconds.
    constexpr int kMaxTimeoutSeconds = kMaxTimeoutMinutes * 60;
    if (action->CommandTimeout / 60 < kMinTimeoutMinutes)
        action->CommandTimeout = kMinTimeoutMinutes * 60;
    else if (action->CommandTimeout > kMaxTimeoutSeconds)
        action->CommandTimeout = kMaxTimeoutSeconds;
    TimeoutSpin->setValue(action->CommandTimeout / 60);

    // The proposed name goes into the action itself, before the edit and the caption read it.
    if (isNew)
        action->Name = action->GetTypeText() + QStringLiteral(" ") + action->ModelName;
    NameEdit->setText(action->Name);
    DescriptionEdit->setText(action->Description);
    // The editors lock their own controls the same way.
    NameEdit->setReadOnly(ReadOnly);
    DescriptionEdit->setReadOnly(ReadOnly);
    TimeoutSpin->setReadOnly(ReadOnly);

    if (ReadOnly) {
        setWindowTitle(LangTextFmt(kReadOnlyCaption, action->Name));
    } else if (isNew) {
        QString caption;
        GetNewActionCaption(caption);
        setWindowTitle(caption);
    } else {
        setWindowTitle(LangTextFmt(kCaption, action->Name));
    }
    return QDialog::Accepted;
}
