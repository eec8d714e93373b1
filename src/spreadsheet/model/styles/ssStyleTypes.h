#pragma once
// The records a cell's look is made of: interned font entries and interned
// cell style records, and the enumerations they carry. Records are shared by
// every cell that looks alike, so nobody changes one in place: the style
// editors build a new record and the style cache interns it.

#include "spreadsheet/model/geometry/ssTypes.h"

#include <QFont>
#include <QString>

#include <array>
#include <cstdint>

// Colours: red in the low byte, then green, then blue.
using TssColor = uint32_t;
// Automatic: no fill, the default line colour or the default text colour.
inline constexpr TssColor ssAutoColor = 0x1FFFFFFF;
inline constexpr TssColor ssBlack = 0x000000;

// The character set a newly created platform font carries.
inline constexpr uint8_t ssDefaultCharset = 1;

enum TssHorzTextAlign : uint8_t { haGeneral = 0, haLeft, haCenter, haRight, haFill, haJustify };
enum TssVertTextAlign : uint8_t { vaTop = 0, vaCenter, vaBottom, vaJustify };
enum TssFillStyle : uint8_t {
    fsSolid = 0, fsDarkGray, fsMediumGray, fsLightGray, fsGray125, fsGray0625,
    fsDarkHorizontal, fsDarkVertical, fsDarkDown, fsDarkUp, fsDarkGrid, fsDarkTrellis,
    fsLightHorizontal, fsLightVertical, fsLightDown, fsLightUp, fsLightGrid, fsLightTrellis
};
// 0: no explicit line, the gridline shows; 14: nothing at all is drawn.
enum TssEdgeLineStyle : uint8_t {
    lsDefault = 0, lsThin, lsMedium, lsDashed, lsDotted, lsThick, lsDouble, lsHair, lsMediumDashed,
    lsDashDot, lsMediumDashDot, lsDashDotDot, lsMediumDashDotDot, lsSlantDashDot, lsNone
};
// eLeft, eTop, eRight, eBottom (0 to 3), as the edges are named everywhere.
using enum TssEdgeBorder;

// Font style bits.
inline constexpr uint8_t fsBold = 0x01;
inline constexpr uint8_t fsItalic = 0x02;
inline constexpr uint8_t fsUnderline = 0x04;
inline constexpr uint8_t fsStrikeOut = 0x08;

// Options bit 0: the cell lies in a merged area. The other bits are carried.
inline constexpr uint8_t ssOptionMerged = 0x01;

// SpreadsheetML names; an unknown value gives the empty text, an unknown name -1.
QString HorzTextAlignName(uint8_t value);
int HorzTextAlignFromName(const QString& name); // "distributed" reads as justify
QString VertTextAlignName(uint8_t value);
int VertTextAlignFromName(const QString& name);
QString FillStyleName(uint8_t value);
int FillStyleFromName(const QString& name);
QString EdgeLineStyleName(uint8_t value); // "" for 0, "none" for 14
int EdgeLineStyleFromName(const QString& name);

inline constexpr int ssFaceNameLength = 256;

// One interned font entry.
struct TssFontRec {
    std::array<char16_t, ssFaceNameLength> FaceName{}; // NUL-terminated
    TssColor Color = ssBlack;
    QFont Handle; // for the screen at 100 %
    int16_t Rotation = 0; // degrees
    int8_t Size = 0;      // points
    // Pixels measured on the screen with the entry's font.
    uint16_t TextMargin = 0;
    uint16_t LineHeight = 0;
    uint16_t HashesWidth = 0; // "##"
    uint16_t ZeroWidth = 0;
    uint16_t ZeroHeight = 0;
    uint8_t Style = 0;
    uint8_t Charset = ssDefaultCharset;

    QString GetFaceName() const;
    // Longer names are cut to 255 code units.
    void SetFaceName(const QString& face);
    // Face, size, character set, style, colour and rotation.
    bool SameFont(const TssFontRec& other) const;
};
using PssFontRec = TssFontRec*;

struct TssEdgeStyleRec {
    uint8_t LineStyle = lsDefault;
    TssColor Color = ssAutoColor;
    bool operator==(const TssEdgeStyleRec&) const = default;
};
// The four edges indexed by TssEdgeBorder.
struct TssBordersStyle {
    std::array<TssEdgeStyleRec, 4> Edges{};

    TssEdgeStyleRec& operator[](TssEdgeBorder edge) { return Edges[size_t(edge)]; }
    const TssEdgeStyleRec& operator[](TssEdgeBorder edge) const { return Edges[size_t(edge)]; }
    auto begin() const { return Edges.begin(); }
    auto end() const { return Edges.end(); }
    bool operator==(const TssBordersStyle&) const = default;
};

// One interned cell style. Its identity is everything up to the indent; the
// carried bytes and the reference count take no part in it.
struct TssCellStyleRec {
    uint8_t HorzAlign = haGeneral;
    uint8_t VertAlign = vaCenter;
    uint8_t WrapText = 0;
    uint8_t Options = 0;
    TssFontRec* Font = nullptr;
    uint8_t FillPattern = fsSolid;
    TssColor PatternColor = ssAutoColor;
    TssColor BackgroundColor = ssAutoColor;
    TssBordersStyle Borders{};
    uint8_t Indent = 0;
    std::array<uint8_t, 4> Carried{};
    int32_t RefCount = 0;

    bool IsMerged() const { return (Options & ssOptionMerged) != 0; }
    // A pattern, or a solid fill with a colour.
    bool HasFill() const { return FillPattern != fsSolid || BackgroundColor != ssAutoColor; }
};
using PssCellStyleRec = TssCellStyleRec*;

// The identity fields laid out without padding, in field order.
inline constexpr int ssStyleIdentitySize = 4 + 8 + 1 + 4 + 4 + 4 * 5 + 1;
using TssStyleIdentity = std::array<uint8_t, ssStyleIdentitySize>;
TssStyleIdentity StyleIdentity(const TssCellStyleRec& rec);
bool SameStyle(const TssCellStyleRec& a, const TssCellStyleRec& b);
// MurmurHash3 of the identity bytes.
uint32_t StyleHash(const TssCellStyleRec& rec);
