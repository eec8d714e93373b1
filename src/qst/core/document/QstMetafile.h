#pragma once
// Pictures in the Windows metafile formats (EMF with its EMF+ comments, WMF),
// drawn at 96 pixels an inch of the metafile's frame: an EMF through
// libemf2svg, whose SVG Qt SVG draws; a WMF through libwmf's player, whose
// drawing calls land on a painter of ours (its own SVG device names colours
// from a short table). Both libraries are C of uneven robustness: the bytes
// are first walked by our own check, which bounds the size, the record count,
// every record's length, the counts and offsets inside the records that carry
// them, the object indexes and the frame; the libraries see only what passed.
// The EMF's SVG is bounded and refused when it declares entities or links
// outside itself (a text of the file could); the WMF player allocates from a
// bounded pool and is stopped past its time.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

#include <cstdint>
#include <optional>

// What one metafile may make the program spend.
struct TQstMetafileLimits {
    std::int64_t MaxBytes = std::int64_t(16) << 20;
    std::int64_t MaxRecords = 200000;
    // The pixels it is drawn to (at 96 pixels an inch of its frame), and a
    // side's pixels: a frame past either is refused before any drawing.
    std::int64_t MaxPixels = std::int64_t(64) << 20;
    int MaxSide = 16384;
    // The SVG the EMF converter writes, and what the WMF player may allocate.
    std::int64_t MaxSvgBytes = std::int64_t(64) << 20;
    std::int64_t MaxConverterBytes = std::int64_t(256) << 20;
    // The WMF player is stopped past this; the EMF converter, which
    // cannot be stopped, is bounded by the records and bytes above.
    int MaxMilliseconds = 10000;
};

class TQstMetafile {
public:
    enum class TKind : std::uint8_t { Emf, Wmf };

    using TLimits = TQstMetafileLimits;

    // The kind of a file extension ("emf", ".WMF"...), none for another.
    static std::optional<TKind> KindOf(QString extension);

    TQstMetafile(QByteArray bytes, TKind kind, const TLimits& limits = TLimits());

    // The header and record walk. False, with Refusal() saying why, for bytes
    // the libraries must not see; else Size() is the picture's size.
    bool Check();
    QSize Size() const { return m_size; }
    std::int64_t Records() const { return m_records; }
    // What the picture takes once drawn (4 bytes a pixel).
    std::int64_t PixelBytes() const { return std::int64_t(m_size.width()) * m_size.height() * 4; }

    // The picture drawn at Size() on a transparent ground (checked first when
    // Check was not called); a null image, with Refusal() saying why, when it
    // cannot be drawn. `maxSvgBytes`, when given, bounds the SVG further (what
    // is left of a document's budget).
    QImage Render(std::int64_t maxSvgBytes = -1);
    // The SVG the EMF converter wrote, refused as Render refuses it.
    QByteArray Svg(std::int64_t maxSvgBytes = -1);

    const QString& Refusal() const { return m_refusal; }

private:
    bool CheckEmf();
    bool CheckWmf();
    bool Refuse(const QString& why);
    QByteArray EmfToSvg(std::int64_t maxSvgBytes);
    bool DrawWmf(QPainter& painter);
    QImage BlankImage();
    bool SvgIsSelfContained(const QByteArray& svg);

    QByteArray m_bytes;
    TKind m_kind;
    TLimits m_limits;
    bool m_checked = false;
    bool m_valid = false;
    QSize m_size;
    std::int64_t m_records = 0;
    QString m_refusal;
};
