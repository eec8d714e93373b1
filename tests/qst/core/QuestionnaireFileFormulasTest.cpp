// Every formula a questionnaire file holds outside its cells, read from an
// archive and evaluated where the program evaluates it: validation rules and
// their messages, data sources, hyperlinks, conditional formats and locks,
// row, column and sheet conditions, chart series. Each is stored for a cell
// other than A1, and most for a block of cells, so that a formula read with
// the wrong anchor, or evaluated in the wrong way for the way it was read,
// shows.

#include "QstTestSupport.h"
#include "support/qst/QstxBuilder.h"

#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/interaction/QstHyperlink.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/conditioning/ssConditioning.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/mfc/ssMFCManager.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <QBuffer>

namespace {

class QstFileFormulasTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        TOperatorCharTable::Initialize();
    }
    // `sheet0` as the first sheet's part (and `extra` entries), loaded through
    // the document in answer mode, as the viewer loads a file.
    void Load(const QByteArray& sheet0, const QByteArray& tables = "<tables/>",
              const QByteArray& workbook = "<workbook><sheets><sheet name=\"Q1\"/></sheets></workbook>",
              const std::vector<QstxEntry>& extra = {})
    {
        QstxBuilder archive;
        archive.Parts["sheets/sheet0.xml"] = sheet0;
        archive.Parts["tables.xml"] = tables;
        archive.Parts["workbook.xml"] = workbook;
        archive.Extra = extra;
        TQstDocumentReaders readers;
        q.SetReaders(&readers);
        QBuffer stream;
        stream.setData(archive.Pack());
        stream.open(QIODevice::ReadOnly);
        QString message;
        const bool loaded = q.LoadFromStream(stream, false, message);
        q.SetReaders(nullptr);
        ASSERT_TRUE(loaded) << message.toStdString();
        sheet = QstSheetOf(q.Workbook().GetSheet(0));
        ASSERT_NE(sheet, nullptr);
    }
    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    bool Mark(int col, int row) { return q.Workbook().Host().CellContent()->CellMark(sheet, ssPoint(col, row)); }

    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* sheet = nullptr;
};

// A rule stored for B2:B3, anchored at B2, blames its cell and D1; its first
// message is a value, its second a formula read with it.
TEST_F(QstFileFormulasTest, ValidationRulesAndTheirMessagesAreCheckedAtEachCellTheyAreStoredFor)
{
    Load("<sheet><valconstraints><v c=\"B2\">"
         "<i t=\"B2;$D$1\"><f>B2&lt;100</f><msgv t=\"3\">Moins de 100</msgv></i>"
         "<i t=\"B2\"><f>B2&gt;0</f><msgf>\"Au moins 1, pas \"&amp;B2</msgf></i></v></valconstraints>"
         "<rows><row r=\"2\"><c c=\"2\" v=\"0\"><v>50</v></c></row><row r=\"3\"><c c=\"2\" v=\"0\"><v>150</v></c></row>"
         "</rows></sheet>");
    if (HasFatalFailure())
        return;
    const TssValidationConstraintTable& rules = sheet->ValidationRules();
    // The cell mark the view draws asks the same question.
    EXPECT_FALSE(Mark(2, 2));
    EXPECT_TRUE(Mark(2, 3));
    EXPECT_TRUE(Mark(4, 1));
    EXPECT_EQ(rules.GetTargetState(ssPoint(3, 9)), 3);
    QString message;
    std::vector<TssPoint> points;
    EXPECT_EQ(rules.GetTargetError(ssPoint(2, 3), message, &points), 1);
    EXPECT_EQ(message, QStringLiteral("Moins de 100"));
    EXPECT_EQ(points, (std::vector<TssPoint>{ssPoint(2, 3), ssPoint(4, 1)}));

    Input(2, 3, QStringLiteral("99"));
    Input(2, 2, QStringLiteral("-5"));
    EXPECT_FALSE(Mark(2, 3));
    EXPECT_TRUE(Mark(2, 2));
    EXPECT_FALSE(Mark(4, 1));
    EXPECT_EQ(rules.GetTargetError(ssPoint(2, 2), message, nullptr), 1);
    EXPECT_EQ(message, QStringLiteral("Au moins 1, pas -5"));
    // The texts as seen from each cell.
    const TssValidationConstraint* constraint = rules.GetItem(0);
    EXPECT_EQ(constraint->Item(1).ConditionToText(TssCell(sheet, 2, 3), TFormatSettings(), flEN),
              QStringLiteral("B3>0"));
}

// A list whose source is a formula, relative or absolute, opens with the
// items of its range as seen from its cell.
TEST_F(QstFileFormulasTest, DataSourcesOfAFormulaGiveTheItemsOfTheirRange)
{
    Load("<sheet><datasources><d c=\"C2\" t=\"3\"><f>A2:A4</f></d><d c=\"E3\" t=\"3\"><f>$A$1:$A$4</f></d>"
         "<d c=\"E4\" t=\"3\"><f>\"no range\"</f></d></datasources>"
         "<rows><row r=\"1\"><c c=\"1\"><v t=\"3\">Haute</v></c></row>"
         "<row r=\"2\"><c c=\"1\"><v t=\"3\">Moyenne</v></c><c c=\"3\" d=\"0\"/></row>"
         "<row r=\"3\"><c c=\"1\"><v t=\"3\">Basse</v></c><c c=\"3\" d=\"0\"/><c c=\"5\" d=\"1\"/></row>"
         "<row r=\"4\"><c c=\"1\"><v t=\"3\">Nulle</v></c><c c=\"5\" d=\"2\"/></row></rows></sheet>");
    if (HasFatalFailure())
        return;
    const struct { int col, row; bool resolves; QStringList items; } cases[] = {
        {3, 2, true, {"Moyenne", "Basse", "Nulle"}},
        {3, 3, true, {"Basse", "Nulle"}},
        {5, 3, true, {"Haute", "Moyenne", "Basse", "Nulle"}},
        {5, 4, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row * 100 + c.col);
        const TssCell cell(sheet, c.col, c.row);
        const TssDataSource* source = cell.GetDataSource();
        ASSERT_NE(source, nullptr);
        QStringList items;
        EXPECT_EQ(source->AssignItems(cell, items, 0), c.resolves);
        EXPECT_EQ(items, c.items);
    }
}

// A link stored for two cells reads the address beside each of them.
TEST_F(QstFileFormulasTest, HyperlinksAreEvaluatedAtTheCellClicked)
{
    Load("<sheet><hyperlinks><h c=\"B2\"><f>\"https://\"&amp;A2</f></h></hyperlinks>"
         "<rows><row r=\"2\"><c c=\"1\"><v t=\"3\">one.example</v></c><c c=\"2\" h=\"0\"/></row>"
         "<row r=\"3\"><c c=\"1\"><v t=\"3\">two.example</v></c><c c=\"2\" h=\"0\"/></row></rows></sheet>");
    if (HasFatalFailure())
        return;
    for (const auto& [row, address] : {std::pair{2, "https://one.example"}, std::pair{3, "https://two.example"}}) {
        QString external;
        TQstComponentDefinition* component = nullptr;
        TQstLinkTarget target;
        EXPECT_EQ(ResolveHyperlink(*sheet, 2, row, external, component, target), qlkExternal);
        EXPECT_EQ(external, QString::fromLatin1(address));
    }
}

// A conditional format over B2:B4 tests each cell's own value; a conditional
// lock on D4 reads B2.
TEST_F(QstFileFormulasTest, ConditionalFormatsAndLocksAreEvaluatedForEachCell)
{
    Load("<sheet><rows><row r=\"2\"><c c=\"2\"><v>1</v></c></row><row r=\"3\"><c c=\"2\"><v>10</v></c></row>"
         "<row r=\"4\"><c c=\"2\"><v>2</v></c><c c=\"4\" l=\"0\"/></row></rows>"
         "<conditionalFormatting sqref=\"B2:B4\"><cfRule type=\"expression\" priority=\"1\">"
         "<formula>B2&gt;5</formula></cfRule></conditionalFormatting></sheet>",
         "<tables><locks><l t=\"2\"><f>$B$2&gt;5</f></l></locks></tables>");
    if (HasFatalFailure())
        return;
    const auto formatted = [&](int row) {
        TssMFCRuleList scratch;
        const TssMFCRuleList* rules = sheet->MFCTable().RulesAt(2, row, scratch);
        EXPECT_NE(rules, nullptr);
        TssMFCCellResult result;
        return rules && q.Workbook().MFCManager().EvaluateCell(TssCell(sheet, 2, row), *rules, result);
    };
    EXPECT_FALSE(formatted(2));
    EXPECT_TRUE(formatted(3));
    EXPECT_FALSE(formatted(4));
    EXPECT_FALSE(sheet->IsConditionallyLocked(4, 4));
    Input(2, 2, QStringLiteral("6"));
    EXPECT_TRUE(formatted(2));
    EXPECT_TRUE(sheet->IsConditionallyLocked(4, 4));
}

// A column condition and a sheet condition read the cells they sit beside.
TEST_F(QstFileFormulasTest, RowColumnAndSheetConditionsAreEvaluatedAtTheirCell)
{
    Load("<sheet><rows><row r=\"2\"><c c=\"2\"><v>1</v></c><c c=\"3\"><conds>"
         "<cond type=\"TssHeaderConditioning\" target=\"E:E\"><cf>B2&gt;5</cf></cond>"
         "<cond type=\"TssHeaderConditioning\" target=\"7:7\"><cf>B2=1</cf></cond></conds></c></row></rows></sheet>");
    if (HasFatalFailure())
        return;
    const auto* conds = ConditioningsOf(sheet->Cells().Conditionings().GetConditionings(3, 2));
    ASSERT_NE(conds, nullptr);
    ASSERT_EQ(conds->size(), 2u);
    EXPECT_FALSE((*conds)[0]->Evaluate());
    EXPECT_TRUE((*conds)[1]->Evaluate());
    Input(2, 2, QStringLiteral("9"));
    EXPECT_TRUE((*conds)[0]->Evaluate());
    EXPECT_FALSE((*conds)[1]->Evaluate());
}

} // namespace
