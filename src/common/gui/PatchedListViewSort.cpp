/*
 * Prepares and compares the sort keys of list rows. MakeListSortKey parses a text once for its
 * column's kind, and CompareListSortKeys then works on the stored results, so both must be given
 * the same kind.
 */
#include "common/gui/PatchedListViewSort.h"

#include "common/text/Collation.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/NumberText.h"

const TColumnSortInfo* TColumnSortInfoList::Find(int column) const
{
    if (column < 0 || column >= Count())
        return nullptr;
    return &m_items[std::size_t(column)];
}

void TColumnSortInfoList::EnsureCount(int count, std::uint8_t defaultKind)
{
    // Only appends: existing columns keep their kind and direction, and a smaller count changes
    // nothing.
    while (Count() < count)
        m_items.push_back(TColumnSortInfo{defaultKind, 0});
}

TListSortKey MakeListSortKey(std::uint8_t kind, const QString& text, bool checked)
{
    TListSortKey key;
    key.Text = text;
    key.Checked = checked;
    // An empty text is not parsed and keeps HasValue false.
    if (text.isEmpty())
        return key;
    if (kind == lskDateTime) {
        TDateTime value = 0;
        key.HasValue = TryTextToDateTimeGlobal(text, value);
        key.Value = value;
    } else if (kind == lskNumber) {
        double value = 0;
        key.HasValue = TryTextToFloat(text, value);
        key.Value = value;
    }
    return key;
}

namespace {

int CompareValues(double left, double right)
{
    if (left < right)
        return -1;
    return left > right ? 1 : 0;
}

int CompareReadValues(const TListSortKey& left, const TListSortKey& right)
{
    const bool leftEmpty = left.Text.isEmpty();
    const bool rightEmpty = right.Text.isEmpty();
    // Empty against filled gives 1 - 0 = 1, so the empty one goes last; two empty texts give 0.
    if (leftEmpty || rightEmpty)
        return int(leftEmpty) - int(rightEmpty);
    if (left.HasValue && right.HasValue)
        return CompareValues(left.Value, right.Value);
    return CollateTexts(left.Text, right.Text, Qt::CaseSensitive);
}

} // namespace

int CompareListSortKeys(std::uint8_t kind, const TListSortKey& left, const TListSortKey& right)
{
    switch (kind) {
    case lskDateTime:
    case lskNumber:
        return CompareReadValues(left, right);
    case lskCheckState:
        // Operands are swapped to put checked rows first: checked against unchecked gives 0 - 1 =
        // -1.
        return int(right.Checked) - int(left.Checked);
    case lskText:
        return CollateTexts(left.Text, right.Text, Qt::CaseSensitive);
    default:
        // For lskNone, and a kind not listed, all rows compare equal.
        return 0;
    }
}
