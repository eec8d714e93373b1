#pragma once
// The sheet tabs' look: slanted tabs filled with a vertical two-colour
// gradient, a caption whose colour follows the brightness of the tab colour,
// and lighter tabs under the mouse. It is a widget style over the
// application's style that draws only the tabs of a QTabBar; a tab's own
// colour is its tab data (a QColor; none: the default colour).
//
// The rules are plain functions so that the tab bar of the sheet view and the
// tests read the same numbers the style paints with.

#include <QColor>
#include <QMargins>
#include <QPolygon>
#include <QProxyStyle>
#include <QSize>
#include <QString>
#include <QTabBar>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMouseEvent;
class QStyleOptionTab;

// A tab's colour: its own, or when it has none (invalid) the button face when
// the bar shows its parent's background, else the parent's colour. A hot tab
// that is not the selected one is lighter.
QColor TabColor(const QColor& own, bool parentBackground, const QColor& buttonFace, const QColor& parentColor,
                bool selected, bool hot);
// Button face becomes silver; any other colour is mixed with white.
QColor HotTabColor(const QColor& color, const QColor& buttonFace);
// The body's top and bottom colours, exchanged for tabs drawn upside down.
std::pair<QColor, QColor> TabGradientColors(bool selected, bool hot, const QColor& tabColor, bool upsideDown);
// One colour per line of a body `height` lines high; all the first colour when
// the two are equal or are white over button face.
std::vector<QColor> TabBodyLines(const QColor& first, const QColor& second, int height, const QColor& buttonFace);
// Black on the selected tab; elsewhere black on a bright colour, white on a dark one.
QColor TabCaptionColor(bool selected, const QColor& tabColor);
// The content margins of a tab: before and after along the bar in left/right.
QMargins TabContentMargins(bool vertical, bool slantedBefore, bool slantedAfter, int baseMargin, int slantWidth,
                           bool slantKindSlanted);
// The outline of a tab drawn in `r`: the side it hangs from spans the
// rectangle, the slants narrow it by `slant` towards its tip, where the
// neighbours' rectangles reach (the bar lays them out overlapping by TabSpacing).
QPolygon TabOutline(const QRect& r, QTabBar::Shape shape, int slant);
// Whether the pixel at `pixel` is filled by the tab of `outline`.
bool TabOutlineHolds(const QPolygon& outline, const QPoint& pixel);
// The room between neighbouring tabs: for horizontal tabs the width along
// the bar, the height across it between rows (rotated for vertical ones).
// Negative values overlap.
QSize TabSpacing(bool vertical, int slantedSides, int slantWidth);

class TssTabControlPainter : public QProxyStyle {
public:
    static constexpr int StyleNumber = 1234;
    static QString StyleName() { return QStringLiteral("SpreadSheetSlanted"); }
    static constexpr int SlantWidth = 12;
    // Every tab is slanted at both its sides.
    static constexpr int SlantedSides = 2;
    static constexpr int BaseMargin = 2;

    TssTabControlPainter();

    // The whole tab: slanted body, frame, image and caption.
    void DrawTab(QPainter& painter, const QStyleOptionTab& option, const QColor& ownColor, bool parentBackground,
                 const QColor& parentColor) const;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    QColor ButtonFace() const;
    QColor FrameColor() const;
};

// A tab bar for the painter: each tab reaches over the next one's slant as
// TabSpacing says, drawn over the tab before it and under the one after it,
// the selected tab over both. QTabBar lays its tabs out side by side, each
// as wide as its caption and margins: that is a tab's step along the bar,
// and the tab is drawn over its step and the overlap past it, and a click
// goes to the tab whose outline is drawn on top where it lands, and to none
// between two slants. Under another style the tabs lie side by side.
class TssSlantedTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

    // The rectangle tab `index` is drawn in, over its neighbours'; empty for
    // a hidden tab.
    QRect TabShape(int index) const;
    // The tab whose outline is drawn on top at `pos` (-1: none).
    int TabUnder(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // How far a tab reaches over the next one along the bar.
    int Overlap() const;
    // `size` grown by what the last tab reaches past its step.
    QSize WithTheLastTabsReach(QSize size) const;
    // The step QTabBar laid out for a tab grown to the tab's whole shape.
    QRect Grown(QRect step) const;
    // `event` moved into the step of the tab drawn on top where it landed,
    // when QTabBar would take it for another tab; none when it would not.
    std::unique_ptr<QMouseEvent> OnTheTabOnTop(const QMouseEvent& event) const;
    // `event` handed to QTabBar's `handler`, moved onto the tab drawn on top.
    void Deliver(QMouseEvent& event, const std::function<void(QMouseEvent*)>& handler);

    int m_hovered = -1;
};

// The tab painters known by name and number. The start-up registers ours;
// a bar asks for a style by name.
using TTabPainterFactory = std::function<QStyle*()>;
void RegisterTabControlPainters();
void UnregisterTabControlPainters();
// None when the name is not registered. The caller owns the style.
QStyle* CreateTabControlPainter(const QString& name);
// -1 when the name is not registered.
int TabControlPainterNumber(const QString& name);
