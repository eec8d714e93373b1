#pragma once
// A QProgressBar seen as the progress bar the progress-bar manager drives.
// The bar's fractional position is kept here (the widget holds integers) and
// the text shows the percentage as the manager counts it.

#include "common/progress/ProgressBar.h"

#include <QPointer>
#include <QProgressBar>
#include <cmath>

class TProgressBarAdapter : public IProgressBar {
public:
    explicit TProgressBarAdapter(QProgressBar* bar) : m_bar(bar) {}

    void SetVisible(bool visible) override
    {
        if (m_bar) m_bar->setVisible(visible);
    }
    void BeginUpdate() override
    {
        if (m_bar) m_bar->setUpdatesEnabled(false);
    }
    void EndUpdate() override
    {
        if (!m_bar) return;
        m_bar->setUpdatesEnabled(true);
        m_bar->update();
    }
    void SetShowPercentText(bool show) override
    {
        if (m_bar) m_bar->setTextVisible(show);
    }
    void SetMax(double max) override
    {
        if (m_bar) m_bar->setRange(0, int(std::lround(max)));
        ShowPosition();
    }
    double Position() const override { return m_position; }
    void SetPosition(double position) override
    {
        m_position = position;
        ShowPosition();
    }
    QObject* OperationWindow() const override { return m_bar ? m_bar->window() : nullptr; }

private:
    void ShowPosition()
    {
        if (!m_bar) return;
        m_bar->setValue(int(std::lround(m_position)));
        m_bar->setFormat(QString::number(ProgressPercentage(m_position)) + u'%');
    }

    QPointer<QProgressBar> m_bar;
    double m_position = 0;
};
