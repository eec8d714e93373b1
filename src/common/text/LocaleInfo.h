#pragma once
// What the program reads of a locale. A locale is named by its numeric id
// (1033 en-US, 1036 fr-FR, ...). Its items come from two sources: one with the
// user's own changes ("user overrides") and one with the locale's own values.
// Both derive from a QLocale; either may replace single items, which is how a
// user's settings, or a test's synthetic locale, are expressed.

#include <QHash>
#include <QLocale>
#include <QString>
#include <optional>

using TLocaleId = unsigned int;

constexpr TLocaleId LocaleIdEnUS = 1033;
// The id of a user locale that has no number of its own.
constexpr TLocaleId LocaleIdCustomUnspecified = 0x1000;

enum class TLocaleItem {
    DecimalSeparator,
    ThousandSeparator,
    ListSeparator,
    DateSeparator,
    TimeSeparator,
    DateOrder,         // "0" month-day-year, "1" day-month-year, "2" year-month-day
    ShortDatePattern,  // in QLocale's pattern letters
    LongDatePattern,   // in QLocale's pattern letters
    ShortTimePattern,  // in QLocale's pattern letters
    AMText,
    PMText,
    CurrencySymbol,
};

class TLocaleSource {
public:
    // A source that cannot be read at all (an unknown locale).
    TLocaleSource() = default;
    explicit TLocaleSource(const QLocale& locale);

    bool IsValid() const { return m_valid; }
    const QLocale& Locale() const { return m_locale; }

    // The item's text; std::nullopt when it cannot be read.
    std::optional<QString> Item(TLocaleItem item) const;

    // A copy with one item replaced; std::nullopt makes it unreadable.
    TLocaleSource WithItem(TLocaleItem item, std::optional<QString> value) const;

private:
    std::optional<QString> DerivedItem(TLocaleItem item) const;

    bool m_valid = false;
    QLocale m_locale = QLocale::c();
    QHash<int, std::optional<QString>> m_replaced;
};

struct TLocaleInfo {
    TLocaleSource User;            // items with the user's overrides
    TLocaleSource NoUserOverride;  // the locale's own items

    static TLocaleInfo FromQLocale(const QLocale& locale);
};

// The id of a locale name ("fr_FR", "fr-FR"); 0 when the name has none.
TLocaleId LocaleIdFromName(const QString& name);
// The name of an id ("fr_FR"); empty when unknown.
QString LocaleNameFromId(TLocaleId id);

// The user's default locale: the system locale, with the user's own changes
// (the environment's LC_* categories) as its overrides.
TLocaleId GetDefaultLCID();

// The information the program reads for `id` (0 is the user's default).
TLocaleInfo LocaleInfoOf(TLocaleId id);
// Replaces what the program reads for `id`; std::nullopt restores the
// platform's own information. Used for locales the platform lacks and by tests.
void ReplaceLocaleInfo(TLocaleId id, std::optional<TLocaleInfo> info);
