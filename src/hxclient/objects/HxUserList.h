#pragma once
// The owning list of users read from a user-list reply.

#include "hxclient/objects/HxUser.h"

#include <memory>
#include <vector>

class THxUserList {
public:
    THxUserList() = default;
    THxUserList(const THxUserList&) = delete;
    THxUserList& operator=(const THxUserList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    THxUser* GetItem(int index) const;
    int Add(std::unique_ptr<THxUser> user);
    void Clear() { m_items.clear(); }

    // Reads one user per child; a child not named "Item" raises
    // EConvertError. Empties the list first.
    void LoadFromXml(const THxXmlNode& node);

private:
    std::vector<std::unique_ptr<THxUser>> m_items;
};
