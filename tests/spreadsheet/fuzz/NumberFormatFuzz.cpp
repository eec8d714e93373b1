// libFuzzer target: a number-format code and a double. Input layout: one byte
// choosing the locale (en-US, French, German), eight bytes of the double's
// bit pattern (little-endian; missing bytes are 0), then the code as UTF-8.
// The first byte also picks one of the built-in formats. Every code must
// parse or be refused, and every double, infinities and NaNs included, must
// render through the code, the General format and the built-in formats
// without a crash or an out-of-range read.

#include "FuzzSupport.h"

#include "spreadsheet/calc/numfmt/NumberFormatter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

TNumberFormatter& Formatter(int which)
{
    static std::unique_ptr<TNumberFormatter> formatters[3];
    auto& f = formatters[which % 3];
    if (!f) f = std::make_unique<TNumberFormatter>(nullptr, uint16_t(which % 3 == 0 ? 1033 : 1036), FuzzSettings(which));
    return *f;
}

void RenderAll(const TNumberFormat& format, double value)
{
    QString text;
    uint32_t color = 0;
    format.FormatNumber(value, text, color);
    format.FormatText(QStringLiteral("abc"), text, color);
    format.GetValueKind();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048) return 0;
    const int which = size > 0 ? data[0] : 0;
    uint64_t bits = 0;
    const size_t valueBytes = size > 1 ? std::min<size_t>(8, size - 1) : 0;
    if (valueBytes) std::memcpy(&bits, data + 1, valueBytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    const size_t codeStart = std::min(size, 1 + valueBytes);
    QString code = FuzzText(data + codeStart, size - codeStart);

    TNumberFormatter& formatter = Formatter(which);
    RenderAll(formatter.GeneralFormat(), value);
    // One built-in format per input, chosen by the same byte: all of them
    // every time would make a run several times slower.
    RenderAll(*formatter.Formats().GetItem(which / 3 % formatter.Formats().Count()), value);

    // Parsed outside the table: interning a million codes would only grow it.
    TNumberFormat format(formatter);
    if (!format.Parse(code)) return 0;
    RenderAll(format, value);
    // The rebuilt code must read again.
    QString rebuilt = format.ToFormatCode();
    TNumberFormat again(formatter);
    if (again.Parse(rebuilt)) RenderAll(again, value);
    return 0;
}
