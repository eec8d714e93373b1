// A tool bar's extension button, made under the style that defers its icon,
// draws the very icon the application's style gives.

#include "common/gui/DeferredToolBarIcons.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QImage Drawn(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

TEST(DeferredToolBarIcons, ExtensionButtonsDrawTheStylesOwnIcons)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString styleName = QApplication::style()->name();
    const QImage horizontal = Drawn(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    const QImage vertical = Drawn(QApplication::style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton));
    ASSERT_FALSE(horizontal.isNull());

    DeferToolBarExtensionIcons(*app);
    {
        QToolBar bar;
        const auto* button = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(Drawn(button->icon()), horizontal);
        bar.setOrientation(Qt::Vertical);
        EXPECT_EQ(Drawn(button->icon()), vertical);
        // Any other icon is the style's own at once.
        EXPECT_EQ(Drawn(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton)).size(), QSize(16, 16));
    }
    app->setStyle(QStyleFactory::create(styleName));
}

} // namespace
