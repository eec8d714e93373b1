#include "spreadsheet/paint/ssLongLine.h"

#include "common/containers/ThreadSpares.h"

#include <QCache>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A line is known by its font and a 64-bit hash of its text, seeded anew in
// every process: keeping the text itself would keep every text a screen ever
// showed alive, and comparing it would cost what hashing it does.
struct TLongLineKey {
    QFont Font;
    size_t Hash = 0;
    qsizetype Size = 0;
    bool operator==(const TLongLineKey& other) const
    {
        return Hash == other.Hash && Size == other.Size && Font == other.Font;
    }
};

size_t qHash(const TLongLineKey& key, size_t seed = 0) noexcept { return key.Hash ^ seed; }

// A font's widths of the pieces and pairs it measured: the lines of a sheet
// repeat their words, and a text made by repeating one (REPT) is cut into the
// same few pieces again and again.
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

private:
    static constexpr qsizetype kKeptWidths = 8192; // of pieces of about 32 characters: 1.5 MB at most
    QFont m_font;
    QFontMetricsF m_metrics;
    mutable QHash<QString, qreal> m_widths;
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

// Room for the pieces of a screen of a few thousand lines of 20,000 characters
// (8 bytes a piece: 8 MB at most).
constexpr qsizetype kKeptPieces = qsizetype(1) << 20;

// The pieces of the lines a thread measured, and those of the last line too
// long to keep.
struct TKeptLinePieces {
    QCache<TLongLineKey, TssLinePieces> Kept{kKeptPieces};
    TssLinePieces Unkept;
};

} // namespace

bool ReadsLeftToRight(QStringView text)
{
    for (const QChar c : text)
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
    return true;
}

const TssLinePieces* LongLinePieces(const QFont& font, const QString& text)
{
    if (text.size() <= ssFirstLineStretch)
        return nullptr;
    // Painting happens on one thread at a time, each with its own lines.
    TKeptLinePieces& shelf = ThreadOwn<TKeptLinePieces>();
    QCache<TLongLineKey, TssLinePieces>& kept = shelf.Kept;
    TssLinePieces& unkept = shelf.Unkept;
    TLongLineKey key{font, qHash(QStringView(text), QHashSeed::globalSeed()), text.size()};
    if (const TssLinePieces* pieces = kept.object(key))
        return pieces;
    if (text.contains(QChar(0x9C)) || !ReadsLeftToRight(text))
        return nullptr;
    auto pieces = std::make_unique<TssLinePieces>(MeasureLinePieces(KeptWidths(font), text));
    if (pieces->empty())
        return nullptr;
    const qsizetype cost = qsizetype(pieces->size());
    if (cost > kKeptPieces) {
        unkept = std::move(*pieces);
        return &unkept;
    }
    TssLinePieces* measured = pieces.release();
    kept.insert(std::move(key), measured, cost);
    return measured;
}

int LineWidth(const QFont& font, const QString& text)
{
    if (const TssLinePieces* pieces = LongLinePieces(font, text))
        return int((int64_t(pieces->back().Reach64) + 32) >> 6);
    return text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text);
}
