#include "QstTestSupport.h"
#include "support/qst/QstxBuilder.h"
#include "QstxPack.h"

#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <QDir>

namespace {

const QString kFixtures = QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures");

class QstxKitTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // The fixtures' formulas name worksheet functions and their aliases.
        InstallCalculationEngine();
        QstComponentRegistry::RegisterStandardKinds();
    }
    void TearDown() override
    {
        QstComponentRegistry::Clear();
        QstLanguageTest::TearDown();
    }
    static bool Load(TQuestionnaire& q, const QByteArray& archive, QString& message)
    {
        TQstReader reader(q, false);
        return reader.LoadFromStream(archive, message);
    }
    // Whether this build reads the components part (its cells may then name components).
    static bool ComponentsAreRead()
    {
        QstxBuilder archive;
        archive.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"A\"/></components></components>";
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        return Load(q, archive.Pack(), message) && q.GetComponentCount() == 1;
    }
};

// Every fixture folder packs into the same bytes each time, one entry per
// file in byte order of the paths, and loads.
TEST_F(QstxKitTest, FixturesPackTheSameEachTimeAndLoad)
{
    const bool components = ComponentsAreRead();
    const struct { const char* name; bool namesComponents; int sheets; } fixtures[] = {
        {"minimal", false, 1}, {"chart", false, 1}, {"pictures", false, 1},
        {"pattern", true, 1},  {"group", true, 2},  {"answered", true, 1},
    };
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const QString folder = kFixtures + QLatin1Char('/') + QLatin1String(fixture.name);
        const QByteArray packed = PackQstxFolder(folder);
        EXPECT_EQ(PackQstxFolder(folder), packed);
        TQstArchive archive(packed);
        const QStringList entries = QstxFolderEntries(folder);
        EXPECT_EQ(archive.Count(), entries.size());
        for (const QString& entry : entries)
            EXPECT_TRUE(archive.Contains(entry)) << entry.toStdString();
        if (fixture.namesComponents && !components)
            continue;
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_TRUE(Load(q, packed, message)) << message.toStdString();
        EXPECT_EQ(q.Workbook().GetSheetCount(), fixture.sheets);
    }
    EXPECT_EQ(QstxFolderEntries(kFixtures + QStringLiteral("/pictures")).mid(0, 2),
              (QStringList{QStringLiteral("components.xml"), QStringLiteral("containers.xml")}));
    EXPECT_THROW(PackQstxFolder(kFixtures + QStringLiteral("/none")), Exception);
}

// A generated archive holds the sheets and rows asked for, with styles,
// number formats and formulas that compile and calculate.
TEST_F(QstxKitTest, GeneratedArchivesLoadWithTheirFormulas)
{
    TQstxGeneratorOptions options;
    options.Sheets = 3;
    options.Rows = 40;
    options.ComponentCells = ComponentsAreRead();
    const QByteArray packed = GenerateQstx(options);
    EXPECT_EQ(GenerateQstx(options), packed);
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    ASSERT_TRUE(Load(q, packed, message)) << message.toStdString();
    ASSERT_EQ(q.Workbook().GetSheetCount(), 3);
    TssSheet* sheet = q.Workbook().GetSheet(2);
    EXPECT_EQ(sheet->Name(), QStringLiteral("Sheet3"));
    EXPECT_NE(sheet->Cells().Formulas().GetFormula(4, 41), nullptr);
    EXPECT_NE(sheet->Cells().Formulas().GetFormula(4, 42), nullptr);
    EXPECT_EQ(sheet->Cells().NumberFormats().GetNumberFormat(2, 2),
              q.Workbook().NumberFormatter().Formats().GetItem(8));
    EXPECT_NE(sheet->Cells().GetStyleRec(1, 1), sheet->Cells().GetStyleRec(1, 2));
}

} // namespace
