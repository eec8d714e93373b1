#pragma once
// A light reference to a sibling action of the same model, enough to check
// that a new or renamed action keeps a unique name.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class THxSmallAction {
public:
    THxSmallAction(QString name, std::uint8_t actionType, std::int64_t id)
        : Name(std::move(name)), ActionType(actionType), Id(id)
    {
    }

    QString Name;
    std::uint8_t ActionType = 0;
    std::int64_t Id = 0;
};

using THxSmallActionList = std::vector<std::unique_ptr<THxSmallAction>>;
