#include "spreadsheet/paint/ssLineBidi.h"

#include <QChar>

#include <unicode/ubidi.h>

#include <limits>
#include <memory>
#include <numeric>

namespace {

struct TBidiClose {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

bool MayStartRightToLeft(QChar::Direction dir)
{
    switch (dir) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI:
        return true;
    default:
        return false;
    }
}

} // namespace

int ParagraphLevel(QStringView text, Qt::LayoutDirection direction)
{
    if (direction == Qt::RightToLeft)
        return 1;
    if (direction == Qt::LeftToRight)
        return 0;
    return text.isRightToLeft() ? 1 : 0;
}

bool MayReadRightToLeft(QStringView text)
{
    // Nothing before Hebrew's block reads right to left nor starts such a
    // run: only the rest is looked up (a screen of long lines asks this of
    // every line it measures). A character of two units is looked up whole
    // (Adlam, Hanifi Rohingya and others read right to left); a lone half
    // is a character of its own, which reads left to right.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar unit = text[i];
        if (unit.unicode() < 0x0590)
            continue;
        char32_t code = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(unit, text[++i]);
        if (MayStartRightToLeft(QChar::direction(code)))
            return true;
    }
    return false;
}

std::optional<TssBidiRuns> LineBidiRuns(QStringView text, Qt::LayoutDirection direction)
{
    const int base = ParagraphLevel(text, direction);
    if (base == 0 && !MayReadRightToLeft(text))
        return TssBidiRuns();
    if (text.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    const auto length = int32_t(text.size());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, TBidiClose> bidi(ubidi_openSized(length, 0, &status));
    // One level for every paragraph of the line (a U+2029 inside it starts
    // another), as the painter lays out the whole line in one.
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.utf16()), length, UBiDiLevel(base), nullptr, &status);
    const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
    if (U_FAILURE(status) || !levels)
        return std::nullopt;
    TssBidiRuns runs;
    for (int32_t i = 0; i < length; ++i)
        if (runs.empty() || runs.back().Level != levels[i])
            runs.push_back({i + 1, levels[i]});
        else
            runs.back().End = i + 1;
    return runs;
}

std::vector<int32_t> VisualOrder(const std::vector<uint8_t>& levels)
{
    std::vector<int32_t> order(levels.size());
    std::iota(order.begin(), order.end(), 0);
    if (levels.empty() || levels.size() > size_t(std::numeric_limits<int32_t>::max()))
        return order;
    static_assert(sizeof(UBiDiLevel) == sizeof(uint8_t));
    ubidi_reorderVisual(levels.data(), int32_t(levels.size()), order.data());
    return order;
}
