#pragma once
// The registry of the action classes, keyed by their type byte. The program
// reads the standard one, which never changes; a test may make its own with
// further classes.

#include "hxclient/actions/HxAction.h"

#include <vector>

class THxActionFactory {
public:
    // Registers the seven action classes in type order.
    THxActionFactory();

    void RegisterClass(THxActionClass actionClass);
    int Count() const { return static_cast<int>(m_classes.size()); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    THxActionClass GetClass(int index) const;
    // The first registered class of that type, or none.
    THxActionClass FindClass(std::uint8_t type) const;
    // A type no class has raises EHxUnknownActionType.
    std::unique_ptr<THxAction> CreateAction(std::uint8_t type, std::int64_t id) const;

private:
    std::vector<THxActionClass> m_classes;
};

// The seven action classes the server knows, made at first use and constant.
const THxActionFactory& StandardActionFactory();

// A type byte that no registered action class has.
class EHxUnknownActionType : public Exception {
public:
    explicit EHxUnknownActionType(std::uint8_t type);
};
