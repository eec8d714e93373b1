// The grid sheets of the keyword text's "QUESTIONS" section.

#include "qst/v2/QstV2Reader.h"

#include "common/base/HxException.h"
#include "qst/core/QstComponent.h"
#include "qst/core/QstComponents.h"
#include "qst/core/QstSheet.h"
#include "qst/core/QstWorkbook.h"
#include "qst/core/Questionnaire.h"
#include "qst/v2/QstV2Values.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/drawingml/Units.h"
#include "common/settings/LogWriter.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "qst/core/QstReader.h"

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
    const char* Keyword;
    char Kind;
};
const TComponentKeyword kComponentKeywords[] = {
    {"EDIT", 'e'},        {"COMBO", 'c'},       {"CHECKBOX", 'k'}, {"CTRL", 'o'},  {"RADIOGROUP", 'r'},
    {"RADIOGROUPH", 'r'}, {"RADIOGROUPV", 'r'}, {"DATE", 'd'},     {"TIME", 't'},  {"PJASC", 'a'},
    {"PJDESC", 'a'},      {"HYPERLINK", 'h'},
};

bool EndsElement(int code) { return code == 0 || code == 6 || code == 8; }

// A cell of the sheet, 1-based, from the file: outside the sheet is a damaged file.
TssPoint CellAt(int col, int row)
{
    if (col < 1 || col > ssMaxCol || row < 1 || row > ssMaxRow)
        throw Exception(QStringLiteral("Invalid cell %1,%2").arg(col).arg(row));
    return ssPoint(col, row);
}

} // namespace

void TQstV2Reader::PassGrids()
{
    m_tokens.Restart();
    if (!FindSection(QStringLiteral("QUESTIONS")))
        return;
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
    const auto at = m_sheets.find(id);
    if (at == m_sheets.end())
        throw Exception(QStringLiteral("Cannot find sheet of id=%1").arg(id));
    TQstSheet& sheet = *at->second;
    ReadGridHead(sheet);
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword()) {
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
        m_tokens.ExpectCode(8);
        ReadComponent(sheet);
    }
    FinishGridFormats(sheet);
    m_questionnaire.RebuildComponentIndex();
}

void TQstV2Reader::ReadGridHead(TQstSheet& sheet)
{
    sheet.AllowResizeCols = false;
    sheet.AllowResizeRows = false;
    sheet.AllowCopyToClipBoard = true;
    while (NextInElement(true)) {
        const int code = m_tokens.Code();
        switch (code) {
        case 2:
            AssertionFailureInSource(__FILE__, __LINE__);
        case 60: sheet.ShowHeaders = m_tokens.AsBoolean(); break;
        case 61: sheet.ShowFormulas = m_tokens.AsBoolean(); break;
        case 62: sheet.ShowGrid = m_tokens.AsBoolean(); break;
        case 77: sheet.Printable = m_tokens.AsBoolean(); break;
        case 86: sheet.ShowZeros = m_tokens.AsBoolean(); break;
        case 87: sheet.SetZoom(m_tokens.AsInteger()); break;
        case 71:
        case 72: {
            // Header indexes count from 0 as the headers do; sizes at the file's resolution.
            const TPoint pair = m_tokens.AsPair();
            const int size = std::clamp(m_questionnaire.Properties().ScaleToScreen(pair.Y), 0, 0xFFFF);
            (code == 71 ? sheet.ColHeader() : sheet.RowHeader()).SetSize(pair.X, uint16_t(size));
            break;
        }
        case 82:
        case 83: {
            const TPoint pair = m_tokens.AsPair();
            (code == 82 ? sheet.ColHeader() : sheet.RowHeader()).SetVisible(pair.X, pair.Y != 0);
            break;
        }
        case 73: sheet.SetFlapCol(m_tokens.AsInteger()); break;
        case 74: sheet.SetFlapRow(m_tokens.AsInteger()); break;
        default: break;
        }
    }
}

void TQstV2Reader::ReadPicture(TQstSheet& sheet)
{
    int64_t ressource = 0;
    int action = 0;
    int zOrder = -1;
    QString kind;
    QString extension;
    TPoint cell{};
    std::optional<TRect> pixels;
    TRect emu{};
    while (NextInElement(true)) {
        switch (m_tokens.Code()) {
        case 3: ressource = m_tokens.AsId(); break;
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
    if (auto* own = dynamic_cast<TQstPicture*>(picture.get()))
        own->Action = action >= 0 && action <= 5 ? TQstImageAction(action) : TQstImageAction::None;
    picture->SetZOrder(zOrder);
    TssDrawingAnchor anchor;
    if (pixels) {
        // Pixels at the file's resolution: on the screen's, never left of or above the sheet.
        TRect r = m_questionnaire.Properties().ScaleRectToScreen(*pixels, false);
        const int ppi = TScreenMetrics::PixelsPerInch();
        anchor.Kind = TssAnchorKind::Absolute;
        anchor.FromX = int32_t(std::clamp<int64_t>(PixelsToEmu(std::max(r.Left, 0), ppi), 0, INT32_MAX));
        anchor.FromY = int32_t(std::clamp<int64_t>(PixelsToEmu(std::max(r.Top, 0), ppi), 0, INT32_MAX));
        anchor.Width = int32_t(std::clamp<int64_t>(PixelsToEmu(int64_t(r.Right) - r.Left, ppi), 0, INT32_MAX));
        anchor.Height = int32_t(std::clamp<int64_t>(PixelsToEmu(int64_t(r.Bottom) - r.Top, ppi), 0, INT32_MAX));
    } else {
        anchor.Kind = kind == QLatin1String("absolute")  ? TssAnchorKind::Absolute
                      : kind == QLatin1String("oneCell") ? TssAnchorKind::OneCell
                                                         : TssAnchorKind::TwoCell;
        if (anchor.Kind != TssAnchorKind::Absolute)
            anchor.From = CellAt(cell.X, cell.Y);
        anchor.FromX = emu.Left;
        anchor.FromY = emu.Top;
        anchor.Width = std::max(emu.Right, 0);
        anchor.Height = std::max(emu.Bottom, 0);
    }
    picture->SetAnchor(anchor);
    sheet.Pictures().push_back(std::move(picture));
}

QImage TQstV2Reader::DecodeGraphic(const QByteArray& bytes, const QString& extension)
{
    const QString ext = extension.toLower();
    static const QHash<QString, QByteArray> kFormats = {{QStringLiteral(".png"), "png"},
                                                        {QStringLiteral(".jpg"), "jpeg"},
                                                        {QStringLiteral(".jpeg"), "jpeg"},
                                                        {QStringLiteral(".bmp"), "bmp"},
                                                        {QStringLiteral(".ico"), "ico"}};
    if (ext == QLatin1String(".emf") || ext == QLatin1String(".wmf")) {
        m_questionnaire.Workbook().Log(llWarn, QStringLiteral("No decoder for the metafile: a placeholder is shown"));
        QImage placeholder(32, 32, QImage::Format_RGB32);
        placeholder.fill(Qt::lightGray);
        return placeholder;
    }
    const auto format = kFormats.constFind(ext);
    if (format == kFormats.constEnd())
        throw Exception(QStringLiteral("Invalid graphic file extension \"%1\"").arg(extension));
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, *format);
    const QSize size = reader.size();
    if (!size.isValid() || int64_t(size.width()) * size.height() > TQstReader::MaxPicturePixels)
        throw Exception(QStringLiteral("Invalid picture: size %1x%2").arg(size.width()).arg(size.height()));
    QImage image;
    if (!reader.read(&image))
        throw Exception(QStringLiteral("Invalid picture: %1").arg(reader.errorString()));
    return image;
}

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
    const TPoint pair = m_tokens.AsPair();
    TQstV2ValueText content(m_questionnaire.Workbook().FormatSettings());
    TCellEntry entry;
    while (NextInElement(false)) {
        const int code = m_tokens.Code();
        if (TQstV2ValueText::IsValueCode(code))
            content.Add(m_tokens);
        else
            ReadCellCode(code, entry);
    }
    if (content.IsEmpty() && !entry.Other())
        return;
    const TssPoint cell = CellAt(pair.X, pair.Y);
    ApplyCell(sheet, cell.GetCol(), cell.GetRow(), entry, content.IsEmpty() ? QString() : content.Text());
}

void TQstV2Reader::ReadComponent(TQstSheet& sheet)
{
    const QString keyword = m_tokens.Value();
    const auto kind = std::find_if(std::begin(kComponentKeywords), std::end(kComponentKeywords),
                                   [&](const TComponentKeyword& k) { return keyword == QLatin1String(k.Keyword); });
    if (kind == std::end(kComponentKeywords))
        throw Exception(QStringLiteral("Unknown component class ") + keyword);
    m_tokens.Next();
    m_tokens.ExpectCode(166);
    const TPoint pair = m_tokens.AsPair();
    const TssPoint cell = CellAt(pair.X + 1, pair.Y + 1);
    std::unique_ptr<TQstComponentDefinition> component(
        QstComponentRegistry::CreateComponent(QString(QLatin1Char(kind->Kind)), &m_questionnaire));
    while (NextInElement(false)) {
        const int code = m_tokens.Code();
        switch (code) {
        case 2: component->SetId(m_tokens.AsId()); break;
        case 25: component->SetName(m_tokens.Value()); break;
        case 26: component->SetMandatory(m_tokens.AsBoolean()); break;
        case 39: component->SetCustomizable(m_tokens.AsBoolean()); break;
        case 43: component->SetDisplayName(m_tokens.Value()); break;
        default: break;
        }
    }
    // Bound once its id is known: the questionnaire lists a component by its id.
    m_questionnaire.SetCellComponent(sheet, cell, component.release());
}
