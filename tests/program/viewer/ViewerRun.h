#pragma once
// A questionnaire file opened as the desktop opens one (the program run given
// the file, in folders of its own), and its viewer's cells as the view shows
// them, for tests that click, key or look at them as a user does.

#include "common/gui/ProgressDialog.h"
#include "common/settings/MemorySettingsStore.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "program/ProgramRun.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "support/system/EnvironmentScope.h"
#include "support/system/WrittenFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The cell (1-based) as the view shows it; null when it is not in sight.
inline const TssInfoBrick* BrickOf(TssSheetView& view, int col, int row)
{
    view.ViewInfo().Recalculate();
    const TssViewInfoData& shown = view.ViewInfo().Data();
    for (int c = 0; c < shown.UsedCols; ++c)
        for (int r = 0; r < shown.UsedRows; ++r)
            if (shown.Brick(c, r).Col == col - 1 && shown.Brick(c, r).Row == row - 1)
                return &shown.Brick(c, r);
    return nullptr;
}

class TViewerRun {
public:
    TViewerRun()
    {
        options.Environment.Folders.ConfigHome = root.path() + "/config";
        options.Environment.Folders.DataHome = root.path() + "/data";
        options.Environment.Folders.MachineConfigDir = root.path() + "/etc";
        options.Environment.Folders.RuntimeDir = root.path();
        options.Environment.Store = store;
        // Every dialog the run opens on its own (an error, a box) but a
        // progress window is noted by its texts as they read, the lines a box
        // wrapped them in joined, unless `noted` took it, and closed, unless
        // `noted` answered it itself.
        answering.setInterval(20);
        QObject::connect(&answering, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A long step's progress window runs on: turning it down would cancel the step.
            if (!modal || dynamic_cast<TProgressDialog*>(modal))
                return;
            if (!noted || !noted(*modal)) {
                QStringList texts;
                for (const QLabel* label : modal->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << QString(label->text()).replace(u'\n', u' ');
                dialogs << texts.join(u' ');
            }
            if (modal->isVisible())
                modal->reject();
        });
        answering.start();
    }

    // Writes `document` as `name` in the run's folder, runs the program on it
    // and hands `check` the viewer once it shows; the viewer is closed
    // afterwards whatever the checks found, so that the run ends. False when
    // no viewer showed.
    bool RunOn(const QString& name, const QByteArray& document, const std::function<void(TfrmHxQstViewer&)>& check)
    {
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
        file.close();
        options.Document = path;
        bool shown = false;
        options.OnViewerShown = [&](QMainWindow& window) {
            shown = true;
            auto* viewer = dynamic_cast<TfrmHxQstViewer*>(&window);
            ASSERT_NE(viewer, nullptr);
            struct TClose {
                TfrmHxQstViewer* viewer;
                ~TClose() { viewer->close(); }
            } close{viewer};
            check(*viewer);
        };
        EXPECT_EQ(RunProgram(*qApp, options), 0);
        return shown;
    }

    // The desktop's launcher in the run's "bin" folder, first on the search
    // path and `home` the home folder (both below the run's folder): it
    // writes down what it is given, one line a call, and opens nothing.
    void UseRecordingLauncher(TEnvScope& environment, const QString& home)
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(root.path()).mkpath(home));
        WriteFileIn(root, QStringLiteral("bin/xdg-open"),
                    "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + QFile::encodeName(LauncherLog()) + "\"\n",
                    QFile::ReadOwner | QFile::ExeOwner);
        environment.Set("PATH", QFile::encodeName(root.filePath(QStringLiteral("bin"))) + ":/usr/bin:/bin");
        environment.Set("HOME", QFile::encodeName(root.filePath(home)));
        environment.Set("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(home + QStringLiteral("/.config"))));
    }
    QString LauncherLog() const { return root.filePath(QStringLiteral("launcher.log")); }
    QStringList Given() const
    {
        QFile log(LauncherLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits for the launcher to have been given `count` things in all (it runs detached).
    QStringList GivenOnceThere(qsizetype count)
    {
        for (QDeadlineTimer deadline(20000); Given().size() < count && !deadline.hasExpired();)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return Given();
    }
    // A save dialog is accepted as the user accepts what it proposes: Return
    // in its name box, once noted in `saves` by the folder it shows (below
    // the run's folder) and that name. False for another dialog, and for one
    // that stays open after (then noted by its texts and closed).
    bool EnterSaveDialog(QDialog& modal)
    {
        auto* files = qobject_cast<QFileDialog*>(&modal);
        if (!files || files->property("entered").toBool())
            return false;
        files->setProperty("entered", true);
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        saves << QDir(root.path()).relativeFilePath(files->directory().absolutePath()) + u'|'
                     + (name ? name->text() : QStringLiteral("?"));
        if (name && files->acceptMode() == QFileDialog::AcceptSave)
            QTest::keyClick(name, Qt::Key_Return);
        return true;
    }

    QTemporaryDir root;
    QStringList saves;
    std::shared_ptr<TMemorySettingsStore> store = std::make_shared<TMemorySettingsStore>();
    TProgramOptions options;
    QTimer answering;
    QStringList dialogs;
    // Notes a dialog its own way; false leaves it to be noted by its texts.
    std::function<bool(QDialog&)> noted;
};
