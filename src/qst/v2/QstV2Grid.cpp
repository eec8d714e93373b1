// The grid sheets of the keyword text's "QUESTIONS" section.

#include "qst/v2/QstV2Reader.h"

#include "common/base/HxException.h"
#include "qst/core/document/QstMetafile.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Components.h"
#include "qst/v2/QstV2Values.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/storage/ssMergedCellsStorage.h"
#include "spreadsheet/charts/ssChart.h"
#include "qst/core/io/QstSheetReader.h"
#include "common/settings/LogWriter.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "qst/core/io/QstReader.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <climits>
#include <optional>

#include <algorithm>
#include <memory>

namespace {

// The component keywords of the text and the kind each one makes.
struct TComponentKeyword {
    // Kind is the one-letter name under which ReadComponent asks the component registry for a new
    // object.
    const char* Keyword;
    char Kind;
};
// Several keywords can share a kind. The kind alone then no longer tells them apart, which is why
// ReadComponent tests the keyword again for PJDESC.
const TComponentKeyword kComponentKeywords[] = {
    {"EDIT", 'e'},        {"COMBO", 'c'},       {"CHECKBOX", 'k'}, {"CTRL", 'o'},  {"RADIOGROUP", 'r'},
    {"RADIOGROUPH", 'r'}, {"RADIOGROUPV", 'r'}, {"DATE", 'd'},     {"TIME", 't'},  {"PJASC", 'a'},
    {"PJDESC", 'a'},      {"HYPERLINK", 'h'},
};

// 1,048,576 areas for one sheet. Every code 80 counts, even one that repeats an area already
// stored.
constexpr int kMaxMerges = 1 << 20;

// Code 6 opens the next cell and code 8 the next component, so either one closes whatever was
// being read, as code 0 does.
bool EndsElement(int code) { return code == 0 || code == 6 || code == 8; }

// A cell of the sheet, 1-based, from the file: outside the sheet is a damaged file.
TssPoint CellAt(int col, int row)
{
    // Callers whose codes count from 0 must add 1 before they come here.
    if (col < 1 || col > ssMaxCol || row < 1 || row > ssMaxRow)
        throw Exception(QStringLiteral("Invalid cell %1,%2").arg(col).arg(row));
    return ssPoint(col, row);
}

} // namespace

void TQstV2Reader::PassGrids()
{
    // The pass starts again from the top of the text, so it does not depend on where an earlier
    // one stopped. A text without the section simply has no grids.
    m_tokens.Restart();
    if (!FindSection(QStringLiteral("QUESTIONS")))
        return;
    // Tokens other than the two keywords are passed over. ReadGrid gives back the keyword that
    // stops it, so the ENDSEC or GRIDSHEET after a grid is seen here.
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(QStringLiteral("ENDSEC")))
            return;
        if (m_tokens.IsKeyword(QStringLiteral("GRIDSHEET")))
            ReadGrid();
    }
}

void TQstV2Reader::ReadGrid()
{
    m_tokens.Next();
    // The head acts on the sheet its code 2 names: nothing may come before it.
    HX_CHECK(m_tokens.Code() == 2);
    const int64_t id = m_tokens.AsId();
    // Grids are attached to sheets already listed in m_sheets; this pass creates none, so the
    // sheets must have been read before it.
    const auto at = m_sheets.find(id);
    if (at == m_sheets.end())
        throw Exception(QStringLiteral("Cannot find sheet of id=%1").arg(id));
    TQstSheet& sheet = *at->second;
    ReadGridHead(sheet);
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword()) {
            // Given back for PassGrids, which has to see whether another grid or the end of the
            // section follows.
            m_tokens.Back();
            break;
        }
        if (m_tokens.Code() == 90) {
            ReadPicture(sheet);
            continue;
        }
        if (m_tokens.Code() == 6) {
            ReadCell(sheet);
            continue;
        }
        // Keywords, pictures and cells are handled above, so a component is the one thing that may
        // still come here.
        m_tokens.ExpectCode(8);
        ReadComponent(sheet);
    }
    // These steps look at the sheet as a whole, so they wait until its head, cells, pictures and
    // components have all been read.
    FinishGridFormats(sheet);
    m_questionnaire.RebuildComponentIndex();
    MarkMergedAreaCells(sheet);
}

void TQstV2Reader::ReadGridHead(TQstSheet& sheet)
{
    sheet.AllowResizeCols = false;
    sheet.AllowResizeRows = false;
    sheet.AllowCopyToClipBoard = true;
    const TQuestionnaireProperties& props = m_questionnaire.Properties();
    // Clamped before the cast to 16 bits, where a size of 70000 would otherwise wrap to 4464
    // instead of stopping at 65535.
    auto scaled = [&](int size) { return uint16_t(std::clamp(props.ScaleToScreen(size), 0, 0xFFFF)); };
    // The default sizes follow the file's resolution; the file's own defaults
    // (97, 98) replace them before they are scaled again at the head's end.
    int defaultWidth = sheet.GetDefaultColWidth();
    int defaultHeight = sheet.GetDefaultRowHeight();
    // Scales from the unscaled values at each call, so the second call does not scale a size
    // twice. A size that comes out as 0 leaves the sheet's default as it is.
    auto applyDefaults = [&] {
        if (const uint16_t width = scaled(defaultWidth); width > 0)
            sheet.SetDefaultColWidth(width);
        if (const uint16_t height = scaled(defaultHeight); height > 0)
            sheet.SetDefaultRowHeight(height);
    };
    applyDefaults();
    // Outline levels and collapsed marks wait for the head's end: each header
    // then knows its highest level.
    std::vector<std::pair<TPoint, bool>> levels;    // index and level, true for rows
    std::vector<std::pair<TPoint, bool>> collapsed; // index and flag
    int merges = 0;
    while (NextInElement(true)) {
        const int code = m_tokens.Code();
        switch (code) {
        // ReadGrid has already consumed the code 2 that names the sheet, so another one inside the
        // head is an assertion failure.
        case 2:
            AssertionFailureInSource(__FILE__, __LINE__);
        case 24: sheet.ClearTransparent(); break;
        case 60: sheet.ShowHeaders = m_tokens.AsBoolean(); break;
        case 61: sheet.ShowFormulas = m_tokens.AsBoolean(); break;
        case 62: sheet.ShowGrid = m_tokens.AsBoolean(); break;
        case 77: sheet.Printable = m_tokens.AsBoolean(); break;
        // Clamped while still an int: cast first, 256 would become 0 instead of 3.
        case 84: sheet.ScrollBars = uint8_t(std::clamp(m_tokens.AsInteger(), 0, 3)); break;
        case 86: sheet.ShowZeros = m_tokens.AsBoolean(); break;
        case 87: sheet.SetZoom(m_tokens.AsInteger()); break;
        case 96: sheet.HiddenKind = uint8_t(std::clamp(m_tokens.AsInteger(), 0, 255)); break;
        // Only noted here, at the file's resolution; applyDefaults scales it after the loop,
        // wherever the code stood in the head.
        case 97: defaultWidth = std::clamp(m_tokens.AsInteger(), 0, 0xFFFF); break;
        case 98: defaultHeight = std::clamp(m_tokens.AsInteger(), 0, 0xFFFF); break;
        case 71:
        case 72: {
            // Header indexes count from 0 as the headers do; sizes at the file's resolution.
            const TPoint pair = m_tokens.AsPair();
            (code == 71 ? sheet.ColHeader() : sheet.RowHeader()).SetSize(pair.X, scaled(pair.Y));
            break;
        }
        case 82:
        case 83: {
            const TPoint pair = m_tokens.AsPair();
            (code == 82 ? sheet.ColHeader() : sheet.RowHeader()).SetVisible(pair.X, pair.Y != 0);
            break;
        }
        case 92:
        case 93:
            // Checked before the list grows, so a damaged text cannot make it swell without end.
            // Columns and rows share this bound, and the collapsed marks have one of their own.
            if (levels.size() >= size_t(MaxTableEntries))
                throw Exception(QStringLiteral("Too many outline levels (at most %1)").arg(MaxTableEntries));
            levels.emplace_back(m_tokens.AsPair(), code == 93);
            break;
        case 94:
        case 95:
            if (collapsed.size() >= size_t(MaxTableEntries))
                throw Exception(QStringLiteral("Too many outline levels (at most %1)").arg(MaxTableEntries));
            collapsed.emplace_back(m_tokens.AsPair(), code == 95);
            break;
        case 73: sheet.SetFlapCol(std::clamp(m_tokens.AsInteger(), 0, ssMaxCol)); break;
        case 74: sheet.SetFlapRow(std::clamp(m_tokens.AsInteger(), 0, ssMaxRow)); break;
        case 78: {
            // The print area's own rectangle: columns and rows from 0.
            const TRect r = m_tokens.AsRect();
            // The corners may come in either order. They are sorted, moved to 1-based for CellAt's
            // check, then moved back: Left 4 and Right 1 are checked as columns 2 to 5 and stored
            // as 1 to 4.
            const TssPoint from = CellAt(std::min(r.Left, r.Right) + 1, std::min(r.Top, r.Bottom) + 1);
            const TssPoint to = CellAt(std::max(r.Left, r.Right) + 1, std::max(r.Top, r.Bottom) + 1);
            sheet.PrintArea().SetRect(
                TRect{from.GetCol() - 1, from.GetRow() - 1, to.GetCol() - 1, to.GetRow() - 1});
            break;
        }
        case 79: ReadChart(sheet, m_tokens.AsId()); break;
        case 80: {
            if (++merges > kMaxMerges)
                throw Exception(QStringLiteral("Too many merged areas (at most %1)").arg(kMaxMerges));
            const TRect r = m_tokens.AsRect();
            const TssPoint from = CellAt(r.Left, r.Top);
            const TssPoint to = CellAt(r.Right, r.Bottom);
            TssMergedCellsStorage& store = sheet.Cells().MergedCells();
            // CellAt has checked both corners, but they may be given in either order; the store
            // gets a normalized area, and one it already contains is not added again.
            const TssRect area = ssNormalizedRect(from.GetCol(), from.GetRow(), to.GetCol(), to.GetRow());
            if (!store.Contains(area))
                store.Add(area);
            break;
        }
        // Codes not listed are skipped, so an unknown setting does not stop the sheet from
        // loading.
        default: break;
        }
    }
    applyDefaults();
    // Indexed by the `rows` flag: 0 for columns, 1 for rows. A row level of 9 is clamped to 7 and
    // makes highest[1] at least 7, while a level of 0 is not set at all.
    uint8_t highest[2] = {0, 0};
    for (const auto& [pair, rows] : levels) {
        const uint8_t level = uint8_t(std::clamp(pair.Y, 0, 7));
        if (level == 0)
            continue;
        (rows ? sheet.RowHeader() : sheet.ColHeader()).SetOutlineLevel(pair.X, level);
        highest[rows] = std::max(highest[rows], level);
    }
    sheet.ColHeader().SetMaxOutlineLevel(highest[0]);
    sheet.RowHeader().SetMaxOutlineLevel(highest[1]);
    for (const auto& [pair, rows] : collapsed)
        (rows ? sheet.RowHeader() : sheet.ColHeader()).SetCollapsed(pair.X, pair.Y != 0);
}

void TQstV2Reader::ReadChart(TQstSheet& sheet, int64_t ressource)
{
    const TQstRessource* data = FindRessource(uint64_t(ressource));
    // The file's text names a resource its resource block must hold.
    HX_CHECK(data != nullptr);
    // Tested before the chart is built, so nothing is parsed for a sheet that is already full.
    if (sheet.GetDrawingCount() >= MaxPictures)
        throw Exception(QStringLiteral("Too many pictures (at most %1)").arg(MaxPictures));
    auto chart = std::make_shared<TssChart>(&sheet);
    // A fill's picture is the resource's own bytes, decoded where they lie.
    chart->SetBlockPictureHook([this](const QString&, std::uint64_t id) {
        // A fill whose picture is not found gets empty bytes and the chart still loads, whereas
        // the missing resource of the chart itself stops the reading.
        const TQstRessource* picture = FindRessource(id);
        return picture ? picture->Data : QByteArray();
    });
    chart->LoadFromXmlText(data->Data);
    // The reader is gone once the file is read.
    chart->SetBlockPictureHook(nullptr);
    // Only the kind of a two-cell anchor changes; its other values stay as the chart loaded them.
    TssDrawingAnchor anchor = chart->GetAnchor();
    if (anchor.Kind == TssAnchorKind::TwoCell) {
        anchor.Kind = TssAnchorKind::OneCell;
        chart->SetAnchor(anchor);
    }
    sheet.Charts().push_back(std::move(chart));
}

void TQstV2Reader::ReadPicture(TQstSheet& sheet)
{
    // The codes may come in any order, so they are only collected in the loop and judged after it.
    // A resource of 0 stands for none given.
    int64_t ressource = 0;
    int action = 0;
    int zOrder = -1;
    QString name;
    QString kind;
    QString extension;
    TPoint cell{};
    // Optional, so that a missing code 21 differs from a rectangle of zeros; its presence alone
    // decides how the picture is anchored.
    std::optional<TRect> pixels;
    TRect emu{};
    // With true, the code 90 of a following picture also ends this one and is given back for
    // ReadGrid.
    while (NextInElement(true)) {
        switch (m_tokens.Code()) {
        case 3: ressource = m_tokens.AsId(); break;
        case 10: name = m_tokens.Value(); break;
        case 12: action = m_tokens.AsInteger(); break;
        case 15: kind = m_tokens.Value(); break;
        case 18: zOrder = m_tokens.AsInteger(); break;
        case 20: cell = m_tokens.AsPair(); break;
        case 21: pixels = m_tokens.AsRect(); break;
        case 37: extension = m_tokens.Value(); break;
        case 47: emu = m_tokens.AsRect(); break;
        default: break;
        }
    }
    if (ressource == 0)
        throw Exception(QStringLiteral("Image without ressource ID"));
    const TQstRessource* data = FindRessource(uint64_t(ressource));
    // The file's text names a resource its resource block must hold.
    HX_CHECK(data != nullptr);
    if (int(sheet.Pictures().size()) >= MaxPictures)
        throw Exception(QStringLiteral("Too many pictures (at most %1)").arg(MaxPictures));
    ISheetPicturePtr picture = sheet.CreatePicture();
    picture->SetGraphic(DecodeGraphic(data->Data, extension));
    // CreatePicture returns an interface without these two fields, so they are set only when the
    // object is a TQstPicture.
    if (auto* own = dynamic_cast<TQstPicture*>(picture.get())) {
        // A number outside 0 to 5 becomes None, so no value without a meaning reaches the enum.
        own->Action = action >= 0 && action <= 5 ? TQstImageAction(action) : TQstImageAction::None;
        own->Name = name;
    }
    picture->SetZOrder(zOrder);
    TssDrawingAnchor anchor;
    if (pixels) {
        // Pixels at the file's resolution: on the screen's, never left of or above the sheet.
        TRect r = m_questionnaire.Properties().ScaleRectToScreen(*pixels, false);
        const int ppi = TScreenMetrics::PixelsPerInch();
        anchor.Kind = TssAnchorKind::Absolute;
        // EMU grow fast: at 96 pixels per inch a pixel is 9525 EMU, so some 225,000 pixels already
        // reach INT32_MAX. The 64-bit result is clamped before it is narrowed.
        anchor.FromX = int32_t(std::clamp<int64_t>(PixelsToEmu(std::max(r.Left, 0), ppi), 0, INT32_MAX));
        anchor.FromY = int32_t(std::clamp<int64_t>(PixelsToEmu(std::max(r.Top, 0), ppi), 0, INT32_MAX));
        // Taken from the edges before they were clamped, so a picture is moved, not cropped: Left
        // -10 and Right 90 give a start of 0 and a width of 100 pixels. The difference is made in
        // 64 bits, and a reversed rectangle gives 0.
        anchor.Width = int32_t(std::clamp<int64_t>(PixelsToEmu(int64_t(r.Right) - r.Left, ppi), 0, INT32_MAX));
        anchor.Height = int32_t(std::clamp<int64_t>(PixelsToEmu(int64_t(r.Bottom) - r.Top, ppi), 0, INT32_MAX));
    } else {
        // A missing or unknown kind counts as a two-cell anchor.
        anchor.Kind = kind == QLatin1String("absolute")  ? TssAnchorKind::Absolute
                      : kind == QLatin1String("oneCell") ? TssAnchorKind::OneCell
                                                         : TssAnchorKind::TwoCell;
        // An absolute anchor has no cell to check. For the others, a missing code 20 leaves 0,0,
        // which CellAt refuses.
        if (anchor.Kind != TssAnchorKind::Absolute)
            anchor.From = CellAt(cell.X, cell.Y);
        anchor.FromX = emu.Left;
        anchor.FromY = emu.Top;
        // In code 47 the last two numbers are already a width and a height, not the right and
        // bottom edges of code 21.
        anchor.Width = std::max(emu.Right, 0);
        anchor.Height = std::max(emu.Bottom, 0);
    }
    picture->SetAnchor(anchor);
    // Added last, so an exception raised above leaves no half-read picture in the sheet's list.
    sheet.Pictures().push_back(std::move(picture));
}

QImage TQstV2Reader::DecodeGraphic(const QByteArray& bytes, const QString& extension)
{
    // The extension picks the decoder and is compared in lower case; the message for an unknown
    // one shows it as the file wrote it.
    const QString ext = extension.toLower();
    static const QHash<QString, QByteArray> kFormats = {{QStringLiteral(".png"), "png"},
                                                        {QStringLiteral(".jpg"), "jpeg"},
                                                        {QStringLiteral(".jpeg"), "jpeg"},
                                                        {QStringLiteral(".bmp"), "bmp"},
                                                        {QStringLiteral(".ico"), "ico"}};
    if (const auto kind = TQstMetafile::KindOf(ext)) {
        TQstMetafile::TLimits limits;
        limits.MaxPixels = TQstReader::MaxPicturePixels;
        TQstMetafile metafile(bytes, *kind, limits);
        if (QImage image = metafile.Render(); !image.isNull())
            return image;
        // A metafile that gives no image is logged and replaced by a grey square of 32 by 32, so
        // the questionnaire still opens. The bitmap formats below raise an exception instead.
        m_questionnaire.Workbook().Log(llWarn, QStringLiteral("The metafile cannot be shown (%s): a placeholder is shown"),
                                       metafile.Refusal());
        QImage placeholder(32, 32, QImage::Format_RGB32);
        placeholder.fill(Qt::lightGray);
        return placeholder;
    }
    const auto format = kFormats.constFind(ext);
    if (format == kFormats.constEnd())
        throw Exception(QStringLiteral("Invalid graphic file extension \"%1\"").arg(extension));
    QBuffer stream;
    // The data must be set before the buffer is opened, since QBuffer ignores setData on an open
    // buffer.
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, *format);
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // before memory is taken for it. The product is made in 64 bits: 65536 by 65536 would wrap to
    // 0 in 32.
    const QSize size = reader.size();
    if (!size.isValid() || int64_t(size.width()) * size.height() > TQstReader::MaxPicturePixels)
        throw Exception(QStringLiteral("Invalid picture: size %1x%2").arg(size.width()).arg(size.height()));
    QImage image;
    if (!reader.read(&image))
        throw Exception(QStringLiteral("Invalid picture: %1").arg(reader.errorString()));
    return image;
}

// Moves to the next code of the current element. On false the ending token has been given back, so
// the caller's next Next() returns it again. Cells pass false, which leaves code 90 to be read as
// one of their own codes.
bool TQstV2Reader::NextInElement(bool pictureEnds)
{
    m_tokens.Next();
    const int code = m_tokens.Code();
    if (EndsElement(code) || (pictureEnds && code == 90)) {
        m_tokens.Back();
        return false;
    }
    return true;
}

void TQstV2Reader::ReadCell(TQstSheet& sheet)
{
    // Taken first, because the loop below moves the tokens past the code that holds the position.
    const TPoint pair = m_tokens.AsPair();
    TQstV2ValueText content(m_questionnaire.Workbook().FormatSettings());
    TCellEntry entry;
    while (NextInElement(false)) {
        const int code = m_tokens.Code();
        // Value codes build up the cell's content and the rest goes into `entry`; both are applied
        // together once the cell has ended.
        if (TQstV2ValueText::IsValueCode(code))
            content.Add(m_tokens);
        else
            ReadCellCode(code, entry);
    }
    // A cell with nothing to apply is dropped before its position is checked, so an empty one
    // outside the sheet raises no error.
    if (content.IsEmpty() && !entry.Other())
        return;
    const TssPoint cell = CellAt(pair.X, pair.Y);
    ApplyCell(sheet, cell.GetCol(), cell.GetRow(), entry, content.IsEmpty() ? QString() : content.Text());
}

void TQstV2Reader::ReadComponent(TQstSheet& sheet)
{
    // Kept in a variable because the tokens move on, while the keyword is needed again once the
    // component is loaded.
    const QString keyword = m_tokens.Value();
    const auto kind = std::find_if(std::begin(kComponentKeywords), std::end(kComponentKeywords),
                                   [&](const TComponentKeyword& k) { return keyword == QLatin1String(k.Keyword); });
    if (kind == std::end(kComponentKeywords))
        throw Exception(QStringLiteral("Unknown component class ") + keyword);
    m_tokens.Next();
    // The position must directly follow the keyword, since the component's own codes are read for
    // a known cell.
    m_tokens.ExpectCode(166);
    const TPoint pair = m_tokens.AsPair();
    // Components count columns and rows from 0, unlike the cells in ReadCell: 0,0 is column 1, row
    // 1.
    const TssPoint cell = CellAt(pair.X + 1, pair.Y + 1);
    // Held by a unique_ptr while its codes are read, so an exception frees it; ownership is given
    // up only in the final call.
    std::unique_ptr<TQstComponentDefinition> component(
        QstComponentRegistry::CreateComponent(QString(QLatin1Char(kind->Kind)), &m_questionnaire));
    LoadComponentFromV2(*this, *component, sheet, cell);
    // The questionnaire gives this file: the respondent opens or saves it, never replaces it.
    if (keyword == QLatin1String("PJDESC")) {
        // The cast relies on PJDESC making kind 'a' in the keyword table. Both fields are set
        // after loading, so they override whatever the component's codes said.
        auto& attachment = static_cast<TQstComponentAttachment&>(*component);
        attachment.ReadOnly = true;
        attachment.PartOfAnswer = false;
    }
    // Bound once its id is known: the questionnaire lists a component by its id.
    m_questionnaire.SetCellComponent(sheet, cell, component.release());
}
