/*
 * Checks the bytes of an EMF or WMF picture record by record, then draws it into an image. Check
 * comes before conversion or drawing: it walks the records, proves counts and offsets against the
 * record sizes, works out the picture's size in m_size and remembers its verdict. An EMF then
 * becomes an SVG through emf2svg, is searched for outside links and is drawn by QSvgRenderer. A
 * WMF is played by libwmf, whose callbacks paint straight onto a QPainter, with bounds on memory
 * and time. A failure gives an empty result and leaves its reason in m_refusal.
 */
#include "qst/core/document/QstMetafile.h"

#include "common/text/CodePage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/defs.h>
#include <libwmf/macro.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Puts the value together from single bytes, lowest first, so neither the host's byte order nor
// the alignment of `at` matters. There is no range check here: the caller must already know that
// the four bytes lie inside the array.
std::uint32_t Le32(const QByteArray& b, std::int64_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const QByteArray& b, std::int64_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return std::uint16_t(p[0] | p[1] << 8);
}
std::int32_t SLe32(const QByteArray& b, std::int64_t at) { return std::int32_t(Le32(b, at)); }
std::int16_t SLe16(const QByteArray& b, std::int64_t at) { return std::int16_t(Le16(b, at)); }

// Pixels at 96 an inch of `units`, `perInch` of them an inch (at least one).
std::int64_t Pixels(std::int64_t units, std::int64_t perInch)
{
    // Half an inch's units are added so that the division rounds to nearest: 2880 units at 1440 an
    // inch give (276480 + 720) / 1440 = 192 pixels. The sign is dropped, so a frame given right to
    // left has the same size.
    return std::max<std::int64_t>(1, (std::abs(units) * 96 + perInch / 2) / perInch);
}

// A device-independent bitmap whose header (and colours) are the `bytes` at
// `at`: its header is whole and its pixels within the limits; its rows, when
// uncompressed, within `bits` bytes (none: not checked; -1: those of `bytes`
// past the header).
QString CheckDib(const QByteArray& b, std::int64_t at, std::int64_t bytes, std::int64_t bits, std::int64_t maxPixels)
{
    // Twelve bytes are the smallest header, and they cover the size word and the 16-bit fields
    // read below for such a header.
    if (bytes < 12)
        return QStringLiteral("a bitmap header of %1 bytes").arg(bytes);
    const std::uint32_t headerSize = Le32(b, at);
    // Holding the header's own size to the bytes at hand is what lets the fields of a long header,
    // up to offset 19, be read afterwards.
    if (headerSize < 12 || headerSize > bytes)
        return QStringLiteral("a bitmap header of %1 bytes in %2").arg(headerSize).arg(bytes);
    // Headers shorter than 40 bytes are read in the old layout: 16-bit width and height at 4 and
    // 6, bit count at 10, and no compression field.
    const bool core = headerSize < 40;
    const std::int64_t width = core ? Le16(b, at + 4) : std::abs(std::int64_t(SLe32(b, at + 4)));
    const std::int64_t height = core ? Le16(b, at + 6) : std::abs(std::int64_t(SLe32(b, at + 8)));
    const std::int64_t bitCount = Le16(b, at + (core ? 10 : 14));
    const std::uint32_t compression = core ? 0 : Le32(b, at + 16);
    // Each side is limited before the product is compared, so the product is at most 2^32 and far
    // from overflowing 64 bits. Widths and heights were widened before abs, which makes even the
    // lowest 32-bit value usable.
    if (width > (1 << 16) || height > (1 << 16) || width * height > maxPixels)
        return QStringLiteral("a bitmap of %1 x %2 pixels").arg(width).arg(height);
    if (bits < 0)
        bits = bytes - headerSize;
    // Uncompressed rows (BI_RGB, BI_BITFIELDS) are all in the bytes.
    const std::int64_t stride = (width * std::min<std::int64_t>(bitCount, 64) + 31) / 32 * 4;
    // A row is padded to four bytes: 10 pixels of 24 bits take (240 + 31) / 32 * 4 = 32 bytes, so
    // 5 such rows need 160. Rows in another compression are not measured, as their length does not
    // follow from the width.
    if (bits > 0 && (compression == 0 || compression == 3) && stride * height > bits)
        return QStringLiteral("a bitmap of %1 x %2 pixels in %3 bytes").arg(width).arg(height).arg(bits);
    return QString();
}

// EMF record types.
enum : std::uint32_t {
    EmrHeader = 1,
    EmrEof = 14,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrSelectPalette = 48,
    EmrCreatePalette = 49,
    EmrGdiComment = 70,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutA = 83,
    EmrExtTextOutW = 84,
    EmrCreateMonoBrush = 93,
    EmrCreateDibPatternBrushPt = 94,
    EmrExtCreatePen = 95,
    EmrPolyTextOutA = 96,
    EmrPolyTextOutW = 97,
    EmrCreateColorSpace = 99,
    EmrCreateColorSpaceW = 122,
    EmrLast = 122,
};

// The fixed part of the records whose fields the converter reads without
// looking at the record's length.
std::uint32_t EmfMinimumSize(std::uint32_t type)
{
    // The sizes include the record's type and size words. The 28 of the point records reaches just
    // past the count at offset 24, and the 76 of the text records just past the advances' offset
    // at 72. A case in CheckEmfRecord that reads a further fixed field needs its minimum raised
    // here.
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 56: case 85: case 86: case 87: case 88: case 89: case 92: return 28;
    case 7: case 8: case 90: case 91: return 32;
    case 9: case 10: case 11: case 12: case 27: case 54: return 16;
    case 35: return 32;
    case 36: return 36;
    case EmrSelectObject: case EmrDeleteObject: case 17: case 18: case 22: case 24: case 25: return 12;
    case EmrCreatePen: return 28;
    case EmrCreateBrushIndirect: case 42: case 43: return 24;
    case 44: return 32;
    case 45: case 46: case 47: return 40;
    case EmrGdiComment: return 12;
    case EmrExtCreateFontIndirectW: return 104;
    case EmrExtTextOutA: case EmrExtTextOutW: return 76;
    case 76: case 77: case 78: case 114: case 116: return 100;
    case 79: return 140;
    case 80: case 81: return 64;
    case EmrCreateMonoBrush: case EmrCreateDibPatternBrushPt: return 32;
    case EmrExtCreatePen: return 52;
    case EmrPolyTextOutA: case EmrPolyTextOutW: return 44;
    case EmrEof: return 20;
    default: return 8;
    }
}

// Where the bitmaps of a record are described (offBmi, cbBmi, offBits, cbBits).
std::vector<std::uint32_t> EmfBitmapFields(std::uint32_t type)
{
    // Each number is the offset of the first of four consecutive words, and two numbers mean that
    // the record describes two bitmaps. For types 80 and 81 the words end at 48 + 16 = 64, which
    // is the minimum size given above.
    switch (type) {
    case 76: case 77: case 114: case 116: return {84};
    case 78: return {84, 112};
    case 79: return {96, 124};
    case 80: case 81: return {48};
    case EmrCreateMonoBrush: case EmrCreateDibPatternBrushPt: return {16};
    case EmrExtCreatePen: return {12};
    default: return {};
    }
}

bool CreatesEmfObject(std::uint32_t type)
{
    // These records name the slot of the new object in the word at offset 8, which CheckEmfRecord
    // holds to the header's handle count.
    return type == EmrCreatePen || type == EmrCreateBrushIndirect || type == EmrExtCreateFontIndirectW ||
           type == EmrCreateMonoBrush || type == EmrCreateDibPatternBrushPt || type == EmrExtCreatePen ||
           type == EmrCreatePalette || type == EmrCreateColorSpace || type == EmrCreateColorSpaceW;
}

// The counts and offsets inside one EMF record of `size` bytes at `at`.
QString CheckEmfRecord(const QByteArray& b, std::int64_t at, std::uint32_t type, std::int64_t size,
                       std::uint32_t handles, std::int64_t maxPixels, std::int64_t& plusRecords)
{
    // The minimum comes first because the cases below read their fixed fields without asking
    // again.
    if (size < EmfMinimumSize(type))
        return QStringLiteral("record %1 of %2 bytes").arg(type).arg(size);
    // Offsets count from the start of the record, and one below 8 would point into its type and
    // size words. Counts are 32-bit values held in 64 bits, so the products and sums passed in
    // here do not overflow.
    auto within = [&](std::int64_t offset, std::int64_t bytes) { return offset >= 8 && bytes >= 0 && offset + bytes <= size; };
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89:
    case 56: case 92: {
        const std::int64_t count = Le32(b, at + 24);
        // Types from 85 up store a point in 4 bytes, the others in 8. Types 56 and 92 add one byte
        // per point after the points: 3 points of type 56 need 28 + 24 + 3 = 55 bytes.
        const std::int64_t point = type >= 85 ? 4 : 8;
        const std::int64_t flags = (type == 56 || type == 92) ? count : 0;
        if (!within(28, count * point + flags))
            return QStringLiteral("%1 points in a record of %2 bytes").arg(count).arg(size);
        return QString();
    }
    case 7: case 8: case 90: case 91: {
        const std::int64_t polys = Le32(b, at + 24);
        const std::int64_t count = Le32(b, at + 28);
        const std::int64_t point = type >= 90 ? 4 : 8;
        // Figure counts come first, 4 bytes each, then the points of all figures together. Passing
        // this test also keeps the loop below inside the record, since it reads one count per
        // figure.
        if (!within(32, polys * 4 + count * point))
            return QStringLiteral("%1 points in %2 figures in a record of %3 bytes").arg(count).arg(polys).arg(size);
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < polys; ++i)
            sum += Le32(b, at + 32 + 4 * i);
        // A reader that follows the single figure counts must not run past the points that were
        // proved present: figures of 3 and 4 points need a total of at least 7.
        if (sum > count)
            return QStringLiteral("figures of %1 points out of %2").arg(sum).arg(count);
        return QString();
    }
    case EmrExtTextOutA: case EmrExtTextOutW: {
        const std::int64_t chars = Le32(b, at + 44);
        const std::int64_t offString = Le32(b, at + 48);
        const std::uint32_t options = Le32(b, at + 52);
        const std::int64_t offDx = Le32(b, at + 72);
        // An empty text may carry any offset, since nothing is read from it. The wide form takes
        // two bytes a character.
        if (chars > 0 && !within(offString, chars * (type == EmrExtTextOutW ? 2 : 1)))
            return QStringLiteral("a text of %1 characters at %2 in a record of %3 bytes").arg(chars).arg(offString).arg(size);
        // An offset of 0 means that there are no advances. Otherwise there is one 4-byte advance
        // per character, or two when bit 0x2000 of the options is set: 5 characters then need 40
        // bytes.
        if (offDx != 0 && !within(offDx, chars * 4 * ((options & 0x2000) ? 2 : 1)))
            return QStringLiteral("advances at %1 in a record of %2 bytes").arg(offDx).arg(size);
        return QString();
    }
    case EmrPolyTextOutA: case EmrPolyTextOutW: {
        const std::int64_t strings = Le32(b, at + 36);
        if (!within(40, strings * 40))
            return QStringLiteral("%1 texts in a record of %2 bytes").arg(strings).arg(size);
        for (std::int64_t i = 0; i < strings; ++i) {
            // The entries of 40 bytes follow each other from offset 40, but the offsets inside an
            // entry count from the start of the whole record, so `within` is asked about them
            // unchanged.
            const std::int64_t text = at + 40 + 40 * i;
            const std::int64_t chars = Le32(b, text + 8);
            const std::int64_t offString = Le32(b, text + 12);
            const std::int64_t offDx = Le32(b, text + 36);
            if ((chars > 0 && !within(offString, chars * (type == EmrPolyTextOutW ? 2 : 1))) ||
                (offDx != 0 && !within(offDx, chars * 4)))
                return QStringLiteral("a text outside its record of %1 bytes").arg(size);
        }
        return QString();
    }
    case EmrGdiComment: {
        const std::int64_t data = Le32(b, at + 8);
        if (!within(12, data))
            return QStringLiteral("a comment of %1 bytes in a record of %2").arg(data).arg(size);
        // EMF+ records ride in comments that start "EMF+".
        if (data < 4 || Le32(b, at + 12) != 0x2B464D45)
            return QString();
        // The four signature bytes at the start of the data are skipped, while `end` still counts
        // from where the data begins.
        std::int64_t pos = at + 16;
        const std::int64_t end = at + 12 + data;
        while (pos < end) {
            if (end - pos < 12)
                return QStringLiteral("an EMF+ record cut short");
            const std::uint16_t plusType = Le16(b, pos);
            const std::int64_t plusSize = Le32(b, pos + 4);
            const std::int64_t plusData = Le32(b, pos + 8);
            // The lower limit of 12 also makes the loop advance; a size of 0 would keep it on the
            // same record for good. The data length must leave room for the 12-byte header it
            // follows.
            if (plusType < 0x4001 || plusType > 0x403A || plusSize < 12 || plusSize % 4 != 0 || plusSize > end - pos ||
                plusData > plusSize - 12)
                return QStringLiteral("EMF+ record %1 of %2 bytes").arg(plusType).arg(plusSize);
            // Counted for CheckEmf, so that many small records packed into one comment still use
            // up the document's record limit.
            ++plusRecords;
            pos += plusSize;
        }
        return QString();
    }
    case EmrSelectObject: case EmrDeleteObject: case EmrSelectPalette: {
        const std::uint32_t index = Le32(b, at + 8);
        // With the high bit set the number names a stock object, which has no slot in the table.
        // Otherwise slot 0 is the metafile itself, so with 4 handles the usable numbers are 1 to
        // 3.
        if (!(index & 0x80000000u) && (index == 0 || index >= handles))
            return QStringLiteral("object %1 of %2").arg(index).arg(handles);
        return QString();
    }
    default: break;
    }
    if (CreatesEmfObject(type)) {
        const std::uint32_t index = Le32(b, at + 8);
        if (index == 0 || index >= handles)
            return QStringLiteral("object %1 of %2").arg(index).arg(handles);
    }
    // The style entries are 4 bytes each from offset 52, their count just before them at 48.
    if (type == EmrExtCreatePen && !within(52, std::int64_t(Le32(b, at + 48)) * 4))
        return QStringLiteral("a pen style outside its record of %1 bytes").arg(size);
    for (const std::uint32_t field : EmfBitmapFields(type)) {
        const std::int64_t offBmi = Le32(b, at + field);
        const std::int64_t cbBmi = Le32(b, at + field + 4);
        const std::int64_t offBits = Le32(b, at + field + 8);
        const std::int64_t cbBits = Le32(b, at + field + 12);
        // A part of length 0 is absent and its offset is not looked at. The two parts are tested
        // separately because header and rows may lie apart in the record.
        if ((cbBmi > 0 && !within(offBmi, cbBmi)) || (cbBits > 0 && !within(offBits, cbBits)))
            return QStringLiteral("a bitmap outside its record of %1 bytes").arg(size);
        // The rows' length goes along, so CheckDib can compare it with what width, height and bit
        // count call for; a length of 0 leaves that comparison out.
        if (cbBmi > 0)
            if (QString why = CheckDib(b, at + offBmi, cbBmi, cbBits, maxPixels); !why.isEmpty())
                return why;
    }
    return QString();
}

// WMF record functions.
enum : std::uint16_t {
    MetaEof = 0x0000,
    MetaSetWindowExt = 0x020C,
    MetaSelectObject = 0x012D,
    MetaDeleteObject = 0x01F0,
    MetaSelectPalette = 0x0234,
    MetaCreatePenIndirect = 0x02FA,
    MetaCreateFontIndirect = 0x02FB,
    MetaCreateBrushIndirect = 0x02FC,
    MetaCreatePalette = 0x00F7,
    MetaCreatePatternBrush = 0x01F9,
    MetaDibCreatePatternBrush = 0x0142,
    MetaCreateRegion = 0x06FF,
    MetaPolygon = 0x0324,
    MetaPolyline = 0x0325,
    MetaPolyPolygon = 0x0538,
    MetaTextOut = 0x0521,
    MetaExtTextOut = 0x0A32,
    MetaBitBlt = 0x0922,
    MetaStretchBlt = 0x0B23,
    MetaDibBitBlt = 0x0940,
    MetaDibStretchBlt = 0x0B41,
    MetaStretchDib = 0x0F43,
    MetaSetDibToDev = 0x0D33,
};

bool CreatesWmfObject(std::uint16_t function)
{
    // These are the records that take a slot in the object table which CheckWmf follows. A
    // function missing here would shift the slots counted for later records.
    return function == MetaCreatePenIndirect || function == MetaCreateFontIndirect ||
           function == MetaCreateBrushIndirect || function == MetaCreatePalette || function == MetaCreatePatternBrush ||
           function == MetaDibCreatePatternBrush || function == MetaCreateRegion;
}

// Where a WMF record's bitmap starts, 0 for a record without one.
std::int64_t WmfDibOffset(std::uint16_t function, std::int64_t words)
{
    // A blit without a bitmap has as many parameters as its function's high byte says.
    const bool noBitmap = words == (function >> 8) + 3;
    // Offsets count from the record's start, its 6 bytes of size and function included: eight
    // parameter words of MetaDibBitBlt end at 6 + 16 = 22. Its high byte is 9, so a record of 9 +
    // 3 = 12 words carries no bitmap.
    switch (function) {
    case MetaDibBitBlt: return noBitmap ? 0 : 22;
    case MetaDibStretchBlt: return noBitmap ? 0 : 26;
    case MetaStretchDib: return 28;
    case MetaSetDibToDev: return 24;
    case MetaDibCreatePatternBrush: return 10;
    default: return 0;
    }
}

QString CheckWmfRecord(const QByteArray& b, std::int64_t at, std::uint16_t function, std::int64_t words,
                       std::int64_t maxPixels)
{
    const std::int64_t size = words * 2;
    auto within = [&](std::int64_t offset, std::int64_t bytes) { return bytes >= 0 && offset + bytes <= size; };
    switch (function) {
    case MetaPolygon: case MetaPolyline:
        // The count is signed, and a negative one makes the byte length negative, which `within`
        // refuses. The count's own two bytes are tested first because the second test reads them.
        if (!within(6, 2) || !within(8, std::int64_t(SLe16(b, at + 6)) * 4))
            return QStringLiteral("points outside their record of %1 bytes").arg(size);
        return QString();
    case MetaPolyPolygon: {
        if (!within(6, 2))
            return QStringLiteral("a record of %1 bytes").arg(size);
        const std::int64_t polys = Le16(b, at + 6);
        if (!within(8, polys * 2))
            return QStringLiteral("%1 figures in a record of %2 bytes").arg(polys).arg(size);
        std::int64_t points = 0;
        // The points of the figures follow the list of counts without gaps, so their sum is what
        // the record has to hold: figures of 3 and 4 points need 8 + 4 + 28 = 40 bytes.
        for (std::int64_t i = 0; i < polys; ++i)
            points += Le16(b, at + 8 + 2 * i);
        if (!within(8 + polys * 2, points * 4))
            return QStringLiteral("%1 points in a record of %2 bytes").arg(points).arg(size);
        return QString();
    }
    case MetaTextOut: {
        if (!within(6, 2))
            return QStringLiteral("a record of %1 bytes").arg(size);
        const std::int64_t chars = SLe16(b, at + 6);
        // The text is padded to a whole word and followed by two words of position: 5 characters
        // take 6 + 4 = 10 bytes after the count.
        if (!within(8, (chars + 1) / 2 * 2 + 4))
            return QStringLiteral("a text of %1 characters in a record of %2 bytes").arg(chars).arg(size);
        return QString();
    }
    case MetaExtTextOut: {
        if (!within(6, 8))
            return QStringLiteral("a record of %1 bytes").arg(size);
        const std::int64_t chars = SLe16(b, at + 10);
        // Either of the two option bits puts a rectangle of 8 bytes before the text, which then
        // starts at 22 instead of 14.
        const std::int64_t text = 14 + ((Le16(b, at + 12) & 0x6) ? 8 : 0);
        if (!within(text, chars))
            return QStringLiteral("a text of %1 characters in a record of %2 bytes").arg(chars).arg(size);
        return QString();
    }
    case MetaCreateFontIndirect:
        // Eighteen bytes are the font's fixed fields, up to where its face name begins.
        return within(6, 18) ? QString() : QStringLiteral("a font of %1 bytes").arg(size);
    case MetaCreatePalette:
        if (!within(6, 4) || !within(10, std::int64_t(Le16(b, at + 8)) * 4))
            return QStringLiteral("a palette outside its record of %1 bytes").arg(size);
        return QString();
    case MetaBitBlt: case MetaStretchBlt:
        // The old device-dependent bitmaps: nothing makes them any more.
        if (words != (function >> 8) + 3)
            return QStringLiteral("a device-dependent bitmap");
        return QString();
    default: break;
    }
    if (const std::int64_t dib = WmfDibOffset(function, words); dib > 0) {
        if (!within(dib, 12))
            return QStringLiteral("a bitmap outside its record of %1 bytes").arg(size);
        // The record has no length of its own for the rows, so -1 makes CheckDib measure them
        // against what is left after the bitmap's header.
        return CheckDib(b, at + dib, size - dib, -1, maxPixels);
    }
    return QString();
}

// The WMF converter's allocations, within a bound: each block carries its size.
struct TWmfPool {
    std::int64_t Used = 0;
    std::int64_t Max = 0;
};
// Sixteen bytes hold the size and keep the address handed out aligned to 16 whenever malloc's own
// block is.
constexpr std::size_t PoolHeader = 16;

void* PoolMalloc(void* context, std::size_t size)
{
    auto* pool = static_cast<TWmfPool*>(context);
    // The bound is on the bytes in use now, not on all ever asked for. With 900 of 1000 used a
    // request for 100 passes and one for 101 gets null, which the library sees as memory running
    // out. The headers are not counted.
    if (std::int64_t(size) > pool->Max - pool->Used)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + PoolHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    pool->Used += std::int64_t(size);
    return block + PoolHeader;
}

void PoolFree(void* context, void* memory)
{
    if (!memory)
        return;
    // The size stored in front of the block is what gives the budget back, so the pointer must
    // come from PoolMalloc or PoolRealloc; a plain malloc block has no such header.
    auto* block = static_cast<unsigned char*>(memory) - PoolHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<TWmfPool*>(context)->Used -= std::int64_t(size);
    std::free(block);
}

void* PoolRealloc(void* context, void* memory, std::size_t size)
{
    if (!memory)
        return PoolMalloc(context, size);
    auto* block = static_cast<unsigned char*>(memory) - PoolHeader;
    std::size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    auto* pool = static_cast<TWmfPool*>(context);
    // Only the growth is charged: from 100 to 150 bytes needs 50 free in the budget, and shrinking
    // gives bytes back. When null is returned here or below, the old block is still valid and
    // still counted, as realloc's callers expect.
    if (std::int64_t(size) - std::int64_t(old) > pool->Max - pool->Used)
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + PoolHeader));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    pool->Used += std::int64_t(size) - std::int64_t(old);
    return grown + PoolHeader;
}

// The WMF player's clock.
struct TWmfClock {
    QElapsedTimer Clock;
    int MaxMilliseconds = 0;
    // Kept apart from the library's error code so that DrawWmf can tell running out of time from a
    // damaged file.
    bool TimedOut = false;
};

int ClockStatus(void* context, float /*fraction*/)
{
    auto* clock = static_cast<TWmfClock*>(context);
    // A result other than 0 tells the player to stop, and the play or scan call then returns with
    // an error.
    if (clock->Clock.elapsed() > clock->MaxMilliseconds) {
        clock->TimedOut = true;
        return 1;
    }
    return 0;
}

// The device the WMF player draws on: a painter over the picture. libwmf's
// own SVG device names colours from a short table and half-fills shapes, so
// the player (libwmf's parser and state) drives this device instead.
struct TWmfCanvas {
    QPainter* Painter = nullptr;
    // The size in pixels that the whole window is stretched to.
    QSizeF Size;
};

// device_data points to a local of DrawWmf, set after the API is created and cleared before it is
// destroyed. The drawing callbacks can rely on it only between those two points.
TWmfCanvas& CanvasOf(wmfAPI* api) { return *static_cast<TWmfCanvas*>(api->device_data); }

// The player's device units are its window's logical units times the DC's
// pixel size: the whole window is the whole picture.
QPointF At(wmfAPI* api, const wmfDC* dc, const wmfD_Coord& c)
{
    const double width = double(dc->Window.width) * dc->pixel_width;
    const double height = double(dc->Window.height) * dc->pixel_height;
    const QSizeF& size = CanvasOf(api).Size;
    // A coordinate becomes its share of the window, then of the picture: 50 in a window 200 wide
    // lands at 25 in a picture of 100 pixels. A window without width or height would divide by
    // zero, so that coordinate becomes 0.
    return QPointF(width != 0 ? c.x / width * size.width() : 0, height != 0 ? c.y / height * size.height() : 0);
}

QColor ColourOf(const wmfRGB& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

void SetPenAndBrush(wmfAPI* api, const wmfDC* dc, bool fill)
{
    // Both pen and brush are set on each path through the function, so nothing from the previous
    // shape stays on the painter.
    QPainter& painter = *CanvasOf(api).Painter;
    const wmfPen* pen = dc->pen;
    if (!pen || WMF_PEN_STYLE(pen) == PS_NULL) {
        painter.setPen(Qt::NoPen);
    } else {
        // Pen widths are scaled like the horizontal coordinates: 6 units in a window of 200 on a
        // picture of 100 pixels give 3 pixels. The lower limit of 1 keeps thin lines visible in a
        // reduced picture.
        const double scale = std::abs(dc->Window.width * dc->pixel_width) > 0
                                 ? CanvasOf(api).Size.width() / std::abs(dc->Window.width * dc->pixel_width)
                                 : 1;
        QPen qpen(ColourOf(pen->lopnColor), std::max(1.0, pen->width * scale));
        switch (WMF_PEN_STYLE(pen)) {
        case PS_DASH: qpen.setStyle(Qt::DashLine); break;
        case PS_DOT: qpen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: qpen.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: qpen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        painter.setPen(qpen);
    }
    const wmfBrush* brush = dc->brush;
    // Open shapes pass false for `fill`; otherwise the painter would fill an arc or a line with
    // the brush still selected.
    if (!fill || !brush || WMF_BRUSH_STYLE(brush) == BS_NULL) {
        painter.setBrush(Qt::NoBrush);
        return;
    }
    Qt::BrushStyle style = Qt::SolidPattern;
    if (WMF_BRUSH_STYLE(brush) == BS_HATCHED) {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                      Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch number is an index into the array, so the array's order must stay that of the
        // hatch constants. A number past its six entries falls back to a solid fill.
        style = WMF_BRUSH_HATCH(brush) < 6 ? kHatches[WMF_BRUSH_HATCH(brush)] : Qt::SolidPattern;
    }
    painter.setBrush(QBrush(ColourOf(brush->lbColor), style));
}

QRectF RectOf(wmfAPI* api, const wmfDC* dc, const wmfD_Coord& tl, const wmfD_Coord& br)
{
    // Mirrored windows can swap the corners, and normalized puts them back in order so that width
    // and height are not negative.
    return QRectF(At(api, dc, tl), At(api, dc, br)).normalized();
}

// The empty callbacks fill places in the device's table, so the player has something to call for
// operations that are not drawn here.
void DeviceNothing(wmfAPI*) {}
void FloodNothing(wmfAPI*, wmfFlood_t*) {}
void RopNothing(wmfAPI*, wmfROP_Draw_t*) {}
void UserDataNothing(wmfAPI*, wmfUserData_t*) {}
void RegionNothing(wmfAPI*, wmfPolyRectangle_t*) {}

void DrawPixel(wmfAPI* api, wmfDrawPixel_t* p)
{
    CanvasOf(api).Painter->fillRect(QRectF(At(api, p->dc, p->pt), QSizeF(1, 1)), ColourOf(p->color));
}

// An arc's angles, in sixteenths of a degree, from its start and end points.
std::pair<int, int> ArcAngles(const QRectF& box, const QPointF& start, const QPointF& end)
{
    const QPointF centre = box.center();
    const auto angle = [&](const QPointF& p) {
        // The vertical difference is negated because the picture's y grows downward while Qt's
        // angles run counterclockwise. Dividing by the box's sides turns an ellipse into a circle
        // first, and the tiny minimum avoids a division by zero in a flat box.
        return std::atan2(-(p.y() - centre.y()) / std::max(1e-9, box.height()),
                          (p.x() - centre.x()) / std::max(1e-9, box.width())) * 180 / M_PI;
    };
    const double from = angle(start);
    double sweep = angle(end) - from;
    // The arc runs counterclockwise, so the sweep must be positive: from 90 to 0 degrees gives -90
    // and so 270. Equal start and end points give the whole 360.
    while (sweep <= 0)
        sweep += 360;
    return {int(std::lround(from * 16)), int(std::lround(sweep * 16))};
}

template <int Kind>
void DrawArcKind(wmfAPI* api, wmfDrawArc_t* a)
{
    // The template argument selects the shape: 0 an open arc, 1 a pie, 2 a chord, 3 a full
    // ellipse, which needs no start or end point. The arc alone is drawn without a brush.
    SetPenAndBrush(api, a->dc, Kind != 0);
    QPainter& painter = *CanvasOf(api).Painter;
    const QRectF box = RectOf(api, a->dc, a->TL, a->BR);
    if (Kind == 3) {
        painter.drawEllipse(box);
        return;
    }
    const auto [from, sweep] = ArcAngles(box, At(api, a->dc, a->start), At(api, a->dc, a->end));
    if (Kind == 0)
        painter.drawArc(box, from, sweep);
    else if (Kind == 1)
        painter.drawPie(box, from, sweep);
    else
        painter.drawChord(box, from, sweep);
}

void DrawLine(wmfAPI* api, wmfDrawLine_t* l)
{
    SetPenAndBrush(api, l->dc, false);
    CanvasOf(api).Painter->drawLine(At(api, l->dc, l->from), At(api, l->dc, l->to));
}

QPolygonF PolygonOf(wmfAPI* api, const wmfDC* dc, const wmfD_Coord* points, int count)
{
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon << At(api, dc, points[i]);
    return polygon;
}

Qt::FillRule FillRuleOf(const wmfDC* dc) { return dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

void PolyLine(wmfAPI* api, wmfPolyLine_t* p)
{
    SetPenAndBrush(api, p->dc, false);
    CanvasOf(api).Painter->drawPolyline(PolygonOf(api, p->dc, p->pt, p->count));
}

void DrawPolygon(wmfAPI* api, wmfPolyLine_t* p)
{
    SetPenAndBrush(api, p->dc, true);
    CanvasOf(api).Painter->drawPolygon(PolygonOf(api, p->dc, p->pt, p->count), FillRuleOf(p->dc));
}

void DrawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* p)
{
    SetPenAndBrush(api, p->dc, true);
    // The figures go into one path so that the fill rule applies across them; drawn one by one, an
    // inner figure would be filled in where it should leave a hole.
    QPainterPath path;
    path.setFillRule(FillRuleOf(p->dc));
    for (int i = 0; i < p->npoly; ++i)
        path.addPolygon(PolygonOf(api, p->dc, p->pt[i], p->count[i]));
    CanvasOf(api).Painter->drawPath(path);
}

void DrawRectangle(wmfAPI* api, wmfDrawRectangle_t* r)
{
    SetPenAndBrush(api, r->dc, true);
    QPainter& painter = *CanvasOf(api).Painter;
    const QRectF box = RectOf(api, r->dc, r->TL, r->BR);
    if (r->width > 0 || r->height > 0) {
        // The record's width and height are the full size of the corner ellipse in window units.
        // They are mapped to pixels and halved into radii: 20 units at half a pixel each become 10
        // pixels and a radius of 5.
        const QRectF corner = RectOf(api, r->dc, wmfD_Coord{0, 0}, wmfD_Coord{r->width, r->height});
        painter.drawRoundedRect(box, corner.width() / 2, corner.height() / 2);
    } else {
        painter.drawRect(box);
    }
}

void RegionPaint(wmfAPI* api, wmfPolyRectangle_t* r)
{
    SetPenAndBrush(api, r->dc, true);
    QPainter& painter = *CanvasOf(api).Painter;
    // This replaces the pen just set, since a painted region is filled without an outline.
    painter.setPen(Qt::NoPen);
    for (unsigned i = 0; i < r->count; ++i)
        painter.drawRect(RectOf(api, r->dc, r->TL[i], r->BR[i]));
}

void DrawText(wmfAPI* api, wmfDrawText_t* t)
{
    const wmfDC* dc = t->dc;
    QPainter& painter = *CanvasOf(api).Painter;
    // The text's bytes are read as Windows-1252 whatever character set the font names, and a
    // missing string is drawn as an empty one.
    const QString text = AnsiToStringCP(QByteArray(t->str ? t->str : ""), CP_1252);
    QFont font(dc->font && dc->font->lfFaceName ? QString::fromLatin1(dc->font->lfFaceName) : QStringLiteral("Arial"));
    // The font height passes through the same mapping as coordinates, so text shrinks and grows
    // with the picture. It is then kept within 1 to 4096 pixels, because QFont wants a positive
    // size and a damaged record could ask for a huge one.
    const double height = std::abs(At(api, dc, wmfD_Coord{0, float(t->font_height)}).y());
    font.setPixelSize(std::clamp(int(std::lround(height)), 1, 4096));
    if (dc->font) {
        // QFont's weights run from 1 to 1000, so a weight of 0 in the record becomes 1.
        font.setWeight(QFont::Weight(std::clamp(int(dc->font->lfWeight), 1, 1000)));
        font.setItalic(dc->font->lfItalic);
        font.setUnderline(dc->font->lfUnderline);
        font.setStrikeOut(dc->font->lfStrikeOut);
    }
    // The font, the translation and the rotation below belong to this one text; without save and
    // restore the next shape would be drawn shifted and turned.
    painter.save();
    painter.setFont(font);
    if (dc->bgmode == OPAQUE)
    {
        QPainterPath ground;
        // The corners of the text's box are already picture coordinates, so the ground has to be
        // painted before the painter is moved, and before the text it lies under.
        ground.addPolygon(QPolygonF{At(api, dc, t->bbox.TL), At(api, dc, t->bbox.TR), At(api, dc, t->bbox.BR),
                                    At(api, dc, t->bbox.BL)});
        painter.fillPath(ground, ColourOf(dc->bgcolor));
    }
    painter.setPen(ColourOf(dc->textcolor));
    // Moving the origin to the text's point first makes the rotation turn about that point. The
    // font's angle is in radians and counterclockwise, while the painter turns clockwise in
    // degrees, hence the minus sign.
    painter.translate(At(api, dc, t->pt));
    if (dc->font)
        painter.rotate(-WMF_TEXT_ANGLE(dc->font) * 180 / M_PI);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

void BitmapRead(wmfAPI* api, wmfBMP_Read_t* read) { wmf_ipa_bmp_read(api, read); }
void BitmapFree(wmfAPI* api, wmfBMP* bmp) { wmf_ipa_bmp_free(api, bmp); }

void BitmapDraw(wmfAPI* api, wmfBMP_Draw_t* b)
{
    // A bitmap without data or with an empty crop has nothing to draw.
    if (!b->bmp.data || b->crop.w == 0 || b->crop.h == 0)
        return;
    // The record walk bounded every bitmap's pixels.
    QImage image(b->crop.w, b->crop.h, QImage::Format_RGB32);
    if (image.isNull())
        return;
    for (int y = 0; y < b->crop.h; ++y)
        for (int x = 0; x < b->crop.w; ++x) {
            wmfRGB rgb{};
            // The crop's offset is added on the source side only, so the copy starts at 0, 0. The
            // colour comes back as RGB whatever the bitmap's own depth.
            wmf_ipa_bmp_color(api, &b->bmp, &rgb, unsigned(b->crop.x + x), unsigned(b->crop.y + y));
            image.setPixel(x, y, qRgb(rgb.r, rgb.g, rgb.b));
        }
    // The far corner is worked out in the player's units: a start of 5 and 10 pixels of size 2 end
    // at 25. The drawing below then stretches the copy to that rectangle.
    const wmfD_Coord end{float(b->pt.x + b->crop.w * b->pixel_width), float(b->pt.y + b->crop.h * b->pixel_height)};
    CanvasOf(api).Painter->drawImage(RectOf(api, b->dc, b->pt, end), image.mirrored(false, true));
}

void PainterDevice(wmfAPI* api)
{
    // The table comes from the API's own allocator, so it counts toward the memory bound and is
    // released with the API.
    auto* f = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    if (!f) {
        // The function returns nothing, so the error field is how wmf_api_create learns of the
        // failure.
        api->err = wmf_E_InsMem;
        return;
    }
    // Callbacks that are not assigned below stay null instead of holding random bytes.
    std::memset(f, 0, sizeof *f);
    f->device_open = DeviceNothing;
    f->device_close = DeviceNothing;
    f->device_begin = DeviceNothing;
    f->device_end = DeviceNothing;
    f->flood_interior = FloodNothing;
    f->flood_exterior = FloodNothing;
    f->draw_pixel = DrawPixel;
    f->draw_pie = DrawArcKind<1>;
    f->draw_chord = DrawArcKind<2>;
    f->draw_arc = DrawArcKind<0>;
    f->draw_ellipse = DrawArcKind<3>;
    f->draw_line = DrawLine;
    f->poly_line = PolyLine;
    f->draw_polygon = DrawPolygon;
    f->draw_polypolygon = DrawPolyPolygon;
    f->draw_rectangle = DrawRectangle;
    f->rop_draw = RopNothing;
    f->bmp_draw = BitmapDraw;
    f->bmp_read = BitmapRead;
    f->bmp_free = BitmapFree;
    f->draw_text = DrawText;
    f->udata_init = UserDataNothing;
    f->udata_copy = UserDataNothing;
    f->udata_set = UserDataNothing;
    f->udata_free = UserDataNothing;
    f->region_frame = RegionNothing;
    f->region_paint = RegionPaint;
    f->region_clip = RegionNothing;
    api->function_reference = f;
}

} // namespace

std::optional<TQstMetafile::TKind> TQstMetafile::KindOf(QString extension)
{
    // Case and one leading dot are ignored, so ".EMF" and "emf" are the same. The name alone
    // decides here; whether the bytes are of that kind is for Check to find out.
    extension = extension.toLower();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    if (extension == QLatin1String("emf"))
        return TKind::Emf;
    if (extension == QLatin1String("wmf"))
        return TKind::Wmf;
    return std::nullopt;
}

TQstMetafile::TQstMetafile(QByteArray bytes, TKind kind, const TLimits& limits)
    : m_bytes(std::move(bytes)), m_kind(kind), m_limits(limits)
{
}

// Returns false so that a check can end with `return Refuse(...)`. It also clears m_valid, and as
// Check keeps its verdict, a refusal raised later, while drawing or searching the SVG, makes each
// following Check fail too.
bool TQstMetafile::Refuse(const QString& why)
{
    m_refusal = why;
    m_valid = false;
    return false;
}

bool TQstMetafile::Check()
{
    if (m_checked)
        return m_valid;
    // Set before the walk, so it runs once whatever its outcome. A second walk would add to
    // m_records again and could reach the record limit with a good file.
    m_checked = true;
    m_refusal.clear();
    if (m_bytes.size() > m_limits.MaxBytes)
        return Refuse(QStringLiteral("%1 bytes, more than the %2 a metafile may have").arg(m_bytes.size()).arg(m_limits.MaxBytes));
    m_valid = m_kind == TKind::Emf ? CheckEmf() : CheckWmf();
    if (!m_valid)
        return false;
    // Tested after the walk because a WMF without a placeable header gets its size from one of its
    // records. The product is taken in 64 bits.
    if (m_size.width() > m_limits.MaxSide || m_size.height() > m_limits.MaxSide ||
        std::int64_t(m_size.width()) * m_size.height() > m_limits.MaxPixels)
        return Refuse(QStringLiteral("a frame of %1 x %2 pixels").arg(m_size.width()).arg(m_size.height()));
    return true;
}

bool TQstMetafile::CheckEmf()
{
    const QByteArray& b = m_bytes;
    const std::int64_t length = b.size();
    // The fixed header has 88 bytes; with them present the header fields read below, up to offset
    // 87, lie inside the data.
    if (length < 88 || Le32(b, 0) != EmrHeader || Le32(b, 40) != 0x464D4520)
        return Refuse(QStringLiteral("no EMF header"));
    const std::int64_t headerSize = Le32(b, 4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > length)
        return Refuse(QStringLiteral("an EMF header of %1 bytes").arg(headerSize));
    // The edges are widened before the subtraction, since the difference of two 32-bit values may
    // not fit in 32 bits.
    const std::int64_t frameWidth = std::int64_t(SLe32(b, 32)) - SLe32(b, 24);
    const std::int64_t frameHeight = std::int64_t(SLe32(b, 36)) - SLe32(b, 28);
    if (frameWidth <= 0 || frameHeight <= 0)
        return Refuse(QStringLiteral("an empty frame"));
    // The converter scales by the reference device; a zero there divides.
    for (const std::int64_t at : {72, 76, 80, 84})
        if (SLe32(b, at) <= 0 || SLe32(b, at) > (1 << 20))
            return Refuse(QStringLiteral("a reference device of %1 x %2 pixels, %3 x %4 mm")
                              .arg(SLe32(b, 72)).arg(SLe32(b, 76)).arg(SLe32(b, 80)).arg(SLe32(b, 84)));
    const std::int64_t descriptionChars = Le32(b, 64);
    const std::int64_t descriptionAt = Le32(b, 68);
    // The description has two bytes a character and must lie between the fixed fields and the
    // header's end. A length of 0 means there is none.
    if (descriptionChars > 0 && (descriptionAt < 88 || descriptionAt + descriptionChars * 2 > headerSize))
        return Refuse(QStringLiteral("a description outside the header"));
    // Hundredths of a millimetre: 2540 an inch.
    const std::int64_t width = Pixels(frameWidth, 2540);
    // A frame of 21000, which is 210 mm, gives (2016000 + 1270) / 2540 = 794 pixels.
    const std::int64_t height = Pixels(frameHeight, 2540);
    // The sides are limited here, before they are narrowed to int for m_size.
    if (width > m_limits.MaxSide || height > m_limits.MaxSide)
        return Refuse(QStringLiteral("a frame of %1 x %2 pixels").arg(width).arg(height));
    m_size = QSize(int(width), int(height));
    // The count includes slot 0, which is why CheckEmfRecord accepts numbers below it and not
    // equal to it.
    const std::uint32_t handles = Le16(b, 56);
    std::int64_t pos = 0;
    std::int64_t plusRecords = 0;
    while (true) {
        if (length - pos < 8)
            return Refuse(QStringLiteral("no end record"));
        const std::uint32_t type = Le32(b, pos);
        const std::int64_t size = Le32(b, pos + 4);
        // This keeps the record inside the data, so the checks inside it need to compare with its
        // own size alone. The minimum of 8 also guarantees that the walk moves on.
        if (size < 8 || size % 4 != 0 || size > length - pos)
            return Refuse(QStringLiteral("record %1 at %2 of %3 bytes").arg(type).arg(pos).arg(size));
        // The last comparison demands the header type at position 0 and forbids it anywhere else.
        if (type == 0 || type > EmrLast || (type == EmrHeader) != (pos == 0))
            return Refuse(QStringLiteral("record type %1 at %2").arg(type).arg(pos));
        // EMF+ records found so far count too, so a comment full of them uses up the limit by the
        // next record.
        if (++m_records + plusRecords > m_limits.MaxRecords)
            return Refuse(QStringLiteral("more than %1 records").arg(m_limits.MaxRecords));
        // The record at position 0 is the header, already checked above.
        if (pos > 0)
            if (const QString why = CheckEmfRecord(b, pos, type, size, handles, m_limits.MaxPixels, plusRecords);
                !why.isEmpty())
                return Refuse(QStringLiteral("at %1: %2").arg(pos).arg(why));
        pos += size;
        // The walk ends here, and bytes after the end record are not looked at.
        if (type == EmrEof)
            break;
    }
    m_records += plusRecords;
    if (m_records > m_limits.MaxRecords)
        return Refuse(QStringLiteral("more than %1 records").arg(m_limits.MaxRecords));
    return true;
}

bool TQstMetafile::CheckWmf()
{
    const QByteArray& b = m_bytes;
    const std::int64_t length = b.size();
    std::int64_t pos = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The 22-byte placeable header is optional. It gives the picture's box and the units per inch,
    // from which the size follows; without it `width` stays 0 and the window extent is used below.
    if (length >= 22 && Le32(b, 0) == 0x9AC6CDD7u) {
        const std::int64_t inch = Le16(b, 14);
        const std::int64_t w = std::int64_t(SLe16(b, 10)) - SLe16(b, 6);
        const std::int64_t h = std::int64_t(SLe16(b, 12)) - SLe16(b, 8);
        if (inch == 0 || w == 0 || h == 0)
            return Refuse(QStringLiteral("an empty frame"));
        width = Pixels(w, inch);
        height = Pixels(h, inch);
        pos = 22;
    }
    if (length - pos < 18)
        return Refuse(QStringLiteral("no WMF header"));
    const std::uint16_t type = Le16(b, pos);
    const std::uint16_t version = Le16(b, pos + 4);
    // The header's own size is given in words, and 9 words are the 18 bytes asked for above.
    if ((type != 1 && type != 2) || Le16(b, pos + 2) != 9 || (version != 0x0100 && version != 0x0300))
        return Refuse(QStringLiteral("no WMF header"));
    const std::int64_t objects = Le16(b, pos + 10);
    const std::int64_t maxRecord = Le32(b, pos + 12);
    // Sizes are in words. Three are the least a record can have, two for its size and one for its
    // function, and the largest cannot exceed the file.
    if (maxRecord < 3 || maxRecord * 2 > length)
        return Refuse(QStringLiteral("a largest record of %1 words").arg(maxRecord));
    // The converter's object table has the declared slots, taken lowest first.
    std::vector<bool> used(std::size_t(objects), false);
    pos += 18;
    while (true) {
        if (length - pos < 6)
            return Refuse(QStringLiteral("no end record"));
        const std::int64_t words = Le32(b, pos);
        const std::uint16_t function = Le16(b, pos + 4);
        // Compared in words with half the remaining bytes, so the record is known to be inside the
        // data before its parameters are read. The minimum of 3 keeps the walk moving.
        if (words < 3 || words > (length - pos) / 2 || words > maxRecord)
            return Refuse(QStringLiteral("record %1 at %2 of %3 words").arg(function, 4, 16, QLatin1Char('0')).arg(pos).arg(words));
        if (++m_records > m_limits.MaxRecords)
            return Refuse(QStringLiteral("more than %1 records").arg(m_limits.MaxRecords));
        if (function == MetaEof)
            break;
        if (const QString why = CheckWmfRecord(b, pos, function, words, m_limits.MaxPixels); !why.isEmpty())
            return Refuse(QStringLiteral("at %1: %2").arg(pos).arg(why));
        if (CreatesWmfObject(function)) {
            // Follows the slots as the player will hand them out: after two creations and the
            // deletion of 0, the next object takes 0 again, not 2. With no free slot the player
            // would have to write past its table, so the file is refused.
            const auto free = std::find(used.begin(), used.end(), false);
            if (free == used.end())
                return Refuse(QStringLiteral("more objects than the %1 declared").arg(objects));
            *free = true;
        } else if (function == MetaSelectObject || function == MetaDeleteObject || function == MetaSelectPalette) {
            // A record of three words has no parameter to read, and the -1 sends it into the
            // refusal below.
            const std::int64_t index = words > 3 ? Le16(b, pos + 6) : -1;
            if (index < 0 || index >= objects)
                return Refuse(QStringLiteral("object %1 of %2").arg(index).arg(objects));
            if (function == MetaDeleteObject)
                used[std::size_t(index)] = false;
        } else if (function == MetaSetWindowExt && words >= 5 && width == 0) {
            // Without a placeable header the window's extent is the picture, a unit a pixel.
            width = std::max<std::int64_t>(1, std::abs(SLe16(b, pos + 8)));
            // The record holds the height first, at 6, and the width after it, at 8. Only the
            // first extent counts: once `width` is above 0 the branch is not entered again.
            height = std::max<std::int64_t>(1, std::abs(SLe16(b, pos + 6)));
        }
        pos += words * 2;
    }
    // Neither a placeable header nor a window extent was found, so there is nothing to scale the
    // drawing by.
    if (width == 0 || height == 0)
        return Refuse(QStringLiteral("no size"));
    m_size = QSize(int(std::min<std::int64_t>(width, INT32_MAX)), int(std::min<std::int64_t>(height, INT32_MAX)));
    return true;
}

QByteArray TQstMetafile::EmfToSvg(std::int64_t maxSvgBytes)
{
    generatorOptions options{};
    char ns[] = "";
    // The option takes a writable pointer, so the text lives in a local array that lasts through
    // the conversion.
    options.nameSpace = ns;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    // The size comes from Check, which therefore has to succeed before this is called.
    options.imgWidth = m_size.width();
    options.imgHeight = m_size.height();
    // The converter takes a pointer it may write through, so it gets a copy and m_bytes stays as
    // it was read.
    QByteArray input = m_bytes;
    char* out = nullptr;
    size_t outLength = 0;
    const int done = emf2svg(input.data(), size_t(input.size()), &out, &outLength, &options);
    QByteArray svg;
    // The failures here set m_refusal directly and not through Refuse: too small a bound says
    // nothing about the file, and a later call with a larger one may still succeed.
    if (out && done && std::int64_t(outLength) <= maxSvgBytes)
        svg = QByteArray(out, qsizetype(outLength));
    else if (out && done)
        m_refusal = QStringLiteral("an SVG of more than %1 bytes").arg(maxSvgBytes);
    else
        m_refusal = QStringLiteral("the EMF converter refused it");
    // The converter's buffer was copied into `svg` and is released on success and failure alike;
    // free accepts a null pointer.
    std::free(out);
    return svg;
}

bool TQstMetafile::DrawWmf(QPainter& painter)
{
    // The pool is declared before the API because freeing the API's memory still updates it.
    TWmfPool pool;
    pool.Max = m_limits.MaxConverterBytes;
    wmfAPI_Options options{};
    options.context = &pool;
    options.malloc = PoolMalloc;
    options.realloc = PoolRealloc;
    options.free = PoolFree;
    options.function = PainterDevice;
    // The first two flags make the library take the allocator and the device function from the
    // options. The others let it go on after lesser errors and keep it from printing messages.
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* api = nullptr;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed creation may still have left an API behind, which has to be destroyed.
        if (api)
            wmf_api_destroy(api);
        return Refuse(QStringLiteral("the WMF player could not start"));
    }
    TWmfCanvas canvas{&painter, QSizeF(m_size)};
    api->device_data = &canvas;
    TWmfClock clock;
    clock.MaxMilliseconds = m_limits.MaxMilliseconds;
    clock.Clock.start();
    // Installed before the file is opened, so the time limit covers the scan as well as the
    // drawing.
    wmf_status_function(api, &clock, ClockStatus);
    // The player reads from this copy while it runs, so it must live until wmf_mem_close.
    QByteArray input = m_bytes;
    wmf_error_t error = wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size()));
    wmfD_Rect bbox{};
    // The scan finds the picture's bounds and has to come before playing. Each step runs only if
    // the one before it succeeded.
    if (error == wmf_E_None)
        error = wmf_scan(api, 0, &bbox);
    if (error == wmf_E_None)
        error = wmf_play(api, 0, &bbox);
    wmf_mem_close(api);
    // The canvas is a local, so the pointer is cleared before the library takes the API apart.
    api->device_data = nullptr;
    wmf_api_destroy(api);
    // Asked before the error code, because stopping for time also comes back as an error and would
    // be reported with a bare number.
    if (clock.TimedOut)
        return Refuse(QStringLiteral("more than %1 ms to draw").arg(m_limits.MaxMilliseconds));
    if (error != wmf_E_None)
        return Refuse(QStringLiteral("the WMF player refused it (error %1)").arg(int(error)));
    return true;
}

bool TQstMetafile::SvgIsSelfContained(const QByteArray& svg)
{
    // The converters declare no entities (the WMF one names SVG's public
    // document type alone) and link only inside the SVG or to inline data:
    // anything else came from the metafile's own texts.
    const qsizetype doctype = svg.indexOf("<!DOCTYPE");
    // A bracket between the DOCTYPE and its closing sign opens a list of declarations inside the
    // document, which is refused as well.
    if (svg.contains("<!ENTITY") || (doctype >= 0 && svg.indexOf('[', doctype) >= 0 &&
                                     svg.indexOf('[', doctype) < svg.indexOf('>', doctype)))
        return Refuse(QStringLiteral("an SVG with declarations"));
    // A plain text search, so it also finds xlink:href and the word inside drawn text; a picture
    // whose text merely contains it can be refused.
    for (qsizetype at = svg.indexOf("href"); at >= 0; at = svg.indexOf("href", at + 4)) {
        qsizetype value = at + 4;
        while (value < svg.size() && (svg[value] == ' ' || svg[value] == '=' || svg[value] == '"' || svg[value] == '\''))
            ++value;
        const QByteArray target = svg.mid(value, 5);
        // After the equals sign and the quote, `#a` is a link within the SVG and `data:` is inline
        // content; `x.png` is refused.
        if (!target.startsWith('#') && target != "data:")
            return Refuse(QStringLiteral("an SVG that links outside itself"));
    }
    return true;
}

QByteArray TQstMetafile::Svg(std::int64_t maxSvgBytes)
{
    if (!Check())
        return QByteArray();
    // A negative argument means the object's own limit. The caller can lower that limit but not
    // raise it: with a limit of 1000, asking for 5000 still gives 1000.
    const std::int64_t bound = maxSvgBytes < 0 ? m_limits.MaxSvgBytes : std::min(maxSvgBytes, m_limits.MaxSvgBytes);
    QByteArray svg = EmfToSvg(bound);
    if (svg.isEmpty() || !SvgIsSelfContained(svg))
        return QByteArray();
    return svg;
}

QImage TQstMetafile::Render(std::int64_t maxSvgBytes)
{
    // Texts are drawn in the display's fonts, which only the GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Set without Refuse, since the file is not at fault and its verdict from Check must stay
        // as it is.
        m_refusal = QStringLiteral("no fonts to draw it with outside the GUI application");
        return QImage();
    }
    if (m_kind == TKind::Wmf) {
        if (!Check())
            return QImage();
        QImage image = BlankImage();
        if (image.isNull())
            return image;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const bool drawn = DrawWmf(painter);
        // Painting ends before the image is returned, so no painter is still active on it. After a
        // failed drawing the half-finished picture is dropped.
        painter.end();
        return drawn ? image : QImage();
    }
    const QByteArray svg = Svg(maxSvgBytes);
    if (svg.isEmpty())
        return QImage();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        m_refusal = QStringLiteral("the converter's SVG cannot be drawn");
        return QImage();
    }
    QImage image = BlankImage();
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The target rectangle is the whole picture, so the SVG is stretched to m_size whatever size
    // it states itself.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(m_size)));
    painter.end();
    return image;
}

QImage TQstMetafile::BlankImage()
{
    // Needs the size set by a successful Check. A null image means that the memory could not be
    // had, and the callers pass it on unchanged.
    QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        m_refusal = QStringLiteral("no memory for %1 x %2 pixels").arg(m_size.width()).arg(m_size.height());
        return image;
    }
    // A new QImage holds undefined pixels, so it is cleared; parts the metafile does not paint
    // stay transparent.
    image.fill(Qt::transparent);
    return image;
}
