/*
 * Writes a sheet's pictures and charts as one drawing part, together with the media files and
 * chart parts it refers to. The part's Write gathers the drawings, sorts them by depth, and for
 * each one records a relationship, opens an anchor, writes the body and closes the anchor.
 * TssXLSXMedia stores picture bytes in the package and returns the existing file name when the
 * same bytes come again. Anchors are worked out in pixels by walking the column and row headers,
 * then turned into a cell and an offset in EMU.
 */
#include "spreadsheet/xlsx/ssXLSXDrawings.h"

#include "common/base/HxException.h"
#include "common/lang/EngineText.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXChartPart.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <vector>

namespace {

const TLanguageStrings kPictureEmpty{u"une image de la feuille ne peut être enregistrée : elle ne contient rien",
                                    u"A picture of the sheet cannot be saved: it holds no image"};
const TLanguageStrings kPictureNotEncoded{u"une image de la feuille ne peut être enregistrée en PNG",
                                          u"A picture of the sheet cannot be saved as PNG"};
const TLanguageStrings kChartNotWritten{u"le graphique \"%s\" de la feuille \"%s\" n'a pas pu être écrit",
                                        u"chart \"%s\" of sheet \"%s\" could not be written"};

const QString kDrawingNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kChartNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart");

// The picture formats the package's content types name (the rest go as PNG).
bool HasContentType(const QString& extension)
{
    // The comparison is case-sensitive, so callers lower the extension first.
    static const QStringList known{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("tif"),
                                   QStringLiteral("tiff"), QStringLiteral("wmf"), QStringLiteral("emf")};
    return known.contains(extension);
}

bool StoredUncompressed(const QString& extension)
{
    // These formats are compressed already; deflating them again would cost time and gain next to
    // nothing.
    return extension == QLatin1String("png") || extension == QLatin1String("jpg") ||
           extension == QLatin1String("jpeg");
}

// Whether the header of `bytes` is one of a picture in the format of `extension`.
bool HeaderNames(const QByteArray& bytes, const QString& extension)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, extension.toLatin1());
    // With detection on, the reader would try other formats when the named one fails, and a JPEG
    // called "png" would pass.
    reader.setAutoDetectImageFormat(false);
    // The size comes from the header, so the pixels are not decoded here.
    return reader.canRead() && reader.size().isValid();
}

QByteArray EncodePng(const QImage& image)
{
    // An empty image stops the export with a clear message instead of leaving a reference to an
    // unusable file.
    if (image.isNull())
        throw Exception(EngineText(kPictureEmpty));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw Exception(EngineText(kPictureNotEncoded));
    return bytes;
}

const char* AnchorKindName(TssAnchorKind kind)
{
    switch (kind) {
    case TssAnchorKind::Absolute: return "absolute";
    case TssAnchorKind::OneCell: return "oneCell";
    default: return "twoCell";
    }
}

// Where `distance` pixels from the start of `header` fall: the index and the pixels left into it.
std::pair<int, std::int64_t> WalkHeader(const TssSheetHeader& header, std::int64_t distance)
{
    // Indexes count from 0 and never go past `last`, even for a distance beyond the end of the
    // sheet.
    const int last = header.GetMaxIndex();
    std::int64_t start = 0;
    distance = std::max<std::int64_t>(0, distance);
    for (int i = 0; i < header.GetCount() && i < last; ++i) {
        const int size = header.GetSize(i);
        // The comparison is strict, so a distance right on a border belongs to the next item and
        // items of size 0 are passed over. With sizes 20, 0, 30, distance 20 gives index 2 and 0
        // pixels left.
        if (start + size > distance)
            return {i, distance - start};
        start += size;
    }
    // Past the stored items every one has the default size.
    const int first = std::min(header.GetCount(), last);
    const int size = first < last ? header.GetSize(first) : 0;
    // Covers both a default size of 0, which would divide by zero below, and a walk that has
    // already reached the last index.
    if (size <= 0)
        return {first, distance - start};
    // A division replaces a walk over what may be a very long run of equal items. With 3 stored
    // items of 20, a default of 25 and distance 140, there are 3 further steps: index 6, with 5
    // pixels left. When the steps are capped at the last index, the excess stays in the pixels
    // left.
    const std::int64_t steps = std::min<std::int64_t>((distance - start) / size, last - first);
    return {first + int(steps), distance - start - steps * size};
}

std::int64_t EmuAsPixels(std::int64_t emu)
{
    // An inch is 914400 EMU, so at 96 pixels per inch one pixel is 9525 EMU.
    return EmuToPixels(emu, ScreenPixelsPerInch());
}

} // namespace

// ---------------------------------------------------------------- media

QString TssXLSXMedia::AddPicture(const QByteArray& picture, const QString& extension, const QImage& decoded)
{
    // The bytes are tried in order of cost: already stored, stored as they are, then re-encoded as
    // PNG. The key is the original bytes in every case, so a picture that had to be converted is
    // found again without a second conversion.
    if (const QString stored = Stored(picture); !stored.isEmpty())
        return stored;
    const QString ext = extension.toLower();
    // Metafiles are stored as they come, before the checks below, which rely on Qt being able to
    // read the format.
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        return Store(picture, picture, ext);
    if (HasContentType(ext)) {
        // Bytes a picture was decoded from need no second decoding (as large
        // as the picture itself) to be known for what their header says.
        if (!decoded.isNull() && HeaderNames(picture, ext))
            return Store(picture, picture, ext);
        // Without a decoded image, a full decode proves that the bytes match their extension. The
        // image itself is then thrown away.
        if (decoded.isNull()) {
            QImage probe;
            ++m_decodes;
            if (probe.loadFromData(picture, ext.toLatin1().constData()))
                return Store(picture, picture, ext);
        }
    }
    // Reached when the extension is not a known one or the bytes do not match it; the image at
    // hand is saved as PNG.
    if (!decoded.isNull()) {
        ++m_encodes;
        return Store(picture, EncodePng(decoded), QStringLiteral("png"));
    }
    QImage image;
    ++m_decodes;
    // No format is given here, so Qt guesses it from the content. If that fails the image stays
    // null and EncodePng throws.
    image.loadFromData(picture);
    ++m_encodes;
    return Store(picture, EncodePng(image), QStringLiteral("png"));
}

QString TssXLSXMedia::AddPicture(const ISheetPicture& picture)
{
    QString extension;
    const QByteArray encoded = picture.GetEncodedGraphic(extension);
    if (!encoded.isEmpty()) {
        if (const QString stored = Stored(encoded); !stored.isEmpty())
            return stored;
        // The bytes the picture's image was decoded from: decoding them again
        // to check them cost as much as the load did (a second for a large
        // photograph); that their header names their format is enough.
        const QString ext = extension.toLower();
        if (HasContentType(ext) && HeaderNames(encoded, ext))
            return Store(encoded, encoded, ext);
        // Metafiles arrive here too when Qt cannot read their header, and the other overload then
        // stores them unchanged.
        return AddPicture(encoded, ext);
    }
    const QImage& image = picture.GetGraphic();
    // Copies of a QImage share one cache key until one of them is modified, so an image used
    // several times is encoded once.
    if (const auto known = m_encoded.find(image.cacheKey()); known != m_encoded.end())
        return known->second.second;
    ++m_encodes;
    const QByteArray png = EncodePng(image);
    // The PNG serves as its own key, so two separate images that encode to the same bytes share
    // one file.
    const QString name = Store(png, png, QStringLiteral("png"));
    // Keeping the image next to its name copies no pixels, as QImage shares its data.
    m_encoded.emplace(image.cacheKey(), std::make_pair(image, name));
    return name;
}

QString TssXLSXMedia::Stored(const QByteArray& bytes) const
{
    const auto known = m_stored.find(bytes);
    return known != m_stored.end() ? known->second : QString();
}

QString TssXLSXMedia::Store(const QByteArray& key, const QByteArray& bytes, const QString& extension)
{
    if (const QString stored = Stored(key); !stored.isEmpty())
        return stored;
    // One counter runs across all formats: image1.png may be followed by image2.jpg.
    const QString name = QStringLiteral("image%1.%2").arg(m_nextMedia).arg(extension);
    // No content type is passed, since pictures are typed by their extension. The counter and the
    // key change after the part is added, so a failure there records nothing.
    m_package.AddPart(QStringLiteral("xl/media/") + name, bytes, QString(), !StoredUncompressed(extension));
    ++m_nextMedia;
    m_stored.emplace(key, name);
    return name;
}

// ---------------------------------------------------------------- anchors

TssXLSXAnchorPosition PixelToCellPosition(const TssSheet& sheet, std::int64_t x, std::int64_t y)
{
    // The walk is done in pixels, the unit of the header sizes, and just the remainder inside the
    // cell goes back to EMU.
    const int ppi = ScreenPixelsPerInch();
    const auto [col, colPixels] = WalkHeader(sheet.ColHeader(), x);
    const auto [row, rowPixels] = WalkHeader(sheet.RowHeader(), y);
    return TssXLSXAnchorPosition{col, PixelsToEmu(colPixels, ppi), row, PixelsToEmu(rowPixels, ppi)};
}

void GetDrawingAnchors(const TssSheet& sheet, const TssDrawingAnchor& anchor, TssXLSXAnchorPosition& from,
                       TssXLSXAnchorPosition& to)
{
    // A negative size counts as 0, so that the end computed from it does not come before the
    // start.
    const std::int64_t width = std::max<std::int64_t>(0, anchor.Width);
    const std::int64_t height = std::max<std::int64_t>(0, anchor.Height);
    // Without a start cell, FromX and FromY are distances from the sheet's corner. The size is
    // added in EMU before the conversion to pixels, so the far corner is rounded once.
    if (anchor.Kind == TssAnchorKind::Absolute || anchor.From.IsNull()) {
        from = PixelToCellPosition(sheet, EmuAsPixels(anchor.FromX), EmuAsPixels(anchor.FromY));
        to = PixelToCellPosition(sheet, EmuAsPixels(anchor.FromX + width), EmuAsPixels(anchor.FromY + height));
        return;
    }
    // The model counts cells from 1 and the drawing part from 0: column C is 3 in the model and 2
    // here.
    const int col = anchor.From.GetCol() - 1;
    const int row = anchor.From.GetRow() - 1;
    from = TssXLSXAnchorPosition{col, anchor.FromX, row, anchor.FromY};
    // With both cells known the stored positions are used as they are, and width and height play
    // no part.
    if (anchor.Kind == TssAnchorKind::TwoCell && !anchor.To.IsNull()) {
        to = TssXLSXAnchorPosition{anchor.To.GetCol() - 1, anchor.ToX, anchor.To.GetRow() - 1, anchor.ToY};
        return;
    }
    // Here the end follows from the size: the extent of the headers up to the start cell, plus the
    // offset in that cell and the width or height, is walked from the sheet's corner.
    to = PixelToCellPosition(sheet, sheet.ColHeader().GetExtentBetween(0, col) + EmuAsPixels(anchor.FromX + width),
                             sheet.RowHeader().GetExtentBetween(0, row) + EmuAsPixels(anchor.FromY + height));
}

// ---------------------------------------------------------------- the part

namespace {

// The format fixes the order of the four children, column before row and each index before its
// offset. Indexes count from 0 and offsets are in EMU.
void WritePosition(TSimpleXMLWriter& xml, const QString& name, const TssXLSXAnchorPosition& p)
{
    xml.StartElement(name);
    xml.AddTextElement(QStringLiteral("xdr:col"), QString::number(p.Col));
    xml.AddTextElement(QStringLiteral("xdr:colOff"), QString::number(p.ColOffset));
    xml.AddTextElement(QStringLiteral("xdr:row"), QString::number(p.Row));
    xml.AddTextElement(QStringLiteral("xdr:rowOff"), QString::number(p.RowOffset));
    xml.EndElement();
}

} // namespace

TssXLSXDrawingPart::TssXLSXDrawingPart(const TssXLSXContext& context, TssXLSXMedia& media, TssSheet& sheet,
                                       int number)
    : m_context(context), m_media(media), m_sheet(sheet), m_number(number)
{
}

// Leaves the anchor element open: the caller adds the picture or chart and the client data, then
// closes it.
void TssXLSXDrawingPart::WriteAnchor(TSimpleXMLWriter& xml, const ISheetDrawing& drawing)
{
    const TssDrawingAnchor anchor = drawing.GetAnchor();
    TssXLSXAnchorPosition from;
    TssXLSXAnchorPosition to;
    GetDrawingAnchors(m_sheet, anchor, from, to);
    // Every kind is written as a two-cell anchor with both ends worked out. The kind survives in
    // "editAs", which tells the reader whether the drawing moves or resizes with the cells.
    xml.StartElement(QStringLiteral("xdr:twoCellAnchor"));
    xml.AddAttribute(QStringLiteral("editAs"), QString::fromLatin1(AnchorKindName(anchor.Kind)));
    WritePosition(xml, QStringLiteral("xdr:from"), from);
    WritePosition(xml, QStringLiteral("xdr:to"), to);
}

// Writes the body of a picture inside an open anchor. The image is reached through the
// relationship, so `relationshipId` must be the one recorded for its media file.
void TssXLSXDrawingPart::WritePicture(TSimpleXMLWriter& xml, const QString& relationshipId, int id)
{
    xml.StartElement(QStringLiteral("xdr:pic"));
    xml.StartElement(QStringLiteral("xdr:nvPicPr"));
    xml.StartElement(QStringLiteral("xdr:cNvPr"));
    xml.AddIntAttribute(QStringLiteral("id"), id);
    xml.AddAttribute(QStringLiteral("name"), QStringLiteral("Image %1").arg(id));
    xml.EndElement();
    xml.StartElement(QStringLiteral("xdr:cNvPicPr"));
    xml.AddAttributeElement(QStringLiteral("a:picLocks"), QStringLiteral("noChangeAspect"), QStringLiteral("1"));
    xml.EndElement();
    xml.EndElement();
    xml.StartElement(QStringLiteral("xdr:blipFill"));
    xml.StartElement(QStringLiteral("a:blip"));
    // The root element declares the xdr and a prefixes but not r, so it is declared where it is
    // used.
    xml.AddAttribute(QStringLiteral("xmlns:r"), ssXLSXNs::Relationships);
    xml.AddAttribute(QStringLiteral("r:embed"), relationshipId);
    xml.EndElement();
    // An empty fill rectangle stretches the image over the whole shape, whose size comes from the
    // anchor.
    xml.StartElement(QStringLiteral("a:stretch"));
    xml.AddEmptyElement(QStringLiteral("a:fillRect"));
    xml.EndElement();
    xml.EndElement();
    xml.StartElement(QStringLiteral("xdr:spPr"));
    xml.StartElement(QStringLiteral("a:prstGeom"));
    xml.AddAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    xml.AddEmptyElement(QStringLiteral("a:avLst"));
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
}

// Writes the frame that shows a chart inside an open anchor. The chart itself lives in a part of
// its own, and the frame holds a reference to it.
void TssXLSXDrawingPart::WriteChart(TSimpleXMLWriter& xml, const QString& relationshipId, int id)
{
    xml.StartElement(QStringLiteral("xdr:graphicFrame"));
    xml.AddAttribute(QStringLiteral("macro"), QString());
    xml.StartElement(QStringLiteral("xdr:nvGraphicFramePr"));
    xml.StartElement(QStringLiteral("xdr:cNvPr"));
    xml.AddIntAttribute(QStringLiteral("id"), id);
    xml.AddAttribute(QStringLiteral("name"), QStringLiteral("Chart %1").arg(id));
    xml.EndElement();
    xml.AddEmptyElement(QStringLiteral("xdr:cNvGraphicFramePr"));
    xml.EndElement();
    // The transform is required by the format but left at zero, as the anchor gives the place and
    // size.
    xml.StartElement(QStringLiteral("xdr:xfrm"));
    xml.StartElement(QStringLiteral("a:off"));
    xml.AddAttribute(QStringLiteral("x"), QStringLiteral("0"));
    xml.AddAttribute(QStringLiteral("y"), QStringLiteral("0"));
    xml.EndElement();
    xml.StartElement(QStringLiteral("a:ext"));
    xml.AddAttribute(QStringLiteral("cx"), QStringLiteral("0"));
    xml.AddAttribute(QStringLiteral("cy"), QStringLiteral("0"));
    xml.EndElement();
    xml.EndElement();
    xml.StartElement(QStringLiteral("a:graphic"));
    xml.StartElement(QStringLiteral("a:graphicData"));
    // The URI tells the reader what kind of content the graphic data holds, here a chart.
    xml.AddAttribute(QStringLiteral("uri"), kChartNs);
    xml.StartElement(QStringLiteral("c:chart"));
    xml.AddAttribute(QStringLiteral("xmlns:c"), kChartNs);
    xml.AddAttribute(QStringLiteral("xmlns:r"), ssXLSXNs::Relationships);
    xml.AddAttribute(QStringLiteral("r:id"), relationshipId);
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
}

// Returns false and adds nothing to the package when the sheet has no drawing to write, so a
// caller must not refer to the part in that case.
bool TssXLSXDrawingPart::Write(TssXLSXPackage& package)
{
    std::vector<ISheetDrawingPtr> drawings;
    for (int i = 0; i < m_sheet.GetDrawingCount(); ++i) {
        ISheetDrawingPtr drawing = m_sheet.GetDrawing(i);
        if (const auto picture = std::dynamic_pointer_cast<ISheetPicture>(drawing)) {
            // A picture whose file could not be read has nothing to store.
            QString extension;
            // Either an image or encoded bytes will do. A picture with neither would make
            // EncodePng throw later and end the export, so it is logged and skipped here.
            if (picture->GetGraphic().isNull() && picture->GetEncodedGraphic(extension).isEmpty()) {
                m_context.Workbook().Log(1, QStringLiteral("TssXLSXWriter: a picture of sheet \"%s\" holds no image and is not exported"),
                                         m_sheet.Name());
                continue;
            }
            drawings.push_back(std::move(drawing));
        } else if (std::dynamic_pointer_cast<ISheetChart>(drawing)) {
            drawings.push_back(std::move(drawing));
        }
    }
    if (drawings.empty())
        return false;
    // Readers stack drawings in the order they are written, the last on top. The stable sort keeps
    // the sheet's order among drawings of equal depth.
    std::stable_sort(drawings.begin(), drawings.end(), [](const ISheetDrawingPtr& a, const ISheetDrawingPtr& b) {
        return a->GetZOrder() < b->GetZOrder();
    });
    TssXLSXRelationShips rels;
    int relationships = 0;
    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("xdr:wsDr"));
        xml.AddAttribute(QStringLiteral("xmlns:xdr"), kDrawingNs);
        xml.AddAttribute(QStringLiteral("xmlns:a"), kMainNs);
        int id = 1;
        for (const ISheetDrawingPtr& drawing : drawings) {
            // Each drawing takes its own relationship, numbered from 1, even when two pictures
            // share one media file.
            const QString relationshipId = FormatRelationshipId(++relationships);
            if (const auto picture = std::dynamic_pointer_cast<ISheetPicture>(drawing)) {
                // Storing the picture adds its media part to the package while the drawing's XML
                // is still being built.
                rels.Add(relationshipId, ssXLSXNs::RelType(QStringLiteral("image")),
                         QStringLiteral("../media/") + m_media.AddPicture(*picture));
                WriteAnchor(xml, *picture);
                WritePicture(xml, relationshipId, id);
            } else {
                const auto chart = std::dynamic_pointer_cast<ISheetChart>(drawing);
                // The number comes from the media object, not from this sheet, and names both the
                // target here and the part written below.
                const int number = m_media.NextChartNumber();
                rels.Add(relationshipId, ssXLSXNs::RelType(QStringLiteral("chart")),
                         QStringLiteral("../charts/chart%1.xml").arg(number));
                WriteAnchor(xml, *chart);
                WriteChart(xml, relationshipId, id);
                // A chart that fails ends the export with an exception, since the relationship and
                // the frame already refer to its part. The drawing part has not been added at that
                // point.
                if (!TssXLSXChartPart(m_context, m_media, *chart, number).Write(package))
                    throw Exception(EngineTextFmt(kChartNotWritten, chart->GetName(), m_sheet.Name()));
            }
            // The format requires this element at the end of an anchor, even when empty. The next
            // call closes the anchor that WriteAnchor opened.
            xml.AddEmptyElement(QStringLiteral("xdr:clientData"));
            xml.EndElement();
            // Pictures and charts share one count, which keeps ids unique within the part: a
            // picture followed by a chart are named "Image 1" and "Chart 2".
            ++id;
        }
        xml.EndElement();
    });
    package.AddPart(QStringLiteral("xl/drawings/drawing%1.xml").arg(m_number), bytes,
                    QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
    // The relationships must sit in "_rels" under the drawing's own file name. Their "../" targets
    // are resolved from xl/drawings, so they lead to xl/media and xl/charts.
    rels.AddTo(package, QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(m_number));
    return true;
}
