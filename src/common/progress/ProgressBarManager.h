#pragma once
// Drives one progress bar through a long operation on the GUI thread: a number
// of steps, each optionally split into sub-steps that move the bar within the
// step's share. After each visible change pending events are processed so the
// bar repaints; sub-steps touch the bar only when the shown percentage
// changes, so a long run repaints about a hundred times.

#include <functional>

class IProgressBar;
class QObject;

class TProgressBarManager {
public:
    TProgressBarManager() = default;
    TProgressBarManager(const TProgressBarManager&) = delete;
    TProgressBarManager& operator=(const TProgressBarManager&) = delete;

    // The bar is not owned; none makes every operation do nothing.
    void SetBar(IProgressBar* bar) { m_bar = bar; }
    IProgressBar* Bar() const { return m_bar; }

    // Runs instead of processing the application's pending events (tests).
    void SetMessagePump(std::function<void()> pump) { m_pump = std::move(pump); }

    void Start(int steps);
    void StepIt();
    void StartSubSteps(int count);
    void SubStepIt();
    void Hide();

    // The workbook's progress events.
    void WorkbookStartSubSteps(QObject* sender, int count);
    void WorkbookSubStep(QObject* sender);

private:
    void ProcessMessages();

    IProgressBar* m_bar = nullptr;
    std::function<void()> m_pump;
    int m_stepsDone = 0;
    int m_subStepsDone = 0;
    double m_stepSize = 0;
    double m_subStepSize = 0;
    double m_stepBase = 0;
};
