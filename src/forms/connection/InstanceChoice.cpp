#include "forms/connection/InstanceChoice.h"

#include "common/messages/MessageBoxes.h"

#include <QComboBox>
#include <QSignalBlocker>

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
            if (list.GetItem(i)->Params.Name == last)
                selected = i;
        }
        if (list.Count() == 1)
            selected = 0;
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
    return ok && item >= 0 && item < list.Count() ? list.GetItem(item) : nullptr;
}
