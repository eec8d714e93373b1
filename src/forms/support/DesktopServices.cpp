#include "forms/support/DesktopServices.h"

#include "common/base/ServiceSlot.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/ApplicationModule.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A launcher that fails after it started (it looked for a program a while,
// or the program it ran failed) is told when it ends, however late.
void TellLateFailure(const TShellOpenResult& failure)
{
    // Told from the event loop, where nothing may escape.
    RunGuarded(nullptr, [&] {
        ApplicationLog(1, failure.Reason);
        ErrorBox(failure.Reason);
    });
}

class TDesktopShell : public IShellOpenService {
public:
    bool Open(const QUrl& url, QWidget*) override
    {
        // Without the desktop's launcher, Qt's own ways (a browser named by
        // the environment) are all there is.
        const QString launcher = DesktopDocumentLauncher();
        if (launcher.isEmpty())
            return QDesktopServices::openUrl(url);
        return OpenAddressWith(launcher, url, TellLateFailure).Opened();
    }
    TShellOpenResult OpenDocument(const QString& path, QWidget*) override
    {
        return OpenDocumentWithDesktop(path, TellLateFailure);
    }
};

class TDesktopFileDialog : public IFileDialogService {
public:
    QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter) override
    {
        const QString chosen =
            QFileDialog::getOpenFileName(parent, QString(), folder.isEmpty() ? StartFolder() : folder, filter);
        Remember(chosen);
        return chosen;
    }
    QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                             const QString& suffix) override
    {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        // Without a proposal the dialog only opens in the folder: selecting
        // the folder itself would fill the name with the folder's own name.
        if (proposed.isEmpty())
            dialog.setDirectory(StartFolder());
        else
            dialog.selectFile(SaveDialogStartFile(proposed, StartFolder()));
        const QString chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                                   ? dialog.selectedFiles().first()
                                   : QString();
        Remember(chosen);
        return chosen;
    }

private:
    // A folder removed since it was chosen (a medium taken out) would leave
    // the dialog in the folder the program was started from.
    QString StartFolder() const
    {
        return m_lastFolder.isEmpty() || !QFileInfo(m_lastFolder).isDir() ? UserDocumentsFolder() : m_lastFolder;
    }
    void Remember(const QString& chosen)
    {
        if (!chosen.isEmpty())
            m_lastFolder = QFileInfo(chosen).absolutePath();
    }

    // Where the user last chose a file in this run; the dialogs of one
    // program share it, as the desktop's own dialogs do.
    QString m_lastFolder;
};

TServiceSlot<IShellOpenService>& ShellSlot()
{
    static TServiceSlot<IShellOpenService> slot(std::make_shared<TDesktopShell>());
    return slot;
}

TServiceSlot<IFileDialogService>& FileDialogSlot()
{
    static TServiceSlot<IFileDialogService> slot(std::make_shared<TDesktopFileDialog>());
    return slot;
}

std::shared_ptr<IShellOpenService> Shell() { return ShellSlot().Get(); }
std::shared_ptr<IFileDialogService> FileDialog() { return FileDialogSlot().Get(); }

} // namespace

TShellOpenResult IShellOpenService::OpenDocument(const QString& path, QWidget* parent)
{
    if (Open(QUrl::fromLocalFile(path), parent))
        return {};
    return {kShellNoAssociation, QString()};
}

void SetShellOpenService(std::shared_ptr<IShellOpenService> service)
{
    ShellSlot().Set(std::move(service));
}

void SetFileDialogService(std::shared_ptr<IFileDialogService> service)
{
    FileDialogSlot().Set(std::move(service));
}

bool ShellOpen(const QUrl& url, QWidget* parent)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    return Shell()->Open(url, parent);
}

TShellOpenResult ShellOpenDocument(const QString& path, QWidget* parent)
{
    const TShellOpenResult checked = CheckDocumentToOpen(path);
    return checked.Opened() ? Shell()->OpenDocument(path, parent) : checked;
}

QString UserDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString home = QDir::homePath();
    for (const QString& folder : {documents, downloads})
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && QDir(folder) != QDir(home))
            return folder;
    // The home folder itself holds the start-up files a file saved there
    // could replace: the documents folder is made, as the desktop makes it.
    if (!documents.isEmpty() && QDir(documents) != QDir(home) && QDir().mkpath(documents))
        return documents;
    return home;
}

QString SaveDialogStartFile(const QString& proposed, const QString& folder)
{
    // A proposal names a file, never its folder: a name made from a
    // document's or a server's text must not choose where the file goes.
    const QString name = QFileInfo(proposed).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return folder + u'/';
    return QDir(folder).filePath(name);
}

QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter)
{
    return FileDialog()->ChooseFileToOpen(parent, folder, filter);
}

QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                         const QString& suffix)
{
    return FileDialog()->ChooseFileToSave(parent, title, proposed, filter, suffix);
}
