#include "common/base/HxException.h"
#include "common/gui/DeferredToolBarIcons.h"
#include "common/gui/HxApplication.h"
#include "common/settings/VersionInfo.h"
#include "program/ProgramRun.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Before the application object, which may already write caches.
    SurviveFileSizeLimit();
    THxApplication app(argc, argv);
    DeferToolBarExtensionIcons(app);
    SetProgramVersionInfo(TVersionInfo{HX_VERSION_MAJOR, HX_VERSION_MINOR, HX_VERSION_RELEASE, HX_VERSION_BUILD,
                                       QStringLiteral("Hexwell HXClient")});
    // A start-up that fails has finalized what it had initialized by now.
    try {
        TProgramOptions options = ProgramOptionsFromEnvironment();
        options.Document = DocumentArgument(QCoreApplication::arguments());
        options.CommandLine = QCoreApplication::arguments();
        return RunProgram(app, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
