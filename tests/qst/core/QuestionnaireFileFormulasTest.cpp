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

class QuestionnaireFileFormulasTest : public QstLanguageTest {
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
TEST_F(QuestionnaireFileFormulasTest, ValidationRulesAndTheirMessagesAreCheckedAtEachCellTheyAreStoredFor)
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
TEST_F(QuestionnaireFileFormulasTest, DataSourcesOfAFormulaGiveTheItemsOfTheirRange)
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
TEST_F(QuestionnaireFileFormulasTest, HyperlinksAreEvaluatedAtTheCellClicked)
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
TEST_F(QuestionnaireFileFormulasTest, ConditionalFormatsAndLocksAreEvaluatedForEachCell)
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
TEST_F(QuestionnaireFileFormulasTest, RowColumnAndSheetConditionsAreEvaluatedAtTheirCell)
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
    // The recalculation after loading and after each input hides what they say.
    EXPECT_FALSE(sheet->ColHeader().IsHiddenByCondition(4));
    EXPECT_TRUE(sheet->RowHeader().IsHiddenByCondition(6));
    Input(2, 2, QStringLiteral("9"));
    q.Workbook().Recalculate(TssRecalcMode::Full);
    EXPECT_TRUE((*conds)[0]->Evaluate());
    EXPECT_FALSE((*conds)[1]->Evaluate());
    EXPECT_TRUE(sheet->ColHeader().IsHiddenByCondition(4));
    EXPECT_FALSE(sheet->RowHeader().IsHiddenByCondition(6));
}

// A series whose values are a defined name computed by a formula, not a
// plain reference.
TEST_F(QuestionnaireFileFormulasTest, ChartSeriesReadTheirNamesFormulas)
{
    // The program's start-up installs the chart groups; put back as found.
    const bool installed = ChartGraphics() != nullptr;
    InstallChartGraphics();
    struct TRemove {
        bool keep;
        ~TRemove()
        {
            if (!keep)
                RemoveChartGraphics();
        }
    } remove{installed};
    Load("<sheet><rows><row r=\"2\"><c c=\"2\"><v>1</v></c></row><row r=\"3\"><c c=\"2\"><v>3</v></c></row>"
         "<row r=\"4\"><c c=\"2\"><v>2</v></c></row></rows>"
         "<charts><chart target=\"../charts/chart1.xml\"><sizesinfo type=\"1\" topLeft=\"4,2\" w=\"1905000\" "
         "h=\"1428750\"/></chart></charts></sheet>",
         "<tables/>",
         "<workbook><sheets><sheet name=\"Q1\"/></sheets><definedNames>"
         "<definedName name=\"Amounts\">(Q1!$B$2:$B$4)</definedName></definedNames></workbook>",
         {{"charts/chart1.xml",
           "<chartSpace><chart><plotArea><barChart>"
           "<ser><idx val=\"0\"/><order val=\"0\"/><val><numRef><f>[0]!Amounts</f></numRef></val></ser>"
           "<axId val=\"1\"/><axId val=\"2\"/></barChart>"
           "<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
           "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx>"
           "</plotArea></chart></chartSpace>"}});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(sheet->Charts().size(), 1u);
    auto* chart = dynamic_cast<TssChart*>(sheet->Charts().front().get());
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->PlotArea()->Groups().empty());
    TssChartGraphic& group = *chart->PlotArea()->Groups().front();
    ASSERT_EQ(group.Series().size(), 1u);
    TssChartSeries& series = *group.Series().front();
    series.Prepare();
    TssSeriesDatas& values = series.GetSeriesValues(1);
    QStringList read;
    for (int i = 0; i < values.Count(); ++i)
        read << (values.GetValue(i) ? QString::number(values.GetValue(i)->AsNumber()) : QStringLiteral("-"));
    EXPECT_EQ(read, (QStringList{"1", "3", "2"}));
}

} // namespace

// Cells whose formulas are one relative formula, as a range filled down
// holds, share one compiled body, each moved to its cell; a formula that
// only looks alike (the same text at another cell, a sheet name spelt
// otherwise, another constant) keeps its own. Each cell reads and computes
// as written.
TEST_F(QuestionnaireFileFormulasTest, CellsOfOneRelativeFormulaShareItsCompiledBody)
{
    const QStringList columns[] = {
        {"A1*2", "A2*2", "A3*2", "A4*2"},
        {"$A$1+A1", "$A$1+A2", "$A$1+A3", "$A$1+A4"},
        {"SUM(A$1:A1)", "SUM(A$1:A2)", "SUM(A$1:A3)", "SUM(A$1:A4)"},
        {"A1+1", "A1+1", "A1+1", "A1+1"},
        {"Data!A1", "data!A2", "Data!A3", "Data!A4"},
        {"A1+0.5", "A2+0.25", "A3+0.5", "A4+0.5"},
    };
    QByteArray rows;
    for (int row = 1; row <= 4; ++row) {
        rows += "<row r=\"" + QByteArray::number(row) + "\"><c c=\"1\"><v>" + QByteArray::number(row * 10) + "</v></c>";
        for (int c = 0; c < 6; ++c)
            rows += "<c c=\"" + QByteArray::number(c + 2) + "\"><f>" + columns[c][row - 1].toUtf8() + "</f></c>";
        rows += "</row>";
    }
    Load("<sheet><rows>" + rows + "</rows></sheet>", "<tables/>",
         "<workbook><sheets><sheet name=\"Data\"/></sheets></workbook>");
    if (HasFatalFailure())
        return;
    const auto formula = [this](int col, int row) { return sheet->Cells().Formulas().GetFormula(col, row); };
    const auto value = [this](int col, int row) { return sheet->GetCalculatedValue(col, row)->AsNumber(); };
    // Which rows share the body of row 1's formula, per column.
    const struct {
        int col;
        std::vector<bool> shares;  // rows 2..4
        std::vector<double> values;
    } cases[] = {
        {2, {true, true, true}, {20, 40, 60, 80}},
        {3, {true, true, true}, {20, 30, 40, 50}},
        {4, {true, true, true}, {10, 30, 60, 100}},
        {5, {false, false, false}, {11, 11, 11, 11}},
        {6, {false, true, true}, {10, 20, 30, 40}},
        {7, {false, true, true}, {10.5, 20.25, 30.5, 40.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        for (int row = 1; row <= 4; ++row) {
            SCOPED_TRACE(row);
            ASSERT_NE(formula(c.col, row), nullptr);
            EXPECT_EQ(formula(c.col, row)->ToTextForWorkbook(), u'=' + columns[c.col - 2][row - 1]);
            EXPECT_EQ(value(c.col, row), c.values[size_t(row - 1)]);
            if (row > 1)
                EXPECT_EQ(formula(c.col, row)->SharesBodyWith(*formula(c.col, 1)), c.shares[size_t(row - 2)]);
        }
    }
    // Row 2 of the sheet name spelt otherwise and of the other constant
    // keep their own; the rows after share with one another.
    EXPECT_TRUE(formula(6, 4)->SharesBodyWith(*formula(6, 3)));
    EXPECT_FALSE(formula(7, 2)->SharesBodyWith(*formula(7, 3)));

    // Rows inserted among what they read rewrite the formulas below, each
    // taking a program of its own, and leave those above as they were.
    sheet->InsertRows(ssRect(1, 3, 10, 3), 1);
    q.Workbook().Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(formula(2, 2)->ToTextForWorkbook(), QStringLiteral("=A2*2"));
    EXPECT_EQ(formula(2, 5)->ToTextForWorkbook(), QStringLiteral("=A5*2"));
    EXPECT_EQ(value(2, 5), 80);
    EXPECT_EQ(formula(4, 2)->ToTextForWorkbook(), QStringLiteral("=SUM(A$1:A2)"));
    EXPECT_EQ(formula(4, 5)->ToTextForWorkbook(), QStringLiteral("=SUM(A$1:A5)"));
    EXPECT_EQ(value(4, 5), 100);
}
