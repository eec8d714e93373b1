// The table data viewer against the demo server (request log in order), and
// against replies a broken server could send.
#include "CompartmentsTestSupport.h"
#include "../grid/GridMouse.h"
#include "../support/WindowShots.h"

#include "common/base/FormatSettings.h"
#include "forms/compartments/HxViewTableDataForm.h"
#include "common/gui/ProgressDialog.h"
#include "forms/grid/GridFilter.h"
#include "hxclient/commands/HxViewTableData.h"
#include "support/gui/ShownWindows.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace {

// Fixture for the viewer tests: each test gets its own demo server, logged on as a real user, and
// builds its forms on that session. The tests drive a form through Prepare, the count box or
// RefreshData, then compare what the grid shows with what the server was asked. Requests are
// counted from a mark, so a test that reuses the server for several passes has to set the mark
// again before each pass.
class TableDataViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests use m_session
        // without checking it.
        ASSERT_EQ(m_server.Start(), QString());
        m_session = m_server.Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
        ASSERT_NE(m_session, nullptr);
        // Marked after the logon, so that its own requests do not turn up in Asked().
        m_server.Mark();
    }

    // The (max rows, table) of each request since the mark; every one a 1049.
    std::vector<QStringList> Asked() const
    {
        std::vector<QStringList> asked;
        for (const TFakeRequest& r : m_server.Requests()) {
            // EXPECT rather than ASSERT: a fatal assertion needs a void function, and this one
            // returns the list.
            EXPECT_EQ(r.Code, 1049);
            // The first two fields are dropped. What is left compares directly with a pair such as
            // {"100", "ENTITES"}.
            asked.push_back(r.Fields.mid(2));
        }
        return asked;
    }
    // The shown rows' texts, "NULL" for a NULL cell.
    static QStringList Row(const TfrmHxViewTableData& form, int record)
    {
        // `record` is the number of the record in the data, not the row on screen. The two differ
        // once the grid is sorted or filtered; Shown() below does that mapping.
        QStringList cells;
        const TcxOmbrelGridTableView* view = form.Grid()->View();
        for (int c = 0; c < view->ColumnCount(); ++c)
            cells << (form.Grid()->IsNullCell(record, c) ? QStringLiteral("NULL") : view->DisplayText(record, c));
        return cells;
    }
    static QStringList Captions(const TfrmHxViewTableData& form)
    {
        // Captions come in column order, and the list is empty when the view has no columns.
        QStringList captions;
        for (int c = 0; c < form.Grid()->View()->ColumnCount(); ++c)
            captions << form.Grid()->View()->Column(c)->Caption;
        return captions;
    }
    // The client database with `table` alone.
    void LoadTable(const QJsonObject& table)
    {
        QString why;
        ASSERT_TRUE(m_server.Oracle.LoadSections(
            QJsonDocument(QJsonObject{{"clientDatabase", QJsonObject{{"Tables", QJsonArray{table}}}}}).toJson(), why))
            << why.toStdString();
    }
    // Types `text` into the count box and presses Enter.
    static void TypeCount(TfrmHxViewTableData& form, const QString& text)
    {
        // Setting the text alone does not commit it. The key events are sent straight to the combo
        // box, so the window needs neither focus nor to be shown, and the queue is emptied before
        // returning so that callers can check the result at once.
        form.dxcbCount->setEditText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form.dxcbCount, &press);
        QApplication::sendEvent(form.dxcbCount, &release);
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: the session goes first, then the server it is logged
    // on to, and the environment last. Keep this order when adding members.
    TFormTestEnvironment m_env;
    TDemoOracle m_server;
    std::unique_ptr<THxSession> m_session;
};

TEST_F(TableDataViewer, ShowsTheRowsWithNullCellsAndTheServersTotal)
{
    TfrmHxViewTableData form(nullptr);
    form.Prepare(m_session.get(), QStringLiteral("ENTITES"));
    // Checked right after Prepare without running the event loop: the request has been sent and
    // its rows are in the grid when Prepare returns.
    EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("100"), QStringLiteral("ENTITES")}}));
    // The title reads "table: rows shown/rows in the table". Both are 3 here, since the table
    // holds fewer rows than the 100 asked for.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ENTITES: 3/3 ligne(s)"));
    EXPECT_EQ(Captions(form), (QStringList{QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("REGION"),
                                           QStringLiteral("SECTEUR"), QStringLiteral("EMAIL")}));
    // Fatal, because the next check reads record 2 and needs three records to exist.
    ASSERT_EQ(form.Grid()->View()->RecordCount(), 3);
    EXPECT_EQ(Row(form, 2), (QStringList{QStringLiteral("E03"), QStringLiteral("Agence de Lille"), QStringLiteral("Hauts-de-France"),
                                         QStringLiteral("Services"), QStringLiteral("NULL")}));
    // 100 is the count a new form starts with. Other tests rely on it when they expect a first
    // request for 100 rows.
    EXPECT_EQ(form.dxcbCount->currentText(), QStringLiteral("100"));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    // Five columns, as checked above. Best fit may make a column as wide as its content, but not
    // wider than kMaxBestFit.
    for (int c = 0; c < 5; ++c)
        EXPECT_LE(form.Grid()->Grid()->columnWidth(c), THxTableDataGrid::kMaxBestFit);
    SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("table-data-fr.png"));
}

TEST_F(TableDataViewer, CountsAboveTheCapAreBroughtDownWithOneWarning)
{
    // Both languages go through the same steps. Server and message log are shared by the passes,
    // so each pass clears the boxes and sets the mark before it builds a new form.
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // Set before the form is built, so that its captions are made in this language.
        Languages()->SetLanguage(language);
        m_env.Boxes->Boxes.clear();
        m_server.Mark();
        TfrmHxViewTableData form(nullptr);
        // Typed without Enter and before the form has a session. Prepare picks the text up when it
        // makes the first request.
        form.dxcbCount->setEditText(QStringLiteral("25000"));
        form.Prepare(m_session.get(), QStringLiteral("BUDGET_INVEST"));
        // The cap is applied before the request goes out: 25000 is typed and the server is asked
        // for 10000.
        EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("10000"), QStringLiteral("BUDGET_INVEST")}}));
        EXPECT_EQ(m_env.Boxes->Texts(),
                  QStringList{language == lgFrench
                                  ? QStringLiteral("Le résultat sera tronqué car le nombre de lignes demandé est trop grand (> 10000).")
                                  : QStringLiteral("The result is truncated because the number of lines requested is too large (> 10000).")});
        // The mask isolates the icon bits, so other bits in Flags do not matter to the comparison.
        EXPECT_EQ(m_env.Boxes->Boxes.at(0).Flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
        // The box is rewritten to the count really used, so it does not go on showing 25000.
        EXPECT_EQ(form.dxcbCount->currentText(), QStringLiteral("10000"));
        // With no rows the title has words in place of the "shown/total" pair.
        EXPECT_EQ(form.windowTitle(), language == lgFrench ? QStringLiteral("BUDGET_INVEST: aucune ligne")
                                                           : QStringLiteral("BUDGET_INVEST: no line"));
        // The columns come with the reply even when it has no rows, so an empty table still shows
        // its headers.
        EXPECT_EQ(Captions(form).size(), 4);
        EXPECT_EQ(form.acClose->text(), language == lgFrench ? QStringLiteral("Fermer") : QStringLiteral("Close"));
        // Typed in the open window: the same once more; a count of the list, once.
        TypeCount(form, QStringLiteral("25000"));
        TypeCount(form, QStringLiteral("500"));
        // Chosen in the list: read once more.
        form.dxcbCount->setCurrentIndex(2);
        // Changing the index from code does not emit activated(), which QComboBox keeps for a
        // user's choice, so the test emits it itself. Entry 2 is 500.
        emit form.dxcbCount->activated(2);
        // Four reads in order: Prepare with 25000 cut to 10000, the typed 25000 cut again, the
        // typed 500, and 500 chosen in the list. A fifth would mean that one of these steps reads
        // twice.
        EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("10000"), QStringLiteral("BUDGET_INVEST")},
                                                     {QStringLiteral("10000"), QStringLiteral("BUDGET_INVEST")},
                                                     {QStringLiteral("500"), QStringLiteral("BUDGET_INVEST")},
                                                     {QStringLiteral("500"), QStringLiteral("BUDGET_INVEST")}}));
        // One warning for Prepare and one for the 25000 typed later. The two reads of 500 are
        // below the cap and add none.
        EXPECT_EQ(m_env.Boxes->Boxes.size(), 2u);
        // An editable QComboBox by default adds the text to its list on Enter. The list keeps its
        // four entries after 25000 and 500 were typed.
        EXPECT_EQ(form.dxcbCount->count(), 4);
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("countLabel"))->text().trimmed(),
                  language == lgFrench ? QStringLiteral("Nombre de lignes") : QStringLiteral("Row count"));
        SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("table-data-empty-%1.png").arg(language == lgFrench ? "fr" : "en"));
    }
}

TEST_F(TableDataViewer, ALineCountThatIsNoPositiveIntegerIsIgnored)
{
    TfrmHxViewTableData form(nullptr);
    form.Prepare(m_session.get(), QStringLiteral("BUDGET_FONCT"));
    ASSERT_EQ(form.Grid()->View()->RecordCount(), 2);
    // In turn: no number, negative, zero, an exponent, empty, a fraction, and a number beyond a
    // 32-bit int (2147483647). The last one is ignored like the others and not brought down to the
    // cap, which is why no warning is expected at the end.
    for (const char* text : {"abc", "-3", "0", "1e3", "", "12.5", "99999999999"}) {
        SCOPED_TRACE(text);
        TypeCount(form, QString::fromLatin1(text));
        EXPECT_EQ(form.Grid()->View()->RecordCount(), 2);
    }
    // Blanks around a valid number are accepted, and the server is asked for "1".
    TypeCount(form, QStringLiteral(" 1 "));
    // Two requests in all: the seven refused texts sent nothing, so the two rows seen after each
    // of them are those of the first read.
    EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("100"), QStringLiteral("BUDGET_FONCT")},
                                                 {QStringLiteral("1"), QStringLiteral("BUDGET_FONCT")}}));
    // One row shown of the two in the table: the total is the server's, not the number of rows
    // received.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("BUDGET_FONCT: 1/2 ligne(s)"));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
}

TEST_F(TableDataViewer, ManyLinesOfAManyLinesTable)
{
    // A table of 3500 rows beside the demo's.
    QJsonArray rows;
    // 3500 rows are more than either count read below, 100 and then 1000, so both titles must show
    // a part of the table.
    for (int i = 0; i < 3500; ++i)
        rows.append(QJsonArray{QStringLiteral("E%1").arg(i), i});
    const QJsonObject table{{"Id", 90}, {"Name", "GRANDE_TABLE"}, {"Type", 1},
                            {"Columns", QJsonArray{QJsonObject{{"Name", "CODE"}, {"Type", "System.String"}},
                                                   QJsonObject{{"Name", "N"}, {"Type", "System.Decimal"}}}},
                            {"Rows", rows}};
    LoadTable(table);
    Languages()->SetLanguage(lgEnglish);
    TfrmHxViewTableData form(nullptr);
    form.Prepare(m_session.get(), QStringLiteral("GRANDE_TABLE"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GRANDE_TABLE: 100/3500 line(s)"));
    EXPECT_EQ(form.Grid()->View()->RecordCount(), 100);
    SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("table-data-en.png"));
    // Entry 3 is 1000. Selecting it from code reads nothing by itself; the RefreshData that
    // follows makes the one extra request checked at the end.
    form.dxcbCount->setCurrentIndex(3);
    form.RefreshData();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GRANDE_TABLE: 1000/3500 line(s)"));
    EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("100"), QStringLiteral("GRANDE_TABLE")},
                                                 {QStringLiteral("1000"), QStringLiteral("GRANDE_TABLE")}}));
}

TEST_F(TableDataViewer, AFailedCommandLeavesAnEmptyGridUnderTheTablesName)
{
    TfrmHxViewTableData form(nullptr);
    form.Prepare(m_session.get(), QStringLiteral("ENTITES"));
    // The first read has to fill the grid, otherwise the empty grid checked below would prove
    // nothing about clearing it.
    ASSERT_EQ(form.Grid()->View()->RecordCount(), 3);
    // The same window asked for a table the server does not know.
    form.Prepare(m_session.get(), QStringLiteral("<i>GONE</i>"));
    // After a failure the title is the bare name with no counts, and markup in the name stays
    // literal text.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<i>GONE</i>"));
    EXPECT_EQ(form.Grid()->View()->RecordCount(), 0);
    // The columns of ENTITES must go as well as its rows, or the window would show one table's
    // headers under another's name.
    EXPECT_EQ(form.Grid()->View()->ColumnCount(), 0);
    // One error for one failed command. Fatal, because the next line reads entry 0.
    ASSERT_EQ(m_env.Services->Errors.size(), 1);
    EXPECT_TRUE(m_env.Services->Errors.at(0).startsWith(QStringLiteral("server error 3001"))) << m_env.Services->Errors.at(0).toStdString();
    // Both names went to the server: the unknown table is refused there, not by the form
    // beforehand.
    EXPECT_EQ(Asked().size(), 2u);
}

// Replies of a server that breaks its word: each is shown what can be shown
// or refused with a clear error, the window left usable.
TEST_F(TableDataViewer, BrokenRepliesAreShownAsFarAsTheyHoldOrRefused)
{
    // The first column's name is escaped markup, so XML parsing gives the caption "<b>A</b>",
    // which must then be shown as it is. Every reply built on this head has two columns, A and B.
    const QString head = QStringLiteral("<root><Table><Column Name=\"&lt;b&gt;A&lt;/b&gt;\" Type=\"System.String\"/>"
                                        "<Column Name=\"B\" Type=\"System.String\"/></Table><Lines>");
    QString manyLines;
    // 150 rows against the default count of 100, for the reply that sends more than was asked.
    for (int i = 0; i < 150; ++i)
        manyLines += QStringLiteral("<L><C>r%1</C><C>x</C></L>").arg(i);
    // A reply is a status, the table's total and the XML, separated by tabs. Fewer cells than
    // columns is accepted, more is refused. The total must be a plain count: "abc", "-3" and "1e3"
    // are each refused, even where the XML after it is well formed.
    const struct {
        const char* Name;
        QString Reply;
        const char* Caption;       // empty: refused
        int Rows;
        QStringList FirstRow;
    } cases[] = {
        // More lines than asked: only those asked, the server's total kept.
        {"extra lines", QStringLiteral("OK\t3500\t") + head + manyLines + QStringLiteral("</Lines></root>"), "T: 100/3500 ligne(s)", 100,
         {QStringLiteral("r0"), QStringLiteral("x")}},
        // A short row: its missing cells are empty, not NULL.
        {"short row", QStringLiteral("OK\t1\t") + head + QStringLiteral("<L><C>only</C></L></Lines></root>"), "T: 1/1 ligne(s)", 1,
         {QStringLiteral("only"), QString()}},
        // NULL flags other than "1" are plain cells; markup is text.
        {"bad NULL flags", QStringLiteral("OK\t2\t") + head + QStringLiteral("<L><C N=\"yes\">&lt;b&gt;v&lt;/b&gt;</C><C N=\"1\">hidden</C></L>"
                                                                               "<L><C N=\"2\">w</C><C N=\"\">z</C></L></Lines></root>"),
         "T: 2/2 ligne(s)", 2, {QStringLiteral("<b>v</b>"), QStringLiteral("NULL")}},
        {"ragged row", QStringLiteral("OK\t1\t") + head + QStringLiteral("<L><C>1</C><C>2</C><C>3</C></L></Lines></root>"), "", 0, {}},
        {"count abc", QStringLiteral("OK\tabc\t") + head + QStringLiteral("</Lines></root>"), "", 0, {}},
        {"count -3", QStringLiteral("OK\t-3\t") + head + QStringLiteral("<L><C>1</C></L></Lines></root>"), "", 0, {}},
        {"count 1e3", QStringLiteral("OK\t1e3\t") + head + QStringLiteral("</Lines></root>"), "", 0, {}},
        {"not XML", QStringLiteral("OK\t5\t<root><Table>"), "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_env.Boxes->Boxes.clear();
        // Replaces the server's answer to 1049, so table "T" does not have to exist in the demo
        // database. The handler set in one pass is replaced in the next.
        m_server.Core.SetHandler(1049, [&](const TFakeRequest&) { return c.Reply; });
        TfrmHxViewTableData form(nullptr);
        form.Prepare(m_session.get(), QStringLiteral("T"));
        // Looks at the first character: an empty caption marks a reply that must be refused.
        if (*c.Caption) {
            EXPECT_TRUE(m_env.Boxes->Boxes.empty()) << m_env.Boxes->Texts().join(u'|').toStdString();
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.Caption));
            EXPECT_EQ(Captions(form), (QStringList{QStringLiteral("<b>A</b>"), QStringLiteral("B")}));
            // Fatal, since Row(form, 0) needs a first record. For the extra lines the count is
            // 100, not the 150 received.
            ASSERT_EQ(form.Grid()->View()->RecordCount(), c.Rows);
            EXPECT_EQ(Row(form, 0), c.FirstRow);
        } else {
            // Each kind of refusal gives this same single message. The grid stays empty and the
            // title keeps the bare name, as after a failed command.
            EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Error: Data = nil")});
            EXPECT_EQ(form.windowTitle(), QStringLiteral("T"));
            EXPECT_EQ(form.Grid()->View()->RecordCount(), 0);
        }
    }
}

// -- typed columns, whole values, no grouping ----------------------------------

// A table of numbers, dates, NULL cells and long values beside the demo's,
// read in the user's format of each case.
class TableDataColumns : public TableDataViewer {
protected:
    // Column ids in the order SetUp declares the columns: CODE is 0, MONTANT 1, QUAND 2, NOTE 3.
    // They index both the grid's columns and the view's, so the two lists must change together.
    enum { kCode, kAmount, kWhen, kNote };

    void SetUp() override
    {
        // The base goes first: LoadTable needs the server it starts.
        TableDataViewer::SetUp();
        // The format settings are global to the process. They are saved here and put back in
        // TearDown, which gtest also runs after a failed test, so later tests do not inherit a
        // case's format.
        m_saved = GetGlobalFormatSettings();
        const QJsonArray columns{QJsonObject{{"Name", "CODE"}, {"Type", "System.String"}},
                                 QJsonObject{{"Name", "MONTANT"}, {"Type", "System.Decimal"}},
                                 QJsonObject{{"Name", "QUAND"}, {"Type", "System.DateTime"}},
                                 QJsonObject{{"Name", "NOTE"}, {"Type", "System.String"}}};
        // Chosen so that sorting by text and by value differ: as text "10" and "100" come before
        // "9", and "01/01/2025" before "15/06/2023". B and F fall on the same day at different
        // hours, D has no date, E no note and F no amount.
        const QJsonArray rows{
            QJsonArray{"A", 10, "02/01/2025 00:00:00", "court"},
            QJsonArray{"B", 9, "31/12/2024 00:00:00", kMultiLine},
            QJsonArray{"C", 100, "15/06/2023 14:30:00", LongText()},
            QJsonArray{"D", -5, QJsonValue::Null, "x"},
            QJsonArray{"E", 2.5, "01/01/2025 00:00:00", QJsonValue::Null},
            QJsonArray{"F", QJsonValue::Null, "31/12/2024 08:00:00", "y"},
        };
        LoadTable(QJsonObject{{"Id", 91}, {"Name", "MESURES"}, {"Type", 1}, {"Columns", columns}, {"Rows", rows}});
    }
    void TearDown() override { SetGlobalFormatSettings(m_saved); }

    // Call it before the form is built and filled. It starts from the current settings and sets
    // those that numbers and dates depend on. Empty AM and PM strings go with the 24-hour time,
    // and the null QChar leaves numbers without a thousand separator.
    static void UseFormat(const QString& shortDate, QChar decimal)
    {
        TFormatSettings user = GetGlobalFormatSettings();
        user.ShortDateFormat = shortDate;
        user.DateSeparator = u'/';
        user.LongTimeFormat = QStringLiteral("HH:mm:ss");
        user.TimeSeparator = u':';
        user.TimeAMString.clear();
        user.TimePMString.clear();
        user.DecimalSeparator = decimal;
        user.ThousandSeparator = QChar();
        SetGlobalFormatSettings(user);
    }
    // 120 words "mot0" to "mot119", 729 characters with the spaces between them. The spaces give
    // word wrapping places to break the line.
    static QString LongText()
    {
        QStringList words;
        for (int i = 0; i < 120; ++i)
            words << QStringLiteral("mot%1").arg(i);
        return words.join(u' ');
    }
    // The texts of column `id` in the order shown, "NULL" for a NULL cell.
    static QStringList Shown(const TfrmHxViewTableData& form, int id)
    {
        const TcxOmbrelGridTableView* view = form.Grid()->View();
        QStringList texts;
        for (int row = 0; row < view->rowCount(); ++row) {
            // Sorting and filtering change the rows, not the record numbers, and both calls below
            // take a record. The visible row is therefore mapped to its record first.
            const int record = view->RecordIndexOf(view->index(row, 0));
            texts << (form.Grid()->IsNullCell(record, id) ? QStringLiteral("NULL") : view->DisplayText(record, id));
        }
        return texts;
    }
    // The form on screen with the table's rows.
    void Open(TfrmHxViewTableData& form)
    {
        // A fixed size, and the event queue run after show(), so that header clicks and cell
        // rectangles work on a finished layout.
        form.resize(900, 600);
        form.Prepare(m_session.get(), QStringLiteral("MESURES"));
        form.show();
        QApplication::processEvents();
        // The tests index these six rows directly. The ASSERT ends this helper and records the
        // failure.
        ASSERT_EQ(form.Grid()->View()->RecordCount(), 6);
    }

    static constexpr const char* kMultiLine = "ligne 1\nligne 2\nligne 3";
    TFormatSettings m_saved;
};

// A click on a header sorts numbers and dates by the value they show, read
// back in the user's format; a second click sorts them the other way.
TEST_F(TableDataColumns, AHeaderClickSortsNumbersAndDatesByValue)
{
    // The same table read in two formats. Amounts sort as -5, 2.5, 9, 10, 100 with NULL first. A
    // date at midnight is shown without its time, so B reads "31/12/2024" and comes before F at
    // 08:00 on the same day.
    const struct {
        const char* Name;
        QString ShortDate;
        QChar Decimal;
        QStringList Amounts;
        QStringList Dates;
    } cases[] = {
        {"French", QStringLiteral("dd/MM/yyyy"), u',',
         {"NULL", "-5", "2,5", "9", "10", "100"},
         {"NULL", "15/06/2023 14:30:00", "31/12/2024", "31/12/2024 08:00:00", "01/01/2025", "02/01/2025"}},
        {"month first", QStringLiteral("MM/dd/yyyy"), u'.',
         {"NULL", "-5", "2.5", "9", "10", "100"},
         {"NULL", "06/15/2023 14:30:00", "12/31/2024", "12/31/2024 08:00:00", "01/01/2025", "01/02/2025"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the form exists, because cells are written, and read back for sorting, in
        // this format.
        UseFormat(c.ShortDate, c.Decimal);
        TfrmHxViewTableData form(nullptr);
        Open(form);
        THxTableDataGrid& grid = *form.Grid();
        ClickHeader(grid, kAmount);
        EXPECT_EQ(Shown(form, kAmount), c.Amounts);
        ClickHeader(grid, kAmount);
        // The descending order is the exact mirror of the ascending one, so NULL moves from first
        // to last.
        QStringList reversed(c.Amounts.rbegin(), c.Amounts.rend());
        EXPECT_EQ(Shown(form, kAmount), reversed);
        // The first click on another header starts ascending again, whatever direction the amounts
        // were left in.
        ClickHeader(grid, kWhen);
        EXPECT_EQ(Shown(form, kWhen), c.Dates);
        // Whole rows move with their dates: D has none, C is in 2023, then B, F, E and A. The
        // codes prove that the other columns follow.
        EXPECT_EQ(Shown(form, kCode), (QStringList{"D", "C", "B", "F", "E", "A"}));
    }
}

// An empty cell (not NULL) of a number or date column sorts with the cells
// that hold nothing, never between values; a date written the ISO way is a
// date among the others, shown in the user's format.
TEST_F(TableDataColumns, EmptyCellsSortBeforeTheValuesAndIsoDatesAreDates)
{
    const QJsonArray columns{QJsonObject{{"Name", "CODE"}, {"Type", "System.String"}},
                             QJsonObject{{"Name", "MONTANT"}, {"Type", "System.Decimal"}},
                             QJsonObject{{"Name", "QUAND"}, {"Type", "System.DateTime"}}};
    // One NULL and one empty cell in each of the two typed columns, and dates in three spellings:
    // day first, ISO with a blank and ISO with a T.
    const QJsonArray rows{
        QJsonArray{"A", 10, "2026-12-31"},
        QJsonArray{"B", "", "31/12/2024 00:00:00"},
        QJsonArray{"C", -5, "2025-01-15 08:30:00"},
        QJsonArray{"D", 2.5, ""},
        QJsonArray{"E", QJsonValue::Null, QJsonValue::Null},
        QJsonArray{"F", 9, "2025-01-15T07:00:00"},
    };
    const QJsonObject table{{"Id", 92}, {"Name", "VIDES"}, {"Type", 1}, {"Columns", columns}, {"Rows", rows}};
    LoadTable(table);
    UseFormat(QStringLiteral("dd/MM/yyyy"), u',');
    TfrmHxViewTableData form(nullptr);
    form.resize(900, 600);
    form.Prepare(m_session.get(), QStringLiteral("VIDES"));
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.Grid()->View()->RecordCount(), 6);
    THxTableDataGrid& grid = *form.Grid();
    ClickHeader(grid, kAmount);
    // E (NULL) comes first, then B (empty), then -5, 2.5, 9 and 10. The empty cell stays ahead of
    // the negative amount, so it is not taken for a zero.
    EXPECT_EQ(Shown(form, kCode), (QStringList{"E", "B", "C", "D", "F", "A"}));
    ClickHeader(grid, kAmount);
    EXPECT_EQ(Shown(form, kCode), (QStringList{"A", "F", "D", "C", "B", "E"}));
    ClickHeader(grid, kWhen);
    // E (NULL), D (empty), B in 2024, F at 07:00 before C at 08:30 on 15 January 2025, and A at
    // the end of 2026.
    EXPECT_EQ(Shown(form, kCode), (QStringList{"E", "D", "B", "F", "C", "A"}));
    EXPECT_EQ(Shown(form, kWhen),
              (QStringList{"NULL", "", "31/12/2024", "15/01/2025 07:00:00", "15/01/2025 08:30:00", "31/12/2026"}));
}

// A table of many rows, read as a user asks for them: the progress window
// shows while they are decoded and laid out, and its Cancel leaves the grid
// empty under the table's name.
TEST_F(TableDataColumns, ManyRowsShowTheProgressWindowWhoseCancelLeavesTheGridEmpty)
{
    const QJsonArray columns{QJsonObject{{"Name", "CODE"}, {"Type", "System.String"}},
                             QJsonObject{{"Name", "MONTANT"}, {"Type", "System.Decimal"}},
                             QJsonObject{{"Name", "QUAND"}, {"Type", "System.DateTime"}},
                             QJsonObject{{"Name", "NOTE"}, {"Type", "System.String"}}};
    QJsonArray rows;
    // As many rows as one read may ask for, so the whole table fits in a single request at the
    // cap.
    for (int i = 0; i < TfrmHxViewTableData::kMaxLines; ++i)
        rows.append(QJsonArray{QStringLiteral("C%1").arg(i), i * 1.5, "02/01/2025 00:00:00", "une note assez courte"});
    const QJsonObject table{{"Id", 93}, {"Name", "GRANDE"}, {"Type", 1}, {"Columns", columns}, {"Rows", rows}};
    LoadTable(table);
    UseFormat(QStringLiteral("dd/MM/yyyy"), u',');
    // The first pass lets the read finish, the second cancels it. Each pass has its own watch and
    // its own form.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read whole");
        int shown = 0;
        // The watch has to exist before Prepare, because the progress window appears and goes away
        // while Prepare is running.
        const TShownWindowWatch<TProgressDialog> watch([&](TProgressDialog& progress) {
            ++shown;
            EXPECT_EQ(progress.windowTitle(), QStringLiteral("GRANDE"));
            if (qEnvironmentVariableIsSet("HX_SHOT_DIR") && !cancel)
                progress.grab().save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/table-data-progress.png"));
            if (cancel) {
                // Escape stands for the Cancel button. It is sent as the window appears, while the
                // rows are still being read.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&progress, &escape);
            }
        });
        TfrmHxViewTableData form(nullptr);
        form.resize(900, 600);
        form.show();
        // Without this the form would ask for its default of 100 rows, and the test needs all
        // 10000.
        TypeCount(form, QStringLiteral("10000"));
        form.Prepare(m_session.get(), QStringLiteral("GRANDE"));
        // One progress window for the whole read, not one for decoding and another for the layout.
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(form.Grid()->View()->RecordCount(), cancel ? 0 : TfrmHxViewTableData::kMaxLines);
        EXPECT_EQ(form.windowTitle(), cancel ? QStringLiteral("GRANDE") : QStringLiteral("GRANDE: 10000/10000 ligne(s)"));
        // 10000 is at the cap and not above it, so there is no warning, and a cancelled read is
        // not reported as an error.
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    }
}

// A column's filter lists the values in their order and picks by value; a
// custom condition reads its value in the user's format.
TEST_F(TableDataColumns, FiltersListAndCompareValues)
{
    UseFormat(QStringLiteral("dd/MM/yyyy"), u',');
    TfrmHxViewTableData form(nullptr);
    Open(form);
    THxTableDataGrid& grid = *form.Grid();
    // Opens the filter list of a column, copies its values and closes it again, so that the next
    // list opens on a clean screen.
    const auto listed = [&](int id) {
        TGridFilterList* list = grid.ShowFilterList(id);
        QStringList texts;
        for (int row = 4; row < list->count(); ++row) // after (All), (Custom...), (Blanks), (NonBlanks)
            texts << list->item(row)->text();
        list->close();
        return texts;
    };
    // In order of value, with the user's decimal comma. F's NULL is not among the values.
    EXPECT_EQ(listed(kAmount), (QStringList{"-5", "2,5", "9", "10", "100"}));
    // Dates are listed by day: the 31st of December appears once for B and F, and the 14:30 of C
    // is left out.
    EXPECT_EQ(listed(kWhen), (QStringList{"15/06/2023", "31/12/2024", "01/01/2025", "02/01/2025"}));

    TGridFilterList* list = grid.ShowFilterList(kWhen);
    // Chosen by its text rather than by a fixed position, so the entries ahead of the values do
    // not matter here.
    list->Choose(list->row(list->findItems(QStringLiteral("31/12/2024"), Qt::MatchExactly).at(0)));
    QApplication::processEvents();
    // Picking a day keeps each row of that day: B at midnight and F at 08:00.
    EXPECT_EQ(Shown(form, kCode), (QStringList{"B", "F"}));
    // Cleared so that the condition below is tried on all six rows.
    grid.ClearFilter();

    const auto above = MakeGridFilterCondition(TGridFilterOperator::Greater, QStringLiteral("2,5"), TGridValueType::Float);
    // "2,5" is a number only with the decimal comma set above. Fatal, because the optional is
    // dereferenced next.
    ASSERT_TRUE(above.has_value());
    grid.SetCustomFilter(kAmount, TGridCustomFilter{*above, std::nullopt, false});
    // Greater is strict: 10, 9 and 100 pass, E's 2.5 does not, and neither do -5 and NULL. With no
    // sort set the rows keep the order of the table.
    EXPECT_EQ(Shown(form, kCode), (QStringList{"A", "B", "C"}));
}

// Rows grow to show a value of several lines, or one wrapped at the widest
// column, whole; a NULL cell still reads "NULL".
TEST_F(TableDataColumns, LongAndMultiLineValuesShowWhole)
{
    UseFormat(QStringLiteral("dd/MM/yyyy"), u',');
    TfrmHxViewTableData form(nullptr);
    Open(form);
    THxGridControl* control = form.Grid()->Grid();
    const int line = control->fontMetrics().lineSpacing();
    const QModelIndex multi = form.Grid()->View()->IndexOfRecord(1).siblingAtColumn(kNote);
    EXPECT_EQ(multi.data().toString(), QString::fromUtf8(kMultiLine));
    // At least three line heights, one for each line of the value; padding may add to it.
    EXPECT_GE(control->visualRect(multi).height(), 3 * line);
    // The long value: its column at the widest best fit, the text on as many
    // lines as it needs at least.
    EXPECT_EQ(control->columnWidth(kNote), THxTableDataGrid::kMaxBestFit);
    const QModelIndex longCell = form.Grid()->View()->IndexOfRecord(2).siblingAtColumn(kNote);
    const int natural = control->fontMetrics().horizontalAdvance(LongText());
    // Division rounded up: a text 1001 pixels wide in a column of 500 would give (1001 + 499) /
    // 500 = 3 lines. It is a lower bound, since breaking at words leaves space unused at line
    // ends.
    const int lines = (natural + THxTableDataGrid::kMaxBestFit - 1) / THxTableDataGrid::kMaxBestFit;
    // Guards the test itself: with a text that fits on one or two lines the height check below
    // would prove little.
    ASSERT_GE(lines, 3);
    EXPECT_GE(control->visualRect(longCell).height(), lines * line);
    // A short row keeps one line.
    EXPECT_EQ(control->visualRect(form.Grid()->View()->IndexOfRecord(3).siblingAtColumn(kCode)).height(), 19);
    // Nothing is sorted, so row 4 is record 4, the row E whose note is NULL.
    EXPECT_EQ(Shown(form, kNote).at(4), QStringLiteral("NULL"));
    // Narrower, the multi-line value's row keeps its lines and the long one grows.
    const int before = control->visualRect(longCell).height();
    // A narrower column breaks the long text into more lines, so its row has to be measured again.
    // The three short lines still need the height of three.
    control->setColumnWidth(kNote, 250);
    QApplication::processEvents();
    EXPECT_GT(control->visualRect(longCell).height(), before);
    EXPECT_GE(control->visualRect(multi).height(), 3 * line);
    SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("table-data-typed.png"));
}

// No group box, and a header dragged up where it would be groups nothing.
TEST_F(TableDataColumns, RowsCannotBeGrouped)
{
    TfrmHxViewTableData form(nullptr);
    Open(form);
    THxTableDataGrid& grid = *form.Grid();
    EXPECT_FALSE(grid.GroupBox()->isVisible());
    QWidget* header = grid.Header()->viewport();
    // A drag straight up from the middle of the header to 12 pixels above its top edge, where a
    // group box would take the drop.
    DragGridMouse(header, SectionCentre(grid, kWhen), header->mapToGlobal(QPoint(SectionCentre(grid, kWhen).x(), -12)));
    // Three signs of a grouping that must not have happened: a grouped column, a header gone from
    // the grid, and extra rows for the groups.
    EXPECT_TRUE(grid.View()->GroupedColumns().empty());
    EXPECT_TRUE(grid.ColumnById(kWhen)->Visible());
    EXPECT_EQ(grid.View()->rowCount(), 6);
}

} // namespace
