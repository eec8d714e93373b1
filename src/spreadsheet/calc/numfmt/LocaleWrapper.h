#pragma once
// The locale of a number formatter: its identifier and the format settings
// read for it once.

#include "common/base/FormatSettings.h"

#include <cstdint>

class TLocaleWrapper {
public:
    TLocaleWrapper(uint16_t localeId, const TFormatSettings& settings)
        : m_localeId(localeId), m_settings(settings) {}

    uint16_t LocaleId() const { return m_localeId; }
    // The low ten bits of the identifier.
    uint16_t PrimaryLanguage() const { return m_localeId & 0x3FF; }
    const TFormatSettings& Settings() const { return m_settings; }

private:
    uint16_t m_localeId;
    TFormatSettings m_settings;
};
