#pragma once
// The server's password policy: lifetime and reuse checks (enforced by the
// server) and the character rules that the client checks before it sends a
// new password, so that the user sees every rule at once instead of a bare
// refusal.
//
// XML read: children PwdUsed, EnableLifeTime, LifeTimeMinDays,
// LifeTimeMaxDays, EnablePreviousPasswordsChecks, PreviousPasswordsChecksCount
// and the two rule sets PwdChecker (every user) and PwdCheckerAdmin
// (administrators), both required. A rule set reads PwdLenMin, PwdLenMax,
// PwdMinusCount, PwdMajusCount, PwdNumCount, PwdSymbolCount, PwdChars and
// PwdSymbols, each with its default.

#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>

class THxPwdConstraints {
public:
    // Lengths count UTF-16 units, both bounds inclusive.
    std::int32_t MinLength = 8;
    std::int32_t MaxLength = 16;
    std::int32_t MinLower = 1;
    std::int32_t MinUpper = 1;
    std::int32_t MinDigits = 1;
    std::int32_t MinSymbols = 1;
    QString LowerChars = DefaultLowerChars();
    QString UpperChars = DefaultUpperChars();
    QString Symbols = DefaultSymbols();

    // Missing children, and numbers that are not 32-bit integers, take their
    // defaults; the other rules are kept as read.
    void LoadFromXml(const THxXmlNode& node);

    static QString DefaultLowerChars();
    static QString DefaultUpperChars();
    static QString DefaultSymbols();
};

class THxPasswordPolicy {
public:
    bool PwdUsed = false;
    bool EnableLifeTime = false;
    std::int32_t LifeTimeMinDays = 0;
    std::int32_t LifeTimeMaxDays = 0;
    bool EnablePreviousPasswordsChecks = false;
    std::int32_t PreviousPasswordsChecksCount = 0;
    THxPwdConstraints UserConstraints;
    THxPwdConstraints AdminConstraints;

    // Raises for a missing rule set (naming the element); the policy is then
    // left as it was. A flag or a number that is not an integer takes its
    // default (false, 0) and the policy keeps the rest of what was sent.
    void LoadFromXml(const THxXmlNode& node);

    // True when the rules are not in use or the password keeps them. Otherwise
    // false, with `message` listing every rule of the set that applies (the
    // administrators' for privilege 1, the users' for any other). A character
    // in none of the sets counts for no class but is not refused.
    bool CheckPassword(const QString& password, int privilege, QString& message) const;
};
