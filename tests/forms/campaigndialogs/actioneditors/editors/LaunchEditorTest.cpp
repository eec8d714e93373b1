// The launch editor on the demo's metadata: what it shows of a new and of a
// stored action, what OK stores and refuses, in the order it checks, the
// publication flags, the synchronisation list, the placeholders and the
// read-only mode; and the editor table's answer for a type without editor.

#include "EditorsFixture.h"

#include "forms/compartments/HxClientTableComboBox.h"

#include "forms/campaigndialogs/actioneditors/ActionEditorTabs.h"
#include "forms/campaigndialogs/actioneditors/ActionEditors.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/HxActionLancement.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <QTest>

namespace {

using namespace editors;

// Runs the launch editor on actions built in memory and compares what its widgets show with what
// OK writes back, warns about or refuses. ValidLaunch gives an action that passes the checks, so a
// test changes only the point it is about, before Editor prepares the dialog on it. Editor then
// picks a data source as a user would, and AddMessage puts messages into the action's model,
// before or after that loading as the test needs. The last test leaves the dialog aside and checks
// the table that finds an editor for an action's type.
class LaunchEditorTest : public EditorsTest {
protected:
    // A new launch of model 101 whose distribution passes the checks.
    std::unique_ptr<THxActionLctCamp> ValidLaunch(qint64 id = 0)
    {
        std::unique_ptr<THxActionLctCamp> action = NewLaunch(101);
        action->Id = id;
        action->Name = QStringLiteral("Lancement d'essai");
        THxActionLctCampConfig& c = action->LctConfig();
        // One table serves as address book and as rule table, so the columns named below are
        // looked up in ENTITES for both.
        c.AddressBookTable = c.AffectationRuleTable = QStringLiteral("ENTITES");
        c.AxeEMail = QStringLiteral("EMAIL");
        c.AxeLinkAddrBook = QStringLiteral("CODE");
        // The one diffusion axis the checks ask for. The test of the panels' refusals empties this
        // list to get its box.
        c.DiffusionAxes = QStringList{QStringLiteral("CODE")};
        return action;
    }
    // The action is taken as new unless the caller says otherwise, and a null session means the
    // fixture's own. The editor keeps working on the caller's action, which must outlive it.
    std::unique_ptr<TfrmHxActionLancement> Editor(THxAction* action, bool isNew = true,
                                                 const THxSmallActionList* siblings = nullptr,
                                                 THxSession* session = nullptr)
    {
        auto editor = std::make_unique<TfrmHxActionLancement>(nullptr, *m_dialogs);
        EXPECT_EQ(editor->Prepare(session ? session : m_session.get(), action, isNew, siblings), QDialog::Accepted);
        // A data source for the first compartment below the root, as the user chooses it.
        const auto& boxes = editor->Tree()->Boxes();
        // A tree with the root alone has no compartment to fill, and a read-only editor must not
        // be changed, not even by the test.
        if (boxes.size() > 1 && !editor->GetReadOnly()) {
            QComboBox* picker = boxes[1]->Couples().front()->Picker->Combo();
            picker->setCurrentIndex(picker->findText(QStringLiteral("BUDGET_FONCT")));
        }
        return editor;
    }
    // Adds to the metadata's model, which then owns the message. The pointer returned is good only
    // as long as the model keeps it.
    static THxMessage* AddMessage(THxActionLctCamp& action, const QString& name, THxMessageType type,
                                  const QString& body)
    {
        auto message = std::make_unique<THxMessage>();
        message->Name = name;
        message->Type = type;
        message->BodyText = body;
        // Taken before the move, which leaves the unique_ptr empty.
        THxMessage* added = message.get();
        action.LctConfig().Metadata->Model->Messages.Add(std::move(message));
        return added;
    }
};

TEST_F(LaunchEditorTest, ANewActionGetsItsNameCaptionAndQuestionnairePlaceholder)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
        auto editor = Editor(action.get());
        const bool fr = language == lgFrench;
        EXPECT_EQ(editor->windowTitle(), fr ? QStringLiteral("Nouvelle action de lancement") : QStringLiteral("New Launch Action"));
        // The name ValidLaunch gave is not shown: a new action is offered one made of a translated
        // beginning and "Budget 2027".
        EXPECT_EQ(editor->GetNameEdit()->text(),
                  (fr ? QStringLiteral("Lancement de campagne ") : QStringLiteral("Campaign Launch ")) + "Budget 2027");
        // The proposed file name is a placeholder with its extension and is the same in both
        // languages.
        EXPECT_EQ(editor->QstNameEdit()->text(), QStringLiteral("[[MODEL_NAME]].qstx"));
        EXPECT_EQ(editor->Pages()->count(), 5);
        EXPECT_EQ(editor->Pages()->tabText(2), fr ? QStringLiteral("Messages du modèle") : QStringLiteral("Model Messages"));
        EXPECT_EQ(editor->Pages()->tabText(4), fr ? QStringLiteral("Authentification") : QStringLiteral("Authentication"));
        EXPECT_EQ(m_messageLists->Last->Mask, 0xBFu);
        EXPECT_EQ(m_messageLists->Last->Mode, 3);
        EXPECT_TRUE(editor->AuthentButton(0)->isChecked());
        EXPECT_EQ(RichTextLabels(*editor), QStringList());
    }
}

TEST_F(LaunchEditorTest, TheQuestionnaireNameGetsItsExtensionWhenItHasNone)
{
    // The extension is added unless the name already ends with it, in whatever case: "X.QSTX"
    // stays as typed. Another extension does not count, so "a.qst" becomes "a.qst.qstx". An empty
    // name stays empty instead of turning into a bare ".qstx".
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {"[[MODEL_NAME]].qstx", "[[MODEL_NAME]].qstx"},
        {"rapport", "rapport.qstx"},
        {"X.QSTX", "X.QSTX"},
        {"a.qst", "a.qst.qstx"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
        auto editor = Editor(action.get());
        editor->QstNameEdit()->setText(QString::fromUtf8(c.Typed));
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Accepted) << m_env.Boxes->Texts().join(u'|').toStdString();
        EXPECT_EQ(action->LctConfig().TaggedQstName, QString::fromUtf8(c.Stored));
        // The edit is completed too, so the screen shows the name that was stored.
        EXPECT_EQ(editor->QstNameEdit()->text(), QString::fromUtf8(c.Stored));
    }
}

TEST_F(LaunchEditorTest, PublicationFlagsFollowTheirBoxesAndTheirRules)
{
    // Each row goes from stored flags to saved ones. 0xFF comes back as 0xFB: bit 4 is dropped.
    // With the submission unticked, 0x2B loses 0x08 and also 0x20, the mail fallback that depends
    // on it, and 0x03 is left. With the synchronisation unticked, 0xD0 loses all its three bits.
    // Without a publication address nothing is kept.
    const struct {
        const char* Name;
        std::uint32_t Stored;
        bool PublishUrl;
        std::function<void(TfrmHxActionLancement&)> Act;
        std::uint32_t Saved;
        bool MailOnFailureChecked; // what the screen shows afterwards
    } cases[] = {
        {"all kept", 0xFB, true, [](TfrmHxActionLancement&) {}, 0xFB, true},
        {"bit 4 never", 0xFF, true, [](TfrmHxActionLancement&) {}, 0xFB, true},
        {"submission off", 0x2B, true, [](TfrmHxActionLancement& e) { e.HttpSubmission()->click(); }, 0x03, true},
        {"sync off", 0xD0, true, [](TfrmHxActionLancement& e) { e.SyncInert()->click(); }, 0x00, false},
        {"mail without submission", 0x20, true, [](TfrmHxActionLancement&) {}, 0x00, false},
        {"no publication address", 0xFB, false, [](TfrmHxActionLancement&) {}, 0x00, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
        action->LctConfig().PublicationFlags = c.Stored;
        // Set before the editor is prepared, since that is when it decides which boxes are
        // enabled.
        action->LctConfig().Metadata->HasPublishURL = c.PublishUrl;
        auto editor = Editor(action.get(), false);
        EXPECT_EQ(editor->HttpCheck()->isEnabled(), c.PublishUrl);
        EXPECT_EQ(editor->SyncInert()->isEnabled(), c.PublishUrl);
        c.Act(*editor);
        editor->btnOKClick();
        ASSERT_EQ(editor->result(), QDialog::Accepted) << m_env.Boxes->Texts().join(u'|').toStdString();
        EXPECT_EQ(action->LctConfig().PublicationFlags, c.Saved);
        // The screen and the flags can differ. When the submission is unticked by hand, the
        // fallback keeps its tick but is not saved; when 0x20 is loaded without the submission,
        // the box is not ticked at all.
        EXPECT_EQ(editor->MailOnFailure()->isChecked(), c.MailOnFailureChecked);
    }
    // The rules: the mail fallback needs the submission, the moments and the
    // other action need the synchronisation.
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    // Starts with both the submission and the synchronisation off, so every dependent box is
    // disabled and each click below releases its own.
    action->LctConfig().PublicationFlags = 0x01;
    auto editor = Editor(action.get(), false);
    EXPECT_FALSE(editor->MailOnFailure()->isEnabled());
    EXPECT_FALSE(editor->SyncOnOpen()->isEnabled());
    editor->HttpSubmission()->click();
    EXPECT_TRUE(editor->MailOnFailure()->isEnabled());
    editor->SyncInert()->click();
    EXPECT_TRUE(editor->SyncOnOpen()->isEnabled());
    // The list of actions needs two steps: the synchronisation, then the choice of another action.
    EXPECT_FALSE(editor->SyncActions()->isEnabled());
    editor->SyncOther()->click();
    EXPECT_TRUE(editor->SyncActions()->isEnabled());
}

TEST_F(LaunchEditorTest, OneWarningNamesEverySubmissionWithoutTheAddressAndTheEditorGoesOn)
{
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    // The delivery over HTTP is on, which is what makes the missing address in a message worth a
    // warning.
    action->LctConfig().PublicationFlags = hxpfHttpDelivery;
    // Both messages are in the model before the editor loads it, so they do not count as changes.
    AddMessage(*action, QStringLiteral("Sans adresse"), mtQstSend, QStringLiteral("Bonjour"));
    AddMessage(*action, QStringLiteral("<b>Autre</b>"), mtQstSend, QStringLiteral("Rien"));
    auto editor = Editor(action.get(), false);
    // Loading alone does not mark the messages as changed. This is checked before the next one is
    // added, or the last check would prove nothing.
    EXPECT_FALSE(action->LctConfig().ModelMessagesChanged);
    // A message added through the list after loading: the model's messages changed.
    AddMessage(*action, QStringLiteral("Relance"), mtFollowUp, QStringLiteral("Rien"));
    editor->btnOKClick();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // Two messages are concerned and there is one box: the warnings are gathered, and OK goes on
    // to accept.
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
    const QString text = m_env.Boxes->Boxes.front().Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Message \"Sans adresse\": \n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nMessage \"<b>Autre</b>\": \n")));
    // This message lacks the address as well, but it is a follow-up and not a submission, so it is
    // not named.
    EXPECT_FALSE(text.contains(QStringLiteral("Relance")));
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_TRUE(action->LctConfig().ModelMessagesChanged);
}

TEST_F(LaunchEditorTest, AnAddressNotSetApartIsRefusedAndTheEditorStaysOpen)
{
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    // The placeholder has text stuck to it on both sides. Unlike a missing address, which only
    // warns, this stops the OK.
    AddMessage(*action, QStringLiteral("Collé"), mtQstSend, QStringLiteral("Voir:[[PUBLISH_URL]]ici"));
    auto editor = Editor(action.get(), false);
    editor->btnOKClick();
    EXPECT_NE(editor->result(), QDialog::Accepted);
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
    EXPECT_TRUE(m_env.Boxes->Boxes.front().Text.startsWith(QStringLiteral("Message \"Collé\": \n")));
    // The refusal brings the page of the model's messages to the front.
    EXPECT_EQ(editor->Pages()->currentIndex(), 2);
}

TEST_F(LaunchEditorTest, TheSynchronisationListHoldsOnlyTheOtherLaunches)
{
    // The numbers are the type and the id. 500 is the edited launch itself and 501 is not a
    // launch, so two of the four are left to choose from.
    THxSmallActionList siblings;
    siblings.push_back(std::make_unique<THxSmallAction>(QStringLiteral("Moi"), 0, 500));
    siblings.push_back(std::make_unique<THxSmallAction>(QStringLiteral("Intégration"), 1, 501));
    siblings.push_back(std::make_unique<THxSmallAction>(QStringLiteral("Autre lancement"), 0, 502));
    siblings.push_back(std::make_unique<THxSmallAction>(QStringLiteral("Troisième"), 0, 503));
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch(500);
    action->Name = QStringLiteral("Moi");
    action->LctConfig().PublicationFlags = hxpfSyncInert;
    // The third launch is stored, second in the list, so the selection below cannot come from a
    // default first row.
    action->SyncActId = 503;
    auto editor = Editor(action.get(), false, &siblings);
    ASSERT_EQ(editor->SyncActions()->count(), 2);
    EXPECT_EQ(editor->SyncActions()->itemText(0), QStringLiteral("Autre lancement"));
    EXPECT_EQ(editor->SyncActions()->itemText(1), QStringLiteral("Troisième"));
    EXPECT_TRUE(editor->SyncOther()->isChecked());
    EXPECT_EQ(editor->SyncActions()->currentText(), QStringLiteral("Troisième"));
    // The index counts the rows of the filtered list: row 0 is action 502, although it stands
    // third among the siblings.
    editor->SyncActions()->setCurrentIndex(0);
    editor->btnOKClick();
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(action->SyncActId, 502);
    // Without the synchronisation the id goes.
    auto again = Editor(action.get(), false, &siblings);
    // The first OK has stored the synchronisation flag in the action, so this click unticks the
    // box.
    again->SyncInert()->click();
    again->btnOKClick();
    EXPECT_EQ(action->SyncActId, 0);
}

TEST_F(LaunchEditorTest, TimeOutsAuthenticationAndTheRefusalsOfThePanelsOnOk)
{
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    // The spin counts in steps of 60: 300 would be 5, but the editor shows 10. OK then stores 10
    // times 60, which is 600, although nobody has touched the spin.
    action->CommandTimeout = 300;
    action->LctConfig().AuthentMode = 2;
    auto editor = Editor(action.get(), false);
    EXPECT_EQ(editor->GetTimeoutSpin()->value(), 10);
    EXPECT_TRUE(editor->AuthentButton(2)->isChecked());
    editor->AuthentButton(3)->setChecked(true);
    editor->btnOKClick();
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(action->CommandTimeout, 600);
    EXPECT_EQ(action->LctConfig().AuthentMode, 3);

    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        // The French refusal would still be in the record on the second pass.
        m_env.Boxes->Boxes.clear();
        std::unique_ptr<THxActionLctCamp> broken = ValidLaunch();
        broken->LctConfig().DiffusionAxes.clear();
        auto refused = Editor(broken.get(), false);
        // Another page is put in front first. Coming back to page 0 is then the work of the
        // refusal, and not simply where the editor opened.
        refused->Pages()->setCurrentIndex(3);
        refused->btnOKClick();
        EXPECT_NE(refused->result(), QDialog::Accepted);
        EXPECT_EQ(refused->Pages()->currentIndex(), 0);
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{language == lgFrench
                                                        ? QStringLiteral("Il faut sélectionner au moins un axe de diffusion.")
                                                        : QStringLiteral("You must select at least one diffusion axis.")});
    }
}

TEST_F(LaunchEditorTest, AModeWithoutAChoiceShowsCheckedAndStaysUnlessTheUserPicksAnother)
{
    // The four buttons stand for modes 0 to 3. 7 and 255, the largest a byte holds, have none and
    // get the extra button; 1 has its own, so the extra one stays hidden.
    const struct {
        int Stored;
        int Picked; // -1: none
        int Saved;
        bool KeptShown;
    } cases[] = {{7, -1, 7, true}, {7, 2, 2, true}, {255, 0, 0, true}, {1, -1, 1, false}};
    for (const auto& c : cases) {
        // Tells apart the two rows that store 7: they give 69 and 72.
        SCOPED_TRACE(c.Stored * 10 + c.Picked);
        std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
        action->LctConfig().AuthentMode = static_cast<std::uint8_t>(c.Stored);
        auto editor = Editor(action.get(), false);
        editor->show();
        // The buttons are on the last page, and a widget on a page behind it would not count as
        // visible.
        editor->Pages()->setCurrentIndex(4);
        QRadioButton* kept = editor->KeptAuthentButton();
        EXPECT_EQ(kept->isVisible(), c.KeptShown);
        EXPECT_EQ(kept->isChecked(), c.KeptShown);
        if (c.KeptShown)
            EXPECT_EQ(kept->text(), QStringLiteral("Mode %1, sent by the server, unknown to this version (kept)").arg(c.Stored));
        // While a mode is kept, none of the four may be checked, or the screen would show a mode
        // the action does not have.
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(editor->AuthentButton(mode)->isChecked(), !c.KeptShown && mode == c.Stored) << mode;
        if (c.Picked >= 0) {
            // The click must release the kept button, which shows that it excludes the other four
            // like any of them.
            QTest::mouseClick(editor->AuthentButton(c.Picked), Qt::LeftButton);
            EXPECT_FALSE(kept->isChecked());
        }
        editor->btnOKClick();
        ASSERT_EQ(editor->result(), QDialog::Accepted) << m_env.Boxes->Texts().join(u'|').toStdString();
        EXPECT_EQ(action->LctConfig().AuthentMode, c.Saved);
    }
    Use(lgFrench);
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    action->LctConfig().AuthentMode = 9;
    // The temporary editor lives until the end of the statement, and so does what text() is read
    // from.
    EXPECT_EQ(Editor(action.get(), false)->KeptAuthentButton()->text(),
              QStringLiteral("Mode 9, reçu du serveur, inconnu de cette version (conservé)"));
}

TEST_F(LaunchEditorTest, PlaceholdersAreInsertedAsTextAtTheCaret)
{
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    // An axis whose name holds both tags and the closing brackets of a placeholder. It is added
    // before the editor is prepared, so that the menu offers it.
    action->LctConfig().Metadata->Tree->Root->Compartment->Axes << QStringLiteral("<i>A]]B</i>");
    auto editor = Editor(action.get());
    std::unique_ptr<QMenu> menu(editor->BuildPlaceholderMenu());
    QStringList captions;
    for (QAction* item : menu->actions())
        captions << item->text();
    // The first caption is the heading of the group; the four system placeholders follow it.
    EXPECT_EQ(captions.mid(0, 5), (QStringList{"System variables", "Model's name", "Model's filename", "Launch date",
                                               "Statement date"}));
    EXPECT_TRUE(captions.contains(QStringLiteral("Root")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Kernel")));
    // ENTITE is a root axis: listed once.
    EXPECT_EQ(captions.count(QStringLiteral("ENTITE")), 1);
    EXPECT_EQ(captions.count(QStringLiteral("EMAIL")), 1);
    editor->QstNameEdit()->setText(QStringLiteral("Q_.qstx"));
    // Selects the underscore. The placeholder replaces the selection and leaves the text on both
    // sides: "Q", then the placeholder, then ".qstx".
    editor->QstNameEdit()->setSelection(1, 1);
    for (QAction* item : menu->actions())
        if (item->text() == QStringLiteral("<i>A]]B</i>"))
            item->trigger();
    EXPECT_EQ(editor->QstNameEdit()->text(), QStringLiteral("Q[[<i>A]]B</i>]].qstx"));
}

TEST_F(LaunchEditorTest, AUserWithoutPrivilegeOnlyLooks)
{
    std::unique_ptr<THxSession> reader = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_TRUE(reader);
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch(301);
    action->Name = QStringLiteral("Lancement budget");
    // The rights come from the session passed here. Editor leaves the data source alone, since the
    // dialog is read-only.
    auto editor = Editor(action.get(), false, nullptr, reader.get());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Action \"Lancement budget\" (read only)"));
    // With nothing to store, one button is enough: OK turns into Close and Cancel disappears.
    EXPECT_EQ(editor->OkButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(editor->CancelButton()->isHidden());
    EXPECT_TRUE(editor->QstNameEdit()->isReadOnly());
    EXPECT_TRUE(editor->Diffusion()->AddressBookPicker()->ReadOnly());
    EXPECT_FALSE(editor->HttpCheck()->isEnabled());
    EXPECT_FALSE(editor->AuthentButton(1)->isEnabled());
    EXPECT_TRUE(editor->Tree()->ReadOnly());
    // The message list is a widget of its own and has to be told separately. Its edit action
    // stays, renamed View, while adding is disabled.
    EXPECT_TRUE(m_messageLists->Last->ReadOnly);
    EXPECT_EQ(editor->Messages()->EditAction()->text(), QStringLiteral("View"));
    EXPECT_FALSE(editor->Messages()->AddAction()->isEnabled());
    const QString before = action->LctConfig().TaggedQstName;
    // The button that usually accepts gives Rejected here, so a caller cannot take the visit for a
    // change.
    editor->OkButton()->click();
    EXPECT_EQ(editor->result(), QDialog::Rejected);
}

TEST_F(LaunchEditorTest, AnOpenEditorFollowsALanguageSwitch)
{
    Use(lgFrench);
    std::unique_ptr<THxActionLctCamp> action = ValidLaunch();
    auto editor = Editor(action.get(), false);
    EXPECT_EQ(editor->Pages()->tabText(1), QStringLiteral("Données"));
    EXPECT_EQ(editor->BlockingCheck()->text(), QStringLiteral("Erreurs de personnalisation bloquantes"));
    EXPECT_EQ(editor->Messages()->AddAction()->text(), QStringLiteral("Ajouter"));
    // The editor is already open: its tabs, boxes and the message list's actions must all take the
    // new texts without being built again.
    Use(lgEnglish);
    EXPECT_EQ(editor->Pages()->tabText(1), QStringLiteral("Data"));
    EXPECT_EQ(editor->BlockingCheck()->text(), QStringLiteral("Blocking personnalization errors"));
    EXPECT_EQ(editor->HttpSubmission()->text(), QStringLiteral("HTTP Data Submission"));
    EXPECT_EQ(editor->Messages()->AddAction()->text(), QStringLiteral("Add"));
    EXPECT_EQ(editor->AuthentLabel(0)->text(), QStringLiteral("No authentication"));
    // An empty name is refused, also after the switch.
    editor->GetNameEdit()->clear();
    editor->btnOKClick();
    EXPECT_NE(editor->result(), QDialog::Accepted);
}

TEST_F(LaunchEditorTest, TheWheelOverTheDataTabScrollsTheTreeThreeStepsANotch)
{
    std::unique_ptr<THxActionLctCamp> action = NewLaunch(104);
    auto editor = Editor(action.get());
    editor->Pages()->setCurrentIndex(1);
    // The window is made low so that the tree does not fit and its scroll bar gets a range. The
    // height is scaled so that this holds at other screen resolutions.
    editor->resize(editor->width(), ScaleToScreenPPI(300));
    editor->show();
    // Lets the pending layout run; before that the scroll bar has no reliable range.
    QCoreApplication::processEvents();
    QScrollBar* bar = editor->Tree()->verticalScrollBar();
    // The bar needs room for more than three steps. With less, its value would stop at the maximum
    // and the check below would measure that instead.
    ASSERT_GT(bar->maximum(), 3 * bar->singleStep());
    QWidget* tab = editor->Pages()->currentWidget();
    const QPointF at(10, 10);
    // One notch is 120 in Qt's units, and a negative value turns towards the user, which scrolls
    // down. The event goes to the tab page and not to the tree, so the page has to pass it on.
    QWheelEvent down(at, tab->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QCoreApplication::sendEvent(tab, &down);
    EXPECT_EQ(bar->value(), 3 * bar->singleStep());
    // Accepted, so that the event does not go on to the parents and scroll something else.
    EXPECT_TRUE(down.isAccepted());
}

TEST_F(LaunchEditorTest, ATypeWithoutEditorIsNamedInTheError)
{
    // Every known type has its editor now: a type byte the program does not know stands in.
    struct TUnknownTypeAction : THxActionIntCamp {
        // Everything else is an integration action, which does have an editor: only this answer
        // can lead to the error.
        std::uint8_t GetActionType() const override { return 9; }
    };
    TActionEditorDialog dialog(*m_dialogs);
    TUnknownTypeAction action;
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        try {
            // The error must come as an exception. If the call returns, the next line fails the
            // test, since the catch block with its checks would never run.
            dialog.Edit(nullptr, m_session.get(), &action, false, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // The message names the type through the same label function as the rest of the
            // program, so it also holds for a number without a label of its own.
            EXPECT_EQ(e.Message(), (language == lgFrench
                                        ? QStringLiteral("L'éditeur des actions de type \"%1\" n'est pas disponible.")
                                        : QStringLiteral("The editor of actions of type \"%1\" is not available."))
                                       .arg(GetActionTypeText(9)));
        }
    }
    // Starts as a fresh record of dialogs. The installation must fill both entries, the choice of
    // a new action's type and the editor itself.
    TCampaignDialogs record;
    InstallActionEditors(record);
    EXPECT_TRUE(bool(record.NewActionType));
    EXPECT_TRUE(bool(record.ActionEditor));
}

} // namespace
