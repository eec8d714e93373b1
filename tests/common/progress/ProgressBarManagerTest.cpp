#include "common/gui/ProgressBarAdapter.h"
#include "common/progress/ProgressBar.h"
#include "common/progress/ProgressBarManager.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Records what the manager does to its bar.
class FakeBar : public IProgressBar {
public:
    QStringList calls;
    QList<double> positions;
    bool visible = false;
    bool inUpdate = false;
    double position = 0;

    void SetVisible(bool v) override
    {
        visible = v;
        calls << (v ? "show" : "hide");
    }
    void BeginUpdate() override
    {
        inUpdate = true;
        calls << "begin";
    }
    void EndUpdate() override
    {
        inUpdate = false;
        calls << "end";
    }
    void SetShowPercentText(bool show) override { calls << (show && inUpdate ? "percent" : "percent-outside"); }
    void SetMax(double max) override { calls << (inUpdate ? "max " : "max-outside ") + QString::number(max); }
    double Position() const override { return position; }
    void SetPosition(double p) override
    {
        position = p;
        positions << p;
    }
    QObject* OperationWindow() const override { return nullptr; }
};

class ProgressBarManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetBar(&bar);
        manager.SetMessagePump([this] { ++pumps; });
    }
    FakeBar bar;
    TProgressBarManager manager;
    int pumps = 0;
};

TEST_F(ProgressBarManagerTest, NoBarDoesNothing)
{
    manager.SetBar(nullptr);
    manager.Start(3);
    manager.StepIt();
    manager.StartSubSteps(10);
    manager.SubStepIt();
    manager.WorkbookStartSubSteps(nullptr, 5);
    manager.WorkbookSubStep(nullptr);
    manager.Hide();
    EXPECT_TRUE(bar.calls.isEmpty());
    EXPECT_TRUE(bar.positions.isEmpty());
    EXPECT_EQ(pumps, 0);
}

TEST_F(ProgressBarManagerTest, StartShowsTheBarInOneUpdate)
{
    manager.Start(4);
    EXPECT_EQ(bar.calls, (QStringList{"show", "begin", "percent", "max 1000", "end"}));
    EXPECT_EQ(bar.positions, (QList<double>{0}));
    EXPECT_EQ(pumps, 1);
    manager.Hide();
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(pumps, 2);
}

TEST_F(ProgressBarManagerTest, StepsEndAtTheFullScale)
{
    manager.Start(4);
    for (int i = 0; i < 4; ++i) manager.StepIt();
    EXPECT_EQ(bar.positions, (QList<double>{0, 250, 500, 750, 1000}));
    EXPECT_EQ(ProgressPercentage(bar.position), 100);
    EXPECT_EQ(pumps, 5);
}

TEST_F(ProgressBarManagerTest, SubStepsMoveTheBarOncePerPercent)
{
    manager.Start(4);
    const int before = pumps;
    manager.StartSubSteps(1000);
    for (int i = 0; i < 1000; ++i) manager.SubStepIt();
    EXPECT_EQ(bar.positions.size(), 1 + 25);
    EXPECT_EQ(pumps - before, 25);
    // The last sub-step's percentage (25 %) was already shown.
    EXPECT_EQ(ProgressPercentage(bar.position), 25);
    // The next step starts from the step's end, whatever the sub-steps did.
    manager.StepIt();
    EXPECT_DOUBLE_EQ(bar.position, 250);
    manager.StepIt();
    EXPECT_DOUBLE_EQ(bar.position, 500);
}

TEST_F(ProgressBarManagerTest, ZeroSubStepsKeepThePreviousSettings)
{
    manager.Start(2);
    manager.StartSubSteps(10);   // 50 per sub-step from 0
    manager.SubStepIt();
    manager.SubStepIt();
    EXPECT_DOUBLE_EQ(bar.position, 100);
    manager.StartSubSteps(0);
    manager.WorkbookSubStep(nullptr);
    EXPECT_DOUBLE_EQ(bar.position, 150);
    manager.WorkbookStartSubSteps(nullptr, 5);   // 100 per sub-step from 150
    manager.SubStepIt();
    EXPECT_DOUBLE_EQ(bar.position, 250);
}

TEST_F(ProgressBarManagerTest, StartWithNoStepsRunsAsOneStep)
{
    manager.Start(0);
    manager.StartSubSteps(4);
    manager.SubStepIt();
    EXPECT_DOUBLE_EQ(bar.position, 250);
    manager.StepIt();
    EXPECT_DOUBLE_EQ(bar.position, 1000);
}

TEST(ProgressPercentageTest, RoundsHalvesToEvenAndCapsAt100)
{
    const std::pair<double, int> cases[] = {{0, 0},    {4.9, 0},   {5, 0},     {5.1, 1},  {15, 2},
                                            {25, 2},   {35, 4},    {333.3, 33}, {995, 100}, {985, 98},
                                            {1000, 100}, {1200, 100}};
    for (const auto& [position, percent] : cases) EXPECT_EQ(ProgressPercentage(position), percent) << position;
}

// The operation runs from the event loop, as a menu command would; a close
// request that arrives while it processes pending events is refused.
TEST(ProgressBarWindowTest, PendingEventsCannotCloseTheRunningWindow)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    auto* progress = new QProgressBar;
    layout->addWidget(progress);
    window->show();
    QPointer<QWidget> alive(window);

    TProgressBarAdapter adapter(progress);
    TProgressBarManager manager;
    manager.SetBar(&adapter);
    bool stillVisible = false;
    QString shown;
    // A timer object (a timer event, as user input would be), not a posted
    // call: events posted during a posted call wait for the next round.
    QTimer timer;
    QEventLoop loop;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        manager.Start(3);
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
        manager.StepIt();   // processes the close request
        stillVisible = alive && alive->isVisible();
        shown = progress->text();
        manager.StepIt();
        manager.Hide();
        loop.quit();
    });
    timer.start(0);
    // A loop of our own: quitting the application would close every window.
    loop.exec();
    EXPECT_TRUE(stillVisible);
    EXPECT_EQ(shown, QStringLiteral("33%"));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(alive->isVisible());
    // Outside the operation the window closes as usual.
    EXPECT_TRUE(alive->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

} // namespace

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
