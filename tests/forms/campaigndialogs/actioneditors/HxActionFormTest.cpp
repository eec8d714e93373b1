// The base of the action editors, through a small editor derived from it:
// the header controls and their layout at two resolutions, the time-out
// conversion, the new action's name, the captions, the name check, the
// read-only buttons and the digits-only time-out spin.

#include "forms/campaigndialogs/actioneditors/HxActionForm.h"
#include "support/gui/RecordedBoxes.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/commands/HxSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks the shared base of the action editors by driving TTestActionEditor, a minimal editor with
// its own option and buttons. A test usually loads an action with LoadAction, acts on the widgets,
// and then compares the form with the action object. OK passes through CheckHeaderInput,
// StoreHeaderFields and accept in that order, so refused input never reaches the action. The
// ActionForm fixture gives each test a new language manager and a recorder for message boxes, and
// afterwards resets these globals along with the screen resolution.
const TLanguageStrings kNewCaption = {u"Nouvelle action de test", u"New test action"};

// What every editor adds: OK and Cancel, a control of its own, and the
// header checks on OK.
class TTestActionEditor : public THxActionForm {
public:
    // The size goes to the base unscaled, and width() is already scaled when the buttons are
    // placed. In unscaled units OK spans 480 - 166 = 314 to 389 and Cancel 397 to 472, which
    // leaves 8 between them and 8 to the right edge.
    explicit TTestActionEditor(QWidget* owner = nullptr) : THxActionForm(owner, QSize(480, 200))
    {
        Option = new QCheckBox(QStringLiteral("Option"), this);
        Option->move(ScaleToScreenPPI(8), ScaleToScreenPPI(80));
        OkButton = new QPushButton(QStringLiteral("OK"), this);
        OkButton->setGeometry(width() - ScaleToScreenPPI(166), height() - ScaleToScreenPPI(33), ScaleToScreenPPI(75),
                              ScaleToScreenPPI(25));
        CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        CancelButton->setGeometry(width() - ScaleToScreenPPI(83), height() - ScaleToScreenPPI(33), ScaleToScreenPPI(75),
                                  ScaleToScreenPPI(25));
        connect(OkButton, &QPushButton::clicked, this, [this] {
            // The check runs before anything is stored, so a refused name leaves both the action
            // and the dialog as they were.
            if (!CheckHeaderInput())
                return;
            StoreHeaderFields();
            accept();
        });
        connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
        // The null entry adds no stop of its own: the TabOrders test expects OkButton right after
        // Option.
        SetTabOrders({Option, nullptr, OkButton, CancelButton});
    }

    THxActionClass GetActionClass() const override { return HxActionClassOf<THxActionLctCamp>(); }
    // The text is looked up at each call, so it follows the language in force at that moment.
    void GetNewActionCaption(QString& text) const override { text = LangText(kNewCaption); }
    // The base must load first, because the read-only state that the buttons depend on comes from
    // the session given to it. When the base does not accept, as with a null action, its result is
    // passed on and the buttons keep their OK and Cancel roles.
    int LoadAction(THxSession* session, THxAction* action, bool isNew, const THxSmallActionList* siblings) override
    {
        const int result = THxActionForm::LoadAction(session, action, isNew, siblings);
        if (result != QDialog::Accepted)
            return result;
        SetupReadOnlyButtons(OkButton, CancelButton);
        return result;
    }

    // Plain pointers suffice, since the three widgets are children of the form and Qt deletes them
    // with it.
    QCheckBox* Option;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

// Records the boxes instead of showing them.
std::unique_ptr<THxSession> SessionOf(std::uint8_t privilege)
{
    // A session built in memory, without logging on. The user's privilege is the part the tests
    // vary, as it decides whether the editor is read-only.
    auto session = std::make_unique<THxSession>();
    session->Token = QStringLiteral("t");
    session->User = std::make_unique<THxUser>();
    session->User->Privilege = privilege;
    return session;
}

THxSmallActionList Siblings()
{
    // The arguments after the name are the action type and the id, so "Mine" has type 1 and id 11.
    // Many tests give the edited action that same name, to tell its own entry from a real clash.
    THxSmallActionList list;
    list.push_back(std::make_unique<THxSmallAction>(QStringLiteral("Launch Q1"), 0, 10));
    list.push_back(std::make_unique<THxSmallAction>(QStringLiteral("Mine"), 1, 11));
    return list;
}

// sendEvent delivers synchronously, so the widget has handled both the press and the release when
// this returns and its text can be read at once.
void Type(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

class ActionForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguages(std::make_shared<TLanguageManager>());
        m_presenter = std::make_shared<TRecordedBoxes>();
        // The fixture keeps its own pointer to the recorder, so the tests can read the boxes that
        // the forms raise through the global presenter.
        SetMessageBoxPresenter(m_presenter);
    }
    void TearDown() override
    {
        SetMessageBoxPresenter(nullptr);
        // Some tests change this global, and without the reset the next test would lay out its
        // forms at their resolution.
        TScreenMetrics::SetPixelsPerInch(96);
        SetLanguages(nullptr);
    }
    static void Use(unsigned char language) { Languages()->SetLanguage(language); }

    std::shared_ptr<TRecordedBoxes> m_presenter;
};

int Right(const QWidget* w)
{
    // The first pixel past the widget, one more than QRect::right() would give, so gaps can be
    // added to it directly.
    return w->x() + w->width();
}

void ExpectHeaderLayout(const THxActionForm& form)
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    // Expected positions are derived from the form's current width and the labels' actual widths,
    // so the same checks hold for either language and after a resize.
    const int clientWidth = form.width();
    EXPECT_EQ(form.GetNameLabel()->pos(), QPoint(s(8), s(9)));
    EXPECT_EQ(form.GetNameEdit()->y(), s(9));
    EXPECT_EQ(form.GetTimeoutLabel()->y(), s(9));
    EXPECT_EQ(form.GetTimeoutSpin()->y(), s(9));
    EXPECT_EQ(form.GetNameEdit()->x(), Right(form.GetNameLabel()) + s(4));
    EXPECT_EQ(form.GetDescriptionEdit()->x(), form.GetNameEdit()->x());
    // The second row starts 8 scaled units under the name edit, whatever height the edit's font
    // gives it.
    const int belowName = form.GetNameEdit()->y() + form.GetNameEdit()->height() + s(8);
    EXPECT_EQ(form.GetDescriptionLabel()->pos(), QPoint(s(8), belowName));
    EXPECT_EQ(form.GetDescriptionEdit()->y(), belowName);
    // The label ends 58 units before the right edge and the spin starts at 54, a gap of 4. The
    // spin is 50 wide, which leaves another 4 at the edge: on a width of 480 it runs from 426 to
    // 476.
    EXPECT_EQ(form.GetTimeoutLabel()->x(), clientWidth - form.GetTimeoutLabel()->width() - s(58));
    EXPECT_EQ(form.GetTimeoutSpin()->x(), clientWidth - s(54));
    EXPECT_EQ(form.GetTimeoutSpin()->width(), s(50));
    // Both edits stop 4 units before the time-out label, so a wider label makes them shorter.
    const int editsEnd = form.GetTimeoutLabel()->x() - s(4);
    EXPECT_EQ(Right(form.GetNameEdit()), editsEnd);
    EXPECT_EQ(Right(form.GetDescriptionEdit()), editsEnd);
}

} // namespace

TEST_F(ActionForm, HeaderControlsAndTheirLayoutAtTwoResolutions)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // Set before the form is built, because the constructor scales sizes and positions when it
        // runs.
        TScreenMetrics::SetPixelsPerInch(dpi);
        for (const unsigned char language : {lgFrench, lgEnglish}) {
            Use(language);
            TTestActionEditor form;
            EXPECT_EQ(form.width(), ScaleToScreenPPI(480));
            ExpectHeaderLayout(form);
            EXPECT_EQ(form.GetNameLabel()->text(),
                      language == lgFrench ? QStringLiteral("Nom de l'action") : QStringLiteral("Action name"));
            EXPECT_EQ(form.GetTimeoutLabel()->text(), QStringLiteral("SQL Timeout (min.)"));
            EXPECT_EQ(form.GetDescriptionLabel()->text(), QStringLiteral("Description"));
            for (QLabel* label : {form.GetNameLabel(), form.GetDescriptionLabel(), form.GetTimeoutLabel()}) {
                EXPECT_TRUE(label->font().bold());
                // The same 11 is expected at both resolutions: the label font's pixel size does
                // not follow the scaling used for positions.
                EXPECT_EQ(label->font().pixelSize(), 11);
                EXPECT_EQ(label->font().family(), form.font().family());
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
            EXPECT_EQ(form.GetNameEdit()->maxLength(), 256);
            EXPECT_EQ(form.GetDescriptionEdit()->maxLength(), 256);
            EXPECT_EQ(form.GetTimeoutSpin()->minimum(), 10);
            EXPECT_EQ(form.GetTimeoutSpin()->maximum(), 360);
            EXPECT_EQ(form.GetTimeoutSpin()->value(), 10);

            // Spin and time-out label keep to the right edge, the edits
            // stretch (a hidden form gets its resize when it is shown).
            const int nameWidth = form.GetNameEdit()->width();
            // The 100 pixels are added unscaled. The name edit must take up all of them, since the
            // label and the spin only move with the right edge.
            form.resize(form.width() + 100, form.height());
            form.show();
            ExpectHeaderLayout(form);
            EXPECT_EQ(form.GetNameEdit()->width(), nameWidth + 100);
        }
    }
}

TEST_F(ActionForm, TimeOutShownInMinutesWithinTheSpinBounds)
{
    Use(lgEnglish);
    // Stored and kept values are seconds, shown ones minutes. Values outside 600 to 21600 are
    // clamped, so 599 becomes 600 and 25000 becomes 21600. Inside the range the division drops the
    // remainder: 3659 / 60 shows 60 while the action keeps 3659. 21659 would also divide to 360,
    // but it lies over the limit and is cut to 21600.
    const struct {
        std::int32_t Stored;
        int Shown;
        std::int32_t Kept;
    } cases[] = {
        {599, 10, 600}, {600, 10, 600}, {21600, 360, 21600}, {25000, 360, 21600},
        {0, 10, 600},   {-5, 10, 600},  {3659, 60, 3659},    {21659, 360, 21600},
    };
    for (const auto& c : cases) {
        TTestActionEditor form;
        THxActionLctCamp action(5);
        action.Name = QStringLiteral("Mine");
        action.CommandTimeout = c.Stored;
        ASSERT_EQ(form.LoadAction(nullptr, &action, false, nullptr), QDialog::Accepted);
        EXPECT_EQ(form.GetTimeoutSpin()->value(), c.Shown) << c.Stored;
        // Loading alone already writes the clamped value back to the action, before anything is
        // confirmed.
        EXPECT_EQ(action.CommandTimeout, c.Kept) << c.Stored;
        // Confirming stores the minutes shown.
        form.OkButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // Confirming drops the odd seconds: the 3659 that survived loading becomes 60 * 60 = 3600.
        EXPECT_EQ(action.CommandTimeout, c.Shown * 60) << c.Stored;
    }
}

TEST_F(ActionForm, NewActionNameAndCaptions)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        const bool fr = language == lgFrench;
        auto session = SessionOf(hxpAdministrator);
        {
            TTestActionEditor form;
            THxActionLctCamp action;
            action.ModelName = QStringLiteral("Budget");
            // For a new action the name it arrives with is replaced by a proposal that ends in the
            // model name, while the description is kept.
            action.Name = QStringLiteral("ignored");
            action.Description = QStringLiteral("what it does");
            ASSERT_EQ(form.LoadAction(session.get(), &action, true, nullptr), QDialog::Accepted);
            const QString name = fr ? QStringLiteral("Lancement de campagne Budget") : QStringLiteral("Campaign Launch Budget");
            EXPECT_EQ(action.Name, name);
            EXPECT_EQ(form.GetNameEdit()->text(), name);
            EXPECT_EQ(form.GetDescriptionEdit()->text(), QStringLiteral("what it does"));
            EXPECT_EQ(form.windowTitle(), fr ? QStringLiteral("Nouvelle action de test") : QStringLiteral("New test action"));
            EXPECT_FALSE(form.GetReadOnly());
            EXPECT_TRUE(form.GetIsNew());
            EXPECT_EQ(form.GetSession(), session.get());
        }
        {
            TTestActionEditor form;
            THxActionLctCamp action;
            action.Name = QStringLiteral("Mine");
            // Loaded as an existing action, it keeps its name, and the title quotes that name
            // instead of using the caption for new ones.
            form.LoadAction(session.get(), &action, false, nullptr);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Action \"Mine\""));
        }
        {
            // Privilege hxpNone makes the form read-only, which the title states in the current
            // language.
            auto reader = SessionOf(hxpNone);
            TTestActionEditor form;
            THxActionLctCamp action;
            action.Name = QStringLiteral("Mine");
            form.LoadAction(reader.get(), &action, false, nullptr);
            EXPECT_TRUE(form.GetReadOnly());
            EXPECT_EQ(form.windowTitle(), fr ? QStringLiteral("Action \"Mine\" (Lecture seule)")
                                             : QStringLiteral("Action \"Mine\" (read only)"));
        }
    }
    // Without an action: Cancel at once, nothing bound but the session.
    TTestActionEditor form;
    // The base refuses a null action, so the editor returns before it touches its buttons.
    EXPECT_EQ(form.LoadAction(nullptr, nullptr, true, nullptr), QDialog::Rejected);
    EXPECT_EQ(form.GetAction(), nullptr);
}

TEST_F(ActionForm, NameCheckAgainstTheSiblings)
{
    Use(lgFrench);
    const THxSmallActionList siblings = Siblings();
    // Names clash regardless of case, so "launch q1" meets "Launch Q1". An existing action may
    // keep its own name in any case, although "Mine" is also in the sibling list, but a new action
    // may not take it. The empty name has its own message, and the other refused names contain a
    // slash, a tab, a line break or a semicolon.
    const struct {
        const char* Name;
        bool IsNew;
        bool Ok;
        QString Message; // checked when not empty
    } cases[] = {
        {"launch q1", false, false, QStringLiteral("Il y a déjà une action nommée \"launch q1\".")},
        {"Mine", false, true, {}},
        {"MINE", false, true, {}},
        {"Mine", true, false, QStringLiteral("Il y a déjà une action nommée \"Mine\".")},
        {"Other", true, true, {}},
        {"", false, false, QStringLiteral("Le nom ne peut pas être vide.")},
        {"a/b", false, false, {}},
        {"tab\there", false, false, {}},
        {"line\nbreak", false, false, {}},
        {"semi;colon", false, false, {}},
    };
    for (const auto& c : cases) {
        TTestActionEditor form;
        THxActionLctCamp action;
        action.Name = QStringLiteral("Mine");
        form.LoadAction(nullptr, &action, c.IsNew, &siblings);
        // The editor keeps copies of the siblings.
        ASSERT_EQ(form.GetSiblings().size(), 2u);
        // Different pointers with equal contents show that the list was copied entry by entry, so
        // the form does not refer to the caller's objects.
        EXPECT_NE(form.GetSiblings()[0].get(), siblings[0].get());
        EXPECT_EQ(form.GetSiblings()[1]->Id, 11);
        EXPECT_EQ(form.GetSiblings()[1]->ActionType, 1);
        QString message;
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(form.CheckActionName(name, message), c.Ok) << c.Name;
        if (!c.Message.isEmpty())
            EXPECT_EQ(message, c.Message) << c.Name;
        // Refusals without a listed message are checked by their opening words alone.
        if (!c.Ok && c.Message.isEmpty())
            EXPECT_TRUE(message.startsWith(QStringLiteral("Nom invalide"))) << message.toStdString();
    }
    Use(lgEnglish);
    TTestActionEditor form;
    THxActionLctCamp action;
    form.LoadAction(nullptr, &action, true, &siblings);
    QString message;
    EXPECT_FALSE(form.CheckActionName(QStringLiteral("LAUNCH Q1"), message));
    // The message repeats the name as typed, not the sibling's own spelling "Launch Q1".
    EXPECT_EQ(message, QStringLiteral("There is already an action named \"LAUNCH Q1\"."));
}

TEST_F(ActionForm, RefusedInputIsShownAndKept)
{
    Use(lgEnglish);
    const THxSmallActionList siblings = Siblings();
    const struct {
        QString Typed;
        QString Kept;
    } cases[] = {
        {QStringLiteral("bad\tname"), QStringLiteral("bad\tname")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines")},
        {QStringLiteral("a|b"), QStringLiteral("a|b")},
        {QStringLiteral("launch Q1"), QStringLiteral("launch Q1")},
    };
    for (const auto& c : cases) {
        // The recorder lives for the whole test, so it is emptied to make the count of one box
        // apply to this case.
        m_presenter->Texts.clear();
        TTestActionEditor form;
        THxActionLctCamp action;
        action.Name = QStringLiteral("Mine");
        form.LoadAction(nullptr, &action, false, &siblings);
        form.GetNameEdit()->setText(c.Typed);
        form.OkButton->click();
        ASSERT_EQ(m_presenter->Texts.size(), 1);
        QString expected;
        // The expected text comes from CheckActionName itself, so this compares what OK displays
        // with what the check reports, whatever the wording.
        form.CheckActionName(c.Typed, expected);
        EXPECT_EQ(m_presenter->Texts[0], expected);
        // The typed text stays in the edit for the user to correct, tab and line break included,
        // while the action keeps its old name.
        EXPECT_EQ(form.GetNameEdit()->text(), c.Kept);
        EXPECT_EQ(action.Name, QStringLiteral("Mine"));
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // A name longer than the server keeps is cut at 256 characters as typed.
    TTestActionEditor form;
    THxActionLctCamp action;
    form.LoadAction(nullptr, &action, false, nullptr);
    // maxLength also applies to text set from code, so 300 characters become 256.
    form.GetNameEdit()->setText(QString(300, QLatin1Char('n')));
    EXPECT_EQ(form.GetNameEdit()->text().size(), 256);
}

TEST_F(ActionForm, PrivilegeZeroGetsACloseButtonThatCancels)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        auto session = SessionOf(hxpNone);
        TTestActionEditor form;
        THxActionLctCamp action;
        action.Name = QStringLiteral("Mine");
        action.CommandTimeout = 1200;
        ASSERT_EQ(form.LoadAction(session.get(), &action, false, nullptr), QDialog::Accepted);
        EXPECT_EQ(form.OkButton->text(), language == lgFrench ? QStringLiteral("Fermer") : QStringLiteral("Close"));
        EXPECT_TRUE(form.CancelButton->isHidden());
        EXPECT_TRUE(form.GetNameEdit()->isReadOnly());
        // A read-only line edit refuses the user's typing but still accepts setText. The changed
        // text proves that the button no longer stores the header.
        form.GetNameEdit()->setText(QStringLiteral("changed"));
        // The same button that normally accepts now ends the dialog as rejected, without checking
        // the name or raising a box.
        form.OkButton->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(action.Name, QStringLiteral("Mine"));
        EXPECT_TRUE(m_presenter->Texts.isEmpty());
    }
    // Privileged users and editors without a session keep OK and Cancel.
    for (THxSession* session : {static_cast<THxSession*>(nullptr), SessionOf(hxpDeveloper).release()}) {
        std::unique_ptr<THxSession> owned(session);
        TTestActionEditor form;
        THxActionLctCamp action;
        action.Name = QStringLiteral("Mine");
        form.LoadAction(session, &action, false, nullptr);
        EXPECT_EQ(form.OkButton->text(), QStringLiteral("OK"));
        EXPECT_FALSE(form.CancelButton->isHidden());
        EXPECT_FALSE(form.GetReadOnly());
    }
}

TEST_F(ActionForm, TimeOutSpinTakesDigitsOnly)
{
    TTestActionEditor form;
    QSpinBox* spin = form.GetTimeoutSpin();
    spin->setValue(10);
    spin->setFocus();
    // A refused key never reaches the spin's text, not even to be refused
    // there.
    int rejected = 0;
    // Keys are sent to the spin, but its text lives in an inner line edit. Counting inputRejected
    // there shows whether a refused key got that far.
    auto* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QObject::connect(edit, &QLineEdit::inputRejected, [&rejected] { ++rejected; });
    // The keys act on one spin in sequence, so each expected text builds on the one before. End
    // puts the cursor after "10", the digit 5 then gives "105", which is within the maximum of
    // 360, Backspace returns to "10", and Up steps to "11".
    const struct {
        int Key;
        const char* Text;
        const char* After;
    } keys[] = {
        {Qt::Key_End, "", "10"},  {Qt::Key_A, "a", "10"},       {Qt::Key_Minus, "-", "10"},
        {Qt::Key_Plus, "+", "10"}, {Qt::Key_Space, " ", "10"},  {Qt::Key_Period, ".", "10"},
        {Qt::Key_Comma, ",", "10"}, {Qt::Key_Apostrophe, "'", "10"}, {Qt::Key_unknown, "\xc2\xa0", "10"},
        {Qt::Key_5, "5", "105"},  {Qt::Key_Backspace, "\b", "10"}, {Qt::Key_E, "e", "10"},
        {Qt::Key_Up, "", "11"},
    };
    for (const auto& k : keys) {
        Type(spin, k.Key, QString::fromUtf8(k.Text));
        EXPECT_EQ(spin->text(), QString::fromUtf8(k.After)) << "after key " << k.Text;
    }
    EXPECT_EQ(rejected, 0);
}

TEST_F(ActionForm, TabOrders)
{
    TTestActionEditor form;
    // The walk below counts visible controls only, so the form has to be shown first.
    form.show();
    // Walk the focus chain from the name edit, one entry per control that
    // takes the focus (the spin's inner edit stands for the spin).
    QList<QWidget*> order;
    QWidget* w = form.GetNameEdit();
    // Qt's focus chain is a ring, so the walk needs a limit: it stops at six controls or after 50
    // steps if some are missing.
    for (int guard = 0; guard < 50 && order.size() < 6; ++guard) {
        QWidget* control = w;
        if (w->parentWidget() == form.GetTimeoutSpin())
            control = form.GetTimeoutSpin();
        // The spin and its inner edit both map to the spin, and the comparison with the last entry
        // keeps it from being listed twice in a row. Labels and other widgets that Tab does not
        // reach are left out.
        if ((control->focusPolicy() & Qt::TabFocus) && (order.isEmpty() || order.last() != control) &&
            control->isVisible())
            order.append(control);
        w = w->nextInFocusChain();
    }
    const QList<QWidget*> expected{form.GetNameEdit(), form.GetDescriptionEdit(), form.GetTimeoutSpin(),
                                   form.Option, form.OkButton, form.CancelButton};
    EXPECT_EQ(order, expected);
}

// Screenshots for a look by eye: written only when HX_ACTION_FORM_SHOTS
// names a folder. The resolution is the one fonts are drawn at (QT_FONT_DPI
// for the offscreen platform), so that the controls and their texts scale
// together; the file names say the language and the resolution.
TEST_F(ActionForm, Screenshots)
{
    const QString folder = qEnvironmentVariable("HX_ACTION_FORM_SHOTS");
    const int fontDpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
    // A single round, at the resolution given by QT_FONT_DPI or at 96 when that is unset or not a
    // positive number.
    for (const int dpi : {fontDpi > 0 ? fontDpi : 96}) {
        TScreenMetrics::SetPixelsPerInch(dpi);
        for (const unsigned char language : {lgFrench, lgEnglish}) {
            Use(language);
            TTestActionEditor form;
            THxActionLctCamp action;
            action.ModelName = QStringLiteral("Budget");
            action.Description = QStringLiteral("Envoi trimestriel");
            action.CommandTimeout = 1800;
            // Loaded as new, so the picture shows the name proposed from the model name "Budget".
            form.LoadAction(nullptr, &action, true, nullptr);
            const QImage shot = form.grab().toImage();
            // The image is measured in device pixels, so its width is divided by the pixel ratio
            // before it is compared with the form's. The check also runs when no folder is set and
            // nothing is saved.
            EXPECT_EQ(shot.width() / shot.devicePixelRatio(), form.width());
            if (folder.isEmpty())
                continue;
            QDir().mkpath(folder);
            const QString file = QStringLiteral("%1/action-form-%2-%3dpi.png")
                                     .arg(folder, language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en"))
                                     .arg(dpi);
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
    }
}
