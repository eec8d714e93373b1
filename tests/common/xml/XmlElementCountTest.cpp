// Elements counted in an XML text without parsing it, as a reader counts a
// part's lists before it builds them: the count follows the document's
// structure (nesting, empty elements, prefixes) and skips what holds no
// element (comments, CDATA, processing instructions, quoted values).

#include "common/xml/XmlElementCount.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TCountCase {
    const char* Name;
    QByteArray Text;
    std::int64_t Elements;
    std::vector<std::int64_t> Children;  // of styles/fonts and styles/styles
};

TEST(XmlElementCountTest, CountsTheChildrenOfEachListItIsAskedFor)
{
    const std::vector<TXmlListPath> lists = {{"styles", "fonts"}, {"styles", "styles"}};
    const std::vector<TCountCase> cases = {
        {"empty and open elements", "<styles><fonts><font/><font></font></fonts><styles><style/></styles></styles>", 6,
         {2, 1}},
        {"grandchildren are not children", "<styles><fonts><font><font/><font/></font></fonts></styles>", 5, {1, 0}},
        {"a list elsewhere than under the root is another list",
         "<styles><other><fonts><font/></fonts></other><fonts><font/></fonts></styles>", 6, {1, 0}},
        {"a root of another name holds none of the lists", "<sheet><fonts><font/></fonts></sheet>", 3, {0, 0}},
        {"prefixes are dropped", "<x:styles xmlns:x=\"u\"><x:fonts><x:font/><y:font/></x:fonts></x:styles>", 4, {2, 0}},
        {"quoted values may hold > and /", "<styles><fonts><font name=\"a>/b\"/><font name='/>'></font></fonts></styles>",
         4, {2, 0}},
        {"whitespace before the end of an empty element",
         "<styles>\n<fonts\n>\n<font\tname=\"a\" />\n<font\n/>\n</fonts>\n</styles>", 4, {2, 0}},
        {"comments, CDATA and processing instructions hold no element",
         "<?xml version=\"1.0\"?><!-- <styles><fonts><font/> --><styles><fonts><![CDATA[<font/><font>]]><font/>"
         "<?pi <font/>?></fonts></styles>",
         3, {1, 0}},
        {"a close tag of another name still closes", "<styles><fonts><font/></x><fonts><font/></fonts></styles>", 5,
         {2, 0}},
        {"a quote left open hides no element", "<styles><fonts><font a=\"x<font/><font/></fonts></styles>", 5,
         {1, 0}},
        {"a text cut inside a tag counts what it read", "<styles><fonts><font/><font name=\"a", 4, {2, 0}},
        {"no markup", "no markup at all", 0, {0, 0}},
    };
    for (const TCountCase& c : cases) {
        const TXmlElementCounts counts = CountXmlElements(c.Text, lists);
        EXPECT_EQ(counts.Elements, c.Elements) << c.Name;
        EXPECT_EQ(counts.Children, c.Children) << c.Name;
    }
}

TEST(XmlElementCountTest, StopsPastItsLimitAndHoldsNoStackForDeepNesting)
{
    EXPECT_EQ(CountXmlElements(QByteArray("<p/>").repeated(50), {}, 10).Elements, 11);
    // A million open elements: only the depth is kept past the deepest list.
    const QByteArray deep = "<styles><fonts>" + QByteArray("<a>").repeated(1000000) + "<font/>";
    const TXmlElementCounts counts = CountXmlElements(deep, {{"styles", "fonts"}});
    EXPECT_EQ(counts.Elements, 1000003);
    EXPECT_EQ(counts.Children, std::vector<std::int64_t>{1});
}

} // namespace
