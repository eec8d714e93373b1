/*
 * Drives the profile editing form and the profile list form as a user would, by filling fields and
 * triggering actions, then checks widget states, recorded message boxes, the list in memory and
 * the files on disk. The base fixture holds the test environment and a profile list; the second
 * fixture derives from it and adds helpers for the list form. A test seeds profiles with
 * AddProfile, opens a form with Prepare, acts on it, and usually collects refusals with
 * TakeErrors, which empties the record so that successive cases do not mix. When the list form
 * opens an editor modally, a callback registered through OnNextModal beforehand fills and closes
 * it. Certificate viewer and file dialog services are installed through free functions, so the
 * tests that set them also put null back.
 */
#include "forms/instances/InstanceForm.h"
#include "forms/instances/InstanceManagementForm.h"

#include "common/crypto/CertificateViewService.h"
#include "common/crypto/CryptP12.h"
#include "common/gui/PatchedListView.h"
#include "fakeserver/FakeCertificates.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormTestSupport.h"
#include "forms/support/ReadableTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Counts requests to display a certificate instead of opening a window, which lets a test tell
// whether a check reached the display step. The count only grows, so a test with several cases
// compares it with an earlier reading.
class TCountingViewer : public ICertificateViewService {
public:
    void ShowCertificate(QWidget*, const TCertificateContext&) override { ++Shown; }
    int Shown = 0;
};

// UseHTTP keeps its default here, and the editing tests rely on such a profile opening with the
// TCP button checked.
THxInstanceParams Tcp(const QString& name, int port = 4000, unsigned char mode = smNone)
{
    THxInstanceParams params;
    params.Name = name;
    params.Server = QStringLiteral("srv.example");
    params.Port = port;
    params.SecurityMode = mode;
    return params;
}

// Server, port and security mode keep their defaults; the list form shows them as an empty host,
// port 0 and "Aucun".
THxInstanceParams Http(const QString& name)
{
    THxInstanceParams params;
    params.Name = name;
    params.UseHTTP = true;
    params.URL = QStringLiteral("http://web.example/hx");
    return params;
}

// Google Test builds a new fixture object for each test, so profiles in m_list do not carry over
// from one test to the next.
class InstanceForms : public ::testing::Test {
protected:
    // The returned pointer is what tests hand to Prepare and read again after OK. The list form is
    // never given m_list and still shows these profiles, so they have to reach the disk as well.
    THxInstance* AddProfile(const THxInstanceParams& params)
    {
        return TFormTestEnvironment::AddProfile(m_list, params);
    }
    // The texts of the error boxes shown so far, which are then forgotten.
    QStringList TakeErrors()
    {
        QStringList texts;
        for (const TRecordedBox& box : m_env.Boxes->Boxes) {
            // Flags combine buttons and icon, so the mask isolates the icon. A warning or
            // information box fails here even when its text would match.
            EXPECT_EQ(box.Flags & MB_ICONMASK, MB_ICONERROR);
            texts << box.Text;
        }
        m_env.Boxes->Boxes.clear();
        return texts;
    }
    // The transport is chosen first because a new form starts on HTTP. The security fields are
    // left alone, so callers set those afterwards. Being static, it can be called from modal
    // callbacks that do not capture the fixture.
    static void FillTcp(TfrmHxInstance& form, const QString& name, const QString& host, const QString& port)
    {
        form.TcpButton()->setChecked(true);
        form.NameEdit()->setText(name);
        form.HostEdit()->setText(host);
        form.PortEdit()->setText(port);
    }
    // Over HTTP `hostOrUrl` is the URL and the port is not used.
    static void Fill(TfrmHxInstance& form, bool http, const QString& name, const QString& hostOrUrl,
                     const QString& port)
    {
        if (!http) {
            FillTcp(form, name, hostOrUrl, port);
            return;
        }
        // The HTTP button is not touched: this path relies on a form that is already on HTTP, as
        // one prepared without a profile is.
        form.NameEdit()->setText(name);
        form.UrlEdit()->setText(hostOrUrl);
    }
    // Reads the saved files into a second list, so that tests compare what was written rather than
    // what is in memory. Callers that need a profile beyond one expression keep the returned list
    // in a variable.
    static std::unique_ptr<THxInstanceList> Reloaded()
    {
        auto list = std::make_unique<THxInstanceList>();
        list->LoadAll();
        return list;
    }

    // Declared before m_list, hence built before it and destroyed after it: the list lives
    // entirely within the environment.
    TFormTestEnvironment m_env;
    THxInstanceList m_list;
};

TEST_F(InstanceForms, NewHttpProfileGetsItsSchemeAndAFreshFile)
{
    const struct {
        QString typed;
        QString saved;
    } cases[] = {
        {QStringLiteral("web.example/hx"), QStringLiteral("http://web.example/hx")},
        {QStringLiteral("HTTPS://web.example"), QStringLiteral("HTTPS://web.example")},
        {QStringLiteral("http://a"), QStringLiteral("http://a")},
        {QStringLiteral("ftp://a"), QStringLiteral("http://ftp://a")},
    };
    // The cases save into the same list, so each needs its own name, web0 to web3; a repeated name
    // would be refused as a duplicate.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TfrmHxInstance form;
        form.Prepare(m_list, nullptr);
        EXPECT_TRUE(form.HttpButton()->isChecked());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Nouvel Alias"));
        EXPECT_TRUE(form.UrlEdit()->isEnabled());
        EXPECT_FALSE(form.HostEdit()->isEnabled());
        EXPECT_FALSE(form.SecurityCombo()->isEnabled());
        form.NameEdit()->setText(QStringLiteral("web%1").arg(n++));
        form.UrlEdit()->setText(c.typed);
        form.OkButton()->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        // A form prepared without a profile hands out the one it created here. The check is fatal
        // because the pointer is dereferenced right after.
        ASSERT_NE(form.Instance(), nullptr);
        EXPECT_EQ(form.Instance()->Params.URL, c.saved);
        EXPECT_TRUE(form.Instance()->Params.UseHTTP);
        const QFileInfo file(form.Instance()->FileName);
        // absolutePath() carries no trailing slash while the folder path does, so one is added
        // before comparing.
        EXPECT_EQ(file.absolutePath() + u'/', QFileInfo(m_list.Folder()).absoluteFilePath());
        // Only the braces and the extension are fixed; the part between them is left open, and the
        // profile name plays no role in this check.
        EXPECT_TRUE(file.fileName().startsWith(u'{') && file.fileName().endsWith(QStringLiteral("}.conf")));
        EXPECT_TRUE(TakeErrors().isEmpty());
    }
    EXPECT_EQ(m_list.Count(), 4);
}

TEST_F(InstanceForms, NamesAreUniqueOnBothTransports)
{
    AddProfile(Tcp(QStringLiteral("tcp")));
    AddProfile(Http(QStringLiteral("web")));
    // The name comparison ignores the transport but respects letter case: "web" is refused over
    // HTTP and over TCP, while "Web" is accepted beside it.
    const struct {
        const char* name;
        bool http;
        QString alias;
        bool accepted;
    } cases[] = {
        {"http over a tcp name", true, QStringLiteral("tcp"), false},
        {"http over an http name", true, QStringLiteral("web"), false},
        {"tcp over an http name", false, QStringLiteral("web"), false},
        {"tcp over a tcp name", false, QStringLiteral("tcp"), false},
        {"http, other case", true, QStringLiteral("Web"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmHxInstance form;
        form.Prepare(m_list, nullptr);
        Fill(form, c.http, c.alias, c.http ? QStringLiteral("web.example") : QStringLiteral("h"), QStringLiteral("1"));
        form.OkButton()->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        const QStringList expected{QStringLiteral("Il y a déjà un alias nommée \"%1\"").arg(c.alias)};
        EXPECT_EQ(TakeErrors(), c.accepted ? QStringList() : expected);
    }
    // Two seeded profiles plus the single accepted case, "Web"; the four refused forms must add
    // nothing.
    EXPECT_EQ(m_list.Count(), 3);
    // An HTTP profile keeps its own name when edited.
    THxInstance* web = m_list.FindByName(QStringLiteral("web"));
    ASSERT_NE(web, nullptr);
    TfrmHxInstance form;
    // The duplicate check has to leave out the profile being edited, otherwise pressing OK without
    // any change would be refused because of the profile itself.
    form.Prepare(m_list, web);
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(InstanceForms, ValidationKeepsTheFormOpenWithOneReason)
{
    AddProfile(Tcp(QStringLiteral("taken")));
    // Each row spoils one field and keeps the others that matter valid, so a single message is
    // expected. The port rows sit just outside the range: 0 is below 1, and 65536 is one above
    // 65535. The port is also empty in the URL row, where it is not used.
    const struct {
        const char* name;
        bool http;
        QString alias;
        QString hostOrUrl;
        QString port;
        QString error;
    } cases[] = {
        {"empty name", false, QString(), QStringLiteral("h"), QStringLiteral("1"),
         QStringLiteral("Le nom ne peut pas être vide.")},
        {"empty url", true, QStringLiteral("a"), QString(), QString(), QStringLiteral("Il faut une URL")},
        {"empty host", false, QStringLiteral("a"), QString(), QStringLiteral("1"),
         QStringLiteral("Il faut un nom de serveur.")},
        {"empty port", false, QStringLiteral("a"), QStringLiteral("h"), QString(), QStringLiteral("Port invalide.")},
        {"port 0", false, QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("0"), QStringLiteral("Port invalide.")},
        {"port 65536", false, QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("65536"),
         QStringLiteral("Port invalide.")},
        {"pasted letters", false, QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("8o"),
         QStringLiteral("Port invalide.")},
        {"name taken", false, QStringLiteral("taken"), QStringLiteral("h"), QStringLiteral("1"),
         QStringLiteral("Il y a déjà un alias nommée \"taken\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmHxInstance form;
        form.Prepare(m_list, nullptr);
        // setText() bypasses a line edit's validator, which is how "8o" gets into the port field.
        // The form therefore has to check the port again on OK.
        Fill(form, c.http, c.alias, c.hostOrUrl, c.port);
        form.OkButton()->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        // Comparing the whole list also proves that validation stops at the first reason instead
        // of showing several boxes.
        EXPECT_EQ(TakeErrors(), QStringList{c.error});
        // The typed text must survive a refusal, so that the user can correct it rather than start
        // again.
        EXPECT_EQ(form.NameEdit()->text(), c.alias);
    }
    EXPECT_EQ(m_list.Count(), 1);
}

TEST_F(InstanceForms, TypedPortsAndTheUrlTextInEnglish)
{
    TfrmHxInstance form;
    form.Prepare(m_list, nullptr);
    // The leading zero must not turn the text into an octal number: "080" is read as decimal and
    // saved as 80.
    FillTcp(form, QStringLiteral("tcp"), QStringLiteral("h"), QStringLiteral("080"));
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Instance()->Params.Port, 80);
    EXPECT_FALSE(form.Instance()->Params.UseHTTP);
    // The port field takes digits only.
    EXPECT_FALSE(form.PortEdit()->validator() == nullptr);
    // validate() takes both the text and the cursor position by non-const reference, hence the two
    // named variables.
    QString letters = QStringLiteral("8a");
    int at = 0;
    // Invalid, unlike Intermediate, makes a line edit reject the keystroke outright.
    EXPECT_EQ(form.PortEdit()->validator()->validate(letters, at), QValidator::Invalid);

    // The language is switched before the second form is built, and its title follows. The message
    // for a missing URL is the same French sentence in both languages, which the last check pins.
    Languages()->SetLanguage(lgEnglish);
    TfrmHxInstance english;
    english.Prepare(m_list, nullptr);
    EXPECT_EQ(english.windowTitle(), QStringLiteral("New alias"));
    english.NameEdit()->setText(QStringLiteral("x"));
    english.OkButton()->click();
    EXPECT_EQ(TakeErrors(), QStringList{QStringLiteral("Il faut une URL")});
}

TEST_F(InstanceForms, EditingKeepsItsOwnNameAndRefusesAnother)
{
    AddProfile(Tcp(QStringLiteral("one")));
    // Port 5000 differs from the helper's default of 4000, so finding it in the form shows that
    // this profile was loaded.
    THxInstance* two = AddProfile(Tcp(QStringLiteral("two"), 5000));
    // The profile may keep "two" and may take "One", which differs from "one" by case. It may not
    // take "one", even when it moves to HTTP in the same edit.
    const struct {
        QString name;
        bool http;
        bool accepted;
    } cases[] = {
        {QStringLiteral("two"), false, true},
        {QStringLiteral("one"), false, false},
        {QStringLiteral("One"), false, true},
        {QStringLiteral("one"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // An accepted case renames the profile through this same pointer: after the third case it
        // is called "One". Resetting it lets each case start from "two" on port 5000.
        two->Params = Tcp(QStringLiteral("two"), 5000);
        TfrmHxInstance form;
        form.Prepare(m_list, two);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Alias\"two\""));
        EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("5000"));
        EXPECT_TRUE(form.TcpButton()->isChecked());
        form.NameEdit()->setText(c.name);
        if (c.http) {
            form.HttpButton()->setChecked(true);
            form.UrlEdit()->setText(QStringLiteral("web"));
        }
        form.OkButton()->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        // OK writes into the existing profile object, and a refusal must leave that object
        // untouched.
        EXPECT_EQ(two->Params.Name, c.accepted ? c.name : QStringLiteral("two"));
        // The texts are dropped here, but the call still checks that each box was an error and
        // empties the record for the next case.
        TakeErrors();
    }
    EXPECT_EQ(m_list.Count(), 2);
}

TEST_F(InstanceForms, CertificateFieldsFollowModeAndChoice)
{
    THxInstanceParams params = Tcp(QStringLiteral("tls"), 4000, smNone);
    // No such file exists, yet OK is accepted below: while the client certificate is not in use,
    // its path is not verified.
    params.CertificateFilePath = QStringLiteral("/nowhere/c.p12");
    params.CertificatePassword = QStringLiteral("pw");
    THxInstance* instance = AddProfile(params);
    TfrmHxInstance form;
    form.Prepare(m_list, instance);
    // Mode "None": the certificate is out of reach, yet its fields are kept.
    EXPECT_EQ(form.SecurityCombo()->currentText(), QStringLiteral("Aucun"));
    EXPECT_FALSE(form.UseCertificateBox()->isEnabled());
    EXPECT_FALSE(form.NotCheckCNBox()->isEnabled());
    EXPECT_FALSE(form.CertificatePathEdit()->isEnabled());
    // The form is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the button would appear if the form were shown.
    EXPECT_FALSE(form.ViewCertificateButton()->isVisibleTo(&form));
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(instance->Params.UseClientCertificate);
    EXPECT_EQ(instance->Params.CertificateFilePath, QStringLiteral("/nowhere/c.p12"));
    EXPECT_EQ(instance->Params.CertificatePassword, QStringLiteral("pw"));

    TfrmHxInstance tls;
    tls.Prepare(m_list, instance);
    // Entry 1 of the combo is TLS. It opens the two check boxes, but the path stays disabled until
    // the certificate box is ticked as well.
    tls.SecurityCombo()->setCurrentIndex(1);
    EXPECT_TRUE(tls.UseCertificateBox()->isEnabled());
    EXPECT_TRUE(tls.NotCheckCNBox()->isEnabled());
    EXPECT_FALSE(tls.CertificatePathEdit()->isEnabled());
    tls.UseCertificateBox()->setChecked(true);
    EXPECT_TRUE(tls.CertificatePathEdit()->isEnabled());
    // Read-only means the user picks the file through the button instead of typing. setText()
    // still works on such a field, which other tests use.
    EXPECT_TRUE(tls.CertificatePathEdit()->isReadOnly());
    EXPECT_TRUE(tls.CertificatePasswordEdit()->isEnabled());
    EXPECT_TRUE(tls.ViewCertificateButton()->isVisibleTo(&tls));
    // Switching to HTTP takes the whole TLS group out of reach.
    tls.HttpButton()->setChecked(true);
    EXPECT_FALSE(tls.SecurityCombo()->isEnabled());
    EXPECT_FALSE(tls.CertificatePathEdit()->isEnabled());
}

TEST_F(InstanceForms, EachFieldIsEnabledByTheChoicesItDependsOn)
{
    // One bit stands for each group of fields that switches together, so a case states its
    // expected form as a single mask. For TCP with TLS and a certificate, that is 2 + 4 + 8 + 16 +
    // 32 = 62, which is everything but the URL.
    enum : unsigned {
        Url = 1 << 0,
        Host = 1 << 1, // and the port
        Mode = 1 << 2,
        UseCertificate = 1 << 3,
        NotCheckName = 1 << 4,
        Certificate = 1 << 5, // path and password enabled, view button shown
    };
    // The choices form a chain: transport, then mode, then the certificate box. A later choice has
    // no effect while an earlier one rules it out, so a ticked box under HTTP or in mode 0 enables
    // nothing more.
    const struct {
        bool http;
        int mode;
        bool useCertificate;
        unsigned enabled;
    } cases[] = {
        {true, 0, false, Url},
        {true, 1, false, Url},
        {true, 1, true, Url},
        {false, 0, false, Host | Mode},
        {false, 0, true, Host | Mode},
        {false, 1, false, Host | Mode | UseCertificate | NotCheckName},
        {false, 1, true, Host | Mode | UseCertificate | NotCheckName | Certificate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.http ? "http" : "tcp") << " mode " << c.mode << " certificate "
                                        << c.useCertificate);
        TfrmHxInstance form;
        form.Prepare(m_list, nullptr);
        // The order the user would take: transport last, so that it governs.
        form.TcpButton()->setChecked(true);
        form.SecurityCombo()->setCurrentIndex(c.mode);
        form.UseCertificateBox()->setChecked(c.useCertificate);
        (c.http ? form.HttpButton() : form.TcpButton())->setChecked(true);
        // Each field is compared with an explicit true or false, so a field wrongly left enabled
        // fails just like one wrongly disabled.
        const auto on = [&c](unsigned what) { return (c.enabled & what) != 0; };
        EXPECT_EQ(form.UrlEdit()->isEnabled(), on(Url));
        EXPECT_EQ(form.HostEdit()->isEnabled(), on(Host));
        EXPECT_EQ(form.PortEdit()->isEnabled(), on(Host));
        EXPECT_EQ(form.SecurityCombo()->isEnabled(), on(Mode));
        EXPECT_EQ(form.UseCertificateBox()->isEnabled(), on(UseCertificate));
        EXPECT_EQ(form.NotCheckCNBox()->isEnabled(), on(NotCheckName));
        EXPECT_EQ(form.CertificatePathEdit()->isEnabled(), on(Certificate));
        EXPECT_EQ(form.CertificatePasswordEdit()->isEnabled(), on(Certificate));
        EXPECT_EQ(form.ViewCertificateButton()->isVisibleTo(&form), on(Certificate));
    }
}

TEST_F(InstanceForms, ClientCertificateIsCheckedBeforeSaving)
{
    const auto certificates = TFakeCertificates::Create();
    const QString p12 = certificates->ClientP12();
    const QString password = QString::fromLatin1(TFakeCertificates::ClientPassword);
    // Each of the first three rows lacks one thing: a path, an existing file, a password. An empty
    // error marks the row that must be saved.
    const struct {
        const char* name;
        QString path;
        QString password;
        QString error;
    } cases[] = {
        {"no file", QString(), password, QStringLiteral("Il faut un sélectionner un certificat.")},
        {"missing file", QStringLiteral("/nowhere/c.p12"), password,
         QStringLiteral("Le certificat \"/nowhere/c.p12\" n'existe pas.")},
        {"no password", p12, QString(), QStringLiteral("Il faut un mot de passe.")},
        {"good", p12, password, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmHxInstance form;
        form.Prepare(m_list, nullptr);
        // The case name doubles as the profile name, which keeps the names distinct within the
        // list.
        FillTcp(form, QString::fromLatin1(c.name), QStringLiteral("h"), QStringLiteral("443"));
        form.SecurityCombo()->setCurrentIndex(1);
        form.UseCertificateBox()->setChecked(true);
        form.NotCheckCNBox()->setChecked(true);
        form.CertificatePathEdit()->setText(c.path);
        form.CertificatePasswordEdit()->setText(c.password);
        form.OkButton()->click();
        EXPECT_EQ(TakeErrors(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        if (!c.error.isEmpty())
            continue;
        ASSERT_EQ(form.result(), QDialog::Accepted);
        const THxInstanceParams& saved = form.Instance()->Params;
        EXPECT_EQ(saved.SecurityMode, smTLS);
        EXPECT_TRUE(saved.UseClientCertificate);
        // The box asks not to check the name, while the stored field says to check it, so a ticked
        // box is saved as false.
        EXPECT_FALSE(saved.CheckCN);
        EXPECT_EQ(saved.CertificatePassword, password);
    }
}

TEST_F(InstanceForms, ChosenCertificateEnablesItsView)
{
    const auto certificates = TFakeCertificates::Create();
    // The test keeps its own reference to the viewer, to read the count after handing it over.
    const auto viewer = std::make_shared<TCountingViewer>();
    SetCertificateViewService(viewer);
    THxInstanceParams params = Tcp(QStringLiteral("tls"), 443, smTLS);
    params.UseClientCertificate = true;
    THxInstance* instance = AddProfile(params);
    TfrmHxInstance form;
    // The starting value tells a chooser that was called with an empty folder from one that was
    // never called.
    QString askedFolder = QStringLiteral("unset");
    form.ChooseCertificateFile = [&](const QString& folder, const QString&) {
        askedFolder = folder;
        return certificates->ClientP12();
    };
    form.Prepare(m_list, instance);
    EXPECT_TRUE(form.UseCertificateBox()->isChecked());
    form.ChooseFileButton()->click();
    // The profile has no certificate path yet, so there is no folder to start from.
    EXPECT_TRUE(askedFolder.isEmpty());
    EXPECT_EQ(form.CertificatePathEdit()->text(), certificates->ClientP12());
    // A chosen file is not enough: without its password the certificate cannot be opened, and
    // there is nothing to view.
    EXPECT_FALSE(form.ViewCertificateButton()->isEnabled());
    form.CertificatePasswordEdit()->setText(QStringLiteral("wrong"));
    EXPECT_FALSE(form.ViewCertificateButton()->isEnabled());
    // Even when asked to show the certificate, a failed check must not reach the viewer; the count
    // of 1 further down includes only the later click.
    EXPECT_FALSE(form.CheckCertificate(true));
    form.CertificatePasswordEdit()->setText(QString::fromLatin1(TFakeCertificates::ClientPassword));
    // A change of the password text is enough to run the check again, and the button follows its
    // result without the file being chosen anew.
    EXPECT_TRUE(form.ViewCertificateButton()->isEnabled());
    form.ViewCertificateButton()->click();
    EXPECT_EQ(viewer->Shown, 1);
    // The next choice starts in the folder of the current file.
    form.ChooseFileButton()->click();
    EXPECT_EQ(askedFolder, QFileInfo(certificates->ClientP12()).absolutePath());
    SetCertificateViewService(nullptr);
}

// Records each request and replies with a preset answer. The answer starts empty, which stands for
// a dialog the user gave up. The parent is stored as its class name, so no pointer to a form is
// kept.
class TRecordingFileDialog : public IFileDialogService {
public:
    QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter) override
    {
        Calls << QStringList{parent ? parent->metaObject()->className() : QString(), folder, filter};
        return Answer;
    }
    QList<QStringList> Calls;
    QString Answer;
};

TEST_F(InstanceForms, TheCertificateIsChosenThroughTheFileDialogService)
{
    const auto dialog = std::make_shared<TRecordingFileDialog>();
    SetFileDialogService(dialog);
    THxInstanceParams params = Tcp(QStringLiteral("tls"), 443, smTLS);
    params.UseClientCertificate = true;
    params.CertificateFilePath = QStringLiteral("/keys/old.p12");
    THxInstance* instance = AddProfile(params);
    TfrmHxInstance form;
    form.Prepare(m_list, instance);
    form.ChooseFileButton()->click(); // given up: the path stays
    dialog->Answer = QStringLiteral("/keys/new.pfx");
    form.ChooseFileButton()->click();
    // Removed before the checks below, because a failing ASSERT leaves the test at once and would
    // skip the removal.
    SetFileDialogService(nullptr);

    const QString filter = QStringLiteral("Fichier pkcs12 (*.p12 *.pfx);;Tous les fichiers (*)");
    ASSERT_EQ(dialog->Calls.size(), 2);
    // The starting folder is taken from the path text alone: "/keys/old.p12" gives "/keys".
    EXPECT_EQ(dialog->Calls[0], (QStringList{"TfrmHxInstance", "/keys", filter}));
    EXPECT_EQ(form.CertificatePathEdit()->text(), QStringLiteral("/keys/new.pfx"));
}

TEST_F(InstanceForms, ACertificateFileOverTheSizeLimitIsRefused)
{
    const auto certificates = TFakeCertificates::Create();
    // The limit is inclusive: a file of exactly MaxFileSize bytes opens, and one more byte is
    // refused.
    const struct {
        const char* name;
        qint64 size; // the good certificate, padded to this size
        bool opens;
    } cases[] = {
        {"at the limit", TCryptP12::MaxFileSize, true},
        {"one byte over", TCryptP12::MaxFileSize + 1, false},
    };
    THxInstanceParams params = Tcp(QStringLiteral("tls"), 443, smTLS);
    params.UseClientCertificate = true;
    THxInstance* instance = AddProfile(params);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_env.Folders.Root.filePath(QStringLiteral("padded.p12"));
        // QFile::copy() does not overwrite, so the file left by the previous case has to go first.
        // In the first case there is nothing to remove, and the result is ignored.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(certificates->ClientP12(), path));
        QFile padded(path);
        // Growing the file appends bytes after the certificate data. The first case shows that
        // this padding does not prevent opening, so the second one is refused for its size alone.
        ASSERT_TRUE(padded.resize(c.size));
        TfrmHxInstance form;
        form.ChooseCertificateFile = [&](const QString&, const QString&) { return path; };
        form.Prepare(m_list, instance);
        form.ChooseFileButton()->click();
        form.CertificatePasswordEdit()->setText(QString::fromLatin1(TFakeCertificates::ClientPassword));
        EXPECT_EQ(form.CheckCertificate(false), c.opens);
        EXPECT_EQ(form.ViewCertificateButton()->isEnabled(), c.opens);
    }
}

TEST_F(InstanceForms, WithoutTlsLibrariesAnEditedProfileLosesTls)
{
    THxInstance* instance = AddProfile(Tcp(QStringLiteral("tls"), 443, smTLS));
    TfrmHxInstance form;
    // Replaced before Prepare, because the form is expected to reflect the answer as soon as
    // Prepare returns.
    form.TlsLibrariesPresent = [] { return false; };
    form.Prepare(m_list, instance);
    EXPECT_FALSE(form.SecurityCombo()->isEnabled());
    EXPECT_EQ(form.SecurityCombo()->currentText(), QStringLiteral("Aucun"));
    EXPECT_FALSE(form.UseCertificateBox()->isEnabled());
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // Pressing OK without touching a field is enough to turn the stored smTLS into smNone.
    EXPECT_EQ(instance->Params.SecurityMode, smNone);
}

// Client certificates as the user gets them, made by "openssl pkcs12" for one
// test and kept private to the user as key files are.
class TP12Fixtures {
public:
    static constexpr const char* Password = "p12-Secret";

    // The order matters: the key and certificate come first, the exports need both, and the copies
    // need the files made before them. Errors are gathered as text because the fatal ASSERT macros
    // cannot be used in a constructor.
    TP12Fixtures()
    {
        // A minimal configuration of its own keeps the request from depending on the one installed
        // with openssl. The name section can stay empty because the subject is given on the
        // command line.
        WriteFile(Path("openssl.cnf"), "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\n");
        // "-nodes" leaves the key unencrypted, so the exports below need no passphrase to read it.
        // The file names are relative, and Run resolves them in the temporary folder.
        Run({"req", "-x509", "-config", "openssl.cnf", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-subj", "/CN=HX Fixture", "-days", "2"});
        const QStringList p12 = {"pkcs12", "-export", "-in", "cert.pem", "-inkey", "key.pem", "-passout",
                                 QStringLiteral("pass:%1").arg(Password)};
        Run(p12 + QStringList{"-out", "good.p12"});
        // What older tools write: triple DES and a SHA-1 MAC.
        Run(p12 + QStringList{"-certpbe", "PBE-SHA1-3DES", "-keypbe", "PBE-SHA1-3DES", "-macalg", "sha1", "-out",
                              "older.p12"});
        // PEM text under a .p12 name: the content, not the extension, has to decide whether it
        // opens.
        QFile::copy(Path("cert.pem"), Path("pem.p12"));
        WriteFile(Path("empty.p12"), {});
        QFile::copy(Path("good.p12"), Path("big.p12"));
        // The bundle itself is the good one, so its size is the only reason left to refuse it.
        QFile(Path("big.p12")).resize(TCryptP12::MaxFileSize + 1);
        // Runs last so that it covers the copies too. entryList() returns bare names, which Path
        // turns back into full paths.
        for (const QString& name : QDir(m_dir.path()).entryList({QStringLiteral("*.p12"), QStringLiteral("*.pem")}))
            QFile::setPermissions(Path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Empty when each openssl run succeeded. Tests assert on it before using the files, so a
    // failed command is reported with its arguments and error output.
    QString Failure() const { return m_failure; }

private:
    void Run(const QStringList& arguments)
    {
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        // waitForFinished() returns false both when the program could not start and when 60
        // seconds have passed, so the exit code is read only after a normal wait. Messages are
        // appended, and a later failure does not hide the first one.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            m_failure += arguments.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(openssl.readAllStandardError());
    }

    QTemporaryDir m_dir;
    QString m_failure;
};

TEST_F(InstanceForms, TheCertificateCheckOpensOnlyAGoodP12WithItsPassword)
{
    const TP12Fixtures fixtures;
    ASSERT_TRUE(fixtures.Failure().isEmpty()) << fixtures.Failure().toStdString();
    const auto viewer = std::make_shared<TCountingViewer>();
    SetCertificateViewService(viewer);
    const QString password = QString::fromLatin1(TP12Fixtures::Password);
    // The second row changes only the case of one letter in the password. The older encryption
    // must still open, while PEM text, an empty file, an oversized bundle and a file that was
    // never created must not.
    const struct {
        const char* file;
        QString password;
        bool opens;
    } cases[] = {
        {"good.p12", password, true},
        {"good.p12", QStringLiteral("p12-secret"), false},
        {"older.p12", password, true},
        {"pem.p12", password, false},
        {"empty.p12", password, false},
        {"big.p12", password, false},
        {"missing.p12", password, false},
    };
    THxInstanceParams params = Tcp(QStringLiteral("tls"), 443, smTLS);
    params.UseClientCertificate = true;
    THxInstance* instance = AddProfile(params);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.password.toStdString());
        const QString path = fixtures.Path(QString::fromLatin1(c.file));
        TfrmHxInstance form;
        form.ChooseCertificateFile = [&](const QString&, const QString&) { return path; };
        form.Prepare(m_list, instance);
        form.ChooseFileButton()->click();
        form.CertificatePasswordEdit()->setText(c.password);
        EXPECT_EQ(form.CheckCertificate(false), c.opens);
        EXPECT_EQ(form.ViewCertificateButton()->isEnabled(), c.opens);
        // One viewer serves the whole loop, so only the difference around the next call tells
        // whether this case displayed something.
        const int shown = viewer->Shown;
        form.CheckCertificate(true);
        EXPECT_EQ(viewer->Shown - shown, c.opens ? 1 : 0);
        // An unreadable file or a wrong password is reported through the return value alone,
        // without an error dialog.
        EXPECT_TRUE(m_env.ErrorDialogs->Errors.isEmpty());
    }
    SetCertificateViewService(nullptr);
}

TEST_F(InstanceForms, AProfileHoldingACertificatePasswordIsPrivateToTheUser)
{
    const TP12Fixtures fixtures;
    ASSERT_TRUE(fixtures.Failure().isEmpty()) << fixtures.Failure().toStdString();
    TfrmHxInstanceManagement list;
    list.Prepare(QString());
    // Registered before the action is triggered, because the editor opens modally during that
    // call. Capturing the fixtures by reference works since they outlive it. An ASSERT inside the
    // callback leaves only the callback, not the test.
    OnNextModal([&fixtures](QDialog& dialog) {
        auto* edit = qobject_cast<TfrmHxInstance*>(&dialog);
        ASSERT_NE(edit, nullptr);
        FillTcp(*edit, QStringLiteral("tls"), QStringLiteral("h"), QStringLiteral("443"));
        edit->SecurityCombo()->setCurrentIndex(1);
        edit->UseCertificateBox()->setChecked(true);
        edit->CertificatePathEdit()->setText(fixtures.Path(QStringLiteral("good.p12")));
        edit->CertificatePasswordEdit()->setText(QString::fromLatin1(TP12Fixtures::Password));
        edit->OkButton()->click();
    });
    list.AddAction()->trigger();
    const auto saved = Reloaded();
    ASSERT_EQ(saved->Count(), 1);
    const THxInstance* profile = saved->GetItem(0);
    EXPECT_EQ(profile->Params.CertificatePassword, QString::fromLatin1(TP12Fixtures::Password));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(profile->FileName).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The password does not appear as plain text in the file, although the reload above got it
    // back, so it is stored in a form the program can reverse.
    EXPECT_FALSE(ReadAll(profile->FileName).contains(TP12Fixtures::Password));
}

class InstanceManagement : public InstanceForms {
protected:
    // Replaces the current selection by the rows whose first column equals the name exactly. An
    // unknown name leaves nothing selected, which disables the edit and delete actions.
    void Select(TfrmHxInstanceManagement& form, const QString& name)
    {
        TPatchedListView* view = form.ListView();
        view->clearSelection();
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(0) == name)
                view->topLevelItem(i)->setSelected(true);
    }
    // Gives the columns as name, server, port and encryption. The index must exist, since
    // topLevelItem() returns null outside the range and the row is dereferenced, so callers assert
    // the row count first.
    static QStringList Row(const TfrmHxInstanceManagement& form, int index)
    {
        const QTreeWidgetItem* row = form.ListView()->topLevelItem(index);
        return {row->text(0), row->text(1), row->text(2), row->text(3)};
    }
};

TEST_F(InstanceManagement, ListsTheProfilesSortedByName)
{
    // Added in the opposite order to the expected rows, so a list that merely kept the order of
    // insertion would fail.
    AddProfile(Tcp(QStringLiteral("beta"), 81, smTLS));
    AddProfile(Http(QStringLiteral("Alpha")));
    TfrmHxInstanceManagement form;
    form.Prepare(QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Gérer les alias"));
    ASSERT_EQ(form.ListView()->topLevelItemCount(), 2);
    EXPECT_EQ(Row(form, 0), (QStringList{"Alpha", "", "0", "Aucun"}));
    EXPECT_EQ(Row(form, 1), (QStringList{"beta", "srv.example", "81", "TLSv1"}));
    EXPECT_EQ(form.ListView()->headerItem()->text(3), QStringLiteral("Chiffrement"));
    // Nothing is selected after Prepare, and both actions need a profile to work on.
    EXPECT_FALSE(form.EditAction()->isEnabled());
    EXPECT_FALSE(form.DeleteAction()->isEnabled());
    Select(form, QStringLiteral("beta"));
    EXPECT_TRUE(form.EditAction()->isEnabled());
    EXPECT_TRUE(form.DeleteAction()->isEnabled());
}

TEST_F(InstanceManagement, AddEditAndDeleteReachTheFiles)
{
    AddProfile(Tcp(QStringLiteral("keep")));
    TfrmHxInstanceManagement form;
    form.Prepare(QString());

    OnNextModal([](QDialog& dialog) {
        auto* edit = qobject_cast<TfrmHxInstance*>(&dialog);
        ASSERT_NE(edit, nullptr);
        FillTcp(*edit, QStringLiteral("added"), QStringLiteral("new.example"), QStringLiteral("7000"));
        edit->OkButton()->click();
    });
    form.AddAction()->trigger();
    ASSERT_EQ(form.ListView()->topLevelItemCount(), 2);
    auto saved = Reloaded();
    ASSERT_NE(saved->FindByName(QStringLiteral("added")), nullptr);
    EXPECT_EQ(saved->FindByName(QStringLiteral("added"))->Params.Port, 7000);

    Select(form, QStringLiteral("added"));
    OnNextModal([](QDialog& dialog) {
        auto* edit = qobject_cast<TfrmHxInstance*>(&dialog);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->NameEdit()->text(), QStringLiteral("added"));
        edit->PortEdit()->setText(QStringLiteral("7001"));
        edit->OkButton()->click();
    });
    form.EditAction()->trigger();
    // Looks in both rows, so this check does not depend on the sort order, which has its own test.
    EXPECT_TRUE(Row(form, 1).contains(QStringLiteral("7001")) || Row(form, 0).contains(QStringLiteral("7001")));
    EXPECT_EQ(Reloaded()->FindByName(QStringLiteral("added"))->Params.Port, 7001);

    // Cancelling the edit changes nothing.
    OnNextModal([](QDialog& dialog) { dialog.reject(); });
    // There has been no new selection since the first edit: the row must stay selected when the
    // list is refreshed, because trigger() does nothing on a disabled action.
    form.EditAction()->trigger();
    EXPECT_EQ(Reloaded()->FindByName(QStringLiteral("added"))->Params.Port, 7001);

    // The answers are used in order: the first deletion is declined and leaves both profiles, the
    // second is confirmed and removes "added".
    m_env.Boxes->Answers = {IDNO, IDYES};
    form.DeleteAction()->trigger();
    EXPECT_EQ(Reloaded()->Count(), 2);
    form.DeleteAction()->trigger();
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 2u);
    EXPECT_EQ(m_env.Boxes->Boxes[1].Text, QStringLiteral("Etes vous sûr(e) de vouloir supprimer l'alias \"added\" ?"));
    EXPECT_EQ(m_env.Boxes->Boxes[1].Flags, MB_YESNO + MB_ICONWARNING);
    ASSERT_EQ(form.ListView()->topLevelItemCount(), 1);
    EXPECT_EQ(Row(form, 0).at(0), QStringLiteral("keep"));
    saved = Reloaded();
    ASSERT_EQ(saved->Count(), 1);
    EXPECT_EQ(saved->GetItem(0)->Params.Name, QStringLiteral("keep"));
    // Deleting must remove the profile's own file from the folder, not just its row in the list.
    EXPECT_EQ(QDir(m_list.Folder()).entryList({QStringLiteral("*.conf")}, QDir::Files).size(), 1);
}

TEST_F(InstanceManagement, TheInstanceInUseCanBeNeitherEditedNorDeleted)
{
    AddProfile(Tcp(QStringLiteral("used")));
    TfrmHxInstanceManagement form;
    // The name given to Prepare marks the profile in use. Its actions stay enabled, and triggering
    // them brings up an explanation instead of the editor or a confirmation.
    form.Prepare(QStringLiteral("used"));
    Select(form, QStringLiteral("used"));
    form.EditAction()->trigger();
    form.DeleteAction()->trigger();
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 2u);
    for (const TRecordedBox& box : m_env.Boxes->Boxes) {
        EXPECT_EQ(box.Text, QStringLiteral("Impossible de modifier ou supprimer l'alias en cours."));
        EXPECT_EQ(box.Flags & MB_ICONMASK, MB_ICONINFORMATION);
    }
    EXPECT_EQ(Reloaded()->Count(), 1);
    // No editor may have been left open behind the refusal.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(InstanceManagement, AFailedSaveAfterAnEditIsToldWithTheFolder)
{
    const THxInstance* kept = AddProfile(Tcp(QStringLiteral("keep")));
    QFile file(kept->FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept to prove later that the failed save did not alter the file, not even in
    // part.
    const QByteArray before = file.readAll();
    file.close();
    TfrmHxInstanceManagement form;
    form.Prepare(QString());
    // A folder that is only a link to the real one is refused for writing.
    const QString folder = QDir::cleanPath(m_list.Folder());
    // cleanPath() has removed any trailing slash, so ".real" extends the folder's own name instead
    // of naming an entry inside it.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".real")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral(".real"), folder));
    Select(form, QStringLiteral("keep"));
    OnNextModal([](QDialog& dialog) {
        auto* edit = qobject_cast<TfrmHxInstance*>(&dialog);
        ASSERT_NE(edit, nullptr);
        edit->PortEdit()->setText(QStringLiteral("7001"));
        edit->OkButton()->click();
    });
    form.EditAction()->trigger();
    EXPECT_EQ(TakeErrors(),
              QStringList{QStringLiteral("Impossible d'enregistrer les alias dans le dossier \"%1\".").arg(folder)});
    // The old path still leads to the same file through the link, so the saved name can be opened
    // again.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(InstanceManagement, TextsFitInBothLanguages)
{
    // Long values, accented letters and a filled certificate group give the texts a realistic
    // width to fit into.
    THxInstanceParams tls = Tcp(QStringLiteral("Production"), 4443, smTLS);
    tls.UseClientCertificate = true;
    tls.CertificateFilePath = QStringLiteral("/home/user/certificats/client.p12");
    tls.CertificatePassword = QStringLiteral("secret");
    tls.CheckCN = false;
    THxInstance* edited = AddProfile(tls);
    AddProfile(Http(QStringLiteral("Recette")));
    AddProfile(Tcp(QStringLiteral("Développement"), 4000));
    // The forms are built anew in each round, after the language is set, so that their texts are
    // taken in that language.
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        const QString suffix = language == lgFrench ? QStringLiteral("-fr") : QStringLiteral("-en");
        SCOPED_TRACE(suffix.toStdString());
        Languages()->SetLanguage(language);
        TfrmHxInstanceManagement list;
        list.Prepare(QString());
        // Selecting a row enables the edit and delete actions, so they are checked and pictured in
        // their usable state.
        Select(list, QStringLiteral("Production"));
        TfrmHxInstance fresh;
        fresh.Prepare(m_list, nullptr);
        TfrmHxInstance form;
        form.Prepare(m_list, edited);
        const std::pair<QWidget*, QString> forms[] = {
            {&list, QStringLiteral("instance-list")},
            {&fresh, QStringLiteral("instance-new")},
            {&form, QStringLiteral("instance-tls")},
        };
        for (const auto& [shown, name] : forms) {
            EXPECT_EQ(UnreadableTexts(*shown), "") << name.toStdString();
            // The suffix keeps the pictures apart: three forms in two languages give six names,
            // from "instance-list-fr" to "instance-tls-en".
            SaveFormShot(*shown, name + suffix);
        }
    }
}

TEST_F(InstanceManagement, MarkupInANameIsShownAsTyped)
{
    // Contains tags and an entity, because a label that took it for rich text would swallow "<b>"
    // and turn "&amp;" into a plain ampersand. Qt labels detect markup by themselves unless told
    // otherwise.
    const QString markup = QStringLiteral("<b>bold</b> &amp; <img src=x>");
    THxInstanceParams params = Tcp(markup);
    params.Server = QStringLiteral("<i>host</i>");
    THxInstance* instance = AddProfile(params);
    TfrmHxInstanceManagement list;
    list.Prepare(QString());
    ASSERT_EQ(list.ListView()->topLevelItemCount(), 1);
    // Only name and server are compared, the two columns that carry markup here.
    EXPECT_EQ(Row(list, 0).mid(0, 2), (QStringList{markup, QStringLiteral("<i>host</i>")}));
    EXPECT_EQ(RichTextLabels(list), QStringList());
    TfrmHxInstance form;
    form.Prepare(m_list, instance);
    EXPECT_EQ(form.NameEdit()->text(), markup);
    EXPECT_EQ(RichTextLabels(form), QStringList());
    // The refusal names it as typed too.
    TfrmHxInstance other;
    other.Prepare(m_list, nullptr);
    // Reusing the same name forces the duplicate refusal, the message that quotes the name back to
    // the user.
    FillTcp(other, markup, QStringLiteral("h"), QStringLiteral("1"));
    other.OkButton()->click();
    EXPECT_EQ(TakeErrors(), QStringList{QStringLiteral("Il y a déjà un alias nommée \"%1\"").arg(markup)});
}

} // namespace
