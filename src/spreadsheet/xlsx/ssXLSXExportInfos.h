#pragma once
// What the questionnaire adds to a workbook for one export: repeated row
// patterns, sheet renames, extra names and extra cell values.

#include "common/containers/SharedComparers.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/names/ssDefinedName.h"

#include <QString>

#include <cstdint>
#include <vector>

class TssSheet;

struct TssXLSXPatternInfo {
    TssSheet* sheet = nullptr;
    TssRect master;
    TssRect area;
};

struct TssXLSXDefinedNameInfo {
    TssSheet* scopeSheet = nullptr;
    TssPoint cell;
    QString text;
    QString name;
    bool local = false;
    bool reportInvalid = false;
    int32_t localSheetId = -1;
};

struct TssXLSXAdditionalValue {
    TssSheet* sheet = nullptr;
    TssPoint cell;
    QString text;
};

// Owned by the questionnaire.
class TssXSLXQstExportInfos {
public:
    std::vector<TssXLSXPatternInfo> PatternInfos;
    // Model sheet name to package sheet name, keys without regard to case.
    TssSheetRenames SheetRenames{CaseInsensitiveStringEqualityComparer()};
    std::vector<TssXLSXDefinedNameInfo> ExtraDefinedNames;
    std::vector<TssXLSXAdditionalValue> AdditionalValues;
};
