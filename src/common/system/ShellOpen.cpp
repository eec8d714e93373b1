#include "common/system/ShellOpen.h"

#include "common/lang/LanguageManager.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const TLanguageStrings kFileNotFound{u"Le fichier \"%s\" n'existe pas.", u"The file \"%s\" does not exist."};
const TLanguageStrings kAccessDenied{u"Le fichier \"%s\" ne peut pas être lu.", u"The file \"%s\" cannot be read."};
const TLanguageStrings kNoLauncher{
    u"Aucun programme n'est installé pour ouvrir les documents (xdg-open, du paquet xdg-utils, est introuvable).",
    u"No program is installed to open documents (xdg-open, from the xdg-utils package, cannot be found)."};
const TLanguageStrings kLauncherFailed{u"Le programme \"%s\" n'a pas pu être lancé : %s",
                                       u"The program \"%s\" could not be started: %s"};

} // namespace

QString DesktopDocumentLauncher()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

TShellOpenResult CheckDocumentToOpen(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return TShellOpenResult{kShellFileNotFound, LangTextFmt(kFileNotFound, path)};
    if (!file.isReadable())
        return TShellOpenResult{kShellAccessDenied, LangTextFmt(kAccessDenied, path)};
    return TShellOpenResult{};
}

TShellOpenResult OpenDocumentWith(const QString& launcher, const QString& path)
{
    const TShellOpenResult checked = CheckDocumentToOpen(path);
    if (!checked.Opened())
        return checked;
    if (launcher.isEmpty())
        return TShellOpenResult{kShellNoAssociation, LangText(kNoLauncher)};
    QProcess process;
    process.setProgram(launcher);
    process.setArguments({QFileInfo(path).absoluteFilePath()});
    // The user's program outlives this process and writes where it likes,
    // never into a pipe of ours.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return TShellOpenResult{kShellNoAssociation, LangTextFmt(kLauncherFailed, launcher, process.errorString())};
    return TShellOpenResult{};
}

TShellOpenResult OpenDocumentWithDesktop(const QString& path)
{
    return OpenDocumentWith(DesktopDocumentLauncher(), path);
}
