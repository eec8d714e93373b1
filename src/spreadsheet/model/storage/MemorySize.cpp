/*
 * Estimates the memory taken by strings, instances and raw blocks.
 */
#include "spreadsheet/model/storage/MemorySize.h"

int StringMemorySize(const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (!text.isDetached())
        return 12;
    return int(text.size()) * 2 + 14;
}

int InstanceMemorySize(size_t instanceSize)
{
    if (instanceSize == 0)
        return 0;
    return BlockMemorySize(instanceSize);
}

// Adding 7 before the integer division rounds up: 20 bytes give 24, 21 give 32.
int BlockMemorySize(size_t bytes) { return int((bytes + 4 + 7) / 8 * 8); }
