#include "spreadsheet/paint/ssLongLine.h"

#include "common/containers/ThreadSpares.h"
#include "spreadsheet/paint/ssLineBidi.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <limits>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// A font's widths of the pieces it measured, and whether pairs of clusters
// it shaped side by side are as wide as alone: the lines of a sheet repeat
// their words, and a text made by repeating one (REPT) is cut into the same
// few pieces again and again.
class TKeptWidths {
public:
    explicit TKeptWidths(const QFont& font) : m_font(font), m_metrics(font) {}
    const QFont& Font() const { return m_font; }
    qreal horizontalAdvance(const QString& text) const
    {
        auto it = m_widths.constFind(text);
        if (it != m_widths.constEnd())
            return *it;
        if (m_widths.size() >= kKeptWidths)
            m_widths.clear();
        return *m_widths.insert(text, m_metrics.horizontalAdvance(text));
    }
    // Whether `left` and `right` side by side are as wide as each alone (no
    // kerning, no ligature joins them).
    bool Apart(QStringView left, QStringView right) const
    {
        const bool single = left.size() <= 2 && right.size() <= 2;
        const uint64_t pair = single ? uint64_t(left.toUcs4().value(0)) << 32 | uint64_t(right.toUcs4().value(0)) : 0;
        if (single) {
            auto it = m_pairs.constFind(pair);
            if (it != m_pairs.constEnd())
                return *it;
        }
        const QString l = left.toString();
        const QString r = right.toString();
        const bool apart = horizontalAdvance(l + r) == horizontalAdvance(l) + horizontalAdvance(r);
        if (single) {
            if (m_pairs.size() >= kKeptWidths)
                m_pairs.clear();
            m_pairs.insert(pair, apart);
        }
        return apart;
    }

private:
    static constexpr qsizetype kKeptWidths = 8192; // of pieces of about 32 characters: 1.5 MB at most
    QFont m_font;
    QFontMetricsF m_metrics;
    mutable QHash<QString, qreal> m_widths;
    mutable QHash<uint64_t, bool> m_pairs; // of single characters
};

// The kept widths of `font`, among those of the last few fonts measured.
const TKeptWidths& KeptWidths(const QFont& font)
{
    constexpr size_t kFonts = 4;
    std::vector<std::unique_ptr<TKeptWidths>>& fonts = ThreadOwn<std::vector<std::unique_ptr<TKeptWidths>>>();
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto& kept) { return kept->Font() == font; });
    if (it == fonts.end()) {
        if (fonts.size() == kFonts)
            fonts.erase(fonts.begin());
        fonts.push_back(std::make_unique<TKeptWidths>(font));
        it = fonts.end() - 1;
    }
    return **it;
}

char32_t CodeAt(const QString& text, qsizetype at)
{
    const QChar c = text[at];
    return c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()
               ? QChar::surrogateToUcs4(c, text[at + 1])
               : char32_t(c.unicode());
}

// The start of the character ending before `at`.
qsizetype CharacterBefore(const QString& text, qsizetype at)
{
    return text[at - 1].isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate() ? at - 2 : at - 1;
}

qsizetype CharacterAfter(const QString& text, qsizetype at) { return CodeAt(text, at) > 0xFFFF ? at + 2 : at + 1; }

bool ExtendsItsCluster(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

bool JoinsTheNext(QChar::JoiningType type)
{
    return type == QChar::Joining_Dual || type == QChar::Joining_Left || type == QChar::Joining_Causing;
}

bool JoinsThePrevious(QChar::JoiningType type)
{
    return type == QChar::Joining_Dual || type == QChar::Joining_Right || type == QChar::Joining_Causing;
}

// Where a line's pieces end. A cut falls after a space where one is near,
// else anywhere near, but only where shaping joins nothing across it: between
// two clusters (a letter with its marks, a character with its other half or
// a joiner), not between two letters that join (Arabic), and between two
// clusters whose widths side by side are their widths alone (no kerning, no
// ligature). A word longer than a piece without such a place is one piece. A
// change of reading level, and a TAB, always cut.
class TPieceCutter {
public:
    TPieceCutter(const TKeptWidths& metrics, const QString& text, const std::vector<uint8_t>& levels)
        : m_metrics(metrics), m_text(text), m_levels(levels)
    {
    }

    uint8_t Level(qsizetype at) const { return m_levels.empty() ? 0 : m_levels[size_t(at)]; }

    // The end of what reads on from `start` without a forced cut.
    qsizetype StretchEnd(qsizetype start) const
    {
        if (m_text[start] == u'\t')
            return start + 1;
        qsizetype end = start + 1;
        while (end < m_text.size() && m_text[end] != u'\t' && Level(end) == Level(start))
            ++end;
        return end;
    }

    // The end of the piece starting at `start` in a stretch ending at `end`.
    qsizetype PieceEnd(qsizetype start, qsizetype end, qsizetype piece)
    {
        if (end - start <= 2 * piece)
            return end;
        const qsizetype from = start + piece;
        const qsizetype near = std::min(end, from + piece);
        for (qsizetype at = from; at < near; ++at)
            if (m_text[at - 1] == u' ' && Cuttable(at))
                return at;
        for (qsizetype at = from; at < end; ++at)
            if (Cuttable(at))
                return at;
        return end;
    }

private:
    bool StartsACluster(qsizetype at) const
    {
        return !m_text[at].isLowSurrogate() && !ExtendsItsCluster(CodeAt(m_text, at)) &&
               QChar::category(CodeAt(m_text, CharacterBefore(m_text, at))) != QChar::Other_Format;
    }

    // Whether the letters either side of `at` join (marks between them let joining through).
    bool Joins(qsizetype at) const
    {
        if (!JoinsThePrevious(QChar::joiningType(CodeAt(m_text, at))))
            return false;
        for (qsizetype before = at; before > 0;) {
            before = CharacterBefore(m_text, before);
            const QChar::JoiningType type = QChar::joiningType(CodeAt(m_text, before));
            if (type != QChar::Joining_Transparent)
                return JoinsTheNext(type);
        }
        return false;
    }

    bool Cuttable(qsizetype at)
    {
        if (!StartsACluster(at) || Joins(at))
            return false;
        qsizetype clusterStart = CharacterBefore(m_text, at);
        while (clusterStart > 0 && !StartsACluster(clusterStart))
            clusterStart = CharacterBefore(m_text, clusterStart);
        qsizetype clusterEnd = CharacterAfter(m_text, at);
        while (clusterEnd < m_text.size() && !StartsACluster(clusterEnd))
            clusterEnd = CharacterAfter(m_text, clusterEnd);
        return m_metrics.Apart(QStringView(m_text).mid(clusterStart, at - clusterStart),
                               QStringView(m_text).mid(at, clusterEnd - at));
    }

    const TKeptWidths& m_metrics;
    const QString& m_text;
    const std::vector<uint8_t>& m_levels; // empty: all read left to right
};

// `text` cut into pieces of about `piece` characters, measured in `metrics`;
// `levels` the reading level of each of its characters (empty: all 0).
// Nothing for a line wider than 2^25 pixels, which is drawn whole.
std::shared_ptr<TssLongLine> MeasureLongLine(const TKeptWidths& metrics, const QString& text,
                                             const std::vector<uint8_t>& levels, qsizetype piece = ssLinePiece)
{
    auto line = std::make_shared<TssLongLine>();
    TssLinePieces& pieces = line->Pieces;
    pieces.reserve(size_t(text.size() / piece + 1));
    TPieceCutter cutter(metrics, text, levels);
    // A TAB reaches the next stop of the whole line, counted from its start in the text's order.
    const int64_t tabStop64 = std::max<int64_t>(1, std::llround(metrics.horizontalAdvance(QStringLiteral("\t")) * 64));
    int64_t reach = 0;
    bool bothWays = false;
    qsizetype stretchEnd = 0;
    for (qsizetype start = 0; start < text.size();) {
        if (start >= stretchEnd)
            stretchEnd = cutter.StretchEnd(start);
        const bool tab = text[start] == u'\t';
        const qsizetype end = tab ? start + 1 : cutter.PieceEnd(start, stretchEnd, piece);
        reach += tab ? (reach / tabStop64 + 1) * tabStop64 - reach
                     : std::llround(metrics.horizontalAdvance(text.mid(start, end - start)) * 64);
        if (reach > std::numeric_limits<int32_t>::max())
            return nullptr;
        pieces.push_back({uint32_t(end), uint32_t(cutter.Level(start)), uint32_t(tab), int32_t(reach)});
        bothWays = bothWays || cutter.Level(start) != 0;
        start = end;
    }
    line->BothWays = bothWays;
    return line;
}

// A line is known by its font, its paragraph's level and its text.
struct TLongLineKey {
    QFont Font;
    QString Text;
    size_t Hash = 0;
    int Level = 0;
    bool operator==(const TLongLineKey& other) const
    {
        // The same text as its cell holds it is the text, without reading it again.
        return Hash == other.Hash && Level == other.Level && Text.size() == other.Text.size() && Font == other.Font &&
               (Text.constData() == other.Text.constData() || Text == other.Text);
    }
};

// The long lines a thread measured, the most recently used first. A line's
// text is held to tell it from another of the same hash: shared with its
// cell, it costs nothing more while the cell holds it, and a line whose cell
// let its text go is dropped when met (a few are looked at on every call).
// What the lines' pieces and the cache's bookkeeping take is bounded by
// ssKeptLongLineBytes, the least recently used dropped first.
class TKeptLines {
public:
    // The line whose text is `text` itself, as its cell holds it: found
    // without reading the text (a kept text cannot change, nor be freed for
    // another to take its place).
    std::shared_ptr<const TssLongLine> FindHeld(const QFont& font, const QString& text, int level)
    {
        Sweep();
        const auto [from, to] = m_byText.equal_range(text.constData());
        for (auto it = from; it != to; ++it) {
            const TLongLineKey& key = it->second->Key;
            if (key.Text.size() == text.size() && key.Level == level && key.Font == font)
                return Used(it->second);
        }
        return nullptr;
    }

    std::shared_ptr<const TssLongLine> Find(const TLongLineKey& key)
    {
        const auto [from, to] = m_byHash.equal_range(key.Hash);
        for (auto it = from; it != to; ++it)
            if (it->second->Key == key)
                return Used(it->second);
        return nullptr;
    }

    void Keep(TLongLineKey key, std::shared_ptr<const TssLongLine> line)
    {
        // The entry, its index and the shared block with the allocator's headers.
        constexpr qsizetype kEntry = 256;
        const qsizetype bytes = kEntry + qsizetype(line->Pieces.capacity() * sizeof(TssLinePiece));
        if (bytes > ssKeptLongLineBytes)
            return;
        const size_t hash = key.Hash;
        m_order.push_front({std::move(key), std::move(line), bytes});
        m_byHash.emplace(hash, m_order.begin());
        m_byText.emplace(m_order.front().Key.Text.constData(), m_order.begin());
        m_bytes += bytes;
        while (m_bytes > ssKeptLongLineBytes)
            Drop(std::prev(m_order.end()));
    }

private:
    struct TEntry {
        TLongLineKey Key;
        std::shared_ptr<const TssLongLine> Line;
        qsizetype Bytes = 0;
    };
    using TOrder = std::list<TEntry>;

    std::shared_ptr<const TssLongLine> Used(TOrder::iterator entry)
    {
        m_order.splice(m_order.begin(), m_order, entry);
        return entry->Line;
    }

    template <typename TIndex, typename TKey>
    static void Unindex(TIndex& index, const TKey& key, TOrder::iterator entry)
    {
        const auto [from, to] = index.equal_range(key);
        for (auto it = from; it != to; ++it)
            if (it->second == entry) {
                index.erase(it);
                return;
            }
    }

    void Drop(TOrder::iterator entry)
    {
        Unindex(m_byHash, entry->Key.Hash, entry);
        Unindex(m_byText, entry->Key.Text.constData(), entry);
        if (m_sweep == entry)
            ++m_sweep;
        m_bytes -= entry->Bytes;
        m_order.erase(entry);
    }

    // A few lines looked at in turn: one whose text only this cache still holds is gone from its cell.
    void Sweep()
    {
        for (int k = 0; k < 4 && !m_order.empty(); ++k) {
            if (m_sweep == m_order.end())
                m_sweep = m_order.begin();
            const TOrder::iterator entry = m_sweep++;
            if (entry->Key.Text.isDetached())
                Drop(entry);
        }
    }

    TOrder m_order;
    std::unordered_multimap<size_t, TOrder::iterator> m_byHash;
    std::unordered_multimap<const QChar*, TOrder::iterator> m_byText;
    TOrder::iterator m_sweep = m_order.end();
    qsizetype m_bytes = 0;
};

} // namespace

std::vector<int32_t> TssLongLine::Shown() const
{
    if (!BothWays) {
        std::vector<int32_t> order(Pieces.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = int32_t(k);
        return order;
    }
    std::vector<uint8_t> levels(Pieces.size());
    std::transform(Pieces.begin(), Pieces.end(), levels.begin(), [](const TssLinePiece& p) { return uint8_t(p.Level); });
    return VisualOrder(levels);
}

bool ReadsLeftToRight(QStringView text)
{
    // Nothing before Hebrew's block reads right to left: only the rest is
    // looked up (a screen of long lines asks this of every line it shows).
    for (const QChar c : text) {
        if (c.unicode() < 0x0590)
            continue;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirAN:
            return false;
        default:
            break;
        }
    }
    return true;
}

std::shared_ptr<const TssLongLine> LongLinePieces(const QFont& font, const QString& text, Qt::LayoutDirection direction)
{
    if (text.size() <= ssFirstLineStretch)
        return nullptr;
    // Painting happens on one thread at a time, each with its own lines.
    TKeptLines& kept = ThreadOwn<TKeptLines>();
    const int level = ParagraphLevel(text, direction);
    if (std::shared_ptr<const TssLongLine> line = kept.FindHeld(font, text, level))
        return line;
    TLongLineKey key{font, text, qHash(QStringView(text), QHashSeed::globalSeed()), level};
    if (std::shared_ptr<const TssLongLine> line = kept.Find(key))
        return line;
    if (text.contains(QChar(0x9C)) || text.size() > ssLongestLongLine)
        return nullptr;
    const std::optional<std::vector<uint8_t>> levels = LineBidiLevels(text, key.Level ? Qt::RightToLeft : Qt::LeftToRight);
    if (!levels)
        return nullptr;
    std::shared_ptr<const TssLongLine> line = MeasureLongLine(KeptWidths(font), text, *levels);
    if (line)
        kept.Keep(std::move(key), line);
    return line;
}

int LineWidth(const QFont& font, const QString& text)
{
    if (const std::shared_ptr<const TssLongLine> line = LongLinePieces(font, text))
        return line->Width();
    return text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text);
}
