#include "forms/support/DesktopServices.h"

#include "common/base/ServiceSlot.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace {

class TDesktopShell : public IShellOpenService {
public:
    bool Open(const QUrl& url, QWidget*) override { return QDesktopServices::openUrl(url); }
    TShellOpenResult OpenDocument(const QString& path, QWidget*) override { return OpenDocumentWithDesktop(path); }
};

class TDesktopFileDialog : public IFileDialogService {
public:
    QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    }
    QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                             const QString& suffix) override
    {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    }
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

QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter)
{
    return FileDialog()->ChooseFileToOpen(parent, folder, filter);
}

QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                         const QString& suffix)
{
    return FileDialog()->ChooseFileToSave(parent, title, proposed, filter, suffix);
}
