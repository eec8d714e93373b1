#pragma once
// What each right number means: its label and its category as the group
// editor shows them, and the numbers the client itself tests.

#include "common/lang/LanguageStrings.h"

#include <QString>
#include <vector>

// The rights the client tests for a user without privilege.
enum : int {
    hxrtListActions = 0,
    hxrtListModels = 1,
    hxrtViewHistory = 2,
    hxrtListCampaigns = 3,
    hxrtListMessages = 7,
    hxrtViewModel = 21,
    hxrtViewAction = 22,
    hxrtManageMessages = 100,
};

// The label record of a right, or null for a number without label (such a
// right is not offered).
const TLanguageStrings* RightLabelRecord(int number);
// The category record of any number 0..127 (others fall in "Autre" / "Other").
// The texts of all categories but the last begin with a tab so that they sort
// first; the editor does not draw the tab.
const TLanguageStrings& RightCategoryRecord(int number);
// The current language's texts; an empty label for a number without label.
QString GetRightLabel(int number);
QString GetRightCategoryText(int number);
// The numbers that have a label, ascending.
std::vector<int> LabelledRights();
