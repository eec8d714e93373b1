/*
 * Finds or makes the font entry that draws text at a given zoom. Entries lie in a fixed table of
 * buckets, picked by a hash of the font's identity and the zoom. A request goes through Find, and
 * only a miss goes on to Add, which creates the platform font, measures it and stores it. Text
 * that would come out too small is looked up under a substitute face instead. The table owns its
 * entries until their zoom is removed or the table is cleared.
 */
#include "spreadsheet/model/styles/ssZoomFonts.h"

#include "common/containers/Hashing.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/styles/ssFontHandles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// What identifies a font entry, without padding holes, so that equal
// entries hash alike.
#pragma pack(push, 1)
struct TFontImage {
    char16_t Face[ssFaceNameLength];
    uint32_t Color;
    int16_t Rotation;
    int8_t Size;
    uint8_t Style;
    uint8_t Charset;
};
#pragma pack(pop)

// Face names compare as whole arrays, units after the NUL included, just as BucketOf hashes them;
// the two functions must go on covering the same fields.
bool SameKey(const TssFontRec& a, const TssFontRec& b)
{
    return a.Size == b.Size && a.Style == b.Style && a.Rotation == b.Rotation && a.Color == b.Color &&
           a.Charset == b.Charset && a.FaceName == b.FaceName;
}

// Negative, as character heights go: minus the pixel height.
int ZoomedHeight(double points, int zoom)
{
    // 7200 is 72 points to the inch times 100 percent: 10 points at 150 % and 96 pixels per inch
    // give 10 * 96 * 150 / 7200 = 20, returned as -20.
    return -int(std::lround(points * ScreenPixelsPerInch() * zoom / 7200.0));
}

} // namespace

QString InstalledSmallTextFace(const QString& face)
{
    if (face == ssSmallTextFace)
        return QStringLiteral("DejaVu Sans");
    if (face == ssSmallWideTextFace)
        return QStringLiteral("Liberation Sans");
    return face;
}

TFontPtrZoomBucketList::TFontPtrZoomBucketList() : m_buckets(BucketCount) {}

TFontPtrZoomBucketList::~TFontPtrZoomBucketList() = default;

uint32_t TFontPtrZoomBucketList::BucketOf(const TssFontRec& entry, int zoom)
{
    TFontImage image;
    std::memset(&image, 0, sizeof image);
    std::copy(entry.FaceName.begin(), entry.FaceName.end(), image.Face);
    image.Color = uint32_t(entry.Color);
    image.Rotation = entry.Rotation;
    image.Size = entry.Size;
    image.Style = entry.Style;
    image.Charset = entry.Charset;
    const uint32_t h = MurmurHash3(&image, int32_t(sizeof image));
    return uint32_t((uint64_t(h % BucketCount) * uint32_t(zoom)) % BucketCount);
}

TssFontRec* TFontPtrZoomBucketList::Find(const TssFontRec& key, int zoom) const
{
    for (const TItem& item : m_buckets[BucketOf(key, zoom)]) {
        if (item.Zoom == zoom && SameKey(item.Key, key))
            return item.Zoomed.get();
    }
    return nullptr;
}

PssFontRec TFontPtrZoomBucketList::Add(const TssFontRec& key, int zoom, bool smallSizeHandling)
{
    auto zoomed = std::make_unique<TssFontRec>(key);
    zoomed->Size = int8_t(std::clamp(CombineZoom(key.Size, zoom), 1, 127));
    // The installed face goes into the platform font only; the stored key keeps the requested
    // name, by which Find looks for it.
    TssFontRec face = key;
    face.SetFaceName(InstalledSmallTextFace(key.GetFaceName()));
    zoomed->Handle = CreateFontHandle(face, -ZoomedHeight(key.Size, zoom), smallSizeHandling);
    MeasureFontMetrics(*zoomed);
    TItem item;
    item.Key = key;
    item.Zoom = zoom;
    item.Zoomed = std::move(zoomed);
    std::vector<TItem>& bucket = m_buckets[BucketOf(key, zoom)];
    bucket.push_back(std::move(item));
    // The entry is a heap object of its own, so this pointer stays good when the bucket grows.
    return bucket.back().Zoomed.get();
}

PssFontRec TFontPtrZoomBucketList::GetZoomedFont(const TssFontRec& entry, int zoom)
{
    if (TssFontRec* found = Find(entry, zoom))
        return found;
    return Add(entry, zoom, false);
}

PssFontRec TFontPtrZoomBucketList::GetFontForText(const QString& text, TssFontRec& entry, int zoom)
{
    if (text.isEmpty())
        return &entry;
    const int height = ZoomedHeight(entry.Size, zoom);
    const int thresholdHeight = ZoomedHeight(ssSmallTextThreshold, 100);
    // Heights are negative, so the larger number is the smaller text. At 96 pixels per inch the
    // threshold is -11: 10 points at 100 % (-13) return here, at 50 % (-7) they go on as small
    // text.
    if (thresholdHeight >= height || entry.Charset >= 2)
        return GetZoomedFont(entry, zoom);
    const bool narrow =
        entry.Rotation == 0 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 255; });
    // Only the face changes in the key, so fonts that differ in nothing but their face share one
    // small-text entry.
    TssFontRec key = entry;
    key.SetFaceName(narrow ? ssSmallTextFace : ssSmallWideTextFace);
    if (TssFontRec* found = Find(key, zoom))
        return found;
    return Add(key, zoom, true);
}

void TFontPtrZoomBucketList::GetZooms(std::vector<int>& zooms) const
{
    zooms.clear();
    for (const std::vector<TItem>& bucket : m_buckets) {
        for (const TItem& item : bucket) {
            if (std::find(zooms.begin(), zooms.end(), item.Zoom) == zooms.end())
                zooms.push_back(item.Zoom);
        }
    }
}

void TFontPtrZoomBucketList::RemoveZoom(int zoom)
{
    for (std::vector<TItem>& bucket : m_buckets) {
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(), [zoom](const TItem& item) { return item.Zoom == zoom; }),
                     bucket.end());
        if (bucket.empty())
            bucket.shrink_to_fit();
    }
}

void TFontPtrZoomBucketList::Clear()
{
    for (std::vector<TItem>& bucket : m_buckets) {
        bucket.clear();
        bucket.shrink_to_fit();
    }
}
