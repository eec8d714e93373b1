/*
 * Runs the logon, password change and forgotten password dialogs against a fake server and checks
 * what the user sees, what reaches the server and what is saved. The fixture joins one fake core
 * to a user system and a TCP server. A typical test saves a profile, calls Prepare on a form,
 * fills the fields, clicks OK, then reads the dialog's result, the recorded boxes and errors, and
 * the requests logged by the core. A dialog that opens inside a click is modal, so its handler is
 * registered with OnNextModal beforehand. Tests of the change dialog start from a session opened
 * without the form.
 */
#include "forms/connection/ForgotPasswordForm.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/connection/UserPasswordChangeForm.h"

#include "common/base/Clock.h"
#include "common/settings/LogWriter.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/XmlDateTime.h"
#include "fakeserver/FakeCertificates.h"
#include "fakeserver/FakeHttpServer.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/syscommands/HxCommandLogout.h"
#include "hxclient/transport/HxTlsSettings.h"
#include "forms/support/FormTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

namespace {

// Compared as a whole, accents and final period included, so a change of the dialog's wording has
// to be repeated here.
const QString kBadLogin = QStringLiteral("Erreur dans l'identifiant ou le mot de passe.");

// Every user keeps the default rules; administrators need 12 characters.
const QString kPolicy = QStringLiteral(
    "OK\t1\t<?xml version=\"1.0\" encoding=\"utf-8\"?><Policy><PwdUsed>1</PwdUsed>"
    "<PwdChecker><PwdLenMin>8</PwdLenMin></PwdChecker>"
    "<PwdCheckerAdmin><PwdLenMin>12</PwdLenMin></PwdCheckerAdmin></Policy>");

// Builds a success reply: the status word, a TAB, then the payload. Without a payload the TAB
// stays, so the reply is "OK\t" and still splits into a status and one empty field.
QString Ok(const QString& payload = {})
{
    return QStringLiteral("OK\t") + payload;
}

// An expiry `days` ahead of now, as the server writes it.
QString ExpiryIn(double days)
{
    // The sum counts in days, so fractions work: 0.2 is 4 hours 48 minutes. The text is in UTC and
    // stops at whole seconds, which is why a test near a day limit also needs a clock that stands
    // on a whole second.
    return DateTimeToQDateTime(TClock::Now() + days).toUTC().toString(Qt::ISODate);
}

// One fake core answers the requests of whichever server carried them, so tests count and inspect
// requests on m_core alone. Users are kept in m_system, while profiles are saved through
// m_profiles and can be read back from disk with Reloaded.
class ConnectionForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // alice has no forced change, no expiry and privilege 0, so logging on as her opens
        // neither a second dialog nor a warning.
        AddUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        // The server has to be listening before its port is copied into m_params. A test that
        // restarts it must read the port again.
        m_tcp.Start();
        m_params.Name = QStringLiteral("prod");
        m_params.Server = QStringLiteral("127.0.0.1");
        m_params.Port = m_tcp.Port();
        // The password change: the old password must be the user's.
        m_core.SetHandler(1101, [this](const TFakeRequest& r) { return PasswordChange(r); });
        // Command 1105 fetches the password policy. Tests that need another policy, or a failure,
        // replace this reply before they call Prepare on the change dialog.
        m_core.SetReply(1105, kPolicy);
    }
    // Also runs after a test that has stopped the server itself, so Stop has to accept a second
    // call.
    void TearDown() override { m_tcp.Stop(); }

    void AddUser(const QString& login, const QString& password, int mustChange = 0, const QString& expiry = {},
                 int privilege = 0)
    {
        TFakeUser user;
        user.Privilege = privilege;
        user.Login = login;
        user.Password = password;
        user.EMail = login + QStringLiteral("@example.org");
        user.MustChange = mustChange;
        user.Expiry = expiry;
        m_system.AddUser(user);
    }
    // Answers command 1101. Field 1 must be the token of an open session, fields 2 and 3 decipher
    // to the old password, and fields 4 and 5 to the new one. A wrong field count, an unknown
    // token or a pair that does not decipher gives error 10003 and records nothing.
    QString PasswordChange(const TFakeRequest& r)
    {
        QString oldPassword;
        QString newPassword;
        if (r.Fields.size() != 6 || !m_system.ActiveTokens().contains(r.Fields.at(1))
            || !FakeDecipherPassword(r.Fields.at(2), r.Fields.at(3), oldPassword)
            || !FakeDecipherPassword(r.Fields.at(4), r.Fields.at(5), newPassword))
            return QStringLiteral("ERR\t10003\tInvalid session");
        // Recorded as old>new before the old password is judged, so a change refused with 3024 is
        // in the list too. An empty list therefore means that no readable change reached the
        // server.
        m_changes << oldPassword + u'>' + newPassword;
        // Only the beginning is compared, so "s3cret" passes for the administrator as well, whose
        // password is "s3cret-admin". The stored user is left as it was, which lets a test log on
        // with the old password again after a change.
        return oldPassword.startsWith(QLatin1String("s3cret")) ? Ok() : QStringLiteral("ERR\t3024\tWrong password");
    }
    THxInstance* AddProfile(const THxInstanceParams& params, const QStringList& logins = {},
                            const QString& last = {})
    {
        return TFormTestEnvironment::AddProfile(m_profiles, params, logins, last);
    }
    // Copies the requests with this command code in order of arrival. The codes met in these tests
    // are 100 for logon, 1 for logout, 17 for a forgotten password, 1101 for a password change and
    // 1105 for the policy.
    std::vector<TFakeRequest> RequestsOf(qint32 code) const
    {
        std::vector<TFakeRequest> found;
        for (const TFakeRequest& r : m_core.Requests())
            if (r.Code == code)
                found.push_back(r);
        return found;
    }
    // The profile of that name as it is now on disk.
    std::unique_ptr<THxInstanceList> Reloaded() const
    {
        // A new list loaded from the folder shows what a dialog really saved; m_profiles still
        // holds the objects as the test added them.
        auto list = std::make_unique<THxInstanceList>();
        list->LoadAll();
        return list;
    }
    // A logon on the fixture's server without the form, as the main window
    // holds it afterwards.
    std::unique_ptr<THxSession> LogOnWithoutForm(const QString& login, const QString& password)
    {
        // Goes straight to the logon command with the fixture's own parameters, so no profile
        // needs to exist and none is rewritten. m_params is passed by address and must hold the
        // current port.
        THxCommandLogon logon;
        logon.InstanceParams = &m_params;
        logon.Sources = Sources();
        logon.Login = login;
        logon.Password = password;
        // Both results are received and dropped: on this path nobody is warned of an expiry or
        // made to change a password.
        TDateTime expiry = 0;
        bool mustChange = false;
        return logon.Logon(expiry, mustChange);
    }
    // What the main window hands the forms: the program's module and the HTTP transport.
    static THxSessionSources Sources() { return {ProgramModule(), std::make_shared<THxHttpTransport>()}; }
    static void Type(TfrmHxInstanceLogin& form, const QString& login, const QString& password)
    {
        // The login has to come first. Editing it empties the password entry, so in the reverse
        // order the password would be gone and OK would send nothing.
        form.LoginCombo()->setEditText(login);
        form.PasswordEdit()->setText(password);
    }
    // The logon dialog as alice fills it with her password, then OK; the dialog's result.
    int LogOnAsAlice()
    {
        TfrmHxInstanceLogin form(nullptr, Sources());
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // A failed Prepare is therefore reported and the helper still goes on to the click.
        EXPECT_TRUE(form.Prepare());
        Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
        form.OkButton()->click();
        return form.result();
    }
    static void FillChange(TfrmHxUserPasswordChange& form, const QString& old, const QString& fresh,
                           const QString& confirm)
    {
        form.OldPasswordEdit()->setText(old);
        form.NewPasswordEdit()->setText(fresh);
        form.ConfirmEdit()->setText(confirm);
    }

    // Declared first, so the test environment exists before the servers and the profile list are
    // built and is destroyed after them.
    TFormTestEnvironment m_env;
    // Must stay above m_system and m_tcp, which receive it in their initializers; as members are
    // destroyed in reverse order, it also outlives both.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeTcpServer m_tcp{m_core};
    THxInstanceParams m_params;
    THxInstanceList m_profiles;
    QStringList m_changes;
};

TEST_F(ConnectionForms, LogonHandsOverTheSessionAndRemembersLoginAndInstance)
{
    // With zoe stored as the last login, the test can tell the two steps apart: she is preselected
    // when the dialog opens, and alice has taken her place once the logon is done.
    AddProfile(m_params, {QStringLiteral("zoe")}, QStringLiteral("zoe"));
    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    EXPECT_EQ(form.LoginCombo()->currentText(), QStringLiteral("zoe"));
    Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
    form.OkButton()->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto session = form.TakeSession();
    ASSERT_NE(session, nullptr);
    // Exactly one token is open and it is the one handed over, so the dialog neither logged on
    // twice nor logged out when it gave the session away.
    EXPECT_EQ(m_system.ActiveTokens(), QStringList{session->Token});
    EXPECT_EQ(session->User->Login, QStringLiteral("alice"));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    // The login typed by hand joins the remembered ones and becomes the last.
    const auto list = Reloaded();
    ASSERT_EQ(list->Count(), 1);
    const THxInstance* saved = list->GetItem(0);
    // zoe is kept and alice added, which makes two; the new login does not replace the old list.
    ASSERT_EQ(saved->Logins.Count(), 2);
    ASSERT_NE(saved->LastLogin, nullptr);
    EXPECT_EQ(saved->LastLogin->LoginName, QStringLiteral("alice"));
    EXPECT_EQ(THxInstanceList::LoadLastInstance(), QStringLiteral("prod"));
}

TEST_F(ConnectionForms, WrongPasswordShowsTheFixedTextAndStillRemembersTheLogin)
{
    AddProfile(m_params);
    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    Type(form, QStringLiteral("alice"), QStringLiteral("wrong"));
    form.OkButton()->click();

    EXPECT_NE(form.result(), QDialog::Accepted);
    // A refused logon leaves nothing to take, and TakeSession says so with null instead of an
    // invalid session.
    EXPECT_EQ(form.TakeSession(), nullptr);
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
    EXPECT_EQ(m_env.Boxes->Boxes[0].Text, kBadLogin);
    EXPECT_EQ(m_env.Boxes->Boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
    // Wrong credentials are told in a plain message box with the dialog's own text. The error
    // dialog, which carries the server's code, stays unused.
    EXPECT_TRUE(m_env.Services->Errors.isEmpty());
    EXPECT_TRUE(form.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(Reloaded()->GetItem(0)->LastLogin->LoginName, QStringLiteral("alice"));
}

TEST_F(ConnectionForms, AlreadyConnectedAsksOnceThenForces)
{
    struct TCase {
        const char* name;
        int answer;
        bool refusedAgain; // the server answers 3027 even to the forced logon
        // Logon requests in the whole case, the first dialog's included. One opens the session,
        // one is refused with 3027, and a Yes adds the forced one: 1 + 1 + 1 = 3. A No stops at 2.
        int logons;
        bool accepted;
    } cases[] = {
        {"yes", IDYES, false, 3, true},
        {"no", IDNO, false, 2, false},
        {"yes, refused again", IDYES, true, 3, false},
    };
    AddProfile(m_params);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so the core's log has to start empty. A new user system
        // then serves the core, with alice as its only user and no session open yet.
        m_core.Reset();
        TFakeHxSystem system(m_core);
        TFakeUser alice;
        alice.Login = QStringLiteral("alice");
        alice.Password = QStringLiteral("s3cret");
        system.AddUser(alice);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        {
            // This dialog opens the session that makes the next logon a repeated one. The form
            // goes away with the block, but its session stays open on the server.
            TfrmHxInstanceLogin first(nullptr, Sources());
            ASSERT_TRUE(first.Prepare());
            Type(first, QStringLiteral("alice"), QStringLiteral("s3cret"));
            first.OkButton()->click();
            ASSERT_EQ(first.result(), QDialog::Accepted);
        }
        // Installed only after the first logon has succeeded. From here on each logon gets 3027,
        // the forced one too, so the dialog must give up after one question instead of asking
        // again.
        if (c.refusedAgain)
            m_core.SetHandler(100, [](const TFakeRequest&) { return QStringLiteral("ERR\t3027\tUser already connected"); });
        // The question is asked and answered inside the click, so the answer has to be waiting
        // before it.
        m_env.Boxes->Answers = {c.answer};
        TfrmHxInstanceLogin form(nullptr, Sources());
        ASSERT_TRUE(form.Prepare());
        Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
        form.OkButton()->click();

        const auto logons = RequestsOf(100);
        ASSERT_EQ(static_cast<int>(logons.size()), c.logons);
        // Field 5 of a logon request is the force flag. The first try must carry 0, as the user
        // has not yet agreed to disconnect anyone; only the request that follows a Yes carries 1.
        EXPECT_EQ(logons[1].Fields.at(5), QStringLiteral("0"));
        if (c.logons == 3) {
            EXPECT_EQ(logons[2].Fields.at(5), QStringLiteral("1"));
        }
        ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
        EXPECT_EQ(m_env.Boxes->Boxes[0].Text,
                  QStringLiteral("L'utilisateur \"alice\" est déjà connecté. Souhaitez vous le déconnecter ?"));
        EXPECT_EQ(m_env.Boxes->Boxes[0].Flags, MB_YESNO + MB_ICONWARNING);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        // A second refusal is an ordinary failure: the error dialog.
        EXPECT_EQ(m_env.Services->Errors.size(), c.refusedAgain ? 1 : 0);
        // The forced logon took the place of the earlier session. Two tokens here would mean that
        // the first one had been left open.
        if (c.accepted) {
            EXPECT_EQ(system.ActiveTokens().size(), 1);
        }
    }
}

TEST_F(ConnectionForms, MustChangeRunsTheForcedChangeAndCancelLogsOut)
{
    // The third argument sets the must-change flag, so the server accepts the logon but asks for a
    // new password before the session may be used.
    AddUser(QStringLiteral("bob"), QStringLiteral("s3cret"), 1);
    AddProfile(m_params);
    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    Type(form, QStringLiteral("bob"), QStringLiteral("s3cret"));
    bool forcedNotice = false;
    // The change dialog runs modally inside the click on OK, so this handler has to be registered
    // first: control comes back to the test only when that dialog has closed.
    OnNextModal([&](QDialog& dialog) {
        auto* change = qobject_cast<TfrmHxUserPasswordChange*>(&dialog);
        ASSERT_NE(change, nullptr);
        forcedNotice = change->NoticeLabel()->isVisibleTo(change);
        // OK cannot close a forced change that did not happen.
        change->done(QDialog::Accepted);
        EXPECT_TRUE(change->isVisible());
        change->reject();
    });
    form.OkButton()->click();

    EXPECT_TRUE(forcedNotice);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.TakeSession(), nullptr);
    // The server had already opened the session when the change dialog appeared. Cancelling must
    // therefore send one logout, or the token would stay open and the next logon of bob would meet
    // the already connected question.
    const auto logouts = RequestsOf(1);
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_TRUE(m_system.ActiveTokens().isEmpty());
    EXPECT_TRUE(m_changes.isEmpty());
}

TEST_F(ConnectionForms, MustChangeThenChangedPasswordCompletesTheLogon)
{
    AddUser(QStringLiteral("bob"), QStringLiteral("s3cret"), 1);
    AddProfile(m_params);
    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    Type(form, QStringLiteral("bob"), QStringLiteral("s3cret"));
    OnNextModal([&](QDialog& dialog) {
        auto* change = qobject_cast<TfrmHxUserPasswordChange*>(&dialog);
        ASSERT_NE(change, nullptr);
        // N3w-pass has exactly the 8 characters the users' policy asks for, with both cases, a
        // digit and a symbol, so the form lets it go to the server.
        FillChange(*change, QStringLiteral("s3cret"), QStringLiteral("N3w-pass"), QStringLiteral("N3w-pass"));
        change->OkButton()->click();
    });
    form.OkButton()->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_NE(form.TakeSession(), nullptr);
    EXPECT_EQ(m_changes, QStringList{QStringLiteral("s3cret>N3w-pass")});
    // No logout was sent: the session opened before the change is the one handed over, and bob
    // does not log on a second time.
    EXPECT_TRUE(RequestsOf(1).empty());
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Mot de passe changé avec succès.")});
}

// Fixes the program's clock for one test, on a whole second as the server's
// time stamps are.
class TFixedClock {
public:
    explicit TFixedClock(const QDateTime& when) { TClock::SetFixed(when); }
    // Releasing the clock in the destructor also covers a test that leaves early on a failed
    // ASSERT; the clock is global and would stand still for the tests that follow.
    ~TFixedClock() { TClock::SetFixed(std::nullopt); }
    // Not copyable, since the end of a copy would release the clock while the original still
    // counts on it.
    TFixedClock(const TFixedClock&) = delete;
    TFixedClock& operator=(const TFixedClock&) = delete;
};

TEST_F(ConnectionForms, ExpiryWithinThreeDaysIsAnnounced)
{
    // The expiry is written in whole seconds. With a running clock, some moments would pass before
    // the form compares, so exactly 2 days would have shrunk to a little less and be announced as
    // 1.
    const TFixedClock clock(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    const struct {
        // The announced number is the whole part: 2.5 gives 2, 3.5 gives 3 and 0.2 gives 0. Since
        // 3.5 still counts as three days it warns, and 4 is the first value that does not. A
        // password already expired stays silent, even at -0.2, where cutting toward zero would
        // also give 0.
        double days;
        QString notice; // the start of the warning; empty for none
    } cases[] = {
        {2, QStringLiteral("Votre mot de passe expire dans 2 jour(s) le ")},
        {2.5, QStringLiteral("Votre mot de passe expire dans 2 jour(s) le ")},
        {0.2, QStringLiteral("Votre mot de passe expire dans 0 jour(s) le ")},
        {3.5, QStringLiteral("Votre mot de passe expire dans 3 jour(s) le ")},
        {4, QString()},
        {4.5, QString()},
        {-0.2, QString()},
        {-2.5, QString()},
    };
    AddProfile(m_params);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        // Each case has a user of its own. Sessions of earlier cases are still open, and a second
        // logon of the same user would bring up the already connected question.
        const QString login = QStringLiteral("user%1").arg(n++);
        AddUser(login, QStringLiteral("pw"), 0, ExpiryIn(c.days));
        m_env.Boxes->Boxes.clear();
        TfrmHxInstanceLogin form(nullptr, Sources());
        ASSERT_TRUE(form.Prepare());
        Type(form, login, QStringLiteral("pw"));
        form.OkButton()->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(m_env.Boxes->Boxes.empty());
            continue;
        }
        ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
        EXPECT_TRUE(m_env.Boxes->Boxes[0].Text.startsWith(c.notice)) << m_env.Boxes->Boxes[0].Text.toStdString();
        EXPECT_EQ(m_env.Boxes->Boxes[0].Flags & MB_ICONMASK, MB_ICONWARNING);
    }
}

TEST_F(ConnectionForms, AFailedProfileSaveIsToldAndTheLogonGoesOn)
{
    // zoe is in the stored profile so that logging on as alice changes it and makes the dialog
    // save.
    const THxInstance* profile = AddProfile(m_params, {QStringLiteral("zoe")}, QStringLiteral("zoe"));
    QFile file(profile->FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept to prove later that the failed save neither changed nor shortened the profile.
    const QByteArray before = file.readAll();
    file.close();
    TfrmHxInstanceLogin form(nullptr, Sources());
    // Prepare has to read the profiles while the folder is still the real one, so that only the
    // save after the logon meets the link.
    ASSERT_TRUE(form.Prepare());
    // A folder that is only a link to the real one is refused for writing.
    const QString folder = QDir::cleanPath(m_profiles.Folder());
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".real")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral(".real"), folder));
    Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
    form.OkButton()->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_NE(form.TakeSession(), nullptr);
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
    EXPECT_EQ(m_env.Boxes->Boxes[0].Text,
              QStringLiteral("Impossible d'enregistrer les alias dans le dossier \"%1\".").arg(folder));
    EXPECT_EQ(m_env.Boxes->Boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
    // The same path now leads through the link to the original file, so the comparison reads what
    // the failed save left behind.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Only the profile itself may be in the folder. Hidden files are listed too, so that a
    // temporary file whose name starts with a dot would also be counted.
    EXPECT_EQ(QDir(folder + QStringLiteral(".real")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ConnectionForms, IncompleteInputSendsNothing)
{
    // Two profiles that cannot be connected to, one without a port and one without a server. The
    // valid one serves the cases where the login, the password or the choice of instance is
    // lacking.
    THxInstanceParams noPort = m_params;
    noPort.Name = QStringLiteral("noport");
    noPort.Port = 0;
    THxInstanceParams noHost = m_params;
    noHost.Name = QStringLiteral("nohost");
    noHost.Server.clear();
    AddProfile(m_params);
    AddProfile(noPort);
    AddProfile(noHost);
    const struct {
        QString instance;
        QString login;
        QString password;
    } cases[] = {
        {QStringLiteral("prod"), QString(), QStringLiteral("s3cret")},
        {QStringLiteral("prod"), QStringLiteral("alice"), QString()},
        {QStringLiteral("noport"), QStringLiteral("alice"), QStringLiteral("s3cret")},
        {QStringLiteral("nohost"), QStringLiteral("alice"), QStringLiteral("s3cret")},
        {QString(), QStringLiteral("alice"), QStringLiteral("s3cret")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance.toStdString() + "/" + c.login.toStdString());
        TfrmHxInstanceLogin form(nullptr, Sources());
        ASSERT_TRUE(form.Prepare());
        // For the empty name findText returns -1, and setting that index leaves no instance
        // chosen. The instance comes before the typing because choosing one refills the login.
        form.InstanceCombo()->setCurrentIndex(form.InstanceCombo()->findText(c.instance));
        Type(form, c.login, c.password);
        form.OkButton()->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // Checked once after all the cases: the log is never cleared in between, so a single request
    // from any of them fails the test. Incomplete input is also refused silently, without box or
    // error.
    EXPECT_EQ(m_core.RequestCount(), 0);
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    EXPECT_TRUE(m_env.Services->Errors.isEmpty());
}

TEST_F(ConnectionForms, OtherFailuresShowTheCommandError)
{
    THxInstanceParams closed = m_params;
    closed.Name = QStringLiteral("closed");
    AddProfile(closed);
    // The profile keeps the port that was in use until now, so the logon fails at the connection
    // and not for want of input.
    m_tcp.Stop(); // nobody listens on the port any more
    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
    form.OkButton()->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(m_env.Services->Errors.size(), 1);
    EXPECT_TRUE(m_env.Services->Errors[0].startsWith(QStringLiteral("server error 1000001")));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    // The password stays when the server could not be reached, so the user can simply try again.
    // After a wrong password the entry is emptied instead.
    EXPECT_EQ(form.PasswordEdit()->text(), QStringLiteral("s3cret"));
}

TEST_F(ConnectionForms, InstanceAndLoginChoice)
{
    THxInstanceParams beta = m_params;
    beta.Name = QStringLiteral("beta");
    THxInstanceParams alpha = m_params;
    alpha.Name = QStringLiteral("Alpha");
    AddProfile(beta, {QStringLiteral("b1"), QStringLiteral("b2")}, QStringLiteral("b2"));
    AddProfile(alpha, {QStringLiteral("a1")});
    // beta comes second in the list and was not the last profile added, so finding it selected can
    // only come from this stored name.
    THxInstanceList::SaveLastInstance(QStringLiteral("beta"));

    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    ASSERT_EQ(form.InstanceCombo()->count(), 2);
    // Alpha was added after beta but stands first: the box is sorted by name and not by the order
    // of adding.
    EXPECT_EQ(form.InstanceCombo()->itemText(0), QStringLiteral("Alpha"));
    EXPECT_EQ(form.InstanceCombo()->currentText(), QStringLiteral("beta"));
    EXPECT_EQ(form.LoginCombo()->count(), 2);
    // b2 is the stored last login, not the first in the list, so the form has to follow the
    // profile and not simply take the top entry.
    EXPECT_EQ(form.LoginCombo()->currentText(), QStringLiteral("b2"));
    // Typing in the login empties the password.
    form.PasswordEdit()->setText(QStringLiteral("typed"));
    form.LoginCombo()->setEditText(QStringLiteral("b"));
    EXPECT_TRUE(form.PasswordEdit()->text().isEmpty());
    // Without a last login nothing is chosen.
    form.InstanceCombo()->setCurrentIndex(0);
    EXPECT_EQ(form.LoginCombo()->count(), 1);
    EXPECT_TRUE(form.LoginCombo()->currentText().isEmpty());
}

TEST_F(ConnectionForms, TheOnlyProfileIsChosenWhateverTheLastInstance)
{
    AddProfile(m_params);
    // No profile has this name, so looking up the last instance finds nothing. With a single
    // profile there is nothing to choose, and both forms take it all the same.
    THxInstanceList::SaveLastInstance(QStringLiteral("gone"));
    TfrmHxInstanceLogin login(nullptr, Sources());
    ASSERT_TRUE(login.Prepare());
    EXPECT_EQ(login.InstanceCombo()->currentText(), QStringLiteral("prod"));
    TfrmForgotPassword forgot(nullptr, Sources());
    ASSERT_TRUE(forgot.Prepare());
    EXPECT_EQ(forgot.InstanceCombo()->currentText(), QStringLiteral("prod"));
}

TEST_F(ConnectionForms, WithoutProfilesBothFormsRefuseToOpen)
{
    TfrmHxInstanceLogin login(nullptr, Sources());
    EXPECT_EQ(login.Execute(), QDialog::Rejected);
    TfrmForgotPassword forgot(nullptr, Sources());
    EXPECT_EQ(forgot.Execute(), QDialog::Rejected);
    // Each form puts up the box once, hence the same text twice. Execute comes back with Rejected
    // by itself, as no handler is waiting here to close a dialog.
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList(2, QStringLiteral("Il n'y a aucun alias déclaré.")));
    EXPECT_EQ(m_env.Boxes->Boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(ConnectionForms, ConnectEntryReturnsTheSession)
{
    AddProfile(m_params, {QStringLiteral("alice")}, QStringLiteral("alice"));
    OnNextModal([](QDialog& dialog) {
        auto* form = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
        ASSERT_NE(form, nullptr);
        // The login is already filled in from the profile, so the cursor waits where the user has
        // to type next.
        EXPECT_EQ(form->focusWidget(), form->PasswordEdit());
        form->PasswordEdit()->setText(QStringLiteral("s3cret"));
        form->OkButton()->click();
    });
    // Returns only when the modal dialog has closed, that is after the handler above has typed the
    // password and clicked OK.
    const auto session = ConnectToServer(nullptr, Sources());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Params.Name, QStringLiteral("prod"));
}

TEST_F(ConnectionForms, WithoutALastLoginThePasswordWaitsForTheLogin)
{
    // alice is among the remembered logins but is not the last one, so the box offers her without
    // choosing her.
    AddProfile(m_params, {QStringLiteral("alice")});
    OnNextModal([](QDialog& dialog) {
        auto* form = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->LoginCombo()->currentText().isEmpty());
        EXPECT_NE(form->focusWidget(), form->PasswordEdit());
        form->reject();
    });
    // A dialog that was rejected gives a null session, which is how the caller tells a cancel from
    // a logon.
    EXPECT_EQ(ConnectToServer(nullptr, Sources()), nullptr);
    EXPECT_EQ(m_core.RequestCount(), 0);
}

TEST_F(ConnectionForms, PasswordsNeverReachTheLog)
{
    const std::unique_ptr<TFakeCertificates> certificates = TFakeCertificates::Create();
    // The test runs over TLS with a client certificate so that a further secret comes into play:
    // the password of the certificate file, which has to be kept out of the log like the user's.
    THxTlsSettings::SetTrustedCAFile(certificates->CAFile());
    TFakeTlsConfig tls = certificates->Valid();
    tls.ClientCAFile = certificates->CAFile();
    // The fixture's server is running without TLS and has to be started anew. Its port is then
    // read again, since the new start need not give the same one.
    m_tcp.Stop();
    m_tcp.Start(&tls);
    m_params.Port = m_tcp.Port();
    m_params.SecurityMode = smTLS;
    m_params.UseClientCertificate = true;
    m_params.CertificateFilePath = certificates->ClientP12();
    m_params.CertificatePassword = QString::fromLatin1(TFakeCertificates::ClientPassword);
    AddProfile(m_params);
    TOmbModuleHXClient* module = ProgramModule();
    ASSERT_NE(module, nullptr);
    // Debug mode lets the llDebug lines through, so the search below covers the detailed log and
    // not just its errors.
    ASSERT_TRUE(module->WriteInteger(QStringLiteral("DebugMode"), 1));
    // Removes what earlier tests logged; the file searched at the end then holds only the lines of
    // this run.
    QFile::remove(module->GetLogFileName());
    // Something reaches the log, so an empty file proves nothing by itself.
    module->Log(llDebug, QStringLiteral("marker"));

    {
        // A refused logon with a password of its own, because the failure path logs separately
        // from the successful one and could give away what was typed.
        TfrmHxInstanceLogin refused(nullptr, Sources());
        ASSERT_TRUE(refused.Prepare());
        Type(refused, QStringLiteral("alice"), QStringLiteral("typo-s3cret"));
        refused.OkButton()->click();
        ASSERT_NE(refused.result(), QDialog::Accepted);
    }
    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    const auto session = form.TakeSession();
    // One change the server takes, one it refuses (the current password is wrong).
    const std::pair<QString, QString> changes[] = {{QStringLiteral("s3cret"), QStringLiteral("N3w-secret!")},
                                                   {QStringLiteral("not-mine-pw"), QStringLiteral("Other-pw-9#")}};
    for (const auto& [current, fresh] : changes) {
        TfrmHxUserPasswordChange change;
        change.Prepare(*session, false);
        FillChange(change, current, fresh, fresh);
        change.OkButton()->click();
    }
    // Both changes, the refused one included, must have reached the server. Otherwise their
    // passwords would be absent from the log for the simple reason that nothing was sent.
    ASSERT_EQ(m_changes.size(), 2);
    ASSERT_EQ(m_env.Services->Errors.size(), 1); // the refused change

    QStringList secrets{QStringLiteral("s3cret"), QStringLiteral("typo-s3cret"), QStringLiteral("not-mine-pw"),
                        QStringLiteral("N3w-secret!"), QStringLiteral("Other-pw-9#"),
                        QString::fromLatin1(TFakeCertificates::ClientPassword)};
    // The log must not hold passwords in the form in which they travel either. So two fields of
    // each logon are added here, and below the four fields of each change that PasswordChange
    // deciphers.
    for (const TFakeRequest& r : RequestsOf(100))
        secrets << r.Fields.mid(3, 2);
    for (const TFakeRequest& r : RequestsOf(1101))
        secrets << r.Fields.mid(2);
    // Six plain secrets, 2 fields from each of 2 logons and 4 from each of 2 changes: 6 + 4 + 8 =
    // 18. A smaller number would mean that a request was overlooked and the search proves less
    // than it seems to.
    ASSERT_EQ(secrets.size(), 6 + 2 * 2 + 2 * 4);
    QFile logFile(module->GetLogFileName());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("marker")));
    for (const QString& secret : secrets)
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

// Test certificates made by "openssl" for one test, their CA trusted through
// the setting the program reads, and the HTTP support made as the program
// does at start-up.
class TTlsAndHttp {
public:
    TTlsAndHttp()
    {
        // A test may have left a file set through SetTrustedCAFile. With that cleared, the setting
        // written next is the one that counts, as in the program.
        THxTlsSettings::ClearTrustedCAFileOverride();
        ProgramModule()->SetKeyValue(QString::fromLatin1(kTrustedCAFileSetting), Certificates->CAFile());
        CreateHttpSupport();
    }
    ~TTlsAndHttp()
    {
        // The members are destroyed after this body, so the certificate files still exist while
        // the HTTP support is taken down. The setting is emptied afterwards, as it would go on
        // naming a file that belonged to this object.
        FreeHttpSupport();
        ProgramModule()->SetKeyValue(QString::fromLatin1(kTrustedCAFileSetting), QString());
    }
    TTlsAndHttp(const TTlsAndHttp&) = delete;
    TTlsAndHttp& operator=(const TTlsAndHttp&) = delete;

    // Initialized before the constructor's body runs, which already needs the path of the CA file.
    const std::unique_ptr<TFakeCertificates> Certificates = TFakeCertificates::Create();
};

TEST_F(ConnectionForms, EveryTransportCarriesTheFormsRequests)
{
    const TTlsAndHttp support;
    const TFakeTlsConfig tls = support.Certificates->Valid();
    // The four servers share m_core, so the requests of each transport end up in one log and can
    // be compared with one list of codes.
    TFakeTcpServer tcpTls{m_core};
    tcpTls.Start(&tls);
    TFakeHttpServer web{m_core};
    TFakeHttpServer webTls{m_core};
    for (TFakeHttpServer* front : {&web, &webTls})
        front->AddAlias(m_params.Name);
    web.Start();
    webTls.Start(&tls);
    const struct {
        const char* name;
        quint16 port; // TCP only
        bool tls;
        const TFakeHttpServer* web; // null over TCP
    } cases[] = {
        {"tcp", m_tcp.Port(), false, nullptr},
        {"tcp with tls", tcpTls.Port(), true, nullptr},
        {"http", 0, false, &web},
        {"https", 0, true, &webTls},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THxInstanceParams params = m_params;
        params.Port = c.port;
        // SecurityMode concerns TCP only. Over HTTP the URL decides on TLS, so the https case also
        // keeps smNone.
        params.SecurityMode = c.tls && !c.web ? smTLS : smNone;
        params.UseHTTP = c.web != nullptr;
        params.URL = c.web ? c.web->BaseUrl() + QStringLiteral("/hx") : QString();
        THxInstance* profile = AddProfile(params);
        // Neither log is cleared between the cases; what comes after these two marks belongs to
        // the current one.
        const size_t before = m_core.Requests().size();
        const size_t webBefore = c.web ? c.web->Requests().size() : 0;

        TfrmHxInstanceLogin login(nullptr, Sources());
        ASSERT_TRUE(login.Prepare());
        Type(login, QStringLiteral("alice"), QStringLiteral("s3cret"));
        login.OkButton()->click();
        ASSERT_EQ(login.result(), QDialog::Accepted) << m_env.Services->Errors.join(u'|').toStdString();
        const auto session = login.TakeSession();
        TfrmHxUserPasswordChange change;
        change.Prepare(*session, false);
        // Abcdef1# keeps the users' rules, so the change is really sent. The fake server does not
        // store it, and the next transport can log on with s3cret again.
        FillChange(change, QStringLiteral("s3cret"), QStringLiteral("Abcdef1#"), QStringLiteral("Abcdef1#"));
        change.OkButton()->click();
        EXPECT_EQ(change.result(), QDialog::Accepted);
        TfrmForgotPassword forgot(nullptr, Sources());
        ASSERT_TRUE(forgot.Prepare());
        forgot.UserEdit()->setText(QStringLiteral("alice"));
        forgot.EmailEdit()->setText(QStringLiteral("alice@example.org"));
        forgot.OkButton()->click();
        EXPECT_EQ(forgot.result(), QDialog::Accepted);
        THxCommandLogout logout;
        // Closes alice's session on the server. Left open, it would make the next transport's
        // logon stop at the already connected question.
        logout.Execute(session.get(), true);
        EXPECT_TRUE(logout.Succeeded());

        const std::vector<TFakeRequest> all = m_core.Requests();
        std::vector<qint32> codes;
        for (size_t i = before; i < all.size(); ++i) {
            codes.push_back(all[i].Code);
            EXPECT_EQ(all[i].Tls, c.tls) << all[i].Code;
        }
        // One logon, the policy fetched by Prepare, the change, the forgotten password and the
        // logout, in this order and with nothing between them. The list is the same for all four
        // transports.
        EXPECT_EQ(codes, (std::vector<qint32>{100, 1105, 1101, 17, 1}));
        if (c.web) {
            const std::vector<TFakeHttpRequest> posts = c.web->Requests();
            // Over the web each command is one HTTP request of its own, so the number of posts
            // equals the number of codes.
            ASSERT_EQ(posts.size() - webBefore, codes.size());
            for (size_t i = webBefore; i < posts.size(); ++i)
                EXPECT_EQ(posts[i].Alias, m_params.Name);
        }
        EXPECT_TRUE(m_env.Services->Errors.isEmpty());
        m_env.Boxes->Boxes.clear();
        // Removed so that the next case's profile is again the only one. The forms then choose it
        // by themselves, and no case has to select an instance.
        m_profiles.Delete(profile);
    }
}

TEST_F(ConnectionForms, ACertificateForAnotherNameIsRefusedUnlessTheProfileAllowsIt)
{
    const TTlsAndHttp support;
    // This certificate comes from the trusted authority but is made out to wrong.example, while
    // the profile names 127.0.0.1. The name is thus the only thing that can be refused.
    const TFakeTlsConfig otherHost = support.Certificates->WrongHost();
    m_tcp.Stop();
    m_tcp.Start(&otherHost);
    // From here on the recorded errors hold the program's own message and details. Other tests
    // compare the short form that starts with "server error".
    m_env.UseProgramTexts();
    const struct {
        bool checkName;
        QStringList errors; // "message | details"
    } cases[] = {
        {true,
         {QStringLiteral("Le certificat présenté par le serveur est établi pour un autre nom que celui du serveur "
                         "indiqué dans l'alias de l'instance.\r\rIndiquez dans l'alias un nom que porte le certificat "
                         "(voir les détails), ou demandez à l'administrateur HXServer un certificat à ce nom. | "
                         "Erreur de validation du certificat pour 127.0.0.1 : \rNom de serveur différent (wrong.example)")}},
        {false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkName);
        m_env.Services->Errors.clear();
        THxInstanceParams params = m_params;
        params.Port = m_tcp.Port();
        params.SecurityMode = smTLS;
        params.CheckCN = c.checkName;
        THxInstance* profile = AddProfile(params);
        // The logon has to succeed exactly in the case that lists no error.
        EXPECT_EQ(LogOnAsAlice() == QDialog::Accepted, c.errors.isEmpty());
        EXPECT_EQ(m_env.Services->Errors, c.errors);
        // Refused before anything was sent.
        EXPECT_EQ(RequestsOf(100).size(), c.errors.isEmpty() ? 1u : 0u);
        m_profiles.Delete(profile);
    }
}

// Each way TLS refuses a logon shows its own message, in the user's
// language, saying what to mend; the library's words stay in the details.
TEST_F(ConnectionForms, EachTlsRefusalTellsWhatToMendInEitherLanguage)
{
    const TTlsAndHttp support;
    const TFakeCertificates& certificates = *support.Certificates;
    const QString notPem = certificates.NotACertificateFile();
    // Copies of the valid configuration with only the protocol version changed, so the certificate
    // cannot be what is refused.
    TFakeTlsConfig tls10 = certificates.Valid();
    tls10.Tls10Only = true;
    TFakeTlsConfig tls11 = certificates.Valid();
    tls11.Tls11Only = true;
    const QString untrusted = QStringLiteral("Le certificat présenté par le serveur n'est pas reconnu par ce poste");
    const QString untrustedEn = QStringLiteral("The certificate the server presents is not trusted by this computer");
    const QString otherName = QStringLiteral("Le certificat présenté par le serveur est établi pour un autre nom");
    const QString otherNameEn = QStringLiteral("The certificate the server presents is made out to another name");
    const QString tooOld = QStringLiteral("Le serveur ne propose qu'une version ancienne du protocole TLS (1.0 ou 1.1)");
    const QString tooOldEn = QStringLiteral("The server offers only an old version of the TLS protocol (1.0 or 1.1)");
    const QString caFile = QStringLiteral("Le fichier des autorités de certification de confiance (paramètre "
                                          "TrustedCAFile de HXClient) ne peut pas être lu.");
    const QString caFileEn = QStringLiteral("The file of trusted certification authorities (the TrustedCAFile setting "
                                            "of HXClient) cannot be read.");
    const struct {
        const char* name;
        const TFakeTlsConfig config;
        QString trusted; // the TrustedCAFile setting
        QString french;  // how the message starts
        QString english;
        QString details; // how the details start
    } cases[] = {
        {"chain of an unknown authority", certificates.Untrusted(), certificates.CAFile(), untrusted, untrustedEn,
         QStringLiteral("EHxCertificateVerifyError\rCertificate verify failed: ")},
        {"no trusted file for the test authority", certificates.Valid(), QString(), untrusted, untrustedEn,
         QStringLiteral("EHxCertificateVerifyError\rCertificate verify failed: ")},
        {"another host's certificate", certificates.WrongHost(), certificates.CAFile(), otherName, otherNameEn,
         QStringLiteral("Erreur de validation du certificat pour 127.0.0.1 : \rNom de serveur différent (wrong.example)")},
        {"the address only as common name", certificates.AddressOnlyInCommonName(), certificates.CAFile(), otherName,
         otherNameEn,
         QStringLiteral("Erreur de validation du certificat pour 127.0.0.1 : \rle certificat ne porte 127.0.0.1 que "
                        "dans son nom commun")},
        {"TLS 1.0 only", tls10, certificates.CAFile(), tooOld, tooOldEn, QStringLiteral("EHxTlsVersionError\r")},
        {"TLS 1.1 only", tls11, certificates.CAFile(), tooOld, tooOldEn, QStringLiteral("EHxTlsVersionError\r")},
        {"trusted file missing", certificates.Valid(), QStringLiteral("/nonexistent/hx-ca.pem"), caFile, caFileEn,
         QStringLiteral("EHxTrustedCAFileError\rCannot read the trusted CA file \"/nonexistent/hx-ca.pem\"")},
        {"trusted file without certificates", certificates.Valid(), notPem, caFile, caFileEn,
         QStringLiteral("EHxTrustedCAFileError\rCannot load the trusted CA file \"%1\"").arg(notPem)},
    };
    m_env.UseProgramTexts();
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // The outer loop runs the whole table once per language. The details are compared with the
        // same text both times, as only the message is translated.
        Languages()->SetLanguage(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == lgFrench ? " fr" : " en"));
            m_env.Services->Errors.clear();
            // Set again for each case, since the cases differ in what they trust. A new value has
            // to take effect on the next logon without restarting anything.
            ProgramModule()->SetKeyValue(QString::fromLatin1(kTrustedCAFileSetting), c.trusted);
            m_tcp.Stop();
            m_tcp.Start(&c.config);
            THxInstanceParams params = m_params;
            params.Port = m_tcp.Port();
            params.SecurityMode = smTLS;
            // The name check is on for all the cases, or the two about a certificate for another
            // name would log on.
            params.CheckCN = true;
            THxInstance* profile = AddProfile(params);
            const size_t before = m_core.Requests().size();
            EXPECT_NE(LogOnAsAlice(), QDialog::Accepted);
            ASSERT_EQ(m_env.Services->Errors.size(), 1);
            const QString shown = m_env.Services->Errors.front();
            // An error is recorded as message, " | ", details. The bar must stand after position
            // 0, as otherwise the message would be empty; the details start 3 characters further
            // on.
            const qsizetype bar = shown.indexOf(QStringLiteral(" | "));
            ASSERT_GT(bar, 0) << shown.toStdString();
            const QString message = shown.left(bar);
            EXPECT_TRUE(message.startsWith(language == lgFrench ? c.french : c.english)) << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("démarrée")) || message.contains(QStringLiteral("started")))
                << message.toStdString();
            EXPECT_TRUE(shown.mid(bar + 3).startsWith(c.details)) << shown.toStdString();
            // Refused before anything was sent.
            EXPECT_EQ(m_core.Requests().size(), before);
            m_profiles.Delete(profile);
        }
    }
    // The second pass has left the program in English and the last case has left the setting on a
    // file without certificates; both are shared beyond this loop.
    Languages()->SetLanguage(lgFrench);
    ProgramModule()->SetKeyValue(QString::fromLatin1(kTrustedCAFileSetting), certificates.CAFile());
}

// A TrustedCAFile naming a pipe held the window in the file's opening until
// something wrote into it. Over either transport the logon is now refused at
// once, saying why, and nothing reaches the server. A writer opens the pipe
// after a while, so that a logon that waits for it fails instead of hanging.
TEST_F(ConnectionForms, ATrustedCAFileThatIsAPipeIsRefusedAtOnceSayingWhy)
{
    const TTlsAndHttp support;
    const TFakeTlsConfig tls = support.Certificates->Valid();
    TFakeTcpServer tcpTls{m_core};
    tcpTls.Start(&tls);
    TFakeHttpServer webTls{m_core};
    webTls.AddAlias(m_params.Name);
    webTls.Start(&tls);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("ca.pem"));
    // Nobody has the pipe open for writing, so an ordinary opening for reading would block. The
    // file exists and may be read, which means that a check of existence or permissions alone
    // would not notice it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread releaser([&] {
        // Waits up to 200 times 50 ms, that is 10 seconds, unless the test is done earlier. This
        // is well past the 2 seconds allowed below, so the rescue cannot make a logon that hung
        // look like a quick one.
        for (int waited = 0; waited < 200 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Every opening that waits for a writer is let go, one after another.
        while (!done) {
            // With O_NONBLOCK the opening fails at once while nobody reads the pipe, instead of
            // holding this thread as well. When a reader is waiting it succeeds, and closing it
            // straight away lets that reader run on to the end of the file.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    ProgramModule()->SetKeyValue(QString::fromLatin1(kTrustedCAFileSetting), pipe);
    m_env.UseProgramTexts();
    const QString details = QStringLiteral("EHxTrustedCAFileNotAFile\rCannot read the trusted CA file \"%1\": not a "
                                           "regular file").arg(pipe);
    const struct {
        const char* name;
        bool web;
        unsigned char language;
        QString says;
    } cases[] = {
        {"tcp with tls", false, lgFrench,
         QStringLiteral("Le paramètre TrustedCAFile de HXClient ne désigne pas un fichier ordinaire, mais un tube")},
        {"https", true, lgEnglish,
         QStringLiteral("The TrustedCAFile setting of HXClient does not name an ordinary file but a pipe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Languages()->SetLanguage(c.language);
        THxInstanceParams params = m_params;
        // Over the web the address comes from the URL alone, so the port is left at 0; the TCP
        // case does the opposite and leaves the URL empty.
        params.Port = c.web ? 0 : tcpTls.Port();
        params.SecurityMode = c.web ? smNone : smTLS;
        params.UseHTTP = c.web;
        params.URL = c.web ? webTls.BaseUrl() + QStringLiteral("/hx") : QString();
        THxInstance* profile = AddProfile(params);
        m_env.Services->Errors.clear();
        const size_t before = m_core.Requests().size();
        TfrmHxInstanceLogin login(nullptr, Sources());
        ASSERT_TRUE(login.Prepare());
        // Shown and worked with the keyboard, as a user would: the login, the password, then
        // Return in the password entry in place of a click on OK.
        login.show();
        QTest::keyClicks(login.LoginCombo(), QStringLiteral("alice"));
        QTest::keyClicks(login.PasswordEdit(), QStringLiteral("s3cret"));
        // Started after the typing, so that only the logon is timed. keyClick returns when the key
        // has been handled, which includes the whole attempt.
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(login.PasswordEdit(), Qt::Key_Return);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_NE(login.result(), QDialog::Accepted);
        ASSERT_EQ(m_env.Services->Errors.size(), 1);
        const QString shown = m_env.Services->Errors.front();
        EXPECT_TRUE(shown.startsWith(c.says)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(details)) << shown.toStdString();
        EXPECT_EQ(m_core.Requests().size(), before);
        m_profiles.Delete(profile);
    }
    // Has to come before the join: the thread's second loop ends on this flag alone.
    done = true;
    releaser.join();
    Languages()->SetLanguage(lgFrench);
}

TEST_F(ConnectionForms, AMalformedLogonReplyGivesAnErrorAndNoSession)
{
    // After the status, a logon reply carries four fields: token, privilege, one that is empty
    // here, and the must-change flag. The first reply ends after the third field; the other two
    // are complete but have a word where a number belongs.
    const struct {
        const char* name;
        QString reply;
        QString kind;
    } cases[] = {
        {"three fields", QStringLiteral("OK\ttoken-1\t0\t"), QStringLiteral("Exception")},
        {"privilege not a number", QStringLiteral("OK\ttoken-1\tadmin\t\t0"), QStringLiteral("EConvertError")},
        {"must-change flag not a number", QStringLiteral("OK\ttoken-1\t0\t\tyes"), QStringLiteral("EConvertError")},
    };
    AddProfile(m_params);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_core.SetHandler(100, [&c](const TFakeRequest&) { return c.reply; });
        m_env.ErrorDialogs->Errors.clear();
        m_env.Services->Errors.clear();
        TfrmHxInstanceLogin form(nullptr, Sources());
        ASSERT_TRUE(form.Prepare());
        Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
        form.OkButton()->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        // The second and third replies do hold a token, yet no session may come out of them: a
        // reply is taken as a whole or not at all.
        EXPECT_EQ(form.TakeSession(), nullptr);
        // A reply that cannot be read is recorded by ErrorDialogs, together with the kind of
        // exception. The recorder for server errors and the message boxes stay empty, so the user
        // gets one message and not two.
        EXPECT_EQ(m_env.ErrorDialogs->Errors, QStringList{QStringLiteral("Invalid server response | ") + c.kind});
        EXPECT_TRUE(m_env.Services->Errors.isEmpty());
        EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    }
}

// A privilege outside a byte opens the session without privilege, as the user
// list reads it; one inside a byte is kept as it came.
TEST_F(ConnectionForms, APrivilegeOutsideAByteLogsOnWithoutPrivilege)
{
    // 256 and -1 lie just outside 0 to 255 on either side. Reduced to the low byte, -1 would turn
    // into 255, a privilege the server never gave, so both are expected as hxpNone. 7 fits and is
    // passed on.
    AddUser(QStringLiteral("wide"), QStringLiteral("pw1"), 0, {}, 256);
    AddUser(QStringLiteral("negative"), QStringLiteral("pw2"), 0, {}, -1);
    AddUser(QStringLiteral("unknown"), QStringLiteral("pw3"), 0, {}, 7);
    AddProfile(m_params);
    const struct {
        const char* login;
        const char* password;
        int privilege;
    } cases[] = {{"wide", "pw1", hxpNone}, {"negative", "pw2", hxpNone}, {"unknown", "pw3", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        TfrmHxInstanceLogin form(nullptr, Sources());
        ASSERT_TRUE(form.Prepare());
        Type(form, QString::fromLatin1(c.login), QString::fromLatin1(c.password));
        form.OkButton()->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        const auto session = form.TakeSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->User->Privilege, c.privilege);
        EXPECT_TRUE(m_env.ErrorDialogs->Errors.isEmpty()) << m_env.ErrorDialogs->Errors.join(u'|').toStdString();
    }
}

// A TAB would split the request (a line break travels as it stands).
TEST_F(ConnectionForms, ATabInALoginOrAnEmailIsRefusedBeforeSending)
{
    AddProfile(m_params);
    // One TAB inside the text and one in front of it; the second would slip by if the form trimmed
    // the text before looking.
    const QString breaks[] = {QStringLiteral("al\tice"), QStringLiteral("\talice")};
    for (const QString& text : breaks) {
        SCOPED_TRACE(text.toStdString());
        m_env.ErrorDialogs->Errors.clear();
        m_env.Services->Errors.clear();
        TfrmHxInstanceLogin login(nullptr, Sources());
        ASSERT_TRUE(login.Prepare());
        Type(login, text, QStringLiteral("s3cret"));
        login.OkButton()->click();
        EXPECT_NE(login.result(), QDialog::Accepted);

        TfrmForgotPassword forgot(nullptr, Sources());
        ASSERT_TRUE(forgot.Prepare());
        // The forgotten password form is tried twice, with the TAB first in the address and then
        // in the login, while the other entry is valid each time. It stays open after the first
        // refusal and is used again.
        forgot.UserEdit()->setText(QStringLiteral("alice"));
        forgot.EmailEdit()->setText(text + QStringLiteral("@example.org"));
        forgot.OkButton()->click();
        EXPECT_NE(forgot.result(), QDialog::Accepted);
        forgot.UserEdit()->setText(text);
        forgot.EmailEdit()->setText(QStringLiteral("alice@example.org"));
        forgot.OkButton()->click();
        EXPECT_NE(forgot.result(), QDialog::Accepted);
        // One refusal from the logon and two from the other form make three. They are added up
        // over both recorders, as it does not matter here which of them took the message.
        EXPECT_EQ(m_env.ErrorDialogs->Errors.size() + m_env.Services->Errors.size(), 3);
    }
    EXPECT_EQ(m_core.RequestCount(), 0);
}

TEST_F(ConnectionForms, DamagedProfilesAreLeftOutOfTheList)
{
    AddProfile(m_params);
    const QString folder = m_profiles.Folder();
    const struct {
        const char* file;
        // The binary entry gives its length, 14, explicitly. Without it the array would end at the
        // first zero byte and the file would be empty, like the last one.
        QByteArray bytes;
    } damaged[] = {
        {"binary.conf", QByteArray("\x00\xFF\xFE[\x01]\x00Name=\x80\x81", 14)},
        {"noname.conf", QByteArray("[Instance]\nServer=127.0.0.1\nPort=x\n")},
        {"huge.conf", QByteArray()},
        {"empty.conf", QByteArray()},
    };
    for (const auto& d : damaged) {
        // The names are joined without a slash, so the folder's path has to end in one.
        QFile file(folder + QString::fromLatin1(d.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.bytes);
        // Growing the file fills it with zero bytes up to 5 MiB, which spares the table a literal
        // of that size.
        if (QByteArray(d.file) == "huge.conf")
            ASSERT_TRUE(file.resize(5 * 1024 * 1024));
    }
    // A directory whose name ends like a profile's, to see that the list does not stumble over
    // trying to read it.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("folder.conf")));

    TfrmHxInstanceLogin form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    QStringList names;
    for (int i = 0; i < form.InstanceCombo()->count(); ++i)
        names << form.InstanceCombo()->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("prod")));
    // noname.conf has no name in it; loaded all the same, it would appear as an empty line in the
    // box.
    EXPECT_FALSE(names.contains(QString())) << names.join(u',').toStdString();
    Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
    form.InstanceCombo()->setCurrentIndex(form.InstanceCombo()->findText(QStringLiteral("prod")));
    // Choosing the instance can refill the login and empty the password, so both are typed again
    // after it.
    Type(form, QStringLiteral("alice"), QStringLiteral("s3cret"));
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ConnectionForms, MarkupInNamesIsShownAsTyped)
{
    THxInstanceParams params = m_params;
    params.Name = QStringLiteral("<b>prod</b>");
    AddProfile(params, {QStringLiteral("<i>alice</i>")}, QStringLiteral("<i>alice</i>"));
    TfrmHxInstanceLogin login(nullptr, Sources());
    ASSERT_TRUE(login.Prepare());
    EXPECT_EQ(login.InstanceCombo()->currentText(), params.Name);
    EXPECT_EQ(login.LoginCombo()->currentText(), QStringLiteral("<i>alice</i>"));
    // No label may be left to interpret its text as rich text: the tags would vanish from a name
    // and change how the rest looks.
    EXPECT_EQ(RichTextLabels(login), QStringList());
    TfrmForgotPassword forgot(nullptr, Sources());
    ASSERT_TRUE(forgot.Prepare());
    EXPECT_EQ(forgot.InstanceCombo()->currentText(), params.Name);
    EXPECT_EQ(RichTextLabels(forgot), QStringList());
    TfrmHxUserPasswordChange change;
    EXPECT_EQ(RichTextLabels(change), QStringList());
}

// Adds an open session of alice to the fixture. The base SetUp has to run first, since it creates
// her and starts the server. That logon is already in the core's log, so these tests look requests
// up by their code and do not count them all.
class PasswordChangeForm : public ConnectionForms {
protected:
    void SetUp() override
    {
        ConnectionForms::SetUp();
        m_session = LogOnWithoutForm(QStringLiteral("alice"), QStringLiteral("s3cret"));
        ASSERT_TRUE(m_session->IsValid());
    }
    std::unique_ptr<THxSession> m_session;
};

TEST_F(PasswordChangeForm, OkNeedsBothPasswordsAndAnExactConfirmation)
{
    // Each refused row differs from the accepted one in one respect: no old password, an empty new
    // one that still matches its confirmation, a letter in the other case, a trailing space, or no
    // confirmation. The last three show that the comparison is exact.
    const struct {
        const char* old;
        const char* fresh;
        const char* confirm;
        bool enabled;
    } cases[] = {
        {"a", "Bb", "Bb", true}, {"", "Bb", "Bb", false}, {"a", "", "", false},
        {"a", "Bb", "bb", false}, {"a", "Bb", "Bb ", false}, {"a", "Bb", "", false},
    };
    TfrmHxUserPasswordChange form;
    form.Prepare(*m_session, false);
    EXPECT_FALSE(form.OkButton()->isEnabled());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.old) + "/" + c.fresh + "/" + c.confirm);
        FillChange(form, c.old, c.fresh, c.confirm);
        EXPECT_EQ(form.OkButton()->isEnabled(), c.enabled);
    }
}

TEST_F(PasswordChangeForm, NotForcedHidesTheNoticeAndMovesTheFieldsUp)
{
    TfrmHxUserPasswordChange forced;
    // Both measures are taken before Prepare, while the layout is still the full one with the
    // notice.
    const int top = forced.OldPasswordEdit()->y();
    const int height = forced.Panel()->height();
    forced.Prepare(*m_session, true);
    // isVisibleTo tells whether the label would show together with its form. The form itself is
    // never shown in this test, so isVisible would be false either way.
    EXPECT_TRUE(forced.NoticeLabel()->isVisibleTo(&forced));
    EXPECT_EQ(forced.OldPasswordEdit()->y(), top);

    TfrmHxUserPasswordChange plain;
    plain.Prepare(*m_session, false);
    EXPECT_FALSE(plain.NoticeLabel()->isVisibleTo(&plain));
    // Worked out, this is the notice's own y: the first field moves up to where the notice began.
    EXPECT_EQ(plain.OldPasswordEdit()->y(), top - (top - plain.NoticeLabel()->y()));
    // The panel gets shorter by the height of the notice and by its distance from the top. The OK
    // button has to follow and still stand below the panel, which the next check makes sure of.
    EXPECT_EQ(plain.Panel()->height(), height - plain.NoticeLabel()->height() - plain.NoticeLabel()->y());
    EXPECT_GT(plain.OkButton()->y(), plain.Panel()->y() + plain.Panel()->height());
    EXPECT_LT(plain.height(), forced.height());
}

TEST_F(PasswordChangeForm, ChangeIsSentEncipheredOnTheSessionsToken)
{
    TfrmHxUserPasswordChange form;
    form.Prepare(*m_session, false);
    // The é goes beyond ASCII, so the test would notice if the new password lost characters
    // between the entry and the server.
    FillChange(form, QStringLiteral("s3cret"), QStringLiteral("Nouveau-1é"), QStringLiteral("Nouveau-1é"));
    form.OkButton()->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(m_changes, QStringList{QStringLiteral("s3cret>Nouveau-1é")});
    const auto changes = RequestsOf(1101);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Fields.at(1), m_session->Token);
    // The text is searched as it was sent. m_changes shows that the same request deciphers to both
    // passwords, so their absence here comes from the enciphering and not from an empty request.
    EXPECT_FALSE(changes[0].Text.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(changes[0].Text.contains(QStringLiteral("Nouveau")));
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Mot de passe changé avec succès.")});
}

// A rewritten profile is a new file: profiles are saved by replacing them.
ino_t FileIdentity(const QString& path)
{
    struct stat info {};
    // Returns 0 for a file that cannot be examined; the caller rules that value out before it
    // compares two identities.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(PasswordChangeForm, ProfilesRememberingTheLoginAreRewritten)
{
    const struct {
        QStringList logins;
        bool rewritten;
    } cases[] = {
        {{QStringLiteral("alice")}, true},
        {{QStringLiteral("bob")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logins.join(u',').toStdString());
        THxInstanceList list;
        THxInstance* profile = TFormTestEnvironment::AddProfile(list, m_params, c.logins);
        // The inode is compared and not the contents, because a rewritten profile could well hold
        // the same bytes as before.
        const ino_t before = FileIdentity(profile->FileName);
        ASSERT_NE(before, 0u);
        TfrmHxUserPasswordChange form;
        form.Prepare(*m_session, false);
        FillChange(form, QStringLiteral("s3cret"), QStringLiteral("Abcdef1#"), QStringLiteral("Abcdef1#"));
        form.OkButton()->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(FileIdentity(profile->FileName) != before, c.rewritten);
        // Deleted so that the next case finds only its own profile. alice's from the first case
        // would otherwise be rewritten again during the second.
        list.Delete(profile);
    }
}

TEST_F(PasswordChangeForm, RefusedChangeShowsTheErrorAndStaysOpen)
{
    TfrmHxUserPasswordChange form;
    form.Prepare(*m_session, false);
    // The new password keeps the policy with 9 characters, an upper case letter, a digit and a
    // symbol. It therefore gets past the form, and the refusal comes from the server, which does
    // not accept "not-mine".
    FillChange(form, QStringLiteral("not-mine"), QStringLiteral("Nouveau-1"), QStringLiteral("Nouveau-1"));
    form.OkButton()->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The dialog has to say that nothing was changed, as a caller forcing a change decides by this
    // whether the session may be used.
    EXPECT_FALSE(form.Changed());
    ASSERT_EQ(m_env.Services->Errors.size(), 1);
    EXPECT_TRUE(m_env.Services->Errors[0].startsWith(QStringLiteral("server error 3024")));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
}

TEST_F(PasswordChangeForm, ThePolicyRefusesBeforeAnythingIsSent)
{
    // The last argument is the privilege. With 1 the user comes under the administrators' part of
    // the policy, which asks for 12 characters where the others need 8.
    AddUser(QStringLiteral("admin"), QStringLiteral("s3cret-admin"), 0, {}, 1);
    const auto admin = LogOnWithoutForm(QStringLiteral("admin"), QStringLiteral("s3cret-admin"));
    ASSERT_TRUE(admin->IsValid());
    const struct {
        const char* name;
        const THxSession* session;
        // Abcdef1# has 8 characters and stands in two rows: accepted for the user, refused for the
        // administrator. So the choice of rules is tested and not the password alone. Abcdefghi1#x
        // has exactly 12 and is the shortest an administrator may take.
        QString password;
        bool refused;
    } cases[] = {
        {"user, no symbol", m_session.get(), QStringLiteral("Abcdefg1"), true},
        {"user, too short", m_session.get(), QStringLiteral("Ab1#"), true},
        {"user, keeps the rules", m_session.get(), QStringLiteral("Abcdef1#"), false},
        {"administrator, 8 characters", admin.get(), QStringLiteral("Abcdef1#"), true},
        {"administrator, 12 characters", admin.get(), QStringLiteral("Abcdefghi1#x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_env.Boxes->Boxes.clear();
        m_changes.clear();
        TfrmHxUserPasswordChange form;
        form.Prepare(*c.session, false);
        // Without a loaded policy the form would leave the judgement to the server, and the
        // refusals expected below would not happen.
        ASSERT_NE(form.Policy(), nullptr);
        FillChange(form, QStringLiteral("s3cret"), c.password, c.password);
        form.OkButton()->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, !c.refused);
        // An empty list for the refused rows shows that the form stopped before sending, rather
        // than passing on a refusal by the server.
        EXPECT_EQ(m_changes.size(), c.refused ? 0 : 1);
        ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
        const TRecordedBox& box = m_env.Boxes->Boxes[0];
        if (c.refused) {
            EXPECT_TRUE(box.Text.startsWith(QStringLiteral("Le mot de passe doit respecter les règles suivantes:")));
            EXPECT_EQ(box.Flags & MB_ICONMASK, MB_ICONERROR);
        } else {
            EXPECT_EQ(box.Text, QStringLiteral("Mot de passe changé avec succès."));
        }
    }
    EXPECT_TRUE(m_env.Services->Errors.isEmpty());
}

TEST_F(PasswordChangeForm, WithoutAPolicyTheServerJudges)
{
    // Replaced before Prepare, which is where the policy is fetched. The failure is shown once at
    // that point, and the form stays usable with a null policy.
    m_core.SetReply(1105, QStringLiteral("ERR\t4242\tno policy"));
    TfrmHxUserPasswordChange form;
    form.Prepare(*m_session, false);
    EXPECT_EQ(form.Policy(), nullptr);
    ASSERT_EQ(m_env.Services->Errors.size(), 1);
    EXPECT_TRUE(m_env.Services->Errors[0].startsWith(QStringLiteral("server error 4242")));
    // The policy is asked on a clone with the same token.
    EXPECT_EQ(RequestsOf(1105).at(0).Fields.at(1), m_session->Token);
    // "weak" has 4 characters and would break the rules of the fixture's policy. It goes through
    // because the form has nothing to check it against and the fake server sets no rules of its
    // own.
    FillChange(form, QStringLiteral("s3cret"), QStringLiteral("weak"), QStringLiteral("weak"));
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(m_changes, QStringList{QStringLiteral("s3cret>weak")});
}

TEST_F(PasswordChangeForm, APolicyThatDoesNotParseLeavesTheCheckToTheServer)
{
    // Three ways to be unreadable: XML that is cut off, text that is no XML, and well-formed XML
    // with a word in place of the minimum length. The last shows that parsing the document is not
    // enough; its values must be readable too.
    const QString replies[] = {
        QStringLiteral("OK\t1\t<Policy><PwdChecker><PwdLenMin>8"),
        QStringLiteral("OK\t1\tnot xml at all"),
        QStringLiteral("OK\t1\t<?xml version=\"1.0\"?><Policy><PwdChecker><PwdLenMin>eight</PwdLenMin>"
                       "</PwdChecker></Policy>"),
    };
    for (const QString& reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        m_core.SetReply(1105, reply);
        m_changes.clear();
        m_env.Boxes->Boxes.clear();
        TfrmHxUserPasswordChange form;
        form.Prepare(*m_session, false);
        FillChange(form, QStringLiteral("s3cret"), QStringLiteral("weak"), QStringLiteral("weak"));
        form.OkButton()->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(m_changes, QStringList{QStringLiteral("s3cret>weak")});
        // The success message is the only box, so the unreadable policy was passed over in
        // silence. A request for the policy that fails, by contrast, is shown as an error.
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Mot de passe changé avec succès.")});
    }
    EXPECT_TRUE(m_env.ErrorDialogs->Errors.isEmpty());
}

// Adds nothing to the fixture. No session is opened in advance, so these tests can compare the
// total number of requests.
class ForgotPasswordFormTest : public ConnectionForms {};

TEST_F(ForgotPasswordFormTest, RequestCarriesLoginAndEmailButNoToken)
{
    AddProfile(m_params);
    TfrmForgotPassword form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    form.UserEdit()->setText(QStringLiteral("alice"));
    form.EmailEdit()->setText(QStringLiteral("alice@example.org"));
    form.OkButton()->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(m_core.RequestCount(), 1);
    // The whole request is compared: the code, the login and the address, with TABs between them.
    // A session token would show up as a further field.
    EXPECT_EQ(m_core.Requests()[0].Text, QStringLiteral("17\talice\talice@example.org"));
    EXPECT_EQ(m_env.Boxes->Texts(),
              QStringList{QStringLiteral(
                  "Un email contenant le nouveau mot de passe a été envoyé à \"alice@example.org\"")});
}

TEST_F(ForgotPasswordFormTest, FailureAndIncompleteInput)
{
    AddProfile(m_params);
    TfrmForgotPassword form(nullptr, Sources());
    ASSERT_TRUE(form.Prepare());
    const struct {
        QString login;
        QString email;
        // Running totals over the cases, as nothing is cleared in between. The first two rows are
        // incomplete and send nothing; the third sends one request and gets one error, because the
        // address is not the one stored for alice.
        int requests;
        int errors;
    } cases[] = {
        {QString(), QStringLiteral("a@b"), 0, 0},
        {QStringLiteral("alice"), QString(), 0, 0},
        {QStringLiteral("alice"), QStringLiteral("other@example.org"), 1, 1},
    };
    for (const auto& c : cases) {
        form.UserEdit()->setText(c.login);
        form.EmailEdit()->setText(c.email);
        // The same form is used for all the rows, which also shows that it stays open and usable
        // after each failure.
        form.OkButton()->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(m_core.RequestCount(), c.requests);
        EXPECT_EQ(m_env.Services->Errors.size(), c.errors);
    }
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
}

TEST_F(ConnectionForms, TextsFitInBothLanguages)
{
    AddProfile(m_params, {QStringLiteral("alice")}, QStringLiteral("alice"));
    const auto session = LogOnWithoutForm(QStringLiteral("alice"), QStringLiteral("s3cret"));
    ASSERT_TRUE(session->IsValid());
    // The two forms that follow the language are switched while open.
    TfrmHxInstanceLogin login(nullptr, Sources());
    ASSERT_TRUE(login.Prepare());
    TfrmForgotPassword forgot(nullptr, Sources());
    ASSERT_TRUE(forgot.Prepare());
    forgot.UserEdit()->setText(QStringLiteral("alice"));
    forgot.EmailEdit()->setText(QStringLiteral("alice@example.org"));
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        const QString suffix = language == lgFrench ? QStringLiteral("-fr") : QStringLiteral("-en");
        SCOPED_TRACE(suffix.toStdString());
        Languages()->SetLanguage(language);
        // The change dialogs do not follow a switch of language, so new ones are built in each
        // pass, after the language has been set.
        TfrmHxUserPasswordChange forced;
        forced.Prepare(*session, true);
        TfrmHxUserPasswordChange plain;
        plain.Prepare(*session, false);
        const std::pair<QWidget*, QString> forms[] = {
            {&login, QStringLiteral("login")},
            {&forgot, QStringLiteral("forgot-password")},
            {&forced, QStringLiteral("password-change-forced")},
            {&plain, QStringLiteral("password-change")},
        };
        for (const auto& [form, name] : forms) {
            // CutTexts gives the texts that do not fit their widgets, so an empty result means
            // that the form has room for all of them. Naming the form in the message tells which
            // of the four failed.
            EXPECT_EQ(CutTexts(*form), "") << name.toStdString();
            SaveFormShot(*form, name + suffix);
        }
    }
}

// A long alias, as the local demo's, shows whole in the alias box of both
// forms at 96 and 144 pixels per inch, and every field stays inside its form.
TEST_F(ConnectionForms, TheAliasBoxesShowTheLongestAliasWhole)
{
    THxInstanceParams demo = m_params;
    demo.Name = QStringLiteral("Démo locale / Local demo (127.0.0.1)");
    AddProfile(m_params);
    AddProfile(demo);
    // With two profiles the last instance decides which one is shown, so the long name is brought
    // to the front without touching the box.
    THxInstanceList::SaveLastInstance(demo.Name);
    for (const int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        // Set before the forms are built, since they take their sizes from it.
        TScreenMetrics::SetPixelsPerInch(ppi);
        TfrmHxInstanceLogin login(nullptr, Sources());
        ASSERT_TRUE(login.Prepare());
        TfrmForgotPassword forgot(nullptr, Sources());
        ASSERT_TRUE(forgot.Prepare());
        const std::tuple<QWidget*, QComboBox*, QString> forms[] = {
            {&login, login.InstanceCombo(), QStringLiteral("login-long-alias")},
            {&forgot, forgot.InstanceCombo(), QStringLiteral("forgot-password-long-alias")},
        };
        for (const auto& [form, combo, name] : forms) {
            EXPECT_EQ(CutTexts(*form), "") << name.toStdString();
            // A box that sizes itself to its contents gives the width the alias needs, with room
            // for the arrow and the frame. The form's own box, in the same font, must be at least
            // that wide.
            QComboBox whole;
            whole.setFont(combo->font());
            whole.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            whole.addItem(demo.Name);
            EXPECT_GE(combo->width(), whole.sizeHint().width()) << name.toStdString();
            // The box's lower right corner is translated into the form's coordinates: being wide
            // enough does not help if the box runs past the edge.
            EXPECT_TRUE(form->rect().contains(combo->mapTo(form, combo->rect().bottomRight()))) << name.toStdString();
            SaveFormShot(*form, QStringLiteral("%1-%2dpi").arg(name).arg(ppi));
        }
    }
    // The resolution is global, and the last pass has left it at 144.
    TScreenMetrics::SetPixelsPerInch(96);
}

TEST(ThrowAwayToken, IsTheLowerCaseSha1OfANineDigitNumber)
{
    const QString token = ThrowAwaySessionToken();
    // SHA-1 gives 20 bytes, written as 40 hexadecimal characters. The test checks this shape and
    // not the number behind it, which the function does not return.
    EXPECT_EQ(token.size(), 40);
    EXPECT_EQ(token, token.toLower());
    for (const QChar c : token)
        EXPECT_TRUE(c.isDigit() || (c >= u'a' && c <= u'f'));
    EXPECT_NE(ThrowAwaySessionToken(), token); // random, not fixed
}

TEST(LoginFormTexts, FollowTheLanguage)
{
    // There is no fixture here, so the test makes its own environment, starting in English. It has
    // to exist before the forms, which take their texts when they are built.
    TFormTestEnvironment env(lgEnglish);
    // Empty sources are enough: only titles are read and nothing is prepared or sent.
    TfrmHxInstanceLogin login(nullptr, THxSessionSources{});
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Connect to HXServer"));
    TfrmForgotPassword forgot(nullptr, THxSessionSources{});
    EXPECT_EQ(forgot.windowTitle(), QStringLiteral("Forgot password"));
    TfrmHxUserPasswordChange change;
    EXPECT_EQ(change.windowTitle(), QStringLiteral("Change your password"));
    // Switched while the forms exist. The two that follow the language must change their titles in
    // place, without being built again.
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Connexion à HXServer"));
    EXPECT_EQ(forgot.windowTitle(), QStringLiteral("Mot de passe oublié"));
}

} // namespace
