#pragma once
// What the fuzz targets share: how input bytes become text and the format
// settings of the locales they run under.

#include "spreadsheet/calc/numfmt/NumFmtTestSupport.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Input bytes as UTF-8 text (invalid sequences become replacement characters).
inline QString FuzzText(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// en-US, and the French and German settings of the number-format tests,
// whose separators collide with the English ones ("," as decimal separator,
// a no-break space or "." for thousands).
inline TFormatSettings FuzzSettings(int which)
{
    switch (which % 3) {
    case 1: return FrenchSettings();
    case 2: return GermanSettings();
    default: return USSettings();
    }
}
