#pragma once
// What the progress-bar manager needs of a progress bar. The widget side
// (src/common/gui) implements it over a real bar; tests use their own.

#include <QObject>
#include <cmath>

class IProgressBar {
public:
    virtual ~IProgressBar() = default;

    virtual void SetVisible(bool visible) = 0;
    // Property changes between these two calls are applied as one update.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetShowPercentText(bool show) = 0;
    virtual void SetMax(double max) = 0;
    virtual double Position() const = 0;
    virtual void SetPosition(double position) = 0;
    // The window the long operation runs in. While pending events are
    // processed in the middle of the operation, that window refuses to close.
    // May be null.
    virtual QObject* OperationWindow() const = 0;
};

// A bar that only keeps its position, for a window that draws where an
// operation stands its own way (and for tests).
class TProgressPosition : public IProgressBar {
public:
    void SetVisible(bool) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetShowPercentText(bool) override {}
    void SetMax(double) override {}
    double Position() const override { return m_position; }
    void SetPosition(double position) override { m_position = position; }
    QObject* OperationWindow() const override { return nullptr; }

private:
    double m_position = 0;
};

// The percentage a bar on the 0..1000 scale shows for `position`: a tenth of
// it rounded to the nearest integer (halves to even), at most 100.
inline int ProgressPercentage(double position)
{
    const double percent = std::nearbyint(position / 10.0);
    return percent > 100.0 ? 100 : int(percent);
}
