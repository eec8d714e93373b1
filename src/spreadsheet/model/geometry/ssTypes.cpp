/*
 * Translates between small integers and the fixed names of theme colours and drawing anchors. A
 * name's place in its table is its number, so the order of the entries matters; a number outside
 * the table gives a null string rather than an error.
 */
#include "spreadsheet/model/geometry/ssTypes.h"

namespace {

const char16_t* const kThemeColorNames[ssThemeColorCount] = {
    u"dk1",     u"lt1",     u"dk2",     u"lt2",     u"accent1", u"accent2", u"accent3",  u"accent4",
    u"accent5", u"accent6", u"hlink",   u"folHlink", u"tx1",    u"tx2",     u"bg1",      u"bg2"};

const char16_t* const kAnchorKindNames[] = {u"absolute", u"oneCell", u"twoCell"};

} // namespace

QString ThemeColorName(int index)
{
    if (index < 0 || index >= ssThemeColorCount)
        return QString();
    return QString::fromUtf16(kThemeColorNames[index]);
}

bool ThemeColorIndexFromName(QStringView name, int& index)
{
    for (int i = 0; i < ssThemeColorCount; ++i) {
        if (name == QStringView(kThemeColorNames[i])) {
            index = i;
            return true;
        }
    }
    // The caller's index keeps its earlier value here.
    return false;
}

QString DrawingAnchorKindName(int kind)
{
    if (kind < 0 || kind > 2)
        return QString();
    return QString::fromUtf16(kAnchorKindNames[kind]);
}
