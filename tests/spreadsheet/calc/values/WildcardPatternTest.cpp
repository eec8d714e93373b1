// The wildcard matcher against the expression engine the patterns convert to:
// wherever the engine answers within its limits, the same first match (or
// none) on the same text, and the same whole-text answer with and without
// case; and an answer where the engine gives up.

#include "common/text/TextUtils.h"
#include "spreadsheet/calc/values/RegexMatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

// Texts reach the engine with each lone surrogate replaced by U+FFFD.
QString EngineReady(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool high = (c & 0xFC00) == 0xD800, low = (c & 0xFC00) == 0xDC00;
        if (high && i + 1 < text.size() && (text[i + 1].unicode() & 0xFC00) == 0xDC00) {
            ++i;
            continue;
        }
        if (high || low) text[i] = QChar(0xFFFD);
    }
    return text;
}

std::optional<qsizetype> EngineFind(const QString& pattern, const QString& text)
{
    const TRegexMatcher matcher(EngineReady(WildcardToRegEx(pattern, u'~')), false);
    qsizetype offset = 0;
    if (!matcher.Find(EngineReady(text), offset)) return std::nullopt;
    return offset;
}

// The whole text matched, as the criteria ask: anchored at both ends.
bool EngineMatches(const QString& pattern, const QString& text, bool ignoreCase)
{
    const TRegexMatcher matcher(EngineReady(u"^(?:"_qs + WildcardToRegEx(pattern, u'~') + u")\\z"_qs), ignoreCase);
    return matcher.Match(EngineReady(text));
}

std::optional<qsizetype> DirectFind(const QString& pattern, const QString& text)
{
    qsizetype offset = 0;
    if (!TWildcardPattern(pattern).Find(text, offset)) return std::nullopt;
    return offset;
}

const QString kPair = QString::fromUtf16(u"\U0001F600");
const QString kHigh = QString(QChar(0xD83D));
const QString kLow = QString(QChar(0xDE00));

TEST(WildcardPatternTest, FindsWhereTheEngineFinds)
{
    struct Case {
        QString pattern;
        QString text;
        std::optional<qsizetype> offset;
    };
    const std::vector<Case> cases = {
        // ASCII: one character, a run, none at all.
        {u"c-?x"_qs, u"item-123-abc-4x"_qs, 11},
        {u"c-?x"_qs, u"item-123-abc-44x"_qs, std::nullopt},
        {u"b?"_qs, u"abcbd"_qs, 1},
        {u"?"_qs, u"abc"_qs, 0},
        {u"*"_qs, u"abc"_qs, 0},
        {u"*c"_qs, u"abc"_qs, 0},
        {u"*d"_qs, u"abc"_qs, std::nullopt},
        {u"b*"_qs, u"abc"_qs, 1},
        {u"B*"_qs, u"abc"_qs, std::nullopt},
        {u"a*c"_qs, u"xxabxbc"_qs, 2},
        {u"b*b"_qs, u"abcab"_qs, 1},
        {u"ab?"_qs, u"abab"_qs, 0},
        {u"ab??"_qs, u"abab"_qs, 0},
        {u"ab???"_qs, u"abab"_qs, std::nullopt},
        {u"?b*?"_qs, u"abab"_qs, 0},
        {u"a.c*"_qs, u"abc a.c"_qs, 4},
        {u"$(+)/[\\]^{|}?"_qs, u"x$(+)/[\\]^{|}y"_qs, 1},
        {u"\n?"_qs, u"a\n\r"_qs, 1},
        // Accented and other letters compare as they are, case included.
        {u"d*"_qs, u"éabcd"_qs, 4},
        {u"é?"_qs, u"aÉbéc"_qs, 3},
        {u"?é"_qs, u"éé"_qs, 0},
        // A pair is one character for "?" and "*".
        {u"c*"_qs, kPair + u"abc"_qs, 4},
        {u"?a"_qs, kPair + u"a"_qs, 0},
        {u"??"_qs, kPair + u"a"_qs, 0},
        {u"???"_qs, kPair + u"a"_qs, std::nullopt},
        {u"a?b"_qs, u"a"_qs + kPair + u"b"_qs, 0},
        {u"a??b"_qs, u"a"_qs + kPair + u"b"_qs, std::nullopt},
        {kPair + u"?"_qs, u"x"_qs + kPair + kPair, 1},
        {u"?"_qs + kLow, kPair + kLow, 0},
        {u"?"_qs + kLow, u"a"_qs + kPair, std::nullopt},
        // A lone half reads as U+FFFD, in the text and in the pattern.
        {u"?y"_qs, kHigh + u"y"_qs, 0},
        {u"y*"_qs, kLow + u"y"_qs, 1},
        {kHigh + u"?"_qs, kLow + u"x"_qs, 0},
        {QString(QChar(0xFFFD)) + u"*"_qs, u"ab"_qs + kHigh, 2},
        {u"?"_qs + kHigh, kPair + kHigh + kHigh, 0},
        {kLow + u"?"_qs, u"a"_qs + kPair + kLow + u"b"_qs, 3},
        // "~" makes the next wildcard literal and is otherwise itself.
        {u"~*"_qs, u"a*b"_qs, 1},
        {u"~?"_qs, u"ab?"_qs, 2},
        {u"~~*"_qs, u"a~b~*"_qs, 3},
        {u"~a?"_qs, u"x~ab"_qs, 1},
        {u"a~"_qs + u"?*"_qs, u"ab a?b"_qs, 3},
        {u"*~*"_qs, u"abc"_qs, std::nullopt},
        {u"*~*"_qs, u"ab*"_qs, 0},
        {u"~?~*?"_qs, u"x?*?"_qs, 1},
        // Several runs: each found after the one before, the first where the match starts.
        {u"*a*b"_qs, u"xxaxxb"_qs, 0},
        {u"a*b*c"_qs, u"cbaxbyc"_qs, 2},
        {u"a*b*c"_qs, u"cbaxcyb"_qs, std::nullopt},
        {u"a?*?b"_qs, u"ab a12b"_qs, 0},
        {u"a?*?b"_qs, u"xxabb"_qs, std::nullopt},
        {u"a*~**b"_qs, u"a-b a-b"_qs, std::nullopt},
        {u"a*~**b"_qs, u"b a-b a*b"_qs, 2},
        {u"**a**"_qs, u"xya"_qs, 0},
        {u"?*?*?"_qs, u"ab"_qs, std::nullopt},
        {u"?*?*?"_qs, kPair + kPair + u"c"_qs, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " in " + c.text.toStdString());
        EXPECT_EQ(EngineFind(c.pattern, c.text), c.offset);
        EXPECT_EQ(DirectFind(c.pattern, c.text), c.offset);
    }
}

TEST(WildcardPatternTest, MatchesWholeTextsByTheCaseRule)
{
    struct Case {
        QString pattern;
        QString text;
        bool ignoreCase;
        bool matches;
    };
    const std::vector<Case> cases = {
        {u"a*"_qs, u"Apple"_qs, true, true},
        {u"a*"_qs, u"Apple"_qs, false, false},
        {u"A?PLE"_qs, u"apple"_qs, true, true},
        {u"*é"_qs, u"CAFÉ"_qs, true, true},
        {u"*é"_qs, u"CAFÉ"_qs, false, false},
        {u"straSSe"_qs, u"STRASSE"_qs, true, true},
        // Simple case folding: the Kelvin sign is a k, a final sigma a sigma.
        {u"?k"_qs, u"o\u212A"_qs, true, true},
        {u"*\u03C3"_qs, u"\u039F\u03C2"_qs, true, true},
        {u"*\U00010428"_qs, u"x\U00010400"_qs, true, true},
        {u"*\U00010428"_qs, u"x\U00010400"_qs, false, false},
        // The whole text: a match inside is not enough.
        {u"b?"_qs, u"abc"_qs, false, false},
        {u"*b"_qs, u"abc"_qs, false, false},
        {u"*b*"_qs, u"abc"_qs, false, true},
        {u"a*c"_qs, u"abc\n"_qs, false, false},
        {u"a*"_qs, u"ab\nc"_qs, false, true},
        {u"*"_qs, u""_qs, false, true},
        {u"?"_qs, u""_qs, false, false},
        {u"?*"_qs, kPair, false, true},
        {u"??"_qs, kPair, false, false},
        {u"a*b*a"_qs, u"aba"_qs, false, true},
        {u"a*b*a"_qs, u"ab"_qs, false, false},
        {u"ab*ba"_qs, u"aba"_qs, false, false},
        {u"*ab*ba*"_qs, u"xabax"_qs, false, false},
        {u"*ab*ba*"_qs, u"xabbax"_qs, false, true},
        // Escapes: "~" before a wildcard makes it literal, elsewhere it is itself.
        {u"~*"_qs, u"*"_qs, false, true},
        {u"~*"_qs, u"a"_qs, false, false},
        {u"~?"_qs, u"?"_qs, false, true},
        {u"~?"_qs, u"a"_qs, false, false},
        {u"~~*"_qs, u"~*"_qs, false, true},
        {u"~a"_qs, u"~a"_qs, false, true},
        {u"*~*?"_qs, u"ab*c"_qs, false, true},
        {u"*~*?"_qs, u"abcd"_qs, false, false},
        {u"?~?*"_qs, u"x?"_qs, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " against " + c.text.toStdString() + (c.ignoreCase ? " ignoring case" : ""));
        EXPECT_EQ(TWildcardPattern(c.pattern, c.ignoreCase).Matches(c.text), c.matches);
        EXPECT_EQ(EngineMatches(c.pattern, c.text, c.ignoreCase), c.matches);
    }
}

// Patterns and texts drawn from a small alphabet where wildcards, escapes,
// letters in two cases, accents, pairs and lone halves meet often.
TEST(WildcardPatternTest, AgreesWithTheEngineOnDrawnInputs)
{
    const std::vector<QString> textPieces = {u"a"_qs,      u"b"_qs,      u"A"_qs, u"é"_qs, u"É"_qs,  u"~"_qs,
                                             u"*"_qs,      u"?"_qs,      kPair,   kHigh,   kLow,     QString(QChar(0xFFFD)),
                                             u"k"_qs,      u"\u212A"_qs, u"\u03C3"_qs, u"\u03C2"_qs, u"\U00010428"_qs};
    std::vector<QString> patternPieces = textPieces;
    patternPieces.insert(patternPieces.end(), {u"?"_qs, u"?"_qs, u"*"_qs, u"*"_qs, u"~*"_qs, u"~?"_qs});
    std::mt19937 random(45);
    auto draw = [&random](const std::vector<QString>& pieces, int most) {
        QString text;
        const int count = int(random() % unsigned(most + 1));
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString pattern = draw(patternPieces, 6);
        const QString text = draw(textPieces, 8);
        qsizetype offset = 0;
        const bool found = TWildcardPattern(pattern).Find(text, offset);
        ASSERT_EQ(found ? std::optional<qsizetype>(offset) : std::nullopt, EngineFind(pattern, text))
            << "pattern " << pattern.toStdString() << " text " << text.toStdString();
        for (const bool ignoreCase : {false, true})
            ASSERT_EQ(TWildcardPattern(pattern, ignoreCase).Matches(text), EngineMatches(pattern, text, ignoreCase))
                << "pattern " << pattern.toStdString() << " text " << text.toStdString() << " case " << ignoreCase;
    }
}

// Many stars over a long text, where an engine that backtracks over every
// star tries each way to share the text between them and stops at its
// limit without an answer.
TEST(WildcardPatternTest, AnswersManyStarsOverLongTexts)
{
    const QString runs = QString(30000, u'a');
    QString stars = u"*"_qs;
    for (int i = 0; i < 39; ++i) stars += u"a*"_qs;
    struct Case {
        QString pattern;
        QString text;
        bool matches;
        std::optional<qsizetype> offset;
    };
    const std::vector<Case> cases = {
        {stars + u"b"_qs, runs, false, std::nullopt},
        {stars + u"b"_qs, runs + u"b"_qs, true, 0},
        {stars + u"b"_qs, runs + u"b"_qs + runs, false, 0},
        {stars + u"?b"_qs, runs + u"b"_qs, true, 0},
        {u"a"_qs + stars + u"ab"_qs, runs + u"b"_qs, true, 0},
        {u"?*"_qs.repeated(40) + u"b"_qs, runs, false, std::nullopt},
        {u"*a?"_qs.repeated(40) + u"*b*"_qs, runs.left(100) + u"b"_qs + runs, true, 0},
        {u"*a?"_qs.repeated(40) + u"*b*"_qs, runs.left(70) + u"b"_qs + runs, false, std::nullopt},
        {u"*A"_qs.repeated(40) + u"*"_qs, runs, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.left(60).toStdString() + " over " + QString::number(c.text.size()).toStdString());
        EXPECT_EQ(TWildcardPattern(c.pattern).Matches(c.text), c.matches);
        EXPECT_EQ(DirectFind(c.pattern, c.text), c.offset);
    }
    // Letters compared without case still run through the text once a star.
    EXPECT_TRUE(TWildcardPattern(u"*A"_qs.repeated(40) + u"*"_qs, true).Matches(runs));
}

} // namespace
