// The worksheet's list validations: the formula each data source gives, and
// the cells they cover when a questionnaire pattern repeats their rows.

#include "XlsxTestSupport.h"

#include "spreadsheet/model/objects/ObjectsFixture.h"
#include "spreadsheet/xlsx/ssXLSXDataValidations.h"

#include "common/xml/SimpleXMLWriter.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A list validation on A1 (and copies of it further down) with or without a
// repeated row pattern, and the validations the sheet gets.
struct ValidationCase {
    // Used as the test's name suffix by the generator below, so it must be unique and hold
    // letters, digits or underscores alone.
    const char* name;
    int masterRows; // 0: no pattern
    // Rows of column A that get the data source, counted from 1.
    std::vector<int> rows;
    // The expected sqref values in document order, joined by "|"; a space inside a value separates
    // the cells of a single validation.
    const char* sqrefs;
};

class XlsxValidations : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(XlsxValidations, FollowPatterns)
{
    TestWorkbook t;
    TssSheet* s = t.AddSheet(QStringLiteral("Data"));
    TssDataSource* source = s->AddDataSource(
        TssDataSource::CreateFixedList(TssCell(s, 1, 1), {QStringLiteral("yes"), QStringLiteral("no")}));
    for (const int row : GetParam().rows)
        s->Cells().DataSources().SetDataSource(1, row, source);
    TssXSLXQstExportInfos infos;
    // The first rectangle is the master, A1 to column C of its last row, and the second is the
    // area its copies fill, A1:C10. With two master rows the list in A1 comes back every second
    // row: A1, A3, A5, A7, A9. A3 then belongs to that validation and gets none of its own.
    if (GetParam().masterRows > 0)
        infos.PatternInfos.push_back({s, TssRect{ssPoint(1, 1), ssPoint(3, GetParam().masterRows)},
                                      TssRect{ssPoint(1, 1), ssPoint(3, 10)}});
    const QByteArray bytes = WritePackageBytes(t.workbook, &infos);
    const QString xml = ReadPackage(bytes).Text(QStringLiteral("xl/worksheets/sheet1.xml"));
    QStringList sqrefs;
    // The 7 is the length of the searched text up to its opening quote, and the search resumes one
    // character on so that it advances. Any sqref in the sheet counts, whatever its element, so
    // another element bearing one would fail the case.
    for (qsizetype at = xml.indexOf(QLatin1String("sqref=\"")); at >= 0; at = xml.indexOf(QLatin1String("sqref=\""), at + 1))
        sqrefs << xml.mid(at + 7, xml.indexOf(QLatin1Char('"'), at + 7) - at - 7);
    EXPECT_EQ(sqrefs.join(QLatin1Char('|')), QLatin1String(GetParam().sqrefs)) << xml.toStdString();
    CheckPackage(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxValidations,
    ::testing::Values(ValidationCase{"NoPatternEachCell", 0, {1, 3}, "A1|A3"},
                      ValidationCase{"OneRowMasterCoversArea", 1, {1, 2, 3}, "A1:A10"},
                      ValidationCase{"TwoRowMasterListsRepetitions", 2, {1, 3}, "A1 A3 A5 A7 A9"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cell-object tests' workbook (sheets "Sheet1" and "Data"), each sheet
// bearing "<name>_x" in the package.
class XlsxValidationFormulas : public ObjectsTest {
protected:
    // The renames are in place before a test body runs. Sources are still built with the model's
    // sheet names; the new names show in the formulas alone.
    XlsxValidationFormulas()
    {
        infos.SheetRenames.Add(QStringLiteral("Sheet1"), QStringLiteral("Sheet1_x"));
        infos.SheetRenames.Add(QStringLiteral("Data"), QStringLiteral("Data_x"));
    }
    // Contexts are given its address, so it has to stay alive as long as they are used.
    TssXSLXQstExportInfos infos;
    QStringList warnings;
};

// Writes one validation per source into a worksheet fragment checked by xmllint.
QString ExportAndLint(const std::vector<const TssDataSource*>& sources, const TssCell& cell,
                      TssXLSXDataValidations& validations)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the buffer is read below. The
        // dataValidations element gives the fragment the single root that a well-formed document
        // needs.
        TSimpleXMLWriter writer(&buffer, true);
        writer.StartElement(QStringLiteral("dataValidations"));
        for (const TssDataSource* source : sources)
            validations.WriteValidation(*source, cell, writer, cell.GetRefText());
        writer.EndElement();
        writer.Finish();
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/sheet.xml");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(buffer.data());
    // Closing flushes the file, so that xmllint, a separate process, sees all of it.
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    lint.waitForFinished();
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    return QString::fromUtf8(buffer.data());
}

TEST_F(XlsxValidationFormulas, ExportedListsAreWellFormedAndBadItemsAreLeftOut)
{
    auto fixed = TssDataSource::CreateFixedList(Cell(1, 1), {QStringLiteral("one"), QStringLiteral("a,b"),
                                                             QStringLiteral("say \"hi\""), QStringLiteral("<&>")});
    // The source belongs to A1 while the validation is written for A2, so its relative range moves
    // one row down: A1:A4 becomes A2:A5.
    auto range = TssDataSource::CreateRange(Cell(1, 1), QStringLiteral("Data"), Range(QStringLiteral("A1:A4")),
                                            TssRefFlags{});
    const TssXLSXContext context(workbook, &infos, TssXLSXCalcTarget{});
    TssXLSXDataValidations validations(context, warnings);
    const QString xml = ExportAndLint({fixed.get(), range.get()}, Cell(1, 2), validations);
    // The items with a comma or a quote are dropped one by one, and the two that remain still make
    // a list, escaped for XML.
    EXPECT_TRUE(xml.contains(QStringLiteral("<formula1>\"one,&lt;&amp;&gt;\"</formula1>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<formula1>Data_x!A2:A5</formula1>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("type=\"list\" showErrorMessage=\"0\" showInputMessage=\"0\" sqref=\"A2\"")));
    ASSERT_EQ(warnings.size(), 2);
    // Warnings name the sheet as the model does, Sheet1, not as the package does, Sheet1_x.
    EXPECT_EQ(warnings[0], QStringLiteral("Validation list item \"a,b\" at Sheet1!A2 invalid: contains comma or ")
                               + workbook.FormatSettings().ListSeparator);
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("say \"hi\"")));
    EXPECT_EQ(host.log.size(), 2);

    // An office suite older than 4.3 gets absolute list ranges.
    const TssXLSXContext old(workbook, &infos, TssXLSXCalcTarget{true, 4, 2});
    // The absolute form is still shifted for the cell: rows 2 to 5, not 1 to 4.
    EXPECT_EQ(TssXLSXDataValidations(old, warnings).ListFormula(*range, Cell(1, 2)), QStringLiteral("Data_x!$A$2:$A$5"));
}

TEST_F(XlsxValidationFormulas, ListsLongerThan260CharactersAreNotExported)
{
    const TssXLSXContext context(workbook, &infos, TssXLSXCalcTarget{});
    struct Case {
        int length; // of the quoted text
        bool exported;
    };
    // Both sides of the limit, which counts the two quotes around the list: 258 characters and the
    // quotes make 260 and pass, 259 make 261 and give an empty formula with one warning.
    for (const Case& c : {Case{260, true}, Case{261, false}}) {
        const QString item(c.length - 2, u'x');
        auto source = TssDataSource::CreateFixedList(Cell(1, 1), {item});
        // A fresh list for each case, so that its size is the count of that case alone and the
        // shared warnings stay empty for the French message below.
        QStringList reported;
        const QString formula = TssXLSXDataValidations(context, reported).ListFormula(*source, Cell(1, 1));
        EXPECT_EQ(!formula.isEmpty(), c.exported) << c.length;
        EXPECT_EQ(reported.size(), c.exported ? 0 : 1) << c.length;
        if (!c.exported)
            EXPECT_EQ(reported[0],
                      QStringLiteral("Validation list at Sheet1!A1 is invalid: it contains 261 chars (Excel maximum is 260)"));
    }
    UseLanguage(lgFrench);
    // 300 characters and the two quotes give the 302 of the message.
    TssXLSXDataValidations(context, warnings)
        .ListFormula(*TssDataSource::CreateFixedList(Cell(1, 1), {QString(300, u'x')}), Cell(1, 1));
    // English is restored before the check; the warning was already worded in French when it was
    // added.
    UseLanguage(lgEnglish);
    // value(0) gives an empty string when no warning came, so the check fails instead of reading
    // past the list.
    EXPECT_EQ(warnings.value(0), QStringLiteral("La liste de validation en Sheet1!A1 est invalide: elle contient "
                                                "302 caractères (le maximum autorisé par Excel est de 260)"));
}

} // namespace
