/*
 * Spreads a long operation over a scale of 0 to 1000. Start fixes the share of one step, StepIt
 * moves the bar to the end of a step, and sub-steps move it inside that share from the position
 * where they began. Start must come first, because it sets the step size the others use. Pending
 * events are handled inside these calls, so other code may run before they return.
 */
#include "common/progress/ProgressBarManager.h"

#include "common/progress/MessagePump.h"
#include "common/progress/ProgressBar.h"

namespace {
constexpr double Scale = 1000.0;
}

void TProgressBarManager::ProcessMessages()
{
    if (m_pump) {
        m_pump();
        return;
    }
    ProcessPendingMessages(m_bar != nullptr ? m_bar->OperationWindow() : nullptr);
}

void TProgressBarManager::Start(int steps)
{
    if (m_bar == nullptr) return;
    m_stepsDone = 0;
    m_subStepsDone = 0;
    // An operation announcing no step still gets a sound bar: it runs as one
    // step rather than dividing by zero.
    m_stepSize = Scale / (steps < 1 ? 1 : steps);
    m_bar->SetVisible(true);
    m_bar->BeginUpdate();
    m_bar->SetShowPercentText(true);
    m_bar->SetMax(Scale);
    m_bar->EndUpdate();
    m_bar->SetPosition(0);
    ProcessMessages();
}

void TProgressBarManager::StepIt()
{
    if (m_bar == nullptr) return;
    m_subStepsDone = 0;
    ++m_stepsDone;
    // Computed from the step count, not added to the old position, so sub-steps leave no drift:
    // with 4 steps the second call gives 2 * 250 = 500.
    m_bar->SetPosition(m_stepsDone * m_stepSize);
    ProcessMessages();
}

void TProgressBarManager::StartSubSteps(int count)
{
    // A negative count is as meaningless as none.
    if (m_bar == nullptr || count <= 0) return;
    m_subStepsDone = 0;
    m_stepBase = m_bar->Position();
    m_subStepSize = m_stepSize / count;
}

void TProgressBarManager::SubStepIt()
{
    if (m_bar == nullptr) return;
    ++m_subStepsDone;
    const double x = m_subStepsDone * m_subStepSize + m_stepBase;
    // With 4 steps and 50 sub-steps from 0, each adds 5. The first gives 0.5 percent, which rounds
    // to 0, so the bar stays; the second gives 1 and moves it to 10.
    if (ProgressPercentage(x) == ProgressPercentage(m_bar->Position())) return;
    m_bar->SetPosition(x);
    ProcessMessages();
}

void TProgressBarManager::Hide()
{
    if (m_bar == nullptr) return;
    m_bar->SetVisible(false);
    ProcessMessages();
}

void TProgressBarManager::WorkbookStartSubSteps(QObject* /*sender*/, int count)
{
    StartSubSteps(count);
}

void TProgressBarManager::WorkbookSubStep(QObject* /*sender*/)
{
    SubStepIt();
}
