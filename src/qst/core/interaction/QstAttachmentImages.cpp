// What an attachment cell shows: in design mode its button alone; in answer
// mode the main and save buttons at the top right, and the stored picture or
// the file's name in the cell's own font (with its type's icon above it), all
// within the cell, on screen as in print.

#include "qst/core/document/QstWorkbook.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

constexpr TLanguageStrings EmptyAttachment{u"(vide)", u"(empty)"};
// The width of the desktop's small file icons.
constexpr int FileIconSize = 16;
// Below this side an icon is a dot, not a picture.
constexpr int MinFileIconSide = 4;

struct TAttachmentView {
    TQstSheet* Sheet = nullptr;
    TssQstCellInfo* Info = nullptr;
    const TQstComponentAttachment* Component = nullptr;
    QString Name;
    const QImage* Picture = nullptr;
};

TAttachmentView ViewOf(TssSheet* sheet, int col, int row)
{
    TAttachmentView view;
    view.Sheet = QstSheetOf(sheet);
    view.Info = view.Sheet ? view.Sheet->GetCellInfo(col, row) : nullptr;
    view.Component = view.Info ? dynamic_cast<const TQstComponentAttachment*>(view.Info->Component()) : nullptr;
    if (!view.Component)
        return view;
    if (const TssValue* value = sheet->GetValue(col, row); value && value->IsString())
        view.Name = value->GetText();
    if (view.Component->DrawImageInsteadOfIcon && !view.Name.isEmpty())
        if (const QImage* picture = view.Info->GetPicture(view.Name); picture && picture->width() > 0 && picture->height() > 0)
            view.Picture = picture;
    return view;
}

TRect Centred(const TRect& cell, int width, int height)
{
    const int left = cell.Left + (RectWidth(cell) - width) / 2;
    const int top = cell.Top + (RectHeight(cell) - height) / 2;
    return TRect{left, top, left + width, top + height};
}

TRect Clipped(const TRect& r, const TRect& cell)
{
    TRect out{std::max(r.Left, cell.Left), std::max(r.Top, cell.Top), std::min(r.Right, cell.Right),
              std::min(r.Bottom, cell.Bottom)};
    if (out.Right <= out.Left || out.Bottom <= out.Top)
        return TRect{};
    return out;
}

bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The picture's rectangle: natural size (picture size x zoom) centred when it
// fits and is not stretched; else scaled in proportion and centred, the whole
// cell, or the natural size at the top-left corner.
TRect PictureRect(const TAttachmentView& view, double zoom, const TRect& cell)
{
    const int width = int(std::lround(view.Picture->width() * zoom));
    const int height = int(std::lround(view.Picture->height() * zoom));
    const bool fits = width <= RectWidth(cell) && height <= RectHeight(cell);
    if (!view.Component->Stretch && fits)
        return Centred(cell, width, height);
    if (view.Component->KeepImageProportion) {
        const double ratio = std::min(double(RectWidth(cell)) / view.Picture->width(),
                                      double(RectHeight(cell)) / view.Picture->height());
        return Centred(cell, int(std::lround(view.Picture->width() * ratio)),
                       int(std::lround(view.Picture->height() * ratio)));
    }
    if (view.Component->Stretch)
        return cell;
    return TRect{cell.Left, cell.Top, cell.Left + width, cell.Top + height};
}

// Documents of format 6 and later place a picture smaller than its cell by
// the cell's explicit alignment (left, right, top or bottom).
void AlignPicture(TRect& picture, const TssCellStyleRec& style, const TRect& cell)
{
    if (RectWidth(picture) < RectWidth(cell)) {
        if (style.HorzAlign == haLeft)
            OffsetRectBy(picture, cell.Left - picture.Left, 0);
        else if (style.HorzAlign == haRight)
            OffsetRectBy(picture, cell.Right - picture.Right, 0);
    }
    if (RectHeight(picture) < RectHeight(cell)) {
        if (style.VertAlign == vaTop)
            OffsetRectBy(picture, 0, cell.Top - picture.Top);
        else if (style.VertAlign == vaBottom)
            OffsetRectBy(picture, 0, cell.Bottom - picture.Bottom);
    }
}

// The file's icon above its name: the icon centred in the cell and the name
// moved down under it. A row too low for both (a row of one line of text)
// keeps the name whole: the name takes the height of its ink (`inkHeight`)
// and no more, the icon what the row leaves above it, and the two are
// centred together; too little room for an icon shows the name alone.
void PlaceFileIcon(const TRect& cell, int side, int inkHeight, TRect& name, TRect& icon)
{
    icon = Centred(cell, side - 1, side - 1);
    TRect under = name;
    OffsetRectBy(under, 0, (RectHeight(name) + side) / 2 + 1);
    if (under.Bottom <= cell.Bottom && icon.Top >= cell.Top) {
        name = under;
        return;
    }
    const int textHeight = std::min(RectHeight(name), inkHeight);
    const int room = std::min(side, RectHeight(cell) - textHeight - 1);
    if (room < MinFileIconSide + 1) {
        icon = TRect{};
        return;
    }
    const int top = cell.Top + (RectHeight(cell) - (room + textHeight)) / 2;
    const int left = cell.Left + (RectWidth(cell) - (room - 1)) / 2;
    icon = TRect{left, top, left + room - 1, top + room - 1};
    name.Top = top + room;
    name.Bottom = name.Top + textHeight;
}

} // namespace

// Where an attachment cell's parts go, the name measured in `font`.
std::vector<TRect> TQstWorkbookHost::AttachmentLayout(TssSheet* sheet, double zoom, const TRect& cell, int row, int col,
                                                      const QFont& font) const
{
    const TAttachmentView view = ViewOf(sheet, col, row);
    if (!view.Component)
        return {};
    const int s = int(std::lround(18 * zoom));
    if (m_questionnaire.Mode() != TQuestionnaire::Answer)
        return {Clipped(Centred(cell, s, s), cell)};
    TRect first{cell.Right - s - 2, cell.Top + 2, cell.Right - s - 2 + s - 1, cell.Top + 2 + s - 1};
    TRect second{};
    if (AttachmentSaveIcon(*view.Component) != qaiNone) {
        second = first;
        OffsetRectBy(second, -(s + 2), 0);
    }
    if (view.Component->NoSaveIcon)
        (view.Component->ReadOnly ? first : second) = TRect{};
    TRect content;
    TRect icon{};
    if (view.Picture) {
        content = PictureRect(view, zoom, cell);
        if (m_questionnaire.Properties().FormatVersion > 5)
            AlignPicture(content, *TssCell(sheet, col, row).GetStyleRec(), cell);
    } else {
        const QFontMetrics metrics(font);
        const QString text = view.Name.isEmpty() ? LangText(EmptyAttachment) : view.Name;
        content = Centred(cell, metrics.horizontalAdvance(text), metrics.height());
        if (!view.Name.isEmpty())
            PlaceFileIcon(cell, int(std::lround(FileIconSize * zoom)), metrics.tightBoundingRect(text).height(), content,
                          icon);
    }
    std::vector<TRect> images{Clipped(first, cell), Clipped(second, cell), Clipped(content, cell)};
    if (!view.Name.isEmpty() && !view.Picture)
        images.push_back(Clipped(icon, cell));
    return images;
}

std::vector<TRect> TQstWorkbookHost::CellImages(TssSheet* sheet, const TssPoint& cell, double zoom, const TRect& rect,
                                                const QFont& font)
{
    return AttachmentLayout(sheet, zoom, rect, cell.GetRow(), cell.GetCol(), font);
}

namespace {

// How a cell's parts are drawn: on screen the buttons (the first on the
// button face) and, in answer mode, the content; printed, the button in
// design mode and the content in answer mode.
struct TAttachmentPaint {
    QPainter* Painter = nullptr;
    bool Answer = false;
    bool Buttons = true;
    bool Content = true;
    // Buttons drawn at their size (zoom 100) or stretched into their rectangles.
    bool Stretched = false;
    QFont Font;
    std::optional<QColor> TextColor;
};

QRect ToQt(const TRect& r) { return QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)); }

void PaintAttachment(const TAttachmentView& view, const std::vector<TRect>& images, const TAttachmentPaint& paint)
{
    QPainter& painter = *paint.Painter;
    const auto button = [&](const TRect& r, int iconId) {
        const QImage* image = AttachmentBitmap(iconId);
        if (IsEmptyRect(r) || !image)
            return;
        if (paint.Stretched)
            painter.drawImage(ToQt(r), *image);
        else
            painter.drawImage(QPoint(r.Left, r.Top), *image);
    };
    const bool content = paint.Answer && paint.Content && images.size() > 2;
    if (paint.Buttons && !IsEmptyRect(images[0]))
        painter.fillRect(ToQt(images[0]), QColor(240, 240, 240));
    if (content && view.Picture && !IsEmptyRect(images[2]))
        painter.drawImage(ToQt(images[2]), *view.Picture);
    if (paint.Buttons) {
        button(images[0], AttachmentMainIcon(*view.Component, paint.Answer));
        if (paint.Answer && images.size() > 1)
            button(images[1], AttachmentSaveIcon(*view.Component));
    }
    if (!content || view.Picture)
        return;
    painter.save();
    painter.setFont(paint.Font);
    if (paint.TextColor)
        painter.setPen(*paint.TextColor);
    painter.drawText(ToQt(images[2]), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     view.Name.isEmpty() ? LangText(EmptyAttachment) : view.Name);
    painter.restore();
    if (images.size() > 3 && !IsEmptyRect(images[3]))
        painter.drawImage(ToQt(images[3]),
                          AttachmentFileIcon(view.Name, std::max(RectWidth(images[3]), RectHeight(images[3]))));
}

} // namespace

void TQstWorkbookHost::DrawCellImages(TssSheet* sheet, const TssPoint& cell, TssCanvasWrapper& canvas,
                                      const TssTextParameters& params, const std::vector<TRect>& images, const TRect&)
{
    const TAttachmentView view = ViewOf(sheet, cell.GetCol(), cell.GetRow());
    if (!view.Component || !canvas.Painter() || images.empty())
        return;
    TAttachmentPaint paint;
    paint.Painter = canvas.Painter();
    paint.Answer = m_questionnaire.Mode() == TQuestionnaire::Answer;
    paint.Stretched = sheet->GetZoom() != 100;
    // The cell's own font, which the layout measured with.
    paint.Font = params.Font;
    if (params.TextColor >= 0)
        paint.TextColor = QColor::fromRgb(QRgb(params.TextColor & 0xFF) << 16 | (params.TextColor & 0xFF00)
                                          | ((params.TextColor >> 16) & 0xFF));
    PaintAttachment(view, images, paint);
}

bool TQstWorkbookHost::PrintImages(TssSheet* sheet, QPainter& painter, const TRect& cell, const QFont& font,
                                   const QColor& textColor, int row, int col) const
{
    const TAttachmentView view = ViewOf(sheet, col, row);
    if (!view.Component)
        return false;
    const std::vector<TRect> images = AttachmentLayout(sheet, 1.0, cell, row, col, font);
    if (images.empty())
        return false;
    TAttachmentPaint paint;
    paint.Painter = &painter;
    paint.Answer = m_questionnaire.Mode() == TQuestionnaire::Answer;
    paint.Buttons = !paint.Answer;
    paint.Font = font;
    paint.TextColor = textColor;
    PaintAttachment(view, images, paint);
    return true;
}
