// Runs the case tables of the function families: each line of a table calls
// one function through the repository with literal or reference arguments on
// a small sheet and compares the result.
//
// Table lines:
//   # comment
//   clear                       empties the sheet
//   cell A1 = <value>           puts a value in a cell
//   NAME | arg | arg => <value> [@B2]
//   settings en | settings fr  the workbook's format settings
//   clock 2026-12-14T10:30:00    fixes the program's clock for the rest of the table
// A value is a number, TRUE or FALSE, "text", #ERROR, or ~ (empty); an
// argument may also be a cell or range (A1, A1:B3). An expected value may be
// "ref A1:B3" (the function returns the reference itself). @B2 is the cell at
// which the formula is evaluated (default A100).

#include "common/base/Clock.h"
#include "common/text/LocaleFormats.h"
#include "common/text/LocaleInfo.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One table file makes one test, and its lines run in order against the same workbook, value
// manager and current sheet, so a cell, settings or clock line affects the cases after it. RunLine
// carries out such lines itself and hands the rest to RunCase, which parses the arguments, calls
// the function directly without a formula, and compares the result. Each table gets a new fixture,
// so cells and settings do not pass from one table to the next.
class FunctionCaseTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        // Emptied before registering, so the tables run on the full set of families whatever an
        // earlier suite left in the repository.
        FreeFunctionRepository();
        RegisterFunctionFamilies();
    }
    static void TearDownTestSuite() { FreeFunctionRepository(); }

    void SetUp() override { sheet = wb.AddSheet(QStringLiteral("Sheet1")); }
    // The fixed clock is static and would outlive the fixture, so it is released here even when
    // the table set none.
    void TearDown() override { TClock::SetFixed(std::nullopt); }

    // Accepts upper-case addresses without "$". A single cell gives a range with equal corners,
    // and corners in any order are sorted, so B3:A1 becomes A1:B3. On false the range is left
    // untouched.
    bool ParseRange(const QString& text, TssRect& range)
    {
        static const QRegularExpression pattern(QStringLiteral("^[A-Z]{1,3}[0-9]+(:[A-Z]{1,3}[0-9]+)?$"));
        if (!pattern.match(text).hasMatch()) return false;
        const QStringList corners = text.split(u':');
        bool colAbs = false, rowAbs = false;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!ParseCellRefText(corners[0], c1, r1, colAbs, rowAbs)) return false;
        c2 = c1;
        r2 = r1;
        if (corners.size() == 2 && !ParseCellRefText(corners[1], c2, r2, colAbs, rowAbs)) return false;
        range = ssRect(std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
        return true;
    }

    // A literal value; null for a text that is none.
    TssValuePtr ParseLiteral(const QString& text)
    {
        // Quotes are looked at before TRUE, "#" and numbers, so "TRUE" in quotes stays a string.
        // Only the outer quotes are removed; nothing inside is unescaped.
        if (text == u'~') return TssValue::Create();
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            return TssValue::CreateString(text.mid(1, text.size() - 2));
        if (text == QStringLiteral("TRUE") || text == QStringLiteral("FALSE"))
            return TssValue::CreateBoolean(text == QStringLiteral("TRUE"));
        TssValuePtr value(TssValue::Create());
        if (text.startsWith(u'#')) {
            if (TssValueManager::TryTextToError(text, flEN, *value)) return value;
            return nullptr;
        }
        bool ok = false;
        const double x = text.toDouble(&ok);
        if (!ok) return nullptr;
        value->SetNumber(x);
        return value;
    }

    // Addresses are tried first; a quoted "A1" fails the address pattern and stays a string. A1:A1
    // becomes a cell reference, like A1.
    TssValuePtr ParseArgument(const QString& text)
    {
        TssRect range;
        if (!ParseRange(text, range)) return ParseLiteral(text);
        if (range.GetLeft() == range.GetRight() && range.GetTop() == range.GetBottom())
            return TssValue::CreateCellReference(sheet, range.TopLeft);
        return TssValue::CreateRangeReference(sheet, range);
    }

    // Serves failure messages and also the comparison in Matches. Seventeen significant digits are
    // enough to tell any two doubles apart.
    static QString Describe(const TssValue& v)
    {
        switch (v.Kind()) {
        case TssValueKind::Empty: return QStringLiteral("~");
        case TssValueKind::Boolean: return v.GetBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case TssValueKind::Number: return QString::number(v.AsNumber(), 'g', 17);
        case TssValueKind::String: return u'"' + v.GetText() + u'"';
        case TssValueKind::Error: return QStringLiteral("error %1").arg(v.GetErrorCode());
        case TssValueKind::Reference: return QStringLiteral("ref ") + v.GetReference()->ToString();
        }
        return {};
    }

    // Kinds must agree, so the number 1 does not match TRUE, nor an empty value "". Numbers may
    // differ by 1e-9 up to size 1 and in proportion above: an expected 2000 allows 2e-6. Other
    // kinds also match when their descriptions are the same, which lets references compare by
    // their text.
    static bool Matches(const TssValue& actual, const TssValue& expected)
    {
        if (actual.Kind() != expected.Kind()) return false;
        if (!actual.IsNumber()) return TssValue::Equals(actual, &expected) || Describe(actual) == Describe(expected);
        const double a = actual.AsNumber();
        const double e = expected.AsNumber();
        return std::fabs(a - e) <= 1e-9 * std::max(1.0, std::fabs(e));
    }

    void RunLine(const QString& where, const QString& line);
    void RunCase(const QString& where, const QString& line);

    // Declared before vm, which holds its address: members are destroyed in reverse order, so the
    // workbook outlives the manager.
    TssWorkbook wb{flEN};
    TssValueManager vm{&wb};
    TssSheet* sheet = nullptr;
};

void FunctionCaseTest::RunLine(const QString& where, const QString& line)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(u'#')) return;
    if (text == QStringLiteral("clear")) {
        // Nothing is erased: a new sheet becomes the current one, and later cells and references
        // go there. Earlier sheets stay in the workbook, so the count gives a fresh name.
        sheet = wb.AddSheet(QStringLiteral("Sheet%1").arg(wb.GetSheetCount() + 1));
        return;
    }
    if (text.startsWith(QStringLiteral("settings "))) {
        TFormatSettings settings;
        if (text.endsWith(QStringLiteral("en"))) GetUSFormatSettings(settings);
        else GetLocaleFormatSettings(LocaleIdFromName(QStringLiteral("fr_FR")), settings);
        wb.SetFormatSettings(settings);
        return;
    }
    if (text.startsWith(QStringLiteral("clock "))) {
        TClock::SetFixed(QDateTime::fromString(text.mid(6).trimmed(), Qt::ISODate));
        return;
    }
    if (text.startsWith(QStringLiteral("cell "))) {
        // The first "=" divides the line, so the value may contain more of them. In "cell A1 = 5"
        // it is at 8, and the three characters from 5 on, trimmed, give A1.
        const qsizetype eq = text.indexOf(u'=');
        TssRect range;
        ASSERT_TRUE(eq > 0 && ParseRange(text.mid(5, eq - 5).trimmed(), range)) << where.toStdString();
        TssValuePtr value = ParseLiteral(text.mid(eq + 1).trimmed());
        ASSERT_TRUE(value) << where.toStdString();
        // Only the top left cell is filled, even if the line names a range.
        sheet->Cells().Values().SetValue(range.GetLeft(), range.GetTop(), std::move(value));
        return;
    }
    RunCase(where, text);
}

void FunctionCaseTest::RunCase(const QString& where, const QString& line)
{
    const std::string at = where.toStdString() + ": " + line.toStdString();
    // The first "=>" ends the call and every "|" before it separates arguments, even within
    // quotes, so a quoted argument can hold neither.
    const qsizetype arrow = line.indexOf(QStringLiteral("=>"));
    ASSERT_GT(arrow, 0) << at;
    const QStringList call = line.left(arrow).split(u'|');
    QString expectedText = line.mid(arrow + 2).trimmed();
    TssRect origin;
    ParseRange(QStringLiteral("A100"), origin);
    int col = origin.GetLeft(), row = origin.GetTop();
    // The last " @" counts, so an expected text may contain one itself if a cell address follows
    // at the end. "5 @B2" splits into 5 and column 2, row 2.
    const qsizetype atPos = expectedText.lastIndexOf(QStringLiteral(" @"));
    if (atPos >= 0) {
        TssRect cell;
        ASSERT_TRUE(ParseRange(expectedText.mid(atPos + 2), cell)) << at;
        col = cell.GetLeft();
        row = cell.GetTop();
        expectedText = expectedText.left(atPos).trimmed();
    }
    // Names are looked up in English whatever the settings line chose.
    TssFunction* function = GetFunctionRepository().Find(call[0].trimmed(), flEN);
    ASSERT_NE(function, nullptr) << at;
    TssValueList arguments;
    // Piece 0 is the name, so "NAME => 1" calls with no arguments. A blank between bars is no
    // literal and fails the line; an empty argument is written "~".
    for (int i = 1; i < call.size(); ++i) {
        TssValuePtr argument = ParseArgument(call[i].trimmed());
        ASSERT_TRUE(argument) << at << " (argument " << i << ")";
        arguments.Add(std::move(argument));
    }
    TssValuePtr expected;
    // Without the "ref " prefix an address is read as a literal and rejected, so a case must say
    // when it expects a reference.
    if (expectedText.startsWith(QStringLiteral("ref "))) expected = ParseArgument(expectedText.mid(4));
    else expected = ParseLiteral(expectedText);
    ASSERT_TRUE(expected) << at << " (expected value)";
    TssFunctionExtra extra;
    extra.Sheet = sheet;
    extra.Col = col;
    extra.Row = row;
    TssValuePtr result(function->Call(arguments, &vm, &extra));
    ASSERT_TRUE(result) << at;
    EXPECT_TRUE(Matches(*result, *expected)) << at << "\n  got " << Describe(*result).toStdString();
}

TEST_P(FunctionCaseTest, Table)
{
    const QString path = QStringLiteral(HX_TEST_DATA_DIR "/cases/") + QString::fromLatin1(GetParam());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QTextStream in(&file);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        // A failed ASSERT inside RunLine or RunCase returns only from that function, so the loop
        // goes on and one run reports all failing lines, each with its table and one-based line
        // number.
        RunLine(QStringLiteral("%1:%2").arg(QString::fromLatin1(GetParam())).arg(number), line);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FunctionCaseTest,
                         ::testing::Values("financial.cases", "logic.cases", "information.cases", "math.cases",
                                           "statistical.cases", "text.cases"));
// A second instantiation needs a prefix of its own. GoogleTest treats it as a separate suite, so
// the repository is emptied and registered again for it.
INSTANTIATE_TEST_SUITE_P(LookupDateOwn, FunctionCaseTest, ::testing::Values("lookup.cases", "datetime.cases"));

} // namespace
