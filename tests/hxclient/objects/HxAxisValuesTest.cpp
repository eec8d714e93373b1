/*
 * Exercises the typed, flagged values that make up a set, and the lists of such sets: reading from
 * XML, writing back, ordering within a set and sorting across sets. Small helpers build values in
 * memory and reduce a set to the string of its codes, so an expected order is one short literal.
 * Written documents are read back before they are compared, which tests saving and loading against
 * each other. The selection variants add attributes to the set itself, and loading one again
 * changes only the attributes that are present.
 */
#include "hxclient/objects/HxAxisValues.h"

#include "ObjectsXmlCheck.h"

#include "common/base/HxException.h"
#include "common/text/LocaleFormats.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

THxXmlNode Root(const THxXmlDocumentPtr& doc)
{
    return doc->DocumentElement();
}

// Value and DisplayText get the same text, as no server conversion runs on values built here.
std::unique_ptr<TAxisValue> ValueOf(const QString& code, TAxisValueFlags flags, const QString& text = QString())
{
    auto v = std::make_unique<TAxisValue>();
    v->Code = code;
    v->TypeName = QStringLiteral("System.String");
    v->Value = text;
    v->DisplayText = text;
    v->Flags = flags;
    return v;
}

QString Codes(const TAxesValues& set)
{
    QString codes;
    for (int i = 0; i < set.Count(); ++i)
        codes += set.GetItem(i)->Code;
    return codes;
}

// A set of (flags, text) values, coded "a", "b", ... by position.
std::unique_ptr<TAxesValues> SetOf(std::initializer_list<std::pair<TAxisValueFlags, const char*>> values)
{
    // Codes follow the position, so after reordering a code still tells where its value stood.
    auto set = std::make_unique<TAxesValues>();
    char code = 'a';
    for (const auto& [flags, text] : values)
        set->Add(ValueOf(QString(QLatin1Char(code++)), flags, QString::fromUtf8(text)));
    return set;
}

TEST(AxisValues, NullValueIgnoresItsTextAndIsWrittenWithoutOne)
{
    // An N attribute marks the value as null even when it is empty, and the text Dupont is
    // dropped. U="18" is 16 + 2; the 16 lies outside the four flags, which leaves 2, the key flag.
    const THxXmlDocumentPtr doc =
        LoadXmlDocument(QStringLiteral(R"(<VS><V C="Nom" T="System.String" U="18" N="">Dupont</V></VS>)"));
    TAxisValue v;
    v.LoadFromXml(Root(doc).FindChild(u"V"));
    EXPECT_TRUE(v.IsNull);
    EXPECT_EQ(v.Value, QString());
    EXPECT_EQ(v.Code, QStringLiteral("Nom"));
    EXPECT_EQ(v.Flags, avfKey); // bits beyond the four flags are dropped

    const THxXmlDocumentPtr out = NewXmlDocument();
    v.SaveToXml(out->CreateDocumentElement(u"VS"));
    const THxXmlDocumentPtr back = WrittenAndReadBack(*out);
    const THxXmlNode written = Root(back).FindChild(u"V");
    EXPECT_EQ(written.Attribute(u"N"), QStringLiteral("1"));
    EXPECT_EQ(written.Attribute(u"U"), QStringLiteral("2"));
    // No value at all, which differs from an empty one: a null is written without any text.
    EXPECT_FALSE(written.Value().has_value());
}

TEST(AxisValues, DisplayTextGoesThroughTheServerValueConversion)
{
    // The same text under two types: the Double goes through the conversion, the Guid is shown as
    // it stands. Value keeps the server's text in any case.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        R"(<VS><V C="a" T="System.Double" U="0">1234.5</V><V C="b" T="System.Guid" U="0">1234.5</V></VS>)"));
    TAxesValues set;
    set.LoadFromXml(Root(doc));
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.GetItem(0)->DisplayText, ServerValueToDisplayText(QStringLiteral("System.Double"), "1234.5"));
    EXPECT_EQ(set.GetItem(1)->DisplayText, QStringLiteral("1234.5"));
    EXPECT_EQ(set.GetItem(0)->Value, QStringLiteral("1234.5"));
}

TEST(AxisValues, OrderedSetPutsKeysFirstThenTheOtherGroupsEachByCode)
{
    // Values are added as b, a, c, d. Ordered gives the keys c and d, then the e-mail value a,
    // then b. Unordered doesn't mean the order of insertion: it sorts by code alone.
    struct {
        bool Ordered;
        const char* Codes;
    } const cases[] = {{true, "cdab"}, {false, "abcd"}};
    for (const auto& c : cases) {
        TAxesValues set;
        set.Add(ValueOf(QStringLiteral("b"), 0));
        set.Add(ValueOf(QStringLiteral("a"), avfEMail));
        set.Add(ValueOf(QStringLiteral("c"), avfKey));
        set.Add(ValueOf(QStringLiteral("d"), avfKey | avfEMail));
        set.Order(c.Ordered);
        EXPECT_EQ(Codes(set), QString::fromLatin1(c.Codes));
    }

    // The groups rank key, validation, answer, e-mail, then no flag. A value with two flags goes
    // to the higher group: w (answer and e-mail) stands beside n, and u (validation and answer)
    // beside v.
    TAxesValues groups;
    for (auto [code, flags] : {std::pair{"o", 0}, {"e", avfEMail}, {"n", avfAnswer}, {"v", avfValidation},
                               {"B", 0}, {"k", avfKey}, {"w", avfAnswer | avfEMail}, {"u", avfValidation | avfAnswer}})
        groups.Add(ValueOf(QString::fromLatin1(code), static_cast<TAxisValueFlags>(flags)));
    groups.Order(true);
    EXPECT_EQ(Codes(groups), QStringLiteral("kuvnweBo"));
}

TEST(AxisValues, EMailValueIsTheFirstFlaggedOne)
{
    // The first e-mail value in set order wins, whatever other flags it has; a set without one
    // gives an empty text.
    auto set = SetOf({{0, "x"}, {avfEMail | avfKey, "a@example.org"}, {avfEMail, "b@example.org"}});
    EXPECT_EQ(set->GetEMailValue(), QStringLiteral("a@example.org"));
    EXPECT_EQ(SetOf({{avfKey, "x"}})->GetEMailValue(), QString());
}

TEST(AxisValues, ListReadsOnlyTheSetsAndOrdersEach)
{
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        R"(<L><VS><V C="z" T="t" U="0"/><V C="y" T="t" U="2"/></VS><X><V C="q" T="t" U="0"/></X>)"
        R"(<VS><W C="b" T="t" U="0">2</W><V C="a" T="t" U="0">1</V></VS></L>)"));
    struct {
        bool Ordered;
        const char* First;
    } const cases[] = {{true, "yz"}, {false, "yz"}};
    // The X element is not a set and is skipped with its values. In the first set y is the key and
    // also the lower code, so both modes give yz.
    for (const auto& c : cases) {
        TAxesValuesList list;
        // Put in beforehand to show that loading replaces the content: two sets are expected, not
        // three.
        list.Add(std::make_unique<TAxesValues>());
        list.LoadFromXml(Root(doc), c.Ordered);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(Codes(*list.GetItem(0)), QString::fromLatin1(c.First));
        EXPECT_EQ(Codes(*list.GetItem(1)), QStringLiteral("ab")); // any child name is a value
    }
}

TEST(AxisValues, WrittenSetsPassTheCheckerAndReadBackEqual)
{
    TAxesValues set;
    set.Add(ValueOf(QStringLiteral("Adresse"), avfEMail, QStringLiteral("a@example.org")));
    // XML parsers turn a literal carriage return and line feed into a single line feed, so this
    // text survives only if the writer escapes the control characters.
    set.Add(ValueOf(QStringLiteral("Note"), avfAnswer, QStringLiteral("col1\tcol2\r\nligne <2> & \"3\"")));
    auto null = ValueOf(QStringLiteral("Vide"), 0);
    null->IsNull = true;
    set.Add(std::move(null));

    const THxXmlDocumentPtr doc = NewXmlDocument();
    const THxXmlNode root = doc->CreateDocumentElement(u"L");
    // The same set is written twice: the address becomes the attribute E of the first, and an
    // empty address writes no attribute at all.
    set.SaveToXml(root, QStringLiteral("fwd@example.org"));
    set.SaveToXml(root, QString());
    QString text;
    const THxXmlDocumentPtr backDoc = WrittenAndReadBack(*doc, &text);
    const THxXmlNode back = Root(backDoc);
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));

    const std::vector<THxXmlNode> sets = back.ChildElements();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].Attribute(u"E"), QStringLiteral("fwd@example.org"));
    EXPECT_FALSE(sets[1].Attribute(u"E").has_value());
    TAxesValues read;
    read.LoadFromXml(sets[0]);
    ASSERT_EQ(read.Count(), set.Count());
    for (int i = 0; i < set.Count(); ++i) {
        EXPECT_EQ(read.GetItem(i)->Code, set.GetItem(i)->Code);
        EXPECT_EQ(read.GetItem(i)->Value, set.GetItem(i)->Value);
        EXPECT_EQ(read.GetItem(i)->IsNull, set.GetItem(i)->IsNull);
        EXPECT_EQ(read.GetItem(i)->Flags, set.GetItem(i)->Flags);
    }
}

TEST(AxisValues, SelectionAttributesAreReadOnlyWhenPresent)
{
    TSelectionAxesValues set;
    // The document is a temporary that lives to the end of the full expression, long enough for
    // the load. HasAnswers="5" reads as true.
    set.LoadFromXml(Root(LoadXmlDocument(QStringLiteral(R"(<VS ValidationStatus="1" HasAnswers="5" LCS="2"/>)"))));
    EXPECT_EQ(set.ValidationStatus, 1);
    EXPECT_TRUE(set.HasAnswers);
    EXPECT_EQ(set.LastChangeStatus, 2);
    EXPECT_EQ(set.LastChangeTime, 0); // LCST absent

    // The same object is loaded again on purpose: an absent attribute leaves the earlier value,
    // while an attribute that is present but empty, as LCST is further down, resets it to 0.
    set.LoadFromXml(Root(LoadXmlDocument(QStringLiteral(R"(<VS LCST="2026-03-01T10:00:00Z"/>)"))));
    EXPECT_NE(set.LastChangeTime, 0);
    EXPECT_EQ(set.ValidationStatus, 1); // kept
    set.LoadFromXml(Root(LoadXmlDocument(QStringLiteral(R"(<VS LCST="" HasAnswers="0"/>)"))));
    EXPECT_EQ(set.LastChangeTime, 0); // LCST empty
    EXPECT_FALSE(set.HasAnswers);

    TSelectionAxesValuesList list;
    list.LoadFromXml(Root(LoadXmlDocument(QStringLiteral(R"(<L><VS ValidationStatus="2"><V C="a" T="t" U="4"/></VS></L>)"))),
                     true);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->ValidationStatus, 2);
    EXPECT_EQ(list.GetItem(0)->Count(), 1);
}

// Expects two values in each set and prints them as pairs, such as "a1 a2 b1".
QString SortedTexts(TAxesValuesList& list)
{
    list.Sort();
    QString out;
    for (int i = 0; i < list.Count(); ++i)
        out += list.GetItem(i)->GetItem(0)->DisplayText + list.GetItem(i)->GetItem(1)->DisplayText + " ";
    return out.trimmed();
}

TEST(AxisValues, SortComparesTheKeyAndValidationPositionsOfEitherSetStably)
{
    // The sets are held by unique_ptr and can't be copied out of an initializer list, so each case
    // has a captureless lambda that makes them afresh.
    struct {
        const char* Name;
        std::vector<std::unique_ptr<TAxesValues>> (*Make)();
        const char* Sorted;
    } const cases[] = {
        {"key then validation",
         [] {
             std::vector<std::unique_ptr<TAxesValues>> v;
             v.push_back(SetOf({{avfKey, "b"}, {avfValidation, "1"}}));
             v.push_back(SetOf({{avfKey, "a"}, {avfValidation, "2"}}));
             v.push_back(SetOf({{avfKey, "a"}, {avfValidation, "1"}}));
             return v;
         },
         "a1 a2 b1"},
        {"unflagged positions do not decide, equal sets keep their order",
         [] {
             // z stays before y although y sorts lower: that position is flagged in neither set,
             // so the two are equal and keep their order.
             std::vector<std::unique_ptr<TAxesValues>> v;
             v.push_back(SetOf({{avfKey, "k"}, {0, "z"}}));
             v.push_back(SetOf({{avfKey, "k"}, {0, "y"}}));
             v.push_back(SetOf({{avfKey, "j"}, {0, "x"}}));
             return v;
         },
         "jx kz ky"},
        {"sets flagging different positions",
         [] {
             // A position counts if either set flags it. Position 0 is a key only in the second
             // set, yet it decides: a comes before b. The next case swaps the input and must give
             // the same result.
             std::vector<std::unique_ptr<TAxesValues>> v;
             v.push_back(SetOf({{0, "a"}, {avfKey, "b"}}));
             v.push_back(SetOf({{avfKey, "b"}, {0, "a"}}));
             return v;
         },
         "ab ba"},
        {"the same, given the other way round",
         [] {
             std::vector<std::unique_ptr<TAxesValues>> v;
             v.push_back(SetOf({{avfKey, "b"}, {0, "a"}}));
             v.push_back(SetOf({{0, "a"}, {avfKey, "b"}}));
             return v;
         },
         "ab ba"},
    };
    for (const auto& c : cases) {
        TAxesValuesList list;
        for (auto& set : c.Make())
            list.Add(std::move(set));
        EXPECT_EQ(SortedTexts(list), QString::fromLatin1(c.Sorted)) << c.Name;
    }
}

TEST(AxisValues, SortStaysInBoundsWhateverTheFlagsAndRefusesSetsOfUnequalLength)
{
    // A fixed seed, so each run sorts the same sets. Flags from 0 to 15 cover the combinations of
    // the four flags, and only four different texts make for many ties.
    QRandomGenerator random(25);
    TAxesValuesList list;
    for (int i = 0; i < 300; ++i) {
        auto set = std::make_unique<TAxesValues>();
        for (int p = 0; p < 3; ++p)
            set->Add(ValueOf(QString::number(p), static_cast<TAxisValueFlags>(random.bounded(16)),
                             QString::number(random.bounded(4))));
        // Serves as a tag: 300 distinct tags after the sort prove that no set was lost or doubled.
        set->EMail = QString::number(i);
        list.Add(std::move(set));
    }
    // Comparing by either set's flags isn't transitive. Take the texts 1, 2 and 3 at a position
    // where only the 2 is flagged: 1 < 2 and 2 < 3, yet 1 and 3 tie. std::sort may run out of
    // bounds on such an order, so the sort must not depend on a consistent one.
    list.Sort();
    ASSERT_EQ(list.Count(), 300);
    QSet<QString> seen;
    for (int i = 0; i < list.Count(); ++i)
        seen.insert(list.GetItem(i)->EMail);
    EXPECT_EQ(seen.size(), 300);

    // One value against three in the other sets. The refusal has to come before anything moves:
    // the same set is still first and all 301 are there.
    list.Add(SetOf({{avfKey, "short"}}));
    const TAxesValues* first = list.GetItem(0);
    EXPECT_THROW(list.Sort(), EConvertError);
    EXPECT_EQ(list.GetItem(0), first);
    EXPECT_EQ(list.Count(), 301);
}

} // namespace
