#pragma once
// Whether a form shows the user every text it holds at the size it has: its
// tool bars, lists and combo boxes (ReadableWidgets.h) and its labels and
// buttons (CutTexts).

#include "forms/support/FormTestSupport.h"
#include "support/gui/ReadableWidgets.h"

#include <QApplication>

#include <string>

// What the tool bars, lists and combo boxes of `window` hide and the labels
// and buttons CutTexts finds, for `window` shown at the size it has.
inline std::string UnreadableTexts(QWidget& window)
{
    const bool hidden = !window.isVisible();
    window.show();
    QApplication::processEvents();
    QStringList faults = FoldedBarButtons(window) + CutCells(window) + CutCombos(window);
    const std::string cut = CutTexts(window);
    if (!cut.empty())
        faults << QString::fromStdString(cut);
    if (hidden)
        window.hide();
    return faults.join(u'\n').toStdString();
}
