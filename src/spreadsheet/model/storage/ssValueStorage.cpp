/*
 * Stores, removes, moves and copies cell values while keeping the count of charged text in step
 * with the slots. A null pointer takes the removal path, a filled one has its content moved into a
 * slot, and Move combines both. Assign clears this store, then walks the source with HasNext and
 * stores a copy of each value.
 */
#include "spreadsheet/model/storage/ssValueStorage.h"

#include "common/progress/WorkTurns.h"

void TssValueStorage::SetValueAt(const TssPoint& p, TssValuePtr value)
{
    if (!value) {
        PrepareRemove(p);
        qsizetype charged = 0;
        RemoveSlot(p, [&charged](const TssValue& leaving) { charged = leaving.ChargedTextLength(); });
        if (charged != 0)
            CountCharged(-charged);
        return;
    }
    SetValueAt(p, std::move(*value));
}

bool TssValueStorage::HasNext(TssPoint& p, TssValue*& value)
{
    Node* n = NextEntry();
    if (!n)
        return false;
    p = TssPoint{n->key};
    value = &n->item;
    return true;
}

void TssValueStorage::Move(const TssPoint& from, const TssPoint& to)
{
    if (from == to)
        return;
    TssValue* source = GetValueAt(from);
    if (!source) {
        SetValueAt(to, nullptr);
        return;
    }
    // The source's slot gives its charge to the target's, as its content.
    const qsizetype charged = source->ChargedTextLength();
    // The target now counts the charge that the source's slot had already added, so it is taken
    // off once below: 5 characters moved to an empty cell make 10, then 5 again.
    SetValueAt(to, std::move(*source));
    if (charged != 0)
        CountCharged(-charged);
    m_moving = true;
    try {
        SetValueAt(from, nullptr);
    } catch (...) {
        m_moving = false;
        throw;
    }
    m_moving = false;
}

void TssValueStorage::Assign(TssValueStorage& source)
{
    if (&source == this)
        return;
    Clear(source.GetGrowthLevel());
    source.BeginIterate();
    try {
        TssPoint p;
        TssValue* value = nullptr;
        // Copied at load for a multi-tab group's items: the load's progress
        // window answers as the values come.
        unsigned copied = 0;
        while (source.HasNext(p, value)) {
            if ((++copied & 255u) == 0)
                GiveWorkTurn();
            SetValueAt(p, TssValue(*value));
        }
    } catch (...) {
        // The source refuses changes until its iteration ends, so a failed copy must end it too.
        source.EndIterate();
        throw;
    }
    source.EndIterate();
}
