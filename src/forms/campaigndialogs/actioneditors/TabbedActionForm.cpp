/*
 * Builds the frame of a tabbed action editor: pages under the description field with OK and Cancel
 * below them. A derived editor fills the pages, calls RegisterLanguage from its own constructor
 * once its texts exist, and supplies Prepare and btnOKClick. LoadAction shows the window only when
 * Prepare returns Accepted; a click on OK then runs btnOKClick, which can turn an entry down
 * through ShowRefusal.
 */
#include "forms/campaigndialogs/actioneditors/TabbedActionForm.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kClose{u"Fermer", u"Close"};

int S(int value)
{
    return ScaleToScreenPPI(value);
}

} // namespace

THxTabbedActionForm::THxTabbedActionForm(QWidget* owner, QSize clientSize) : THxActionForm(owner, clientSize)
{
    PG = new QTabWidget(this);
    // Tabs 120 wide, or wider for a caption that needs it.
    PG->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(S(120)));
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const int top = GetDescriptionEdit()->y() + GetDescriptionEdit()->height() + S(10);
    const int buttonHeight = S(25);
    btnOK->setGeometry(S(8), height() - buttonHeight - S(8), S(75), buttonHeight);
    btnCancel->setGeometry(S(8) + S(75) + S(8), btnOK->y(), S(75), buttonHeight);
    // The pages take the room left between description and buttons. Unscaled, with a height of 500
    // and a description ending at 60: top is 70, btnOK stands at 467, and the pages are 467 - 8 -
    // 70 = 389 high.
    PG->setGeometry(S(8), top, width() - S(16), btnOK->y() - S(8) - top);
    TControlAnchors& anchors = TControlAnchors::Of(this);
    anchors.Anchor(PG, akAll);
    anchors.Anchor(btnOK, akLeft | akBottom);
    anchors.Anchor(btnCancel, akLeft | akBottom);
    setSizeGripEnabled(true);
}

THxTabbedActionForm::~THxTabbedActionForm()
{
    // Pairs with RegisterLanguage, so that the language manager is not left with a pointer to a
    // destroyed form.
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void THxTabbedActionForm::RegisterLanguage()
{
    SetTabOrders({PG, btnOK, btnCancel});
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    // Called directly as well, so the texts are set even when there is no language manager.
    RefreshLanguage();
}

int THxTabbedActionForm::LoadAction(THxSession* session, THxAction* action, bool isNew,
                                    const THxSmallActionList* siblings)
{
    const int result = Prepare(session, action, isNew, siblings);
    if (result != QDialog::Accepted)
        return result;
    return exec();
}

void THxTabbedActionForm::RefreshButtons()
{
    btnOK->setText(LangText(ReadOnly ? kClose : kOk));
    btnCancel->setText(LangText(kCancel));
}

bool THxTabbedActionForm::ShowRefusal(const QString& message, QWidget* page)
{
    // The page comes to the front before the modal box, so the user sees what the message is
    // about; a null page leaves the current one.
    if (page)
        PG->setCurrentWidget(page);
    ErrorBox(message);
    return false;
}

QCheckBox* THxTabbedActionForm::BoldCheck(QWidget* parent)
{
    auto* check = new QCheckBox(parent);
    QFont bold = check->font();
    bold.setBold(true);
    check->setFont(bold);
    return check;
}

void THxTabbedActionForm::FollowMainBox(const QCheckBox* main, QCheckBox* zip, bool readOnly)
{
    // Read-only greys the box but keeps its tick; only an unchecked main box clears it.
    zip->setEnabled(main->isChecked() && !readOnly);
    if (!main->isChecked())
        zip->setChecked(false);
}
