// The desktop's own file dialogs start in the user's documents (or home)
// folder, then in the folder last chosen, never in the folder the program was
// started from.

#include "forms/support/DesktopServices.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs `act` on the next file dialog that opens, from inside its event loop;
// the dialog is turned down when `act` left it open.
void OnNextFileDialog(std::function<void(QFileDialog&)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

class DesktopFileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + "/.config"));
        m_oldCurrent = QDir::currentPath();
        QDir().mkpath(m_home.path() + "/started-here");
        QDir::setCurrent(m_home.path() + "/started-here");
        SetFileDialogService(nullptr);
    }
    void TearDown() override
    {
        QDir::setCurrent(m_oldCurrent);
        qputenv("HOME", m_oldHome);
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        SetFileDialogService(nullptr);
    }
    // The folder the save dialog shows when it opens.
    QString SaveDialogFolder(const QString& proposed, const QString& choose = {})
    {
        QString shown;
        OnNextFileDialog([this, &shown, choose](QFileDialog& dialog) {
            shown = dialog.directory().absolutePath();
            const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            m_shownName = name ? name->text() : QStringLiteral("(no name box)");
            if (!choose.isEmpty()) {
                dialog.selectFile(choose);
                static_cast<QDialog&>(dialog).accept();
            }
        });
        ChooseFileToSave(nullptr, QStringLiteral("Save"), proposed, QStringLiteral("Text (*.txt)"),
                         QStringLiteral("txt"));
        return shown;
    }

    // The name the dialog last showed in its name box.
    QString m_shownName;
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QString m_oldCurrent;
};

TEST_F(DesktopFileDialogs, SaveDialogsStartInTheDocumentsOrDownloadsThenTheLastFolderChosen)
{
    // Never the home folder itself, where a start-up file could be replaced.
    QDir().mkpath(m_home.path() + "/Downloads");
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("report.txt")), m_home.path() + "/Downloads");
    EXPECT_EQ(m_shownName, "report.txt");
    QDir(m_home.path() + "/Downloads").removeRecursively();
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("report.txt")), m_home.path() + "/Documents");
    EXPECT_TRUE(QFileInfo(m_home.path() + "/Documents").isDir());
    // Without a proposal the name box stays empty, not filled with the folder's name.
    EXPECT_EQ(SaveDialogFolder(QString()), m_home.path() + "/Documents");
    EXPECT_EQ(m_shownName, QString());
    QDir().mkpath(m_home.path() + "/Downloads");
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("report.txt")), m_home.path() + "/Documents");

    QDir().mkpath(m_home.path() + "/elsewhere");
    const QString chosen = m_home.path() + "/elsewhere/kept.txt";
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("report.txt"), chosen), m_home.path() + "/Documents");
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("next.txt")), m_home.path() + "/elsewhere");
    // Once that folder is gone, the documents again, not the folder the program was started from.
    QDir(m_home.path() + "/elsewhere").removeRecursively();
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("next.txt")), m_home.path() + "/Documents");
    // A proposal's own folder is not followed: its name is shown in the documents.
    EXPECT_EQ(SaveDialogFolder(m_home.path() + "/started-here/own.txt"), m_home.path() + "/Documents");
    EXPECT_EQ(m_shownName, "own.txt");
}

// Only the name of a proposal is taken, into the folder: never a folder it names.
TEST(SaveDialogStart, TheProposalsNameGoesIntoTheFolder)
{
    const struct {
        const char* proposed;
        const char* start;
    } cases[] = {
        {"a.pdf", "/home/u/a.pdf"},        {"/tmp/a.pdf", "/home/u/a.pdf"}, {"../../../a.pdf", "/home/u/a.pdf"},
        {"sub/a.pdf", "/home/u/a.pdf"},    {"", "/home/u/"},                {"..", "/home/u/"},
        {"x/..", "/home/u/"},              {"/", "/home/u/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveDialogStartFile(QString::fromUtf8(c.proposed), QStringLiteral("/home/u")), QString::fromUtf8(c.start))
            << c.proposed;
}

} // namespace
