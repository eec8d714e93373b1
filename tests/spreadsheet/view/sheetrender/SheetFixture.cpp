/*
 * Turns a JSON description into a one-sheet workbook plus the view size and scroll position to
 * show it with. BuildSheetFixture walks the root object in a fixed order: default font, sheet
 * settings, row and column headers, cells, merges, conditional formats, selection, pictures,
 * charts. The helpers above it parse references, ranges, colours and names, and each reports bad
 * input through Fail, which throws std::runtime_error and so abandons the half-built workbook.
 * Parsed positions are 0-based; many model calls take 1-based cells, hence the recurring "+ 1".
 * LoadSheetFixture puts a file read in front of the same path.
 */
#include "SheetFixture.h"

#include "common/base/HxException.h"
#include "spreadsheet/charts/ssChart.h"

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <stdexcept>

namespace {

// Being noreturn, it lets the callers test a value, call this, and go on using the value without
// an else branch or a dummy return.
[[noreturn]] void Fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

// "B3" -> 0-based (1, 2).
TPoint ParseCell(const QString& text)
{
    // Column letters are base 26 with A as 1, so "AB12" gives 1, then 1 * 26 + 2 = 28, and the
    // result is (27, 11).
    int col = 0;
    int i = 0;
    // At most three letters are taken. A fourth stays in the rest of the text, where it makes the
    // row conversion fail.
    while (i < text.size() && text.at(i).isLetter() && i < 3)
        col = col * 26 + (text.at(i++).toUpper().unicode() - u'A' + 1);
    bool ok = false;
    const int row = text.mid(i).toInt(&ok);
    // A reference without letters leaves col at 0, and one without digits leaves ok false, so
    // "12", "B" and the empty text are all refused here. Row 0 is refused too, which keeps the
    // result from going negative.
    if (col < 1 || col > ssMaxCol || !ok || row < 1 || row > ssMaxRow)
        Fail(QStringLiteral("bad cell reference \"%1\"").arg(text));
    return TPoint{col - 1, row - 1};
}

// Both corners are inclusive and may come in either order: "C4:A2" becomes left 0, top 1, right 2,
// bottom 3. A single cell gives a range whose corners coincide.
TRect ParseRange(const QString& text)
{
    const QStringList parts = text.split(u':');
    const TPoint a = ParseCell(parts.value(0));
    const TPoint b = parts.size() > 1 ? ParseCell(parts.value(1)) : a;
    return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// "#RRGGBB" -> the model's colour (red in the low byte); "" is automatic.
TssColor ParseColor(const QJsonValue& value)
{
    // A missing key or a value that is not a string reads as empty text here, so it also means the
    // automatic colour.
    const QString text = value.toString();
    if (text.isEmpty())
        return ssAutoColor;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    // The length is tested as well as the digits, since a shorter number such as "#FFF" converts
    // without error but would land in the wrong channels.
    if (!text.startsWith(u'#') || text.size() != 7 || !ok)
        Fail(QStringLiteral("bad colour \"%1\"").arg(text));
    // Red and blue change places and green stays: "#3366CC" is 0x3366CC and becomes 0xCC6633.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Looks up a name with the given function, which reports an unknown name by a negative number. The
// result is therefore zero or more, and "what" serves just for the message.
int Named(const QJsonValue& value, int (*fromName)(const QString&), const char* what)
{
    const int v = fromName(value.toString());
    if (v < 0)
        Fail(QStringLiteral("bad %1 \"%2\"").arg(QLatin1String(what), value.toString()));
    return v;
}

// A picture held in memory, for sheets built from a fixture. It keeps the decoded image and the
// encoded file bytes side by side, and the two setters below keep them in step. It is not
// clickable and refers to no cells, so there is nothing to shift when cells move.
class TFixturePicture : public ISheetPicture {
public:
    void SetMacro(const QString& text) override { m_macro = text; }
    QString GetMacro() const override { return m_macro; }
    void SetAnchor(const TssDrawingAnchor& anchor) override { m_anchor = anchor; }
    TssDrawingAnchor GetAnchor() const override { return m_anchor; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    int GetZOrder() const override { return m_z; }
    void SetZOrder(int z) override { m_z = z; }
    const QImage& GetGraphic() const override { return m_image; }
    bool IsClickable() const override { return false; }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return false; }
    // A picture read from a file keeps its bytes, which an export stores as they are.
    void LoadGraphic(const QString& fileName) override
    {
        QFile file(fileName);
        // At most 64 MiB are read. A file that does not open leaves the bytes empty, and decoding
        // those yields a null image, not an exception.
        m_bytes = file.open(QIODevice::ReadOnly) ? file.read(64 << 20) : QByteArray();
        m_extension = QFileInfo(fileName).suffix().toLower();
        m_image.loadFromData(m_bytes);
    }
    void SetGraphic(const QImage& graphic) override
    {
        m_image = graphic;
        // Without this, GetEncodedGraphic would go on returning the bytes of a file loaded
        // earlier, which no longer match the image.
        m_bytes.clear();
    }
    QByteArray GetEncodedGraphic(QString& extension) const override
    {
        extension = m_extension;
        return m_bytes;
    }
    // The copy takes over every field, anchor and order included, and does not look at the target
    // sheet. Image and bytes are implicitly shared Qt values, so copying is cheap and a later
    // SetGraphic on one picture leaves the other as it was.
    std::shared_ptr<ISheetPicture> Clone(TssSheet*) const override { return std::make_shared<TFixturePicture>(*this); }

private:
    QString m_macro;
    TssDrawingAnchor m_anchor;
    QImage m_image;
    QByteArray m_bytes;
    QString m_extension;
    bool m_visible = true;
    int m_z = 0;
};

// A picture drawn in code: a framed gradient with a caption, so the fixture needs no image file.
QImage MakePicture(int width, int height, TssColor color, const QString& caption)
{
    // A QImage with a zero side is null and cannot be painted on, hence the minimum of one pixel.
    // The new image's pixels are uninitialised until the opaque gradient below covers them all.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
    // Unpacks the model's colour, with red in the low byte, the reverse of what ParseColor does.
    const QColor base(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, base.lighter(160));
    g.setColorAt(1, base);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the width and height of its rectangle, so the
    // rectangle is shrunk by one to keep the right and bottom edges inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    p.drawText(image.rect(), Qt::AlignCenter, caption);
    return image;
}

// Applies one entry of "cells". A key that is absent leaves that property of the cell untouched,
// so an entry may carry formatting without a value. The same cell may appear in several entries,
// which are applied in their order in the array.
void ApplyCell(TssWorkbook& workbook, TssSheet& sheet, const QJsonObject& cell)
{
    const TPoint at = ParseCell(cell.value(QStringLiteral("cell")).toString());
    // Values and comments are addressed from 1, while TssCellStyle below takes the 0-based
    // position in "at".
    const int col = at.X + 1;
    const int row = at.Y + 1;
    if (cell.contains(QStringLiteral("text")))
        sheet.Cells().Values().SetValue(col, row, TssValue::CreateString(cell.value(QStringLiteral("text")).toString()));
    if (cell.contains(QStringLiteral("number")))
        sheet.Cells().Values().SetValue(col, row, TssValue::CreateNumber(cell.value(QStringLiteral("number")).toDouble()));
    if (cell.contains(QStringLiteral("boolean")))
        sheet.Cells().Values().SetValue(col, row, TssValue::CreateBoolean(cell.value(QStringLiteral("boolean")).toBool()));
    TssCellStyle style(&workbook.StyleCache(), at.X, at.Y, &sheet.Cells());
    if (cell.contains(QStringLiteral("align")))
        style.SetHorzAlign(uint8_t(Named(cell.value(QStringLiteral("align")), HorzTextAlignFromName, "alignment")));
    if (cell.contains(QStringLiteral("valign")))
        style.SetVertAlign(uint8_t(Named(cell.value(QStringLiteral("valign")), VertTextAlignFromName, "alignment")));
    if (cell.contains(QStringLiteral("wrap")))
        style.SetWrapText(cell.value(QStringLiteral("wrap")).toBool());
    // Clamping comes before the narrowing cast: 20 becomes 15 and -1 becomes 0, where a bare cast
    // would turn -1 into 255.
    if (cell.contains(QStringLiteral("indent")))
        style.SetIndent(uint8_t(std::clamp(cell.value(QStringLiteral("indent")).toInt(), 0, 15)));
    if (cell.contains(QStringLiteral("fill")) || cell.contains(QStringLiteral("pattern"))) {
        // A fill colour alone means a solid fill. A pattern alone is accepted too, and whichever
        // colour is missing then becomes automatic.
        const int pattern = cell.contains(QStringLiteral("pattern"))
                                ? Named(cell.value(QStringLiteral("pattern")), FillStyleFromName, "pattern")
                                : int(fsSolid);
        style.GetBrush()->SetBrush(uint8_t(pattern), ParseColor(cell.value(QStringLiteral("fill"))),
                                   ParseColor(cell.value(QStringLiteral("patternColor"))));
    }
    const QJsonObject font = cell.value(QStringLiteral("font")).toObject();
    if (!font.isEmpty()) {
        // Face, size and character set fall back to the workbook's default font, which already has
        // the fixture's own face when the root names one. Bold, italic and underline start from
        // nothing instead, and a missing colour is black, so those are not inherited.
        const TssFontRec& base = *workbook.StyleCache().GetDefaultRec()->Font;
        uint8_t bits = 0;
        if (font.value(QStringLiteral("bold")).toBool())
            bits |= fsBold;
        if (font.value(QStringLiteral("italic")).toBool())
            bits |= fsItalic;
        if (font.value(QStringLiteral("underline")).toBool())
            bits |= fsUnderline;
        // The size must fit int8_t, hence 1 to 127. A size that is not a whole number, such as
        // 10.5, makes toInt return the default size.
        style.GetFont()->SetFont(font.value(QStringLiteral("face")).toString(base.GetFaceName()),
                                 int8_t(std::clamp(font.value(QStringLiteral("size")).toInt(base.Size), 1, 127)), bits,
                                 base.Charset, int16_t(std::clamp(font.value(QStringLiteral("rotation")).toInt(), -90, 90)),
                                 font.contains(QStringLiteral("color")) ? ParseColor(font.value(QStringLiteral("color")))
                                                                        : ssBlack);
    }
    const QJsonObject borders = cell.value(QStringLiteral("borders")).toObject();
    const std::pair<const char*, TssEdgeBorder> edges[] = {{"left", eLeft}, {"top", eTop}, {"right", eRight}, {"bottom", eBottom}};
    for (const auto& edge : edges) {
        const QJsonValue v = borders.value(QLatin1String(edge.first));
        // An edge that is not named keeps its line; it is not reset.
        if (v.isUndefined())
            continue;
        // An edge may be given as a bare style name or as an object with "style" and "color". The
        // bare form is wrapped into such an object, so both take the same path and its colour
        // comes out automatic.
        const QJsonObject line = v.isObject() ? v.toObject() : QJsonObject{{QStringLiteral("style"), v}};
        style.SetEdge(edge.second, uint8_t(Named(line.value(QStringLiteral("style")), EdgeLineStyleFromName, "line style")),
                      ParseColor(line.value(QStringLiteral("color"))));
    }
    if (cell.contains(QStringLiteral("comment"))) {
        TssComment comment;
        comment.Content = cell.value(QStringLiteral("comment")).toString().toUtf8();
        // The comment goes into the workbook's table first, and the cell is given what Intern
        // returns, not the comment itself.
        TssCell(&sheet, col, row).SetComment(workbook.CommentTable().Intern(comment));
    }
}

// Fills either header from four parts of the fixture; "rows" decides how their keys are read.
// Missing parts arrive as empty objects or arrays and change nothing.
void ApplyHeader(TssSheetHeader& header, const QJsonObject& sizes, const QJsonObject& levels, const QJsonArray& hidden,
                 const QJsonArray& collapsed, bool rows)
{
    // Gives the 0-based index of a key. Row "5" is 4. A column key gets a "1" appended so that
    // ParseCell can check its letters and range: "C" is read as "C1" and gives 2.
    auto index = [rows](const QString& key) {
        bool ok = false;
        const int i = key.toInt(&ok) - 1; // 1-based row numbers, or column letters
        if (rows) {
            if (!ok || i < 0 || i >= ssMaxRow)
                Fail(QStringLiteral("bad row \"%1\"").arg(key));
            return i;
        }
        return ParseCell(key + QStringLiteral("1")).X;
    };
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        header.SetSize(index(it.key()), uint16_t(std::clamp(it.value().toInt(), 0, 65535)));
    for (auto it = levels.begin(); it != levels.end(); ++it)
        header.SetOutlineLevel(index(it.key()), uint8_t(std::clamp(it.value().toInt(), 0, 7)));
    // Going through QVariant lets the array hold numbers as well as strings: 5 and "5" both reach
    // the index as "5".
    for (const QJsonValue& v : hidden)
        header.SetVisible(index(v.toVariant().toString()), false);
    for (const QJsonValue& v : collapsed)
        header.SetCollapsed(index(v.toVariant().toString()), true);
}

} // namespace

// Builds the whole fixture or throws std::runtime_error; there is no partial result. Keys it does
// not know are ignored.
TSheetFixture BuildSheetFixture(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse error leaves the document null, so this one test catches broken JSON as well as an
    // array at the top level.
    if (!doc.isObject())
        Fail(QStringLiteral("not a fixture: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();
    InstallCalculationEngine();
    TOperatorCharTable::Initialize();
    TSheetFixture fixture;
    fixture.Workbook = std::make_unique<TssWorkbook>(flEN);
    // The fixture owns the workbook on the heap, so this reference and the sheet's stay valid
    // while it is filled, and the workbook keeps its address when the fixture is returned.
    TssWorkbook& workbook = *fixture.Workbook;
    TssSheet& sheet = *workbook.AddSheet(root.value(QStringLiteral("name")).toString(QStringLiteral("Sheet1")));
    if (root.contains(QStringLiteral("font"))) {
        // One face for cells and headers, so that pictures of the sheet do not depend on font aliases.
        const QString face = root.value(QStringLiteral("font")).toString();
        // A copy, not a reference as in ApplyCell, because the next call changes the very style
        // this record comes from. This has to run before the cells, whose fonts fall back to the
        // default face.
        const TssFontRec base = *workbook.StyleCache().GetDefaultRec()->Font;
        workbook.StyleCache().GetDefaultStyle()->GetFont()->SetFont(face, base.Size, base.Style, base.Charset, 0, base.Color);
        workbook.HeaderFont.setFamily(face);
        workbook.HeaderPaintFont.setFamily(face);
    }
    const QJsonObject view = root.value(QStringLiteral("view")).toObject();
    // A missing size gives 800 by 600. Given sizes are held between 16 and 8000, so 5 becomes 16.
    fixture.ViewSize = QSize(std::clamp(view.value(QStringLiteral("width")).toInt(800), 16, 8000),
                             std::clamp(view.value(QStringLiteral("height")).toInt(600), 16, 8000));
    sheet.SetZoom(root.value(QStringLiteral("zoom")).toInt(100));
    sheet.ShowGrid = root.value(QStringLiteral("grid")).toBool(true);
    sheet.ShowHeaders = root.value(QStringLiteral("headers")).toBool(true);
    const QJsonObject frozen = root.value(QStringLiteral("frozen")).toObject();
    // A missing "frozen" object reads as empty and both counts become 0.
    sheet.SetFlapCol(frozen.value(QStringLiteral("cols")).toInt());
    sheet.SetFlapRow(frozen.value(QStringLiteral("rows")).toInt());
    // Without "topLeft" the two fields keep the values TSheetFixture starts them with.
    if (root.contains(QStringLiteral("topLeft"))) {
        const TPoint p = ParseCell(root.value(QStringLiteral("topLeft")).toString());
        fixture.LeftCol = p.X;
        fixture.TopRow = p.Y;
    }
    const QJsonObject cols = root.value(QStringLiteral("cols")).toObject();
    const QJsonObject rows = root.value(QStringLiteral("rows")).toObject();
    ApplyHeader(sheet.ColHeader(), cols.value(QStringLiteral("sizes")).toObject(), cols.value(QStringLiteral("levels")).toObject(),
                cols.value(QStringLiteral("hidden")).toArray(), cols.value(QStringLiteral("collapsed")).toArray(), false);
    ApplyHeader(sheet.RowHeader(), rows.value(QStringLiteral("sizes")).toObject(), rows.value(QStringLiteral("levels")).toObject(),
                rows.value(QStringLiteral("hidden")).toArray(), rows.value(QStringLiteral("collapsed")).toArray(), true);
    for (const QJsonValue& v : root.value(QStringLiteral("cells")).toArray())
        ApplyCell(workbook, sheet, v.toObject());
    for (const QJsonValue& v : root.value(QStringLiteral("merges")).toArray()) {
        const TRect r = ParseRange(v.toString());
        // A merge is recorded in two places: the range, counted from 1, and a flag on the style of
        // each cell it covers. "B2:C3" adds (2, 2, 3, 3) and flags four cells. The flags go on
        // after the cells' own formatting.
        sheet.Cells().MergedCells().Add(ssRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1));
        for (int c = r.Left; c <= r.Right; ++c)
            for (int w = r.Top; w <= r.Bottom; ++w)
                TssCellStyle(&workbook.StyleCache(), c, w, &sheet.Cells()).SetMerged(true);
    }
    // Conditional formats: data bars and icon sets over ranges of numbers.
    for (const QJsonValue& v : root.value(QStringLiteral("dataBars")).toArray()) {
        const QJsonObject o = v.toObject();
        const TRect r = ParseRange(o.value(QStringLiteral("range")).toString());
        // The format owns its rule; "bar" merely points into it. Everything is set before the
        // format is moved into the table at the end of the loop.
        auto format = std::make_unique<TssMFC>(&sheet);
        format->Ranges().Add(ssRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1));
        auto* bar = format->AddRule<TssMFCRuleDataBar>();
        // Read before this format joins the table, so an empty table gives priority 1. The icon
        // sets below count on from the same table, so their rules follow those of the data bars.
        bar->Priority = sheet.MFCTable().Count() + 1;
        // Both ends of the scale are fixed numbers, 0 and 100 unless given, so the length of a bar
        // does not depend on the other values in the range.
        bar->Low().Kind = mvNum;
        bar->Low().Number = o.value(QStringLiteral("min")).toDouble(0);
        bar->High().Kind = mvNum;
        bar->High().Number = o.value(QStringLiteral("max")).toDouble(100);
        bar->FillColor = ParseColor(o.value(QStringLiteral("color")).toString(QStringLiteral("#638EC6")));
        bar->NegativeFillColor = ParseColor(o.value(QStringLiteral("negativeColor")).toString(QStringLiteral("#FF0000")));
        bar->Gradient = o.value(QStringLiteral("gradient")).toBool(true);
        bar->Border = o.value(QStringLiteral("border")).toBool(false);
        sheet.MFCTable().Add(std::move(format));
    }
    for (const QJsonValue& v : root.value(QStringLiteral("iconSets")).toArray()) {
        const QJsonObject o = v.toObject();
        const TRect r = ParseRange(o.value(QStringLiteral("range")).toString());
        const int set = IconSetFromName(o.value(QStringLiteral("set")).toString(QStringLiteral("3Arrows")));
        // Named is not used here because a missing name must first become "3Arrows"; a name that
        // is given but unknown still fails.
        if (set < 0)
            Fail(QStringLiteral("bad icon set \"%1\"").arg(o.value(QStringLiteral("set")).toString()));
        auto format = std::make_unique<TssMFC>(&sheet);
        format->Ranges().Add(ssRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1));
        auto* icons = format->AddRule<TssMFCRuleIconSet>();
        icons->Priority = sheet.MFCTable().Count() + 1;
        icons->IconSet = uint8_t(set);
        icons->ShowValue = o.value(QStringLiteral("showValue")).toBool(true);
        const int count = IconCountOf(set);
        for (int i = 0; i < count; ++i)
            icons->AddThreshold(mvPercent, 100.0 * i / count);
        sheet.MFCTable().Add(std::move(format));
    }
    // Done once, after both loops, so that it covers the data bars and the icon sets alike.
    sheet.MFCTable().RebuildRuleStorage();
    for (const QJsonValue& v : root.value(QStringLiteral("selection")).toArray())
        sheet.Selection().Add(ParseRange(v.toString()));
    for (const QJsonValue& v : root.value(QStringLiteral("pictures")).toArray()) {
        const QJsonObject o = v.toObject();
        auto picture = std::make_shared<TFixturePicture>();
        const TPoint at = ParseCell(o.value(QStringLiteral("cell")).toString());
        const int width = std::clamp(o.value(QStringLiteral("width")).toInt(100), 1, 4000);
        const int height = std::clamp(o.value(QStringLiteral("height")).toInt(60), 1, 4000);
        TssDrawingAnchor anchor;
        // The picture hangs on one cell by its corner and carries its own size, so no second cell
        // is needed.
        anchor.Kind = TssAnchorKind::OneCell;
        anchor.From = ssPoint(at.X + 1, at.Y + 1);
        // A width of 100 gives 952500. The limit of 4000 pixels gives 38100000, well within an
        // int.
        anchor.Width = width * 9525; // EMU per pixel at 96 dpi
        anchor.Height = height * 9525;
        picture->SetAnchor(anchor);
        picture->SetZOrder(o.value(QStringLiteral("z")).toInt());
        // The image is drawn in code, so no encoded bytes go with it and GetEncodedGraphic returns
        // an empty array for it.
        picture->SetGraphic(MakePicture(width, height, ParseColor(o.value(QStringLiteral("color")).toString(QStringLiteral("#3366CC"))),
                                        o.value(QStringLiteral("caption")).toString()));
        sheet.Pictures().push_back(picture);
    }
    // Charts: a chart part (its text) and its anchor; a part the chart refuses fails the fixture.
    for (const QJsonValue& v : root.value(QStringLiteral("charts")).toArray()) {
        const QJsonObject o = v.toObject();
        auto chart = std::make_shared<TssChart>(&sheet);
        try {
            chart->LoadFromXmlText(o.value(QStringLiteral("part")).toString().toUtf8());
        } catch (const Exception& e) {
            // The model's own exception type is turned into the std::runtime_error used for all
            // other bad input, so a caller has one type to catch.
            Fail(QStringLiteral("bad chart part: %1").arg(e.Message()));
        }
        const TPoint at = ParseCell(o.value(QStringLiteral("cell")).toString());
        TssDrawingAnchor anchor;
        anchor.Kind = TssAnchorKind::OneCell;
        anchor.From = ssPoint(at.X + 1, at.Y + 1);
        // Same conversion and limits as for pictures, with 200 by 120 pixels as the default size.
        anchor.Width = std::clamp(o.value(QStringLiteral("width")).toInt(200), 1, 4000) * 9525;
        anchor.Height = std::clamp(o.value(QStringLiteral("height")).toInt(120), 1, 4000) * 9525;
        chart->SetAnchor(anchor);
        chart->SetZOrder(o.value(QStringLiteral("z")).toInt());
        sheet.Charts().push_back(chart);
    }
    return fixture;
}

// A file that cannot be opened throws like bad content does. At most 4 MiB are read.
TSheetFixture LoadSheetFixture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    return BuildSheetFixture(file.read(4 * 1024 * 1024));
}
