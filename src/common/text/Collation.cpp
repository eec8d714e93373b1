#include "common/text/Collation.h"

#include "common/containers/ThreadSpares.h"

#include <QCollator>
#include <QLocale>

#include <atomic>
#include <optional>

namespace {

// Moves each time the user's locale is set; a collator made for the user's
// locale remembers the count it was made at.
std::atomic<unsigned> g_userLocaleChanges{0};

// One collator for each locale rule and case sensitivity, each made at its
// first use on the thread.
class TCollators {
public:
    QCollator& For(TCollationLocale rule, Qt::CaseSensitivity caseSensitivity)
    {
        const bool user = rule == TCollationLocale::User;
        TKept& kept = m_kept[user ? 0 : 1][caseSensitivity == Qt::CaseSensitive ? 1 : 0];
        if (!user) {
            if (!kept.Collator)
                Make(kept, QLocale(QLocale::English, QLocale::UnitedStates), caseSensitivity);
        } else if (const unsigned changes = g_userLocaleChanges.load(std::memory_order_acquire);
                   !kept.Collator || kept.Changes != changes) {
            kept.Changes = changes;
            Make(kept, QLocale(), caseSensitivity);
        }
        return *kept.Collator;
    }

private:
    struct TKept {
        std::optional<QCollator> Collator;
        unsigned Changes = 0;
    };
    static void Make(TKept& kept, const QLocale& locale, Qt::CaseSensitivity caseSensitivity)
    {
        kept.Collator.emplace(locale);
        kept.Collator->setCaseSensitivity(caseSensitivity);
    }

    TKept m_kept[2][2];
};

} // namespace

int CollateTexts(QStringView a, QStringView b, Qt::CaseSensitivity caseSensitivity, TCollationLocale locale)
{
    const TThreadSpares<TCollators>::TLoan collators;
    return collators->For(locale, caseSensitivity).compare(a, b);
}

void SetUserLocale(const QLocale& locale)
{
    QLocale::setDefault(locale);
    // After the locale: a thread that sees the new count builds with the new locale.
    g_userLocaleChanges.fetch_add(1, std::memory_order_release);
}
