// The user management against the stateful fake server: the requests of
// each command in order, the policy, the self-edit and self-delete guards,
// the rights per model and the developer's reduced commands.
#include "UsersTestSupport.h"

#include "forms/campaigndialogs/users/ListUser.h"
#include "forms/campaigndialogs/users/UserDialogs.h"
#include "forms/campaigndialogs/users/UserForms.h"
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxPasswordPolicy.h"
#include "support/gui/ReadableWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace users;

// Ids under which the fake server stores these users. The tests read stored records with them and
// compare them with the id a request carries, so they must agree with the fixture's data.
constexpr qint64 kAdmin = 1;
constexpr qint64 kGestion = 3;
constexpr qint64 kValideur = 4;

// Shared ground for the tests of the user list and its editors. Each test gets its own password
// policy, opens the list with Open() and then counts only the requests its own command sends.
class UserListTest : public UsersTest {
protected:
    void SetUp() override
    {
        // The policy is fetched through m_session, which belongs to the base fixture, so the base
        // set-up has to run first.
        UsersTest::SetUp();
        m_policy = THxCommandGetPasswordPolicy::Fetch(m_session.get());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_policy
        // without checking it again.
        ASSERT_NE(m_policy, nullptr);
    }
    // The list, loaded on `session` (the administrator's by default).
    std::unique_ptr<TfrmHXListUser> Open(THxSession* session = nullptr)
    {
        auto form = std::make_unique<TfrmHXListUser>(&m_owner);
        // Prepare loads the users, and the mark set after it leaves that 1060 out of the count:
        // CodesSinceMark() then begins with the tested command. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(form->Prepare(session ? session : m_session.get(), m_policy.get()));
        MarkRequests();
        return form;
    }
    static void Fill(TfrmHxUser& form, const QString& login, const QString& password, int privilege)
    {
        form.cxtxtLogin->setText(login);
        form.cxtxtPassword->setText(password);
        form.cxtxtIdentifier->setText(login + QStringLiteral(" id"));
        form.cxtxtEMail->setText(login + QStringLiteral("@demo.localhost"));
        form.cbPrivilege->setCurrentIndex(form.cbPrivilege->findData(privilege));
    }
    // Takes the refusal text from the policy itself, so a test compares the editor's message with
    // the same source instead of a copied sentence. A password the policy accepts fails the test
    // here.
    QString Rules(const QString& password, int privilege) const
    {
        QString rules;
        EXPECT_FALSE(m_policy->CheckPassword(password, privilege, rules));
        return rules;
    }

    // Handed to the forms as a raw pointer. As a fixture member it outlives the forms, which are
    // local to the test bodies.
    std::unique_ptr<THxPasswordPolicy> m_policy;
};

// Follows the whole opening through the installed hooks: the caller fetches the policy (1105),
// then the list's Execute loads the users (1060).
TEST_F(UserListTest, OpeningFetchesThePolicyThenTheUsers)
{
    TCampaignDialogs dialogs;
    InstallUserDialogs(dialogs);
    // SetUp has already fetched a policy, so without this mark its 1105 would be counted too.
    MarkRequests();
    // As the main window's user management does.
    OnNextModal([](QDialog& dialog) { EXPECT_NE(dynamic_cast<TfrmHXListUser*>(&dialog), nullptr); });
    const std::unique_ptr<THxPasswordPolicy> policy = THxCommandGetPasswordPolicy::Fetch(m_session.get());
    dialogs.UserList.Require().Execute(&m_owner, m_session.get(), policy.get());
    EXPECT_EQ(CodesSinceMark(), (TCodes{1105, 1060}));
    // The one install call must fill the group list's hook as well as the user list's.
    EXPECT_TRUE(dialogs.GroupList);
}

TEST_F(UserListTest, TheListShowsEveryUserWithItsImageAndCaptionsInBothLanguages)
{
    const auto form = Open();
    ASSERT_EQ(form->List()->Count(), 5);
    const THxGridView& grid = *form->Grid();
    EXPECT_EQ(grid.View()->Value(0, 0).toString(), QStringLiteral("admin"));
    EXPECT_EQ(grid.View()->Value(0, 1).toString(), QStringLiteral("Administrator"));
    EXPECT_EQ(form->Grid()->GetRecordImageIndex(0), 5);
    EXPECT_EQ(form->Grid()->GetRecordImageIndex(3), 11);
    // The logins whole beside their images, every command on the bar.
    form->show();
    // Lets the events that follow show() be handled, so that the cells and the bar are measured as
    // laid out.
    QCoreApplication::processEvents();
    // The helpers return the texts that are cut or folded away. Joining them and comparing with an
    // empty text makes a failure print which ones they are.
    EXPECT_EQ((CutCells(*form) + FoldedBarButtons(*form)).join(u'\n').toStdString(), "");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("User Management"));
    EXPECT_EQ(form->acUnlockUser->text(), QStringLiteral("Unlock user"));
    // The language changes while the form is open: title, captions, actions and the privilege
    // names in the rows must all follow without a new load.
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Gérer les utilisateurs"));
    EXPECT_EQ(grid.View()->Value(0, 1).toString(), QStringLiteral("Administrateur"));
    EXPECT_EQ(grid.View()->Column(4)->Caption, QStringLiteral("Vérrouillé"));
    EXPECT_EQ(form->acUnlockUser->text(), QStringLiteral("Dévérrouiller l'utilisateur"));
    EXPECT_EQ(form->acViewSessionHisto->text(), QStringLiteral("Historique des connexions"));
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(form->acViewSessionHisto->text(), QStringLiteral("Connexions log"));
}

TEST_F(UserListTest, TheActionsFollowTheSelectedUser)
{
    const auto form = Open();
    // Nothing is selected after the load, so the commands that need a user start disabled.
    EXPECT_FALSE(form->acEditUser->isEnabled());
    EXPECT_FALSE(form->acUserRights->isEnabled());
    // The three combinations found in the data: admin has a privilege and so no rights by model,
    // gestion has none and is not locked, valideur has none and is locked.
    const struct {
        const char* Login;
        bool Rights;
        bool Unlock;
    } cases[] = {{"admin", false, false}, {"gestion", true, false}, {"valideur", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login);
        // Stops the test if the login is missing, since the checks below would otherwise judge the
        // previous selection.
        ASSERT_TRUE(form->Grid()->SelectLogin(QString::fromLatin1(c.Login)));
        EXPECT_TRUE(form->acEditUser->isEnabled());
        EXPECT_TRUE(form->acDeleteUser->isEnabled());
        EXPECT_EQ(form->acUserRights->isEnabled(), c.Rights);
        EXPECT_EQ(form->acUnlockUser->isEnabled(), c.Unlock);
    }
}

TEST_F(UserListTest, AddChecksThePolicyOfTheChosenPrivilegeBeforeSendingTheUser)
{
    const auto form = Open();
    const QString password = QStringLiteral("Abcdefg#12");
    // The first function opens the editor, which blocks until it closes; the second one works on
    // it meanwhile. The checks after this call therefore run once the editor is gone.
    WithModal<TfrmHxUser>([&] { form->AddUser(); }, [&](TfrmHxUser& user) {
        EXPECT_EQ(user.windowTitle(), QStringLiteral("Add user"));
        EXPECT_TRUE(user.cbPrivilege->isEnabled());
        // Refusals in the order the editor tests for them: login, password, then the policy for
        // the privilege. The last two cases ask the policy for its own text through Rules().
        const struct {
            const char* Name;
            QString Login;
            QString Password;
            int Privilege;
            QString Shown;
        } refused[] = {
            {"empty login", QString(), password, 1, QStringLiteral("Empty login not allowed.")},
            {"empty password", QStringLiteral("chef"), QString(), 1, QStringLiteral("Empty password not allowed.")},
            {"weak", QStringLiteral("chef"), QStringLiteral("abc"), 0, Rules(QStringLiteral("abc"), 0)},
            // Good enough for a user without privilege, not for an administrator.
            {"users' rules only", QStringLiteral("chef"), QStringLiteral("Abcdefg#1"), 1,
             Rules(QStringLiteral("Abcdefg#1"), 1)},
        };
        for (const auto& r : refused) {
            SCOPED_TRACE(r.Name);
            // Each case must show exactly one text, so those of the case before are dropped first.
            ClearShown();
            Fill(user, r.Login, r.Password, r.Privilege);
            user.OkClick();
            // A refusal leaves the editor open, which is what lets the loop go on with the same
            // dialog.
            EXPECT_TRUE(user.isVisible());
            EXPECT_EQ(Shown(), QStringList{r.Shown});
            EXPECT_EQ(CodesSinceMark(), TCodes{});
        }
        ClearShown();
        // One character more than the last refused password: "Abcdefg#1" fails for privilege 1 and
        // "Abcdefg#12" passes.
        Fill(user, QStringLiteral("chef"), password, 1);
        user.cbMustChangePwd->setChecked(true);
        user.OkClick();
        EXPECT_FALSE(user.isVisible());
    });
    // One add (1062) and the reload of the list (1060). The mark dates from Open(), so this also
    // proves that the four refused attempts sent nothing.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1062, 1060}));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    // The password travels enciphered: never in clear in a request.
    EXPECT_FALSE(TextsSinceMark().contains(password));
    const QJsonObject stored = Stored(FakeKind::Users, StoredIdOf(FakeKind::Users, QStringLiteral("Login"), QStringLiteral("chef")));
    // The fake server holds the password in clear, so equality shows that the enciphered value was
    // deciphered to what was typed.
    EXPECT_EQ(stored.value(QStringLiteral("Password")).toString(), password);
    EXPECT_EQ(stored.value(QStringLiteral("Privilege")).toInt(), 1);
    EXPECT_TRUE(stored.value(QStringLiteral("MustChangePwd")).toBool());
    // Five users at the start and one added. The count comes from the form's own list, so it holds
    // only if the reload reached it.
    EXPECT_EQ(form->List()->Count(), 6);
}

TEST_F(UserListTest, EditWithAnEmptyPasswordKeepsTheStoredOne)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("gestion")));
    WithModal<TfrmHxUser>([&] { form->EditUser(); }, [&](TfrmHxUser& user) {
        EXPECT_EQ(user.windowTitle(), QStringLiteral("Edit user"));
        EXPECT_EQ(user.cxtxtLogin->text(), QStringLiteral("gestion"));
        EXPECT_TRUE(user.cxtxtPassword->text().isEmpty());
        EXPECT_EQ(user.cxtxtPassword->toolTip(), QStringLiteral("Leave blank if you do not want to change password."));
        EXPECT_TRUE(user.cbPrivilege->isEnabled());
        EXPECT_TRUE(user.cbMustChangePwd->isEnabled());
        user.cxtxtEMail->setText(QStringLiteral("nouveau@demo.localhost"));
        // The password is left empty on purpose, which an edit accepts and an add refuses.
        user.OkClick();
    });
    EXPECT_EQ(CodesSinceMark(), (TCodes{1064, 1060}));
    const std::vector<QStringList> edits = FieldsOf(1064);
    ASSERT_EQ(edits.size(), 1u);
    // In an edit request field 2 is the id of the user and field 3 the user's data.
    EXPECT_EQ(edits.front().value(2), QString::number(kGestion));
    // The element must be absent altogether, not sent empty, for the server to keep the stored
    // password.
    EXPECT_FALSE(edits.front().value(3).contains(QStringLiteral("CypheredPwd")));
    const QJsonObject stored = Stored(FakeKind::Users, kGestion);
    EXPECT_EQ(stored.value(QStringLiteral("Password")).toString(), QStringLiteral("Gestion#2026"));
    EXPECT_EQ(stored.value(QStringLiteral("EMail")).toString(), QStringLiteral("nouveau@demo.localhost"));
}

// The keyboard goes through the editor's fields in the order they show:
// the privilege comes between the identifier and the e-mail.
TEST_F(UserListTest, TabGoesThroughTheEditorsFieldsInTheirShownOrder)
{
    // Neither prepared nor shown: the focus chain is set when the editor is built, so it can be
    // walked directly.
    TfrmHxUser user(&m_owner);
    const QWidget* expected[] = {user.cxtxtLogin, user.cxtxtPassword, user.cxtxtIdentifier, user.cbPrivilege,
                                 user.cxtxtEMail, user.cbMustChangePwd};
    // Compares neighbours, so six fields give five steps, and i + 1 stays inside the array.
    for (size_t i = 0; i + 1 < std::size(expected); ++i) {
        const QWidget* next = expected[i]->nextInFocusChain();
        // Passes over widgets the Tab key does not reach, and stops at the expected field or at
        // the first other one that takes Tab. A field out of place, or a stray one in between,
        // therefore fails the comparison below.
        while (next && next != expected[i + 1] && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << "after field " << i;
    }
}

// The session is the administrator's, so selecting "admin" edits the active user. Changing one's
// own privilege or forcing one's own password change is blocked, while the password itself can be
// changed.
TEST_F(UserListTest, EditingOneselfLeavesPrivilegeAndForcedChangeAlone)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("admin")));
    WithModal<TfrmHxUser>([&] { form->EditUser(); }, [&](TfrmHxUser& user) {
        EXPECT_FALSE(user.cbPrivilege->isEnabled());
        EXPECT_FALSE(user.cbMustChangePwd->isEnabled());
        // The box is disabled but still shows the real privilege, which is also the one the new
        // password is checked against.
        EXPECT_EQ(user.cbPrivilege->currentData().toInt(), 1);
        // A new password of the administrators' rules is taken.
        user.cxtxtPassword->setText(QStringLiteral("Nouveau#2027"));
        user.OkClick();
    });
    EXPECT_EQ(CodesSinceMark(), (TCodes{1064, 1060}));
    EXPECT_FALSE(TextsSinceMark().contains(QStringLiteral("Nouveau#2027")));
    EXPECT_EQ(Stored(FakeKind::Users, kAdmin).value(QStringLiteral("Password")).toString(), QStringLiteral("Nouveau#2027"));
    // The disabled box must not lose the value on saving: the administrator keeps privilege 1.
    EXPECT_EQ(Stored(FakeKind::Users, kAdmin).value(QStringLiteral("Privilege")).toInt(), 1);
}

TEST_F(UserListTest, DeletingOneselfIsRefusedBeforeAnyQuestionAndAnotherAfterIt)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("admin")));
    // The delete action is enabled for this user, so the guard has to be in DeleteUser itself.
    form->DeleteUser();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Cannot delete active user.")});
    // No answer was scripted and no request went out: the refusal comes before both the question
    // and the server.
    EXPECT_EQ(CodesSinceMark(), TCodes{});

    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("expire")));
    const QString question = QStringLiteral("Are you sure you want to delete user expire ?");
    ClearShown();
    // Answers to the message boxes are set in advance, because DeleteUser waits for one before it
    // returns.
    m_env.Boxes->Answers = {IDCANCEL};
    form->DeleteUser();
    EXPECT_EQ(Shown(), QStringList{question});
    // The icon takes more than one bit of the flags, so the masked value is compared with the
    // whole constant; sharing one bit with it is not enough.
    EXPECT_EQ(m_env.Boxes->Boxes.front().Flags & MB_ICONWARNING, unsigned(MB_ICONWARNING));
    EXPECT_EQ(CodesSinceMark(), TCodes{});

    ClearShown();
    m_env.Boxes->Answers = {IDOK};
    // The cancelled attempt reloaded nothing, so "expire" is still selected and the same call can
    // be repeated.
    form->DeleteUser();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1063, 1060}));
    // Field 2 of the delete request is the id of the user "expire", sent as text.
    EXPECT_EQ(FieldsOf(1063).front().value(2), QStringLiteral("5"));
    EXPECT_EQ(form->List()->Count(), 4);
}

TEST_F(UserListTest, TheRefusalsAndTheQuestionSpeakFrench)
{
    Languages()->SetLanguage(lgFrench);
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("admin")));
    form->DeleteUser();
    // Called directly because the action is disabled for a user with a privilege; the method
    // refuses by itself.
    form->UserRights();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("dev")));
    m_env.Boxes->Answers = {IDCANCEL};
    form->DeleteUser();
    // Nothing is cleared between the three commands, so their texts add up and their order is
    // checked too.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Impossible de supprimer l'utilisateur actif."),
                                    QStringLiteral("La gestion des droits ne concerne que les utilisateurs sans privilèges."),
                                    QStringLiteral("Etes vous sûr(e) de vouloir supprimer l'utilisateur dev ?")}));
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    SaveWindowShot(*form, "HX_SHOTS", QStringLiteral("users-fr.png"));
    Languages()->SetLanguage(lgEnglish);
    SaveWindowShot(*form, "HX_SHOTS", QStringLiteral("users-en.png"));
}

TEST_F(UserListTest, UnlockSendsTheUserAndReloads)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("valideur")));
    // Triggering a disabled action does nothing, so the request below also proves that the action
    // was enabled for this locked user.
    form->acUnlockUser->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1106, 1060}));
    EXPECT_EQ(FieldsOf(1106).front().value(2), QString::number(kValideur));
    // Read from the server's store, not from the list, so the check does not depend on the reload.
    EXPECT_FALSE(Stored(FakeKind::Users, kValideur).value(QStringLiteral("Locked")).toBool());
}

// Two passes through the rights editor: OK without a change must only have read the rights, OK
// after a tick must write them and reload the list.
TEST_F(UserListTest, RightsSendNothingUnchangedAndTheChangedMapping)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("admin")));
    form->UserRights();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Rights management only applies to users without privileges.")});
    EXPECT_EQ(CodesSinceMark(), TCodes{});

    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("gestion")));
    WithModal<TfrmHxUserRights>([&] { form->UserRights(); }, [&](TfrmHxUserRights& rights) {
        EXPECT_EQ(rights.windowTitle(), QStringLiteral("User \"gestion\" groups by model"));
        const QTableWidget* table = rights.Grid().Table();
        EXPECT_EQ(table->rowCount(), 4);
        // Columns 0 and 1 hold the model's name and project; the groups begin at column 2, with a
        // tick box per model.
        EXPECT_EQ(table->columnCount(), 5);
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("Consultation"));
        EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Budget 2027"));
        EXPECT_EQ(table->item(0, 2)->checkState(), Qt::Checked);
        EXPECT_EQ(table->item(1, 3)->checkState(), Qt::Unchecked);
        SaveWindowShot(rights, "HX_SHOTS", QStringLiteral("user-rights-en.png"));
        rights.OkClick();
        // OK without a change ends with 2, so the caller sees nothing to save; a changed mapping
        // ends with 1 below.
        EXPECT_EQ(rights.result(), 2);
    });
    EXPECT_EQ(CodesSinceMark(), TCodes{1061});

    // Starts the count anew, so that the 1061 of the first pass is not mixed with the second.
    MarkRequests();
    WithModal<TfrmHxUserRights>([&] { form->UserRights(); }, [&](TfrmHxUserRights& rights) {
        rights.Grid().Table()->item(1, 3)->setCheckState(Qt::Checked);
        rights.OkClick();
        EXPECT_EQ(rights.result(), 1);
    });
    // The rights are read again at each opening (1061), then written (1065), and the list is
    // reloaded (1060).
    EXPECT_EQ(CodesSinceMark(), (TCodes{1061, 1065, 1060}));
    const QJsonObject groups = Stored(FakeKind::Users, kGestion).value(QStringLiteral("Groups")).toObject();
    // Row 1 is the model stored under 102. It had one group, and the tick in column 3 makes two.
    EXPECT_EQ(groups.value(QStringLiteral("102")).toArray().size(), 2);
}

// The server goes down as a new user is saved: the error is shown and the
// editor opens again with what was typed, password included; OK then saves
// it, Cancel gives it up.
TEST_F(UserListTest, AnAddWhoseSaveFailsOpensAgainWithWhatWasTyped)
{
    const QString password = QStringLiteral("Abcdefg#12");
    // The cancelled pass comes first: it stores nothing, so "chef" is still free when the second
    // pass adds it.
    for (const bool saveAgain : {false, true}) {
        SCOPED_TRACE(saveAgain ? "OK again" : "Cancel");
        const auto form = Open();
        ClearShown();
        // The fault strikes one request only, so a second 1062 in the same pass gets through.
        m_core.SetFaultOnce(1062, TFakeFault::CloseWithoutReply);
        int shown = 0;
        OnNextModal([&](QDialog& dialog) {
            ++shown;
            auto& user = dynamic_cast<TfrmHxUser&>(dialog);
            // Typed key by key, as a user would, so the editor must bring back real input and not
            // just values set by code.
            QTest::keyClicks(user.cxtxtLogin, QStringLiteral("chef"));
            QTest::keyClicks(user.cxtxtPassword, password);
            QTest::keyClicks(user.cxtxtIdentifier, QStringLiteral("Chef de service"));
            user.cbPrivilege->setCurrentIndex(user.cbPrivilege->findData(1));
            // The handler for the second opening must be in place before OK is pressed, since the
            // editor reopens from within the same AddUser call.
            OnNextModal([&](QDialog& shownAgain) {
                ++shown;
                auto& again = dynamic_cast<TfrmHxUser&>(shownAgain);
                // The error has been shown by the time the editor opens again.
                EXPECT_EQ(Shown().size(), 1);
                EXPECT_EQ(again.windowTitle(), QStringLiteral("Add user"));
                EXPECT_EQ(again.cxtxtLogin->text(), QStringLiteral("chef"));
                EXPECT_EQ(again.cxtxtPassword->text(), password);
                EXPECT_EQ(again.cxtxtIdentifier->text(), QStringLiteral("Chef de service"));
                EXPECT_EQ(again.cbPrivilege->currentData().toInt(), 1);
                if (saveAgain)
                    again.OkClick();
                else
                    again.btnCancel->click();
            });
            user.OkClick();
        });
        form->AddUser();
        // Counts the openings. Without it a second editor that did not open would leave its checks
        // unrun and the test green.
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(Shown().size(), 1);
        // The answer was lost: the list is read again, and again before OK
        // sends the user anew or once the editor is given up, for the user the
        // server might have stored all the same.
        EXPECT_EQ(CodesSinceMark(), saveAgain ? (TCodes{1062, 1060, 1060, 1062, 1060}) : (TCodes{1062, 1060, 1060}));
        const qint64 id = StoredIdOf(FakeKind::Users, QStringLiteral("Login"), QStringLiteral("chef"));
        if (!saveAgain) {
            // StoredIdOf gives 0 when no user has the login, so giving up left nothing on the
            // server.
            EXPECT_EQ(id, 0);
            continue;
        }
        const QJsonObject stored = Stored(FakeKind::Users, id);
        EXPECT_EQ(stored.value(QStringLiteral("Password")).toString(), password);
        EXPECT_EQ(stored.value(QStringLiteral("Identifier")).toString(), QStringLiteral("Chef de service"));
        EXPECT_EQ(stored.value(QStringLiteral("Privilege")).toInt(), 1);
        // Six and not seven: the five first users and "chef" once, since the cancelled pass stored
        // none.
        EXPECT_EQ(form->List()->Count(), 6);
    }
}

// The user editor's first step: a new user typed, then OK.
std::function<void(QDialog&)> TypeNewUser(const QString& login, const QString& password)
{
    // Login and password are captured by value, because the step runs after this function has
    // returned.
    return [login, password](QDialog& dialog) {
        // A cast to a reference throws when the dialog is of another type, so a wrong dialog
        // cannot pass unnoticed.
        auto& user = dynamic_cast<TfrmHxUser&>(dialog);
        QTest::keyClicks(user.cxtxtLogin, login);
        QTest::keyClicks(user.cxtxtPassword, password);
        user.OkClick();
    };
}

// The server stores a new user but its answer never comes (dropped, or later
// than the read time-out): the list is read again and the user found, so
// the administrator is told it was saved and the list selects it; the editor
// does not open again for a second OK.
TEST_F(UserListTest, ANewUserWhoseAnswerIsLostIsFoundSavedInTheList)
{
    const TShortReadTimeout shortRead;
    // Each way of losing the answer has its own login: the first user stays stored, and using its
    // login again would meet a duplicate.
    const struct {
        TFakeFault Fault;
        const char* Login;
    } cases[] = {{TFakeFault::CloseWithoutReply, "chef"}, {TFakeFault::NeverReply, "adjoint"}};
    for (const auto& c : cases) {
        const QString login = QString::fromUtf8(c.Login);
        SCOPED_TRACE(c.Login);
        const auto form = Open();
        ClearShown();
        m_core.SetReplyLostOnce(1062, c.Fault, shortRead.PutBack());
        std::vector<std::function<void(QDialog&)>> steps{TypeNewUser(login, QStringLiteral("Abcdefg#12"))};
        // The last step is the one that presses OK and so sends the 1062. It has to be handed over
        // here, before the steps are moved into the script.
        shortRead.ShortenBefore(steps.back());
        {
            TModalScript script(std::move(steps));
            form->AddUser();
            // One dialog answered and none beyond it: the editor opened once and did not come
            // back.
            EXPECT_EQ(script.Answered(), 1);
            EXPECT_EQ(script.Extra(), 0);
        }
        EXPECT_EQ(Shown(), QStringList(QStringLiteral("The server did not answer in time, but \"%1\" is saved: the "
                                                      "list shows it.")
                                           .arg(login)));
        const TCodes codes = CodesSinceMark();
        // Only the adds are counted, not the whole sequence: what matters is that the user was
        // sent once, however often the list was read.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1062), 1);
        const qint64 id = StoredIdOf(FakeKind::Users, QStringLiteral("Login"), login);
        EXPECT_NE(id, 0);
        // SelectedUser() is null without a selection, so the test stops here rather than follow a
        // null pointer.
        ASSERT_NE(form->Grid()->SelectedUser(), nullptr);
        EXPECT_EQ(form->Grid()->SelectedUser()->Id, id);
    }
}

// The user is stored only after the list was read again: the error shows and
// the editor opens again; the server stores the user meanwhile. OK again finds
// it and edits it with the identifier typed since: one user, and never "login
// already used" for the administrator's own save.
TEST_F(UserListTest, OkAgainAfterALostAnswerEditsTheUserStoredMeanwhile)
{
    const auto form = Open();
    ClearShown();
    // This fault drops the request without storing the user, so the re-read of the list does not
    // find "chef" and the editor opens again.
    m_core.SetFaultOnce(1062, TFakeFault::CloseWithoutReply);
    {
        TModalScript script({TypeNewUser(QStringLiteral("chef"), QStringLiteral("Abcdefg#12")), [&](QDialog& dialog) {
                                 auto& again = dynamic_cast<TfrmHxUser&>(dialog);
                                 EXPECT_EQ(Shown().size(), 1);
                                 EXPECT_EQ(again.cxtxtLogin->text(), QStringLiteral("chef"));
                                 // Plays the client's own recorded add into the server, which
                                 // stores the user while the editor is open for the second time.
                                 m_core.Handle(RequestSinceMark(1062).Text.toUtf8(), false, QString());
                                 // Typed after the user was stored, so this identifier can reach
                                 // the server only through the edit that OK now sends.
                                 QTest::keyClicks(again.cxtxtIdentifier, QStringLiteral("Chef de service"));
                                 again.OkClick();
                             }});
        form->AddUser();
        EXPECT_EQ(script.Answered(), 2);
        EXPECT_EQ(script.Extra(), 0);
    }
    // The error after the first OK, then the message that the user is saved after the second.
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_EQ(m_env.Boxes->Texts(),
              QStringList({NotSavedAfterLostAnswer(QStringLiteral("chef")),
                           QStringLiteral("The server did not answer in time, but \"chef\" is saved: the list "
                                          "shows it.")}));
    const TCodes codes = CodesSinceMark();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1062), 2); // the client's, and the server's late handling
    // The second OK became an edit of the user found, not another add.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1064), 1);
    const qint64 id = StoredIdOf(FakeKind::Users, QStringLiteral("Login"), QStringLiteral("chef"));
    ASSERT_NE(id, 0);
    EXPECT_EQ(Stored(FakeKind::Users, id).value(QStringLiteral("Identifier")).toString(),
              QStringLiteral("Chef de service"));
    EXPECT_EQ(form->List()->Count(), 6);
}

// The same for the groups a user belongs to, model by model: the ticks stay
// as the user left them.
TEST_F(UserListTest, GroupsOfAUserWhoseSaveFailsOpenAgainAsTicked)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("gestion")));
    // Cancel comes first again: it leaves the stored groups as they were, so the second pass
    // starts from the same unticked box.
    for (const bool saveAgain : {false, true}) {
        SCOPED_TRACE(saveAgain ? "OK again" : "Cancel");
        ClearShown();
        // The form is opened once for both passes, so Open() does not set a mark for the second
        // one.
        MarkRequests();
        m_core.SetFaultOnce(1065, TFakeFault::CloseWithoutReply);
        int shown = 0;
        OnNextModal([&](QDialog& dialog) {
            ++shown;
            auto& rights = dynamic_cast<TfrmHxUserRights&>(dialog);
            QTableWidget* table = rights.Grid().Table();
            ASSERT_EQ(table->item(1, 3)->checkState(), Qt::Unchecked);
            table->item(1, 3)->setCheckState(Qt::Checked);
            // Set before OK is pressed, because the failed save opens the editor again inside the
            // same UserRights call.
            OnNextModal([&](QDialog& shownAgain) {
                ++shown;
                auto& again = dynamic_cast<TfrmHxUserRights&>(shownAgain);
                EXPECT_EQ(Shown().size(), 1);
                EXPECT_EQ(again.Grid().Table()->item(1, 3)->checkState(), Qt::Checked);
                if (saveAgain)
                    again.OkClick();
                else
                    again.btnCancel->click();
            });
            rights.OkClick();
        });
        form->UserRights();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(Shown().size(), 1);
        // There is no second 1061: the editor opens again with the ticks it had, not with rights
        // read anew. Nor is the list reloaded after a cancel, which also keeps "gestion" selected
        // for the next pass.
        EXPECT_EQ(CodesSinceMark(), saveAgain ? (TCodes{1061, 1065, 1065, 1060}) : (TCodes{1061, 1065}));
        const QJsonObject groups = Stored(FakeKind::Users, kGestion).value(QStringLiteral("Groups")).toObject();
        // Model 102 has one group as long as nothing is saved, and two once the second OK gets
        // through.
        EXPECT_EQ(groups.value(QStringLiteral("102")).toArray().size(), saveAgain ? 2 : 1);
    }
}

TEST_F(UserListTest, ADeveloperSeesNoAddEditDeleteOrHistoryButOpensRightsAndUnlocks)
{
    std::unique_ptr<THxSession> dev = Logon(QStringLiteral("dev"), QStringLiteral("Dev#2026"));
    ASSERT_TRUE(dev && dev->IsValid());
    // The list works on the developer's session here, so the guards and the visible commands are
    // judged by that user and not by the administrator.
    const auto form = Open(dev.get());
    for (QAction* hidden : {form->acAddUser, form->acEditUser, form->acDeleteUser, form->acViewSessionHisto})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    // The hidden commands are called below with a user selected, so a missing selection cannot be
    // the reason they send nothing.
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("valideur")));
    EXPECT_TRUE(form->acUserRights->isEnabled());
    EXPECT_TRUE(form->acUnlockUser->isEnabled());
    // Reached anyway, the hidden commands send nothing.
    form->AddUser();
    form->DeleteUser();
    form->ViewSessionHisto();
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    form->acUnlockUser->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1106, 1060}));
    MarkRequests();
    // The reload forgot the selection.
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("gestion")));
    // Checked before the trigger: a disabled action would open no editor, and the cause would be
    // harder to see.
    ASSERT_TRUE(form->acUserRights->isEnabled());
    WithModal<TfrmHxUserRights>([&] { form->acUserRights->trigger(); }, [](TfrmHxUserRights& rights) { rights.OkClick(); });
    // OK without a tick: the rights were read and nothing was written.
    EXPECT_EQ(CodesSinceMark(), TCodes{1061});
}

// Replies that do not decode, or whose mapping names a model or group its
// lists do not hold: the list does not open, the rights send nothing more.
TEST_F(UserListTest, UndecodableRepliesGiveAClearErrorAndNothingMore)
{
    const struct {
        const char* Name;
        const char* Reply;
        const char* Shown; // the start of the one text shown
    } lists[] = {
        {"list not xml", "OK\t1\tnot xml", "Error: FList = nil"},
        {"list of strangers", "OK\t1\t<Users><Stranger/></Users>", "Error: FList = nil"},
        {"list failing", "ERR\t4242\tuser store down", "server error 4242"},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.Name);
        ClearShown();
        // Sets the reply to the list request beforehand, since Execute loads the users itself.
        Script(1060, QString::fromLatin1(c.Reply));
        // A new form for each case, and not Open(), which expects the load to succeed.
        TfrmHXListUser form(&m_owner);
        const TModalRefuser refuser;
        // A failed load ends with 2 without showing the dialog; the refuser confirms that none was
        // tried.
        EXPECT_EQ(form.Execute(m_session.get(), m_policy.get()), 2);
        EXPECT_EQ(refuser.Refused(), 0);
        EXPECT_EQ(form.Grid()->View()->RecordCount(), 0);
        ASSERT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
        // Compares only the beginning, as the rest of the text may carry details. The size check
        // above makes front() valid.
        EXPECT_TRUE(Shown().front().startsWith(QLatin1String(c.Shown))) << Shown().front().toStdString();
    }
}

TEST_F(UserListTest, ARightsReplyWithoutAMappingIsAnInvalidResponse)
{
    const auto form = Open();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("gestion")));
    const char* replies[] = {
        "OK\tnot xml",
        // A ragged matrix: the user's rights name a model the lists lack.
        "OK\t<UserRights><Models/><Groups/><UserRights><Model MId=\"999\"><Group GId=\"1\"/></Model></UserRights></UserRights>",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        ClearShown();
        // Both replies run on the same open form, so the requests are counted anew for each.
        MarkRequests();
        Script(1061, QString::fromLatin1(reply));
        TModalRefuser refuser;
        form->UserRights();
        // The mapping is rejected before an editor is built on it, so no dialog may try to open.
        EXPECT_EQ(refuser.Refused(), 0);
        EXPECT_EQ(CodesSinceMark(), TCodes{1061});
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Invalid response from HXServer.")});
    }
    Languages()->SetLanguage(lgFrench);
    ClearShown();
    ASSERT_TRUE(form->Grid()->SelectLogin(QStringLiteral("gestion")));
    // Script is not called again, so this relies on the last bad reply still answering 1061.
    form->UserRights();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Réponse du serveur HX invalide.")});
}

// Logins as typed: markup stays text, a TAB or a line break travels as a
// character reference inside the request's XML and never splits it.
TEST_F(UserListTest, OddLoginsAreSentAsTypedWithoutBreakingTheRequest)
{
    const auto form = Open();
    // One login made of markup and an entity, one with a TAB, the character that separates the
    // fields of a message.
    const QString logins[] = {QStringLiteral("<b>chef</b>&amp;"), QStringLiteral("tab\there")};
    for (const QString& login : logins) {
        SCOPED_TRACE(login.toStdString());
        MarkRequests();
        WithModal<TfrmHxUser>([&] { form->AddUser(); }, [&](TfrmHxUser& user) {
            Fill(user, login, QStringLiteral("Abcdefg#1"), 0);
            // The edit takes what a paste gives it.
            user.cxtxtLogin->setText(login);
            user.OkClick();
        });
        EXPECT_EQ(CodesSinceMark(), (TCodes{1062, 1060}));
        const std::vector<QStringList> inserts = FieldsOf(1062);
        ASSERT_EQ(inserts.size(), 1u);
        // A raw TAB in the login would cut the user's data in two and give four fields instead of
        // three.
        EXPECT_EQ(inserts.front().size(), 3) << inserts.front().join(u'|').toStdString();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
        // The server finds the login exactly as typed, so the escaping is undone on its side
        // without loss.
        EXPECT_GT(StoredIdOf(FakeKind::Users, QStringLiteral("Login"), login), 0);
        ASSERT_TRUE(form->Grid()->SelectLogin(login));
        EXPECT_EQ(form->Grid()->View()->Value(form->Grid()->GetSelectedRecordIndex(), 0).toString(), login);
    }
    // A label that took the login for rich text would show it formatted instead of as typed.
    EXPECT_TRUE(RichTextLabels(*form).isEmpty());
}

TEST_F(UserListTest, TheEditorsTextsFollowTheLanguage)
{
    Languages()->SetLanguage(lgFrench);
    TfrmHxUser user(&m_owner);
    // The second argument is the user to edit: null opens the editor for adding, and the active
    // user passed further down opens it for editing.
    user.Prepare(m_session->User.get(), nullptr, m_policy.get());
    EXPECT_EQ(user.windowTitle(), QStringLiteral("Ajouter un utilisateur"));
    EXPECT_EQ(user.cbMustChangePwd->text(), QStringLiteral("Doit changer de mot de passe à la prochaine connexion"));
    EXPECT_EQ(user.cbPrivilege->itemText(2), QStringLiteral("Développeur"));
    Fill(user, QString(), QString(), 0);
    user.OkClick();
    // A login with an empty password gets past the first check and reaches the second, so each
    // refusal is seen once.
    Fill(user, QStringLiteral("x"), QString(), 0);
    user.OkClick();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Le login ne peut pas être vide."),
                                    QStringLiteral("Le mot de passe ne peut pas être vide.")}));
    EXPECT_TRUE(RichTextLabels(user).isEmpty());
    SaveWindowShot(user, "HX_SHOTS", QStringLiteral("user-fr.png"));
    Languages()->SetLanguage(lgEnglish);
    // The editor is still open: the items of the privilege box are translated in place.
    EXPECT_EQ(user.cbPrivilege->itemText(2), QStringLiteral("Developer"));
    SaveWindowShot(user, "HX_SHOTS", QStringLiteral("user-en.png"));

    Languages()->SetLanguage(lgFrench);
    TfrmHxUser edit(&m_owner);
    edit.Prepare(m_session->User.get(), m_session->User.get(), m_policy.get());
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edition d'un utilisateur"));
    EXPECT_EQ(edit.cxtxtPassword->toolTip(), QStringLiteral("Laissez vide si vous ne voulez pas changer le mot de passe."));

    THxCommandViewUserRights view(kGestion);
    view.Execute(m_session.get(), false);
    const std::unique_ptr<THxUserModelsGroupsMapping> mapping = view.GetMapping();
    // GetMapping can give null, and Prepare below takes the mapping by reference.
    ASSERT_NE(mapping, nullptr);
    TfrmHxUserRights rights(&m_owner);
    rights.Prepare(*mapping, QStringLiteral("<b>gestion</b>"));
    // The markup in the name must stand in the title as plain text, tags included.
    EXPECT_EQ(rights.windowTitle(), QStringLiteral("Groupes de l'utilisateur \"<b>gestion</b>\" par modèle"));
    EXPECT_EQ(rights.Grid().Table()->horizontalHeaderItem(0)->text(), QStringLiteral("Nom du modèle"));
    EXPECT_EQ(rights.btnCancel->text(), QStringLiteral("Annuler"));
    SaveWindowShot(rights, "HX_SHOTS", QStringLiteral("user-rights-fr.png"));
    Languages()->SetLanguage(lgEnglish);
    // The table's headers must follow a change of language made after Prepare, just as the title
    // does.
    EXPECT_EQ(rights.Grid().Table()->horizontalHeaderItem(1)->text(), QStringLiteral("Project"));
}

} // namespace
