// The compartment tree on the demo's model with multi-tab, pattern and
// transposition compartments: its geometry and pixels at two resolutions,
// the matched-columns text, the integration numbers and their ordering by
// clicks, the popup, the SQL script command and the hand-back refusals.

#include "EditorsFixture.h"

#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>

namespace {

using namespace editors;

// Checks the compartment tree widget against real model metadata that the fake server sends. A
// test makes an action with ActionOf, hands it to Tree, which returns a widget with its boxes
// built, then drives it through Choose, ClickCell and the boxes' menu items. The outcome is read
// from the boxes, from the numbers that Indexes lists, or from what ApplyToConfig stores in the
// action. The pixel measures are global, so a test that changes the resolution relies on TearDown
// to restore them.
class CompartmentTreeTest : public EditorsTest {
protected:
    // The resolution is set first because the measures are recomputed from it. This runs even when
    // an ASSERT ended the test early, so a stop at 144 dpi does not leak into the next test.
    void TearDown() override
    {
        TScreenMetrics::SetPixelsPerInch(96);
        InitCompartmentTreeMeasures();
        EditorsTest::TearDown();
    }
    // Fetches the metadata from the server for each call and hands its ownership to the action, so
    // a test may alter the tables or the tree of its own copy. MId is set separately because
    // metadata alone does not fill it here.
    template <typename A>
    std::unique_ptr<A> ActionOf(qint64 modelId)
    {
        auto action = std::make_unique<A>();
        action->SetMetadata(Metadata(modelId));
        action->MId = modelId;
        return action;
    }
    // Builds a tree ready for clicks. The tree gets a plain pointer to the action and the action
    // stays with the caller: declare it before the tree so that it is destroyed after it.
    std::unique_ptr<TCompartmentTreeScrollBox> Tree(THxAction* action, bool readOnly = false)
    {
        auto tree = std::make_unique<TCompartmentTreeScrollBox>();
        tree->resize(900, 500);
        tree->Session = m_session.get();
        // Accepted once per tree: a second call raises EAssertionFailed, so a test using this
        // helper must not set it again.
        tree->SetBarManager(tree.get());
        // Must come before SetAction, since changing the read-only state of a tree that has its
        // action raises EAssertionFailed.
        tree->SetReadOnly(readOnly);
        tree->SetAction(action);
        return tree;
    }
    // Picks through the combo box, so the tree reacts to its change signal as it does for a user.
    // An empty name takes entry 0, which leaves the row without a table. A name that is not listed
    // makes findText return -1, which clears the selection instead of failing here.
    static void Choose(TCompartmentControl* box, int row, const QString& table)
    {
        QComboBox* picker = box->Couples()[std::size_t(row)]->Picker->Combo();
        picker->setCurrentIndex(table.isEmpty() ? 0 : picker->findText(table));
    }
    // Calls the box's click handler directly with the middle of the cell, in the box's own
    // coordinates, so no mouse event or visible window is needed.
    static void ClickCell(TCompartmentControl* box, TCompartmentControl::TZone zone, int row)
    {
        const QPoint centre = box->CellRect(zone, row).center();
        box->ClickAt(centre.x(), centre.y());
    }
    // Lists "TABLE=number" by box and then by row, not by number, so one comparison checks both
    // where a table sits and its rank. A row without a table reads "=0".
    static QStringList Indexes(const TCompartmentTreeScrollBox& tree)
    {
        QStringList indexes;
        for (const TCompartmentControl* box : tree.Boxes())
            for (const auto& couple : box->Couples())
                indexes << couple->Table->TableName + u'=' + QString::number(couple->Table->Index);
        return indexes;
    }
};

TEST_F(CompartmentTreeTest, BoxesConnectorsAndLegendAtTwoResolutions)
{
    // The second resolution is one and a half times the first, which shows sizes that fail to
    // scale. The expected positions are computed from the measures, and only the 96 dpi pass pins
    // absolute numbers.
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        TScreenMetrics::SetPixelsPerInch(dpi);
        // Has to follow the change of resolution and precede the making of the tree, which is laid
        // out with these measures.
        InitCompartmentTreeMeasures();
        const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
        if (dpi == 96) {
            EXPECT_EQ(m.RowHeight, 21);
            EXPECT_EQ(m.Border, 3);
        }
        auto action = ActionOf<THxActionLctCamp>(104);
        auto tree = Tree(action.get());
        const auto& boxes = tree->Boxes();
        ASSERT_EQ(boxes.size(), 4u);
        const QStringList names = {"Root", "SITES", "EQUIPEMENTS", "ANNEES"};
        // Running top of the next box: each box adds its height and one gap, so an error in one
        // height shows in all the boxes below it.
        int top = m.FirstTop;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(i);
            const TCompartmentControl* box = boxes[i];
            EXPECT_EQ(box->DisplayName(), names[int(i)]);
            // The RowHeight term is the launch's last cell, as wide as a row is high. An
            // integration box has a method and an order cell there instead.
            EXPECT_EQ(box->width(), m.NameColumn + m.TableColumn + m.MatchedCell + m.RowHeight + 2 * m.Border +
                                        2 * m.SplitterGap);
            // One row and two borders: 21 + 2 * 3 = 27 pixels at 96 dpi.
            EXPECT_EQ(box->height(), m.RowHeight + 2 * m.Border);
            // A child starts at the middle of its parent. lround takes a half away from zero, so a
            // width of 385 gives 192.5 and then 193; integer division would be one pixel short.
            const int left = i == 0 ? m.RootLeft : boxes[i - 1]->x() + int(std::lround(boxes[i - 1]->width() / 2.0));
            EXPECT_EQ(box->pos(), QPoint(left, top));
            top += box->height() + m.BoxGap;
            // In this model each compartment is nested in the one before it, so the parent is
            // simply the previous box.
            EXPECT_EQ(box->ParentBox(), i == 0 ? nullptr : boxes[i - 1]);
        }
        if (dpi == 96)
            EXPECT_EQ(boxes[1]->x(), 15 + 193); // half of 385, to the nearest pixel

        // Grabs the whole content widget rather than the scrolled view, so box positions serve
        // directly as picture coordinates.
        const QImage picture = tree->widget()->grab().toImage();
        const auto pixel = [&picture](QPoint p) { return QColor(picture.pixel(p)); };
        // Samples two pixels inside the border, in the cell's corner, to read the background
        // rather than the letters of the name.
        const auto nameCell = [&m](const TCompartmentControl* box) {
            return box->pos() + QPoint(m.Border + 2, m.Border + 2);
        };
        // White for the root, then one colour for each kind of compartment. The legend below must
        // show the same three colours.
        EXPECT_EQ(pixel(nameCell(boxes[0])), QColor(Qt::white));
        EXPECT_EQ(pixel(nameCell(boxes[1])), QColor(250, 191, 143));
        EXPECT_EQ(pixel(nameCell(boxes[2])), QColor(155, 187, 89));
        EXPECT_EQ(pixel(nameCell(boxes[3])), QColor(149, 179, 215));
        EXPECT_EQ(pixel(boxes[1]->pos() + QPoint(1, 1)), QColor(Qt::black)); // the border
        // The elbow: down from the parent's name splitter, then right to the box.
        const int x = boxes[0]->x() + m.Border + boxes[0]->NameColumnWidth() + 1;
        const int y = boxes[1]->y() + boxes[1]->height() / 2;
        // Three pixels under the parent lies in the gap between the boxes, where only the
        // connector can be black.
        EXPECT_EQ(pixel(QPoint(x, boxes[0]->y() + boxes[0]->height() + 3)), QColor(Qt::black));
        EXPECT_EQ(pixel(QPoint(boxes[1]->x() - 2, y)), QColor(Qt::black));
        // Four pixels to the left is white again, which proves a thin line and not a dark area.
        EXPECT_EQ(pixel(QPoint(x - 4, boxes[0]->y() + boxes[0]->height() + 3)), QColor(Qt::white));
        // The legend at the bottom left, bottom up TR, PB, MO.
        const int bottom = tree->widget()->height() - m.LegendMargin;
        // Each entry is one LegendHeight plus one LegendMargin above the previous one, and the
        // sample is taken two pixels inside its lower left corner.
        EXPECT_EQ(pixel(QPoint(m.LegendMargin + 2, bottom - 2)), QColor(149, 179, 215));
        EXPECT_EQ(pixel(QPoint(m.LegendMargin + 2, bottom - m.LegendHeight - m.LegendMargin - 2)),
                  QColor(155, 187, 89));
        EXPECT_EQ(pixel(QPoint(m.LegendMargin + 2, bottom - 2 * (m.LegendHeight + m.LegendMargin) - 2)),
                  QColor(250, 191, 143));
    }
}

TEST_F(CompartmentTreeTest, MatchedColumnsNotApplicableAndRenumbering)
{
    auto action = ActionOf<THxActionLctCamp>(104);
    // A table of 7 columns holding 5 of the multi-tab compartment's axes.
    auto table = std::make_unique<THxClientTable>();
    table->Name = QStringLiteral("SITES_7");
    for (const char* column : {"ENTITE", "MONTANT_FONCT", "DATE_ARRETE", "SURFACE", "VILLE", "X", "Y"}) {
        auto c = std::make_unique<THxClientColumn>();
        c->Name = QString::fromLatin1(column);
        table->Add(std::move(c));
    }
    // Added before the tree is made, so that the picker offers SITES_7. The database takes over
    // the table.
    action->Config->Metadata->Database.Add(std::move(table));
    // Brings the axes of SITES to five, all of them columns of SITES_7. X and Y match nothing,
    // hence 5/7 below.
    action->Config->Metadata->Tree->Root->Child(0)->Compartment->Axes << QStringLiteral("VILLE");
    auto tree = Tree(action.get());
    const auto& boxes = tree->Boxes();
    // The model itself names BUDGET_FONCT for this compartment, yet a new launch starts with no
    // table chosen.
    EXPECT_EQ(boxes[1]->Couples()[0]->MatchedText, QStringLiteral("N/A"));
    Choose(boxes[0], 0, QStringLiteral("ENTITES"));
    Choose(boxes[1], 0, QStringLiteral("SITES_7"));
    Choose(boxes[2], 0, QStringLiteral("BUDGET_INVEST"));
    // Matched columns over all the columns of the table, not over the axes: SITES has five axes
    // and the table seven columns.
    EXPECT_EQ(boxes[1]->Couples()[0]->MatchedText, QStringLiteral("5/7"));
    EXPECT_EQ(boxes[0]->Couples()[0]->MatchedText, QStringLiteral("2/5"));
    // Tables are numbered as they are chosen, and the row left empty keeps 0.
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "SITES_7=2", "BUDGET_INVEST=3", "=0"}));
    // Taking a table away frees its number and closes the gap: 1, 2, 3 without the 2 leaves
    // BUDGET_INVEST at 2.
    Choose(boxes[1], 0, QString());
    EXPECT_EQ(boxes[1]->Couples()[0]->MatchedText, QStringLiteral("N/A"));
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "=0", "BUDGET_INVEST=2", "=0"}));
}

TEST_F(CompartmentTreeTest, IntegrationNumbersAndTheirOrderByClicks)
{
    auto action = ActionOf<THxActionIntCamp>(104);
    auto tree = Tree(action.get());
    const auto& boxes = tree->Boxes();
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    EXPECT_EQ(boxes[0]->width(), m.NameColumn + m.TableColumn + m.MatchedCell + m.MethodCell + m.OrderCell +
                                     2 * m.Border + 2 * m.SplitterGap);
    Choose(boxes[0], 0, QStringLiteral("ENTITES"));
    Choose(boxes[1], 0, QStringLiteral("BUDGET_FONCT"));
    Choose(boxes[2], 0, QStringLiteral("BUDGET_INVEST"));
    // A fourth row, added by the menu, comes last.
    const int below = boxes[1]->y();
    // PrepareMenu sets the state of the menu items for the row under the point, so it has to
    // precede each check or trigger of an item. A box's last remaining row cannot be deleted.
    boxes[0]->PrepareMenu(boxes[0]->CellRect(TCompartmentControl::hzMatched, 0).center());
    EXPECT_FALSE(boxes[0]->DeleteItem()->isEnabled()); // a single row
    boxes[0]->AddItem()->trigger();
    EXPECT_EQ(boxes[0]->Couples().size(), 2u);
    EXPECT_EQ(boxes[1]->y(), below + m.RowHeight);
    Choose(boxes[0], 1, QStringLiteral("V_BUDGET_TOTAL"));
    // The new table sits second in the list but was chosen last, so it gets 4: position and number
    // are independent.
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "V_BUDGET_TOTAL=4", "BUDGET_FONCT=2", "BUDGET_INVEST=3", "=0"}));
    EXPECT_EQ(boxes[0]->Couples()[0]->Table->ImportMethod->GetType(), hximPivot);

    // Escape after two clicks keeps the numbers.
    tree->SetOrderingMode(true);
    // While the order is being clicked, the pickers and the menu items that would change the rows
    // or restart the ordering are disabled.
    EXPECT_FALSE(boxes[0]->Couples()[0]->Picker->isEnabled());
    boxes[0]->PrepareMenu(boxes[0]->CellRect(TCompartmentControl::hzMatched, 0).center());
    EXPECT_FALSE(boxes[0]->DeleteItem()->isEnabled());
    EXPECT_FALSE(boxes[0]->OrderItem()->isEnabled());
    // Only two of the four named tables are clicked, so the mode is still on when Escape arrives.
    ClickCell(boxes[2], TCompartmentControl::hzOrder, 0);
    ClickCell(boxes[0], TCompartmentControl::hzOrder, 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the mode can be checked at once and the
    // event may live on the stack.
    QCoreApplication::sendEvent(tree->widget(), &escape);
    EXPECT_FALSE(tree->OrderingMode());
    EXPECT_TRUE(boxes[0]->Couples()[0]->Picker->isEnabled());
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "V_BUDGET_TOTAL=4", "BUDGET_FONCT=2", "BUDGET_INVEST=3", "=0"}));
    // Clicks on the tables numbered 3, 1, 4, 2 number them 1 to 4 and leave the mode.
    tree->SetOrderingMode(true);
    // The numbers beside these clicks are the old ones. The new number is the rank of the click:
    // old 3 becomes 1, old 1 becomes 2, old 4 becomes 3 and old 2 becomes 4.
    ClickCell(boxes[2], TCompartmentControl::hzOrder, 0); // 3
    ClickCell(boxes[0], TCompartmentControl::hzOrder, 0); // 1
    // If the repeated click counted, it would use up a number and the next table would not get 3.
    ClickCell(boxes[0], TCompartmentControl::hzOrder, 0); // again: already numbered
    ClickCell(boxes[0], TCompartmentControl::hzOrder, 1); // 4
    EXPECT_TRUE(tree->OrderingMode());
    // The fourth click ends the mode because four tables are named. The empty row of the last box
    // is not waited for.
    ClickCell(boxes[1], TCompartmentControl::hzOrder, 0); // 2
    EXPECT_FALSE(tree->OrderingMode());
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=2", "V_BUDGET_TOTAL=3", "BUDGET_FONCT=4", "BUDGET_INVEST=1", "=0"}));
    // Deleting the added row moves the boxes below back up.
    boxes[0]->PrepareMenu(boxes[0]->CellRect(TCompartmentControl::hzOrder, 1).center());
    // With two rows in the box deletion is allowed, and it acts on the row that PrepareMenu was
    // given, here row 1.
    EXPECT_TRUE(boxes[0]->DeleteItem()->isEnabled());
    boxes[0]->DeleteItem()->trigger();
    EXPECT_EQ(boxes[0]->Couples().size(), 1u);
    EXPECT_EQ(boxes[1]->y(), below);
}

TEST_F(CompartmentTreeTest, DeletingANamedTableRenumbersTheOthersSoTheNextChosenComesLastAlone)
{
    auto action = ActionOf<THxActionIntCamp>(104);
    auto tree = Tree(action.get());
    const auto& boxes = tree->Boxes();
    // Tables 1 to 4, the second one on an added row of the first box.
    Choose(boxes[0], 0, QStringLiteral("ENTITES"));
    boxes[0]->PrepareMenu(boxes[0]->CellRect(TCompartmentControl::hzMatched, 0).center());
    boxes[0]->AddItem()->trigger();
    // Chosen second this time, so it takes 2 in the middle of the sequence, and its deletion
    // leaves a gap to close.
    Choose(boxes[0], 1, QStringLiteral("V_BUDGET_TOTAL"));
    Choose(boxes[1], 0, QStringLiteral("BUDGET_FONCT"));
    Choose(boxes[2], 0, QStringLiteral("BUDGET_INVEST"));
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "V_BUDGET_TOTAL=2", "BUDGET_FONCT=3", "BUDGET_INVEST=4", "=0"}));

    // Delete table 2 by the row's menu: the others close the gap in their order.
    boxes[0]->PrepareMenu(boxes[0]->CellRect(TCompartmentControl::hzMatched, 1).center());
    ASSERT_TRUE(boxes[0]->DeleteItem()->isEnabled());
    boxes[0]->DeleteItem()->trigger();
    // The tables after the deleted one each move down by one, 3 to 2 and 4 to 3, while ENTITES
    // before it keeps 1.
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "BUDGET_FONCT=2", "BUDGET_INVEST=3", "=0"}));

    // A new row's table comes last with a number no other table has.
    boxes[0]->PrepareMenu(boxes[0]->CellRect(TCompartmentControl::hzMatched, 0).center());
    boxes[0]->AddItem()->trigger();
    Choose(boxes[0], 1, QStringLiteral("V_BUDGET_TOTAL"));
    // Three tables are left, numbered 1 to 3, so the next is 4. Had the gap stayed open,
    // BUDGET_INVEST would still hold 4 and the number would occur twice.
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "V_BUDGET_TOTAL=4", "BUDGET_FONCT=2", "BUDGET_INVEST=3", "=0"}));

    // What the server would receive: each number once.
    QString message;
    // Moves the tree's choices into the action's configuration, which the XML below is written
    // from. A refusal would make the rest meaningless, hence ASSERT.
    ASSERT_TRUE(tree->ApplyToConfig(message)) << message.toStdString();
    const THxXmlDocumentPtr doc = NewXmlDocument();
    action->WriteXml(doc->CreateDocumentElement(u"Action"));
    const QString written = SaveXmlDocument(*doc);
    // The quotes belong to the searched text, so idx="1" would not be found inside idx="10".
    for (int index = 1; index <= 4; ++index)
        EXPECT_EQ(written.count(QStringLiteral("idx=\"%1\"").arg(index)), 1) << index << " " << written.toStdString();
}

TEST_F(CompartmentTreeTest, TheThreeRefusalsOfTheHandBackInBothLanguages)
{
    // The refusals are provoked one after the other on the same tree, each step curing the
    // previous cause: no table at all, then a row without a table, then an unfinished order.
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // Set before the tree is made, so that its texts and messages are all in the language
        // under test.
        Use(language);
        const bool fr = language == lgFrench;
        auto action = ActionOf<THxActionIntCamp>(104);
        auto tree = Tree(action.get());
        const auto& boxes = tree->Boxes();
        QString message;
        EXPECT_FALSE(tree->ApplyToConfig(message));
        EXPECT_EQ(message, fr ? QStringLiteral("Il faut une source de donnée pour au moins un compartiment.")
                              : QStringLiteral("You need a data source for at least one compartment"));
        Choose(boxes[1], 0, QStringLiteral("BUDGET_FONCT"));
        // Adds a second row without a table. One named and one empty row in the same compartment
        // make it incomplete, whereas compartments with no table at all are accepted, as the final
        // success shows.
        boxes[1]->AddTargetTable();
        EXPECT_FALSE(tree->ApplyToConfig(message));
        EXPECT_EQ(message, fr ? QStringLiteral("Les tables pour le compartiment \"SITES\" sont incomplètes.")
                              : QStringLiteral("Tables for the compartment \"SITES\" are incomplete"));
        Choose(boxes[1], 1, QStringLiteral("BUDGET_INVEST"));
        tree->SetOrderingMode(true);
        // One click out of two: BUDGET_INVEST has its new number and BUDGET_FONCT has none yet, so
        // the hand-back must refuse.
        ClickCell(boxes[1], TCompartmentControl::hzOrder, 1);
        EXPECT_FALSE(tree->ApplyToConfig(message));
        EXPECT_EQ(message, fr ? QStringLiteral("L'ordre d'intégration des tables n'est pas complet.")
                              : QStringLiteral("Integration tables order is not complete"));
        ClickCell(boxes[1], TCompartmentControl::hzOrder, 0);
        EXPECT_FALSE(tree->OrderingMode());
        // Cleared so that a failure of the last call does not print the previous refusal.
        message.clear();
        EXPECT_TRUE(tree->ApplyToConfig(message)) << message.toStdString();
        const THxCompartmentList* saved = action->IntConfig().GetCompartments();
        // Only SITES had tables. The three other compartments are left out of the saved list.
        ASSERT_EQ(saved->Count(), 1);
        // The saved compartment is identified by its key alone; its axes are not stored.
        EXPECT_EQ(saved->GetItem(0)->MO, QStringLiteral("SITES"));
        EXPECT_TRUE(saved->GetItem(0)->Axes.isEmpty());
        EXPECT_EQ(saved->GetItem(0)->Tables.GetTableNames(u','), QStringLiteral("BUDGET_FONCT,BUDGET_INVEST"));
        // Rows are saved in their displayed order and the click order lives in Index: BUDGET_FONCT
        // is the first row but was clicked second.
        EXPECT_EQ(saved->GetItem(0)->Tables.GetItem(0)->Index, 2);
    }
}

// Saves one table that the database does not have and one that it has, then checks that building
// the tree empties the first row and keeps the second.
TEST_F(CompartmentTreeTest, ASavedTableTheDatabaseLostIsDroppedWhenTheTreeIsBuilt)
{
    auto action = ActionOf<THxActionLctCamp>(104);
    auto saved = std::make_unique<THxCompartmentList>();
    auto compartment = std::make_unique<THxCompartment>();
    compartment->MO = QStringLiteral("SITES");
    // A new compartment already holds one table entry, so it is filled in place.
    compartment->Tables.GetItem(0)->TableName = QStringLiteral("OLD_TABLE");
    compartment->Tables.GetItem(0)->Index = 3;
    saved->Add(std::move(compartment));
    // With none of the keys set, this compartment stands for the root, which is why ENTITES
    // appears in the first box.
    auto kept = std::make_unique<THxCompartment>();
    kept->Tables.GetItem(0)->TableName = QStringLiteral("ENTITES");
    kept->Tables.GetItem(0)->Index = 1;
    saved->Add(std::move(kept));
    // The configuration takes over the list. It must be there before the tree is made, as that is
    // when saved tables are matched with the database.
    action->LctConfig().SetCompartments(std::move(saved));
    auto tree = Tree(action.get());
    EXPECT_EQ(Indexes(*tree), (QStringList{"ENTITES=1", "=0", "=0", "=0"}));
    EXPECT_EQ(tree->Boxes()[0]->Couples()[0]->Picker->GetSelectedTableName(), QStringLiteral("ENTITES"));
}

TEST_F(CompartmentTreeTest, TheSqlScriptAsksWithTheCompartmentsKeyAndTheModel)
{
    auto action = ActionOf<THxActionLctCamp>(101);
    auto tree = Tree(action.get());
    QStringList shown;
    // Replaces the dialog by a recorder, so the lines that would be shown can be read and nothing
    // waits for a user.
    tree->Dialogs.SqlScript = [&shown](QWidget*, const QStringList& lines) { shown = lines; };
    ASSERT_EQ(tree->Boxes().size(), 3u);
    TCompartmentControl* box = tree->Boxes()[1];
    EXPECT_EQ(box->DisplayName(), QStringLiteral("FONCT"));
    // A launch's menu has the script only.
    EXPECT_EQ(box->AddItem(), nullptr);
    // Set after the tree is made, so the request that fetched the metadata does not count among
    // the codes checked below.
    MarkRequests();
    box->SqlItem()->trigger();
    EXPECT_EQ(CodesSinceMark(), (std::vector<qint32>{1048}));
    const QString request = RequestSinceMark(1048).Text;
    EXPECT_TRUE(request.contains(QStringLiteral("<MId>101</MId>"))) << request.toStdString();
    EXPECT_TRUE(request.contains(QStringLiteral("<MO>FONCT</MO>")));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Budget 2027")));
    // A refusal goes to the error dialog and nothing is shown.
    shown.clear();
    // From here on the server answers this command with an error line in place of the script.
    Script(1048, QStringLiteral("ERR\t12"));
    box->SqlItem()->trigger();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
}

// Misuse by the calling code is reported by exceptions, not by a message or a silent return: an
// action without compartments, a second bar manager, and a read-only change that comes too late.
TEST_F(CompartmentTreeTest, ProgrammingErrorsRaiseTheProgramsExceptions)
{
    auto sql = ActionOf<THxActionExecSQL>(101);
    TCompartmentTreeScrollBox tree;
    tree.SetBarManager(&tree);
    try {
        tree.SetAction(sql.get());
        // Reached only if SetAction did not throw; without it the test would pass with no check
        // made.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid config class THxActionExecSQLConfig: "));
    }
    EXPECT_THROW(tree.SetBarManager(&tree), EAssertionFailed);
    auto launch = ActionOf<THxActionLctCamp>(101);
    // The refused action leaves the tree usable: it still accepts a launch afterwards.
    tree.SetAction(launch.get());
    EXPECT_THROW(tree.SetReadOnly(true), EAssertionFailed);
}

TEST_F(CompartmentTreeTest, AReadOnlyTreeOpensNoMenuAndMetadataWithoutTreeShowsNothing)
{
    auto action = ActionOf<THxActionIntCamp>(104);
    auto tree = Tree(action.get(), true);
    for (const TCompartmentControl* box : tree->Boxes())
        EXPECT_TRUE(box->Couples()[0]->Picker->ReadOnly());
    auto bare = ActionOf<THxActionLctCamp>(101);
    // The database stays and only the compartment tree goes. The widget must then build no box and
    // refuse the hand-back rather than fail.
    bare->Config->Metadata->Tree.reset();
    auto empty = Tree(bare.get());
    EXPECT_TRUE(empty->Boxes().empty());
    QString message;
    EXPECT_FALSE(empty->ApplyToConfig(message));
}

TEST_F(CompartmentTreeTest, TheCellsOpenTheirDialogsOnlyOnANamedRow)
{
    // Runs the same clicks on a launch and on an integration, because the cell next to the matched
    // columns opens sorting for one and import methods for the other.
    for (const bool integration : {false, true}) {
        SCOPED_TRACE(integration);
        std::unique_ptr<THxAction> action;
        if (integration)
            action = ActionOf<THxActionIntCamp>(104);
        else
            action = ActionOf<THxActionLctCamp>(104);
        auto tree = Tree(action.get());
        QStringList opened;
        // The recorders note which dialog opened and for which table, so one list checks the kind,
        // the order and the arguments of the calls.
        tree->Dialogs.TableMatch = [&opened](QWidget*, const THxClientTable& table, const THxCompartment& c) {
            opened << QStringLiteral("match ") + table.Name + u' ' + c.GetDisplayName(false);
            return false;
        };
        tree->Dialogs.Sorting = [&opened](QWidget*, const THxClientTable& table, THxSortingInfoList&, bool) {
            opened << QStringLiteral("sorting ") + table.Name;
        };
        tree->Dialogs.ImportMethods = [&opened](QWidget*, THxSession* session, const THxClientDatabase&, bool,
                                                THxCompartmentTable& table, const THxClientTable&) {
            // A missing session adds words to the entry, so the comparison below also proves that
            // the session is passed on.
            opened << QStringLiteral("method ") + table.TableName + (session ? "" : " without session");
        };
        TCompartmentControl* box = tree->Boxes()[1];
        // The row has no table yet, so the click must open nothing. The same click counts once a
        // table is chosen.
        ClickCell(box, TCompartmentControl::hzMatched, 0);
        EXPECT_TRUE(opened.isEmpty());
        Choose(box, 0, QStringLiteral("BUDGET_FONCT"));
        ClickCell(box, TCompartmentControl::hzMatched, 0);
        ClickCell(box, TCompartmentControl::hzMethod, 0);
        EXPECT_EQ(opened, (QStringList{QStringLiteral("match BUDGET_FONCT SITES"),
                                       integration ? QStringLiteral("method BUDGET_FONCT")
                                                   : QStringLiteral("sorting BUDGET_FONCT")}));
        // Only an integration box has order cells.
        const int afterMethod = box->CellRect(TCompartmentControl::hzMethod, 0).right() + 2;
        EXPECT_EQ(box->HitTest(afterMethod, 5), integration ? TCompartmentControl::hzOrder : TCompartmentControl::hzNone);
    }
}

// Measures and reports the paint time without a limit, so a slow machine does not fail the test.
// The figure is recorded as a test property and printed.
TEST_F(CompartmentTreeTest, PaintTimeOnTheDemoModel)
{
    auto action = ActionOf<THxActionIntCamp>(104);
    auto tree = Tree(action.get());
    QElapsedTimer clock;
    clock.start();
    constexpr int kRounds = 20;
    for (int i = 0; i < kRounds; ++i)
        tree->widget()->grab();
    // Nanoseconds to milliseconds, then the mean of one round: 50,000,000 ns for 20 rounds gives
    // 2.5 ms.
    const double ms = double(clock.nsecsElapsed()) / 1e6 / kRounds;
    RecordProperty("tree_paint_ms", QString::number(ms, 'f', 2).toStdString());
    std::printf("compartment tree paint (4 boxes, offscreen, sanitized build): %.2f ms\n", ms);
}

} // namespace
