#include "spreadsheet/model/storage/ssPointStorage.h"

#include <algorithm>
#include <atomic>

void TssPointStorage::ThrowLocked()
{
    throw Exception(QStringLiteral("THashPointMap.SetItem: Storage locked for iteration"));
}

namespace {

// An extent stays known while its highest column (row) keeps an entry; the
// next lower one would take a scan to find, which waits until it is asked for.
void LowerExtent(int at, int max, int& count, bool& valid)
{
    if (valid && at == max && --count == 0)
        valid = false;
}

} // namespace

void TssPointStorage::NoteStored(int col, int row)
{
    // Counted before the entry is made: a count may be one too high after a
    // failed insertion (a walk then looks the column up), never too low.
    if (m_countsColumns) {
        if (size_t(col) >= m_columnCounts.size())
            m_columnCounts.resize(size_t(col) + 1, 0);
        ++m_columnCounts[size_t(col)];
    }
    m_colBound = std::max(m_colBound, col);
    m_rowBound = std::max(m_rowBound, row);
    if (size_t(col) >= m_columnRowBounds.size())
        m_columnRowBounds.resize(size_t(col) + 1, -1);
    m_columnRowBounds[size_t(col)] = std::max(m_columnRowBounds[size_t(col)], row);
    if (m_colValid)
        RaiseExtent(col, m_maxCol, m_maxColCount);
    if (m_rowValid)
        RaiseExtent(row, m_maxRow, m_maxRowCount);
}

void TssPointStorage::NoteRemoved(int col, int row)
{
    if (m_countsColumns && size_t(col) < m_columnCounts.size() && m_columnCounts[size_t(col)] != 0)
        --m_columnCounts[size_t(col)];
    LowerExtent(col, m_maxCol, m_maxColCount, m_colValid);
    LowerExtent(row, m_maxRow, m_maxRowCount, m_rowValid);
}

void TssPointStorage::Rescan()
{
    int maxCol = 0;
    int colCount = 0;
    int maxRow = 0;
    int rowCount = 0;
    ScanExtent(maxCol, colCount, maxRow, rowCount);
    m_maxCol = maxCol;
    m_maxColCount = colCount;
    m_maxRow = maxRow;
    m_maxRowCount = rowCount;
    m_colValid = true;
    m_rowValid = true;
    m_colBound = maxCol;
    m_rowBound = maxRow;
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

uint64_t TssPointStorage::NewIdentity()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TssPointStorage::Clear(int level)
{
    if (IsLocked())
        throw Exception(ClassName() + QStringLiteral(".Clear: Storage locked from iteration"));
    ResetMap(level == 0 ? GetGrowthLevel() : level);
    m_identity = NewIdentity();
    m_columnCounts.clear();
    m_maxCol = m_maxRow = m_maxColCount = m_maxRowCount = 0;
    m_colBound = m_rowBound = 0;
    m_columnRowBounds.clear();
    m_colValid = true;
    m_rowValid = true;
}
