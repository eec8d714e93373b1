// The demo's complete questionnaire and its answer, packed as the demo packs
// them, load with every element they hold: an element a reader dropped (a
// conditional format, a chart that did not parse) fails here rather than
// passing unseen in the viewer.
#include "QstTestSupport.h"
#include "QstxPack.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"

#include <QFile>
#include <QSet>

#include <set>

namespace {

const QString kDemo = QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/");

QList<QPair<QString, QByteArray>> FolderParts(const QString& folder)
{
    QList<QPair<QString, QByteArray>> parts;
    for (const QString& entry : QstxFolderEntries(folder)) {
        QFile file(folder + QLatin1Char('/') + entry);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
        parts.push_back({entry, file.readAll()});
    }
    return parts;
}

class QstDemoComplete : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        InstallCalculationEngine();
        InstallChartGraphics();
        QstComponentRegistry::RegisterStandardKinds();
    }
    void TearDown() override
    {
        QstComponentRegistry::Clear();
        RemoveChartGraphics();
        QstLanguageTest::TearDown();
    }
    static void Load(TQuestionnaire& q, const QByteArray& archive)
    {
        TQstReader reader(q, false);
        QString message;
        ASSERT_TRUE(reader.LoadFromStream(archive, message)) << message.toStdString();
    }
    static QByteArray Answer()
    {
        return PackQstxParts(FolderParts(kDemo + QStringLiteral("complete")) +
                             FolderParts(kDemo + QStringLiteral("answers/complete-2026-12-E01")));
    }
};

// Every part and element of the format, each on the sheets that hold it.
TEST_F(QstDemoComplete, ModelHoldsEveryElement)
{
    TQuestionnaire q(TQuestionnaire::Design);
    Load(q, PackQstxFolder(kDemo + QStringLiteral("complete")));
    if (HasFatalFailure())
        return;
    TssQstWorkbook& workbook = q.Workbook();
    ASSERT_EQ(workbook.GetSheetCount(), 6);
    // Every component kind.
    QSet<QChar> kinds;
    for (int i = 0; i < q.GetComponentCount(); ++i)
        kinds.insert(q.GetComponent(i)->TypeChar());
    EXPECT_EQ(kinds, (QSet<QChar>{u'e', u'c', u'k', u'r', u'o', u'd', u't', u'h', u'a', u's'}));

    std::set<TssMFCRuleKind> ruleKinds;
    std::set<TssDataSourceKind> sourceKinds;
    int rules = 0, validations = 0, hyperlinks = 0, pictures = 0, charts = 0, comments = 0, locks = 0;
    for (int s = 0; s < workbook.GetSheetCount(); ++s) {
        TssSheet& sheet = *workbook.GetSheet(s);
        for (int f = 0; f < sheet.MFCTable().Count(); ++f)
            for (int r = 0; r < sheet.MFCTable().GetItem(f)->RuleCount(); ++r, ++rules)
                ruleKinds.insert(sheet.MFCTable().GetItem(f)->GetRule(r)->Kind());
        for (const auto& source : sheet.DataSources())
            sourceKinds.insert(source->Kind());
        validations += sheet.ValidationRules().GetCount();
        hyperlinks += int(sheet.Hyperlinks().size());
        pictures += int(sheet.Pictures().size());
        charts += int(sheet.Charts().size());
        for (int row = 1; row <= 40; ++row)
            for (int col = 1; col <= 8; ++col) {
                comments += sheet.Cells().Comments().GetComment(col, row) != nullptr;
                locks += sheet.Cells().ConditionalLocks().GetConditionalLock(col, row) != nullptr;
            }
    }
    EXPECT_EQ(ruleKinds, (std::set<TssMFCRuleKind>{TssMFCRuleKind::Classic, TssMFCRuleKind::IconSet,
                                                   TssMFCRuleKind::DataBar, TssMFCRuleKind::ColorScale}));
    // Classic, scales, bars and icons of the first sheet with its extension
    // icons and its legacy format, and those of the other sheets: none dropped.
    EXPECT_GE(rules, 14);
    EXPECT_EQ(sourceKinds, (std::set<TssDataSourceKind>{TssDataSourceKind::NamedList, TssDataSourceKind::Range,
                                                         TssDataSourceKind::Formula, TssDataSourceKind::FixedList}));
    EXPECT_EQ(validations, 7);
    EXPECT_EQ(hyperlinks, 5);
    EXPECT_EQ(pictures, 5);
    EXPECT_EQ(charts, 11);
    EXPECT_EQ(comments, 4);
    EXPECT_EQ(locks, 2);

    // One chart of every type: each plot area holds its group.
    TssSheet& graphs = *workbook.GetSheet(2);
    EXPECT_EQ(graphs.Charts().size(), 10u);

    // The pattern's key, filter and sorting; the group; the hidden parts.
    auto* lines = workbook.QstSheet(1);
    ASSERT_EQ(lines->GetPatternCount(), 1);
    TQstPatternBuilder* pattern = lines->GetPattern(0);
    EXPECT_FALSE(pattern->Key().IsEmpty());
    EXPECT_TRUE(pattern->SortAllowed && pattern->FilterAllowed && pattern->AllowEmpty && pattern->AdjustHeights);
    EXPECT_EQ(pattern->GetItemCount(), 3);
    ASSERT_EQ(q.GetMultitabGroupCount(), 1);
    TssSheet& first = *workbook.GetSheet(0);
    EXPECT_FALSE(first.ColHeader().IsVisible(6));
    EXPECT_FALSE(first.RowHeader().IsVisible(39));
    EXPECT_TRUE(first.IsConditionallyLocked(2, 15));
    EXPECT_FALSE(workbook.QstSheet(5)->Printable);
    EXPECT_EQ(q.Transpositions().size(), 1u);
    EXPECT_EQ(q.Printing().PageSetup.PageHeader.CenterText, QStringList{QStringLiteral("Contrôle de la démonstration")});
    EXPECT_EQ(q.Printing().PDFExportOptions.Author, QStringLiteral("Démonstration"));
}

// The answer brings its values, its pattern items, its filter, its group's
// two items and its views of the sheets.
TEST_F(QstDemoComplete, AnswerFillsEveryPart)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    Load(q, Answer());
    if (HasFatalFailure())
        return;
    TssQstWorkbook& workbook = q.Workbook();
    // The group's model sheet gives way to one sheet per item.
    ASSERT_EQ(workbook.GetSheetCount(), 7);
    TssSheet& first = *workbook.GetSheet(0);
    const TssValue* name = first.Cells().Values().GetValue(2, 3);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), QStringLiteral("Siège Paris"));
    EXPECT_FALSE(first.IsHiddenByCondition(1, 30)); // shown while the commitment is ticked, as in the answer
    ASSERT_NE(workbook.FindSheet(QStringLiteral("Listes")), nullptr);
    EXPECT_FALSE(workbook.FindSheet(QStringLiteral("Listes"))->IsVisible());
    EXPECT_TRUE(workbook.FindSheet(QStringLiteral("Annexe"))->IsVisible());
    EXPECT_FALSE(first.IsConditionallyLocked(2, 15));
    EXPECT_EQ(first.ColHeader().GetSize(0), 210);
    auto* lines = workbook.QstSheet(1);
    TQstPatternBuilder* pattern = lines->GetPattern(0);
    EXPECT_EQ(pattern->GetItemCount(), 3);
    ASSERT_NE(pattern->Filter(), nullptr);
    // The items' formats were laid out over the three items: they end there,
    // and the total under them takes none (no bar, no maximum of its own).
    QStringList formats;
    for (int f = 0; f < lines->MFCTable().Count(); ++f)
        formats << lines->MFCTable().GetItem(f)->GetRangesText(QLatin1Char(','), false);
    EXPECT_EQ(formats.join(QLatin1Char(' ')).toStdString(), "C4:C6 F4:F6 B4:B6");
    TssMFCRuleList scratch;
    for (int col = 1; col <= 6; ++col)
        EXPECT_EQ(lines->MFCTable().RulesAt(col, 8, scratch), nullptr) << col;
    int sites = 0;
    for (int s = 0; s < workbook.GetSheetCount(); ++s)
        if (workbook.QstSheet(s)->Group())
            ++sites;
    EXPECT_EQ(sites, 2);
}

} // namespace
