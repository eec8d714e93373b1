/*
 * Puts a proxy style over the application's style that delays loading the two tool bar extension
 * icons. For those two, standardIcon returns a QIcon around an engine that holds only the style,
 * the icon's number and the direction. The engine's drawing and measuring methods go through
 * Icon(), which asks the base style once and keeps the answer. Other icons pass straight through.
 */
#include "common/gui/DeferredToolBarIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The icon `which` of `style`, made when first needed, in the layout
// direction the button had when it asked.
class TDeferredIconEngine final : public QIconEngine {
public:
    TDeferredIconEngine(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_style(style), m_which(which), m_direction(direction)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    // Asked when the icon is set: answered without reading it.
    bool isNull() override { return m_loaded ? m_icon.isNull() : false; }
    // A copy made before the load has its own flag and loads for itself; a later copy carries the
    // icon along.
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }

private:
    const QIcon& Icon()
    {
        if (!m_loaded) {
            // Set before asking, so a style that is gone or has no icon is asked once; from then
            // on isNull reports the real state.
            m_loaded = true;
            if (m_style) {
                QStyleOption option;
                option.direction = m_direction;
                m_icon = m_style->standardIcon(m_which, &option, nullptr);
            }
        }
        return m_icon;
    }

    // Becomes null when the style is destroyed, as an icon can outlive it; Icon() then stays
    // empty.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    bool m_loaded = false;
    QIcon m_icon;
};

class TDeferredToolBarIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        // The engine must get the base style: given this proxy, it would receive another deferred
        // icon each time it asked. QIcon owns the engine.
        return QIcon(new TDeferredIconEngine(baseStyle(), which, direction));
    }
};

} // namespace

void DeferToolBarExtensionIcons(QApplication& app)
{
    // A fresh instance of the same style, because setStyle deletes the application's current one.
    // The proxy takes ownership of it; when the name yields no style, the application keeps what
    // it has.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    app.setStyle(new TDeferredToolBarIconStyle(base));
}
