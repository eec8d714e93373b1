#pragma once
// A chart state held for the length of an operation (a clone, a save) and put
// back however the operation ends.

#include "spreadsheet/charts/ssChart.h"

class TssChartStateScope {
public:
    TssChartStateScope(TssChartState& state, TssChartState during) : m_state(state), m_saved(state)
    {
        m_state = during;
    }
    ~TssChartStateScope() { m_state = m_saved; }
    TssChartStateScope(const TssChartStateScope&) = delete;
    TssChartStateScope& operator=(const TssChartStateScope&) = delete;

private:
    TssChartState& m_state;
    TssChartState m_saved;
};
