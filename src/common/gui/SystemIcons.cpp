/*
 * Asks the icon theme first, by name, and falls back to the application style's file icon.
 */
#include "common/gui/SystemIcons.h"

#include "common/system/SystemIconIndex.h"

#include <QApplication>
#include <QStyle>

QIcon SystemIcon(int index)
{
    const QIcon themed = QIcon::fromTheme(SystemIconThemeName(index));
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}
