#include "spreadsheet/paint/ssLongLine.h"

#include <QCache>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <memory>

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

// Room for the pieces of a screen of a few thousand lines of 20,000 characters
// (16 bytes a piece: 8 MB at most).
constexpr qsizetype kKeptPieces = qsizetype(1) << 19;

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
    thread_local QCache<TLongLineKey, TssLinePieces> kept(kKeptPieces);
    thread_local TssLinePieces unkept;
    TLongLineKey key{font, qHash(QStringView(text), QHashSeed::globalSeed()), text.size()};
    if (const TssLinePieces* pieces = kept.object(key))
        return pieces;
    if (text.contains(QChar(0x9C)) || !ReadsLeftToRight(text))
        return nullptr;
    auto pieces = std::make_unique<TssLinePieces>(MeasureLinePieces(QFontMetricsF(font), text));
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
        return int((pieces->back().Reach64 + 32) >> 6);
    return text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(text);
}
