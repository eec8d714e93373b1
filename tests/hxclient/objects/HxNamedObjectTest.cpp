/*
 * Checks the rules for object names, the ownership rules of the object list and the creation of
 * objects through a class reference. The name tests run on a language manager of their own, since
 * the error text follows the current language. The list tests count living objects to show when an
 * item is destroyed and when it is handed to the caller.
 */
#include "hxclient/objects/HxNamedObject.h"
#include "hxclient/objects/HxNamedObjectList.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

// The name takes the place of %1, and a carriage return alone separates the two lines of the
// message.
const QString kInvalidFr = QStringLiteral(
    "Nom invalide \"%1\": \rles noms ne peuvent pas contenir de caractères de contrôles, de caractères interdits "
    "dans les noms de fichier ou ;");
const QString kInvalidEn = QStringLiteral(
    "Invalid name \"%1\":\rnames can not contain control characters, characters not allowed in file names or "
    "semicolon");

class NameChecks : public ::testing::Test {
protected:
    // A new manager starts in French, as the tests expect before they switch. Removing it
    // afterwards keeps a switch to English from reaching the next test.
    void SetUp() override { SetLanguages(std::make_shared<TLanguageManager>()); }
    void TearDown() override { SetLanguages(nullptr); }
};

TEST_F(NameChecks, EmptyNameFailsWithTheEmptyNameText)
{
    QString message;
    EXPECT_FALSE(THxNamedObject::CheckName(QString(), message));
    EXPECT_EQ(message, QStringLiteral("Le nom ne peut pas être vide."));
    Languages()->SetLanguage(lgEnglish);
    EXPECT_FALSE(THxNamedObject::CheckName(QString(), message));
    EXPECT_EQ(message, QStringLiteral("Empty name not allowed."));
}

TEST_F(NameChecks, ForbiddenCharactersFailWithTheInvalidNameText)
{
    // Among these are control characters that are easy to miss: code 0, 0x7F and 0x85. The last
    // name holds %s, which has to appear in the message unchanged.
    const QString bad[] = {
        QStringLiteral("a;b"),  QStringLiteral("a/b"),  QStringLiteral("a\tb"), QStringLiteral("a\\b"),
        QStringLiteral("a:b"),  QStringLiteral("a*b"),  QStringLiteral("a?b"),  QStringLiteral("a\"b"),
        QStringLiteral("a<b"),  QStringLiteral("a>b"),  QStringLiteral("a|b"),  QString(QChar(0)),
        QStringLiteral("a\rb"), QString(QChar(0x7F)),   QString(QChar(0x85)),   QStringLiteral("x%sy;"),
    };
    for (const QString& name : bad) {
        QString message;
        EXPECT_FALSE(THxNamedObject::CheckName(name, message)) << qPrintable(name);
        EXPECT_EQ(message, kInvalidFr.arg(name));
    }
    Languages()->SetLanguage(lgEnglish);
    QString message;
    EXPECT_FALSE(THxNamedObject::CheckName(QStringLiteral("a;b"), message));
    EXPECT_EQ(message, kInvalidEn.arg(QStringLiteral("a;b")));
}

TEST_F(NameChecks, OrdinaryNamesPass)
{
    // A name made of one blank passes; only a name of length zero counts as empty.
    for (const QString& name : {QStringLiteral("Enquête été 2024"), QStringLiteral("Model 1 - v2 (final).x"),
                                QStringLiteral("Ωμέγα"), QStringLiteral(" ")}) {
        QString message;
        EXPECT_TRUE(THxNamedObject::CheckName(name, message)) << qPrintable(name);
    }
}

TEST(NameUniqueness, CurrentNameIsRemovedOnceAndCaseIsIgnored)
{
    // The current name is taken out of the list before the search. With "ABC" as current name only
    // "x" is left and "abc" is free; with "x" taken out, "ABC" remains and clashes.
    const QStringList names = {QStringLiteral("ABC"), QStringLiteral("x")};
    EXPECT_TRUE(THxNamedObject::IsNameUnique(QStringLiteral("abc"), names, QStringLiteral("ABC")));
    EXPECT_FALSE(THxNamedObject::IsNameUnique(QStringLiteral("abc"), names, QStringLiteral("x")));
    EXPECT_FALSE(THxNamedObject::IsNameUnique(QStringLiteral("X"), names, QString()));
    EXPECT_TRUE(THxNamedObject::IsNameUnique(QStringLiteral("new"), names, QString()));
    EXPECT_TRUE(THxNamedObject::IsNameUnique(QStringLiteral("Abc"), names, QStringLiteral("abc")));
    // Two objects already share the name: renaming one of them still clashes.
    EXPECT_FALSE(THxNamedObject::IsNameUnique(QStringLiteral("dup"), {QStringLiteral("dup"), QStringLiteral("DUP")},
                                              QStringLiteral("dup")));
    EXPECT_TRUE(THxNamedObject::IsNameUnique(QStringLiteral("a"), {}, QStringLiteral("a")));
}

// The counter goes up on creation and down on destruction, which makes the lifetime of list items
// visible from outside.
struct TCounted : THxNamedObject {
    explicit TCounted(std::int64_t id, int* alive) : THxNamedObject(id), Alive(alive) { ++*Alive; }
    ~TCounted() override { --*Alive; }
    int* Alive;
};

TEST(ObjectLists, OwnItemsAndExtractHandsOneBack)
{
    // The counter is declared before the list and the kept pointer, so it outlives the objects
    // whose destructors write to it.
    int alive = 0;
    std::unique_ptr<THxNamedObject> kept;
    {
        THxNamedObjectList list;
        EXPECT_EQ(list.Add(std::make_unique<TCounted>(1, &alive)), 0);
        EXPECT_EQ(list.Add(std::make_unique<TCounted>(2, &alive)), 1);
        EXPECT_EQ(list.Add(std::make_unique<TCounted>(3, &alive)), 2);
        EXPECT_EQ(alive, 3);
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(list.GetItem(0)->Id, 2);
        // After the delete the list holds 2 and 3. Extract takes 2 out without destroying it, and
        // 3 moves up to index 0.
        kept = list.Extract(0);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetItem(0)->Id, 3);
        EXPECT_THROW(list.GetItem(1), EArgumentOutOfRangeException);
        EXPECT_THROW(list.GetItem(-1), EArgumentOutOfRangeException);
        EXPECT_THROW(list.Add(nullptr), EArgumentNullException);
    }
    // The list took object 3 with it when it went out of scope; only the extracted one is still
    // alive.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(kept->Id, 2);
    kept.reset();
    EXPECT_EQ(alive, 0);
}

TEST(ObjectClasses, ClassReferenceCreatesWithTheId)
{
    // The class reference is called like a function with the id and returns a pointer to the base
    // class, so the cast below is needed to see which class was really created.
    const THxObjectClass cls = HxObjectClassOf<THxNamedObject>();
    const std::unique_ptr<THxObject> obj = cls(42);
    EXPECT_EQ(obj->Id, 42);
    EXPECT_NE(dynamic_cast<THxNamedObject*>(obj.get()), nullptr);
}

} // namespace
