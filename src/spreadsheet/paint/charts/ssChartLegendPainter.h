#pragma once
// The legend drawn as its last layout placed it: box, keys and texts.

class TssChartBackendGdip;
class TssLegend;

// Nothing when the legend's box is empty; the caller clips to the box.
void DrawChartLegend(TssLegend& legend, TssChartBackendGdip& backend);
