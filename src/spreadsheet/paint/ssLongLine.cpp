#include "spreadsheet/paint/ssLongLine.h"

#include "common/containers/ThreadSpares.h"
#include "common/text/Graphemes.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/paint/ssLineBidi.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <array>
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
    // kerning, no ligature joins them). Kept for pairs of single code points
    // only: a side with a mark ("A" + U+0301) kerns otherwise than its letter.
    bool Apart(QStringView left, QStringView right) const
    {
        const bool single = !left.isEmpty() && !right.isEmpty() && CodePointEndAfter(left, 0) == left.size() &&
                            CodePointEndAfter(right, 0) == right.size();
        const uint64_t pair = single ? uint64_t(CodePointAt(left, 0)) << 32 | uint64_t(CodePointAt(right, 0)) : 0;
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
// two characters (a letter with its marks, a character with its other half or
// a joiner: Graphemes.h), not between two letters that join (Arabic), and
// between two characters whose widths side by side are their widths alone
// (no kerning, no ligature). A word longer than a piece without such a place
// is one piece. A change of reading level, and a TAB, always cut.
class TPieceCutter {
public:
    TPieceCutter(const TKeptWidths& metrics, const QString& text, const TssBidiRuns& runs)
        : m_metrics(metrics), m_text(text), m_runs(runs), m_breaks(ItemBreaks())
    {
    }

    // Whether a script's run starts at `at`; `at` never goes back between calls.
    bool StartsAnItem(qsizetype at)
    {
        while (m_break < m_breaks.size() && m_breaks[m_break] < at)
            ++m_break;
        return m_break < m_breaks.size() && m_breaks[m_break] == at;
    }

    // The level of the run holding `at`; `at` never goes back between calls.
    uint8_t Level(qsizetype at)
    {
        if (m_runs.empty())
            return 0;
        while (m_runs[m_run].End <= at)
            ++m_run;
        return m_runs[m_run].Level;
    }

    // The end of what reads on from `start` without a forced cut.
    qsizetype StretchEnd(qsizetype start)
    {
        if (m_text[start] == u'\t')
            return start + 1;
        Level(start);
        qsizetype end = m_runs.empty() ? m_text.size() : m_runs[m_run].End;
        StartsAnItem(start + 1);
        if (m_break < m_breaks.size())
            end = std::min(end, m_breaks[m_break]);
        // The next TAB, looked for again only once passed (a line of many stretches and no TAB).
        if (m_nextTab < start) {
            m_nextTab = m_text.indexOf(u'\t', start);
            if (m_nextTab < 0)
                m_nextTab = m_text.size();
        }
        return std::min(m_nextTab, end);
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
    // Whether the letters either side of `at` join (marks between them let joining through).
    bool Joins(qsizetype at) const
    {
        if (!JoinsThePrevious(QChar::joiningType(CodePointAt(m_text, at))))
            return false;
        for (qsizetype before = at; before > 0;) {
            before = CodePointStartBefore(m_text, before);
            const QChar::JoiningType type = QChar::joiningType(CodePointAt(m_text, before));
            if (type != QChar::Joining_Transparent)
                return JoinsTheNext(type);
        }
        return false;
    }

    // Whether the characters either side of `at` are as wide side by side as alone.
    bool Apart(qsizetype at) const
    {
        const qsizetype before = CharacterBoundaryAtOrBefore(m_text, at - 1);
        const qsizetype after = NextCharacterBoundary(m_text, at);
        return m_metrics.Apart(QStringView(m_text).mid(before, at - before), QStringView(m_text).mid(at, after - at));
    }

    bool Cuttable(qsizetype at) const { return IsCharacterBoundary(m_text, at) && !Joins(at) && Apart(at); }

    // The changes of script the line must be cut at: those across which
    // the characters would kern if shaped together (a piece starting with a
    // space takes the script after it, where the whole line's space went
    // with the word before); the others change nothing, and a line whose
    // words change script every few words keeps fewer pieces.
    std::vector<qsizetype> ItemBreaks() const
    {
        std::vector<qsizetype> breaks = ScriptBreaks(m_text);
        breaks.erase(std::remove_if(breaks.begin(), breaks.end(),
                                    [&](qsizetype at) { return IsCharacterBoundary(m_text, at) && Apart(at); }),
                     breaks.end());
        return breaks;
    }

    const TKeptWidths& m_metrics;
    const QString& m_text;
    const TssBidiRuns& m_runs; // empty: all read left to right
    size_t m_run = 0;
    const std::vector<qsizetype> m_breaks;
    size_t m_break = 0;
    qsizetype m_nextTab = -1;
};

// `text` cut into pieces of about `piece` characters, measured in `metrics`;
// `runs` its stretches of one reading level (empty: all 0). Nothing for a
// line wider than 2^25 pixels, which is drawn whole.
std::shared_ptr<TssLongLine> MeasureLongLine(const TKeptWidths& metrics, const QString& text, const TssBidiRuns& runs,
                                             qsizetype piece = ssLinePiece)
{
    auto line = std::make_shared<TssLongLine>();
    TssLinePieces& pieces = line->Pieces;
    pieces.reserve(size_t(text.size() / piece + 1));
    TPieceCutter cutter(metrics, text, runs);
    // A TAB reaches the next stop of the whole line, counted from its start in the text's order.
    const int64_t tabStop64 = std::max<int64_t>(1, std::llround(metrics.horizontalAdvance(QStringLiteral("\t")) * 64));
    int64_t reach = 0;
    bool bothWays = false;
    const bool directed = !runs.empty();
    qsizetype stretchEnd = 0;
    for (qsizetype start = 0; start < text.size();) {
        const bool newItem = cutter.StartsAnItem(start);
        if (start >= stretchEnd)
            stretchEnd = cutter.StretchEnd(start);
        const bool tab = text[start] == u'\t';
        const qsizetype end = tab ? start + 1 : cutter.PieceEnd(start, stretchEnd, piece);
        const uint8_t level = cutter.Level(start);
        reach += tab ? (reach / tabStop64 + 1) * tabStop64 - reach
                     : std::llround(metrics.horizontalAdvance(ShownPart(text, start, end, level, directed)) * 64);
        if (reach > std::numeric_limits<int32_t>::max())
            return nullptr;
        pieces.push_back({uint32_t(end), uint32_t(level), uint32_t(tab), uint32_t(newItem), int32_t(reach)});
        bothWays = bothWays || (level & 1) != 0;
        start = end;
    }
    // Kept for many paints: without the room grown for more.
    pieces.shrink_to_fit();
    line->BothWays = bothWays;
    line->Directed = directed;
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
// text is held to tell it from another of the same hash. A text as long as a
// cell shares it with its copies (TssValue::SharedTextUnits) costs nothing
// more while its cell holds it, and is dropped once only this cache holds it
// (its cell changed, its workbook closed): a few lines are looked at on every
// call, past every such line met, and all of them whenever the texts kept
// have doubled. A shorter text is a copy made for the display: the cache
// holds it alone and counts it. What the lines' pieces, the texts counted
// and the cache's bookkeeping take is bounded by ssKeptLongLineBytes, the
// least recently used dropped first.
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
        // A text that does not own its characters (raw data) is copied: what it
        // points at may go.
        if (!key.Text.data_ptr().d_ptr())
            key.Text = QString(key.Text.constData(), key.Text.size());
        const bool shared = key.Text.size() >= TssValue::SharedTextUnits;
        // The entry, its index and the shared block with the allocator's headers.
        constexpr qsizetype kEntry = 256;
        const qsizetype bytes = kEntry + qsizetype(line->Pieces.capacity() * sizeof(TssLinePiece)) +
                                (shared ? 0 : TextBytes(key.Text));
        if (bytes > ssKeptLongLineBytes)
            return;
        const size_t hash = key.Hash;
        const QChar* data = key.Text.constData();
        if (shared && m_byText.count(data) == 0)
            m_sharedTextBytes += TextBytes(key.Text);
        TOrder& order = shared ? m_shared : m_owned;
        order.push_front({std::move(key), std::move(line), bytes, shared, ++m_clock});
        m_byHash.emplace(hash, order.begin());
        m_byText.emplace(data, order.begin());
        m_bytes += bytes;
        while (m_bytes > ssKeptLongLineBytes)
            DropLeastRecentlyUsed();
        if (m_sharedTextBytes > m_textAllowance) {
            SweepAll();
            m_textAllowance = std::max(ssKeptLongLineBytes, 2 * m_sharedTextBytes);
        }
    }

    // Every line whose text only this cache holds dropped: what is left.
    qsizetype SweepAll()
    {
        for (auto entry = m_shared.begin(); entry != m_shared.end();) {
            if (!Unheld(*entry)) {
                ++entry;
                continue;
            }
            // Every line of an unheld text is unheld: the next one of another text goes on.
            const QChar* data = entry->Key.Text.constData();
            auto next = std::next(entry);
            while (next != m_shared.end() && next->Key.Text.constData() == data)
                ++next;
            DropText(entry);
            entry = next;
        }
        return m_bytes;
    }

private:
    struct TEntry {
        TLongLineKey Key;
        std::shared_ptr<const TssLongLine> Line;
        qsizetype Bytes = 0;
        bool Shared = false; // its text is its cell's; else the cache's own, counted in Bytes
        uint64_t LastUse = 0;
    };
    using TOrder = std::list<TEntry>;

    // How many strings hold `text`'s characters (0: raw data another owns).
    static int Holders(const QString& text)
    {
        const QArrayData* d = const_cast<QString&>(text).data_ptr().d_ptr();
        return d ? d->ref_.loadRelaxed() : 0;
    }

    static qsizetype TextBytes(const QString& text) { return 32 + text.capacity() * qsizetype(sizeof(QChar)); }

    std::shared_ptr<const TssLongLine> Used(TOrder::iterator entry)
    {
        TOrder& order = entry->Shared ? m_shared : m_owned;
        order.splice(order.begin(), order, entry);
        entry->LastUse = ++m_clock;
        return entry->Line;
    }

    // Whether only this cache's lines hold `entry`'s text.
    bool Unheld(const TEntry& entry) const
    {
        if (!entry.Shared)
            return false;
        return Holders(entry.Key.Text) == int(m_byText.count(entry.Key.Text.constData()));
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
        const QChar* data = entry->Key.Text.constData();
        Unindex(m_byHash, entry->Key.Hash, entry);
        Unindex(m_byText, data, entry);
        if (entry->Shared && m_byText.count(data) == 0)
            m_sharedTextBytes -= TextBytes(entry->Key.Text);
        if (m_sweep == entry)
            ++m_sweep;
        m_bytes -= entry->Bytes;
        (entry->Shared ? m_shared : m_owned).erase(entry);
    }

    void DropLeastRecentlyUsed()
    {
        if (m_owned.empty() || (!m_shared.empty() && m_shared.back().LastUse < m_owned.back().LastUse))
            Drop(std::prev(m_shared.end()));
        else
            Drop(std::prev(m_owned.end()));
    }

    // `entry` and every other line of its text.
    void DropText(TOrder::iterator entry)
    {
        const QChar* data = entry->Key.Text.constData();
        for (auto it = m_byText.find(data); it != m_byText.end(); it = m_byText.find(data))
            Drop(it->second);
    }

    // Lines looked at in turn until a few still held by their cells are met
    // (or all were): one whose text only this cache holds is gone from its
    // cell. A workbook closed lets go of all its lines at the next call.
    void Sweep()
    {
        constexpr int kHeld = 4;
        int held = 0;
        for (size_t looked = 0, count = m_shared.size(); held < kHeld && looked < count && !m_shared.empty(); ++looked) {
            if (m_sweep == m_shared.end())
                m_sweep = m_shared.begin();
            const TOrder::iterator entry = m_sweep++;
            if (Unheld(*entry))
                DropText(entry);
            else
                ++held;
        }
    }

    // The lines whose texts their cells share, which the sweep looks at, and
    // those whose texts the cache holds alone.
    TOrder m_shared;
    TOrder m_owned;
    uint64_t m_clock = 0;
    std::unordered_multimap<size_t, TOrder::iterator> m_byHash;
    std::unordered_multimap<const QChar*, TOrder::iterator> m_byText;
    TOrder::iterator m_sweep = m_shared.end();
    qsizetype m_bytes = 0;
    qsizetype m_sharedTextBytes = 0; // of the texts shared with cells, each once
    qsizetype m_textAllowance = ssKeptLongLineBytes;
};

} // namespace

QString ShownPart(const QString& text, qsizetype start, qsizetype end, int level, bool directed)
{
    if (!directed)
        return text.mid(start, end - start);
    QString part(end - start + 1, Qt::Uninitialized);
    QChar* out = part.data();
    *out++ = QChar((level & 1) ? 0x202E : 0x202D);
    for (const QChar c : QStringView(text).mid(start, end - start))
        if ((c.unicode() < 0x202A || c.unicode() > 0x202E) && (c.unicode() < 0x2066 || c.unicode() > 0x2069))
            *out++ = c;
    part.truncate(out - part.constData());
    return part;
}

std::vector<qsizetype> ScriptBreaks(QStringView text)
{
    std::vector<qsizetype> breaks;
    // Below the Greek block every character is Latin, common or a mark.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0370; }))
        return breaks;
    QChar::Script script = QChar::Script_Common;
    // A line repeats the few letters of its script: their scripts are kept at hand.
    struct TKnown {
        char32_t Code = 0;
        QChar::Script Script = QChar::Script_Common;
    };
    std::array<TKnown, 256> known{};
    for (qsizetype at = 0; at < text.size(); at = CodePointEndAfter(text, at)) {
        const char32_t code = CodePointAt(text, at);
        TKnown& slot = known[code & 0xFF];
        if (slot.Code != code) {
            slot.Code = code;
            slot.Script = QChar::script(code);
        }
        const QChar::Script next = slot.Script;
        if (next == script || next <= QChar::Script_Common)
            continue;
        if (script <= QChar::Script_Common) {
            script = next;
            continue;
        }
        switch (QChar::category(code)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue; // a mark never leaves its letter, whatever its script
        default:
            break;
        }
        breaks.push_back(at);
        script = next;
    }
    return breaks;
}

std::vector<int32_t> TssLongLine::Shown() const
{
    if (!BothWays)
        return {};
    std::vector<uint8_t> levels(Pieces.size());
    std::transform(Pieces.begin(), Pieces.end(), levels.begin(), [](const TssLinePiece& p) { return uint8_t(p.Level); });
    return VisualOrder(levels);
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
    const std::optional<TssBidiRuns> runs = LineBidiRuns(text, level ? Qt::RightToLeft : Qt::LeftToRight);
    if (!runs)
        return nullptr;
    std::shared_ptr<const TssLongLine> line = MeasureLongLine(KeptWidths(font), text, *runs);
    if (line)
        kept.Keep(std::move(key), line);
    return line;
}

std::shared_ptr<const TssLongLine> LongLinePieces(const QFont& font, const QString& text)
{
    return LongLinePieces(font, text, QGuiApplication::layoutDirection());
}

int LineWidth(const QFont& font, const QString& text)
{
    if (const std::shared_ptr<const TssLongLine> line = LongLinePieces(font, text))
        return line->Width();
    return text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text);
}

qsizetype SweptLongLineBytes() { return ThreadOwn<TKeptLines>().SweepAll(); }
