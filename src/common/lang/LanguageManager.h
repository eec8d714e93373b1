#pragma once
// The one language manager: the current interface language, the lookup of text
// records, and the windows and lists that re-apply their texts on a change.

#include "common/base/HxFormat.h"
#include "common/lang/LanguageStrings.h"
#include "common/lang/LibraryTexts.h"
#include "common/lang/LocalizedComponent.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class TLanguageManager {
public:
    TLanguageManager() = default;
    TLanguageManager(const TLanguageManager&) = delete;
    TLanguageManager& operator=(const TLanguageManager&) = delete;

    // The current language's member; when it is empty, the first non-empty
    // member in the order French, English. Safe from any thread.
    QString GetText(const TLanguageStrings& record) const;
    QString GetTextNoEllipsis(const TLanguageStrings& record) const;
    template <typename... Args>
    QString GetTextFmt(const TLanguageStrings& record, const Args&... args) const
    {
        return Format(GetText(record), args...);
    }

    unsigned char Language() const { return m_language.load(); }
    // GUI thread only.
    void SetLanguage(unsigned char language);
    void RegisterComponent(ILocalizedComponent* component);
    void UnregisterComponent(ILocalizedComponent* component);
    void TranslateLibraryTexts();

    // Further tables of library texts (the printing system's), translated after
    // the component library's own. The rows must outlive the manager.
    void AddLibraryTextTable(const TLibraryTextRow* rows, std::size_t count);

    // The member of `record` for `language` with the French-then-English fallback.
    static QString TextFor(const TLanguageStrings& record, unsigned char language);

private:
    struct TTable {
        const TLibraryTextRow* Rows;
        std::size_t Count;
    };
    void TranslateTable(const TTable& table);

    std::vector<ILocalizedComponent*> m_components;
    std::vector<TTable> m_extraTables;
    std::atomic<unsigned char> m_language{lgFrench};
};

// The manager in force: installed by the program's start-up row (or a test),
// read from any layer and thread; none outside that span. A reader keeps its
// own copy, so a replacement never frees a manager still in use.
std::shared_ptr<TLanguageManager> Languages();
// Null uninstalls it.
void SetLanguages(std::shared_ptr<TLanguageManager> manager);

// GetText through the manager in force; French when there is none yet.
QString LangText(const TLanguageStrings& record);
template <typename... Args>
QString LangTextFmt(const TLanguageStrings& record, const Args&... args)
{
    return Format(LangText(record), args...);
}
