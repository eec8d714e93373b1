// The main window against the local demo server, started the way the
// program's demo run starts it: the demo users log on through the File menu
// and see the tabs of their rights.

#include "forms/connection/InstanceLoginForm.h"
#include "forms/mainwindow/FrmMain.h"
#include "forms/support/FormTestSupport.h"
#include "program/ProgramRun.h"
#include "support/hxclient/DemoServerRun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class DemoMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script writes its profile where the forms read theirs.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_env.Folders.Folders.DataHome);
        const QString failure = m_server.Start(&environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override
    {
        m_server.Stop();
    }

    void ConnectAs(TfrmMain& window, const QString& login, const QString& password)
    {
        OnNextModal([login, password](QDialog& dialog) {
            auto* form = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
            ASSERT_NE(form, nullptr);
            const int demo = form->InstanceCombo()->findText(QStringLiteral("Démo locale / Local demo (127.0.0.1)"));
            ASSERT_GE(demo, 0);
            form->InstanceCombo()->setCurrentIndex(demo);
            form->LoginCombo()->setCurrentText(login);
            form->PasswordEdit()->setText(password);
            form->OkButton()->click();
        });
        window.ConnectAction()->trigger();
    }

    TFormTestEnvironment m_env;
    TDemoServerRun m_server;
};

TEST_F(DemoMainWindow, DemoUsersLogOnAndSeeTheTabsOfTheirRights)
{
    const struct {
        const char* login;
        const char* password;
        std::array<bool, TfrmMain::kPageCount> shown; // models, actions, campaigns, history, messages
    } rows[] = {
        {"admin", "Admin#2026", {true, true, true, true, true}},
        // Its "Consultation" group holds the rights of every list.
        {"gestion", "Gestion#2026", {true, true, true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.login);
        TfrmMain window(ProgramDialogs(), ProgramSessionSources(), MakeMainList);
        ConnectAs(window, QString::fromUtf8(row.login), QString::fromUtf8(row.password));
        ASSERT_NE(window.Session(), nullptr) << m_env.Boxes->Texts().join(u'|').toStdString()
                                             << m_env.ErrorDialogs->Errors.join(u'|').toStdString();
        EXPECT_EQ(window.Session()->User->Login, QString::fromUtf8(row.login));
        EXPECT_NE(window.StatusThread(), nullptr);
        for (int page = 0; page < TfrmMain::kPageCount; ++page)
            EXPECT_EQ(window.Pages()->isTabVisible(page), row.shown[static_cast<size_t>(page)]) << "page " << page;
        // The models page shows first and loads the demo's models.
        ASSERT_NE(window.List(TfrmMain::pgModels), nullptr);
        EXPECT_EQ(window.Pages()->currentIndex(), TfrmMain::pgModels);
        EXPECT_GT(window.List(TfrmMain::pgModels)->View()->RecordCount(), 0);
        // HX_SHOTS_DIR keeps a picture of the window in each language.
        const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            window.resize(1000, 520);
            window.show();
            for (const unsigned char language : {lgFrench, lgEnglish}) {
                TLanguageManager::Instance()->SetLanguage(language);
                const QString prefix = QStringLiteral("demo-%1-%2").arg(QString::fromUtf8(row.login),
                                                                        language == lgFrench ? "fr" : "en");
                QCoreApplication::processEvents();
                window.grab().save(QDir(shots).filePath(prefix + QStringLiteral(".png")));
                // Each tab filled, then the File menu open over the window.
                for (int page = 0; page < TfrmMain::kPageCount; ++page) {
                    window.Pages()->setCurrentIndex(page);
                    QCoreApplication::processEvents();
                    window.grab().save(QDir(shots).filePath(prefix + QStringLiteral("-tab%1.png").arg(page)));
                }
                window.Pages()->setCurrentIndex(TfrmMain::pgModels);
                window.FileMenu()->popup(window.mapToGlobal(QPoint(8, 22)));
                QElapsedTimer shown;
                shown.start();
                while (shown.elapsed() < 300)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(QDir(shots).filePath(prefix + QStringLiteral("-filemenu.png")));
                window.FileMenu()->hide();
            }
            TLanguageManager::Instance()->SetLanguage(lgFrench);
        }
        window.close();
        EXPECT_EQ(window.Session(), nullptr);
    }
}

} // namespace
