#pragma once
// Which sheet tab a pixel of a drawn tab bar shows, each tab given a colour
// of its own with one channel or more at 255: a tab's body is its colour,
// lighter towards white where it is selected (its gradient) or under the
// mouse, so its pixels all lie between white and its colour.

#include <QColor>

#include <vector>

namespace hxtest {

// The index in `colours` of the tab `pixel` shows; -1 for white, the frame,
// the caption or the bar's background.
inline int TabShowing(const QColor& pixel, const std::vector<QColor>& colours)
{
    if (pixel.rgb() == QColor(Qt::white).rgb())
        return -1;
    for (size_t k = 0; k < colours.size(); ++k) {
        const QColor& colour = colours[k];
        const int own[] = {colour.red(), colour.green(), colour.blue()};
        const int seen[] = {pixel.red(), pixel.green(), pixel.blue()};
        int mixed = -1; // the channels at 0 in the colour, lightened alike
        bool between = true;
        for (int c = 0; c < 3 && between; ++c) {
            if (own[c] == 255)
                between = seen[c] == 255;
            else if (own[c] != 0 || (mixed >= 0 && mixed != seen[c]))
                between = false;
            else
                mixed = seen[c];
        }
        if (between)
            return int(k);
    }
    return -1;
}

} // namespace hxtest
