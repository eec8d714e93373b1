/*
 * Checks the conversion between reference texts and grid coordinates in both directions, then how
 * a TSheetDependency moves when formulas are copied or rows are inserted and deleted. Coordinates
 * are one-based and column first, and the grid ends at column 4095 (FAM) and row 1048575. Four
 * flags travel with a rectangle, one $ marker for the column and row of each corner, and have to
 * follow their coordinate when corners are swapped. Parsers return false on bad text, and the
 * tests read the outputs after a success.
 */
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/references/SheetDependency.h"

#include <gtest/gtest.h>

TEST(RefText, ColumnNames)
{
    // Column names have no zero digit, so after Z comes AA. 4095 is 6 * 676 + 1 * 26 + 13, which
    // gives F, A, M. Zero and negative numbers give an empty name.
    const struct {
        int n;
        const char* name;
    } cases[] = {{0, ""}, {-3, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {4095, "FAM"}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnName(c.n), QString::fromLatin1(c.name)) << c.n;
}

TEST(RefText, CellReferencesParseOrNot)
{
    // The limits are tried from both sides: column FAM and row 1048575 parse, while FAN and
    // 1048576 do not. The long letter and digit runs exceed a 32-bit integer and have to be
    // refused instead of wrapping into a valid cell.
    const struct {
        const char* text;
        bool ok;
        int col, row;
        bool colAbs, rowAbs;
    } cases[] = {
        {"A1", true, 1, 1, false, false},
        {"a1", true, 1, 1, false, false},
        {"$A$1", true, 1, 1, true, true},
        {"B$7", true, 2, 7, false, true},
        {"$fam1048575", true, 4095, 1048575, true, false},
        {"A01", true, 1, 1, false, false},
        {"FAN1", false, 0, 0, false, false},
        {"A0", false, 0, 0, false, false},
        {"A1048576", false, 0, 0, false, false},
        {"A", false, 0, 0, false, false},
        {"1", false, 0, 0, false, false},
        {"", false, 0, 0, false, false},
        {"$", false, 0, 0, false, false},
        {"A$", false, 0, 0, false, false},
        {"A1B", false, 0, 0, false, false},
        {"A-1", false, 0, 0, false, false},
        {"AAAAAAAA1", false, 0, 0, false, false},
        {"A99999999999999999999", false, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        int col = -1, row = -1;
        bool ca = false, ra = false;
        const bool ok = ParseCellRefText(QString::fromLatin1(c.text), col, row, ca, ra);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The zeros in the refused rows are fillers and are not compared.
        if (c.ok && ok) {
            EXPECT_EQ(col, c.col) << c.text;
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(ca, c.colAbs) << c.text;
            EXPECT_EQ(ra, c.rowAbs) << c.text;
        }
    }
}

TEST(RefText, CellRoundTrips)
{
    // The columns sit where the name grows by a letter, 26 to 27 and 702 to 703, and at the end of
    // the grid.
    for (int col : {1, 26, 27, 702, 703, 4095}) {
        for (int row : {1, 9, 10, 1048575}) {
            // Bit 0 makes the column absolute and bit 1 the row, so four passes cover the
            // combinations.
            for (int flags = 0; flags < 4; ++flags) {
                const QString text = CellRefToStr(col, row, flags & 1, flags & 2);
                int c, r;
                bool ca, ra;
                // The outputs start uninitialised, so a failed parse has to stop the test before
                // they are read.
                ASSERT_TRUE(ParseCellRefText(text, c, r, ca, ra)) << text.toStdString();
                EXPECT_EQ(c, col);
                EXPECT_EQ(r, row);
                EXPECT_EQ(ca, bool(flags & 1));
                EXPECT_EQ(ra, bool(flags & 2));
            }
        }
    }
}

TEST(RefText, RangesAreAlwaysTwoParts)
{
    // A single cell is still written with both corners. A rectangle over the full height drops its
    // row numbers, and one over the full width drops its column letters; the whole grid meets both
    // and is written as columns.
    EXPECT_EQ(RangeRefToStr(ssRect(1, 1, 1, 1), RelativeRefFlags), "A1:A1");
    EXPECT_EQ(RangeRefToStr(ssRect(1, 1, 3, ssMaxRow), RelativeRefFlags), "A:C");
    EXPECT_EQ(RangeRefToStr(ssRect(1, 1, ssMaxCol, ssMaxRow), RelativeRefFlags), "A:FAM");
    EXPECT_EQ(RangeRefToStr(ssRect(1, 2, ssMaxCol, 4), TssRefFlags{1, 1, 0, 1}), "$2:$4");
    // The flags run first column, first row, second column, second row, so {1, 0, 0, 1} marks B
    // and 5.
    EXPECT_EQ(RangeRefToStr(ssRect(2, 3, 4, 5), TssRefFlags{1, 0, 0, 1}), "$B3:D$5");
    EXPECT_EQ(SheetRangeRefToStr("My Sheet", ssRect(1, 1, 2, 2), AbsoluteRefFlags), "'My Sheet'!$A$1:$B$2");
    EXPECT_EQ(SheetPointRefToStr("Data", ssPoint(3, 4), false, true), "Data!C$4");
    // With an empty sheet name the exclamation mark goes too.
    EXPECT_EQ(SheetCellRefToStr("", 3, 4, false, false), "C4");
}

TEST(RefText, QuoteSheetName)
{
    // Quotes are needed for blanks and operators, a leading digit, and names that read as a cell
    // or an R1C1 reference. "AB12" is a cell, but the letters of "Sheet1" lie far beyond the last
    // column, so it stays bare. An apostrophe inside is doubled, and a name already in quotes is
    // left alone.
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"Sheet1", "Sheet1"},   {"My Sheet", "'My Sheet'"}, {"O'Neil", "'O''Neil'"}, {"AB12", "'AB12'"},
        {"RC", "'RC'"},         {"R1", "'R1'"},             {"C12x", "'C12x'"},      {"L3C4", "'L3C4'"},
        {"1st", "'1st'"},       {"'Q1'", "'Q1'"},           {"_x", "_x"},            {"Données", "Données"},
        {"a-b", "'a-b'"},       {"Feuil1", "Feuil1"},       {"R", "'R'"},            {"Rx", "Rx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteSheetName(QString::fromUtf8(c.name)), QString::fromUtf8(c.quoted)) << c.name;
}

TEST(RefText, R1C1LookAlikes)
{
    // Case does not matter, and text after a number still counts, as in "C12x". The highest number
    // here is 1048576, one more than the last row that the cell parser accepts.
    for (const char* yes : {"R", "C", "RC", "R1", "C12x", "R2D2", "C2D", "L3C4", "ZS", "rk9", "R1048576", "SO"})
        EXPECT_TRUE(IsR1C1Reference(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "A1", "Rx", "R0", "R1048577", "RCX", "Total", "X1"})
        EXPECT_FALSE(IsR1C1Reference(QString::fromLatin1(no))) << no;
}

TEST(RefText, DefinedNameValidation)
{
    const struct {
        QString text;
        // 0 is valid, 1 a bad first character, 2 a bad later one, 3 an empty name or one over 255
        // characters, 4 a name that reads as a cell and 5 one that reads as R1C1.
        int code;
    } cases[] = {
        {"A1", 4}, {"Total.Net?", 0}, {QString(256, u'a'), 3}, {"", 3}, {"1abc", 1}, {"a b", 2},
        {"R1C1", 5}, {"\\path", 0}, {"_x1", 0}, {QString(255, u'a'), 0},
    };
    for (const auto& c : cases) {
        int code = -1;
        EXPECT_EQ(IsValidDefinedName(c.text, code), c.code == 0) << c.text.left(20).toStdString();
        EXPECT_EQ(code, c.code) << c.text.left(20).toStdString();
    }
}

TEST(RefText, ExtractSheetName)
{
    QString name;
    // Receives the position of the separating "!", or -1 when there is none. In 'It''s'!B2 the
    // doubled apostrophe counts as two characters, so the position is 7.
    int bang = -2;
    EXPECT_TRUE(ExtractSheetName(u"'It''s'!B2", name, bang));
    EXPECT_EQ(name, "It's");
    EXPECT_EQ(bang, 7);
    EXPECT_FALSE(ExtractSheetName(u"!A1", name, bang));
    // A text without a sheet part succeeds and gives an empty name; an empty part before "!" is an
    // error.
    EXPECT_TRUE(ExtractSheetName(u"A1", name, bang));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(bang, -1);
    EXPECT_TRUE(ExtractSheetName(u"Data!A1", name, bang));
    EXPECT_EQ(name, "Data");
    EXPECT_EQ(bang, 4);
    EXPECT_FALSE(ExtractSheetName(u"'unterminated!A1", name, bang));
    // An exclamation mark inside the quotes belongs to the name and does not end it.
    EXPECT_TRUE(ExtractSheetName(u"'a!b'!C3", name, bang));
    EXPECT_EQ(name, "a!b");
}

TEST(RefText, SheetQualifiedRoundTrips)
{
    // Most of these need quoting. "It''s" really holds two apostrophes, each doubled in the text,
    // so a parser that undoubled once too often would return another name.
    const QString names[] = {"Sheet1", "My Sheet", "O'Neil", "It''s", "A1", "1st", "R2D2", "Données été"};
    for (const QString& sheet : names) {
        const TssRect range = ssRect(2, 3, 27, 1000);
        // Unequal flags on the two corners reveal a parser that mixes them up.
        const TssRefFlags flags{1, 0, 0, 1};
        const QString text = SheetRangeRefToStr(sheet, range, flags);
        QString parsedName;
        TssRect parsed;
        TssRefFlags parsedFlags;
        ASSERT_TRUE(ParseSheetRangeRef(text, parsedName, parsed, parsedFlags)) << text.toStdString();
        EXPECT_EQ(parsedName, sheet);
        EXPECT_EQ(parsed, range);
        EXPECT_EQ(parsedFlags, flags);

        const QString cellText = SheetPointRefToStr(sheet, ssPoint(5, 6), true, false);
        TssPoint p;
        bool ca, ra;
        ASSERT_TRUE(ParseSheetCellRef(cellText, parsedName, p, ca, ra)) << cellText.toStdString();
        EXPECT_EQ(parsedName, sheet);
        EXPECT_EQ(p, ssPoint(5, 6));
        EXPECT_TRUE(ca);
        EXPECT_FALSE(ra);
    }
}

TEST(RefText, RangeParsingNormalizesWithFlags)
{
    QString sheet;
    TssRect r;
    TssRefFlags f;
    // The corners are put in order and the markers move along: A comes from the second corner
    // without $, row 1 with it, C from the first with $, row 5 without.
    ASSERT_TRUE(ParseSheetRangeRef("$C5:A$1", sheet, r, f));
    EXPECT_EQ(r, ssRect(1, 1, 3, 5));
    EXPECT_EQ(f, (TssRefFlags{0, 1, 1, 0}));
    // A lone cell, a cell paired with a column, and a row beyond the grid are not ranges.
    EXPECT_FALSE(ParseSheetRangeRef("A1", sheet, r, f));
    EXPECT_FALSE(ParseSheetRangeRef("A1:B", sheet, r, f));
    EXPECT_FALSE(ParseSheetRangeRef("S!A1:A1048576", sheet, r, f));

    ASSERT_TRUE(ParseSheetColumnsRef("S!$C:A", sheet, r, f));
    EXPECT_EQ(sheet, "S");
    EXPECT_EQ(r, ssRect(1, 1, 3, ssMaxRow));
    // The rows that the text does not mention span the grid and count as absolute.
    EXPECT_EQ(f, (TssRefFlags{0, 1, 1, 1}));
    EXPECT_FALSE(ParseSheetColumnsRef("A1:B", sheet, r, f));

    ASSERT_TRUE(ParseSheetRowsRef("3:$1", sheet, r, f));
    EXPECT_EQ(r, ssRect(1, 1, ssMaxCol, 3));
    EXPECT_EQ(f, (TssRefFlags{1, 1, 1, 0}));
    EXPECT_FALSE(ParseSheetRowsRef("0:3", sheet, r, f));
    EXPECT_FALSE(ParseSheetRowsRef("1:1048576", sheet, r, f));
    EXPECT_TRUE(ParseSheetRowsRef("1: 3", sheet, r, f));   // the run-time integer reading skips leading blanks
    EXPECT_FALSE(ParseSheetRowsRef("1:3 ", sheet, r, f));
    ASSERT_TRUE(ParseSheetRowsRef("$$A:2", sheet, r, f));  // "$" flag, then the hexadecimal form $A
    // $A reads as 10, so the rows arrive as 10 and 2 and are swapped.
    EXPECT_EQ(r, ssRect(1, 2, ssMaxCol, 10));

    TssRefFlags rf{1, 0, 0, 1};
    // The flags are an in-out argument: putting the corners in order swaps them in place.
    EXPECT_EQ(RectToRefRect(TRect{4, 9, 2, 3}, rf), ssRect(2, 3, 4, 9));
    EXPECT_EQ(rf, (TssRefFlags{0, 1, 1, 0}));
}

TEST(SheetDependency, Predicates)
{
    TSheetDependency d;
    EXPECT_FALSE(d.IsValid());
    d.InitCell("S", ssPoint(2, 2), true, false);
    EXPECT_TRUE(d.IsCellReference());
    // A cell is stored as a one-cell range with its two markers repeated for both corners.
    EXPECT_EQ(d.Flags, (TssRefFlags{1, 0, 1, 0}));
    TSheetDependency e;
    e.InitRange("s", ssRect(2, 2, 2, 2), TssRefFlags{1, 0, 1, 0});
    EXPECT_TRUE(d.Equals(e));   // sheet names compared without case
    e.Flags.Row2 = 1;
    // A cell reference needs matching markers on both corners as well, so this is a one-cell range
    // such as $B2:$B$2, not a cell.
    EXPECT_FALSE(e.IsCellReference());
    EXPECT_TRUE(e.IsSingleCell());
    EXPECT_FALSE(d.Equals(e));
    EXPECT_TRUE(TSheetDependency().Equals(TSheetDependency()));
}

TEST(SheetDependency, OffsetLikeACopiedFormula)
{
    TSheetDependency d;
    d.InitCell("", ssPoint(1, 1), true, false);   // $A1
    // The offsets are columns, then rows. $A holds its column against the 3, and row 1 moves by 2
    // to row 3.
    TSheetDependency moved = OffsetSheetDependency(d, nullptr, 3, 2);
    EXPECT_EQ(moved.Range, ssRect(1, 3, 1, 3));
    d.InitCell("", ssPoint(1, 1), false, false);
    // One column left of A is outside the grid, so the result is invalid.
    EXPECT_FALSE(OffsetSheetDependency(d, nullptr, -1, 0).IsValid());
    // Whole columns keep their rows; the result is normalized.
    TSheetDependency cols;
    cols.InitRange("", ssRect(2, 1, 3, ssMaxRow), TssRefFlags{0, 1, 1, 1});
    moved = OffsetSheetDependency(cols, nullptr, 4, 10);
    // The relative column 2 moves to 6 while the absolute 3 stays, so the two cross over and are
    // swapped together with their flags.
    EXPECT_EQ(moved.Range, ssRect(3, 1, 6, ssMaxRow));
    EXPECT_EQ(moved.Flags, (TssRefFlags{1, 1, 0, 1}));
    // Another sheet stays put when a sheet is given.
    TSheetDependency other;
    other.InitCell("Other", ssPoint(1, 1), false, false);
    const QString here = "Here";
    // The given name tells which sheet the formula moves on. Without one, the sheet name is
    // ignored and the reference moves like the rest.
    EXPECT_EQ(OffsetSheetDependency(other, &here, 1, 1).Range, ssRect(1, 1, 1, 1));
    EXPECT_EQ(OffsetSheetDependency(other, nullptr, 1, 1).Range, ssRect(2, 2, 2, 2));
}

TEST(SheetDependency, RowShifts)
{
    // Row 5 over columns 1 to 10, where the rows are inserted. The dependencies below with an
    // empty sheet name count as lying on "S".
    const TssRect area = ssRect(1, 5, 10, 5);
    TSheetDependency cell;
    cell.InitCell("", ssPoint(2, 7), false, false);
    EXPECT_TRUE(DependencyAffectedByRowShift("S", area, cell));
    ASSERT_TRUE(ShiftDependencyRows("S", area, 3, cell));
    EXPECT_EQ(cell.Range, ssRect(2, 10, 2, 10));
    // A cell that was moved comes back with absolute markers, while one that stayed keeps its own.
    EXPECT_EQ(cell.Flags, AbsoluteRefFlags);

    TSheetDependency above;
    above.InitCell("", ssPoint(2, 4), false, false);
    EXPECT_FALSE(DependencyAffectedByRowShift("S", area, above));
    // The result says whether the reference still exists, not whether it moved, so an untouched
    // one returns true.
    EXPECT_TRUE(ShiftDependencyRows("S", area, 3, above));
    EXPECT_EQ(above.Range, ssRect(2, 4, 2, 4));
    EXPECT_EQ(above.Flags, RelativeRefFlags);

    TSheetDependency straddling;
    straddling.InitRange("", ssRect(1, 2, 3, 6), RelativeRefFlags);
    EXPECT_TRUE(DependencyAffectedByRowShift("S", area, straddling));
    ASSERT_TRUE(ShiftDependencyRows("S", area, 2, straddling));
    // The range starts above the inserted rows and ends below them, so just its end moves, from 6
    // to 8.
    EXPECT_EQ(straddling.Range, ssRect(1, 2, 3, 8));

    TSheetDependency wide;
    // Reaches column 11, one beyond the area, so the shifted rows do not contain its full width
    // and it is left alone.
    wide.InitRange("", ssRect(1, 6, 11, 7), RelativeRefFlags);
    EXPECT_FALSE(DependencyAffectedByRowShift("S", area, wide));

    TSheetDependency elsewhere;
    elsewhere.InitCell("T", ssPoint(2, 7), false, false);
    EXPECT_FALSE(DependencyAffectedByRowShift("S", area, elsewhere));
    EXPECT_TRUE(ShiftDependencyRows("S", area, 3, elsewhere));
    EXPECT_EQ(elsewhere.Range, ssRect(2, 7, 2, 7));

    TSheetDependency nearEnd;
    nearEnd.InitCell("", ssPoint(2, ssMaxRow - 1), false, false);
    // Five rows further would pass the last row, so the dependency becomes invalid, and shifting
    // an invalid one fails again.
    EXPECT_FALSE(ShiftDependencyRows("S", area, 5, nearEnd));
    EXPECT_FALSE(nearEnd.IsValid());
    EXPECT_FALSE(ShiftDependencyRows("S", area, 5, nearEnd));
}

// Rows 5..6 deleted: a name's reference never moves onto the rows above.
TEST(SheetDependency, RowDeletionDropsOrTrims)
{
    const TssRect area = ssRect(1, 5, 10, 6);
    struct Case {
        TssRect before;
        bool cell;
        TssRect after; // empty: gone
    };
    // Deleted rows are cut off first, then what lies below moves up: rows 6 to 10 lose row 6, and
    // 7 to 10 become 5 to 8. Rows 3 to 5 just lose their last row. A reference wholly inside the
    // deleted rows is gone.
    const Case cases[] = {
        {ssRect(3, 5, 3, 5), true, {}},
        {ssRect(3, 6, 3, 6), true, {}},
        {ssRect(3, 7, 3, 7), true, ssRect(3, 5, 3, 5)},
        {ssRect(3, 4, 3, 4), true, ssRect(3, 4, 3, 4)},
        {ssRect(1, 3, 1, 5), false, ssRect(1, 3, 1, 4)},
        {ssRect(1, 6, 1, 10), false, ssRect(1, 5, 1, 8)},
        {ssRect(1, 5, 1, 6), false, {}},
        {ssRect(1, 1, 1, 12), false, ssRect(1, 1, 1, 10)},
    };
    for (const Case& c : cases) {
        TSheetDependency dep;
        if (c.cell)
            dep.InitCell("", c.before.TopLeft, true, true);
        else
            dep.InitRange("", c.before, AbsoluteRefFlags);
        const bool kept = ShiftDependencyRows("S", area, -2, dep);
        SCOPED_TRACE(RangeRefToStr(c.before, TssRefFlags{}).toStdString());
        EXPECT_EQ(kept, !c.after.IsEmpty());
        EXPECT_EQ(dep.IsValid(), !c.after.IsEmpty());
        if (!c.after.IsEmpty())
            EXPECT_EQ(dep.Range, c.after);
    }
}
