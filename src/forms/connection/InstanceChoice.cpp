/*
 * Loads the instance profiles, shows them in a combo and maps the selected item back to its
 * instance. LoadInstancesForChoice comes first, then FillInstanceCombo, then FitInstanceNames,
 * which measures the filled items. SelectedInstance relies on the list index stored with each
 * item, so the list it is given must be the one the combo was filled from.
 */
#include "forms/connection/InstanceChoice.h"

#include "common/messages/MessageBoxes.h"

#include <QComboBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>

namespace {

const TLanguageStrings kNoAlias{u"Il n'y a aucun alias déclaré.", u"There is no alias set"};

} // namespace

bool LoadInstancesForChoice(THxInstanceList& list)
{
    list.LoadAll();
    if (list.Count() > 0)
        return true;
    ErrorBoxLang(kNoAlias);
    return false;
}

bool IsUsableInstance(const THxInstanceParams& params)
{
    // With UseHTTP set, server and port are not looked at; otherwise a server name with port 0 is
    // refused.
    return params.UseHTTP || (!params.Server.isEmpty() && params.Port > 0);
}

void FillInstanceCombo(QComboBox* combo, const THxInstanceList& list)
{
    {
        // The caller runs its own change handling once, on the final choice.
        const QSignalBlocker quiet(combo);
        combo->clear();
        const QString last = THxInstanceList::LoadLastInstance();
        int selected = -1;
        for (int i = 0; i < list.Count(); ++i) {
            combo->addItem(list.GetItem(i)->Params.Name, i);
            // There is no break, so among equal names the last one is selected.
            if (list.GetItem(i)->Params.Name == last)
                selected = i;
        }
        if (list.Count() == 1)
            selected = 0;
        // Set even when it is -1: Qt selects the first item added to an empty combo, and this
        // clears that selection when no name matched.
        combo->setCurrentIndex(selected);
    }
}

THxInstance* SelectedInstance(const QComboBox* combo, const THxInstanceList& list)
{
    const int index = combo->currentIndex();
    if (index < 0)
        return nullptr;
    bool ok = false;
    const int item = combo->itemData(index).toInt(&ok);
    // An item without a numeric index, or with one outside the list, gives null instead of a bad
    // access.
    return ok && item >= 0 && item < list.Count() ? list.GetItem(item) : nullptr;
}

namespace {

// The width at which the combo shows its longest item whole.
int WidthForLongestItem(const QComboBox* combo)
{
    const QFontMetrics metrics = combo->fontMetrics();
    int text = 0;
    for (int i = 0; i < combo->count(); ++i)
        text = std::max(text, metrics.horizontalAdvance(combo->itemText(i)));
    // The style adds the room for frame and arrow to the bare text width.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), combo).width();
}

} // namespace

void FitInstanceNames(QWidget* form, QComboBox* combo, std::initializer_list<QWidget*> fields)
{
    int extra = WidthForLongestItem(combo) - combo->width();
    // On a screen 1920 wide the form may reach 1728, so a form of 400 grows by 1328 at most. A
    // form already beyond the limit makes `extra` negative and keeps its size.
    if (const QScreen* screen = form->screen())
        extra = std::min(extra, screen->availableGeometry().width() * 9 / 10 - form->width());
    if (extra <= 0)
        return;
    for (QWidget* field : fields)
        field->resize(field->width() + extra, field->height());
    // The panel holding the fields is anchored to the form's sides and follows.
    form->resize(form->width() + extra, form->height());
}
