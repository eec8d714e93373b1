#pragma once

#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>

// A language manager and a known resolution for each test.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguages(std::make_shared<TLanguageManager>());
        TScreenMetrics::SetPixelsPerInch(96);
    }
    void TearDown() override
    {
        TScreenMetrics::SetPixelsPerInch(96);
        SetLanguages(nullptr);
    }
};

// Runs `check` on the modal widget once the event loop shows it; the check
// must close it.
inline void WhenModalShows(std::function<void(QWidget*)> check)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        check(modal);
    });
    timer->start();
}

// Pictures of windows for a person to look at, kept beside the test program.
inline void SaveScreenshot(QWidget* window, const QString& name)
{
    QApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    QPixmap picture;
    // On a real display server, take what the screen shows (translucency included).
    if (QGuiApplication::platformName() == "xcb")
        picture = window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height());
    else
        picture = window->grab();
    EXPECT_TRUE(picture.save(folder + '/' + name + ".png")) << name.toStdString();
}
