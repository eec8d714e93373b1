// The "definedName" elements of a package that LibreOffice writes from a
// small flat document (absolute, relative, constant, formula, broken, local
// and hidden names), read back as the questionnaire reader reads them.

#include "support/spreadsheet/TestWorkbook.h"

#include "common/xml/SAXAttribute.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

class LogHost : public IssWorkbookHost {
public:
    // Each entry reads "level text", so an expected "1 Zone nommée ..." checks the message and
    // also that it was logged at level 1.
    void WriteLog(int level, const QString& text) override { log << QString::number(level) + u' ' + text; }
    QStringList log;
};

struct Package {
    QStringList sheetNames;
    std::vector<std::unique_ptr<TSAXElement>> names;
};

// The fixture converted by a headless LibreOffice with a throw-away profile;
// the workbook part read from the package.
bool ConvertFixture(const QTemporaryDir& dir, QByteArray& workbookXml, QString& why)
{
    // A false return here and below makes the test skip itself with the text left in why, so a
    // machine without the tools, or a conversion that fails, doesn't turn the suite red.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (soffice.isEmpty() || unzip.isEmpty()) {
        why = QStringLiteral("soffice or unzip not installed");
        return false;
    }
    QProcess convert;
    // The profile sits inside the temporary directory, so the run neither reads nor changes the
    // user's own LibreOffice settings and is deleted along with the directory. The output keeps
    // the base name of the input, and the extraction step relies on that: names.fods becomes
    // names.xlsx in the same directory.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                            QStringLiteral("--outdir"), dir.path(),
                            QStringLiteral(HX_TEST_DATA_DIR "/names.fods")});
    // The limit is in milliseconds, so 240000 gives the first start of a fresh profile four
    // minutes. waitForFinished is also false when the program could not start; the exit code is
    // read only once the process has ended.
    if (!convert.waitForFinished(240000) || convert.exitCode() != 0) {
        why = QStringLiteral("conversion failed: ") + QString::fromLocal8Bit(convert.readAllStandardError());
        return false;
    }
    QProcess extract;
    // With -p unzip writes the part to standard output, so the XML is taken from the pipe and no
    // extracted file is left on disk.
    extract.start(unzip, {QStringLiteral("-p"), dir.path() + QStringLiteral("/names.xlsx"), QStringLiteral("xl/workbook.xml")});
    if (!extract.waitForFinished(60000) || extract.exitCode() != 0) {
        why = QStringLiteral("no workbook part in the package");
        return false;
    }
    workbookXml = extract.readAllStandardOutput();
    return true;
}

Package ReadPackage(const QByteArray& xml)
{
    Package package;
    QXmlStreamReader reader(xml);
    // readNextStartElement returns false on each closing tag, not just at the end of the document,
    // so atEnd decides when to stop. That lets the loop walk the whole tree whatever the nesting;
    // the test below passes over the stops that aren't opening tags. Malformed XML also ends the
    // loop, since atEnd is true after an error.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        // name() is the local name without a prefix, so the match doesn't depend on how the
        // package abbreviates its namespaces.
        if (reader.name() == u"sheet") {
            package.sheetNames << reader.attributes().value(QStringLiteral("name")).toString();
        } else if (reader.name() == u"definedName") {
            auto element = std::make_unique<TSAXElement>(QStringLiteral("definedName"));
            // Attributes must be copied before the text is read: readElementText moves the reader
            // to the closing tag, where the attributes of the opening tag are no longer available.
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element->AddAttribute(new TSAXAttribute(attribute.name().toString(), attribute.value().toString()));
            element->SetText(reader.readElementText());
            package.names.push_back(std::move(element));
        }
    }
    return package;
}

// Feeds each converted name to LoadFromXml, compares kind, text and log with a table, then stores
// the loaded ones where a formula can use them. The closing calculation shows that the names work
// together in an evaluation, beyond merely reading back correctly.
TEST(LibreOfficeNamesTest, NamesLoadAsTheirKindOrAreSkippedWithTheirMessage)
{
    QTemporaryDir dir;
    QByteArray xml;
    QString why;
    if (!ConvertFixture(dir, xml, why))
        GTEST_SKIP() << why.toStdString();
    const Package package = ReadPackage(xml);
    // The order matters as well as the names: the list is handed to LoadFromXml, and the name
    // Local is expected to resolve index 0 to Sheet1.
    ASSERT_EQ(package.sheetNames, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Data")}));

    UseFormulaEngine();
    LogHost host;
    TssWorkbook workbook(flEN, &host);
    TssSheet* sheet1 = workbook.AddSheet(QStringLiteral("Sheet1"));
    workbook.AddSheet(QStringLiteral("Data"));
    // The arguments are column then row, so B2, B3 and B4 receive 1, 2 and 3. The sum at the end
    // of the test depends on these values.
    for (int row = 2; row <= 4; ++row)
        SetNumber(sheet1, 2, row, row - 1);

    enum Kind { Skipped, Reference, Constant, Formula };
    struct Expected {
        Kind kind;
        const char* text;    // as the name writes itself back
        const char* message; // logged when skipped
    };
    const std::map<QString, Expected> expected = {
        {QStringLiteral("_xlnm._FilterDatabase"), {Skipped, "", ""}},
        {QStringLiteral("Absolute"), {Reference, "Sheet1!$A$1:$B$4", ""}},
        {QStringLiteral("Answer"), {Constant, "42", ""}},
        {QStringLiteral("Broken"), {Skipped, "", "1 Zone nommée \"Broken\" ignorée: #REF!"}},
        {QStringLiteral("Doubled"), {Formula, "SUM(Sheet1!$B$2:$B$4)*2", ""}},
        {QStringLiteral("Relative"),
         {Skipped, "", "1 Zone nommée \"Relative\" ignorée, contient au moins une référence relative: Sheet1!B2"}},
        {QStringLiteral("Local"), {Reference, "Sheet1!$B$2", ""}},
    };
    // Together with the lookup in the loop this catches a name that LibreOffice adds or drops,
    // which would otherwise go unchecked.
    ASSERT_EQ(package.names.size(), expected.size());
    for (const auto& element : package.names) {
        const QString name = element->GetAttr(QStringLiteral("name"), QString());
        ASSERT_EQ(expected.count(name), 1u) << name.toStdString();
        const Expected& e = expected.at(name);
        // Cleared for each name so that a message can be pinned to the name that caused it.
        host.log.clear();
        std::unique_ptr<TssDefinedName> loaded = TssDefinedName::LoadFromXml(&workbook, *element, &package.sheetNames);
        if (e.kind == Skipped) {
            EXPECT_EQ(loaded, nullptr) << name.toStdString();
            // An empty message in the table means the name must be skipped silently, as the filter
            // database is; the log must then be empty, not hold one blank entry.
            EXPECT_EQ(host.log, *e.message ? QStringList{QString::fromUtf8(e.message)} : QStringList())
                << name.toStdString();
            continue;
        }
        ASSERT_NE(loaded, nullptr) << name.toStdString();
        EXPECT_TRUE(host.log.isEmpty()) << name.toStdString();
        EXPECT_EQ(loaded->IsReference(), e.kind == Reference) << name.toStdString();
        EXPECT_EQ(loaded->IsConstant(), e.kind == Constant) << name.toStdString();
        EXPECT_EQ(loaded->IsFormula(), e.kind == Formula) << name.toStdString();
        QString text;
        EXPECT_TRUE(loaded->ToTextInvariant(nullptr, text));
        EXPECT_EQ(text, QString::fromUtf8(e.text)) << name.toStdString();
        // The scoped name goes into the dictionary of its sheet and the others into that of the
        // workbook. The move hands over the object, so every check on it has to come before this
        // point.
        if (name == u"Local") {
            EXPECT_TRUE(loaded->Scoped());
            EXPECT_EQ(loaded->LocalSheetId(), 0);
            EXPECT_EQ(loaded->ScopeSheetName(), QStringLiteral("Sheet1"));
            sheet1->DefinedNames().Add(std::move(loaded));
        } else {
            workbook.DefinedNames().Add(std::move(loaded));
        }
    }
    bool circular = false;
    sheet1->SetInput(4, 1, QStringLiteral("=Doubled+Answer+Local+SUM(Absolute)"), circular);
    // Doubled is (1+2+3)*2 = 12, Answer is 42, Local is B2 = 1, and Absolute sums A1:B4 to 6
    // because column A is empty: 61 in all.
    EXPECT_EQ(sheet1->GetCalculatedValue(4, 1)->AsNumber(), 12 + 42 + 1 + 6);
    // The formula is expected to count as volatile although neither it nor the names it uses call
    // a volatile function.
    EXPECT_TRUE(sheet1->Cells().Formulas().GetFormula(4, 1)->IsVolatile());
}

} // namespace
