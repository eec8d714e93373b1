#pragma once
// A long line's extent past a bound, at the cost of what passes the bound
// rather than of the whole line: shaping a cell of 32,766 characters takes
// milliseconds, and a page or a screen holds hundreds of such cells.

#include <QString>

#include <optional>
#include <utility>

// The shortest stretch measured: a text no longer is measured whole, as it always was.
inline constexpr qsizetype ssFirstLineStretch = 256;

// The start (`fromStart`) or the end of `text`, grown 256, 1,024, 4,096...
// characters at a time (never splitting a surrogate pair), whose width in
// `metrics` passes `width`, with that width; nothing when no stretch shorter
// than the text does. `Metrics` is QFontMetrics or QFontMetricsF.
template <typename Metrics>
auto LineStretchPassing(const Metrics& metrics, const QString& text, decltype(metrics.horizontalAdvance(text)) width,
                      bool fromStart) -> std::optional<std::pair<QString, decltype(metrics.horizontalAdvance(text))>>
{
    for (qsizetype stretch = ssFirstLineStretch; stretch < text.size(); stretch *= 4) {
        qsizetype length = stretch;
        if (fromStart && text[length - 1].isHighSurrogate())
            --length;
        if (!fromStart && text[text.size() - length].isLowSurrogate())
            ++length;
        QString part = fromStart ? text.left(length) : text.right(length);
        const auto measured = metrics.horizontalAdvance(part);
        if (measured > width)
            return std::pair{std::move(part), measured};
    }
    return std::nullopt;
}
