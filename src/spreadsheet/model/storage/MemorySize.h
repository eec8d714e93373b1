#pragma once
// The building blocks of the model's memory estimates: each object counted as
// its size plus 4, rounded up to 8.

#include <QString>

#include <cstddef>

// 0 for an empty text, 12 when its storage is shared, else length x 2 + 14.
int StringMemorySize(const QString& text);
// Instance size + 4 rounded up to a multiple of 8 (0 for none).
int InstanceMemorySize(size_t instanceSize);
// n + 4 rounded up to a multiple of 8.
int BlockMemorySize(size_t bytes);
