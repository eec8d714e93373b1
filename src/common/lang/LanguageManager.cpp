/*
 * Holds the current language and pushes each change outwards: SetLanguage stores it, rewrites the
 * library texts, then refreshes the registered components, which read their texts back through the
 * manager. Lookups need only the atomic language and the record, while the component and table
 * lists have no lock. The free functions reach the manager through a shared slot and fall back to
 * a fixed language when it is empty.
 */
#include "common/lang/LanguageManager.h"

#include "common/base/ServiceSlot.h"
#include "common/lang/EngineText.h"
#include "common/text/TextUtils.h"

#include <algorithm>

namespace {

constinit TServiceSlot<TLanguageManager> gManager;

QString Member(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

QString TLanguageManager::TextFor(const TLanguageStrings& record, unsigned char language)
{
    // Only two members exist: any other stored index reads as French.
    const QString chosen = Member(language == lgEnglish ? record.English : record.French);
    // With English chosen and an empty English member, the French one is returned; with French
    // chosen and empty, the lookup ends at English.
    if (!chosen.isEmpty())
        return chosen;
    const QString french = Member(record.French);
    return french.isEmpty() ? Member(record.English) : french;
}

QString TLanguageManager::GetText(const TLanguageStrings& record) const
{
    return TextFor(record, m_language.load());
}

QString TLanguageManager::GetTextNoEllipsis(const TLanguageStrings& record) const
{
    return RemoveTrailingEllipsis(GetText(record));
}

void TLanguageManager::SetLanguage(unsigned char language)
{
    if (language == m_language.load())
        return;
    // Stored before anything is refreshed, because the table translation and the components read
    // the language from here.
    m_language.store(language);
    TranslateLibraryTexts();
    // A component may unregister another while it refreshes: walk a copy.
    const std::vector<ILocalizedComponent*> components = m_components;
    for (ILocalizedComponent* c : components) {
        // The copy may still hold a component that has been unregistered, and perhaps destroyed,
        // during this walk, so its pointer is looked up in the live list before it is followed.
        // One registered meanwhile is not in the copy, but RegisterComponent has already refreshed
        // it.
        if (std::find(m_components.begin(), m_components.end(), c) != m_components.end())
            c->RefreshLanguage();
    }
}

void TLanguageManager::RegisterComponent(ILocalizedComponent* component)
{
    if (!component)
        return;
    if (std::find(m_components.begin(), m_components.end(), component) != m_components.end())
        return;
    // Done before the first refresh, so that a component reading library texts there finds them in
    // the current language.
    TranslateLibraryTexts();
    m_components.push_back(component);
    component->RefreshLanguage();
}

void TLanguageManager::UnregisterComponent(ILocalizedComponent* component)
{
    const auto it = std::find(m_components.begin(), m_components.end(), component);
    if (it != m_components.end())
        m_components.erase(it);
}

void TLanguageManager::TranslateTable(const TTable& table)
{
    for (std::size_t i = 0; i < table.Count; ++i) {
        const TLibraryTextRow& row = table.Rows[i];
        SetLibraryText(QString::fromUtf16(row.LibraryText), GetText(*row.Text));
    }
}

void TLanguageManager::TranslateLibraryTexts()
{
    TTable own{};
    own.Rows = ComponentLibraryTextRows(own.Count);
    TranslateTable(own);
    for (const TTable& t : m_extraTables)
        TranslateTable(t);
}

void TLanguageManager::AddLibraryTextTable(const TLibraryTextRow* rows, std::size_t count)
{
    // Only stores the table: its rows are applied at the next TranslateLibraryTexts, which a
    // registration or a change of language runs.
    if (rows && count > 0)
        m_extraTables.push_back(TTable{rows, count});
}

std::shared_ptr<TLanguageManager> Languages()
{
    return gManager.Get();
}

void SetLanguages(std::shared_ptr<TLanguageManager> manager)
{
    gManager.Set(std::move(manager));
}

QString LangText(const TLanguageStrings& record)
{
    const std::shared_ptr<const TLanguageManager> manager = Languages();
    return manager ? manager->GetText(record) : TLanguageManager::TextFor(record, lgFrench);
}

QString EngineText(const TLanguageStrings& record)
{
    const std::shared_ptr<const TLanguageManager> manager = Languages();
    return manager ? manager->GetText(record) : TLanguageManager::TextFor(record, lgEnglish);
}
