#pragma once
// A sheet-qualified cell or range reference with its absolute flags, as a
// formula or a chart series writes it, and the shifting and offsetting of
// such references when rows move or a formula is copied.

#include "spreadsheet/model/references/RefFlags.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <QString>

struct TSheetDependency {
    QString SheetName;   // empty: the owner's sheet
    TssRect Range;
    TssRefFlags Flags;

    bool IsValid() const { return !Range.IsEmpty(); }
    bool IsSingleCell() const { return Range.IsSingleCell(); }
    // A single cell whose two corners carry the same column flag and the same row flag.
    bool IsCellReference() const;
    bool IsWholeColumns() const { return Range.IsWholeColumns(); }
    bool IsWholeRows() const { return Range.IsWholeRows(); }
    // Both valid with the same range, flags and sheet name (SameNameText), or both invalid.
    bool Equals(const TSheetDependency& other) const;

    void InitCell(const QString& sheetName, const TssPoint& p, bool colAbsolute, bool rowAbsolute);
    void InitRange(const QString& sheetName, const TssRect& range, const TssRefFlags& flags);
    void Clear();
};

// Whether a row shift at `area` on the sheet named `sheetName` touches the dependency.
bool DependencyAffectedByRowShift(const QString& sheetName, const TssRect& area, const TSheetDependency& dep);
// Moves the rows at or below the area's first row by `delta`; a moved reference
// becomes absolute. False when the dependency is invalid or a moved
// coordinate leaves the sheet (the dependency is then cleared).
bool ShiftDependencyRows(const QString& sheetName, const TssRect& area, int delta, TSheetDependency& dep);
// The copy a formula copied by (dCol, dRow) would hold; relative coordinates
// move. With a sheet name given, a dependency on another sheet stays. A result
// outside the sheet comes back cleared (invalid).
TSheetDependency OffsetSheetDependency(const TSheetDependency& dep, const QString* sheetName, int dCol, int dRow);
