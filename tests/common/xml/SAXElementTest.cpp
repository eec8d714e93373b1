/*
 * Checks how an element hands out its attributes and children: typed getters, lookups by local
 * name, and the record of names that were asked for. An absent attribute gives the caller's
 * default, or zero where the getter takes none. Malformed text raises for integers, cardinals,
 * percentages and rectangles, whereas a float falls back to its default. Attributes and children
 * are created with new and handed to the element, and the tests do not delete them afterwards.
 */
#include "common/xml/SAXElement.h"

#include "common/base/HxException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The caller owns the returned element. The name may carry a prefix, which lets a test store "p:v"
// and ask for "v".
TSAXElement* ElementWith(const QString& name, const QString& value)
{
    auto* e = new TSAXElement(QStringLiteral("x:e"));
    e->AddAttribute(new TSAXAttribute(name, value));
    return e;
}

// Results are widened to long long so that one table can hold both the unsigned 4294967295 and the
// signed -1.
struct IntCase {
    const char* value;
    std::function<long long(const TSAXElement&)> get;
    long long expected;
};

TEST(SAXElementTest, TypedGetters)
{
    // Thousandths of a percent: "50%" and "50" both give 50000. A bare number is scaled at 999 but
    // taken as already scaled at 1000, and empty text gives 0 instead of raising.
    auto pct = [](const TSAXElement& e) { return (long long)e.GetAttrPercentage("v"); };
    // The sign is dropped, so "-5" gives 5 and "-4294967295" still fits in 32 bits.
    auto card = [](const TSAXElement& e) { return (long long)e.GetAttrCardinal("v", 7); };
    // Accepts a leading blank, a plus sign, and hexadecimal after "$" or "0x", with the minus sign
    // in front: "-$10" is -16.
    auto integer = [](const TSAXElement& e) { return (long long)e.GetAttrInt("v", -1); };
    // Eight hex digits fill all 32 bits, so "ffffffff" comes out as -1.
    auto hex = [](const TSAXElement& e) { return (long long)e.GetAttrHex("v", -1); };
    // The default is true, so the 0 for "TRUE" and "yes" shows that any present text other than
    // those accepted means false, not the default.
    auto boolean = [](const TSAXElement& e) { return (long long)e.GetAttrBool("v", true); };
    const IntCase cases[] = {
        {"999", pct, 999000},     {"1000", pct, 1000},       {"50%", pct, 50000},
        {"50", pct, 50000},       {"50000", pct, 50000},     {"-20%", pct, -20000},
        {"", pct, 0},             {"-5", card, 5},           {"4294967295", card, 4294967295LL},
        {"-4294967295", card, 4294967295LL}, {"0", card, 0}, {"12", integer, 12},
        {"-12", integer, -12},    {"$1F", integer, 31},      {"0x10", integer, 16},
        {" 7", integer, 7},       {"2147483647", integer, 2147483647LL}, {"-2147483648", integer, -2147483648LL},
        {"FF", hex, 255},         {"ffffffff", hex, -1},     {"TRUE", boolean, 0},
        {"true", boolean, 1},     {"1", boolean, 1},         {"yes", boolean, 0},
        // Short decimals are read on a path of their own: the same results.
        {"007", integer, 7},      {"-0", integer, 0},        {"+5", integer, 5},
        {"999999999", integer, 999999999}, {"-999999999", integer, -999999999},
        {"1000000000", integer, 1000000000}, {"0X1f", integer, 31}, {"-$10", integer, -16},
    };
    for (const IntCase& c : cases) {
        std::unique_ptr<TSAXElement> e(ElementWith("p:v", c.value));
        EXPECT_EQ(c.get(*e), c.expected) << c.value;
    }
}

TEST(SAXElementTest, AbsentAttributesGiveDefaults)
{
    TSAXElement e(QStringLiteral("e"));
    EXPECT_EQ(e.GetAttrPercentage("v"), 0);
    EXPECT_EQ(e.GetAttrCardinal("v", 9), 9u);
    EXPECT_EQ(e.GetAttrInt("v", -3), -3);
    EXPECT_EQ(e.GetAttrHex("v", 5), 5);
    EXPECT_TRUE(e.GetAttrBool("v", true));
    EXPECT_EQ(e.GetAttrFloat("v", 2.5), 2.5);
    EXPECT_EQ(e.GetAttr("v", "d"), QStringLiteral("d"));
    // The edges are compared one by one because a default-built QRect is not all zeros: its
    // right() and bottom() are -1.
    const QRect r = e.GetAttrRect("v");
    EXPECT_EQ((std::array<int, 4>{r.left(), r.top(), r.right(), r.bottom()}), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(e.GetChildText("c", "none"), QStringLiteral("none"));
    EXPECT_TRUE(e.IsEmpty());
}

TEST(SAXElementTest, BadTextRaises)
{
    // A trailing blank is refused although a leading one is accepted, and 2147483648 is one past
    // the largest int.
    for (const char* v : {"abc", "12 ", "", "1.5", "2147483648", "$", "0x", "-", "1-", "12a", "--1", "\xef\xbc\x91"}) {
        std::unique_ptr<TSAXElement> e(ElementWith("v", v));
        EXPECT_THROW(e->GetAttrInt("v", 0), EConvertError) << v;
    }
    // 4294967296 is one past 32 bits and 9223372036854775808 one past a signed 64-bit integer.
    // "$10" is refused here, unlike in GetAttrInt.
    for (const char* v : {"4294967296", "-4294967296", "abc", "$10", "9223372036854775808"}) {
        std::unique_ptr<TSAXElement> e(ElementWith("v", v));
        try {
            e->GetAttrCardinal("v", 0);
            ADD_FAILURE() << v;
        } catch (const Exception& ex) {
            // The message quotes the attribute's value, not its name, and is the same for text
            // that is no number as for one too large.
            EXPECT_EQ(ex.Message(), QStringLiteral("Xml attribute \"%1\" out of bounds").arg(v));
        }
    }
    std::unique_ptr<TSAXElement> pct(ElementWith("v", "x%"));
    EXPECT_THROW(pct->GetAttrPercentage("v"), EConvertError);
    std::unique_ptr<TSAXElement> rect(ElementWith("v", "1,2,3"));
    EXPECT_THROW(rect->GetAttrRect("v"), EConvertError);
}

TEST(SAXElementTest, FloatsUseThePointWhateverTheLocale)
{
    struct FloatCase {
        const char* value;
        double expected;
    };
    // "1,5" must give the default 42, neither 1.5 nor 1, and "inf" is not taken as a number.
    const FloatCase cases[] = {{"1.5", 1.5}, {"-0.25", -0.25}, {"1e3", 1000}, {"2.5E-2", 0.025}, {"+3", 3},
                               {".5", 0.5},  {"1,5", 42},      {"abc", 42},  {"inf", 42},      {"", 42}};
    for (const FloatCase& c : cases) {
        std::unique_ptr<TSAXElement> e(ElementWith("v", c.value));
        EXPECT_EQ(e->GetAttrFloat("v", 42), c.expected) << c.value;
    }
}

TEST(SAXElementTest, LookupsUseTheLocalNameAndTheFirstMatch)
{
    TSAXElement e(QStringLiteral("a:root"));
    e.AddAttribute(new TSAXAttribute("r:id", "rId1"));
    e.AddAttribute(new TSAXAttribute("id", "second"));
    e.AddAttribute(new TSAXAttribute("rect", "1,2,30,40"));
    auto* child = new TSAXElement(QStringLiteral("b:name"));
    child->SetText(QStringLiteral("text"));
    e.AddChild(child);
    e.AddChild(new TSAXElement(QStringLiteral("name")));
    ASSERT_NE(e.FindAttribute("id"), nullptr);
    // "r:id" was added before the plain "id", so it wins: an unprefixed match gets no preference.
    EXPECT_EQ(e.FindAttribute("id")->Prefix(), QStringLiteral("r"));
    EXPECT_EQ(e.GetAttr("id", ""), QStringLiteral("rId1"));
    EXPECT_FALSE(e.HasAttribute("ID"));
    // Both children have the local name "name"; the first is found, and it is the one with text.
    EXPECT_EQ(e.GetChildText("name", "d"), QStringLiteral("text"));
    EXPECT_EQ(e.FindChild("name"), child);
    // The four numbers are the edges left, top, right and bottom, so 30 and 40 are not a width and
    // a height.
    const QRect r = e.GetAttrRect("rect");
    EXPECT_EQ((std::array<int, 4>{r.left(), r.top(), r.right(), r.bottom()}), (std::array<int, 4>{1, 2, 30, 40}));
    EXPECT_FALSE(e.IsEmpty());
    // Three attributes were added, so index 3 is the first one past the end.
    EXPECT_THROW(e.GetAttribute(3), EArgumentOutOfRangeException);
}

} // namespace

// Every lookup by name, found or not, is kept with the element's local name
// while a record lives on the thread, by the innermost one; none after it.
TEST(SAXElementTest, NamesAskedAreRecordedWhileARecordLives)
{
    using TName = TSAXNamesAsked::TName;
    TSAXElement root(QStringLiteral("x:root"));
    root.AddAttribute(QStringLiteral("a"), QStringLiteral("1"));
    root.AddChild(new TSAXElement(QStringLiteral("item")));
    EXPECT_FALSE(TSAXNamesAsked::Active());
    std::set<TName> outerNames;
    {
        TSAXNamesAsked outer;
        EXPECT_TRUE(TSAXNamesAsked::Active());
        root.GetAttrInt(QStringLiteral("a"), 0);
        // A lookup that finds nothing is recorded as well, so "missing" is expected in the outer
        // set.
        root.GetAttr(QStringLiteral("missing"), QString());
        root.GetChildText(QStringLiteral("item"), QString());
        {
            // From here until the block ends the inner record takes the names; "other" and "q"
            // must not turn up in the outer one.
            TSAXNamesAsked inner;
            root.FindChild(QStringLiteral("other"));
            TSAXNamesAsked::Note(QStringLiteral("c"), QStringLiteral("q"), TSAXNamesAsked::Attribute);
            EXPECT_EQ(inner.Names(), (std::set<TName>{{QStringLiteral("c"), QStringLiteral("q"), TSAXNamesAsked::Attribute},
                                                      {QStringLiteral("root"), QStringLiteral("other"), TSAXNamesAsked::Child}}));
        }
        // The inner record is gone, so this lookup goes to the outer record again.
        root.HasAttribute(QStringLiteral("b"));
        // Copied out because the record ends with the block, while the check follows after it.
        outerNames = outer.Names();
    }
    EXPECT_EQ(outerNames, (std::set<TName>{{QStringLiteral("root"), QStringLiteral("a"), TSAXNamesAsked::Attribute},
                                           {QStringLiteral("root"), QStringLiteral("b"), TSAXNamesAsked::Attribute},
                                           {QStringLiteral("root"), QStringLiteral("item"), TSAXNamesAsked::Child},
                                           {QStringLiteral("root"), QStringLiteral("missing"), TSAXNamesAsked::Attribute}}));
    EXPECT_FALSE(TSAXNamesAsked::Active());
    // With no record alive the call has nothing to write to, and it must simply return.
    TSAXNamesAsked::Note(QStringLiteral("c"), QStringLiteral("q"), TSAXNamesAsked::Attribute);
}
