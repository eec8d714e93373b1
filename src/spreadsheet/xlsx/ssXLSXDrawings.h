#pragma once
// The drawing part of a sheet ("xl/drawings/drawingN.xml"): its pictures and
// charts in z-order, each as a two-cell anchor; the pictures stored once per
// package among the media, the charts saved as parts of their own
// ("xl/charts/chartN.xml", numbered across the package).

#include "spreadsheet/model/sheet/ssSheetDrawing.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>

class TSimpleXMLWriter;
class TssSheet;
class TssXLSXContext;
class TssXLSXPackage;
class TssXLSXRelationShips;

// What the drawing parts of one package share: the pictures already stored
// (by content) and the next chart number.
class TssXLSXMedia {
public:
    explicit TssXLSXMedia(TssXLSXPackage& package) : m_package(package) {}
    // The file name ("image1.png") `picture` is stored under in "xl/media";
    // equal bytes are stored once, and looked at once. A format without a
    // content type of the package's own, or bytes that are no picture of that
    // format, go as PNG of the decoded picture; bytes that decode as nothing
    // raise. `decoded`, when not null, is the picture the bytes were decoded
    // to already: their header naming their format is then check enough, and
    // a PNG is made from it rather than from a second decoding.
    QString AddPicture(const QByteArray& picture, const QString& extension, const QImage& decoded = QImage());
    // The encoded form of a sheet's picture: its own bytes when it keeps them, else PNG.
    QString AddPicture(const ISheetPicture& picture);
    int NextChartNumber() { return m_nextChart++; }
    TssXLSXPackage& Package() const { return m_package; }
    // Pictures decoded, and encoded as PNG, for this package so far.
    int DecodeCount() const { return m_decodes; }
    int EncodeCount() const { return m_encodes; }

private:
    // Bytes that share their data are equal without being read: the pictures
    // that show one media share its bytes, which may be large and many.
    struct TBytesOrder {
        bool operator()(const QByteArray& a, const QByteArray& b) const
        {
            if (a.constData() == b.constData() && a.size() == b.size())
                return false;
            return a < b;
        }
    };
    // The name `bytes` are stored under; empty when they are not yet.
    QString Stored(const QByteArray& bytes) const;
    QString Store(const QByteArray& key, const QByteArray& bytes, const QString& extension);

    TssXLSXPackage& m_package;
    std::map<QByteArray, QString, TBytesOrder> m_stored;
    // Images without bytes of their own, by their pixels (QImage::cacheKey,
    // shared by the pictures that show one image); the image is held so that
    // its key names no other while the package is written.
    std::map<qint64, std::pair<QImage, QString>> m_encoded;
    int m_decodes = 0;
    int m_encodes = 0;
    int m_nextMedia = 1;
    int m_nextChart = 1;
};

// A corner of a two-cell anchor: column and row from 0, offsets in EMU.
struct TssXLSXAnchorPosition {
    int Col = 0;
    std::int64_t ColOffset = 0;
    int Row = 0;
    std::int64_t RowOffset = 0;
    bool operator==(const TssXLSXAnchorPosition&) const = default;
};

// The cell a point of the sheet (pixels from the top-left of cell A1) falls
// in, a point on a boundary belonging to the next cell; hidden columns and
// rows count for nothing, and a point past the sheet stops in its last cell.
TssXLSXAnchorPosition PixelToCellPosition(const TssSheet& sheet, std::int64_t x, std::int64_t y);
// Both corners of a drawing's anchor; negative sizes count as 0.
void GetDrawingAnchors(const TssSheet& sheet, const TssDrawingAnchor& anchor, TssXLSXAnchorPosition& from,
                       TssXLSXAnchorPosition& to);

class TssXLSXDrawingPart {
public:
    // The drawings of `sheet`, sheet `number` of the package.
    TssXLSXDrawingPart(const TssXLSXContext& context, TssXLSXMedia& media, TssSheet& sheet, int number);
    // The part with its relationships, pictures and charts; false, and
    // nothing written, for a sheet without pictures or charts.
    bool Write(TssXLSXPackage& package);

private:
    void WriteAnchor(TSimpleXMLWriter& xml, const ISheetDrawing& drawing);
    void WritePicture(TSimpleXMLWriter& xml, const QString& relationshipId, int id);
    void WriteChart(TSimpleXMLWriter& xml, const QString& relationshipId, int id);

    const TssXLSXContext& m_context;
    TssXLSXMedia& m_media;
    TssSheet& m_sheet;
    int m_number;
};
