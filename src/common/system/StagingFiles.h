#pragma once
// A save writes a private copy of the file beside it and renames the copy over
// the file at the end. A save cut short (the program killed midway, the
// machine stopped) leaves its copy behind, with whatever the file held (a
// profile keeps the scrambled certificate password), so the next save and the
// next start-up remove such leftovers.
//
// Savers and cleaners of one folder hold the folder's lock, which every
// process of the user shares, so that no process removes a copy that another
// one is still writing.

#include <QRegularExpression>
#include <QString>

class TStagingFolder {
public:
    // Opens the folder and waits a short while for its lock. A link in the
    // folder's place is followed only with `followLink`.
    TStagingFolder(const QString& folder, bool followLink);
    ~TStagingFolder();
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;

    // The folder is the user's own and its lock is held.
    bool Locked() const { return m_locked; }

    // Removes the user's own regular files whose whole name matches `pattern`;
    // links, folders and other users' files stay. Nothing without the lock.
    // Returns how many were removed.
    int RemoveLeftovers(const QRegularExpression& pattern) const;

    // The six random letters or digits that make a staging name unique.
    static QString UniquePart();
    // The leftovers of WritePrivateFileAtomically on `fileName`: "settings.json.AbCdEf".
    static QRegularExpression ReplacementsOf(const QString& fileName);

private:
    int m_fd = -1;
    bool m_locked = false;
};
