#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/SplashWindow.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include "GuiFixture.h"

#include <QPushButton>
#include <QTemporaryDir>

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
    const int collapsed = dialog.height();
    dialog.btnDetailsClick();
    SaveScreenshot(&dialog, "error-dialog-expanded");
    dialog.btnDetailsClick();
    EXPECT_EQ(dialog.height(), collapsed);
    dialog.hide();
    FreeProgramModule();
}

} // namespace
