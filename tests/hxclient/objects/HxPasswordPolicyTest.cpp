/*
 * Reads password policies from short XML texts and checks both the values stored and the verdicts
 * of CheckPassword. A policy holds one set of constraints for users and one for administrators,
 * and the privilege passed to CheckPassword selects between them. A refusal fills the message with
 * the full list of rules in the current language, while a pass leaves it alone. Bad input is
 * treated in two ways: a value that is no integer falls back to its default, but a missing rule
 * set raises an error and keeps the old policy.
 */
#include "hxclient/objects/HxPasswordPolicy.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

// The full text for the default constraints, compared as a whole. Lines end in a lone \r, and an
// empty line stands before the first rule and before the character set.
const char* const kEnglishRules =
    "The password must follow the following rules:\r\r- a minimum length of 8 characters\r"
    "- a maximum length of 16 characters\r- at least one lower case character\r- at least one upper case character\r"
    "- at least one digit\r- at least one symbol character\r\r"
    "Character set: abcdefghijklmnopqrstuvwxyz\rSymbol set: !;#@-+,'=_()[]\"&";
// The same rules in the same order as the English text. It is compared letter for letter, so the
// spelling here has to follow the program's text.
const char* const kFrenchRules =
    "Le mot de passe doit respecter les règles suivantes:\r\r- une longueur d'au moins 8 caractères\r"
    "- une longueur d'au plus 16 caractères\r- au moins un caractère en minuscule\r"
    "- au moins un caractère en majuscule\r- au moins un chiffre\r- au moins un symbole\r\r"
    "Caractères parmis l'ensemble: abcdefghijklmnopqrstuvwxyz\rSymboles parmis l'ensemble: !;#@-+,'=_()[]\"&";

// An error from LoadFromXml passes straight through, so the XML given here needs both PwdChecker
// and PwdCheckerAdmin, even if they are empty.
THxPasswordPolicy PolicyFrom(const char* xml)
{
    THxPasswordPolicy policy;
    policy.LoadFromXml(Parse(xml)->DocumentElement());
    return policy;
}

// Rules in use, every value at its default.
const char* const kDefaults = "<P><PwdUsed>1</PwdUsed><PwdChecker/><PwdCheckerAdmin/></P>";

// The tests expect English messages without choosing that language themselves, so they belong on
// this fixture and not in a plain TEST.
class PasswordPolicy : public EnglishTexts {};

TEST_F(PasswordPolicy, ReadsEveryValueAndDefaultsTheMissingOnes)
{
    // The six user numbers all differ from the defaults, so a value that was ignored would show.
    // The upper-case count of 0 checks that a zero that was sent is kept and not replaced by the
    // default of 1.
    const THxPasswordPolicy p = PolicyFrom(
        "<P><PwdUsed>1</PwdUsed><EnableLifeTime>1</EnableLifeTime><LifeTimeMinDays>2</LifeTimeMinDays>"
        "<LifeTimeMaxDays>90</LifeTimeMaxDays><EnablePreviousPasswordsChecks>1</EnablePreviousPasswordsChecks>"
        "<PreviousPasswordsChecksCount>5</PreviousPasswordsChecksCount>"
        "<PwdChecker><PwdLenMin>6</PwdLenMin><PwdLenMax>20</PwdLenMax><PwdMinusCount>2</PwdMinusCount>"
        "<PwdMajusCount>0</PwdMajusCount><PwdNumCount>3</PwdNumCount><PwdSymbolCount>4</PwdSymbolCount>"
        "<PwdChars>xYz</PwdChars><PwdSymbols>$%</PwdSymbols></PwdChecker><PwdCheckerAdmin/></P>");
    EXPECT_TRUE(p.PwdUsed);
    EXPECT_TRUE(p.EnableLifeTime);
    EXPECT_EQ(p.LifeTimeMinDays, 2);
    EXPECT_EQ(p.LifeTimeMaxDays, 90);
    EXPECT_TRUE(p.EnablePreviousPasswordsChecks);
    EXPECT_EQ(p.PreviousPasswordsChecksCount, 5);
    const THxPwdConstraints& u = p.UserConstraints;
    EXPECT_EQ(QList<int>({u.MinLength, u.MaxLength, u.MinLower, u.MinUpper, u.MinDigits, u.MinSymbols}),
              QList<int>({6, 20, 2, 0, 3, 4}));
    // PwdChars gives one alphabet for both cases: "xYz" is folded to "xyz" for the lower-case
    // class and "XYZ" for the upper-case class.
    EXPECT_EQ(u.LowerChars, "xyz");
    EXPECT_EQ(u.UpperChars, "XYZ");
    EXPECT_EQ(u.Symbols, "$%");
    // The empty admin element takes the built-in defaults and borrows nothing from the user rules
    // read beside it.
    const THxPwdConstraints& a = p.AdminConstraints;
    EXPECT_EQ(QList<int>({a.MinLength, a.MaxLength, a.MinLower, a.MinUpper, a.MinDigits, a.MinSymbols}),
              QList<int>({8, 16, 1, 1, 1, 1}));
    EXPECT_EQ(a.LowerChars, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(a.UpperChars, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(a.Symbols, QString::fromUtf8("!;#@-+,'=_()[]\"&"));

    // The rule sets come in reverse order here, so they must be found by name and not by position.
    // An empty PwdChars counts like a missing one and gives the full alphabet, not an empty class.
    const THxPasswordPolicy none = PolicyFrom("<P><PwdCheckerAdmin/><PwdChecker><PwdChars/></PwdChecker></P>");
    EXPECT_FALSE(none.PwdUsed);
    EXPECT_FALSE(none.EnableLifeTime);
    EXPECT_EQ(none.LifeTimeMaxDays, 0);
    EXPECT_EQ(none.UserConstraints.LowerChars, "abcdefghijklmnopqrstuvwxyz");
}

TEST_F(PasswordPolicy, CheckPasswordTable)
{
    // Users need 8 characters and administrators 12, so the eight-character "aB3#bcde" tells which
    // set was applied: it passes as a user and fails as an administrator.
    const char* const adminLonger =
        "<P><PwdUsed>1</PwdUsed><PwdChecker/><PwdCheckerAdmin><PwdLenMin>12</PwdLenMin></PwdCheckerAdmin></P>";
    const char* const sixLetters =
        "<P><PwdUsed>1</PwdUsed><PwdChecker><PwdChars>abcdef</PwdChars></PwdChecker><PwdCheckerAdmin/></P>";
    struct Row {
        const char* what;
        const char* policy;
        // Where a hex escape is followed by a letter that is also a hex digit, the literal is
        // split in two; otherwise \xA9 and the "B3" after it would be read as one escape.
        const char* password; // UTF-8
        // Value 1 selects the admin rules; 0 and 2 get the user rules.
        int privilege;
        bool passes;
    };
    // Passwords sit right at the limits. "aB3#bcde" has 8 units and one or more of each class.
    // "aB3#bc" plus a surrogate pair is 6 + 2 = 8 and passes, while 15 characters plus a pair make
    // 17 and fail against the maximum of 16. With the letters abcdef, the G in "aG1#bbbb" belongs
    // to no class, so the upper-case minimum is not met.
    const Row rows[] = {
        {"rules not in use, empty password", "<P><PwdUsed>0</PwdUsed><PwdChecker/><PwdCheckerAdmin/></P>", "", 0, true},
        {"rules not in use, anything", "<P><PwdChecker/><PwdCheckerAdmin/></P>", "x", 1, true},
        {"one of each class and four lower", kDefaults, "aB3#bcde", 0, true},
        {"the same without the symbol", kDefaults, "aB3bcdef", 0, false},
        {"seven characters", kDefaults, "aB3#bcd", 0, false},
        {"sixteen characters", kDefaults, "aB3#bcdefghijklm", 0, true},
        {"seventeen characters", kDefaults, "aB3#bcdefghijklmn", 0, false},
        {"an accented letter is in no class but not refused", kDefaults, "aB3#bcd\xC3\xA9", 0, true},
        {"an accented letter is no lower-case letter", kDefaults, "\xC3\xA9" "B3#EFGH", 0, false},
        {"lengths count UTF-16 units: 6 + a surrogate pair", kDefaults, "aB3#bc\xF0\x9F\x98\x80", 0, true},
        {"a surrogate pair makes seventeen units", kDefaults, "aB3#bcdefghijkl\xF0\x9F\x98\x80", 0, false},
        {"letters from PwdChars: A counts as upper", sixLetters, "aA1#bbbb", 0, true},
        {"letters from PwdChars: G is in no class", sixLetters, "aG1#bbbb", 0, false},
        {"letters from PwdChars: x is no lower-case letter", sixLetters, "xA1#xxxx", 0, false},
        {"administrator gets the admin rules", adminLonger, "aB3#bcde", 1, false},
        {"administrator passes the admin rules", adminLonger, "aB3#bcdefghi", 1, true},
        {"developer gets the user rules", adminLonger, "aB3#bcde", 2, true},
        {"no privilege gets the user rules", adminLonger, "aB3#bcde", 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const THxPasswordPolicy policy = PolicyFrom(r.policy);
        // The preset text shows that a password that passes leaves the caller's message as it was.
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(policy.CheckPassword(QString::fromUtf8(r.password), r.privilege, message), r.passes);
        if (r.passes)
            EXPECT_EQ(message, "untouched");
        else
            EXPECT_TRUE(message.startsWith("The password must follow the following rules:")) << qPrintable(message);
    }
}

TEST_F(PasswordPolicy, MessageListsEveryRuleWordForWordInBothLanguages)
{
    const THxPasswordPolicy policy = PolicyFrom(kDefaults);
    QString message;
    // Only the symbol is missing from this password, yet the message must list the complete set of
    // rules and not just the broken one.
    EXPECT_FALSE(policy.CheckPassword(QStringLiteral("aB3bcdef"), 0, message));
    EXPECT_EQ(message, QString::fromUtf8(kEnglishRules));

    // The policy is not read again, so the text has to be built in the current language at each
    // check. The second message must also replace the first, not be added to it.
    Languages()->SetLanguage(lgFrench);
    EXPECT_FALSE(policy.CheckPassword(QStringLiteral("aB3bcdef"), 0, message));
    EXPECT_EQ(message, QString::fromUtf8(kFrenchRules));
}

TEST_F(PasswordPolicy, MessageLeavesOutTheClassesWithoutMinimumAndSaysAtLeastOne)
{
    // Classes with a minimum of 0 get no line, and the minimum of 3 upper-case letters is still
    // worded "at least one". The %s and %d in the sets must come out unchanged, which fails if the
    // sets are used as a format string.
    const THxPasswordPolicy policy = PolicyFrom(
        "<P><PwdUsed>1</PwdUsed><PwdChecker><PwdLenMin>4</PwdLenMin><PwdLenMax>5</PwdLenMax>"
        "<PwdMinusCount>0</PwdMinusCount><PwdMajusCount>3</PwdMajusCount><PwdNumCount>0</PwdNumCount>"
        "<PwdSymbolCount>0</PwdSymbolCount><PwdChars>ab%s</PwdChars><PwdSymbols>%d</PwdSymbols></PwdChecker>"
        "<PwdCheckerAdmin/></P>");
    QString message;
    // Four characters satisfy the length of 4 to 5, but A and B are just two of the three
    // upper-case letters required.
    EXPECT_FALSE(policy.CheckPassword(QStringLiteral("ABcd"), 0, message));
    EXPECT_EQ(message, QString::fromUtf8("The password must follow the following rules:\r\r"
                                         "- a minimum length of 4 characters\r- a maximum length of 5 characters\r"
                                         "- at least one upper case character\r\r"
                                         "Character set: ab%s\rSymbol set: %d"));
    // The s in PwdChars makes S an upper-case letter, so A, B and S reach the minimum of three.
    EXPECT_TRUE(policy.CheckPassword(QStringLiteral("ABSd"), 0, message));
}

TEST_F(PasswordPolicy, AMissingRuleSetRaisesNamingTheElementAndKeepsThePolicy)
{
    struct Row {
        const char* what;
        const char* xml;
        const char* error;
    };
    // The second row sends no PwdUsed. If fields were stored before the missing rule set was
    // noticed, the flag would drop from true to false.
    const Row rows[] = {
        {"no user rules", "<P><PwdUsed>1</PwdUsed><PwdCheckerAdmin/></P>", "P: required PwdChecker is missing"},
        {"no admin rules", "<P><PwdChecker/></P>", "P: required PwdCheckerAdmin is missing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The target starts with a good policy, so the checks after the catch can tell an
        // untouched object from a half-read one.
        THxPasswordPolicy policy = PolicyFrom(kDefaults);
        try {
            policy.LoadFromXml(Parse(r.xml)->DocumentElement());
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.error));
        }
        EXPECT_TRUE(policy.PwdUsed);
        EXPECT_EQ(policy.UserConstraints.MinLength, 8);
        EXPECT_EQ(policy.AdminConstraints.MinDigits, 1);
    }
}

// A value that is no integer takes its field's default; every other rule of
// the policy is read as sent, so the client still checks what it can.
TEST_F(PasswordPolicy, AValueThatIsNoIntegerTakesItsDefaultAndTheOtherRulesHold)
{
    // Both counts differ from the default of 1, so they show that the values next to a bad one are
    // still read.
    const char* const kRules = "<PwdMinusCount>2</PwdMinusCount><PwdNumCount>3</PwdNumCount>";
    struct Row {
        const char* what;
        const char* field; // the bad value's element, in the user rules
        const char* value;
        // A plain function pointer is enough because the lambdas in the rows capture nothing.
        int (*read)(const THxPasswordPolicy&);
        int expected;
    };
    // Each value would mislead a lax parser: "3x" could pass as 3, "1e3" as 1000, and 4294967296,
    // which is 2^32, would wrap to 0 in 32 bits. The expected result is the field's default
    // instead.
    const Row rows[] = {
        {"length in words", "PwdLenMin", "eight", [](const THxPasswordPolicy& p) { return p.UserConstraints.MinLength; }, 8},
        {"length in exponent form", "PwdLenMax", "1e3",
         [](const THxPasswordPolicy& p) { return p.UserConstraints.MaxLength; }, 16},
        {"count beyond a 32-bit integer", "PwdSymbolCount", "4294967296",
         [](const THxPasswordPolicy& p) { return p.UserConstraints.MinSymbols; }, 1},
        {"count with a trailing letter", "PwdMajusCount", "3x",
         [](const THxPasswordPolicy& p) { return p.UserConstraints.MinUpper; }, 1},
        {"a lone sign", "PwdLenMin", "-", [](const THxPasswordPolicy& p) { return p.UserConstraints.MinLength; }, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // %2 appears twice, as opening and closing tag. The three arguments are replaced in a
        // single pass, so a percent sign inside a value would not be expanded again.
        const QString xml = QStringLiteral("<P><PwdUsed>1</PwdUsed><LifeTimeMaxDays>30</LifeTimeMaxDays><PwdChecker>%1"
                                           "<%2>%3</%2></PwdChecker><PwdCheckerAdmin><PwdLenMin>12</PwdLenMin>"
                                           "</PwdCheckerAdmin></P>")
                                .arg(QLatin1String(kRules), QLatin1String(r.field), QLatin1String(r.value));
        THxPasswordPolicy policy;
        policy.LoadFromXml(Parse(xml.toUtf8().constData())->DocumentElement());
        EXPECT_EQ(r.read(policy), r.expected);
        EXPECT_TRUE(policy.PwdUsed);
        EXPECT_EQ(policy.LifeTimeMaxDays, 30);
        EXPECT_EQ(policy.UserConstraints.MinLower, 2);
        EXPECT_EQ(policy.UserConstraints.MinDigits, 3);
        EXPECT_EQ(policy.AdminConstraints.MinLength, 12);
        QString message;
        // Nine units with six lower-case letters, one upper-case letter and one symbol meet the
        // other rules in every row, so the refusal comes from the single digit where three are
        // required.
        EXPECT_FALSE(policy.CheckPassword(QStringLiteral("Abcdefg#1"), 0, message)) << "three digits asked";
    }

    // Flags and the policy's own numbers behave alike.
    const THxPasswordPolicy p = PolicyFrom(
        "<P><PwdUsed>yes</PwdUsed><EnableLifeTime>1</EnableLifeTime><LifeTimeMinDays>two</LifeTimeMinDays>"
        "<LifeTimeMaxDays>99999999999</LifeTimeMaxDays><PreviousPasswordsChecksCount>4</PreviousPasswordsChecksCount>"
        "<PwdChecker/><PwdCheckerAdmin/></P>");
    // "yes" is no integer, so the flag takes its default, false, and is not read as a yes.
    EXPECT_FALSE(p.PwdUsed);
    EXPECT_TRUE(p.EnableLifeTime);
    EXPECT_EQ(p.LifeTimeMinDays, 0);
    // 99999999999 does not fit in 32 bits and becomes 0, neither clamped nor wrapped.
    EXPECT_EQ(p.LifeTimeMaxDays, 0);
    EXPECT_EQ(p.PreviousPasswordsChecksCount, 4);
}

} // namespace
