/*
 * Builds the list of scalable font families once and checks names against it, putting one fixed
 * family in place of a name that is not in the list.
 */
#include "common/gui/FontNames.h"

#include <QFontDatabase>

const QStringList& InstalledFontFamilies()
{
    static const QStringList families = [] {
        QStringList list;
        for (const QString& family : QFontDatabase::families()) {
            // Names that differ only in case count as one family; the first one met stays.
            if (QFontDatabase::isScalable(family) && !QFontDatabase::isBitmapScalable(family)
                && !list.contains(family, Qt::CaseInsensitive))
                list.append(family);
        }
        list.sort(Qt::CaseInsensitive);
        return list;
    }();
    return families;
}

QString ValidateFontName(const QString& fontName, bool check)
{
    if (!check)
        return fontName;
    if (InstalledFontFamilies().contains(fontName, Qt::CaseInsensitive))
        return fontName;
    return QStringLiteral("Microsoft Sans Serif");
}
