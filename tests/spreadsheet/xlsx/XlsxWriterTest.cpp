// The writer as its callers use it: the whole package against the office
// suites, the calc probe, the export's own changes to the workbook undone,
// and saving.

#include "XlsxTestSupport.h"
#include "support/system/KilledAtRename.h"

#include "spreadsheet/model/styles/ssStyleCache.h"

#include <QJsonArray>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {

TEST(XlsxOffice, SuitesOpenAndReadTheSameValues)
{
    TestWorkbook t;
    // A name that needs quotes (Gnumeric refuses doubled apostrophes in any
    // package's names, so the blank is the case both suites can read).
    TssSheet* s = t.AddSheet(QStringLiteral("Sales data"));
    SetNumber(s, 1, 1, 0.1 + 0.2);
    SetText(s, 2, 1, QStringLiteral(" lead"));
    s->Cells().Values().SetValue(3, 1, TssValue::CreateBoolean(false));
    s->Cells().Values().SetValue(4, 1, TssValue::CreateError(errNotSupported));
    SetNumber(s, 1, 2, 4);
    SetInput(s, 2, 2, QStringLiteral("=A2*10"));
    s->SetFlapRow(1);
    s->PrintArea().SetRect(TRect{0, 0, 3, 1});
    const QJsonObject read = CheckPackage(WritePackageBytes(t.workbook), true);
    const QJsonObject office = read["office"].toObject();
    for (const QString& tool : {QStringLiteral("soffice"), QStringLiteral("ssconvert")}) {
        const QJsonArray rows = office[tool].toArray().at(0).toArray();
        ASSERT_GE(rows.size(), 2) << tool.toStdString();
        // The suites print 15 significant digits: equal within a few units in the last place.
        EXPECT_DOUBLE_EQ(rows.at(0).toArray().at(0).toString().toDouble(), 0.1 + 0.2) << tool.toStdString();
        EXPECT_EQ(rows.at(0).toArray().at(1).toString(), QStringLiteral(" lead")) << tool.toStdString();
        EXPECT_EQ(rows.at(0).toArray().at(3).toString(), QStringLiteral("#VALUE!")) << tool.toStdString();
        EXPECT_EQ(rows.at(1).toArray().at(1).toString(), QStringLiteral("40")) << tool.toStdString();
    }
}

TEST(XlsxWriter, SameWorkbookGivesSameBytes)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    SetText(s, 1, 1, QStringLiteral("x"));
    SetNumber(s, 2, 1, 0.1);
    const QByteArray first = WritePackageBytes(t.workbook);
    // Across a change of the two-second DOS clock tick.
    QThread::sleep(2);
    EXPECT_EQ(WritePackageBytes(t.workbook), first);
}

TEST(XlsxWriter, CalcProbeFailsToZeroVersion)
{
    TestWorkbook t;
    t.AddSheet();
    TssXLSXWriter writer(&t.workbook, true);
    EXPECT_EQ(writer.CalcMajor(), 0);
    EXPECT_FALSE(writer.IsCalcVersionAtLeast(4, 3));
    EXPECT_TRUE(writer.OfficeSuiteVersionBelow(4, 3));
    struct Case {
        const char* text;
        int major, minor;
    };
    for (const Case& c : {Case{"4.1.6", 4, 1}, Case{"7", 0, 0}, Case{"7.x", 7, 0}, Case{"x.3", 0, 0}, Case{"24.2", 24, 2}}) {
        int major = -1, minor = -1;
        TssXLSXWriter::ParseCalcVersion(QString::fromLatin1(c.text), major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(XlsxWriter, AdditionalValuesAreWrittenThenUndone)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    SetNumber(s, 1, 1, 42);
    TssXSLXQstExportInfos infos;
    infos.AdditionalValues = {{s, ssPoint(1, 1), QStringLiteral("over")}, {s, ssPoint(2, 1), QStringLiteral("new")}};
    const QJsonObject read = CheckPackage(WritePackageBytes(t.workbook, &infos));
    const QJsonObject cells = SheetRead(read, 0)["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["v"].toString(), QStringLiteral("over"));
    EXPECT_EQ(cells["B1"].toObject()["v"].toString(), QStringLiteral("new"));
    EXPECT_TRUE(cells["B1"].toObject()["quote"].toBool());
    // The cell that held a value has it back; the other is empty again.
    ASSERT_NE(s->GetValue(1, 1), nullptr);
    EXPECT_EQ(s->GetValue(1, 1)->AsNumber(), 42);
    EXPECT_EQ(s->GetValue(2, 1), nullptr);
    EXPECT_FALSE(t.workbook.IsLocked());
    EXPECT_FALSE(t.workbook.IsExporting());
}

TEST(XlsxSave, FailuresKeepThePreviousFile)
{
    TestWorkbook t;
    SetNumber(t.AddSheet(), 1, 1, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("previous");
    }
    TssXLSXWriter writer(&t.workbook, false);
    QString error;

    // Permissions do not stop the super-user: the read-only folder only counts for others.
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(writer.SaveToFile(path, nullptr, error));
        EXPECT_EQ(error, QStringLiteral("Unable to write file \"%1\": access denied").arg(path));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file-size limit below the package's size.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    error.clear();
    const bool saved = writer.SaveToFile(path, nullptr, error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    // The system's reason, not a guess that the file is read-only.
    EXPECT_EQ(error.toStdString(), QStringLiteral("Unable to write file \"%1\": file too large").arg(path).toStdString());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous"));
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.xlsx")});

    EXPECT_TRUE(writer.SaveToFile(path, nullptr, error)) << error.toStdString();
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    EXPECT_TRUE(written.readAll().startsWith("PK"));
}

// An export is the user's document: readable as the umask allows, like any
// file of theirs. One killed between naming its copy and the rename leaves
// that copy beside the workbook until the next export of the same workbook.
TEST(XlsxSave, AnExportFollowsTheUmaskAndTheNextExportClearsAKilledOnesCopy)
{
    TestWorkbook t;
    SetNumber(t.AddSheet(), 1, 1, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    TssXLSXWriter writer(&t.workbook, false);
    QString error;
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(writer.SaveToFile(path, nullptr, error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    const auto listing = [&] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    ASSERT_TRUE(KilledAtRename([&] { return writer.SaveToFile(path, nullptr, error); }));
    EXPECT_EQ(listing().size(), 2) << listing().join(u' ').toStdString();
    ASSERT_TRUE(writer.SaveToFile(path, nullptr, error)) << error.toStdString();
    EXPECT_EQ(listing(), QStringList{QStringLiteral("book.xlsx")});
    ::umask(oldMask);
}

// A long export tells how far it is: the rows of each sheet as they are
// written, then the package deflated.
TEST(XlsxSave, ProgressFollowsTheRowsOfEachSheetThenTheDeflating)
{
    TestWorkbook t;
    TssSheet* first = t.AddSheet(QStringLiteral("One"));
    TssSheet* second = t.AddSheet(QStringLiteral("Two"));
    constexpr int Rows = 20000;
    for (int r = 1; r <= Rows; ++r) {
        SetNumber(first, 1, r, r);
        SetText(first, 2, r, QStringLiteral("line %1").arg(r));
    }
    SetNumber(second, 1, 3, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    TssXLSXWriter writer(&t.workbook, false);
    std::vector<TssXLSXProgress> steps;
    writer.OnProgress = [&steps](const TssXLSXProgress& at) {
        steps.push_back(at);
        return true;
    };
    QString error;
    ASSERT_TRUE(writer.SaveToFile(path, nullptr, error)) << error.toStdString();
    // Each stage in order, each step at or past the one before, up to its end.
    const struct {
        int sheet, total;
    } stages[] = {{1, Rows}, {2, 3}, {0, 1000}};
    size_t i = 0;
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.sheet);
        int last = -1, between = 0;
        for (; i < steps.size() && steps[i].Sheet == stage.sheet; ++i) {
            EXPECT_EQ(steps[i].Total, stage.total);
            EXPECT_EQ(steps[i].Sheets, stage.sheet > 0 ? 2 : 0);
            EXPECT_GE(steps[i].Done, last);
            last = steps[i].Done;
            between += last > 0 && last < stage.total;
        }
        EXPECT_EQ(last, stage.total);
        if (stage.total > 3)
            EXPECT_GE(between, 3);
    }
    EXPECT_EQ(i, steps.size());
}

// A false answer to the progress stops the export wherever it is: no error,
// nothing left in the folder but the previous file, as it was, and the
// workbook as before the export.
TEST(XlsxSave, AFalseAnswerToTheProgressCancelsAndKeepsThePreviousFile)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    for (int r = 1; r <= 20000; ++r)
        SetText(s, 1, r, QStringLiteral("line %1").arg(r));
    const struct {
        const char* name;
        int sheet;
    } cases[] = {{"while the rows are written", 1}, {"while the package is deflated", 0}};
    for (const auto& c : cases)
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(previous);
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("book.xlsx"));
            if (previous) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("previous");
            }
            TssXLSXWriter writer(&t.workbook, false);
            int after = 0;
            bool stopped = false;
            writer.OnProgress = [&](const TssXLSXProgress& at) {
                after += stopped;
                stopped = stopped || (at.Sheet == c.sheet && at.Done > 0 && at.Done < at.Total);
                return !stopped;
            };
            QString error = QStringLiteral("unset");
            EXPECT_FALSE(writer.SaveToFile(path, nullptr, error));
            EXPECT_TRUE(stopped);
            EXPECT_EQ(after, 0);
            EXPECT_EQ(error, QString());
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(left, previous ? QStringList{QStringLiteral("book.xlsx")} : QStringList{});
            if (previous) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), QByteArray("previous"));
            }
            EXPECT_FALSE(t.workbook.IsLocked());
            EXPECT_FALSE(t.workbook.IsExporting());
        }
}

// Before any row is written the writer gathers what the parts share and
// lists each sheet's cells; a false answer to the progress asked meanwhile
// stops the write there as it stops it between rows: nothing written, the
// workbook as before, and its cells free for the next export, which gives the
// bytes of one never stopped.
TEST(XlsxSave, AFalseAnswerBeforeTheRowsCancelsAndLeavesTheCellsFree)
{
    enum TFill { Texts, Numbers, StyledEmptyCells };
    const struct {
        const char* name;
        int sheet;   // the sheet the progress stands at when it answers false
        TFill fill;
        int asked;   // the time the progress is asked there when it answers false
    } cases[] = {{"while the shared texts are gathered", 1, Texts, 1},
                 {"while the second sheet's cells are listed", 2, Numbers, 1},
                 // Asked again while they are listed, before the first row.
                 {"while the second sheet's empty cells of a style are listed", 2, StyledEmptyCells, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorkbook t;
        TssSheet* first = t.AddSheet(QStringLiteral("One"));
        TssSheet* second = t.AddSheet(QStringLiteral("Two"));
        TssSheet* filled = c.sheet == 1 ? first : second;
        SetNumber(c.sheet == 1 ? second : first, 1, 1, 1);
        TssCellStyleRec* styled = nullptr;
        if (c.fill == StyledEmptyCells) {
            TssCellStyleRec rec = *t.workbook.StyleCache().GetDefaultRec();
            rec.BackgroundColor = 0xCCEEFF;
            styled = t.workbook.StyleCache().InternStyle(rec, nullptr);
        }
        for (int r = 1; r <= 3000; ++r) {
            if (c.fill == Texts)
                SetText(filled, 1, r, QStringLiteral("line %1").arg(r));
            else if (c.fill == Numbers)
                SetNumber(filled, 1, r, r);
            else
                filled->Cells().SetStyleRec(1, r, styled);
        }
        const QByteArray whole = WritePackageBytes(t.workbook);
        TssXLSXWriter writer(&t.workbook, false);
        // Asked at every 1,024 cells looked at, however fast they go.
        writer.ProgressEveryMs = 0;
        std::vector<TssXLSXProgress> heard;
        int asked = 0;
        writer.OnProgress = [&](const TssXLSXProgress& at) {
            heard.push_back(at);
            return at.Sheet != c.sheet || ++asked < c.asked;
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QString error = QStringLiteral("unset");
        EXPECT_FALSE(writer.SaveToFile(path, nullptr, error));
        EXPECT_EQ(error, QString());
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().Sheet, c.sheet);
        EXPECT_EQ(heard.back().Done, 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_FALSE(t.workbook.IsLocked());
        EXPECT_FALSE(t.workbook.IsExporting());
        EXPECT_EQ(WritePackageBytes(t.workbook), whole);
    }
}

} // namespace
