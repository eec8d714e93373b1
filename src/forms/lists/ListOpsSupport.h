#pragma once
// What the tab operations of the lists share: the invalid-reply text, a
// reply shown in a box, and the focus of a new object across the reload.

#include "common/lang/LanguageStrings.h"
#include "forms/grid/HxMainGridView.h"

#include <QString>

#include <cstdint>

inline const TLanguageStrings kInvalidServerResponse{u"Réponse du serveur HX invalide.",
                                                     u"Invalid response from HXServer."};

// A reply's payload as a box shows it: its start only, so that a runaway
// reply cannot flood the screen.
inline QString ShownPayload(const QString& payload)
{
    constexpr qsizetype kShown = 300;
    return payload.size() <= kShown ? payload : payload.left(kShown) + QStringLiteral("...");
}

// While it lives, the list may refresh with a new object focused; when it
// ends the list's pending id is back to none, whatever happened.
class TPendingFocus {
public:
    explicit TPendingFocus(THxMainGridView& list) : m_list(list) {}
    ~TPendingFocus() { m_list.SetPendingObjectId(-1); }
    TPendingFocus(const TPendingFocus&) = delete;
    TPendingFocus& operator=(const TPendingFocus&) = delete;

    // Refreshes the list, focusing the object `id` once it is loaded.
    void RefreshFocusing(std::int64_t id) const
    {
        m_list.SetPendingObjectId(id);
        m_list.ExecuteRefresh();
    }

private:
    THxMainGridView& m_list;
};
