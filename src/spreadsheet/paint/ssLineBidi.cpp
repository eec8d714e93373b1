#include "spreadsheet/paint/ssLineBidi.h"

#include <QChar>

#include <algorithm>

namespace {

using TDir = QChar::Direction;

// What the last rule does with a character: a boundary neutral takes its
// neighbours' level; white space at the line's end or before a TAB, and the
// TAB itself, take the paragraph's.
enum : uint8_t { kBoundary = 1, kMaybeReset = 2, kReset = 4 };

// The painter leaves these to a layout of its own (explicit levels, a new
// line or paragraph, an embedded object).
bool LeftToThePainter(TDir dir, char32_t code)
{
    switch (dir) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
    case QChar::DirB:
        return true;
    default:
        return code == QChar::LineSeparator || code == QChar::ObjectReplacementCharacter;
    }
}

bool IsNumber(TDir dir) { return dir == QChar::DirEN || dir == QChar::DirAN; }

// The weak types resolved (W1 to W7) over the whole line, one isolating run
// sequence starting and ending at the paragraph's direction `sos`.
void ResolveWeakTypes(std::vector<TDir>& dirs, TDir sos)
{
    const size_t n = dirs.size();
    // W1 (marks take the type before them), W2 (European numbers after
    // Arabic letters are Arabic numbers), W3 (Arabic letters are R).
    TDir last = sos;
    TDir lastStrong = sos;
    for (size_t pos = 0; pos < n; ++pos) {
        TDir current = dirs[pos];
        if (current == QChar::DirNSM) {
            current = last;
            dirs[pos] = current;
        } else if (current == QChar::DirBN) {
            current = last;
        }
        if (current == QChar::DirEN && lastStrong == QChar::DirAL) {
            current = QChar::DirAN;
            dirs[pos] = current;
        }
        if (current == QChar::DirL || current == QChar::DirR) {
            lastStrong = current;
        } else if (current == QChar::DirAL) {
            lastStrong = current;
            dirs[pos] = QChar::DirR;
        }
        last = current;
    }
    // W4: one separator between two numbers of a kind joins them.
    {
        TDir secondLast = sos;
        size_t lastPos = 0;
        TDir lastDir = dirs[0];
        for (size_t pos = 1; pos < n; ++pos) {
            const TDir current = dirs[pos];
            if (current == QChar::DirBN)
                continue;
            if (lastDir == QChar::DirES && current == QChar::DirEN && secondLast == QChar::DirEN) {
                lastDir = QChar::DirEN;
                dirs[lastPos] = lastDir;
            } else if (lastDir == QChar::DirCS) {
                if (current == QChar::DirEN && secondLast == QChar::DirEN) {
                    lastDir = QChar::DirEN;
                    dirs[lastPos] = lastDir;
                } else if (current == QChar::DirAN && secondLast == QChar::DirAN) {
                    lastDir = QChar::DirAN;
                    dirs[lastPos] = lastDir;
                }
            }
            secondLast = lastDir;
            lastDir = current;
            lastPos = pos;
        }
    }
    // W5: terminators beside a European number join it.
    {
        std::ptrdiff_t firstTerminator = -1;
        TDir lastDir = dirs[0];
        if (lastDir == QChar::DirET || lastDir == QChar::DirBN)
            firstTerminator = 0;
        for (size_t pos = 1; pos < n; ++pos) {
            TDir current = dirs[pos];
            if (current == QChar::DirBN)
                continue;
            if (current == QChar::DirET) {
                if (lastDir == QChar::DirEN) {
                    current = QChar::DirEN;
                    dirs[pos] = current;
                } else if (firstTerminator < 0) {
                    firstTerminator = std::ptrdiff_t(pos);
                }
            } else if (firstTerminator >= 0) {
                if (current == QChar::DirEN)
                    std::fill(dirs.begin() + firstTerminator, dirs.begin() + std::ptrdiff_t(pos), QChar::DirEN);
                else
                    firstTerminator = -1;
            }
            lastDir = current;
        }
    }
    // W6 (other separators and terminators are neutral), W7 (European
    // numbers after left-to-right letters read left to right).
    lastStrong = sos;
    for (TDir& dir : dirs) {
        if (dir == QChar::DirBN)
            continue;
        if (dir == QChar::DirET || dir == QChar::DirES || dir == QChar::DirCS)
            dir = QChar::DirON;
        else if (dir == QChar::DirL || dir == QChar::DirR)
            lastStrong = dir;
        else if (dir == QChar::DirEN && lastStrong == QChar::DirL)
            dir = QChar::DirL;
    }
}

// N0: a pair of brackets takes the direction of what it holds, or of what
// comes before it when what it holds reads against the paragraph.
void ResolveBracketPairs(QStringView text, std::vector<TDir>& dirs, TDir sos, TDir embedding)
{
    struct TPair {
        qsizetype Open;
        qsizetype Close = -1;
    };
    struct TOpen {
        char32_t Closing;
        size_t Pair;
    };
    constexpr size_t kDepth = 63;
    std::vector<TPair> pairs;
    std::vector<TOpen> open;
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        if (dirs[size_t(pos)] != QChar::DirON)
            continue;
        const char16_t c = text[pos].unicode();
        const char32_t mirrored = QChar::mirroredChar(char32_t(c));
        if (mirrored == c)
            continue;
        const QChar::Category category = QChar::category(char32_t(c));
        if (category == QChar::Punctuation_Open) {
            if (open.size() == kDepth) { // too deep: no pair is resolved
                pairs.clear();
                break;
            }
            open.push_back({mirrored, pairs.size()});
            pairs.push_back({pos});
        } else if (category == QChar::Punctuation_Close) {
            // U+2329 and U+3009 close each other's openings too.
            auto closes = [&](char32_t closing) {
                return closing == c || (closing == 0x3009 && c == 0x232A) || (closing == 0x232A && c == 0x3009);
            };
            for (size_t k = open.size(); k-- > 0;)
                if (closes(open[k].Closing)) {
                    pairs[open[k].Pair].Close = pos;
                    open.resize(k);
                    break;
                }
        }
    }
    TDir lastStrong = sos;
    qsizetype scanned = 0;
    for (const TPair& pair : pairs) {
        if (pair.Close <= 0)
            continue;
        TDir held = QChar::DirON;
        for (qsizetype k = pair.Open + 1; k < pair.Close; ++k) {
            const TDir dir = dirs[size_t(k)];
            if (dir == QChar::DirL) {
                held = dir;
                if (embedding == dir)
                    break;
            } else if (dir == QChar::DirR || IsNumber(dir)) {
                held = QChar::DirR;
                if (embedding == QChar::DirR)
                    break;
            }
        }
        if (held == QChar::DirON)
            continue;
        TDir resolved = embedding;
        if (held != embedding) {
            for (; scanned < pair.Open; ++scanned) {
                const TDir dir = dirs[size_t(scanned)];
                if (dir == QChar::DirR || IsNumber(dir))
                    lastStrong = QChar::DirR;
                else if (dir == QChar::DirL)
                    lastStrong = QChar::DirL;
            }
            resolved = lastStrong;
        }
        dirs[size_t(pair.Open)] = resolved;
        dirs[size_t(pair.Close)] = resolved;
        for (qsizetype k = pair.Close + 1; k < text.size() && text[k].direction() == QChar::DirNSM; ++k)
            dirs[size_t(k)] = resolved;
    }
}

// N1, N2: neutrals between two strong types of one direction take it, the
// others the paragraph's; numbers count as right to left.
void ResolveNeutrals(std::vector<TDir>& dirs, TDir sos, TDir embedding)
{
    TDir lastStrong = sos;
    std::ptrdiff_t neutralFrom = -1;
    const size_t n = dirs.size();
    for (size_t pos = 0; pos <= n; ++pos) {
        const TDir current = pos < n ? dirs[pos] : sos; // the end of the line: as its start
        switch (current) {
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirEN:
        case QChar::DirAN: {
            const TDir strong = IsNumber(current) ? QChar::DirR : current;
            if (neutralFrom >= 0) {
                const TDir dir = lastStrong == strong ? strong : embedding;
                for (size_t k = size_t(neutralFrom); k < pos; ++k)
                    if (dirs[k] != QChar::DirBN)
                        dirs[k] = dir;
                neutralFrom = -1;
            }
            lastStrong = strong;
            break;
        }
        default:
            if (neutralFrom < 0)
                neutralFrom = std::ptrdiff_t(pos);
            break;
        }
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

std::optional<std::vector<uint8_t>> LineBidiLevels(QStringView text, Qt::LayoutDirection direction)
{
    const size_t n = size_t(text.size());
    const uint8_t base = uint8_t(ParagraphLevel(text, direction));
    std::vector<TDir> dirs(n, QChar::DirL);
    // As the painter looks for a letter read right to left: a unit at a time
    // (every character it leaves to its layout is a single unit too).
    bool readsBothWays = base != 0;
    for (size_t i = 0; i < n; ++i) {
        const QChar unit = text[qsizetype(i)];
        if (unit.isHighSurrogate() && i + 1 < n) {
            dirs[i] = QChar::direction(QChar::surrogateToUcs4(unit, text[qsizetype(i) + 1]));
            dirs[++i] = QChar::DirNSM; // the second half goes with the first
            continue;
        }
        const TDir dir = unit.direction();
        if (LeftToThePainter(dir, unit.unicode()))
            return std::nullopt;
        readsBothWays = readsBothWays || dir == QChar::DirR || dir == QChar::DirAL || dir == QChar::DirAN;
        dirs[i] = dir;
    }
    if (!readsBothWays || n == 0)
        return std::vector<uint8_t>();

    std::vector<uint8_t> levels(n, 0);
    std::vector<uint8_t> flags(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (dirs[i] == QChar::DirBN)
            flags[i] = kBoundary | kMaybeReset;
        else if (dirs[i] == QChar::DirWS)
            flags[i] = kMaybeReset;
        else if (dirs[i] == QChar::DirS)
            flags[i] = kReset;
    }

    const TDir sos = base ? QChar::DirR : QChar::DirL;
    ResolveWeakTypes(dirs, sos);
    ResolveBracketPairs(text, dirs, sos, sos);
    ResolveNeutrals(dirs, sos, sos);
    // I1, I2.
    for (size_t pos = 0; pos < n; ++pos)
        switch (dirs[pos]) {
        case QChar::DirL:
            levels[pos] = uint8_t((base + 1) & ~1);
            break;
        case QChar::DirR:
            levels[pos] = uint8_t(base | 1);
            break;
        case QChar::DirAN:
        case QChar::DirEN:
            levels[pos] = uint8_t((base + 2) & ~1);
            break;
        default:
            break;
        }
    // Boundary neutrals: the level before them, or after them when lower.
    int lastLevel = base;
    std::ptrdiff_t boundaryFrom = -1;
    for (size_t i = 0; i < n; ++i) {
        if (flags[i] & kBoundary) {
            if (boundaryFrom < 0)
                boundaryFrom = std::ptrdiff_t(i);
            levels[i] = uint8_t(lastLevel);
            continue;
        }
        const int level = levels[i];
        if (boundaryFrom >= 0 && level < lastLevel)
            std::fill(levels.begin() + boundaryFrom, levels.begin() + std::ptrdiff_t(i), uint8_t(level));
        boundaryFrom = -1;
        lastLevel = level;
    }
    if (boundaryFrom >= 0 && base < lastLevel)
        std::fill(levels.begin() + boundaryFrom, levels.end(), base);
    // L1: TABs, and white space before them or at the end, at the paragraph's level.
    bool reset = true;
    for (size_t i = n; i-- > 0;) {
        if (flags[i] & kReset) {
            levels[i] = base;
            reset = true;
        } else if (reset && (flags[i] & kMaybeReset)) {
            levels[i] = base;
        } else {
            reset = false;
        }
    }
    return levels;
}

std::vector<int32_t> VisualOrder(const std::vector<uint8_t>& levels)
{
    std::vector<int32_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
    if (levels.empty())
        return order;
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    const int lowestOdd = *low | 1;
    for (int level = *high; level >= lowestOdd; --level) {
        for (size_t i = 0; i < levels.size();) {
            if (levels[i] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < levels.size() && levels[end] >= level)
                ++end;
            std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return order;
}
