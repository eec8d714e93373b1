/*
 * Answers what a locale's separators, patterns and texts are, given its numeric id. LocaleInfoOf
 * looks first in a mutex-guarded table of replacements, then compares the id with the system
 * locale, then goes through the id table to a named QLocale. Within a source, replaced items win
 * over those derived from the QLocale. Results are handed out as copies, so a later replacement
 * does not alter what a caller already holds.
 */
#include "common/text/LocaleInfo.h"

#include "common/text/QtDatePattern.h"

#include <QMutex>

namespace {

// One row of the id table. Names are in QLocale's underscore form and are compared exactly, so a
// new row must be written the same way.
struct TLocaleIdName {
    TLocaleId Id;
    const char* Name;
};

// The locale numbers the program's files and settings use.
constexpr TLocaleIdName kLocaleIds[] = {
    {1025, "ar_SA"}, {1026, "bg_BG"}, {1027, "ca_ES"}, {1028, "zh_TW"}, {1029, "cs_CZ"}, {1030, "da_DK"},
    {1031, "de_DE"}, {1032, "el_GR"}, {1033, "en_US"}, {1035, "fi_FI"}, {1036, "fr_FR"}, {1037, "he_IL"},
    {1038, "hu_HU"}, {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {1043, "nl_NL"}, {1044, "nb_NO"},
    {1045, "pl_PL"}, {1046, "pt_BR"}, {1048, "ro_RO"}, {1049, "ru_RU"}, {1050, "hr_HR"}, {1051, "sk_SK"},
    {1053, "sv_SE"}, {1055, "tr_TR"}, {1058, "uk_UA"}, {1060, "sl_SI"}, {1061, "et_EE"}, {1062, "lv_LV"},
    {1063, "lt_LT"}, {1065, "fa_IR"}, {1066, "vi_VN"}, {2052, "zh_CN"}, {2055, "de_CH"}, {2057, "en_GB"},
    {2060, "fr_BE"}, {2064, "it_CH"}, {2067, "nl_BE"}, {2068, "nn_NO"}, {2070, "pt_PT"}, {3079, "de_AT"},
    {3081, "en_AU"}, {3082, "es_ES"}, {3084, "fr_CA"}, {4105, "en_CA"}, {4108, "fr_CH"}, {5132, "fr_LU"},
    {5129, "en_NZ"}, {6153, "en_IE"}, {2058, "es_MX"}, {4103, "de_LU"}, {1039, "is_IS"}, {1054, "th_TH"},
    {1034, "es_ES"}, // traditional sort: the same formats
};

QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

// Holds the replacements for whole locales. Touch it only while holding RegistryLock.
QHash<TLocaleId, TLocaleInfo>& Replaced()
{
    static QHash<TLocaleId, TLocaleInfo> replaced;
    return replaced;
}

// Turns "fr-FR" and "fr_FR.UTF-8" both into "fr_FR", the form used in the id table. Case is left
// alone.
QString NormalisedName(const QString& name)
{
    QString n = name;
    n.replace(u'-', u'_');
    const qsizetype dot = n.indexOf(u'.'); // "fr_FR.UTF-8"
    if (dot >= 0) n.truncate(dot);
    return n;
}

// Compares the token positions of the first day, month and year fields: "yyyy-MM-dd" gives "2",
// "dd/MM/yyyy" gives "1" and "M/d/yy" gives "0".
std::optional<QString> DateOrderOf(const QString& shortPattern)
{
    qsizetype d = -1, m = -1, y = -1;
    const QList<TQtPatternToken> tokens = TokenizeQtPattern(shortPattern);
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (!tokens[k].IsField) continue;
        const QChar c = tokens[k].Letter;
        if (c == u'd' && d < 0) d = k;
        if (c == u'M' && m < 0) m = k;
        if (c == u'y' && y < 0) y = k;
    }
    // A leading year decides at once, even if the day or month is missing; otherwise both of them
    // are needed, and without them the order is unreadable.
    if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d)) return QStringLiteral("2");
    if (d >= 0 && m >= 0) return d < m ? QStringLiteral("1") : QStringLiteral("0");
    return std::nullopt;
}

// Makes an empty separator count as unreadable, so that readers keep their fallback instead of
// taking a null character.
std::optional<QString> NonEmpty(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace

TLocaleSource::TLocaleSource(const QLocale& locale) : m_valid(true), m_locale(locale) {}

std::optional<QString> TLocaleSource::Item(TLocaleItem item) const
{
    // Replacements are looked up before validity, so even an invalid source can supply items. A
    // replacement holding std::nullopt hides the derived value.
    const auto it = m_replaced.constFind(static_cast<int>(item));
    if (it != m_replaced.constEnd()) return it.value();
    if (!m_valid) return std::nullopt;
    return DerivedItem(item);
}

// Separators and date order are worked out from the QLocale's own patterns. Replacing
// ShortDatePattern alone therefore leaves DateSeparator and DateOrder unchanged; replace them as
// well where they should agree.
std::optional<QString> TLocaleSource::DerivedItem(TLocaleItem item) const
{
    const QString shortDate = m_locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = m_locale.timeFormat(QLocale::ShortFormat);
    switch (item) {
    case TLocaleItem::DecimalSeparator: return m_locale.decimalPoint();
    case TLocaleItem::ThousandSeparator: return m_locale.groupSeparator();
    case TLocaleItem::ListSeparator:
        // QLocale has no list separator; the usual rule of the locales: ";"
        // where the decimal separator is ",", else ",".
        return m_locale.decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
    case TLocaleItem::DateSeparator: return NonEmpty(SeparatorAfterFirstField(shortDate, QStringLiteral("dMy")));
    case TLocaleItem::TimeSeparator: return NonEmpty(SeparatorAfterFirstField(shortTime, QStringLiteral("hHms")));
    case TLocaleItem::DateOrder: return DateOrderOf(shortDate);
    case TLocaleItem::ShortDatePattern: return shortDate;
    case TLocaleItem::LongDatePattern: return m_locale.dateFormat(QLocale::LongFormat);
    case TLocaleItem::ShortTimePattern: return shortTime;
    case TLocaleItem::AMText: return m_locale.amText();
    case TLocaleItem::PMText: return m_locale.pmText();
    case TLocaleItem::CurrencySymbol: return m_locale.currencySymbol();
    }
    return std::nullopt;
}

// The source itself stays unchanged, so calls can be chained to replace several items.
TLocaleSource TLocaleSource::WithItem(TLocaleItem item, std::optional<QString> value) const
{
    TLocaleSource copy = *this;
    copy.m_replaced.insert(static_cast<int>(item), std::move(value));
    return copy;
}

TLocaleInfo TLocaleInfo::FromQLocale(const QLocale& locale)
{
    return TLocaleInfo{TLocaleSource(locale), TLocaleSource(locale)};
}

TLocaleId LocaleIdFromName(const QString& name)
{
    const QString n = NormalisedName(name);
    // The first match wins. "es_ES" is in the table twice, and since 3082 stands before 1034, the
    // name gives 3082, while both ids lead back to the name.
    for (const auto& e : kLocaleIds)
        if (n == QLatin1String(e.Name)) return e.Id;
    return 0;
}

QString LocaleNameFromId(TLocaleId id)
{
    for (const auto& e : kLocaleIds)
        if (e.Id == id) return QString::fromLatin1(e.Name);
    return QString();
}

TLocaleId GetDefaultLCID()
{
    const TLocaleId id = LocaleIdFromName(QLocale::system().name());
    // A system locale outside the table, such as "C", gets the custom id, so the result is never
    // 0.
    return id != 0 ? id : LocaleIdCustomUnspecified;
}

TLocaleInfo LocaleInfoOf(TLocaleId id)
{
    // Resolved before the lookup, so a replacement registered for the default locale's id also
    // answers for 0.
    if (id == 0) id = GetDefaultLCID();
    {
        QMutexLocker lock(&RegistryLock());
        const auto it = Replaced().constFind(id);
        if (it != Replaced().constEnd()) return it.value();
    }
    if (id == GetDefaultLCID()) {
        const QLocale system = QLocale::system();
        // The system locale object carries the user's changes; a QLocale built from its name alone
        // has the plain values of that locale.
        return TLocaleInfo{TLocaleSource(system), TLocaleSource(QLocale(system.name()))};
    }
    const QString name = LocaleNameFromId(id);
    // Both sources are invalid here, and their items read as std::nullopt.
    if (name.isEmpty()) return TLocaleInfo{};
    return TLocaleInfo::FromQLocale(QLocale(name));
}

// Register under the actual id: LocaleInfoOf turns 0 into the default id before it looks here. A
// second call for the same id overwrites the first.
void ReplaceLocaleInfo(TLocaleId id, std::optional<TLocaleInfo> info)
{
    QMutexLocker lock(&RegistryLock());
    if (info)
        Replaced().insert(id, *info);
    else
        Replaced().remove(id);
}
