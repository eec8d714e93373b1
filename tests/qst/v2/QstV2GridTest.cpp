// Older questionnaire grids: the head's codes, charts from the resources, and
// each component kind's own codes with the lists, sources and links they
// build; hostile values end the load with their message, the questionnaire
// emptied.

#include "support/qst/QstV2Builder.h"
#include "QstV2Fixture.h"

#include "../core/QstTestSupport.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/storage/ssMergedCellsStorage.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

// Doubles stand in the file's text as the sixteen hex digits of their IEEE 754 bits. An exponent
// of all ones means infinity when the fraction is zero and NaN when it is not, which is how these
// first two values differ.
const QString kNaN = QStringLiteral("7FF8000000000000");
const QString kInfinity = QStringLiteral("7FF0000000000000");
const QString kTwo = QStringLiteral("4000000000000000");   // 2.0
const QString kFive = QStringLiteral("4014000000000000");  // 5.0

// Encodes a small picture in memory. Its sides differ, so a swapped width and height would show.
// The same call supplies both the packed resource and the bytes a test expects back, so the
// comparison relies on one image giving one encoding.
QByteArray SmallPng()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// A column chart two cells wide, its area filled with the picture of resource 5.
const QByteArray kChart =
    "<chartSpace><qst><position editAs=\"twoCell\" pos=\"2,3\" l=\"0\" t=\"0\" w=\"1905000\" h=\"952500\"/></qst>"
    "<chart><plotArea><barChart><barDir val=\"col\"/><ser><idx val=\"0\"/><order val=\"0\"/>"
    "<val><numRef><f>G!$B$1:$B$3</f></numRef></val></ser><axId val=\"1\"/><axId val=\"2\"/></barChart>"
    "<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
    "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx></plotArea></chart>"
    "<spPr><blipFill><blip><qst ext=\"../../fill.png\" Id=\"5\"/></blip><stretch/></blipFill></spPr></chartSpace>";

// Each test writes codes into a callback; File() or Component() wraps them in a complete
// questionnaire and packs it, Load() runs a new reader over the bytes, and the test then looks at
// q. The questionnaire lives as long as the test while the reader lasts one call, so successive
// loads in a test go into the same q, and checks such as "one chart" or "one hyperlink" also show
// that nothing piles up from the load before.
class QstV2Grid : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        TOperatorCharTable::Initialize();
        InstallCalculationEngine();
        QstComponentRegistry::RegisterStandardKinds();
    }
    // One page and one grid "G" whose body `grid` writes; items "Oui", "Non";
    // one value list (1, 2); resources 5 (a PNG) and 9 (a chart).
    static QByteArray File(const std::function<void(QstText&)>& grid, const QString& ppi = QStringLiteral("96"),
                           const QByteArray& chart = kChart)
    {
        QstText t;
        t.Section(QStringLiteral("HEADER")).Property(QStringLiteral("PPI"), ppi).EndSection();
        // Page id 1 is what the grid below refers to by its second argument. A grid naming a page
        // absent from this table makes the load fail.
        t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("P")).EndTable();
        t.Table(QStringLiteral("ITEMS")).Key(QStringLiteral("ITEM")).Token(11, "Oui").Token(11, "Non").EndTable();
        t.Table(QStringLiteral("PARSEDITEMS")).Key(QStringLiteral("BEGINPARSEDLIST"));
        t.Key(QStringLiteral("PARSEDITEM")).Token(105, QStringLiteral("3FF0000000000000"));
        t.Key(QStringLiteral("PARSEDITEM")).Token(105, kTwo);
        t.Key(QStringLiteral("ENDPARSEDLIST")).EndTable().EndSection();
        t.Section(QStringLiteral("QUESTIONS")).Grid(7, 1, QStringLiteral("G"));
        // The callback runs after the grid's head and before the section closes, so whatever it
        // writes belongs to grid G.
        grid(t);
        t.EndSection();
        QstBuilder b;
        b.Text(t.Bytes());
        // Both resources are packed whether or not the grid uses them. Code 79 in a grid picks a
        // chart by its resource id, and the chart in turn names its fill picture by id.
        b.Ressources(QstBuilder::Ressource(5, SmallPng()) + QstBuilder::Ressource(9, chart));
        return b.Pack();
    }
    // A grid with one component of `keyword` at B2 and its codes.
    static QByteArray Component(const char* keyword, const std::function<void(QstText&)>& codes)
    {
        // Code 166 counts from 0, so "1,1" is column 2, row 2 of the model: B2, the cell Loaded()
        // and Source() look at. The caller's codes come after the component's own head, so they
        // apply to it. Capturing by reference is enough because File() calls the lambda before it
        // returns.
        return File([&](QstText& t) {
            t.Token(8, QString::fromLatin1(keyword)).Token(166, "1,1").Token(2, "A1").Token(25, "C");
            codes(t);
        });
    }
    bool Load(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TQstV2Reader reader(q);
        // message outlives a load. Cleared here, it cannot show the text of an earlier failure.
        message.clear();
        return reader.LoadFromStream(buffer, message);
    }
    void ExpectFails(const QByteArray& bytes, const QString& expected)
    {
        // Suits failures whose text begins with the plain "Exception:" class name and a carriage
        // return. Tests of other exception classes compare their own prefix. "Emptied" means one
        // remaining sheet with no component, data source or chart.
        EXPECT_FALSE(Load(bytes));
        EXPECT_EQ(message, QStringLiteral("Exception:\r") + expected) << message.toStdString();
        EXPECT_EQ(q.Workbook().GetSheetCount(), 1);
        EXPECT_EQ(q.GetComponentCount(), 0);
        EXPECT_TRUE(q.Workbook().GetSheet(0)->DataSources().empty());
        EXPECT_TRUE(q.Workbook().GetSheet(0)->Charts().empty());
    }
    TssSheet* Sheet() const { return q.Workbook().GetSheet(0); }
    template <class T>
    T* Loaded()
    {
        // The cast gives null both for an empty cell and for a component of another kind. A
        // function that returns a value cannot use ASSERT, so a caller that must not go on with
        // null has to check again.
        auto* c = dynamic_cast<T*>(q.GetCellComponent(Sheet(), 2, 2));
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Null when B2 has no data source, which some combo cases expect.
    TssDataSource* Source() const { return TssCell(Sheet(), 2, 2).GetDataSource(); }

    TQuestionnaire q{TQuestionnaire::Design};
    QString message;
};

TEST_F(QstV2Grid, HeadCodes)
{
    // The screen gets the same 96 pixels per inch that File() writes by default, so sizes come
    // through unscaled: a width of 60 stays 60.
    TScreenMetrics::SetPixelsPerInch(96);
    // Each case pairs the codes written into the grid with the check made on the sheet they
    // produce.
    const struct {
        const char* why;
        std::function<void(QstText&)> codes;
        std::function<void(TssSheet&)> check;
    } cases[] = {
        {"24 leaves the sheet opaque", [](QstText& t) { t.Token(24, "1"); },
         [](TssSheet& s) { EXPECT_FALSE(s.Transparent); }},
        {"78 print area from 0", [](QstText& t) { t.Token(78, "1,2,3,9"); },
         [](TssSheet& s) {
             // The four numbers are left, top, right and bottom, counted from 0. Column 1 is B and
             // row 2 is shown as 3, column 3 is D and row 9 is shown as 10, hence B3:D10.
             EXPECT_EQ(s.PrintArea().GetRect(), (TRect{1, 2, 3, 9}));
             EXPECT_EQ(s.PrintArea().ToString(), QStringLiteral("B3:D10"));
         }},
        {"78 print area given backwards", [](QstText& t) { t.Token(78, "3,9,1,2"); },
         [](TssSheet& s) { EXPECT_EQ(s.PrintArea().GetRect(), (TRect{1, 2, 3, 9})); }},
        {"80 merged areas once each", [](QstText& t) { t.Token(80, "2,2,3,4").Token(80, "2,2,3,4").Token(80, "5,1,5,2"); },
         [](TssSheet& s) {
             // Three codes but two areas, since the repeated 2,2,3,4 must not be stored twice.
             ASSERT_EQ(s.Cells().MergedCells().GetCount(), 2);
             // Unlike the print area, merged areas count from 1 in the file, so the numbers pass
             // unchanged.
             EXPECT_EQ(s.Cells().MergedCells().GetRect(0), ssRect(2, 2, 3, 4));
             int col = 0, row = 0;
             // Column 3, row 4 is the far corner of the first area, and asking for its anchor must
             // lead back to the top left cell.
             s.GetMergeAnchor(3, 4, col, row);
             EXPECT_EQ(col, 2);
             EXPECT_EQ(row, 2);
         }},
        {"84 scroll bars", [](QstText& t) { t.Token(84, "1"); }, [](TssSheet& s) { EXPECT_EQ(s.ScrollBars, 1); }},
        {"96 hidden kind", [](QstText& t) { t.Token(96, "2"); }, [](TssSheet& s) { EXPECT_EQ(s.HiddenKind, 2); }},
        {"92 to 95 outline", [](QstText& t) { t.Token(92, "3,2").Token(93, "4,1").Token(93, "5,3").Token(93, "6,0").Token(95, "4,1").Token(94, "3,0"); },
         [](TssSheet& s) {
             // Codes 92 and 93 give "index,level" for a column and a row. Codes 94 and 95 give
             // "index,flag" for the collapsed state of a column and a row.
             EXPECT_EQ(s.ColHeader().GetOutlineLevel(3), 2);
             EXPECT_EQ(s.RowHeader().GetOutlineLevel(4), 1);
             EXPECT_EQ(s.RowHeader().GetOutlineLevel(5), 3);
             EXPECT_EQ(s.RowHeader().GetOutlineLevel(6), 0);
             // The maximum is the highest level set on that header: 2 for the columns, and 3 for
             // the rows, whose levels are 1, 3 and 0.
             EXPECT_EQ(s.ColHeader().GetMaxOutlineLevel(), 2);
             EXPECT_EQ(s.RowHeader().GetMaxOutlineLevel(), 3);
             EXPECT_TRUE(s.RowHeader().IsCollapsed(4));
             // Code 94 was present but with flag 0, so its presence alone must not collapse the
             // column.
             EXPECT_FALSE(s.ColHeader().IsCollapsed(3));
         }},
        {"97 and 98 default sizes", [](QstText& t) { t.Token(97, "60").Token(98, "17"); },
         [](TssSheet& s) {
             EXPECT_EQ(s.GetDefaultColWidth(), 60);
             EXPECT_EQ(s.GetDefaultRowHeight(), 17);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // ASSERT rather than EXPECT, because the check that follows is only meaningful on a loaded
        // sheet.
        ASSERT_TRUE(Load(File(c.codes))) << message.toStdString();
        c.check(*Sheet());
    }
    // At half the screen's resolution every size doubles, the defaults once.
    ASSERT_TRUE(Load(File([](QstText& t) { t.Token(97, "40").Token(71, "1,30"); }, QStringLiteral("48"))))
        << message.toStdString();
    // The factor is 96 / 48 = 2, so 40 becomes 80.
    EXPECT_EQ(Sheet()->GetDefaultColWidth(), 80);
    // No code 98 is given here, so the built-in default height is what gets scaled, and it must be
    // doubled one time, not two.
    EXPECT_EQ(Sheet()->GetDefaultRowHeight(), 2 * TssSheet::DefaultRowHeight);
    EXPECT_EQ(Sheet()->ColHeader().GetSize(1), 60);

    // Indexes beyond either end of the sheet: a print area reaching column 5000, a merged area at
    // column 0 where counting starts at 1, column 99999 and row -1. Each must fail the whole load
    // instead of being clipped or ignored.
    const struct {
        const char* why;
        std::function<void(QstText&)> codes;
    } bad[] = {
        {"a print area off the sheet", [](QstText& t) { t.Token(78, "0,0,5000,2"); }},
        {"a merged area off the sheet", [](QstText& t) { t.Token(80, "0,1,2,2"); }},
        {"an outline of a column past the last", [](QstText& t) { t.Token(92, "99999,1"); }},
        {"a collapsed row before the first", [](QstText& t) { t.Token(95, "-1,1"); }},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(Load(File(c.codes)));
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(q.Workbook().GetSheetCount(), 1);
        // The merged area count is checked for every bad case, since a failed load must not leave
        // a partly filled sheet.
        EXPECT_EQ(Sheet()->Cells().MergedCells().GetCount(), 0);
    }
}

// The chart's fill picture comes from the resource's bytes, never through a
// file of the system's temporary folder named after the file's text.
TEST_F(QstV2Grid, ChartsFromTheResources)
{
    QTemporaryDir temp;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    // The result is kept in a variable so that TMPDIR is set back before an ASSERT can leave the
    // test.
    const bool loaded = Load(File([](QstText& t) { t.Token(79, "9"); }));
    qputenv("TMPDIR", previous);
    ASSERT_TRUE(loaded) << message.toStdString();
    // Hidden entries are listed too, otherwise a file left under a dotted name would go unnoticed.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    ASSERT_EQ(Sheet()->Charts().size(), 1u);
    auto* chart = dynamic_cast<TssChart*>(Sheet()->Charts()[0].get());
    ASSERT_NE(chart, nullptr);
    // A two-cell anchor becomes one-cell.
    EXPECT_EQ(chart->GetAnchor().Kind, TssAnchorKind::OneCell);
    // Taken from pos="2,3" of the chart's position element.
    EXPECT_EQ(chart->GetAnchor().From, ssPoint(2, 3));
    auto* fill = dynamic_cast<TssBlipFill*>(chart->ChartAreaProperties().Fill());
    ASSERT_NE(fill, nullptr);
    // The stored bytes must equal the resource exactly, so the picture is kept as it was packed
    // and not encoded again. The decoded size then shows that it can be read.
    EXPECT_EQ(fill->Picture(), SmallPng());
    EXPECT_EQ(fill->Image().size(), QSize(3, 2));
    EXPECT_FALSE(chart->BlockPictureHook());

    // A fill naming a missing resource has no picture; the chart still loads.
    QByteArray other = kChart;
    // Only the copy changes. Id 77 is neither of the two packed resources, 5 and 9.
    other.replace("Id=\"5\"", "Id=\"77\"");
    ASSERT_TRUE(Load(File([](QstText& t) { t.Token(79, "9"); }, QStringLiteral("96"), other))) << message.toStdString();
    ASSERT_EQ(Sheet()->Charts().size(), 1u);

    // A missing chart resource is fatal, while a missing fill picture inside a chart is not. This
    // one ends with an assertion's prefix, which ExpectFails() does not cover.
    EXPECT_FALSE(Load(File([](QstText& t) { t.Token(79, "44"); })));
    EXPECT_TRUE(message.startsWith(QStringLiteral("EAssertionFailed:\r"))) << message.toStdString();
    // The XML stops with its elements still open. The parser's line must reach the message, and no
    // half-read chart may stay on the sheet.
    EXPECT_FALSE(Load(File([](QstText& t) { t.Token(79, "9"); }, QStringLiteral("96"), "<chartSpace><chart>")));
    EXPECT_TRUE(message.contains(QStringLiteral("XML mal formé à la ligne 1"))) << message.toStdString();
    EXPECT_TRUE(Sheet()->Charts().empty());
    // Well-formed XML with another root gets a different message, which names both the element
    // found and the one expected.
    EXPECT_FALSE(Load(File([](QstText& t) { t.Token(79, "9"); }, QStringLiteral("96"), "<sheet/>")));
    EXPECT_EQ(message, QStringLiteral("Exception:\r<sheet> où <chartSpace> est attendu"));
}

TEST_F(QstV2Grid, EachKindReadsItsCodes)
{
    // Codes 31 and 32 say whether the minimum and the maximum apply, and 33 and 34 carry the
    // bounds themselves as hex doubles. Code 28 with 2 selects the numeric constraint.
    ASSERT_TRUE(Load(Component("EDIT", [](QstText& t) {
        t.Token(28, "2").Token(31, "1").Token(33, kTwo).Token(32, "1").Token(34, kFive).Token(43, "Shown");
    }))) << message.toStdString();
    {
        auto* edit = Loaded<TQstComponentEdit>();
        ASSERT_NE(edit, nullptr);
        // The id was written as the text "A1" and is read as hexadecimal.
        EXPECT_EQ(edit->Id(), 0xA1);
        EXPECT_EQ(edit->DisplayName(), QStringLiteral("Shown"));
        EXPECT_EQ(edit->Constraint.Kind, TQstEditConstraint::Numeric);
        EXPECT_TRUE(edit->Constraint.MinSet && edit->Constraint.MaxSet);
        EXPECT_EQ(edit->Constraint.Min, 2);
        EXPECT_EQ(edit->Constraint.Max, 5);
    }
    // An edit keeps a length of 300 as given, whereas a combo limits it to 128 (see ComboSources).
    ASSERT_TRUE(Load(Component("EDIT", [](QstText& t) { t.Token(30, "300"); }))) << message.toStdString();
    EXPECT_EQ(Loaded<TQstComponentEdit>()->Constraint.MaxLength, 300);

    ASSERT_TRUE(Load(Component("CHECKBOX", [](QstText& t) { t.Token(10, "Agreed"); }))) << message.toStdString();
    // The meaning of code 10 depends on the component's kind: a title here, a file filter for
    // attachments, a range or a name for a combo, an address for a hyperlink.
    EXPECT_EQ(Loaded<TQstComponentCheckBox>()->Title, QStringLiteral("Agreed"));

    // Code 26 with 1 makes an edit mandatory. This control also has code 17 at 0, which takes it
    // out of the answer, and it must then not count as mandatory.
    ASSERT_TRUE(Load(Component("CTRL", [](QstText& t) { t.Token(26, "1").Token(17, "0").Token(30, "12"); })))
        << message.toStdString();
    {
        auto* control = Loaded<TQstComponentControl>();
        EXPECT_FALSE(control->PartOfAnswer);
        EXPECT_EQ(control->MaxLength, 12);
        EXPECT_FALSE(control->IsMandatory());
    }
    // DATE and TIME load into the same class, and the type character, 'd' or 't', is what tells
    // them apart.
    for (const char* keyword : {"DATE", "TIME"}) {
        SCOPED_TRACE(keyword);
        ASSERT_TRUE(Load(Component(keyword, [](QstText& t) {
            t.Token(31, "1").Token(33, kTwo).Token(32, "0").Token(34, kFive);
        }))) << message.toStdString();
        auto* date = Loaded<TQstComponentDate>();
        EXPECT_TRUE(date->MinSet);
        // With flag 32 at 0 the maximum does not apply, but the value of code 34 is still kept, as
        // the check for 5 below shows.
        EXPECT_FALSE(date->MaxSet);
        EXPECT_EQ(date->Min, 2);
        EXPECT_EQ(date->Max, 5);
        EXPECT_EQ(date->TypeChar(), QLatin1Char(keyword[0] == 'D' ? 'd' : 't'));
    }
    // The three keywords give the same class. Code 27 is an index from 0 into the text lists, so 0
    // selects "Oui", "Non".
    for (const char* keyword : {"RADIOGROUP", "RADIOGROUPH", "RADIOGROUPV"}) {
        SCOPED_TRACE(keyword);
        ASSERT_TRUE(Load(Component(keyword, [](QstText& t) { t.Token(12, "2").Token(27, "0"); })))
            << message.toStdString();
        EXPECT_EQ(Loaded<TQstComponentRadiogroup>()->Columns, 2);
        ASSERT_NE(Source(), nullptr);
        EXPECT_EQ(Source()->Kind(), TssDataSourceKind::FixedList);
        EXPECT_EQ(Source()->Items(), (QStringList{QStringLiteral("Oui"), QStringLiteral("Non")}));
    }
    // Code 45 is an index from 0 into the value lists instead. The numbers 1 and 2 come out as the
    // item texts "1" and "2".
    ASSERT_TRUE(Load(Component("RADIOGROUP", [](QstText& t) { t.Token(45, "0"); }))) << message.toStdString();
    EXPECT_EQ(Source()->Items(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    ASSERT_TRUE(Load(Component("PJASC", [](QstText& t) { t.Token(10, "*.pdf;*.doc").Token(16, kFive); })))
        << message.toStdString();
    {
        auto* attachment = Loaded<TQstComponentAttachment>();
        EXPECT_EQ(attachment->FileFilter, QStringLiteral("*.pdf;*.doc"));
        // Code 16 is a hex double as well, so the size limit written as 5.0 is compared with 5.
        EXPECT_EQ(attachment->MaxSize, 5);
        EXPECT_FALSE(attachment->ReadOnly);
        EXPECT_TRUE(attachment->PartOfAnswer);
        EXPECT_TRUE(attachment->AcceptsInput());
    }
    // The questionnaire's own file: the respondent cannot replace it.
    ASSERT_TRUE(Load(Component("PJDESC", [](QstText& t) { t.Token(10, "*.pdf"); }))) << message.toStdString();
    {
        auto* attachment = Loaded<TQstComponentAttachment>();
        EXPECT_TRUE(attachment->ReadOnly);
        EXPECT_FALSE(attachment->PartOfAnswer);
        EXPECT_FALSE(attachment->AcceptsInput());
    }
}

TEST_F(QstV2Grid, ComboSources)
{
    // Code 44 chooses where a combo takes its items: 0 a list of the file, 1 a range, 2 a name, 3
    // a formula. In the first case both a text list and a value list are named, and the text list
    // wins. An empty range or formula gives no source at all, while an empty name still gives a
    // named list with empty text.
    const struct {
        const char* why;
        std::function<void(QstText&)> codes;
        TssDataSourceKind kind;
        // The joined items of a fixed list, or the source's text for a range or a name; a range
        // keeps only "G" there. It is not used for the formula case, whose pieces are put together
        // in file order with each code 109 as a separator: "OFFSET(A1", 2 and "0)" give
        // OFFSET(A1,2,0).
        QString text;
    } cases[] = {
        {"a text list", [](QstText& t) { t.Token(44, "0").Token(27, "0").Token(45, "0"); }, TssDataSourceKind::FixedList,
         "Oui,Non"},
        {"a value list", [](QstText& t) { t.Token(44, "0").Token(45, "0"); }, TssDataSourceKind::FixedList, "1,2"},
        {"no list", [](QstText& t) { t.Token(44, "0"); }, TssDataSourceKind::None, ""},
        {"a range", [](QstText& t) { t.Token(44, "1").Token(10, "G!A1:A4"); }, TssDataSourceKind::Range, "G"},
        {"an empty range", [](QstText& t) { t.Token(44, "1").Token(10, ""); }, TssDataSourceKind::None, ""},
        {"a name", [](QstText& t) { t.Token(44, "2").Token(10, "Towns"); }, TssDataSourceKind::NamedList, "Towns"},
        {"an empty name", [](QstText& t) { t.Token(44, "2"); }, TssDataSourceKind::NamedList, ""},
        {"a formula", [](QstText& t) { t.Token(44, "3").Token(102, "OFFSET(A1").Token(109, "").Token(103, kTwo)
                                           .Token(109, "").Token(102, "0)"); },
         TssDataSourceKind::Formula, ""},
        {"an empty formula", [](QstText& t) { t.Token(44, "3"); }, TssDataSourceKind::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(Load(Component("COMBO", c.codes))) << message.toStdString();
        ASSERT_NE(Loaded<TQstComponentCombo>(), nullptr);
        if (c.kind == TssDataSourceKind::None) {
            EXPECT_EQ(Source(), nullptr);
            // The sheet's own list is checked as well as the cell, so an unattached source left
            // behind would show.
            EXPECT_TRUE(Sheet()->DataSources().empty());
            continue;
        }
        ASSERT_NE(Source(), nullptr);
        EXPECT_EQ(Source()->Kind(), c.kind);
        if (c.kind == TssDataSourceKind::FixedList)
            EXPECT_EQ(Source()->Items().join(u','), c.text);
        else if (c.kind != TssDataSourceKind::Formula)
            EXPECT_EQ(Source()->Text(), c.text);
        else
            EXPECT_EQ(Source()->FormulaToText(TssCell(Sheet(), 2, 2), Source()->Formula()),
                      QStringLiteral("OFFSET(A1,2,0)"));
    }

    ASSERT_TRUE(Load(Component("COMBO", [](QstText& t) {
        t.Token(29, "1").Token(28, "1").Token(30, "500").Token(31, "1").Token(33, kTwo);
    }))) << message.toStdString();
    auto* combo = Loaded<TQstComponentCombo>();
    EXPECT_TRUE(combo->ManualInput);
    EXPECT_EQ(combo->Constraint.Kind, TQstEditConstraint::Integer);
    // The 500 given by code 30 is cut down to 128.
    EXPECT_EQ(combo->Constraint.MaxLength, 128);
    EXPECT_EQ(combo->Constraint.Min, 2);
}

TEST_F(QstV2Grid, Hyperlinks)
{
    // Code 10 is a fixed address and becomes a quoted text formula with its inner quotes doubled.
    // When formula pieces (102, 103) are present they win, and the address "unused" is dropped.
    const struct {
        const char* why;
        std::function<void(QstText&)> codes;
        QString formula;
    } cases[] = {
        {"an address", [](QstText& t) { t.Token(10, "qstp://Page \"2\""); }, "=\"qstp://Page \"\"2\"\"\""},
        {"a computed link", [](QstText& t) { t.Token(10, "unused").Token(102, "\"http://a/\"&").Token(103, kTwo); },
         "=\"http://a/\"&2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(Load(Component("HYPERLINK", c.codes))) << message.toStdString();
        ASSERT_NE(Loaded<TQstComponentHyperlink>(), nullptr);
        const TssCell cell(Sheet(), 2, 2);
        ASSERT_NE(cell.GetHyperlink(), nullptr);
        EXPECT_EQ(Sheet()->Hyperlinks().size(), 1u);
        // ToText() leaves out the leading equals sign, so it is put back before comparing.
        EXPECT_EQ(QLatin1Char('=') + cell.GetHyperlink()->ToText(cell), c.formula);
    }
}

// A value the kind cannot take ends the load with its message, in either language.
TEST_F(QstV2Grid, HostileComponentValues)
{
    // Each table of File() holds one list, so 0 is the only valid index; 4 and -1 try both sides.
    // C000000000000000 is -2.0 and FFF0000000000000 is negative infinity. The NaN bound of the
    // edit is refused even though no code 31 turns the minimum on, so numbers are checked when
    // read and not when used.
    const struct {
        const char* why;
        const char* keyword;
        std::function<void(QstText&)> codes;
        QString french;
        // Left empty when the message is the same in both languages.
        QString english;
    } cases[] = {
        {"a range that is none", "COMBO", [](QstText& t) { t.Token(44, "1").Token(10, "A1:"); },
         "Invalid range in data source: A1:", ""},
        {"a formula that does not compile", "COMBO", [](QstText& t) { t.Token(44, "3").Token(102, "SUM(("); },
         "Formule invalide pour la source de données: =SUM((",
         "Invalid formula for the data source: =SUM(("},
        {"a radio group without list", "RADIOGROUP", [](QstText& t) { t.Token(12, "2"); },
         "Invalid radiogroup datasource", ""},
        {"a link that does not compile", "HYPERLINK", [](QstText& t) { t.Token(102, "1+"); }, "Invalid hyperlink: =1+",
         ""},
        {"a text list past the table", "COMBO", [](QstText& t) { t.Token(27, "4"); },
         "TQstV2Reader.GetItemList: Index out of bounds", ""},
        {"a value list past the table", "RADIOGROUP", [](QstText& t) { t.Token(45, "-1"); },
         "TQstV2Reader.GetParsedList: Index out of bounds", ""},
        {"a NaN size", "PJASC", [](QstText& t) { t.Token(16, kNaN); }, "Invalid number for code 16", ""},
        {"an infinite size", "PJDESC", [](QstText& t) { t.Token(16, kInfinity); }, "Invalid number for code 16", ""},
        {"a negative size", "PJASC", [](QstText& t) { t.Token(16, QStringLiteral("C000000000000000")); },
         "Invalid number for code 16", ""},
        {"a NaN bound", "EDIT", [](QstText& t) { t.Token(33, kNaN); }, "Invalid number for code 33", ""},
        {"an infinite date", "DATE", [](QstText& t) { t.Token(34, QStringLiteral("FFF0000000000000")); },
         "Invalid number for code 34", ""},
        {"a NaN formula number", "COMBO", [](QstText& t) { t.Token(44, "3").Token(103, kNaN); },
         "Invalid number for code 103", ""},
        {"a constraint type of 9", "EDIT", [](QstText& t) { t.Token(28, "9"); }, "Invalid constraint type 9", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        InBoth([&](int language) {
            ExpectFails(Component(c.keyword, c.codes),
                        language == lgEnglish && !c.english.isEmpty() ? c.english : c.french);
        });
    }
}

// The test tree's whole file loads in design mode with all it holds.
TEST_F(QstV2Grid, TheWholeFixtureLoads)
{
    ASSERT_TRUE(Load(QstV2Fixture::File())) << message.toStdString();
    ASSERT_EQ(q.Workbook().GetSheetCount(), 2);
    TssSheet* first = Sheet();
    TssSheet* second = q.Workbook().GetSheet(1);
    EXPECT_EQ(first->Name(), QStringLiteral("Questions"));
    EXPECT_EQ(second->Name(), QStringLiteral("Second"));
    ASSERT_EQ(q.GetMultitabGroupCount(), 1);
    ASSERT_EQ(q.GetMultitabGroup(0)->Masters().size(), 1u);
    // Compares pointers: the group must refer to the sheet itself, not to another one of the same
    // name.
    EXPECT_EQ(q.GetMultitabGroup(0)->Masters()[0], second);
    EXPECT_EQ(first->Pictures().size(), 1u);
    ASSERT_EQ(first->Charts().size(), 1u);
    EXPECT_EQ(first->Cells().MergedCells().GetCount(), 1);
    // Calculated by the end of the load, before anything asks for it.
    ASSERT_NE(first->GetValue(2, 5), nullptr);
    // GetValue() is asked before GetCalculatedValue() on purpose. In the other order the second
    // call might do the calculation and hide that the load had not.
    EXPECT_EQ(first->GetValue(2, 5)->AsNumber(), 45);
    EXPECT_EQ(first->GetCalculatedValue(2, 5)->AsNumber(), 45);
    // Every keyword gave its kind, one a row from B14.
    const char kinds[] = "eckorrrdtaah";
    // Letter i belongs to row 14 + i of column B, from 'e' in B14 to 'h' in B25.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        TQstComponentDefinition* c = q.GetCellComponent(first, 2, 14 + i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeChar(), QLatin1Char(kinds[i]));
    }
    // Row 24 is index 10, the second of the two attachments, and it takes no input, as with PJDESC
    // above.
    EXPECT_FALSE(q.GetCellComponent(first, 2, 24)->AcceptsInput());
    // Twelve of the fourteen are those of column B just checked; the other two sit elsewhere in
    // the workbook.
    EXPECT_EQ(q.GetComponentCount(), 14);
    // The second grid's pattern, keyed by the component with id 150.
    auto* patterned = q.Workbook().QstSheet(1);
    ASSERT_EQ(patterned->GetPatternCount(), 1);
    const TQstPatternBuilder* lines = patterned->GetPattern(0);
    EXPECT_EQ(lines->Name, QStringLiteral("Lines"));
    EXPECT_EQ(lines->Model, ssRect(1, 2, 3, 2));
    ASSERT_EQ(lines->Key().Components().size(), 1u);
    // The file's id 150 is hexadecimal text, hence 0x150.
    EXPECT_EQ(lines->Key().Components()[0]->Id(), 0x150);
    ASSERT_NE(lines->Key().MessageValue(), nullptr);
    EXPECT_EQ(lines->Key().MessageValue()->GetText(), QStringLiteral("Each item once"));
}

} // namespace
