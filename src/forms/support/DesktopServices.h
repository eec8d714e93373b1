#pragma once
// What the forms ask of the desktop: opening an address with the user's
// programs, and choosing a file to open. Each goes through a replaceable
// service so that tests stand in for the desktop and nothing else reaches it.

#include "common/system/ShellOpen.h"

#include <QString>

#include <memory>

class QUrl;
class QWidget;

class IShellOpenService {
public:
    virtual ~IShellOpenService() = default;
    virtual bool Open(const QUrl& url, QWidget* parent) = 0;
    // A local document with the user's program for its type, and why not.
    // By default through Open, which cannot tell why.
    virtual TShellOpenResult OpenDocument(const QString& path, QWidget* parent);
};

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    // An existing file chosen by the user, starting in `folder` (the last
    // folder of this run when empty, else the user's documents); empty when the user gave up. `filter` is in Qt's
    // "Name (*.a *.b);;Other (*)" form.
    virtual QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter) = 0;
    // A file to write, the name `proposed` offered first in the last folder
    // the user chose in this run, else the user's documents (a folder in
    // `proposed` is not followed); the dialog asks before an existing file
    // is replaced. Empty when the user gave up. `suffix` (no
    // dot) is added to a name typed without one.
    virtual QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& proposed,
                                     const QString& filter, const QString& suffix)
    {
        (void)parent, (void)title, (void)proposed, (void)filter, (void)suffix;
        return {};
    }
};

// Null restores the desktop's own.
void SetShellOpenService(std::shared_ptr<IShellOpenService> service);
void SetFileDialogService(std::shared_ptr<IFileDialogService> service);

// Opens web and mail addresses (http, https, mailto) only: an address from a
// label or a server must not start a program or open a local file. False when
// refused or when the desktop could not open it.
bool ShellOpen(const QUrl& url, QWidget* parent = nullptr);
// Opens a document the program itself wrote (an existing local file) with the
// user's program for its type. Callers pass only files they created.
TShellOpenResult ShellOpenDocument(const QString& path, QWidget* parent = nullptr);
// Where the file dialogs start before the user chose a folder: the user's
// documents folder, else the downloads folder, else the documents folder
// made for it; the home folder itself only when none can be had (and never
// the folder the program happened to be started from).
QString UserDocumentsFolder();
// The file a save dialog preselects: the last part of `proposed` inside
// `folder`, whatever folder `proposed` names; `folder` alone without a name.
QString SaveDialogStartFile(const QString& proposed, const QString& folder);
QString ChooseFileToOpen(QWidget* parent, const QString& folder, const QString& filter);
QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                         const QString& suffix);
