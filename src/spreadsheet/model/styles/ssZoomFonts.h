#pragma once
// The workbook's fonts at other zooms than 100 %: one entry per (font entry,
// zoom) with its own platform font and metrics, made on first request and
// kept until the zoom is no longer shown. Text too small to read in a scaled
// outline font gets a face drawn for small sizes instead.

#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QString>

#include <memory>
#include <vector>

// The two faces small text is drawn in (the keys of their entries), and the
// installed faces that draw them.
inline const QString ssSmallTextFace = QStringLiteral("Small Fonts");
inline const QString ssSmallWideTextFace = QStringLiteral("Microsoft Sans Serif");
QString InstalledSmallTextFace(const QString& face);

// Text below this size (points, after zooming) is small text.
inline constexpr int ssSmallTextThreshold = 8;

class TFontPtrZoomBucketList {
public:
    static constexpr uint32_t BucketCount = 2039;

    TFontPtrZoomBucketList();
    ~TFontPtrZoomBucketList();
    TFontPtrZoomBucketList(const TFontPtrZoomBucketList&) = delete;
    TFontPtrZoomBucketList& operator=(const TFontPtrZoomBucketList&) = delete;

    // The entry to paint `text` with at `zoom`; the entry itself for an empty text.
    PssFontRec GetFontForText(const QString& text, TssFontRec& entry, int zoom);
    // The entry zoomed, made when missing.
    PssFontRec GetZoomedFont(const TssFontRec& entry, int zoom);
    // Every zoom that has entries, in bucket order.
    void GetZooms(std::vector<int>& zooms) const;
    // Entries of that zoom are freed: a painter must not keep one across this.
    void RemoveZoom(int zoom);
    void Clear();

private:
    struct TItem {
        TssFontRec Key;
        int Zoom = 0;
        std::unique_ptr<TssFontRec> Zoomed;
    };
    static uint32_t BucketOf(const TssFontRec& entry, int zoom);
    TssFontRec* Find(const TssFontRec& key, int zoom) const;
    PssFontRec Add(const TssFontRec& key, int zoom, bool smallSizeHandling);

    std::vector<std::vector<TItem>> m_buckets;
};
