/*
 * Translates alignment, fill and line codes to names and back, handles the fixed-length face name
 * of a font, and defines when two cell styles are the same. StyleIdentity, SameStyle and StyleHash
 * cover the same fields and leave out RefCount. The record set needs equal records to hash alike,
 * so a field added to one must be added to the others.
 */
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include "common/containers/Hashing.h"

#include <algorithm>
#include <cstring>

namespace {

// A code is the index of its name, so the order of these tables is fixed: "center" is 2 here but 1
// in the vertical table.
const char* const kHorzNames[] = {"general", "left", "center", "right", "fill", "justify"};
const char* const kVertNames[] = {"top", "center", "bottom", "justify"};
const char* const kFillNames[] = {"solid",          "darkGray",        "mediumGray",    "lightGray",
                                  "gray125",        "gray0625",        "darkHorizontal", "darkVertical",
                                  "darkDown",       "darkUp",          "darkGrid",      "darkTrellis",
                                  "lightHorizontal", "lightVertical",  "lightDown",     "lightUp",
                                  "lightGrid",      "lightTrellis"};
const char* const kLineNames[] = {"",       "thin",          "medium",           "dashed",      "dotted",
                                  "thick",  "double",        "hair",             "mediumDashed", "dashDot",
                                  "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot", "none"};

template <size_t N>
QString NameOf(const char* const (&names)[N], uint8_t value)
{
    // A code past the table gives an empty string, such as 6 for the six horizontal names.
    return value < N ? QString::fromLatin1(names[value]) : QString();
}

template <size_t N>
int ValueOf(const char* const (&names)[N], const QString& name)
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return int(i);
    return -1;
}

template <typename T>
uint8_t* Put(uint8_t* at, const T& value)
{
    // Copies bytes without regard to alignment and without a bounds check, so the target must have
    // room for every field put.
    std::memcpy(at, &value, sizeof(T));
    return at + sizeof(T);
}

} // namespace

QString HorzTextAlignName(uint8_t value) { return NameOf(kHorzNames, value); }

int HorzTextAlignFromName(const QString& name)
{
    // Read as justify, so it is written back as "justify". Vertical names have no such mapping and
    // answer -1.
    if (name == QLatin1String("distributed"))
        return haJustify;
    return ValueOf(kHorzNames, name);
}

QString VertTextAlignName(uint8_t value) { return NameOf(kVertNames, value); }
int VertTextAlignFromName(const QString& name) { return ValueOf(kVertNames, name); }
QString FillStyleName(uint8_t value) { return NameOf(kFillNames, value); }
int FillStyleFromName(const QString& name) { return ValueOf(kFillNames, name); }
QString EdgeLineStyleName(uint8_t value) { return NameOf(kLineNames, value); }
int EdgeLineStyleFromName(const QString& name) { return ValueOf(kLineNames, name); }

QString TssFontRec::GetFaceName() const
{
    // If no zero is found, the name is the whole array.
    const auto end = std::find(FaceName.begin(), FaceName.end(), u'\0');
    return QString::fromUtf16(FaceName.data(), qsizetype(end - FaceName.begin()));
}

void TssFontRec::SetFaceName(const QString& face)
{
    // Clearing first removes the tail of a longer earlier name, which would otherwise make equal
    // faces compare as different. At least one zero remains at the end.
    FaceName.fill(u'\0');
    const qsizetype n = std::min<qsizetype>(face.size(), ssFaceNameLength - 1);
    std::memcpy(FaceName.data(), face.utf16(), size_t(n) * sizeof(char16_t));
}

bool TssFontRec::SameFont(const TssFontRec& other) const
{
    return Size == other.Size && Charset == other.Charset && Style == other.Style && Color == other.Color &&
           Rotation == other.Rotation && FaceName == other.FaceName;
}

TssStyleIdentity StyleIdentity(const TssCellStyleRec& rec)
{
    // Fields are packed one by one because padding bytes inside the struct could differ between
    // equal records.
    TssStyleIdentity image{};
    uint8_t* at = image.data();
    at = Put(at, rec.HorzAlign);
    at = Put(at, rec.VertAlign);
    at = Put(at, rec.WrapText);
    at = Put(at, rec.Options);
    // The font counts by address, so the image and its hash hold only within this run, and entries
    // with equal fields in two caches give different styles.
    at = Put(at, reinterpret_cast<uint64_t>(rec.Font));
    at = Put(at, rec.FillPattern);
    at = Put(at, rec.PatternColor);
    at = Put(at, rec.BackgroundColor);
    for (const TssEdgeStyleRec& edge : rec.Borders) {
        at = Put(at, edge.LineStyle);
        at = Put(at, edge.Color);
    }
    Put(at, rec.Indent);
    return image;
}

bool SameStyle(const TssCellStyleRec& a, const TssCellStyleRec& b)
{
    return a.HorzAlign == b.HorzAlign && a.VertAlign == b.VertAlign && a.WrapText == b.WrapText &&
           a.Options == b.Options && a.Font == b.Font && a.FillPattern == b.FillPattern &&
           a.PatternColor == b.PatternColor && a.BackgroundColor == b.BackgroundColor && a.Borders == b.Borders &&
           a.Indent == b.Indent;
}

uint32_t StyleHash(const TssCellStyleRec& rec)
{
    const TssStyleIdentity image = StyleIdentity(rec);
    return MurmurHash3(image.data(), int32_t(image.size()));
}
