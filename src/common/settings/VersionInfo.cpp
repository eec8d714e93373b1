/*
 * Keeps one optional version for the whole process and builds the display texts from it. The
 * setter and the getter share a mutex, and the text functions work on the getter's copy, so they
 * format without holding the lock. Until a version is set, the texts say it is unknown.
 */
#include "common/settings/VersionInfo.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr TLanguageStrings sVersion{u"Version", u"Version"};
constexpr TLanguageStrings sUnknownVersion{u"Version inconnue", u"Unknown version"};
constexpr TLanguageStrings sModifiedVersion{u"Version %s modifiée", u"Modified %s version"};

// A local static is made on first use, so the lock exists even for a caller that runs during
// static initialisation.
QMutex& VersionLock()
{
    static QMutex lock;
    return lock;
}

std::optional<TVersionInfo>& StoredVersion()
{
    static std::optional<TVersionInfo> info;
    return info;
}

} // namespace

void SetProgramVersionInfo(std::optional<TVersionInfo> info)
{
    QMutexLocker locker(&VersionLock());
    StoredVersion() = std::move(info);
}

std::optional<TVersionInfo> ProgramVersionInfo()
{
    QMutexLocker locker(&VersionLock());
    return StoredVersion();
}

namespace {

QString NumbersOf(const TVersionInfo& info)
{
    return Format("%d.%d.%db%d", info.Major, info.Minor, info.Release, info.Build);
}

} // namespace

QString GetVersionText(bool withPrefix)
{
    const auto info = ProgramVersionInfo();
    if (!info)
        return LangText(sUnknownVersion);
    const QString text = NumbersOf(*info);
    if (!withPrefix)
        return text;
    return LangText(sVersion) + u' ' + text;
}

QString GetVersionLabel(bool& modified)
{
    const auto info = ProgramVersionInfo();
    if (!info) {
        modified = true;
        return LangText(sUnknownVersion);
    }
    // The search is case-sensitive, and an empty description counts as modified.
    modified = info->FileDescription.isEmpty() || info->FileDescription.contains(QStringLiteral("Modified"));
    // The product's year with the build, which the log's version text ends
    // with too: a user quoting the about box names the build the log came from.
    const QString label = Format("%d (build %d)", 2018, info->Build);
    // With build 6478 the label is "2018 (build 6478)", giving "Modified 2018 (build 6478)
    // version" in English, or "Version 2018 (build 6478)" when unmodified.
    if (modified)
        return LangTextFmt(sModifiedVersion, label);
    return LangText(sVersion) + u' ' + label;
}
