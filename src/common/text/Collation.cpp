#include "common/text/Collation.h"

#include "common/containers/ThreadSpares.h"

#include <QCollator>
#include <QLocale>

#include <optional>

namespace {

// One collator for each locale rule and case sensitivity, each made at its
// first use on the thread.
class TCollators {
public:
    QCollator& For(TCollationLocale rule, Qt::CaseSensitivity caseSensitivity)
    {
        const bool user = rule == TCollationLocale::User;
        TKept& kept = m_kept[user ? 0 : 1][caseSensitivity == Qt::CaseSensitive ? 1 : 0];
        if (!kept.Collator) {
            kept.Locale = user ? QLocale() : QLocale(QLocale::English, QLocale::UnitedStates);
            Make(kept, caseSensitivity);
        } else if (user) {
            // Only the user's locale can change; comparing two locales is cheap.
            const QLocale current;
            if (current != kept.Locale) {
                kept.Locale = current;
                Make(kept, caseSensitivity);
            }
        }
        return *kept.Collator;
    }

private:
    struct TKept {
        std::optional<QCollator> Collator;
        QLocale Locale;
    };
    static void Make(TKept& kept, Qt::CaseSensitivity caseSensitivity)
    {
        kept.Collator.emplace(kept.Locale);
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
