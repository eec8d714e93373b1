#pragma once
// The platform's plain point and rectangle records: four edges, no
// normalisation. What the edges mean (inclusive cells, exclusive pixels) is
// the user's to say.

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};
