/*
 * Compares texts under a mode that is either passed in or taken from a per-thread variable, which
 * TssTextComparisonScope sets and puts back.
 */
#include "spreadsheet/model/comparison/TextComparison.h"

#include "common/text/Collation.h"

namespace {

thread_local uint8_t t_evaluationMode = ssTextComparisonDefault;

int Sign(int v) { return (v > 0) - (v < 0); }

} // namespace

uint8_t GetTextComparisonMode() { return t_evaluationMode; }

// Saves the previous mode, so nested scopes unwind correctly when they end in reverse order on the
// thread that opened them.
TssTextComparisonScope::TssTextComparisonScope(uint8_t mode) : m_saved(t_evaluationMode) { t_evaluationMode = mode; }

TssTextComparisonScope::~TssTextComparisonScope() { t_evaluationMode = m_saved; }

int CompareTextByMode(QStringView a, QStringView b) { return CompareTextByMode(a, b, t_evaluationMode); }

int CompareTextByMode(QStringView a, QStringView b, uint8_t mode)
{
    // Settled before any collation, alike in each mode: "" against "a" gives 0 - 1 = -1.
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    switch (mode) {
    case 0:
        return Sign(CollateTexts(a, b, Qt::CaseInsensitive));
    case 1:
        return Sign(CollateTexts(a, b, Qt::CaseInsensitive, TCollationLocale::Invariant));
    default:
        return Sign(a.compare(b, Qt::CaseSensitive));
    }
}

bool SameNameText(QStringView a, QStringView b)
{
    // An empty name matches only another empty name.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return CollateTexts(a, b, Qt::CaseInsensitive) == 0;
}

void RenameIfSameName(const QString& oldName, const QString& newName, QString& name)
{
    if (SameNameText(oldName, name))
        name = newName;
}
