// The log window: what it shows of a log, in warnings-only mode and not,
// its texts in both languages, and rows that stay within bounds.
#include "../support/FormTestSupport.h"

#include "forms/logviewer/LogLevelColors.h"
#include "forms/logviewer/ViewLog.h"
#include "support/gui/ShownWindows.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>

namespace {

const QString kViewStamp = QStringLiteral("[2026-11-20 09:00:00]\t");

class ViewLogTest : public ::testing::Test {
protected:
    // The colour table must exist before a log window is shown, so each test builds it here and
    // TearDown releases it.
    void SetUp() override { TLogLevelColors::Initialize(); }
    void TearDown() override { TLogLevelColors::Finalize(); }
    // What one ShowLog call displayed, copied out while the window was open. The defaults stand
    // when no window appears, so Shown == 0 means that none opened.
    struct TSeen {
        int Shown = 0;
        QString Title;
        int Rows = 0;
        QStringList Headers;
        QString Close;
        int TallestRow = 0;
        QStringList Levels;
    };
    // Runs ShowLog to its end and returns what the window held. The callback reads the form while
    // it is up, then queues its rejection so that the modal call can return.
    TSeen Show(const QString& text, bool warningsOnly)
    {
        TSeen seen;
        // The watch must be in place before ShowLog is called, since that call returns only after
        // the window has closed.
        const TShownWindowWatch<TfrmHxViewLog> shown([&seen](TfrmHxViewLog& form) {
            ++seen.Shown;
            seen.Title = form.windowTitle();
            THxLogGridView& grid = form.LogGrid();
            seen.Rows = grid.RowCount();
            for (int c = 0; c < 4; ++c)
                seen.Headers << grid.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            seen.Close = form.CloseButton()->text();
            // Rows are sized as they are first painted.
            form.grab();
            for (int r = 0; r < grid.RowCount(); ++r) {
                seen.TallestRow = std::max(seen.TallestRow, grid.Grid()->rowHeight(r));
                seen.Levels << grid.Model()->EntryAt(r).Level;
            }
            // Closed once its modal loop runs.
            QTimer::singleShot(0, &form, [&form] { form.reject(); });
        });
        TfrmHxViewLog::ShowLog(nullptr, text, QStringLiteral("<b>run</b>"), warningsOnly);
        return seen;
    }

    TFormTestEnvironment m_env{lgEnglish};
};

TEST_F(ViewLogTest, WarningsOnlyKeepsWarnAndDiagOrSaysThereAreNone)
{
    // One entry per line, each with its own stamp. In warnings-only mode the four entries come
    // down to WARN and DIAG: ERR is left out too.
    const QString mixed = kViewStamp + "[INFO]\ta\n" + kViewStamp + "[WARN]\tb\n" + kViewStamp + "[ERR]\tc\n" + kViewStamp + "[DIAG]\td";
    TSeen all = Show(mixed, false);
    EXPECT_EQ(all.Shown, 1);
    EXPECT_EQ(all.Levels, (QStringList{"INFO", "WARN", "ERR", "DIAG"}));
    EXPECT_EQ(all.Title, QStringLiteral("<b>run</b>"));
    TSeen warnings = Show(mixed, true);
    EXPECT_EQ(warnings.Levels, (QStringList{"WARN", "DIAG"}));
    // Neither call raised a message box, because the warnings-only one had entries to show.
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());

    const struct {
        unsigned char Language;
        const char* Text;
    } cases[] = {{lgFrench, "L'action s'est exécutée sans avertissement ni diagnostic."},
                 {lgEnglish, "The action was executed without warning or diagnostic."}};
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        // Emptied on each pass, so that the texts compared below hold this language's message
        // alone.
        m_env.Boxes->Boxes.clear();
        // Lower-case "warn" does not count as a warning, so nothing is left to show and a message
        // box replaces the window.
        TSeen none = Show(kViewStamp + "[INFO]\ta\n" + kViewStamp + "[warn]\tlower case", true);
        EXPECT_EQ(none.Shown, 0);
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf8(c.Text)});
    }
}

TEST_F(ViewLogTest, AnUnreadableLogShowsAnEmptyWindow)
{
    // The second stamp is not a date, which discards the whole log: the valid first entry is lost
    // as well, yet the window still opens.
    TSeen seen = Show(kViewStamp + "[INFO]\ta\n[yesterday]\t[INFO]\tb", false);
    EXPECT_EQ(seen.Shown, 1);
    EXPECT_EQ(seen.Rows, 0);
}

TEST_F(ViewLogTest, TheWindowsTextsInBothLanguages)
{
    const struct {
        unsigned char Language;
        QStringList Headers;
        const char* Close;
    } cases[] = {{lgFrench, {"Ligne", "Date/Heure", "Type", "Message"}, "Fermer"},
                 {lgEnglish, {"Line", "Date/Time", "Type", "Message"}, "Close"}};
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        TSeen seen = Show(kViewStamp + "[INFO]\ta", false);
        EXPECT_EQ(seen.Headers, c.Headers);
        EXPECT_EQ(seen.Close, QString::fromUtf8(c.Close));
    }
}

// However many lines a message holds, its row stays at 200 pixels at most,
// and what its cell is given to paint is bounded too.
TEST_F(ViewLogTest, RowsAndCellsStayBoundedWhateverTheMessage)
{
    // The 5000 lines added below carry no stamp, so they continue this message instead of starting
    // entries; with the long one after them the log makes 2 rows.
    QString text = kViewStamp + "[INFO]\tmany";
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("\nline");
    text += u'\n' + kViewStamp + "[INFO]\t" + QString(10 * 1024 * 1024, u'y');
    TSeen seen = Show(text, false);
    EXPECT_EQ(seen.Rows, 2);
    EXPECT_LE(seen.TallestRow, THxLogGridView::kMaxRowHeight);
    // TallestRow starts at 0, so the upper bound alone would pass even if no row had been
    // measured.
    EXPECT_GT(seen.TallestRow, 30);

    QWidget panel;
    THxLogGridView grid(&panel);
    // Filled directly, without the form: Parse reads the entries, then LoadEntries puts them in
    // the grid. The first message, 4 + 5000 * 5 = 25004 characters, is already below the limit;
    // the second, 10485760 characters, passes only if its display text is cut.
    grid.Entries().Parse(text);
    grid.LoadEntries();
    for (int r = 0; r < 2; ++r)
        EXPECT_LT(grid.Model()->data(grid.Model()->index(r, THxLogGridView::colMessage), Qt::DisplayRole).toString().size(),
                  100000);
}

} // namespace
