/*
 * Provides the shared sizes of the action editors' panels and small helpers for their lists and
 * captions. The sizes are scaled once and cached; PanelMeasures fills the cache on first use, and
 * FreePanelMeasures empties it so that the next call computes them anew. The list helpers report
 * whether an entry was found, or leave the list with none selected.
 */
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"

#include "common/system/ScreenPixelsPerInch.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "hxclient/objects/HxClientDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <optional>

namespace {

// A function-local static is built on first call, so it is ready whatever the order in which other
// static objects are initialised.
std::optional<TPanelMeasures>& Measures()
{
    static std::optional<TPanelMeasures> measures;
    return measures;
}

} // namespace

void InitPanelMeasures()
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    TPanelMeasures m;
    m.LeftLabel = s(6);
    m.LeftControl = s(148);
    m.ControlWidth = s(179);
    // The sum is scaled as a whole, which avoids adding up separate roundings: unscaled, the right
    // label starts at 340 and the right control at 470.
    m.RightLabel = s(148 + 179 + 13);
    m.RightControl = s(148 + 179 + 13 + 130);
    m.FirstRowTop = s(8);
    m.RowStep = s(32);
    m.LabelDrop = s(3);
    m.PanelWidth = s(627);
    m.DiffusionListHeight = s(150);
    m.AxesListHeight = s(70);
    m.ListGap = s(10);
    m.Margin = s(8);
    m.CheckRoom = s(30);
    Measures() = m;
}

// References obtained from PanelMeasures must not be used after this.
void FreePanelMeasures()
{
    Measures().reset();
}

const TPanelMeasures& PanelMeasures()
{
    if (!Measures())
        InitPanelMeasures();
    return *Measures();
}

// An unknown name gives false and clears the tooltip, so no hint of the previous table remains.
bool SelectTableSilently(THxClientTableComboBox* picker, const QString& name)
{
    picker->SelectTable(name);
    const THxClientTable* table = picker->GetSelectedTable();
    picker->setToolTip(table ? table->Name : QString());
    return table != nullptr;
}

void FillFixedList(QComboBox* list, const QStringList& items)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (const QString& item : items) {
        list->addItem(item);
        list->setItemData(list->count() - 1, item, Qt::ToolTipRole);
    }
    // Qt selects the first item added to an empty combo box, so the selection is removed at the
    // end, still with signals blocked.
    list->setCurrentIndex(-1);
}

// The first match wins. Ignoring case, "pdf" finds "PDF"; otherwise, as with an empty text, the
// selection is cleared and false returned.
bool SelectEntrySilently(QComboBox* list, const QString& text, bool caseSensitive)
{
    const QSignalBlocker quiet(list);
    int found = -1;
    if (!text.isEmpty())
        for (int i = 0; i < list->count() && found < 0; ++i)
            if (list->itemText(i).compare(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                found = i;
    list->setCurrentIndex(found);
    return found >= 0;
}

QLabel* PanelLabel(QWidget* parent, int left, int top, int width)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Bold at the header captions' size, so that the captions fit their column.
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(11);
    label->setFont(bold);
    label->setWordWrap(true);
    // One line high, measured after the font is set; FitCaption adjusts the height once the text
    // is known.
    label->setGeometry(left, top, width, label->fontMetrics().height());
    return label;
}

// Keeps the width and takes the height the wrapped text needs, so it must follow setText.
void FitCaption(QLabel* label)
{
    label->resize(label->width(), label->heightForWidth(label->width()));
}
