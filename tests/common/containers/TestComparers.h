#pragma once
// Comparers for the container tests: the hash is the key itself, so that the
// bucket of every key (and the iteration order) can be worked out by hand.

#include "common/containers/EqualityComparer.h"

#include <cstdint>
#include <stdexcept>

class TIdentityComparer final : public IEqualityComparer<uint32_t> {
public:
    bool Equals(const uint32_t& left, const uint32_t& right) const override
    {
        ++equalsCalls;
        if (throwOn != 0 && left == throwOn)
            throw std::runtime_error("comparer failure");
        return left == right;
    }
    uint32_t GetHashCode(const uint32_t& value) const override { return value; }

    mutable int equalsCalls = 0;
    uint32_t throwOn = 0;
};
