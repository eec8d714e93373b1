#pragma once
// The A1 text form of cells, ranges and sheet-qualified references: writing,
// parsing, quoting of sheet names and validation of defined names. Parsing
// and validation report failure by their result and never raise.

#include "spreadsheet/model/references/RefFlags.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <QString>
#include <QStringView>

// Bijective base 26: 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA, 4095 FAM; empty for n <= 0.
QString ColumnName(int n);
QString ColumnRefToStr(int col, bool absolute);
QString RowRefToStr(int row, bool absolute);
QString CellRefToStr(int col, int row, bool colAbsolute, bool rowAbsolute);
QString PointToRefStr(const TssPoint& p, bool colAbsolute, bool rowAbsolute);
// Always two parts joined by ":": whole columns (A:C), else whole rows (1:3),
// else two cells, even for a single cell (A1:A1).
QString RangeRefToStr(const TssRect& range, const TssRefFlags& flags);
// "Sheet!ref" with the sheet name quoted when needed; no sheet name gives the bare reference.
QString SheetCellRefToStr(const QString& sheetName, int col, int row, bool colAbsolute, bool rowAbsolute);
QString SheetPointRefToStr(const QString& sheetName, const TssPoint& p, bool colAbsolute, bool rowAbsolute);
QString SheetRangeRefToStr(const QString& sheetName, const TssRect& range, const TssRefFlags& flags);

// The name, in single quotes with inner quotes doubled, when it could not be
// read back bare (blank or punctuation, leading digit, a cell or R1C1 look-alike).
QString QuoteSheetName(const QString& name);
// True when the text reads as an R1C1 reference in one of the localised
// letter pairs (RC, LC, ZS, RK, FC, WK, SO).
bool IsR1C1Reference(QStringView text);
// Code: 0 valid, 1 bad first character, 2 bad later character, 3 length not
// 1..255, 4 a cell reference, 5 an R1C1 reference.
bool IsValidDefinedName(QStringView text, int& code);

// A whole text as a cell reference ($ flags optional; a..z read as A..Z;
// columns up to 4095, rows 1..1048575, leading zeros allowed).
bool ParseCellRefChars(QStringView text, int& col, int& row, bool& colAbsolute, bool& rowAbsolute);
bool ParseCellRefText(const QString& text, int& col, int& row, bool& colAbsolute, bool& rowAbsolute);
// Stores the parsed cell into the range's first corner.
bool ParseCellRefToRect(const QString& text, TssRect& range, bool& colAbsolute, bool& rowAbsolute);
bool ParseColumnText(QStringView text, int& col, bool& absolute);
bool ParseRowText(QStringView text, int& row, bool& absolute);

// The sheet part of a reference text. `bangPos` is the 0-based index of the
// "!" that ends it, or -1 when the text has no sheet part (then the name is
// empty and the call succeeds).
bool ExtractSheetName(QStringView text, QString& sheetName, int& bangPos);
bool ParseSheetCellRef(const QString& text, QString& sheetName, TssPoint& point, bool& colAbsolute,
                       bool& rowAbsolute);
bool ParseSheetRangeRef(const QString& text, QString& sheetName, TssRect& range, TssRefFlags& flags);
// Sheet!A:C: rows 1..1048575, both row flags set.
bool ParseSheetColumnsRef(const QString& text, QString& sheetName, TssRect& range, TssRefFlags& flags);
// Sheet!1:3: columns 1..4095, both column flags set.
bool ParseSheetRowsRef(const QString& text, QString& sheetName, TssRect& range, TssRefFlags& flags);

// Orders each pair of coordinates minimum first, swapping their flags with them.
void NormalizeRefRect(TssRect& range, TssRefFlags& flags);
// Range from a TRect holding the same numbers, normalized with its flags.
TssRect RectToRefRect(const TRect& r, TssRefFlags& flags);
