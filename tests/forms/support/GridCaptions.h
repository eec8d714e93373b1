#pragma once
// Whether the captions of a window's list headers show whole beside the
// filter button each section draws at its right end: a caption that runs
// under its button leaves its last letters' ink in the gap just before it.

#include "forms/grid/GridWidgets.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdlib>

// One line per shown header section whose caption reaches its button;
// empty when every caption ends clear of it.
inline QStringList CaptionsUnderFilterButtons(const QWidget& window)
{
    // Anti-aliased ink differs from the section's background by more than
    // the style's shading across a line.
    constexpr int kInk = 48;
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > kInk;
    };
    QStringList faults;
    for (QHeaderView* found : window.findChildren<QHeaderView*>()) {
        const auto* header = dynamic_cast<const THxGridHeader*>(found);
        if (!header || !header->isVisibleTo(&window) || !header->model())
            continue;
        const QImage image = header->viewport()->grab().toImage();
        for (int logical = 0; logical < header->count(); ++logical) {
            const QString caption = header->model()->headerData(logical, Qt::Horizontal).toString();
            const int left = header->sectionViewportPosition(logical);
            const QRect button = header->FilterButtonRect(logical);
            // Shown whole, with room for a margin before its button.
            if (header->isSectionHidden(logical) || caption.isEmpty() || left < 0 || button.left() - 2 <= left + 2 ||
                button.right() >= image.width())
                continue;
            bool inked = false;
            for (int y = button.top(); y <= button.bottom() && !inked; ++y) {
                // The section's background on this line, by its left edge.
                const QRgb background = image.pixel(left + 2, y);
                inked = differs(image.pixel(button.left() - 2, y), background) ||
                        differs(image.pixel(button.left() - 1, y), background);
            }
            if (inked)
                faults << QStringLiteral("header caption %1 \"%2\" runs under its filter button (section %3 wide)")
                              .arg(logical)
                              .arg(caption)
                              .arg(header->sectionSize(logical));
        }
    }
    return faults;
}
