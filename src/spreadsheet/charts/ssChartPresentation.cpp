#include "spreadsheet/charts/ssChartPresentation.h"

#include "common/base/ServiceSlot.h"

namespace {

// Installed while other threads may read sheets and draw their charts.
constinit TFunctionSlot<TssChartPresentationFactory> gFactory;

} // namespace

void SetChartPresentationFactory(TssChartPresentationFactory factory)
{
    gFactory.Set(std::move(factory));
}

TssChartPresentationFactory ChartPresentationFactory()
{
    return gFactory.Get();
}
