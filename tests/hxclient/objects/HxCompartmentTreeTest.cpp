/*
 * Checks how a flat list of compartments becomes a tree with MO, PB and TR levels below the root,
 * and which lists are refused. The tree constructor sorts the given list in place, then makes a
 * node for each entry, and throws when an entry needed on the way down is absent. Shape turns the
 * finished tree into one line of text that is compared with the expected form. The tree keeps the
 * address of the list, so the list has to outlive it.
 */
#include "hxclient/objects/HxCompartmentTree.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

void AddKey(THxCompartmentList& list, const char* mo, const char* pb, const char* tr)
{
    auto c = std::make_unique<THxCompartment>();
    c->MO = QString::fromUtf8(mo);
    c->PB = QString::fromUtf8(pb);
    c->TR = QString::fromUtf8(tr);
    // The full name differs from key to key, so a node's axes reveal which entry they were taken
    // from. This must happen before c is moved into the list.
    c->Axes = QStringList{c->GetDisplayName(true)};
    list.Add(std::move(c));
}

// "name(child child ...)" with names in full form, leaves without parentheses.
QString Shape(const THxCompartmentTreeNode& node)
{
    // The root is written as a fixed word, so the text does not change with the language.
    QString text = node.Compartment->IsRoot() ? QStringLiteral("root") : node.Compartment->GetDisplayName(false);
    if (node.ChildCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < node.ChildCount(); ++i) {
        // Walking down also checks every link back up, so each test that calls Shape covers Parent
        // too.
        EXPECT_EQ(node.Child(i)->Parent, &node);
        children << Shape(*node.Child(i));
    }
    return text + QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
}

class CompartmentTree : public EnglishTexts {};

TEST_F(CompartmentTree, SevenCompartments)
{
    THxCompartmentList list;
    AddKey(list, "A", "P", "T2");
    AddKey(list, "", "", "T4");
    AddKey(list, "A", "", "");
    AddKey(list, "A", "P", "T1");
    AddKey(list, "", "", "");
    AddKey(list, "A", "", "T3");
    AddKey(list, "A", "P", "");
    // These positions follow the order of the AddKey calls, so they are used before the
    // constructor sorts the list.
    list[2]->CannotHaveTable = true;
    list[2]->Tables[0]->TableName = QStringLiteral("not copied");
    THxCompartmentTree tree(&list);
    ASSERT_TRUE(tree.Root);
    // Children with an empty next part come first: T4 has no MO and precedes A, and T3 has no PB
    // and precedes P.
    EXPECT_EQ(Shape(*tree.Root), QStringLiteral("root(T4 A(T3 P(T1 T2)))"));
    EXPECT_TRUE(list[0]->IsRoot()); // the list is sorted in place

    const THxCompartmentTreeNode& a = *tree.Root->Child(1);
    EXPECT_EQ(a.Tree, &tree);
    EXPECT_TRUE(a.Compartment->CannotHaveTable);
    EXPECT_EQ(a.Compartment->Axes, QStringList{QStringLiteral("A | \u00D8 | \u00D8")});
    // A node has a compartment of its own that takes the flag and axes from the list but not the
    // tables, so it shows just the unnamed table it was constructed with.
    ASSERT_EQ(a.Compartment->Tables.Count(), 1);
    EXPECT_TRUE(a.Compartment->Tables[0]->TableName.isEmpty());
    EXPECT_EQ(tree.Root->Parent, nullptr);
}

TEST_F(CompartmentTree, ShapesAndFailures)
{
    struct Row {
        const char* what;
        std::vector<std::array<const char*, 3>> keys;
        const char* shape; // empty: no root
        const char* error; // empty: builds
    };
    // An empty list is valid and gives no root, but any entry needs all its ancestors: A with P
    // requires an entry for A alone, and the exception names the first key that is absent.
    const Row rows[] = {
        {"empty list", {}, "", ""},
        {"root alone", {{"", "", ""}}, "root", ""},
        {"PB under the root before the MOs", {{"B", "", ""}, {"", "P", "T"}, {"", "P", ""}, {"", "", ""}},
         "root(P(T) B)", ""},
        {"missing intermediate MO", {{"", "", ""}, {"A", "P", ""}}, "", "Axes for \"A||\" not found"},
        {"missing intermediate PB", {{"", "", ""}, {"A", "", ""}, {"A", "P", "T"}}, "",
         "Axes for \"A|P|\" not found"},
        {"missing root", {{"A", "", ""}}, "", "Axes for \"||\" not found"},
        {"parts differing only in case each get one node",
         {{"A", "", ""}, {"a", "", ""}, {"", "", ""}, {"A", "P", ""}, {"a", "p", ""}, {"A", "p", ""}},
         "root(A(P p) a(p))", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        THxCompartmentList list;
        for (const auto& k : r.keys)
            AddKey(list, k[0], k[1], k[2]);
        try {
            THxCompartmentTree tree(&list);
            EXPECT_STREQ(r.error, "");
            // A null QString equals an empty one, so a tree without a root matches the empty
            // shape.
            EXPECT_EQ(tree.Root ? Shape(*tree.Root) : QString(), QString::fromUtf8(r.shape));
        } catch (const EHxCompartmentNotFound& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.error));
        }
    }
}

TEST_F(CompartmentTree, NodeLevelsCanBeBuiltOneByOne)
{
    THxCompartmentList list;
    AddKey(list, "", "", "");
    AddKey(list, "A", "P", "T1");
    AddKey(list, "A", "", "T0");
    AddKey(list, "A", "P", "");
    AddKey(list, "A", "", "");
    THxCompartmentTree tree(&list);
    // This node is made by hand outside the tree, with the MO as the last argument. Building its
    // PB level also fills the TR level below, as T1 under P shows.
    THxCompartmentTreeNode node(&tree, false, {}, QString(), QString(), QStringLiteral("A"));
    node.BuildPBLevel();
    EXPECT_EQ(Shape(node), QStringLiteral("A(T0 P(T1))"));
    // Without a tree there is no list to read, so building adds no children and does not fail;
    // asking for a child then throws instead of returning null.
    THxCompartmentTreeNode orphan(nullptr, false, {}, QString(), QString(), QStringLiteral("A"));
    orphan.BuildPBLevel();
    EXPECT_EQ(orphan.ChildCount(), 0);
    EXPECT_THROW(orphan.Child(0), EArgumentOutOfRangeException);
}

} // namespace
