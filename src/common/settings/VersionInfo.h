#pragma once
// The program's version, as the executable declares it at start-up, and the
// version texts made from it.

#include <QString>

#include <optional>

struct TVersionInfo {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    // The file description; empty means the entry cannot be read.
    QString FileDescription;
};

// The program declares its version once, before the settings module is made;
// std::nullopt means it cannot be read.
void SetProgramVersionInfo(std::optional<TVersionInfo> info);
std::optional<TVersionInfo> ProgramVersionInfo();

// "3.97.0b6478", with the prefix "Version 3.97.0b6478" (in the current
// language); "Version inconnue" / "Unknown version" when the version is unknown.
QString GetVersionText(bool withPrefix);
// "Version 3.97.0b6478" or, for a modified build, "Version 3.97.0b6478 modifiée".
QString GetVersionLabel(bool& modified);
