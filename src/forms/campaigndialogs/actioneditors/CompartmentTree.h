#pragma once
// The compartment tree of the launch, integration and restitution editors:
// one coloured box per compartment of the model, joined to its parent by an
// elbow line, each with one row per table: a table picker, how many of the
// compartment's axes the table has, and a cell for the table's sorting (or,
// for an integration, its import method and its integration number). The
// tree edits the metadata tree's compartments in place and hands copies to
// the action's configuration on OK (ApplyToConfig).

#include "common/lang/LocalizedComponent.h"
#include "hxclient/gui/BufferedControl.h"

#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class THxClientTableComboBox;
class QMenu;

class THxClientTable;
class THxSortingInfoList;
class IActionConfigCompartmented;
class THxAction;
class THxClientDatabase;
class THxCompartment;
class THxCompartmentTable;
class THxCompartmentTreeNode;
class THxSession;
class TCompartmentControl;
class TCompartmentTreeScrollBox;

// The measures of the tree, scaled once (at start-up).
struct TCompartmentTreeMeasures {
    int Border = 3;
    int SplitterGap = 3;
    int NameColumn = 150;
    int TableColumn = 150;
    int MinColumn = 50;
    int MatchedCell = 52;
    int RowHeight = 21;
    int RootLeft = 15;
    int BoxGap = 15;
    int FirstTop = 28;
    int LegendWidth = 100;
    int LegendHeight = 24;
    int LegendMargin = 8;
    int MethodCell = 80;
    int OrderCell = 30;
};
void InitCompartmentTreeMeasures();
void FreeCompartmentTreeMeasures();
const TCompartmentTreeMeasures& CompartmentTreeMeasures();

// The dialogs a box's cells and menu open: the compartment dialogs unless a
// test puts its own. TableMatch answers whether it closed with OK.
struct TCompartmentDialogs {
    std::function<bool(QWidget* owner, const THxClientTable& table, const THxCompartment& compartment)> TableMatch;
    std::function<void(QWidget* owner, THxSession* session, const THxClientDatabase& database, bool readOnly,
                       THxCompartmentTable& table, const THxClientTable& clientTable)>
        ImportMethods;
    std::function<void(QWidget* owner, const THxClientTable& clientTable, THxSortingInfoList& sorting, bool readOnly)>
        Sorting;
    std::function<void(QWidget* owner, const QStringList& lines)> SqlScript;
};

// One row of a box: the picker and what the cells show.
class TTableCouple {
public:
    TTableCouple(TCompartmentControl* box, THxCompartmentTable* table, THxClientTableComboBox* picker);
    // The picker's change: the matched text, the name, index and sorting.
    void TableChanged();

    TCompartmentControl* Box;
    THxCompartmentTable* Table;
    THxClientTableComboBox* Picker;
    // "%d/%d" or "N/A".
    QString MatchedText;
    // The number given in the integration-order mode (0: none yet).
    int OrderNumber = 0;
};

class TCompartmentControl : public TBufferedControl {
public:
    // Zones of HitTest.
    enum TZone { hzNone = 0, hzName = 1, hzNameSplitter = 2, hzTableSplitter = 3, hzMatched = 4, hzMethod = 5,
                 hzOrder = 6 };

    TCompartmentControl(TCompartmentTreeScrollBox* tree, TCompartmentControl* parentBox, THxCompartmentTreeNode* node);
    ~TCompartmentControl() override;

    THxCompartment* Compartment() const { return m_compartment; }
    TCompartmentControl* ParentBox() const { return m_parentBox; }
    const std::vector<TCompartmentControl*>& ChildBoxes() const { return m_children; }
    const std::vector<std::unique_ptr<TTableCouple>>& Couples() const { return m_couples; }
    QString DisplayName() const { return m_displayName; }
    QColor FillColor() const { return m_color; }
    bool IsIntegration() const;
    THxSession* GetSession() const;
    int NameColumnWidth() const { return m_nameWidth; }
    int TableColumnWidth() const { return m_tableWidth; }

    // Zone at (x, y) of the box; `row` gets the row of the zones 4 to 6.
    TZone HitTest(int x, int y, int* row = nullptr) const;
    // The table column as wide as the widest picker text needs.
    void AutoWidth();
    // Width and height from the columns and the rows.
    void UpdateSize();
    void Relayout();
    // The cell of `zone` in `row`.
    QRect CellRect(TZone zone, int row) const;
    // The popup's items as a right click at `pos` would enable them (the
    // menu is not opened): add, delete, order.
    void PrepareMenu(QPoint pos);
    QMenu* Menu() const { return m_menu; }
    QAction* SqlItem() const { return m_sqlItem; }
    QAction* AddItem() const { return m_addItem; }
    QAction* DeleteItem() const { return m_deleteItem; }
    QAction* OrderItem() const { return m_orderItem; }
    void ShowSQL();
    void AddTargetTable();
    void DeleteTargetTable(int row);
    // A click at (x, y) as the mouse gives it.
    void ClickAt(int x, int y);

    bool Building = false;

protected:
    void PaintBuffer(QPainter& canvas) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TCompartmentTreeScrollBox;
    friend class TTableCouple;
    void AddCouple(THxCompartmentTable* table);
    void PaintRow(QPainter& canvas, int row);
    void BuildMenu();
    int CellsLeft() const;

    TCompartmentTreeScrollBox* m_tree;
    TCompartmentControl* m_parentBox;
    std::vector<TCompartmentControl*> m_children;
    THxCompartment* m_compartment;
    std::vector<std::unique_ptr<TTableCouple>> m_couples;
    int m_nameWidth = 0;
    int m_tableWidth = 0;
    int m_matchedWidth = 0;
    int m_methodWidth = 0;
    int m_orderWidth = 0;
    QString m_displayName;
    QColor m_color;
    int m_drag = 0; // 0 none, 2 name splitter, 3 table splitter
    int m_menuRow = -1;
    QMenu* m_menu = nullptr;
    QAction* m_sqlItem = nullptr;
    QAction* m_addItem = nullptr;
    QAction* m_deleteItem = nullptr;
    QAction* m_orderItem = nullptr;
};

class TCompartmentTreeScrollBox : public QScrollArea, public ILocalizedComponent {
public:
    explicit TCompartmentTreeScrollBox(QWidget* owner = nullptr);
    ~TCompartmentTreeScrollBox() override;

    // Set by the editor before the action.
    THxSession* Session = nullptr;
    // What the cells and the menu open.
    TCompartmentDialogs Dialogs;

    // The widget the popup menus belong to; once only.
    void SetBarManager(QWidget* manager);
    // Before the first SetAction only.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    // Builds the boxes; raises "Invalid config class %s: " when the action's
    // configuration has no compartments.
    void SetAction(THxAction* action);
    THxAction* Action() const { return m_action; }
    // Hands copies of the compartments to the configuration; false with the
    // message to show.
    bool ApplyToConfig(QString& message);
    bool OrderingMode() const { return m_ordering; }
    void SetOrderingMode(bool on);
    void CancelOrdering() { SetOrderingMode(false); }
    // Writes the order numbers into the tables and leaves the mode; false
    // when a named row has no number yet.
    bool CompleteOrdering();
    // Numbers the named tables 1, 2, ... in their index order.
    void Renumber();
    int NamedTableCount() const;
    void OrderClick(TTableCouple& couple);
    // The boxes in building order (the scroll box owns them).
    const std::vector<TCompartmentControl*>& Boxes() const { return m_boxes; }
    const THxClientDatabase* Database() const;
    // Moves every box below `box` (in building order) by `dy`.
    void ShiftBoxesAfter(const TCompartmentControl* box, int dy);
    // The content's size follows the boxes.
    void UpdateContentSize();
    // Paints the whole tree into `canvas` (what the screen shows).
    void PaintTree(QPainter& canvas);
    void RefreshLanguage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Clear();
    void BuildTree();
    void BuildNode(THxCompartmentTreeNode* node, TCompartmentControl* parentBox, int& top);

    THxAction* m_action = nullptr;
    IActionConfigCompartmented* m_config = nullptr;
    QWidget* m_barManager = nullptr;
    bool m_readOnly = false;
    bool m_actionSet = false;
    bool m_ordering = false;
    int m_clicks = 0;
    std::vector<TCompartmentControl*> m_boxes;
    QWidget* m_content = nullptr;
};
