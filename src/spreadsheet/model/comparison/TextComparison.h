#pragma once
// The engine's rule for comparing texts (names, lookups, criteria, sorting,
// item lists), chosen process-wide by the questionnaire being loaded.

#include <QString>
#include <QStringView>

#include <cstdint>

// 0 user's default locale ignoring case (the start value), 1 invariant locale
// ignoring case, 2 ordinal (code unit by code unit, case-sensitive).
uint8_t GetTextComparisonMode();
void SetTextComparisonMode(uint8_t mode);

// -1, 0 or 1 under the current mode. An empty text sorts first: two empty
// texts compare 0.
int CompareTextByMode(QStringView a, QStringView b);

// Sheet and defined names: locale-aware (user locale), ignoring case.
bool SameNameText(QStringView a, QStringView b);
// Replaces `name` by `newName` when it is the same name as `oldName`.
void RenameIfSameName(const QString& oldName, const QString& newName, QString& name);
