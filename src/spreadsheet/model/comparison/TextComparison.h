#pragma once
// The engine's rule for comparing texts (names, lookups, criteria, sorting,
// item lists). Each workbook has its own (TssWorkbook::TextComparisonMode,
// chosen by the questionnaire it holds), so that two workbooks open at once,
// or recalculating on two threads, each compare in theirs.

#include <QString>
#include <QStringView>

#include <cstdint>

// 0 user's default locale ignoring case (a workbook's start value), 1
// invariant locale ignoring case, 2 ordinal (code unit by code unit,
// case-sensitive).
inline constexpr uint8_t ssTextComparisonDefault = 0;

// -1, 0 or 1 under `mode`. An empty text sorts first: two empty texts compare 0.
int CompareTextByMode(QStringView a, QStringView b, uint8_t mode);

// The mode of the evaluation running on this thread: the evaluator enters
// its formula's workbook's mode for the time of each evaluation (a scope),
// so that what runs only inside one (lookups and their sorted keys) compares
// as its workbook does. Outside an evaluation it is the start value.
uint8_t GetTextComparisonMode();
// CompareTextByMode in GetTextComparisonMode().
int CompareTextByMode(QStringView a, QStringView b);

class TssTextComparisonScope {
public:
    explicit TssTextComparisonScope(uint8_t mode);
    ~TssTextComparisonScope();
    TssTextComparisonScope(const TssTextComparisonScope&) = delete;
    TssTextComparisonScope& operator=(const TssTextComparisonScope&) = delete;

private:
    uint8_t m_saved;
};

// Sheet and defined names: locale-aware (user locale), ignoring case.
bool SameNameText(QStringView a, QStringView b);
// Replaces `name` by `newName` when it is the same name as `oldName`.
void RenameIfSameName(const QString& oldName, const QString& newName, QString& name);
