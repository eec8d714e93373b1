#pragma once
// Dialog measures follow the screen's resolution: a measure designed at 96
// pixels per inch is scaled by the screen's pixels per inch over 96.

class TScreenMetrics {
public:
    // The screen's vertical pixels per inch, read once at start-up; 96 until then.
    static int PixelsPerInch();
    // A resolution below 1 is refused (the value stays).
    static void SetPixelsPerInch(int pixelsPerInch);
};

// value × pixels per inch / 96, rounded as MulDiv rounds.
int ScaleToScreenPPI(int value);
// The dialog margins.
int ScaledPixels4();
int ScaledPixels8();
int ScaledPixels9();
