// The styles part: number formats, fonts, fills, borders and cell formats.

#include "XlsxTestSupport.h"

#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXStylesPart.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// Checks the styles part from both sides: as XML text, and as what a reader makes of each cell.
// The first tests go from the plainest workbook to one with a feature per row, and later ones
// cover a missing font and date and time formats. The last calls the part's writer directly with
// its own context, package and progress ticker, because it counts the progress calls and makes one
// of them stop the writing.
TEST(XlsxStyles, MinimalPartForAnUnstyledWorkbook)
{
    TestWorkbook t;
    SetNumber(t.AddSheet(), 1, 1, 1);
    const QString styles = ReadPackage(WritePackageBytes(t.workbook)).Text(QStringLiteral("xl/styles.xml"));
    EXPECT_EQ(styles.count(QLatin1String("<font>")), 1);
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>")));
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<borders><border><left/><right/><top/><bottom/><diagonal/></border></borders>")));
    EXPECT_TRUE(styles.contains(QLatin1String(
        "<cellStyleXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment vertical=\"center\"/></xf></cellXfs>")))
        << styles.toStdString();
    EXPECT_FALSE(styles.contains(QLatin1String("numFmts")));
    EXPECT_FALSE(styles.contains(QLatin1String("dxfs")));
}

// Rows 1 to 7 each take one feature, and the cells are then looked up by reference in the
// read-back.
TEST(XlsxStyles, FormatsFontsFillsBordersAndProtection)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    TNumberFormatter& formatter = t.workbook.NumberFormatter();
    for (int row = 1; row <= 8; ++row)
        SetNumber(s, 1, row, 1234.5);
    s->Cells().NumberFormats().SetNumberFormat(1, 1, formatter.RegisterFormat(QStringLiteral("#,##0.00")));
    s->Cells().NumberFormats().SetNumberFormat(1, 2, formatter.RegisterFormat(QStringLiteral("0.000")));
    s->Cells().NumberFormats().SetNumberFormat(1, 3, formatter.RegisterFormat(QStringLiteral("\"[x]\"0")));
    s->Cells().Values().GetValue(1, 4)->SetNumber(0.25);
    // Changes only the kind of the value; no format is registered for this cell, yet it must be
    // read as 0%.
    s->Cells().Values().GetValue(1, 4)->SetNumberKind(TssNumberKind::Percent);
    TssStyleCache& cache = t.workbook.StyleCache();
    TssCellStyleRec rec = *cache.GetDefaultRec();
    rec.Font = cache.FindOrAddFont(QStringLiteral("Arial"), fsBold, 0x0000FF, 0, 12, 0);
    // Green sits in the middle byte, so it reads the same in the model's color order and in the
    // file's; the font's red above is what shows the swap.
    rec.BackgroundColor = 0x00FF00;
    rec.Borders.Edges[0].LineStyle = lsThin;
    s->Cells().SetStyleRec(1, 5, cache.InternStyle(rec, nullptr));
    SetText(s, 1, 6, QStringLiteral("q"));
    s->Cells().Values().GetValue(1, 6)->SetQuotePrefix(true);
    s->Cells().CellInfos().SetCellInfo(1, 7, new UnlockedInfo);

    const QByteArray bytes = WritePackageBytes(t.workbook);
    const QString styles = ReadPackage(bytes).Text(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QLatin1String("<numFmt numFmtId=\"82\" formatCode=\"0.000\"/>"))) << styles.toStdString();
    // Format 4 is built in, so a numFmt entry that defines it again would be superfluous.
    EXPECT_FALSE(styles.contains(QLatin1String("numFmtId=\"4\" formatCode")));
    EXPECT_TRUE(styles.contains(QLatin1String("<left style=\"thin\"><color auto=\"1\"/></left>")));
    EXPECT_TRUE(styles.contains(QLatin1String("applyProtection=\"1\"")));
    const QJsonObject read = CheckPackage(bytes);
    struct Expect {
        const char* ref;
        const char* key;
        QJsonValue value;
    };
    for (const Expect& e : {Expect{"A1", "fmt", "#,##0.00"}, Expect{"A2", "fmt", "0.000"}, Expect{"A3", "fmt", "\"[x]\"0"},
                            Expect{"A4", "fmt", "0%"}, Expect{"A6", "quote", true}, Expect{"A7", "locked", false},
                            Expect{"A1", "locked", true}}) {
        EXPECT_EQ(CellRead(read, e.ref)[QLatin1String(e.key)], e.value) << e.ref << " " << e.key;
    }
    const QJsonArray font = CellRead(read, "A5")["font"].toArray();
    ASSERT_EQ(font.size(), 5);
    EXPECT_EQ(font[0].toString(), QStringLiteral("Arial"));
    EXPECT_TRUE(font[2].toBool());
    EXPECT_EQ(font[4].toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(CellRead(read, "A5")["fill"].toArray().at(1).toString(), QStringLiteral("FF00FF00"));
    EXPECT_EQ(CellRead(read, "A5")["border"].toArray().at(0).toString(), QStringLiteral("thin"));
}

// A record without a font (the default one's cleared with the fonts, and a
// cell's) is written with the default font, Arial 10; no cell format points
// past the fonts written.
TEST(XlsxStyles, ARecordWithoutAFontIsWrittenWithTheDefaultFont)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet();
    TssStyleCache& cache = t.workbook.StyleCache();
    // Must come before the default record is copied, since the copy takes over whatever font the
    // record has at that moment.
    cache.ClearFonts();
    // The rest of the test means nothing unless the default record really has lost its font.
    ASSERT_EQ(cache.GetDefaultRec()->Font, nullptr);
    TssCellStyleRec rec = *cache.GetDefaultRec();
    // Makes the record differ from the default, so that a second cell format without a font is
    // written too.
    rec.HorzAlign = haCenter;
    SetText(s, 1, 1, QStringLiteral("a"));
    SetText(s, 1, 2, QStringLiteral("b"));
    s->Cells().SetStyleRec(1, 2, cache.InternStyle(rec, nullptr));

    const QByteArray bytes = WritePackageBytes(t.workbook);
    const QString styles = ReadPackage(bytes).Text(QStringLiteral("xl/styles.xml"));
    EXPECT_EQ(styles.count(QLatin1String("<font>")), 1) << styles.toStdString();
    // With a single font written, 0 is the only valid index; the pattern finds any reference that
    // starts with another digit.
    EXPECT_FALSE(styles.contains(QRegularExpression(QStringLiteral("fontId=\"[1-9]")))) << styles.toStdString();
    const QJsonObject read = CheckPackage(bytes);
    // A1 uses the default record and A2 the centered one, so both ways to a missing font are
    // covered.
    for (const char* ref : {"A1", "A2"}) {
        const QJsonArray font = CellRead(read, ref)["font"].toArray();
        EXPECT_EQ(font.at(0).toString(), QStringLiteral("Arial")) << ref;
        EXPECT_EQ(font.at(1).toDouble(), 10) << ref;
    }
}

// A number shown as a date and time keeps its seconds: the workbook's
// date-time format is written with its own code rather than as the
// identifier other readers show without seconds.
TEST(XlsxStyles, TheDateTimeFormatKeepsItsSeconds)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet();
    const struct {
        TssNumberKind Kind;
        // Empty when no seconds are expected; the check below looks only at whether the first
        // character is the terminator.
        const char* Seconds;  // what the format read back shows of the seconds
    } kinds[] = {{TssNumberKind::DateTime, "ss"}, {TssNumberKind::Time, "ss"}, {TssNumberKind::Date, ""}};
    int row = 0;
    for (const auto& k : kinds) {
        // The whole part is a day and the half is noon, so the same number suits all three kinds.
        SetNumber(s, 1, ++row, 46022.5);
        s->Cells().Values().GetValue(1, row)->SetNumberKind(k.Kind);
    }
    const QJsonObject read = CheckPackage(WritePackageBytes(t.workbook), TOfficeCheck::Both);
    // Starts again from the top so that the second pass meets the kinds in the rows they were
    // written to.
    row = 0;
    for (const auto& k : kinds) {
        const QString ref = QStringLiteral("A%1").arg(++row);
        // Lower case lets the checks below accept format letters in either case.
        const QString format = CellRead(read, qPrintable(ref))["fmt"].toString().toLower();
        EXPECT_EQ(format.contains(QLatin1String("ss")), *k.Seconds != 0) << format.toStdString();
        // Shows that the format is of the right sort at all; without it, a general format would
        // pass for the date, which expects no seconds.
        EXPECT_TRUE(format.contains(QLatin1String(k.Kind == TssNumberKind::Time ? "h" : "yy"))) << format.toStdString();
    }
}

// A workbook may hold tens of thousands of styles: the part asks the
// export's progress as it goes through them, and a false answer stops it.
TEST(XlsxStyles, ThePartAsksTheProgressAsItGoesThroughTheStyles)
{
    TestWorkbook t;
    TssSheet* sheet = t.AddSheet();
    constexpr int Styles = 3000;
    for (int r = 1; r <= Styles; ++r) {
        TssCellStyleRec rec = *t.workbook.StyleCache().GetDefaultRec();
        // The row number serves as the color, which gives 3000 different records; equal ones could
        // share a single entry and leave too little to go through.
        rec.BackgroundColor = TssColor(r);
        SetNumber(sheet, 1, r, r);
        sheet->Cells().SetStyleRec(1, r, t.workbook.StyleCache().InternStyle(rec, nullptr));
    }
    // Built once and used for both runs, which differ only in the hook's answer.
    const TssXLSXContext context(t.workbook, nullptr, TssXLSXCalcTarget{});
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        // Counts afresh for each run, and the hook holds it by reference.
        int asked = 0;
        const TssXLSXProgressHook hook = [&](const TssXLSXProgress&) {
            ++asked;
            return goOn;
        };
        TssXLSXProgressTicker ticker(&hook, {1, 1, 0, 1}, 0);
        TssXLSXPackage package;
        if (goOn) {
            // The division is done in integers: 3 * 3000 / 1024 is 8, so at least eight questions
            // are expected over the passes.
            TssXLSXStylesPart(context).Write(package, &ticker);
            // Once every 1,024 styles looked at, on each of the part's passes.
            EXPECT_GE(asked, 3 * Styles / 1024);
        } else {
            EXPECT_THROW(TssXLSXStylesPart(context).Write(package, &ticker), EssXLSXCancelled);
            // The first false answer ends the writing with the exception, so the hook is not asked
            // a second time.
            EXPECT_EQ(asked, 1);
        }
    }
}

} // namespace
