#pragma once
// Zoom and drawing-offset units, and the building blocks of the model's
// memory estimates (each object counted as its size plus 4, rounded up to 8).

#include <QString>

#include <cstddef>
#include <cstdint>

// a x 0.01 x b rounded to the nearest integer, halves to even; 100 on either side gives the other.
int CombineZoom(int a, int b);
// 25..400.
int ClampZoom(int zoom);
// EMU (914400 per inch) from and to pixels at `ppi` pixels per inch, truncated.
int64_t PixelsToEmu(int64_t pixels, int ppi);
int64_t EmuToPixels(int64_t emu, int ppi);

// 0 for an empty text, 12 when its storage is shared, else length x 2 + 14.
int StringMemorySize(const QString& text);
// Instance size + 4 rounded up to a multiple of 8 (0 for none).
int InstanceMemorySize(size_t instanceSize);
// n + 4 rounded up to a multiple of 8.
int BlockMemorySize(size_t bytes);
