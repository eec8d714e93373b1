/*
 * Opens a zip package from memory, takes parts out by name and streams each through an XML reader
 * into cells, anchors or a chart. LoadXlsxFixture drives the rest: shared strings and sheet names
 * come first, because cells refer to strings by index and a sheet's position gives its part
 * numbers. For each sheet it then reads the cells and follows the drawing's relationship ids to
 * the chart parts. A missing part reads as empty bytes, in which the parsers here find nothing.
 * Each result carries the chart, its renderer and its rectangle, which is what DrawChart needs.
 */
#pragma once
// Test-only reading of an XLSX fixture (the program itself reads no XLSX):
// the cell values of its worksheets through their sheet and shared-string
// parts, and its charts through the chart model's own LoadFromXmlText with
// their drawing anchors, into a workbook the tests and benchmarks draw.
// Sheets are taken in workbook order as xl/worksheets/sheetN.xml and their
// drawings as xl/drawings/drawingN.xml, the way XlsxWriter and LibreOffice
// number them; anchors measure columns 64 and rows 20 pixels, the default
// sizes of both writers.

#include "support/spreadsheet/TestWorkbook.h"
#include "support/spreadsheet/ChartRenderers.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace hxtest {

// The entries of an XLSX package held in memory.
class TXlsxPackage {
public:
    explicit TXlsxPackage(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        zip_error_t error;
        zip_error_init(&error);
        // The source reads from m_bytes without copying or freeing it (the 0), so the array must
        // stay unchanged for as long as the archive is open.
        zip_source_t* source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        m_zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        if (!m_zip) {
            // A successful open hands the source to the archive; after a failed one it is still
            // ours to free. The destructor does not run when a constructor throws, so the clean-up
            // is done here.
            if (source)
                zip_source_free(source);
            zip_error_fini(&error);
            throw std::runtime_error("not a zip package");
        }
        zip_error_fini(&error);
    }
    // Closing also releases the source, and it happens before m_bytes is destroyed.
    ~TXlsxPackage() { zip_close(m_zip); }
    // A copy would close the same archive a second time.
    TXlsxPackage(const TXlsxPackage&) = delete;
    TXlsxPackage& operator=(const TXlsxPackage&) = delete;

    // Empty when the entry is missing.
    QByteArray Read(const QString& name) const
    {
        zip_stat_t stat;
        const QByteArray key = name.toUtf8();
        if (zip_stat(m_zip, key.constData(), 0, &stat) != 0)
            return QByteArray();
        zip_file_t* file = zip_fopen(m_zip, key.constData(), 0);
        if (!file)
            return QByteArray();
        // Sized from the entry's uncompressed length and left unfilled, since the read overwrites
        // it.
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // Cuts the array to what was really read, so no unfilled bytes are returned; a failed
        // read, below 0, gives an empty array.
        data.resize(read < 0 ? 0 : qsizetype(read));
        return data;
    }

private:
    QByteArray m_bytes;
    zip_t* m_zip = nullptr;
};

// Copies share the chart, so Renderer stays usable while one of them lives and the chart keeps
// that presentation.
struct TXlsxChart {
    std::shared_ptr<TssChart> Chart;
    // Owned by the chart.
    TssChartRenderer* Renderer = nullptr;
    TRect Rect;  // in sheet pixels at zoom 1
    // Name of the package part the chart was read from; empty when its relationship was not found.
    QString Part;
};

// "B12" as (column 2, row 12).
inline bool CellPosition(const QString& ref, int& col, int& row)
{
    col = 0;
    int i = 0;
    // The letters count in base 26 with A as 1, so "AB12" gives 1 * 26 + 2 = column 28 and leaves
    // "12" for the row.
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    // Refuses a reference without letters or without a row number. The outputs may hold half a
    // result then, so a caller must check the answer.
    return ok && col > 0 && row > 0;
}

// The position in the list is the index that cells refer to, so items must be kept in file order.
inline QStringList SharedStrings(const TXlsxPackage& package)
{
    QStringList strings;
    QXmlStreamReader xml(package.Read(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    // atEnd also becomes true on a parse error, so an empty or broken part ends the loop with what
    // was collected so far.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            // Appends, because a formatted item splits its text over several "t" elements.
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            // An item without text still adds an empty string; skipping it would shift the index
            // of those after it.
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// Names come in workbook order, which LoadXlsxFixture relies on to number the sheet and drawing
// parts.
inline QStringList SheetNames(const TXlsxPackage& package)
{
    QStringList names;
    QXmlStreamReader xml(package.Read(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            names << xml.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}

// Position and type are remembered from a "c" element until the "v" or "t" inside it arrives.
// Formulas are passed over; a formula cell gets the value saved with it.
inline void ReadCells(const QByteArray& part, const QStringList& strings, TssSheet* sheet)
{
    QXmlStreamReader xml(part);
    int col = 0;
    int row = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            if (!CellPosition(xml.attributes().value(QLatin1String("r")).toString(), col, row))
                col = row = 0;
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) &&
                   col > 0) {
            const QString text = xml.readElementText();
            auto& values = sheet->Cells().Values();
            // For type "s" the text is an index: "3" means the fourth shared string, and an index
            // past the list gives an empty string. Errors all become errNA whatever their text,
            // and a cell of no listed type is taken as a number.
            if (type == QLatin1String("s"))
                values.SetValue(col, row, TssValue::CreateString(strings.value(text.toInt())));
            else if (type == QLatin1String("str") || type == QLatin1String("inlineStr"))
                values.SetValue(col, row, TssValue::CreateString(text));
            else if (type == QLatin1String("b"))
                values.SetValue(col, row, TssValue::CreateBoolean(text == QLatin1String("1")));
            else if (type == QLatin1String("e"))
                values.SetValue(col, row, TssValue::CreateError(errNA));
            else
                SetNumber(sheet, col, row, text.toDouble());
        }
    }
}

// The drawing's chart anchors (in their order) with the relationship ids of their charts.
inline std::vector<std::pair<QString, TRect>> ChartAnchors(const QByteArray& drawing)
{
    std::vector<std::pair<QString, TRect>> anchors;
    QXmlStreamReader xml(drawing);
    // First index of both arrays: 0 for the "from" corner, 1 for "to". The second index is 0
    // across and 1 down.
    int corner = 0;
    int cell[2][2] = {};
    int offset[2][2] = {};
    int field = 0;  // 0 col, 1 colOff, 2 row, 3 rowOff
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("from"))
            corner = 0;
        else if (name == QLatin1String("to"))
            corner = 1;
        else if (name == QLatin1String("col") || name == QLatin1String("colOff") || name == QLatin1String("row") ||
                 name == QLatin1String("rowOff")) {
            // Tells the four elements apart before readElementText moves the reader on, as `name`
            // refers to the reader's current element.
            field = name == QLatin1String("col") ? 0 : name == QLatin1String("colOff") ? 1 : name == QLatin1String("row") ? 2 : 3;
            const long long v = xml.readElementText().toLongLong();
            if (field == 0)
                cell[corner][0] = int(v);
            else if (field == 2)
                cell[corner][1] = int(v);
            else
                offset[corner][field == 1 ? 0 : 1] = int(v / 9525);
        } else if (name == QLatin1String("chart")) {
            // Looked up by namespace, not by prefix, since a file may choose its own prefix. An
            // anchor holding something other than a chart does not get here and adds nothing.
            const QString id = xml.attributes().value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                                      QLatin1String("id")).toString();
            // Both corners have been read by now, as they stand before the chart in an anchor.
            // Columns and rows count from 0 and offsets are in EMU, 9525 to a pixel: column 2 with
            // an offset of 19050 gives 2 * 64 + 2 = 130.
            const TRect rect{cell[0][0] * 64 + offset[0][0], cell[0][1] * 20 + offset[0][1],
                             cell[1][0] * 64 + offset[1][0], cell[1][1] * 20 + offset[1][1]};
            anchors.emplace_back(id, rect);
        }
    }
    return anchors;
}

// Relationship id to the target's part name, resolved against `folder` ("xl/drawings").
inline QString RelationshipTarget(const QByteArray& rels, const QString& id, const QString& folder)
{
    QXmlStreamReader xml(rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value(QLatin1String("Id")) == id) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash starts at the package root; zip entry names have no
            // such slash, so it is dropped.
            if (target.startsWith(u'/'))
                return target.mid(1);
            // From "xl/drawings", the target "../charts/chart1.xml" drops "drawings" and gives
            // "xl/charts/chart1.xml".
            QStringList parts = folder.split(u'/');
            for (const QString& piece : target.split(u'/')) {
                if (piece == QLatin1String(".."))
                    parts.removeLast();
                else
                    parts << piece;
            }
            return parts.join(u'/');
        }
    }
    // Empty when no relationship has the id.
    return QString();
}

// Attaches the renderer a fixture's chart is drawn by (a test may draw on its own surface).
using TXlsxChartMaker = std::function<TssChartRenderer&(TssChart&)>;

// Fills `workbook` with the fixture's sheets and answers its charts (already on their sheets).
inline std::vector<TXlsxChart> LoadXlsxFixture(const QByteArray& bytes, TssWorkbook& workbook,
                                               const TXlsxChartMaker& make = {})
{
    UseFormulaEngine();
    const TXlsxPackage package(bytes);
    const QStringList strings = SharedStrings(package);
    std::vector<TXlsxChart> charts;
    const QStringList names = SheetNames(package);
    for (int i = 0; i < names.size(); ++i) {
        TssSheet* sheet = workbook.AddSheet(names[i]);
        // Names count from 0 and parts from 1, so the first sheet is read from sheet1.xml.
        const QString base = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        ReadCells(package.Read(base), strings, sheet);
        const QString drawing = QStringLiteral("xl/drawings/drawing%1.xml").arg(i + 1);
        const QByteArray drawingPart = package.Read(drawing);
        // A sheet without a drawing keeps its cells and adds no charts.
        if (drawingPart.isEmpty())
            continue;
        const QByteArray rels = package.Read(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(i + 1));
        for (const auto& [id, rect] : ChartAnchors(drawingPart)) {
            const QString part = RelationshipTarget(rels, id, QStringLiteral("xl/drawings"));
            auto chart = std::make_shared<TssChart>(sheet);
            // An empty `make` means the standard renderer. Either way the presentation is attached
            // before the chart's XML is loaded.
            TssChartRenderer& renderer = make ? make(*chart) : AttachRenderer(*chart);
            chart->LoadFromXmlText(package.Read(part));
            charts.push_back({chart, &renderer, rect, part});
        }
    }
    return charts;
}

// The chart drawn on white at its anchor's size, zoom 1, through its bitmap.
inline QImage DrawChart(const TXlsxChart& chart)
{
    // Only the size of the anchor is used; the chart is drawn from the image's own corner, not at
    // its place on the sheet.
    const int w = chart.Rect.Right - chart.Rect.Left;
    const int h = chart.Rect.Bottom - chart.Rect.Top;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Renderer->RenderToCanvas(painter, TRect{0, 0, w, h}, 1.0, true);
    return image;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace hxtest
