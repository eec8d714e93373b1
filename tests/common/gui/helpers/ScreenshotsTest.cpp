/*
 * Shows the splash window, the error dialog and a message box one after another and saves a
 * picture of each. The program module is created first, on folders below a temporary directory and
 * with settings held in memory, and freed at the end. The pictures are saved without being
 * compared here; the checked result is the dialog's height.
 */
#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "common/gui/SplashWindow.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include "GuiFixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

class Screenshots : public GuiFixture {};

TEST_F(Screenshots, SplashAndErrorDialog)
{
    QTemporaryDir root;
    TPlatformFolders folders;
    folders.RuntimeDir = root.path();
    folders.ConfigHome = root.path() + "/config";
    CreateProgramModule(folders, std::make_shared<TMemorySettingsStore>());

    TSplashWindow splash(ProgramModule());
    splash.ShowSplash();
    SaveScreenshot(&splash, "splash");
    splash.hide();

    TfrmErrorWithLogDetails dialog;
    dialog.Prepare("Erreur lors de la communication avec HXServer.\rRéessayez ultérieurement.",
                   "ERR\t1000002\tEHxTcpError\rConnection reset by peer\r[12/12/2026 10:00:00]\tsecond line", QString());
    dialog.show();
    SaveScreenshot(&dialog, "error-dialog-collapsed");
    // Read after show() and before the first click. The details button toggles, so the second
    // click must bring back exactly this height.
    const int collapsed = dialog.height();
    dialog.btnDetailsClick();
    SaveScreenshot(&dialog, "error-dialog-expanded");
    dialog.btnDetailsClick();
    EXPECT_EQ(dialog.height(), collapsed);
    dialog.hide();

    // An error of kilobytes: cut on the screen, whole behind the details.
    QString formula = "Invalid formula: HXMS.SUM(";
    // Adds 'Site 0' to 'Site 2999', each with a comma; the closing reference follows the loop. The
    // text comes to roughly 44,000 characters.
    for (int i = 0; i < 3000; ++i)
        formula += QStringLiteral("'Site %1'!B3,").arg(i);
    formula += "'Site 3000'!B3)";
    TfrmErrorWithLogDetails longError;
    longError.Prepare(formula, "ERR\t1\tEInvalidFormula", QString());
    longError.show();
    SaveScreenshot(&longError, "error-dialog-long-collapsed");
    longError.btnDetailsClick();
    SaveScreenshot(&longError, "error-dialog-long-expanded");
    longError.hide();
    // The caller owns the box, hence the unique_ptr.
    std::unique_ptr<QMessageBox> box(TQtMessageBoxPresenter::CreateBox(formula, GetMessageBoxCaption(), 16));
    box->show();
    SaveScreenshot(box.get(), "message-box-long");
    box->hide();
    FreeProgramModule();
}

} // namespace
