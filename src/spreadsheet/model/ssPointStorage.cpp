/*
 * Keeps the cached extent of a store in step with its changes. Storing can only raise a maximum,
 * removing can only make it stale, and the getters rescan when they meet a stale one.
 */
#include "spreadsheet/model/ssPointStorage.h"

#include <algorithm>

void TssPointStorage::CheckNotLocked() const
{
    if (IsLocked())
        throw Exception(QStringLiteral("THashPointMap.SetItem: Storage locked for iteration"));
}

void TssPointStorage::NoteStored(int col, int row)
{
    // A stale maximum is left alone, as the next rescan recomputes it anyway.
    if (m_colValid)
        m_maxCol = std::max(m_maxCol, col);
    if (m_rowValid)
        m_maxRow = std::max(m_maxRow, row);
}

void TssPointStorage::NoteRemoved(int col, int row)
{
    // With a maximum of 5, removing in column 3 changes nothing; removing in column 5 leaves open
    // whether another entry remains there.
    if (col >= m_maxCol)
        m_colValid = false;
    if (row >= m_maxRow)
        m_rowValid = false;
}

void TssPointStorage::Rescan()
{
    int maxCol = 0;
    int maxRow = 0;
    // Scans into locals, so if the scan throws because the store is being iterated, the cached
    // state stays as it was.
    ScanExtent(maxCol, maxRow);
    m_maxCol = maxCol;
    m_maxRow = maxRow;
    m_colValid = true;
    m_rowValid = true;
}

int TssPointStorage::GetMaxCol()
{
    if (!m_colValid)
        Rescan();
    return m_maxCol;
}

int TssPointStorage::GetMaxRow()
{
    if (!m_rowValid)
        Rescan();
    return m_maxRow;
}

void TssPointStorage::Clear(int level)
{
    if (IsLocked())
        throw Exception(ClassName() + QStringLiteral(".Clear: Storage locked from iteration"));
    ResetMap(level == 0 ? GetGrowthLevel() : level);
    m_maxCol = 0;
    m_maxRow = 0;
    m_colValid = true;
    m_rowValid = true;
}
