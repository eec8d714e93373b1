// The table data viewer against the demo server (request log in order), and
// against replies a broken server could send.
#include "CompartmentsTestSupport.h"
#include "../support/WindowShots.h"

#include "forms/compartments/HxViewTableDataForm.h"
#include "hxclient/commands/HxViewTableData.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

class TableDataViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Start(), QString());
        m_session = m_server.Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
        ASSERT_NE(m_session, nullptr);
        m_server.Mark();
    }

    // The (max rows, table) of each request since the mark; every one a 1049.
    std::vector<QStringList> Asked() const
    {
        std::vector<QStringList> asked;
        for (const TFakeRequest& r : m_server.Requests()) {
            EXPECT_EQ(r.Code, 1049);
            asked.push_back(r.Fields.mid(2));
        }
        return asked;
    }
    // The shown rows' texts, "NULL" for a NULL cell.
    static QStringList Row(const TfrmHxViewTableData& form, int record)
    {
        QStringList cells;
        const TcxOmbrelGridTableView* view = form.Grid()->View();
        for (int c = 0; c < view->ColumnCount(); ++c)
            cells << (form.Grid()->IsNullCell(record, c) ? QStringLiteral("NULL") : view->DisplayText(record, c));
        return cells;
    }
    static QStringList Captions(const TfrmHxViewTableData& form)
    {
        QStringList captions;
        for (int c = 0; c < form.Grid()->View()->ColumnCount(); ++c)
            captions << form.Grid()->View()->Column(c)->Caption;
        return captions;
    }
    // Types `text` into the count box and presses Enter.
    static void TypeCount(TfrmHxViewTableData& form, const QString& text)
    {
        form.dxcbCount->setEditText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form.dxcbCount, &press);
        QApplication::sendEvent(form.dxcbCount, &release);
        QApplication::processEvents();
    }

    TFormTestEnvironment m_env;
    TDemoOracle m_server;
    std::unique_ptr<THxSession> m_session;
};

TEST_F(TableDataViewer, ShowsTheRowsWithNullCellsAndTheServersTotal)
{
    TfrmHxViewTableData form(nullptr);
    form.Prepare(m_session.get(), QStringLiteral("ENTITES"));
    EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("100"), QStringLiteral("ENTITES")}}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ENTITES: 3/3 ligne(s)"));
    EXPECT_EQ(Captions(form), (QStringList{QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("REGION"),
                                           QStringLiteral("SECTEUR"), QStringLiteral("EMAIL")}));
    ASSERT_EQ(form.Grid()->View()->RecordCount(), 3);
    EXPECT_EQ(Row(form, 2), (QStringList{QStringLiteral("E03"), QStringLiteral("Agence de Lille"), QStringLiteral("Hauts-de-France"),
                                         QStringLiteral("Services"), QStringLiteral("NULL")}));
    EXPECT_EQ(form.dxcbCount->currentText(), QStringLiteral("100"));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    for (int c = 0; c < 5; ++c)
        EXPECT_LE(form.Grid()->Grid()->columnWidth(c), THxTableDataGrid::kMaxBestFit);
    SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("table-data-fr.png"));
}

TEST_F(TableDataViewer, CountsAboveTheCapAreBroughtDownWithOneWarning)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        m_env.Boxes->Boxes.clear();
        m_server.Mark();
        TfrmHxViewTableData form(nullptr);
        form.dxcbCount->setEditText(QStringLiteral("25000"));
        form.Prepare(m_session.get(), QStringLiteral("BUDGET_INVEST"));
        EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("10000"), QStringLiteral("BUDGET_INVEST")}}));
        EXPECT_EQ(m_env.Boxes->Texts(),
                  QStringList{language == lgFrench
                                  ? QStringLiteral("Le résultat sera tronqué car le nombre de lignes demandé est trop grand (> 10000).")
                                  : QStringLiteral("The result is truncated because the number of lines requested is too large (> 10000).")});
        EXPECT_EQ(m_env.Boxes->Boxes.at(0).Flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
        EXPECT_EQ(form.dxcbCount->currentText(), QStringLiteral("10000"));
        EXPECT_EQ(form.windowTitle(), language == lgFrench ? QStringLiteral("BUDGET_INVEST: aucune ligne")
                                                           : QStringLiteral("BUDGET_INVEST: no line"));
        EXPECT_EQ(Captions(form).size(), 4);
        EXPECT_EQ(form.acClose->text(), language == lgFrench ? QStringLiteral("Fermer") : QStringLiteral("Close"));
        // Typed in the open window: the same once more; a count of the list, once.
        TypeCount(form, QStringLiteral("25000"));
        TypeCount(form, QStringLiteral("500"));
        // Chosen in the list: read once more.
        form.dxcbCount->setCurrentIndex(2);
        emit form.dxcbCount->activated(2);
        EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("10000"), QStringLiteral("BUDGET_INVEST")},
                                                     {QStringLiteral("10000"), QStringLiteral("BUDGET_INVEST")},
                                                     {QStringLiteral("500"), QStringLiteral("BUDGET_INVEST")},
                                                     {QStringLiteral("500"), QStringLiteral("BUDGET_INVEST")}}));
        EXPECT_EQ(m_env.Boxes->Boxes.size(), 2u);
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
    for (const char* text : {"abc", "-3", "0", "1e3", "", "12.5", "99999999999"}) {
        SCOPED_TRACE(text);
        TypeCount(form, QString::fromLatin1(text));
        EXPECT_EQ(form.Grid()->View()->RecordCount(), 2);
    }
    TypeCount(form, QStringLiteral(" 1 "));
    EXPECT_EQ(Asked(), (std::vector<QStringList>{{QStringLiteral("100"), QStringLiteral("BUDGET_FONCT")},
                                                 {QStringLiteral("1"), QStringLiteral("BUDGET_FONCT")}}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("BUDGET_FONCT: 1/2 ligne(s)"));
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());
}

TEST_F(TableDataViewer, ManyLinesOfAManyLinesTable)
{
    // A table of 3500 rows beside the demo's.
    QJsonArray rows;
    for (int i = 0; i < 3500; ++i)
        rows.append(QJsonArray{QStringLiteral("E%1").arg(i), i});
    const QJsonObject table{{"Id", 90}, {"Name", "GRANDE_TABLE"}, {"Type", 1},
                            {"Columns", QJsonArray{QJsonObject{{"Name", "CODE"}, {"Type", "System.String"}},
                                                   QJsonObject{{"Name", "N"}, {"Type", "System.Decimal"}}}},
                            {"Rows", rows}};
    QString why;
    ASSERT_TRUE(m_server.Oracle.LoadSections(
        QJsonDocument(QJsonObject{{"clientDatabase", QJsonObject{{"Tables", QJsonArray{table}}}}}).toJson(), why))
        << why.toStdString();
    Languages()->SetLanguage(lgEnglish);
    TfrmHxViewTableData form(nullptr);
    form.Prepare(m_session.get(), QStringLiteral("GRANDE_TABLE"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GRANDE_TABLE: 100/3500 line(s)"));
    EXPECT_EQ(form.Grid()->View()->RecordCount(), 100);
    SaveWindowShot(form, "HX_FORM_SHOTS", QStringLiteral("table-data-en.png"));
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
    ASSERT_EQ(form.Grid()->View()->RecordCount(), 3);
    // The same window asked for a table the server does not know.
    form.Prepare(m_session.get(), QStringLiteral("<i>GONE</i>"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<i>GONE</i>"));
    EXPECT_EQ(form.Grid()->View()->RecordCount(), 0);
    EXPECT_EQ(form.Grid()->View()->ColumnCount(), 0);
    ASSERT_EQ(m_env.Services->Errors.size(), 1);
    EXPECT_TRUE(m_env.Services->Errors.at(0).startsWith(QStringLiteral("server error 3001"))) << m_env.Services->Errors.at(0).toStdString();
    EXPECT_EQ(Asked().size(), 2u);
}

// Replies of a server that breaks its word: each is shown what can be shown
// or refused with a clear error, the window left usable.
TEST_F(TableDataViewer, BrokenRepliesAreShownAsFarAsTheyHoldOrRefused)
{
    const QString head = QStringLiteral("<root><Table><Column Name=\"&lt;b&gt;A&lt;/b&gt;\" Type=\"System.String\"/>"
                                        "<Column Name=\"B\" Type=\"System.String\"/></Table><Lines>");
    QString manyLines;
    for (int i = 0; i < 150; ++i)
        manyLines += QStringLiteral("<L><C>r%1</C><C>x</C></L>").arg(i);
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
        m_server.Core.SetHandler(1049, [&](const TFakeRequest&) { return c.Reply; });
        TfrmHxViewTableData form(nullptr);
        form.Prepare(m_session.get(), QStringLiteral("T"));
        if (*c.Caption) {
            EXPECT_TRUE(m_env.Boxes->Boxes.empty()) << m_env.Boxes->Texts().join(u'|').toStdString();
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.Caption));
            EXPECT_EQ(Captions(form), (QStringList{QStringLiteral("<b>A</b>"), QStringLiteral("B")}));
            ASSERT_EQ(form.Grid()->View()->RecordCount(), c.Rows);
            EXPECT_EQ(Row(form, 0), c.FirstRow);
        } else {
            EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Error: Data = nil")});
            EXPECT_EQ(form.windowTitle(), QStringLiteral("T"));
            EXPECT_EQ(form.Grid()->View()->RecordCount(), 0);
        }
    }
}

} // namespace
