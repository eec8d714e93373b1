// The same row insertions and deletions done by LibreOffice and by the model
// on the same workbook: the formulas, defined names and conditional-format
// ranges afterwards, read from both packages by the same reader, must agree
// except where the two programs knowingly differ (listed below).

#include "support/spreadsheet/TestWorkbook.h"

#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

namespace {

// The directory macro must expand to a string literal, because it is joined to the file name at
// compile time.
const QString kScript = QStringLiteral(HX_TEST_DATA_DIR "/rows_libreoffice.py");

// The band operations, as the script and the model take them.
struct TOperation {
    bool insert;
    TssRect band; // for an insertion, its top row and columns
    // Rows to insert. Deletions leave it 0, since the height of their band already says how many
    // rows go.
    int count;
    // Corners are written as relative references without a sheet name. Two rows inserted at B5:D5
    // become "insert:B5:D5:2", and deleting B9:D10 becomes "delete:B9:D10".
    QString ScriptText() const
    {
        const QString from = CellRefToStr(band.GetLeft(), band.GetTop(), false, false);
        // Both corners of an insertion take the top row, so the height of the band plays no part
        // and the row count travels as a field of its own.
        if (insert)
            return QStringLiteral("insert:%1:%2:%3")
                .arg(from, CellRefToStr(band.GetRight(), band.GetTop(), false, false))
                .arg(count);
        return QStringLiteral("delete:%1:%2").arg(from, CellRefToStr(band.GetRight(), band.GetBottom(), false, false));
    }
};

// Names are entered directly in the model, not through a formula. A reference that parses neither
// as a range nor as a cell fails the test, and the assertion then leaves this helper before the
// name is added.
void AddName(TssWorkbook& workbook, const char* name, const char* reference)
{
    auto defined = TssDefinedName::Create();
    defined->SetName(QString::fromLatin1(name));
    const QString text = QString::fromLatin1(reference);
    TSheetDependency dependency;
    // The range form is tried first. A single cell such as Data!$C$8 fails it and is read as a
    // point with its two absolute flags.
    if (!ParseSheetRangeRef(text, dependency.SheetName, dependency.Range, dependency.Flags)) {
        TssPoint point;
        bool colAbsolute = false, rowAbsolute = false;
        ASSERT_TRUE(ParseSheetCellRef(text, dependency.SheetName, point, colAbsolute, rowAbsolute)) << reference;
        dependency.InitCell(dependency.SheetName, point, colAbsolute, rowAbsolute);
    }
    defined->SetReference(dependency);
    workbook.DefinedNames().Add(std::move(defined));
}

void AddFormatRange(TssSheet* sheet, const TssRect& range)
{
    auto format = std::make_unique<TssMFC>(sheet);
    format->Ranges().Add(range);
    auto* rule = format->AddRule<TssMFCRuleClassic>();
    // Read before the format joins the table, so each format added to the same table gets a number
    // one higher than the one before.
    rule->Priority = sheet->MFCTable().Count() + 1;
    QString error;
    ASSERT_TRUE(rule->Condition().SetupFromWorkbookText(error, QStringLiteral("=1"), QString(), 5, ckCellValue))
        << error.toStdString();
    rule->Style.SetBoldItalic(fsBold);
    sheet->MFCTable().Add(std::move(format));
}

// Values in A1:F14; formulas beside the band's columns and inside them,
// on the sheet and on another; names and formats inside, across and beside
// the bands the operations touch.
void BuildFixture(TestWorkbook& t)
{
    // Data must be added first: the test later fetches it as sheet 0 to run the operations on it.
    TssSheet* data = t.AddSheet(QStringLiteral("Data"));
    TssSheet* other = t.AddSheet(QStringLiteral("Other"));
    for (int row = 1; row <= 14; ++row)
        for (int col = 1; col <= 6; ++col)
            SetNumber(data, col, row, col * 100 + row);
    // These go into H1:H12, to the right of every band, so the formulas stay where they are and
    // only their references change.
    const char* const onData[] = {"=C9",          "=E9",           "=SUM(B4:D6)", "=SUM(C3:C5)", "=C5",
                                  "=SUM(C5:C6)",  "=SUM(C1:C14)",  "=A5+F5",      "=$C$12",      "=SUM(B2:F2)",
                                  "=SUM(C10:C11)", "=C10+C11"};
    int row = 1;
    bool circular = false;
    for (const char* text : onData)
        data->SetInput(8, row++, QString::fromLatin1(text), circular);
    // This formula moves as well as its reference. C13 goes down to C15 with the insertion, back
    // to C13 with the first deletion and up to C11 with the second, where it should read C10.
    data->SetInput(3, 13, QStringLiteral("=C12*2"), circular);
    // Column A lies outside the first two bands, so only the deletion of A2:F3 touches this one:
    // A15 becomes A13 and its range shrinks to A1:A12.
    data->SetInput(1, 15, QStringLiteral("=SUM(A1:A14)"), circular);
    row = 1;
    for (const char* text : {"=Data!C8", "=SUM(Data!B5:D7)", "=Data!F6", "=Data!C2"})
        other->SetInput(1, row++, QString::fromLatin1(text), circular);
    AddName(t.workbook, "inBand", "Data!$C$5:$C$6");
    // The insertion pushes C8 to C10, which the deletion of B9:D10 then removes. That is why this
    // name turns up among the known differences.
    AddName(t.workbook, "below", "Data!$C$8");
    // This range grows and shrinks: C3:C7 becomes C3:C9, loses row 9 to give C3:C8, and then loses
    // row 3 and moves up to C2:C6.
    AddName(t.workbook, "across", "Data!$C$3:$C$7");
    AddName(t.workbook, "beside", "Data!$F$8");
    AddName(t.workbook, "wide", "Data!$A$9:$F$9");
    AddName(t.workbook, "gone", "Data!$C$3");
    AddFormatRange(data, ssRect(3, 5, 3, 8));
    AddFormatRange(data, ssRect(2, 10, 4, 11));
    AddFormatRange(data, ssRect(6, 1, 6, 5));
}

// Waits up to ten minutes, because the script may have to start LibreOffice. Output and errors are
// handed back separately, so that error text can't spoil the JSON.
QString RunScript(const QStringList& args, int& exitCode, QString& errors)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{kScript} + args);
    p.waitForFinished(600000);
    // A crashed interpreter has no meaningful exit code; -1 keeps it apart from both 0 and the 3
    // that means skip.
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool Write(TssWorkbook& workbook, const QString& path)
{
    TssXLSXWriter writer(&workbook, false);
    QString error;
    const bool ok = writer.SaveToFile(path, nullptr, error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// "kind key" to value, for every formula, name and format range list.
std::map<QString, QString> Flatten(const QJsonObject& dump)
{
    std::map<QString, QString> out;
    for (const char* kind : {"formulas", "names", "conditional"}) {
        const QJsonObject part = dump[QLatin1String(kind)].toObject();
        for (auto it = part.begin(); it != part.end(); ++it)
            out[QLatin1String(kind) + u' ' + it.key()] =
                it.value().isString() ? it.value().toString()
                                      : QString::fromUtf8(QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact));
    }
    return out;
}

TEST(RowsAgainstLibreOffice, InsertAndDeleteInBandsGiveTheSameReferences)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    int rc = 0;
    QString errors;
    {
        // The probe uses the same interpreter path as RunScript, so a uno module installed for
        // some other Python does not count.
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import uno")});
        probe.waitForFinished(60000);
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "python3-uno is not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestWorkbook ours;
    BuildFixture(ours);
    const QString fixture = dir.filePath(QStringLiteral("fixture.xlsx"));
    ASSERT_TRUE(Write(ours.workbook, fixture));

    // The operations build on each other: each band is given in the coordinates left by the ones
    // before it, so reordering them changes every expected result.
    const std::vector<TOperation> operations = {
        {true, ssRect(2, 5, 4, 5), 2},   // B5:D5, two rows
        {false, ssRect(2, 9, 4, 10), 0}, // B9:D10
        {false, ssRect(1, 2, 6, 3), 0},  // A2:F3, the whole used width
    };
    // LibreOffice gets the whole list in one call and starts from the saved fixture, while the
    // model applies the same list to the workbook in memory.
    QStringList args{QStringLiteral("apply"), fixture, dir.filePath(QStringLiteral("libreoffice.xlsx"))};
    TssSheet* data = ours.workbook.GetSheet(0);
    for (const TOperation& op : operations) {
        args << op.ScriptText();
        if (op.insert)
            data->InsertRows(op.band, op.count);
        else
            data->DeleteRows(op.band);
    }
    RunScript(args, rc, errors);
    // Exit code 3 skips the test with the script's own message; any other code but 0 fails it.
    if (rc == 3)
        GTEST_SKIP() << errors.toStdString();
    ASSERT_EQ(rc, 0) << errors.toStdString();
    // A moved formula waits for the host's recalculation, and the writer
    // writes the formulas of computed cells.
    ours.workbook.Recalculate(TssRecalcMode::Full);
    const QString mine = dir.filePath(QStringLiteral("model.xlsx"));
    ASSERT_TRUE(Write(ours.workbook, mine));

    const QString theirsText = RunScript({QStringLiteral("dump"), dir.filePath(QStringLiteral("libreoffice.xlsx"))}, rc, errors);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const QString oursText = RunScript({QStringLiteral("dump"), mine}, rc, errors);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    // The untouched fixture is dumped too, only to tell whether the model moved its
    // conditional-format ranges.
    const QString beforeText = RunScript({QStringLiteral("dump"), fixture}, rc, errors);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const auto theirs = Flatten(QJsonDocument::fromJson(theirsText.toUtf8()).object());
    const auto model = Flatten(QJsonDocument::fromJson(oursText.toUtf8()).object());
    const auto before = Flatten(QJsonDocument::fromJson(beforeText.toUtf8()).object());
    // Text that is not valid JSON parses to an empty object, so the raw output is shown here in
    // place of a long list of differences.
    ASSERT_FALSE(theirs.empty()) << theirsText.toStdString();

    // Where the two programs knowingly differ: key, LibreOffice's text, ours.
    struct Known {
        const char* key;
        const char* theirs;
        const char* ours;
        const char* why;
    };
    const Known known[] = {
        {"names below", "#REF!", "(none)",
         "a name whose cells were all deleted becomes invalid with us, and the writer leaves invalid names out; "
         "LibreOffice keeps the name as #REF!"},
        {"names gone", "#REF!", "(none)", "the same, for a cell of a deleted whole-width band"},
    };
    // Formats follow rows only once the conditional-format table joins the row
    // moves; until then their ranges are reported, not compared.
    const bool formatsMove = model.at(QStringLiteral("conditional Data")) != before.at(QStringLiteral("conditional Data"));

    QStringList differences;
    // The union of both key sets is walked, so an entry found on one side only is compared with
    // "(none)" instead of being overlooked.
    std::set<QString> keys;
    for (const auto& entry : theirs)
        keys.insert(entry.first);
    for (const auto& entry : model)
        keys.insert(entry.first);
    for (const QString& key : keys) {
        const QString a = theirs.count(key) ? theirs.at(key) : QStringLiteral("(none)");
        const QString b = model.count(key) ? model.at(key) : QStringLiteral("(none)");
        if (a == b)
            continue;
        const QString line = QStringLiteral("%1: LibreOffice %2, model %3").arg(key, a, b);
        const char* why = nullptr;
        // Key and both texts have to match. If either program starts giving another answer, the
        // entry no longer applies and the line counts as a difference.
        for (const Known& k : known)
            if (key == QLatin1String(k.key) && a == QLatin1String(k.theirs) && b == QLatin1String(k.ours))
                why = k.why;
        if (!formatsMove && key.startsWith(QLatin1String("conditional ")))
            why = "conditional formats do not follow row moves yet";
        if (why)
            std::cout << "known difference: " << line.toStdString() << " (" << why << ")\n";
        else
            differences << line;
    }
    // Differences are gathered first, so one run reports them all.
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

} // namespace
