/*
 * Loads the password rules from a server reply and tests a candidate password against them.
 * LoadFromXml of the policy reads its own flags and numbers, then lets each of the two rule sets
 * load itself from its child element. CheckPassword picks one set, counts the password's
 * characters by class and, on refusal, builds the text shown to the user. A policy that was never
 * loaded has PwdUsed false and accepts every password.
 */
#include "hxclient/objects/HxPasswordPolicy.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace {

// The two %d take the minimum and then the maximum length, so both languages must keep that order.
// Lines are separated by \r alone, as in the text added later.
const TLanguageStrings kRuleLengths = {
    u"Le mot de passe doit respecter les règles suivantes:\r\r- une longueur d'au moins %d caractères\r"
    u"- une longueur d'au plus %d caractères",
    u"The password must follow the following rules:\r\r- a minimum length of %d characters\r"
    u"- a maximum length of %d characters"};
const TLanguageStrings kRuleLower = {u"- au moins un caractère en minuscule", u"- at least one lower case character"};
const TLanguageStrings kRuleUpper = {u"- au moins un caractère en majuscule", u"- at least one upper case character"};
const TLanguageStrings kRuleDigit = {u"- au moins un chiffre", u"- at least one digit"};
const TLanguageStrings kRuleSymbol = {u"- au moins un symbole", u"- at least one symbol character"};
const TLanguageStrings kRuleSets = {u"Caractères parmis l'ensemble: %s\rSymboles parmis l'ensemble: %s",
                                    u"Character set: %s\rSymbol set: %s"};

// Only these ten characters count as digits; digits of other scripts do not.
const QString kDigits = QStringLiteral("0123456789");

// The policy's numbers and flags are read leniently: a value that is missing
// or no integer gives the field's default, and the policy keeps every other
// rule the server sent (a refusal of the whole policy would mean no check).
std::int32_t ReadInt(const THxXmlNode& node, QStringView name, std::int32_t defaultValue)
{
    return ChildInt(node, name, defaultValue);
}

bool ReadFlag(const THxXmlNode& node, QStringView name)
{
    return ChildBool(node, name, false);
}

} // namespace

QString THxPwdConstraints::DefaultLowerChars()
{
    return QStringLiteral("abcdefghijklmnopqrstuvwxyz");
}

QString THxPwdConstraints::DefaultUpperChars()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QString THxPwdConstraints::DefaultSymbols()
{
    return QStringLiteral("!;#@-+,'=_()[]\"&");
}

void THxPwdConstraints::LoadFromXml(const THxXmlNode& node)
{
    // Starts from the member defaults, which is what keeps the default letters when PwdChars is
    // missing or empty.
    THxPwdConstraints read;
    read.MinLength = ReadInt(node, u"PwdLenMin", 8);
    read.MaxLength = ReadInt(node, u"PwdLenMax", 16);
    read.MinLower = ReadInt(node, u"PwdMinusCount", 1);
    read.MinUpper = ReadInt(node, u"PwdMajusCount", 1);
    read.MinDigits = ReadInt(node, u"PwdNumCount", 1);
    read.MinSymbols = ReadInt(node, u"PwdSymbolCount", 1);
    const QString chars = ChildText(node, u"PwdChars");
    // One list gives both letter classes: "abC" becomes "abc" for lower case and "ABC" for upper
    // case.
    if (!chars.isEmpty()) {
        read.LowerChars = chars.toLower();
        read.UpperChars = chars.toUpper();
    }
    read.Symbols = ChildText(node, u"PwdSymbols", DefaultSymbols());
    *this = read;
}

void THxPasswordPolicy::LoadFromXml(const THxXmlNode& node)
{
    // Everything is read into a local policy, because the required children below can raise after
    // the flags have been read; the final assignment is the only change to this object.
    THxPasswordPolicy read;
    read.PwdUsed = ReadFlag(node, u"PwdUsed");
    read.EnableLifeTime = ReadFlag(node, u"EnableLifeTime");
    read.LifeTimeMinDays = ReadInt(node, u"LifeTimeMinDays", 0);
    read.LifeTimeMaxDays = ReadInt(node, u"LifeTimeMaxDays", 0);
    read.EnablePreviousPasswordsChecks = ReadFlag(node, u"EnablePreviousPasswordsChecks");
    read.PreviousPasswordsChecksCount = ReadInt(node, u"PreviousPasswordsChecksCount", 0);
    read.UserConstraints.LoadFromXml(ReadRequiredChild(node, u"PwdChecker"));
    read.AdminConstraints.LoadFromXml(ReadRequiredChild(node, u"PwdCheckerAdmin"));
    *this = read;
}

bool THxPasswordPolicy::CheckPassword(const QString& password, int privilege, QString& message) const
{
    // `message` is left untouched whenever the result is true, so callers should read it only
    // after a false.
    if (!PwdUsed)
        return true;
    const THxPwdConstraints& rules = privilege == 1 ? AdminConstraints : UserConstraints;
    int lower = 0;
    int upper = 0;
    int digits = 0;
    int symbols = 0;
    for (const QChar c : password) {
        // The first matching class wins, so a character found in several sets counts once, for the
        // earliest of lower, upper, digit and symbol. Changing the order of these tests changes
        // the counts for overlapping sets.
        if (rules.LowerChars.contains(c))
            ++lower;
        else if (rules.UpperChars.contains(c))
            ++upper;
        else if (kDigits.contains(c))
            ++digits;
        else if (rules.Symbols.contains(c))
            ++symbols;
    }
    const qsizetype length = password.size();
    // The length includes characters of no class. With the default rules "Abcdef1!" passes: 8
    // units, 5 lower, 1 upper, 1 digit, 1 symbol. "Abcdefg1" has the length but no symbol and is
    // refused.
    if (length >= rules.MinLength && length <= rules.MaxLength && lower >= rules.MinLower &&
        upper >= rules.MinUpper && digits >= rules.MinDigits && symbols >= rules.MinSymbols)
        return true;

    // Every rule of the set, not only the broken ones, so that the user can
    // fix the password in one go.
    QString text = LangTextFmt(kRuleLengths, rules.MinLength, rules.MaxLength);
    // Pairs each minimum with its line of text; the order here is the order the user reads. The
    // references are valid because the texts are constants of this file.
    const struct {
        std::int32_t Minimum;
        const TLanguageStrings& Line;
    } classes[] = {{rules.MinLower, kRuleLower},
                   {rules.MinUpper, kRuleUpper},
                   {rules.MinDigits, kRuleDigit},
                   {rules.MinSymbols, kRuleSymbol}};
    for (const auto& c : classes) {
        // A class with minimum 0 demands nothing and gets no line.
        if (c.Minimum > 0)
            text += QLatin1Char('\r') + LangText(c.Line);
    }
    text += QStringLiteral("\r\r") + LangTextFmt(kRuleSets, rules.LowerChars, rules.Symbols);
    message = text;
    return false;
}
