#pragma once
// A questionnaire file opened as the desktop opens one (the program run given
// the file, in folders of its own), and its viewer's cells as the view shows
// them, for tests that click, key or look at them as a user does.

#include "common/settings/MemorySettingsStore.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "program/ProgramRun.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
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
        // Every dialog the run opens on its own (an error, a box) is noted by
        // its texts as they read, the lines a box wrapped them in joined,
        // unless `noted` took it, and closed, unless `noted` answered it
        // itself.
        answering.setInterval(20);
        QObject::connect(&answering, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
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

    QTemporaryDir root;
    std::shared_ptr<TMemorySettingsStore> store = std::make_shared<TMemorySettingsStore>();
    TProgramOptions options;
    QTimer answering;
    QStringList dialogs;
    // Notes a dialog its own way; false leaves it to be noted by its texts.
    std::function<bool(QDialog&)> noted;
};
