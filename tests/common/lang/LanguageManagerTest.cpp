/*
 * Checks how a two-language record turns into the text shown, and how a language change reaches
 * registered components and the table of library texts. A manager starts in French; SetLanguage
 * refreshes its components and rewrites the library texts, which free functions read without
 * naming a manager. The fixture therefore resets those texts around its tests, while the two
 * instance tests install a process-wide manager and must uninstall it and reset the texts
 * themselves.
 */
#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

constexpr TLanguageStrings sPrint{u"Imprimer...", u"Print..."};
constexpr TLanguageStrings sOnlyFrench{u"Erreur de connexion", u""};
// A null text and an empty one both count as missing, so this record and the one above fall back
// on their other language.
constexpr TLanguageStrings sOnlyEnglish{nullptr, u"Only English"};
constexpr TLanguageStrings sEmpty{u"", nullptr};
constexpr TLanguageStrings sCount{u"%d ligne(s)", u"%d line(s)"};

// Counts its refreshes and keeps the caption read during the last one, so a test sees both whether
// it was called and which language was current then. The optional list is shared between
// components and records the order of the calls.
class TCountingComponent : public ILocalizedComponent {
public:
    explicit TCountingComponent(TLanguageManager& m, QStringList* order = nullptr, QString name = {})
        : m_manager(m), m_order(order), m_name(std::move(name))
    {
    }
    void RefreshLanguage() override
    {
        ++Calls;
        Caption = m_manager.GetText(sPrint);
        if (m_order)
            *m_order << m_name;
    }
    int Calls = 0;
    QString Caption;

private:
    TLanguageManager& m_manager;
    QStringList* m_order;
    QString m_name;
};

class LanguageManager : public ::testing::Test {
protected:
    void SetUp() override { ResetLibraryTexts(); }
    void TearDown() override { ResetLibraryTexts(); }
    TLanguageManager manager;
};

TEST_F(LanguageManager, MembersAndFallback)
{
    EXPECT_EQ(manager.Language(), lgFrench);
    EXPECT_EQ(manager.GetText(sPrint), "Imprimer...");
    manager.SetLanguage(lgEnglish);
    EXPECT_EQ(manager.GetText(sPrint), "Print...");
    EXPECT_EQ(manager.GetText(sOnlyFrench), "Erreur de connexion");
    EXPECT_EQ(manager.GetText(sEmpty), "");
    manager.SetLanguage(lgFrench);
    EXPECT_EQ(manager.GetText(sOnlyEnglish), "Only English");
    // A stored index other than 0 and 1 reads French and never beyond the record.
    manager.SetLanguage(7);
    EXPECT_EQ(manager.GetText(sPrint), "Imprimer...");
    EXPECT_EQ(manager.GetTextFmt(sCount, 3), "3 ligne(s)");
}

// Final dots go when they are the first "..." in the text: "Imprimer..." gives "Imprimer". With an
// earlier "...", as in "a...b...", the text comes back whole, its last dots included.
TEST_F(LanguageManager, TextWithoutTrailingEllipsis)
{
    constexpr TLanguageStrings earlier{u"a...b...", u""};
    constexpr TLanguageStrings ok{u"OK", u"OK"};
    EXPECT_EQ(manager.GetTextNoEllipsis(sPrint), "Imprimer");
    EXPECT_EQ(manager.GetTextNoEllipsis(earlier), "a...b...");
    EXPECT_EQ(manager.GetTextNoEllipsis(ok), "OK");
}

// Calls of the first component: 1 on registration, still 1 after the duplicate, 2 on English, and
// 2 to the end since it is unregistered before French. The second stays registered and reaches 3.
TEST_F(LanguageManager, RegistrationRefreshesOnceAndSwitchRetranslates)
{
    QStringList order;
    TCountingComponent first(manager, &order, "first");
    TCountingComponent second(manager, &order, "second");
    manager.RegisterComponent(&first);
    manager.RegisterComponent(&first);
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(first.Caption, "Imprimer...");
    manager.RegisterComponent(&second);

    // Registration has already written names in the list; without clearing, the order of the
    // switch could not be read from it.
    order.clear();
    manager.SetLanguage(lgEnglish);
    EXPECT_EQ(order, QStringList({"first", "second"}));
    EXPECT_EQ(first.Caption, "Print...");
    // The key stays the library's own text in both languages. "&Undo" reads "Cancel" because its
    // row shares the record of "Cancel".
    EXPECT_EQ(GetLibraryText("&Undo"), "Cancel");
    EXPECT_EQ(GetLibraryText("Select &All"), "Select all");

    // Setting the current language again does nothing.
    manager.SetLanguage(lgEnglish);
    EXPECT_EQ(first.Calls, 2);

    manager.UnregisterComponent(&first);
    manager.SetLanguage(lgFrench);
    EXPECT_EQ(first.Calls, 2);
    EXPECT_EQ(second.Calls, 3);
    EXPECT_EQ(second.Caption, "Imprimer...");
    EXPECT_EQ(GetLibraryText("&Undo"), "Annuler");
    EXPECT_EQ(GetLibraryText("is not blank"), "n'est pas vide");
    EXPECT_EQ(GetLibraryText("not a library text"), "not a library text");
}

TEST_F(LanguageManager, LibraryTextsAreTheFortyRowsAndExtraTablesFollow)
{
    std::size_t count = 0;
    const TLibraryTextRow* rows = ComponentLibraryTextRows(count);
    ASSERT_EQ(count, 40u);
    EXPECT_EQ(QString::fromUtf16(rows[0].LibraryText), "True");
    EXPECT_EQ(rows[5].Text, rows[6].Text);   // "Cancel" and "&Undo" share one record

    // Static storage is required here: the constexpr row holds the address of the record.
    static constexpr TLanguageStrings sPreview{u"Aperçu", u"Preview"};
    static constexpr TLibraryTextRow extra[] = {{u"Print Preview", &sPreview}};
    manager.AddLibraryTextTable(extra, 1);
    // No language change takes place in this test, so the texts are put in place by an explicit
    // call.
    manager.TranslateLibraryTexts();
    EXPECT_EQ(GetLibraryText("Print Preview"), QString::fromUtf8("Aperçu"));
    EXPECT_EQ(GetLibraryText("True"), "Vrai");
}

TEST(LanguageManagerInstance, ProcessWideManagerAndFallbackWithoutOne)
{
    EXPECT_EQ(Languages(), nullptr);
    EXPECT_EQ(LangText(sPrint), "Imprimer...");
    SetLanguages(std::make_shared<TLanguageManager>());
    ASSERT_NE(Languages(), nullptr);
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(LangText(sPrint), "Print...");
    EXPECT_EQ(LangTextFmt(sCount, 2), "2 line(s)");
    SetLanguages(nullptr);
    EXPECT_EQ(Languages(), nullptr);
    ResetLibraryTexts();
}

// A reader (a worker thread's message text, a closing window) holds its own
// copy: replacing or uninstalling the manager never frees the one it uses.
TEST(LanguageManagerInstance, AReaderKeepsItsManagerWhileItIsReplaced)
{
    SetLanguages(std::make_shared<TLanguageManager>());
    const std::shared_ptr<TLanguageManager> held = Languages();
    held->SetLanguage(lgEnglish);
    SetLanguages(std::make_shared<TLanguageManager>());
    // The replacement is a new manager, back in French, while the held one keeps its English.
    EXPECT_EQ(LangText(sPrint), "Imprimer...");
    EXPECT_EQ(held->GetText(sPrint), "Print...");
    SetLanguages(nullptr);
    EXPECT_EQ(held->GetText(sPrint), "Print...");
    ResetLibraryTexts();
}

} // namespace
