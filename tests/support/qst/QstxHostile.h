#pragma once
// Small archives that once bought a great deal of time or memory, made in
// memory (no binary is kept in the tree): the tests, the fuzz seeds and the
// benchmark of hostile archives share them.

#include "QstxBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace QstxHostile {

// A PNG of `width` x `height` black RGB pixels: a few KiB that decode to
// width x height x 4 bytes (`deep`: RGBA of 16 bits a channel, decoded to 8
// bytes a pixel). Compressed row by row, never held whole.
inline QByteArray BlankPng(int width, int height, bool deep = false)
{
    const auto chunk = [](QByteArray& out, const char* type, const QByteArray& data) {
        char length[4];
        qToBigEndian<quint32>(quint32(data.size()), length);
        out.append(length, 4);
        const QByteArray body = QByteArray(type, 4) + data;
        out.append(body);
        char crc[4];
        qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
        out.append(crc, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = deep ? 16 : 8;  // bits per sample
    header[9] = deep ? 6 : 2;   // RGBA or RGB
    z_stream z{};
    deflateInit(&z, 9);
    const QByteArray row(1 + (deep ? 8 : 3) * qsizetype(width), '\0');  // filter byte 0, then black
    QByteArray compressed;
    char buffer[65536];
    for (int y = 0; y < height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            compressed.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", QByteArray());
    return png;
}

// One picture of the sheet part showing `target`.
inline QByteArray PictureElement(const QByteArray& target, bool withSizes = true)
{
    return "<p target=\"" + target + "\">" + (withSizes ? QByteArray("<sizesinfo type=\"2\" topLeft=\"2,3\"/>") : "")
           + "</p>";
}

// One width x height PNG shown by `references` pictures of one sheet.
inline QByteArray SharedPicture(int references = 40, int width = 5000, int height = 5000)
{
    QstxBuilder archive;
    archive.Extra.push_back({"medias/big.png", BlankPng(width, height)});
    QByteArray pictures;
    for (int i = 0; i < references; ++i)
        pictures += PictureElement("../medias/big.png");
    archive.Parts["sheets/sheet0.xml"] = "<sheet><pictures>" + pictures + "</pictures></sheet>";
    return archive.Pack();
}

// `count` distinct width x height PNGs, each shown by one picture.
inline QByteArray DistinctPictures(int count, int width, int height, bool deep)
{
    QstxBuilder archive;
    QByteArray pictures;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "medias/p" + QByteArray::number(i) + ".png";
        archive.Extra.push_back({name, BlankPng(width, height, deep)});
        pictures += PictureElement("../" + name);
    }
    archive.Parts["sheets/sheet0.xml"] = "<sheet><pictures>" + pictures + "</pictures></sheet>";
    return archive.Pack();
}

// `count` distinct grey JPEGs of `side` x `side` pixels, each shown once: a
// few KiB that decode to side x side bytes each. `shown`: each shown at its
// size, else anchored without a size (read and decoded, never drawn).
inline QByteArray GreyJpegs(int count, int side, bool shown = false)
{
    QstxBuilder archive;
    QByteArray pictures;
    for (int i = 0; i < count; ++i) {
        QImage image(side, side, QImage::Format_Grayscale8);
        image.fill(QColor(96 + 16 * i, 96 + 16 * i, 96 + 16 * i));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 50);
        const QByteArray name = "medias/g" + QByteArray::number(i) + ".jpg";
        archive.Extra.push_back({name, jpeg});
        pictures += "<p target=\"../" + name + "\"><sizesinfo type=\"2\" topLeft=\"" + QByteArray::number(2 + 40 * i)
                    + ",3\"" + (shown ? " w=\"" + QByteArray::number(qint64(side) * 9525) + "\" h=\"" + QByteArray::number(qint64(side) * 9525) + "\"" : QByteArray())
                    + "/></p>";
    }
    // A value past the pictures' far corner: the printed range covers them.
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v>1</v></c>"
                                         "</row><row r=\"450\"><c c=\"260\"><v>2</v></c></row></rows><pictures>"
                                         + pictures + "</pictures></sheet>";
    return archive.Pack();
}

// `count` media entries of `size` zero bytes each, shown by no part.
inline QByteArray ManyMedia(int count = 1000, int size = 1 << 20)
{
    QstxBuilder archive;
    const QByteArray zeros(size, '\0');
    const QByteArray deflated = RawDeflate(zeros);
    for (int i = 0; i < count; ++i) {
        archive.Extra.push_back({"medias/m" + QByteArray::number(i) + ".png", zeros});
        archive.Extra.back().Compressed = deflated;
    }
    return archive.Pack();
}

// `count` comments whose texts are `size` zero bytes each: every entry is
// read at load, each one well within the per-entry limits.
inline QByteArray ManyComments(int count = 1100, int size = 1 << 20)
{
    QstxBuilder archive;
    const QByteArray zeros(size, '\0');
    const QByteArray deflated = RawDeflate(zeros);
    QByteArray comments;
    for (int i = 0; i < count; ++i) {
        comments += "<c/>";
        archive.Extra.push_back({"comments/" + QByteArray::number(i) + ".rtf", zeros});
        archive.Extra.back().Compressed = deflated;
    }
    archive.Parts["tables.xml"] = "<tables><comments>" + comments + "</comments></tables>";
    return archive.Pack();
}

// A pattern of one row whose initial range is `rows` rows high.
inline QByteArray TallInitialRange(int rows = 1000000)
{
    QstxBuilder archive;
    archive.Parts["containers.xml"] = "<containers><patterns><p s=\"0\" name=\"Tall\" range=\"A2:C2\" irange=\"A2:C"
                                      + QByteArray::number(rows + 1) + "\"/></patterns></containers>";
    return archive.Pack();
}

// A picture element without its <sizesinfo>.
inline QByteArray PictureWithoutSizes()
{
    QstxBuilder archive;
    archive.Extra.push_back({"medias/a.png", BlankPng(4, 4)});
    archive.Parts["sheets/sheet0.xml"] = "<sheet><pictures>" + PictureElement("../medias/a.png", false)
                                         + "</pictures></sheet>";
    return archive.Pack();
}

// Printing: a few KiB that once took minutes and gigabytes to print or
// export.

// A printable sheet whose print area covers `cols` x `rows` cells, one of
// them filled: 100 x 99,000 is just under the cells' bound and cuts some
// 20,000 pages.
inline QByteArray HugePrintArea(int cols = 100, int rows = 99000)
{
    QstxBuilder archive;
    QByteArray column;
    for (int c = cols; c > 0; c = (c - 1) / 26)
        column.prepend(char('A' + (c - 1) % 26));
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\" grid=\"1\" area=\"A1:" + column
                                         + QByteArray::number(rows) + "\"/><rows><row r=\"1\"><c c=\"1\"><v>1</v></c>"
                                         "</row></rows></sheet>";
    return archive.Pack();
}

// A printable sheet of `values` numbers, ten to a row.
inline QByteArray ManyValues(int values = 1000000)
{
    QstxBuilder archive;
    QByteArray xml = "<sheet><view printable=\"1\" grid=\"1\"/><rows>";
    xml.reserve(qsizetype(values) * 24);
    for (int r = 1; r <= (values + 9) / 10; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 1; c <= 10 && (r - 1) * 10 + c <= values; ++c)
            xml += "<c c=\"" + QByteArray::number(c) + "\"><v>" + QByteArray::number(r * 10 + c) + "</v></c>";
        xml += "</row>";
    }
    archive.Parts["sheets/sheet0.xml"] = xml + "</rows></sheet>";
    return archive.Pack();
}

// A printable sheet whose first cell holds one text of `length` characters.
inline QByteArray LongText(int length = 100 << 20)
{
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\" grid=\"1\"/><rows><row r=\"1\"><c c=\"1\">"
                                         "<v t=\"3\">" + QByteArray(length, 'x') + "</v></c></row></rows></sheet>";
    return archive.Pack();
}

// Letters that deflate about as prose does: a run of one byte would be
// refused by the archive's ratio limit before anything else is looked at.
// A block of 64 KiB repeated: deflate looks 32 KiB back, and finds nothing.
inline QByteArray ProseLetters(qsizetype size, uint32_t seed)
{
    static const char kLetters[] = "etaoinshrdlu cmfwypvbgkqjxz ETAOIN";
    constexpr qsizetype kBlock = 64 << 10;
    QByteArray block(std::min(size, kBlock), Qt::Uninitialized);
    char* out = block.data();
    for (qsizetype i = 0; i < block.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = kLetters[(seed >> 16) % (sizeof kLetters - 1)];
    }
    QByteArray text = block.repeated((size + kBlock - 1) / kBlock);
    text.truncate(size);
    return text;
}

// A printable sheet whose first `count` rows hold each a text of `size`
// letters in column A.
inline QByteArray Texts(int count, qsizetype size)
{
    QByteArray xml = "<sheet><view printable=\"1\"/><rows>";
    xml.reserve(qsizetype(count) * (size + 64) + 64);
    for (int r = 1; r <= count; ++r) {
        xml.append("<row r=\"").append(QByteArray::number(r)).append("\"><c c=\"1\"><v t=\"3\">");
        xml.append(ProseLetters(size, uint32_t(r))).append("</v></c></row>");
    }
    xml += "</rows></sheet>";
    QstxBuilder archive;
    archive.Parts.remove("sheets/sheet0.xml");
    archive.Extra.push_back({"sheets/sheet0.xml", xml});
    archive.Extra.back().Compressed = RawDeflate(xml, 1);
    return archive.Pack();
}

// Shapes small in bytes that the part readers' own bounds once let cost
// seconds or gigabytes.

// `count` merged areas of `width` x `height` cells, side by side from A1,
// band under band.
inline QByteArray MergedAreas(int count, int width, int height)
{
    const int across = 4095 / width;
    QByteArray merges;
    merges.reserve(qsizetype(count) * 28);
    for (int i = 0; i < count; ++i) {
        const int col = 1 + (i % across) * width;
        const int row = 1 + (i / across) * height;
        merges.append("<m r=\"").append(QByteArray::number(col)).append(',').append(QByteArray::number(row));
        merges.append(',').append(QByteArray::number(col + width - 1)).append(',');
        merges.append(QByteArray::number(row + height - 1)).append("\"/>");
    }
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><merges>" + merges + "</merges></sheet>";
    return archive.Pack();
}

// The chart elements of a sheet part: `anchors` charts showing the part charts/chart1.xml.
inline QByteArray ChartAnchors(int anchors)
{
    QByteArray charts;
    for (int i = 0; i < anchors; ++i)
        charts += "<chart target=\"../charts/chart1.xml\"><sizesinfo type=\"1\" topLeft=\"" + QByteArray::number(1 + i % 8 * 6)
                  + "," + QByteArray::number(1 + i / 8 * 16) + "\" w=\"300\" h=\"200\"/></chart>";
    return "<charts>" + charts + "</charts>";
}

// A bar chart part of `series` series, each of whose values are the `points`
// cells of column A, and `fill` its chart area's fill.
inline QByteArray BarChartPart(int series, int points, const QByteArray& fill = QByteArray())
{
    QByteArray list;
    for (int i = 0; i < series; ++i)
        list += "<ser><idx val=\"" + QByteArray::number(i) + "\"/><order val=\"" + QByteArray::number(i)
                + "\"/><val><numRef><f>Q1!$A$1:$A$" + QByteArray::number(points) + "</f></numRef></val></ser>";
    return "<chartSpace><chart><plotArea><barChart><barDir val=\"col\"/>" + list
           + "<axId val=\"1\"/><axId val=\"2\"/></barChart><catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/>"
             "<crossAx val=\"2\"/></catAx><valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/>"
             "<crossAx val=\"1\"/></valAx></plotArea></chart>" + fill + "</chartSpace>";
}

// A printable sheet whose column A holds `points` numbers (a number every
// `every` rows, the last row always), shown by `anchors` charts of `series`
// series reading the column's range.
inline QByteArray ChartOfPoints(int points, int series = 1, int anchors = 1, int every = 1)
{
    QByteArray rows;
    for (int r = 1; r <= points; r += every)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v>" + QByteArray::number(r % 97) + "</v></c></row>";
    if ((points - 1) % every != 0)
        rows += "<row r=\"" + QByteArray::number(points) + "\"><c c=\"1\"><v>1</v></c></row>";
    // The print area holds the charts, not the column of their data.
    const QByteArray area = "A1:AX" + QByteArray::number((anchors + 7) / 8 * 16 + 16);
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\" area=\"" + area + "\"/><rows>" + rows + "</rows>"
                                         + ChartAnchors(anchors) + "</sheet>";
    archive.Extra.push_back({"charts/chart1.xml", BarChartPart(series, points)});
    return archive.Pack();
}

// A chart part whose one series holds `points` literal points, shown by `anchors` charts.
inline QByteArray ChartOfLiteralPoints(int points, int anchors = 1)
{
    QByteArray values;
    values.reserve(qsizetype(points) * 32);
    for (int i = 0; i < points; ++i)
        values.append("<pt idx=\"").append(QByteArray::number(i)).append("\"><v>1</v></pt>");
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/>" + ChartAnchors(anchors) + "</sheet>";
    archive.Extra.push_back({"charts/chart1.xml",
                             "<chartSpace><chart><plotArea><barChart><ser><idx val=\"0\"/><order val=\"0\"/><val><numLit>"
                             "<ptCount val=\"" + QByteArray::number(points) + "\"/>" + values
                                 + "</numLit></val></ser></barChart></plotArea></chart></chartSpace>"});
    return archive.Pack();
}

// One width x height PNG filling the chart area of `anchors` charts; then,
// when `next` is not empty, a picture of the sheet of that size, next.png.
inline QByteArray ChartPictureFill(int anchors, int width = 5600, int height = 5600, QSize next = QSize())
{
    QstxBuilder archive;
    archive.Extra.push_back({"medias/big.png", BlankPng(width, height)});
    QByteArray pictures;
    if (!next.isEmpty()) {
        archive.Extra.push_back({"medias/next.png", BlankPng(next.width(), next.height())});
        pictures = "<pictures>" + PictureElement("../medias/next.png") + "</pictures>";
    }
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row>"
                                         "<row r=\"2\"><c c=\"1\"><v>2</v></c></row></rows>"
                                         + ChartAnchors(anchors) + pictures + "</sheet>";
    archive.Extra.push_back({"charts/chart1.xml",
                             BarChartPart(1, 2, "<spPr><blipFill><blip><qst target=\"../medias/big.png\"/></blip>"
                                                "<stretch/></blipFill></spPr>")});
    return archive.Pack();
}

// The lists of a sheet part whose items the readers bound by count: `count`
// items of one kind, each on a cell of its own down column A (then B, ...).
enum class SheetList { Validations, ConditionalFormats, Links, DataSources, RowSpans };
inline QByteArray SheetListItems(SheetList kind, int count)
{
    QByteArray items;
    items.reserve(qsizetype(count) * 96);
    for (int i = 0; i < count; ++i) {
        const int row = 1 + i % 1000000;
        QByteArray col;
        for (int c = 1 + i / 1000000; c > 0; c = (c - 1) / 26)
            col.prepend(char('A' + (c - 1) % 26));
        const QByteArray cell = col + QByteArray::number(row);
        switch (kind) {
        case SheetList::Validations:
            items.append("<v c=\"").append(cell).append("\"><i t=\"").append(cell).append("\"><f>").append(cell)
                .append("&lt;3</f><msgv t=\"3\">x</msgv></i></v>");
            break;
        case SheetList::ConditionalFormats:
            items.append("<conditionalFormatting sqref=\"").append(cell)
                .append("\"><cfRule type=\"expression\" priority=\"1\"><formula>").append(cell)
                .append("&gt;5</formula></cfRule></conditionalFormatting>");
            break;
        case SheetList::Links:
            items.append("<h c=\"").append(cell).append("\"><f>\"x\"</f></h>");
            break;
        case SheetList::DataSources:
            items.append("<d c=\"").append(cell).append("\" t=\"2\" v=\"Q1!A1:A4\"/>");
            break;
        case SheetList::RowSpans:
            items.append("<r span=\"").append(QByteArray::number(row)).append("\" sz=\"").append(QByteArray::number(20 + i % 7))
                .append("\" hidden=\"").append(i % 2 ? "1" : "0").append("\"/>");
            break;
        }
    }
    QByteArray sheet;
    switch (kind) {
    case SheetList::Validations: sheet = "<sheet><valconstraints>" + items + "</valconstraints></sheet>"; break;
    case SheetList::ConditionalFormats: sheet = "<sheet>" + items + "</sheet>"; break;
    case SheetList::Links: sheet = "<sheet><hyperlinks>" + items + "</hyperlinks></sheet>"; break;
    case SheetList::DataSources: sheet = "<sheet><datasources>" + items + "</datasources></sheet>"; break;
    case SheetList::RowSpans: sheet = "<sheet><view printable=\"1\"><rows sz=\"18\">" + items + "</rows></view></sheet>"; break;
    }
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = sheet;
    return archive.Pack();
}

// A workbook of `count` empty sheets.
inline QByteArray ManySheets(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("S%1").arg(i);
    QstxBuilder archive;
    archive.Sheets(names);
    return archive.Pack();
}

// Makes the first sheet of `archive` the one master of a multi-tab group "G"
// whose answers list `items` items: each item a copy of the master.
inline void GroupOfItems(QstxBuilder& archive, int items)
{
    archive.Parts["containers.xml"] =
        "<containers><multitabs><g name=\"G\" adddel=\"1\"><sheets><s i=\"0\"/></sheets></g></multitabs></containers>";
    QByteArray list = "<items>";
    for (int i = 0; i < items; ++i)
        list += "<item>I" + QByteArray::number(i) + "</item>";
    archive.Extra.push_back({"answers/G/items.xml", list + "</items>"});
    archive.Extra.push_back({"answers/##root##.xml", "<a/>"});
    for (int i = 0; i < items; ++i)
        archive.Extra.push_back({"answers/G/item" + QByteArray::number(i) + "/##root##.xml", "<a/>"});
}

// A multi-tab group of one master sheet holding `formulas` formulas, whose
// answers list `items` items: each item a copy of the master.
inline QByteArray GroupOfFormulas(int items, int formulas)
{
    QByteArray rows;
    for (int r = 1; r <= (formulas + 9) / 10; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 1; c <= 10 && (r - 1) * 10 + c <= formulas; ++c)
            rows += "<c c=\"" + QByteArray::number(c) + "\"><f>A1+" + QByteArray::number(c) + "</f></c>";
        rows += "</row>";
    }
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows>" + rows + "</rows></sheet>";
    GroupOfItems(archive, items);
    return archive.Pack();
}

// A multi-tab group of one master sheet holding `values` numbers and then
// `formulas` formulas that read the first, fifty cells a row, whose answers
// list `items` items: a site's sheet of a real questionnaire, repeated.
inline QByteArray GroupOfCells(int items, int values, int formulas)
{
    QByteArray rows;
    const int cells = values + formulas;
    for (int i = 0; i < cells; ++i) {
        if (i % 50 == 0)
            rows += (i > 0 ? "</row>" : "") + QByteArray("<row r=\"") + QByteArray::number(i / 50 + 1) + "\">";
        rows += "<c c=\"" + QByteArray::number(i % 50 + 1) + "\">"
                + (i < values ? "<v>" + QByteArray::number(i) + "</v>" : "<f>A1+" + QByteArray::number(i) + "</f>")
                + "</c>";
    }
    if (cells > 0)
        rows += "</row>";
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows>" + rows + "</rows></sheet>";
    GroupOfItems(archive, items);
    return archive.Pack();
}

// A multi-tab group of one master sheet holding `cells` empty cells, fifty a
// row, each carrying an entry component and, with `styled`, a style: what
// reading them holds is the cells' information and styles, with no value.
// Without items, the sheet alone.
inline QByteArray GroupOfComponentCells(int items, int cells, bool styled = true)
{
    QByteArray rows;
    rows.reserve(qsizetype(cells) * 32 + 64);
    for (int i = 0; i < cells; ++i) {
        if (i % 50 == 0)
            rows.append(i > 0 ? "</row>" : "").append("<row r=\"").append(QByteArray::number(i / 50 + 1)).append("\">");
        rows.append("<c c=\"").append(QByteArray::number(i % 50 + 1)).append(styled ? "\" s=\"1\" q=\"0\"/>" : "\" q=\"0\"/>");
    }
    if (cells > 0)
        rows += "</row>";
    QstxBuilder archive;
    archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Answer\"/></components></components>";
    archive.Parts["styles.xml"] =
        "<styles><fonts><font name=\"Arial\" sz=\"10\"/></fonts><styles><style fontIdx=\"0\"/>"
        "<style fontIdx=\"0\" bkColor=\"FFEECC\"/></styles></styles>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows>" + rows + "</rows></sheet>";
    if (items > 0)
        GroupOfItems(archive, items);
    return archive.Pack();
}

// A multi-tab group of one master sheet holding `formulas` formulas, each the
// sum of `terms` cells of the column beside it: formulas of a small part
// that compile to long programs.
inline QByteArray GroupOfLongFormulas(int items, int formulas, int terms)
{
    QByteArray sum;
    for (int t = 1; t <= terms; ++t)
        sum.append(t > 1 ? "+B" : "B").append(QByteArray::number(t));
    QByteArray rows;
    for (int r = 1; r <= std::max(formulas, 1); ++r)
        rows.append("<row r=\"").append(QByteArray::number(r)).append("\">")
            .append(r <= formulas ? "<c c=\"1\"><f>" + sum + "</f></c>" : QByteArray())
            .append("<c c=\"2\"><v>").append(QByteArray::number(r)).append("</v></c></row>");
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows>" + rows + "</rows></sheet>";
    GroupOfItems(archive, items);
    return archive.Pack();
}

// A multi-tab group of one master sheet that `names` names of its own (local
// to it) point into: each copy holds its own copy of every one.
inline QByteArray GroupOfLocalNames(int items, int names)
{
    QByteArray list;
    list.reserve(qsizetype(names) * 72 + 64);
    for (int i = 0; i < names; ++i)
        list.append("<definedName name=\"Local").append(QByteArray::number(i)).append("\" localSheetId=\"0\">Q1!$A$")
            .append(QByteArray::number(i % 1000 + 1)).append("</definedName>");
    QstxBuilder archive;
    archive.Parts["workbook.xml"] =
        "<workbook><sheets><sheet name=\"Q1\"/></sheets><definedNames>" + list + "</definedNames></workbook>";
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row></rows></sheet>";
    GroupOfItems(archive, items);
    return archive.Pack();
}

// A multi-tab group of one master sheet whose last row (and, with
// `lastColumn`, last column) has a size of its own: the header holds an item
// for every row before it, and each copy its own.
inline QByteArray GroupOfSizedLastRow(int items, bool lastColumn = false)
{
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><view printable=\"1\">" + (lastColumn ? QByteArray("<cols><c span=\"4096\" sz=\"90\"/></cols>") : "")
        + "<rows><r span=\"1048576\" sz=\"30\"/></rows></view><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row>"
          "</rows></sheet>";
    GroupOfItems(archive, items);
    return archive.Pack();
}

// A colour of six hex digits that varies from one `i` to the next as random
// digits do: lists of them deflate as real parts do, within the ratio check.
inline QByteArray VariedColour(uint32_t i)
{
    const uint32_t mixed = (i * 2654435761u) >> 8;
    return QByteArray::number(mixed & 0xFFFFFF, 16).rightJustified(6, '0').toUpper();
}

// A styles part of `fonts` fonts and `styles` styles (each on a font of the
// list when there is one), every record of its own colour.
inline QByteArray StylesPart(int fonts, int styles)
{
    QByteArray xml = "<styles><fonts>";
    xml.reserve(qsizetype(fonts) * 48 + qsizetype(styles) * 48 + 64);
    for (int i = 0; i < fonts; ++i)
        xml.append("<font name=\"F").append(QByteArray::number(i)).append("\" sz=\"").append(QByteArray::number(6 + i % 30))
            .append("\" color=\"").append(VariedColour(uint32_t(i))).append("\"/>");
    xml += "</fonts><styles>";
    for (int i = 0; i < styles; ++i) {
        xml.append("<style");
        if (fonts > 0)
            xml.append(" fontIdx=\"").append(QByteArray::number(i % fonts)).append('"');
        xml.append(" bkColor=\"").append(VariedColour(uint32_t(i) + 7u)).append("\"/>");
    }
    return xml + "</styles></styles>";
}

inline QByteArray ManyStyles(int fonts, int styles)
{
    QstxBuilder archive;
    archive.Parts["styles.xml"] = StylesPart(fonts, styles);
    return archive.Pack();
}

// `count` entry components, each of its own name.
inline QByteArray ManyComponents(int count)
{
    QByteArray xml = "<components><components>";
    xml.reserve(qsizetype(count) * 28 + 64);
    for (int i = 0; i < count; ++i)
        xml.append("<c t=\"e\" h=\"C").append(QByteArray::number(i)).append("\"/>");
    QstxBuilder archive;
    archive.Parts["components.xml"] = xml + "</components></components>";
    return archive.Pack();
}

// Every bound of a document near its top at once, each within its own
// limit: `sheets` sheets, 4,096 fonts and 65,536 styles, and on the first
// sheet 60,000 data sources, 65,536 merged areas of 2 x 2 cells, a column of
// 131,056 numbers a chart reads, 960 texts of 32,700 letters (31.4 million
// characters) and, with `picture`, one 8000 x 8000 picture. Every part
// deflates as real parts do, within the archive's ratio checks.
inline QByteArray AllBoundsAtOnce(int sheets = 4090, bool picture = true)
{
    constexpr int kPoints = 131056;
    constexpr int kTexts = 960;
    constexpr int kTextLength = 32700;
    QByteArray xml = "<sheet><view printable=\"1\" area=\"A1:J60\"/><rows>";
    xml.reserve(qsizetype(kTexts) * (kTextLength + 64) + qsizetype(kPoints) * 48 + (8 << 20));
    for (int r = 1; r <= kPoints; ++r) {
        xml.append("<row r=\"").append(QByteArray::number(r)).append("\"><c c=\"1\"><v>")
            .append(QByteArray::number(r % 97)).append("</v></c>");
        if (r <= kTexts)
            xml.append("<c c=\"2\"><v t=\"3\">").append(ProseLetters(kTextLength, uint32_t(r))).append("</v></c>");
        xml.append("</row>");
    }
    xml += "</rows><merges>";
    // From column C on, two columns and two rows an area.
    for (int i = 0; i < 65536; ++i) {
        const int col = 3 + (i % 2040) * 2;
        const int row = 1 + (i / 2040) * 2;
        xml.append("<m r=\"").append(QByteArray::number(col)).append(',').append(QByteArray::number(row)).append(',')
            .append(QByteArray::number(col + 1)).append(',').append(QByteArray::number(row + 1)).append("\"/>");
    }
    xml += "</merges><datasources>";
    for (int i = 0; i < 60000; ++i)
        xml.append("<d c=\"B").append(QByteArray::number(1001 + i)).append("\" t=\"2\" v=\"Q1!A1:A4\"/>");
    xml += "</datasources>";
    if (picture)
        xml += "<pictures>" + PictureElement("../medias/big.png") + "</pictures>";
    xml += ChartAnchors(1) + "</sheet>";
    QStringList names{QStringLiteral("Q1")};
    for (int i = 1; i < sheets; ++i)
        names << QStringLiteral("S%1").arg(i);
    QstxBuilder archive;
    archive.Sheets(names);
    archive.Parts.remove("sheets/sheet0.xml");
    archive.Parts["styles.xml"] = StylesPart(4096, 65536);
    archive.Extra.push_back({"sheets/sheet0.xml", xml});
    archive.Extra.back().Compressed = RawDeflate(xml, 1);
    archive.Extra.push_back({"charts/chart1.xml", BarChartPart(1, kPoints)});
    if (picture)
        archive.Extra.push_back({"medias/big.png", BlankPng(8000, 8000)});
    return archive.Pack();
}

// The largest document the bounds let a print through, every sheet of it
// printable: `sheets` sheets (4,090 by default), each with one text; on the
// first, a column of 131,056 numbers that a chart on the second reads; on
// the third, 980 texts of 32,000 letters; on the fourth, 65,536 merged areas
// of 2 x 2 cells; on the fifth, 60,000 data sources; 65,536 styles over
// 4,096 fonts, the sheets' texts each in a style of its own. No picture.
// `chartSheet`: the sheet that shows the chart (0: on the numbers' first
// page, the first page of the document).
inline QByteArray AllBoundsPrinted(int sheets = 4090, int chartSheet = 1)
{
    constexpr int kPoints = 131056;
    constexpr int kTexts = 980;
    constexpr int kTextLength = 32000;
    const auto text = [](int i) {
        return "<row r=\"1\"><c c=\"1\" s=\"" + QByteArray::number(i % 65536) + "\"><v t=\"3\">Sheet "
               + QByteArray::number(i) + "</v></c></row>";
    };
    QByteArray numbers = "<sheet><view printable=\"1\"/><rows>";
    numbers.reserve(qsizetype(kPoints) * 44);
    for (int r = 1; r <= kPoints; ++r)
        numbers.append("<row r=\"").append(QByteArray::number(r)).append("\"><c c=\"1\"><v>")
            .append(QByteArray::number(r % 97)).append("</v></c></row>");
    numbers += "</rows>" + (chartSheet == 0 ? ChartAnchors(1) : QByteArray()) + "</sheet>";
    QByteArray texts = "<sheet><view printable=\"1\"/><rows>";
    texts.reserve(qsizetype(kTexts) * (kTextLength + 64));
    for (int r = 1; r <= kTexts; ++r)
        texts.append("<row r=\"").append(QByteArray::number(r)).append("\"><c c=\"1\"><v t=\"3\">")
            .append(ProseLetters(kTextLength, uint32_t(r))).append("</v></c></row>");
    texts += "</rows></sheet>";
    QByteArray merges = "<sheet><view printable=\"1\"/><rows>" + text(3) + "</rows><merges>";
    for (int i = 0; i < 65536; ++i) {
        const int col = 3 + (i % 2040) * 2;
        const int row = 3 + (i / 2040) * 2;
        merges.append("<m r=\"").append(QByteArray::number(col)).append(',').append(QByteArray::number(row)).append(',')
            .append(QByteArray::number(col + 1)).append(',').append(QByteArray::number(row + 1)).append("\"/>");
    }
    merges += "</merges></sheet>";
    QByteArray sources = "<sheet><view printable=\"1\"/><rows>" + text(4) + "</rows><datasources>";
    for (int i = 0; i < 60000; ++i)
        sources.append("<d c=\"B").append(QByteArray::number(1001 + i)).append("\" t=\"2\" v=\"Q1!A1:A4\"/>");
    sources += "</datasources></sheet>";
    QStringList names{QStringLiteral("Q1")};
    for (int i = 1; i < sheets; ++i)
        names << QStringLiteral("S%1").arg(i);
    QstxBuilder archive;
    archive.Sheets(names);
    for (int i = 0; i < sheets; ++i)
        archive.Parts["sheets/sheet" + QByteArray::number(i) + ".xml"] =
            "<sheet><view printable=\"1\"/><rows>" + text(i) + "</rows>" + (i == chartSheet ? ChartAnchors(1) : QByteArray())
            + "</sheet>";
    const std::pair<int, QByteArray*> large[] = {{0, &numbers}, {2, &texts}, {3, &merges}, {4, &sources}};
    for (const auto& [index, xml] : large) {
        if (index >= sheets)
            continue;
        const QByteArray name = "sheets/sheet" + QByteArray::number(index) + ".xml";
        archive.Parts.remove(name);
        archive.Extra.push_back({name, *xml});
        archive.Extra.back().Compressed = RawDeflate(*xml, 1);
    }
    archive.Parts["styles.xml"] = StylesPart(4096, 65536);
    archive.Extra.push_back({"charts/chart1.xml", BarChartPart(1, kPoints)});
    return archive.Pack();
}

} // namespace QstxHostile
