/*
 * Draws slanted sheet tabs as a Qt proxy style, and makes a tab bar lay out, paint and hit-test
 * them as overlapping shapes. The plain functions at the top work out colours, margins and
 * outlines; DrawTab paints from them, and the bar tests clicks against the same outline, so
 * picture and mouse agree. QTabBar keeps its side-by-side steps: the bar grows a step only for
 * painting and moves a mouse event back into the step of the tab that is visibly on top. A small
 * registry hands out the style by name, and finds it only after RegisterTabControlPainters has
 * run.
 */
#include "spreadsheet/paint/ssTabControlPainter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>

#include <cmath>
#include <map>

namespace {

// Goes k of `steps` parts from first to second in whole numbers, the division truncating towards
// zero: 255 towards 240 with k 1 of 6 gives 255 - 2 = 253. `steps` must not be zero; TabBodyLines
// passes at least 1.
QColor Mixed(const QColor& first, const QColor& second, int k, int steps)
{
    auto channel = [&](int a, int b) { return a + (b - a) * k / steps; };
    return QColor(channel(first.red(), second.red()), channel(first.green(), second.green()),
                  channel(first.blue(), second.blue()));
}

bool IsVertical(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        return true;
    default:
        return false;
    }
}

// Tabs below their pages hang from the top and are drawn upside down.
bool IsUpsideDown(QTabBar::Shape shape) { return shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth; }

} // namespace

QColor HotTabColor(const QColor& color, const QColor& buttonFace)
{
    // rgb() leaves alpha out, so a button face differing only in alpha still matches.
    if (color.rgb() == buttonFace.rgb())
        return QColor(0xC0, 0xC0, 0xC0);
    // Each channel goes 40% of the way to white: 0 becomes 102, and 255 stays.
    auto light = [](int c) { return int(255 - 0.6 * (255 - c)); };
    return QColor(light(color.red()), light(color.green()), light(color.blue()));
}

QColor TabColor(const QColor& own, bool parentBackground, const QColor& buttonFace, const QColor& parentColor,
                bool selected, bool hot)
{
    QColor color = own.isValid() ? own : (parentBackground ? buttonFace : parentColor);
    // Applied after the fallback, so a tab without a colour of its own lightens too. The selected
    // tab keeps its colour under the mouse.
    if (hot && !selected)
        color = HotTabColor(color, buttonFace);
    return color;
}

std::pair<QColor, QColor> TabGradientColors(bool selected, bool hot, const QColor& tabColor, bool upsideDown)
{
    // Selection wins over the mouse: a selected tab runs from white to its colour, a hot one from
    // its colour to white. Any other tab gets the same colour twice, which TabBodyLines turns into
    // a flat fill.
    std::pair<QColor, QColor> colors = selected ? std::pair{QColor(Qt::white), tabColor}
                                                : std::pair{tabColor, hot ? QColor(Qt::white) : tabColor};
    if (upsideDown)
        std::swap(colors.first, colors.second);
    return colors;
}

std::vector<QColor> TabBodyLines(const QColor& first, const QColor& second, int height, const QColor& buttonFace)
{
    // A negative height counts as zero and gives no lines; the loop below then does not run
    // either.
    std::vector<QColor> lines(size_t(std::max(height, 0)), first);
    if (first.rgb() == second.rgb() || (first.rgb() == QColor(Qt::white).rgb() && second.rgb() == buttonFace.rgb()))
        return lines;
    // Half the height, a tie going to the even number.
    const int h = int(std::nearbyint(height / 2.0));
    for (int line = h + 1; line < height; ++line)
        lines[size_t(line)] = Mixed(first, second, line - h, h + 1);
    return lines;
}

QColor TabCaptionColor(bool selected, const QColor& tabColor)
{
    if (selected)
        return Qt::black;
    // Weighted brightness against the middle of 0 to 255. Pure red gives 76.2 and a white caption;
    // the same tab under the mouse is (255, 102, 102), gives 147.7 and turns the caption black,
    // because DrawTab passes the lightened colour.
    const double brightness = 0.299 * tabColor.red() + 0.587 * tabColor.green() + 0.114 * tabColor.blue();
    return brightness > 127.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QMargins TabContentMargins(bool vertical, bool slantedBefore, bool slantedAfter, int baseMargin, int slantWidth,
                           bool slantKindSlanted)
{
    if (vertical)
        return QMargins(10, 0, baseMargin + 13, 0);
    const int slant = slantKindSlanted ? slantWidth : 6;
    return QMargins(slantedBefore ? slant : baseMargin + 10, 0, slantedAfter ? slant : baseMargin + 10, 0);
}

// The corner order is a contract: the first two points are the side towards the page, the last two
// the narrowed tip, and DrawTab leaves the edge between points 0 and 1 open. QRect's right and
// bottom are its last pixels, hence the + 1. An upright 100 by 20 tab at the origin with slant 12
// gives (0,20), (100,20), (88,0), (12,0).
QPolygon TabOutline(const QRect& r, QTabBar::Shape shape, int slant)
{
    QPolygon outline;
    if (IsVertical(shape)) {
        const bool east = shape == QTabBar::RoundedEast || shape == QTabBar::TriangularEast;
        const int base = east ? r.left() : r.right() + 1;
        const int tip = east ? r.right() + 1 : r.left();
        outline << QPoint(base, r.top()) << QPoint(base, r.bottom() + 1) << QPoint(tip, r.bottom() + 1 - slant)
                << QPoint(tip, r.top() + slant);
    } else {
        const int base = IsUpsideDown(shape) ? r.top() : r.bottom() + 1;
        const int tip = IsUpsideDown(shape) ? r.bottom() + 1 : r.top();
        outline << QPoint(r.left(), base) << QPoint(r.right() + 1, base) << QPoint(r.right() + 1 - slant, tip)
                << QPoint(r.left() + slant, tip);
    }
    return outline;
}

// The polygon counts as closed, so the side that DrawTab leaves without a frame line still bounds
// the tab here.
bool TabOutlineHolds(const QPolygon& outline, const QPoint& pixel)
{
    // A pixel is filled when its centre lies inside the outline.
    return QPolygonF(outline).containsPoint(QPointF(pixel) + QPointF(0.5, 0.5), Qt::OddEvenFill);
}

QSize TabSpacing(bool vertical, int slantedSides, int slantWidth)
{
    // The slant is halved before it is multiplied: width 12 with two slanted sides gives -12, an
    // overlap of one whole slant. Without slants the tabs stand 1 pixel apart.
    const int along = slantedSides == 0 ? 1 : -(slantWidth / 2) * slantedSides;
    return vertical ? QSize(-3, along) : QSize(along, -3);
}

// ---------------------------------------------------------------------------

TssTabControlPainter::TssTabControlPainter() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(StyleName());
}

// Taken from the style's standard palette, so a palette set on the bar or its parent does not
// change it.
QColor TssTabControlPainter::ButtonFace() const { return standardPalette().color(QPalette::Button); }

QColor TssTabControlPainter::FrameColor() const { return standardPalette().color(QPalette::Mid); }

void TssTabControlPainter::DrawTab(QPainter& painter, const QStyleOptionTab& option, const QColor& ownColor,
                                   bool parentBackground, const QColor& parentColor) const
{
    const bool selected = option.state & State_Selected;
    const bool hot = option.state & State_MouseOver;
    const bool vertical = IsVertical(option.shape);
    const bool upsideDown = IsUpsideDown(option.shape);
    const QColor face = ButtonFace();
    const QColor tabColor = TabColor(ownColor, parentBackground, face, parentColor, selected, hot);

    const QRect r = option.rect;
    const QPolygon outline = TabOutline(r, option.shape, SlantWidth);

    painter.save();
    // Without antialiasing a pixel is either filled or not, which is what TabOutlineHolds assumes
    // when it tests a click.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath clip;
    clip.addPolygon(outline);
    clip.closeSubpath();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipPath(clip, Qt::IntersectClip);
    // Deliberately not smaller than the outline: the corners lie one past the last pixels, so a
    // 100 by 20 tab gives a body of 102 by 22. The clip cuts off the surplus.
    const QRect body = outline.boundingRect().adjusted(0, 0, 1, 1);
    auto [first, second] = TabGradientColors(selected, hot, tabColor, upsideDown);
    const std::vector<QColor> lines = TabBodyLines(first, second, body.height(), face);
    for (size_t i = 0; i < lines.size(); ++i)
        painter.fillRect(QRect(body.left(), body.top() + int(i), body.width(), 1), lines[i]);
    // The frame runs on the outline itself, whose far corners lie a pixel past the filled area, so
    // the clip would cut it there. restore() brings back the caller's clip.
    painter.setClipping(false);
    painter.setPen(FrameColor());
    painter.setBrush(Qt::NoBrush);
    // The side the tab hangs from stays open towards its page.
    painter.drawPolyline(QPolygon() << outline[1] << outline[2] << outline[3] << outline[0]);
    painter.restore();

    // Image and caption inside the margins.
    const QMargins margins = TabContentMargins(vertical, true, true, BaseMargin, SlantWidth, true);
    QRect content = r.marginsRemoved(margins);
    painter.save();
    if (!option.icon.isNull()) {
        const QSize icon = option.iconSize.isValid() ? option.iconSize : QSize(16, 16);
        const QRect iconRect(content.left(), content.top() + (content.height() - icon.height()) / 2, icon.width(),
                             icon.height());
        option.icon.paint(&painter, iconRect);
        // right() is the icon's last pixel, so 3 pixels stay free: a 16 wide icon at 12 ends at 27
        // and the caption area starts at 31.
        content.setLeft(iconRect.right() + 4);
    }
    QFont font = painter.font();
    // Only the selected tab shows the bold, italic, underline or strike-out of the painter's font.
    // This has to come before the metrics, so that the caption is shortened for the font it is
    // drawn in.
    if (!selected) {
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
    }
    painter.setFont(font);
    const QFontMetrics fm(font);
    // Margins and icon can use up more than a narrow tab has, hence the floor of zero.
    const QString caption = fm.elidedText(option.text, Qt::ElideRight, std::max(0, content.width()));
    const bool disabled = !(option.state & State_Enabled);
    // A white copy one pixel down and right under the frame-coloured caption makes it look
    // engraved.
    if (disabled) {
        painter.setPen(Qt::white);
        painter.drawText(content.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, caption);
        painter.setPen(FrameColor());
    } else {
        painter.setPen(TabCaptionColor(selected, tabColor));
    }
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, caption);
    painter.restore();
}

void TssTabControlPainter::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (element == CE_TabBarTab && tab && painter) {
        // These defaults hold when the widget is no QTabBar. An invalid own colour tells TabColor
        // to fall back, here to the button face.
        QColor own;
        bool parentBackground = true;
        QColor parentColor = ButtonFace();
        if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
            // An option without a tab index is matched to a tab by its position.
            const int index = tab->tabIndex >= 0 ? tab->tabIndex : bar->tabAt(tab->rect.center());
            const QVariant data = index >= 0 ? bar->tabData(index) : QVariant();
            if (data.canConvert<QColor>())
                own = data.value<QColor>();
            parentBackground = !bar->autoFillBackground();
            if (bar->parentWidget())
                parentColor = bar->parentWidget()->palette().color(QPalette::Window);
        }
        DrawTab(*painter, *tab, own, parentBackground, parentColor);
        return;
    }
    if ((element == CE_TabBarTabShape || element == CE_TabBarTabLabel) && tab)
        return; // drawn whole by CE_TabBarTab
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize TssTabControlPainter::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                             const QWidget* widget) const
{
    // The base style's size comes first and the margins are added along the bar: 12 + 12 = 24 to
    // the width of a horizontal tab, 10 + 15 = 25 to the height of a vertical one.
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_TabBarTab) {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        const bool vertical = tab && IsVertical(tab->shape);
        const QMargins m = TabContentMargins(vertical, true, true, BaseMargin, SlantWidth, true);
        if (vertical)
            result.rheight() += m.left() + m.right();
        else
            result.rwidth() += m.left() + m.right();
    }
    return result;
}

int TssTabControlPainter::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The steps have to abut, as TssSlantedTabBar adds the overlap itself; an overlap from the
    // base style would come on top of it.
    if (metric == PM_TabBarTabOverlap)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// ---------------------------------------------------------------------------

int TssSlantedTabBar::Overlap() const
{
    // With any other style the overlap is 0, and Grown, TabUnder and the size hints then all fall
    // back to plain QTabBar behaviour.
    if (!dynamic_cast<const TssTabControlPainter*>(style()))
        return 0;
    const bool vertical = IsVertical(shape());
    const QSize spacing = TabSpacing(vertical, TssTabControlPainter::SlantedSides, TssTabControlPainter::SlantWidth);
    return std::max(0, -(vertical ? spacing.height() : spacing.width()));
}

QRect TssSlantedTabBar::Grown(QRect step) const
{
    // Grows towards the following tab: down, or left in a right-to-left bar, otherwise right. A
    // step from 0 to 79 becomes 0 to 91, sharing 80 to 91 with the next tab, where the two slants
    // cross.
    const int overlap = Overlap();
    if (IsVertical(shape()))
        step.setBottom(step.bottom() + overlap);
    else if (isRightToLeft())
        step.setLeft(step.left() - overlap);
    else
        step.setRight(step.right() + overlap);
    return step;
}

QRect TssSlantedTabBar::TabShape(int index) const
{
    const QRect step = tabRect(index);
    // An invalid step stays as it is; growing it could turn a hidden tab into a rectangle with an
    // area.
    return step.isValid() ? Grown(step) : step;
}

int TssSlantedTabBar::TabUnder(const QPoint& pos) const
{
    if (Overlap() == 0)
        return tabAt(pos);
    // The selected tab is drawn last, over both its neighbours; every other
    // tab over the one before it. A point on no tab's outline (between two
    // slants) is on none.
    auto holds = [&](int index) {
        const QRect shape = TabShape(index);
        return shape.isValid() && shape.contains(pos) &&
               TabOutlineHolds(TabOutline(shape, this->shape(), TssTabControlPainter::SlantWidth), pos);
    };
    const int current = currentIndex();
    if (current >= 0 && holds(current))
        return current;
    // Backwards, because a later tab covers an earlier one. With steps 0 to 79 and 80 to 159 in an
    // upright bar, x = 85 near the page lies in both outlines and goes to the second tab unless
    // the first is selected; near the tip it lies in neither and gives -1.
    for (int index = count() - 1; index >= 0; --index)
        if (index != current && holds(index))
            return index;
    return -1;
}

QSize TssSlantedTabBar::WithTheLastTabsReach(QSize size) const
{
    // The last tab reaches past its step, and its outline a pixel past its shape.
    const int overlap = Overlap();
    if (count() > 0 && overlap > 0)
        (IsVertical(shape()) ? size.rheight() : size.rwidth()) += overlap + 1;
    return size;
}

QSize TssSlantedTabBar::sizeHint() const { return WithTheLastTabsReach(QTabBar::sizeHint()); }

QSize TssSlantedTabBar::minimumSizeHint() const { return WithTheLastTabsReach(QTabBar::minimumSizeHint()); }

void TssSlantedTabBar::initStyleOption(QStyleOptionTab* option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    // The style is given the whole shape to paint, while tabRect and tabAt go on working with the
    // steps.
    option->rect = Grown(option->rect);
}

// Null means the event can go on unchanged. Otherwise the copy lands in the middle of the right
// step: if the selected tab has step 0 to 79 and is clicked at x = 85, QTabBar would take the next
// tab, so the point moves to x = 39. Scene and global positions shift by the same amount and so
// stay consistent with the local one.
std::unique_ptr<QMouseEvent> TssSlantedTabBar::OnTheTabOnTop(const QMouseEvent& event) const
{
    const QPoint pos = event.position().toPoint();
    const int onTop = TabUnder(pos);
    if (onTop == tabAt(pos))
        return nullptr;
    // On no tab: a point QTabBar finds no tab at either (tabs never reach above the bar's top).
    const QPointF shift = (onTop < 0 ? QPoint(-1, -1) : tabRect(onTop).center()) - pos;
    return std::make_unique<QMouseEvent>(event.type(), event.position() + shift, event.scenePosition() + shift,
                                         event.globalPosition() + shift, event.button(), event.buttons(),
                                         event.modifiers(), event.pointingDevice());
}

void TssSlantedTabBar::Deliver(QMouseEvent& event, const std::function<void(QMouseEvent*)>& handler)
{
    const std::unique_ptr<QMouseEvent> moved = OnTheTabOnTop(event);
    if (!moved) {
        handler(&event);
        return;
    }
    handler(moved.get());
    // The handler saw only the copy, so its verdict is carried back; Qt looks at the original
    // event to decide whether to pass it on to the parent. The copy dies on return, so a handler
    // must not keep the pointer.
    event.setAccepted(moved->isAccepted());
}

void TssSlantedTabBar::mousePressEvent(QMouseEvent* event)
{
    Deliver(*event, [this](QMouseEvent* e) { QTabBar::mousePressEvent(e); });
}

void TssSlantedTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    Deliver(*event, [this](QMouseEvent* e) { QTabBar::mouseReleaseEvent(e); });
}

void TssSlantedTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    Deliver(*event, [this](QMouseEvent* e) { QTabBar::mouseDoubleClickEvent(e); });
}

bool TssSlantedTabBar::event(QEvent* event)
{
    const bool handled = QTabBar::event(event);
    // QTabBar repaints the step of the tab the mouse leaves or enters, and a
    // tab reaches into its neighbour's: the whole bar is repainted then.
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverEnter || type == QEvent::HoverMove || type == QEvent::HoverLeave) {
        // Uses tabAt and not TabUnder, because the repaints to be widened follow QTabBar's steps.
        const int hovered =
            type == QEvent::HoverLeave ? -1 : tabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        // Repaints only when the hovered step changes, not on every move of the mouse.
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
    }
    return handled;
}

// ---------------------------------------------------------------------------

namespace {
struct TRegisteredPainter {
    int Number;
    TTabPainterFactory Factory;
};
std::map<QString, TRegisteredPainter>& Registry()
{
    // Built on first use, so registering works however early it is called.
    static std::map<QString, TRegisteredPainter> registry;
    return registry;
}
} // namespace

void RegisterTabControlPainters()
{
    // Registering again replaces the entry instead of adding a second.
    Registry()[TssTabControlPainter::StyleName()] = {TssTabControlPainter::StyleNumber,
                                                     [] { return new TssTabControlPainter(); }};
}

// Harmless when nothing is registered; styles already created live on with their owners.
void UnregisterTabControlPainters() { Registry().erase(TssTabControlPainter::StyleName()); }

QStyle* CreateTabControlPainter(const QString& name)
{
    const auto it = Registry().find(name);
    // Each call makes a new style. find() is used instead of operator[], which would add an empty
    // entry for an unknown name.
    return it == Registry().end() ? nullptr : it->second.Factory();
}

int TabControlPainterNumber(const QString& name)
{
    const auto it = Registry().find(name);
    return it == Registry().end() ? -1 : it->second.Number;
}
