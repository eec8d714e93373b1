#pragma once
// Root of the server objects that carry a server identifier.

#include <cstdint>
#include <memory>

class THxObject {
public:
    // `id` 0: an object the server has not stored yet.
    explicit THxObject(std::int64_t id = 0) : Id(id) {}
    virtual ~THxObject() = default;

    std::int64_t Id = 0;

protected:
    THxObject(const THxObject&) = default;
    THxObject& operator=(const THxObject&) = default;
};

// A class reference: creates an object of one server-object class with its
// identifier (HxObjectClassOf<THxUser>()(42)).
using THxObjectClass = std::unique_ptr<THxObject> (*)(std::int64_t id);

template <typename T>
THxObjectClass HxObjectClassOf()
{
    return [](std::int64_t id) -> std::unique_ptr<THxObject> { return std::make_unique<T>(id); };
}
