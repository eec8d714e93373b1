#pragma once
// The program's clock. Everything that asks for "now" goes through it so that
// tests can fix the time.

#include "common/base/DateTime.h"

#include <optional>

class TClock {
public:
    // Local date and time now (or the fixed time a test set).
    static TDateTime Now();
    static QDateTime NowDateTime();
    // Fixes the clock at `value`; std::nullopt returns to the system clock.
    static void SetFixed(std::optional<QDateTime> value);
};
