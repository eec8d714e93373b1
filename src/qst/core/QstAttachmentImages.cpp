// What an attachment cell shows: in design mode its button alone; in answer
// mode the main and save buttons at the top right, and the stored picture or
// the file's name (with an icon above it), all within the cell.

#include "qst/core/QstWorkbook.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/QstAttachment.h"
#include "qst/core/QstCellInfo.h"
#include "qst/core/QstComponents.h"
#include "qst/core/QstSheet.h"
#include "qst/core/Questionnaire.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr TLanguageStrings EmptyAttachment{u"(vide)", u"(empty)"};
// The width of the desktop's small file icons.
constexpr int FileIconSize = 16;

// The pointers are borrowed and valid only while the sheet and its cell info stand. A null
// Component means the cell holds no attachment, and then Name and Picture are not filled in
// either.
struct TAttachmentView {
    TQstSheet* Sheet = nullptr;
    TssQstCellInfo* Info = nullptr;
    const TQstComponentAttachment* Component = nullptr;
    QString Name;
    const QImage* Picture = nullptr;
};

// Each step depends on the one before: a sheet of another class, a cell without info or a
// component of another kind ends the chain with a null Component, so callers need to test that
// field only.
TAttachmentView ViewOf(TssSheet* sheet, int col, int row)
{
    TAttachmentView view;
    view.Sheet = dynamic_cast<TQstSheet*>(sheet);
    view.Info = view.Sheet ? view.Sheet->GetCellInfo(col, row) : nullptr;
    view.Component = view.Info ? dynamic_cast<const TQstComponentAttachment*>(view.Info->Component()) : nullptr;
    if (!view.Component)
        return view;
    if (const TssValue* value = sheet->GetValue(col, row); value && value->IsString())
        view.Name = value->GetText();
    // A picture without width or height counts as absent, because the proportional layout divides
    // by both. The cell then shows the file's name and icon instead.
    if (view.Component->DrawImageInsteadOfIcon && !view.Name.isEmpty())
        if (const QImage* picture = view.Info->GetPicture(view.Name); picture && picture->width() > 0 && picture->height() > 0)
            view.Picture = picture;
    return view;
}

// A size larger than the cell gives a negative margin and spills over both sides: 50 wide in a
// cell of 20 starts 15 before its left edge. The callers therefore clip the result.
TRect Centred(const TRect& cell, int width, int height)
{
    const int left = cell.Left + (RectWidth(cell) - width) / 2;
    const int top = cell.Top + (RectHeight(cell) - height) / 2;
    return TRect{left, top, left + width, top + height};
}

// The part of `r` inside the cell. Without any overlap the result is the default rectangle rather
// than an inverted one, so that it still holds its place in the list.
TRect Clipped(const TRect& r, const TRect& cell)
{
    TRect out{std::max(r.Left, cell.Left), std::max(r.Top, cell.Top), std::min(r.Right, cell.Right),
              std::min(r.Bottom, cell.Bottom)};
    if (out.Right <= out.Left || out.Bottom <= out.Top)
        return TRect{};
    return out;
}

bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Layout and drawing both take their font from here, so the measured width matches the painted
// text. Qt accepts only pixel sizes above zero, hence the minimum of 1; at zoom 1.5 the size is
// 16.5, rounded to 17.
QFont NameFont(double zoom)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(11 * zoom))));
    return font;
}

} // namespace

// The position in `images` is the contract with OnDrawImages: 0 main button, 1 save button, 2
// picture or name, 3 file icon. An absent button leaves an empty rectangle, so the later positions
// never shift. In design mode the list has the single centred button, and for a cell that is no
// attachment it stays untouched.
void TQstWorkbookHost::OnGetImages(TssSheet* sheet, double zoom, std::vector<TRect>& images, const TRect& cell, int row,
                                   int col)
{
    const TAttachmentView view = ViewOf(sheet, col, row);
    if (!view.Component)
        return;
    images.clear();
    const int s = int(std::lround(18 * zoom));
    if (m_questionnaire.Mode() != TQuestionnaire::Answer) {
        images.push_back(Clipped(Centred(cell, s, s), cell));
        return;
    }
    // With zoom 1, a cell whose right edge is 100 and top is 0 gets a main button from 80 to 97
    // across and from 2 to 19 down.
    TRect first{cell.Right - s - 2, cell.Top + 2, cell.Right - s - 2 + s - 1, cell.Top + 2 + s - 1};
    TRect second{};
    if (AttachmentSaveIcon(*view.Component) != qaiNone) {
        // The save button takes the main button's rectangle moved left by its size and a gap of 2:
        // in the same example from 80 to 60.
        second = first;
        OffsetRectBy(second, -(s + 2), 0);
    }
    // NoSaveIcon empties one place only: the main one for a read-only attachment, the second one
    // otherwise.
    if (view.Component->NoSaveIcon)
        (view.Component->ReadOnly ? first : second) = TRect{};
    TRect content;
    TRect icon{};
    if (view.Picture) {
        const int width = int(std::lround(view.Picture->width() * zoom));
        const int height = int(std::lround(view.Picture->height() * zoom));
        const bool fits = width <= RectWidth(cell) && height <= RectHeight(cell);
        if (!view.Component->Stretch && fits) {
            content = Centred(cell, width, height);
        } else if (view.Component->KeepImageProportion) {
            // The smaller ratio keeps both sides within the cell: a 200 x 100 picture in a 100 x
            // 80 cell has ratios 0.5 and 0.8, and becomes 100 x 50. The picture's unzoomed size is
            // used, as the ratio replaces the zoom. With Stretch set, a small picture is enlarged
            // too.
            const double ratio = std::min(double(RectWidth(cell)) / view.Picture->width(),
                                          double(RectHeight(cell)) / view.Picture->height());
            content = Centred(cell, int(std::lround(view.Picture->width() * ratio)),
                              int(std::lround(view.Picture->height() * ratio)));
        } else if (view.Component->Stretch) {
            content = cell;
        } else {
            content = TRect{cell.Left, cell.Top, cell.Left + width, cell.Top + height};
        }
    } else {
        const QFontMetrics metrics(NameFont(zoom));
        const QString text = view.Name.isEmpty() ? LangText(EmptyAttachment) : view.Name;
        content = Centred(cell, metrics.horizontalAdvance(text), metrics.height());
        if (!view.Name.isEmpty()) {
            // The icon takes the centre and the name moves below it. In a cell 100 high with a
            // text line of 14 at zoom 1, the icon spans 42 to 57 and the name moves down 16, from
            // 43 to 59.
            const int i = int(std::lround(FileIconSize * zoom));
            icon = Centred(cell, i - 1, i - 1);
            OffsetRectBy(content, 0, (RectHeight(content) + i) / 2 + 1);
        }
    }
    images = {Clipped(first, cell), Clipped(second, cell), Clipped(content, cell)};
    if (!view.Name.isEmpty() && !view.Picture)
        images.push_back(Clipped(icon, cell));
}

// Paints into the rectangles OnGetImages laid out, without computing them again. The size checks
// matter because a design mode list has one entry and the icon's entry is optional.
void TQstWorkbookHost::OnDrawImages(TssSheet* sheet, TssCanvasWrapper& canvas, const TssTextParameters& params,
                                    const std::vector<TRect>& images, const TRect&, int row, int col)
{
    const TAttachmentView view = ViewOf(sheet, col, row);
    QPainter* painter = canvas.Painter();
    if (!view.Component || !painter || images.empty())
        return;
    const auto toQt = [](const TRect& r) { return QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)); };
    const bool answer = m_questionnaire.Mode() == TQuestionnaire::Answer;
    const bool zoomed = sheet->GetZoom() != 100;
    const auto button = [&](const TRect& r, int iconId) {
        const QImage* image = AttachmentBitmap(iconId);
        if (IsEmptyRect(r) || !image)
            return;
        // At 100 % the bitmap is painted at its own size, unscaled; at any other zoom it is scaled
        // to the rectangle.
        if (zoomed)
            painter->drawImage(toQt(r), *image);
        else
            painter->drawImage(QPoint(r.Left, r.Top), *image);
    };
    if (!IsEmptyRect(images[0]))
        painter->fillRect(toQt(images[0]), QColor(240, 240, 240));
    // Painted before the buttons, which lie over the picture's top right corner and would
    // otherwise be covered.
    if (view.Picture && answer && images.size() > 2 && !IsEmptyRect(images[2]))
        painter->drawImage(toQt(images[2]), *view.Picture);
    button(images[0], AttachmentMainIcon(*view.Component, answer));
    if (!answer || images.size() < 3)
        return;
    button(images[1], AttachmentSaveIcon(*view.Component));
    if (!view.Picture) {
        // Font and pen are changed for the name only; the restore below gives the canvas back its
        // own.
        painter->save();
        // The font the layout measured with.
        painter->setFont(NameFont(sheet->GetZoom() / 100.0));
        // TextColor has red in its low byte, while QRgb has it in the high one, so the two outer
        // bytes change places: 0xC08040 becomes 0x4080C0. A negative value keeps the painter's
        // current pen.
        if (params.TextColor >= 0)
            painter->setPen(QColor::fromRgb(QRgb(params.TextColor & 0xFF) << 16 | (params.TextColor & 0xFF00)
                                            | ((params.TextColor >> 16) & 0xFF)));
        painter->drawText(toQt(images[2]), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          view.Name.isEmpty() ? LangText(EmptyAttachment) : view.Name);
        painter->restore();
        if (images.size() > 3 && !IsEmptyRect(images[3])) {
            painter->fillRect(toQt(images[3]), Qt::white);
            if (const QImage* file = AttachmentBitmap(qaiClipDown))
                painter->drawImage(toQt(images[3]), *file);
        }
    }
}
