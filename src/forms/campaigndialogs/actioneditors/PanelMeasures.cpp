#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"

#include "common/system/ScreenPixelsPerInch.h"
#include "hxclient/objects/HxClientDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <optional>

namespace {

std::optional<TPanelMeasures>& Measures()
{
    static std::optional<TPanelMeasures> measures;
    return measures;
}

// The entry of a table keeps the table's position in the database.
constexpr int kTableIndexRole = Qt::UserRole + 1;

} // namespace

void InitPanelMeasures()
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    TPanelMeasures m;
    m.LeftLabel = s(6);
    m.LeftControl = s(148);
    m.ControlWidth = s(179);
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

void FillTablePicker(QComboBox* picker, const THxClientDatabase* database, bool withEmpty)
{
    const QSignalBlocker quiet(picker);
    picker->clear();
    if (withEmpty)
        picker->addItem(QString(), -1);
    if (database) {
        for (int i = 0; i < database->Count(); ++i) {
            const QString& name = database->GetTable(i)->Name;
            picker->addItem(name, i);
            picker->setItemData(picker->count() - 1, name, Qt::ToolTipRole);
        }
    }
    picker->setCurrentIndex(-1);
}

THxClientTable* PickedTable(const QComboBox* picker, const THxClientDatabase* database)
{
    if (!database || picker->currentIndex() < 0)
        return nullptr;
    const int index = picker->currentData().toInt();
    return index >= 0 && index < database->Count() ? database->GetTable(index) : nullptr;
}

bool SelectTableSilently(QComboBox* picker, const QString& name)
{
    const QSignalBlocker quiet(picker);
    int found = -1;
    if (!name.isEmpty())
        for (int i = 0; i < picker->count() && found < 0; ++i)
            if (picker->itemData(i).toInt() >= 0 && picker->itemText(i) == name)
                found = i;
    picker->setCurrentIndex(found);
    if (found >= 0)
        picker->setToolTip(name);
    return found >= 0;
}

void FillFixedList(QComboBox* list, const QStringList& items)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (const QString& item : items) {
        list->addItem(item);
        list->setItemData(list->count() - 1, item, Qt::ToolTipRole);
    }
    list->setCurrentIndex(-1);
}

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

QLabel* PanelLabel(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->move(left, top);
    return label;
}
