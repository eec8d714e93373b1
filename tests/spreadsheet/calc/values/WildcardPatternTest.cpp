// The direct wildcard search against the expression engine it stands in for:
// for every pattern it takes, the same first match (or none) on the same text.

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

std::optional<qsizetype> DirectFind(const QString& pattern, const QString& text)
{
    const TWildcardPattern direct(pattern);
    EXPECT_TRUE(direct.IsDirect()) << pattern.toStdString();
    qsizetype offset = 0;
    if (!direct.Find(text, offset)) return std::nullopt;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " in " + c.text.toStdString());
        EXPECT_EQ(EngineFind(c.pattern, c.text), c.offset);
        EXPECT_EQ(DirectFind(c.pattern, c.text), c.offset);
    }
}

// Patterns and texts drawn from a small alphabet where wildcards, escapes,
// letters in two cases, accents, pairs and lone halves meet often.
TEST(WildcardPatternTest, AgreesWithTheEngineOnDrawnInputs)
{
    const std::vector<QString> textPieces = {u"a"_qs, u"b"_qs, u"A"_qs, u"é"_qs, u"~"_qs, u"*"_qs, u"?"_qs,
                                             kPair, kHigh, kLow, QString(QChar(0xFFFD))};
    std::vector<QString> patternPieces = textPieces;
    patternPieces.insert(patternPieces.end(), {u"?"_qs, u"?"_qs, u"*"_qs, u"~*"_qs, u"~?"_qs});
    std::mt19937 random(45);
    auto draw = [&random](const std::vector<QString>& pieces, int most) {
        QString text;
        const int count = int(random() % unsigned(most + 1));
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        return text;
    };
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString pattern = draw(patternPieces, 5);
        if (!TWildcardPattern(pattern).IsDirect()) continue;
        const QString text = draw(textPieces, 8);
        ++compared;
        qsizetype offset = 0;
        const bool found = TWildcardPattern(pattern).Find(text, offset);
        const std::optional<qsizetype> expected = EngineFind(pattern, text);
        ASSERT_EQ(found ? std::optional<qsizetype>(offset) : std::nullopt, expected)
            << "pattern " << pattern.toStdString() << " text " << text.toStdString();
    }
    EXPECT_GT(compared, 10000);
}

// What the direct search leaves to the engine: two runs, whose backtracking
// the engine may cut short, and long patterns, which it may refuse.
TEST(WildcardPatternTest, LeavesToTheEngineWhatItsLimitsDecide)
{
    EXPECT_FALSE(TWildcardPattern(u"*a*"_qs).IsDirect());
    EXPECT_FALSE(TWildcardPattern(u"a**"_qs).IsDirect());
    EXPECT_TRUE(TWildcardPattern(u"a*~*"_qs).IsDirect());
    EXPECT_TRUE(TWildcardPattern(QString(TWildcardPattern::MaxDirectPattern, u'?')).IsDirect());
    EXPECT_FALSE(TWildcardPattern(QString(TWildcardPattern::MaxDirectPattern + 1, u'?')).IsDirect());
    EXPECT_TRUE(TWildcardPattern::FitsDirect(QString(TWildcardPattern::MaxDirectText, u'a')));
    EXPECT_FALSE(TWildcardPattern::FitsDirect(QString(TWildcardPattern::MaxDirectText + 1, u'a')));
}

} // namespace
