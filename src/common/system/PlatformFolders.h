#pragma once
// The folders the program works in, from the XDG conventions. Every root is a
// plain field so that tests can point the program at folders of their own.

#include <QString>

struct TPlatformFolders {
    // The user's configuration root ($XDG_CONFIG_HOME, else ~/.config).
    QString ConfigHome;
    // The user's data root ($XDG_DATA_HOME, else ~/.local/share): serves both
    // the roaming and the local application data.
    QString DataHome;
    // The machine-wide configuration root, read only (/etc/xdg).
    QString MachineConfigDir;
    // The machine-wide data root (/var/lib).
    QString CommonDataDir;
    // $XDG_RUNTIME_DIR; empty when the session has none.
    QString RuntimeDir;
    // $TMPDIR, else /tmp.
    QString TempDir;

    static TPlatformFolders FromEnvironment();
};

// The private per-user temporary folder of the program: $XDG_RUNTIME_DIR/Ombrel,
// else $TMPDIR/Ombrel-<uid>. Not created here.
QString PrivateTempFolderPath(const TPlatformFolders& folders);

// Creates `path` (and any missing parent) when it does not exist, and makes sure
// it is a folder of the current user with mode 0700. A folder of another user
// or anything that is not a folder is refused, and so is a symbolic link unless
// `followLink` (for folders inside the user's own home, where only the user can
// have put one): false, with the reason in `error` when given.
bool EnsurePrivateFolder(const QString& path, QString* error = nullptr, bool followLink = false);
