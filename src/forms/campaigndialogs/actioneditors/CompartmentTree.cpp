/*
 * Shows an action's compartments as a tree of boxes and lets the user tie client tables to them.
 * SetAction takes the action's config and builds the boxes depth first from the metadata tree;
 * SetReadOnly must come before it. A change in a row's picker runs TableChanged, which writes
 * straight into the compartment's table and keeps the integration numbers in order. The boxes
 * paint their own cells and ask the tree for the action, the session and the ordering mode, while
 * the tree paints the legend and connecting lines behind them. ApplyToConfig checks the rows and
 * hands copies of the filled compartments to the config.
 */
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"

#include "common/base/HxFormat.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxCompSQL.h"
#include "forms/compartments/HxCompTableMatch.h"
#include "forms/compartments/HxImportMethods.h"
#include "forms/compartments/HxSortingInfos.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionConfig.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartmentTree.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const TLanguageStrings kOrderHint{u"Cliquez dans les cases rouges dans l'ordre voulu (ECHAP pour annuler).",
                                  u"Click in red checkboxes in wanted order (ESC to cancel)."};
const TLanguageStrings kMultiTabs{u"Multi-onglets", u"Multi-tabs"};
const TLanguageStrings kPattern{u"Motif", u"Pattern"};
const TLanguageStrings kSqlScript{u"Script SQL du compartiment", u"Compartment's SQL script"};
const TLanguageStrings kAddTarget{u"Ajouter une table de destination", u"Add a target table"};
const TLanguageStrings kDeleteTarget{u"Supprimer cette table de destination", u"Delete this target table"};
const TLanguageStrings kDefineOrder{u"Définir l'ordre d'intégration des tables", u"Define integration order"};
const TLanguageStrings kOrderIncomplete{u"L'ordre d'intégration des tables n'est pas complet.",
                                        u"Integration tables order is not complete"};
const TLanguageStrings kTablesIncomplete{u"Les tables pour le compartiment \"%s\" sont incomplètes.",
                                         u"Tables for the compartment \"%s\" are incomplete"};
const TLanguageStrings kNoDataSource{u"Il faut une source de donnée pour au moins un compartiment.",
                                     u"You need a data source for at least one compartment"};

// The first three colours fill a box's name cell according to which of TR, PB and MO is set, and
// the legend uses the same constants so that the two agree.
const QColor kTRColor(149, 179, 215);
const QColor kPBColor(155, 187, 89);
const QColor kMOColor(250, 191, 143);
const QColor kCellArea(208, 208, 208);
const QColor kFrame(128, 128, 128);
const QColor kHighlightFrame(255, 192, 0);

// A static inside a function is made at its first use, so the order in which source files are
// initialised does not matter. The optional lets the measures be dropped and made again.
std::optional<TCompartmentTreeMeasures>& TreeMeasures()
{
    static std::optional<TCompartmentTreeMeasures> measures;
    return measures;
}

// The box's frame colour: black, red in the integration-order mode.
QColor FrameColor(bool ordering)
{
    return ordering ? QColor(Qt::red) : QColor(Qt::black);
}

// Shared by the painting and by the tooltip's width test, so the test measures the text in the
// font it is drawn with.
QFont BoldFont(const QWidget* widget)
{
    QFont bold = widget->font();
    bold.setBold(true);
    return bold;
}

// A framed cell: `fill` inside a one-pixel `frame`.
void FramedCell(QPainter& canvas, const QRect& cell, const QColor& fill, const QColor& frame)
{
    canvas.fillRect(cell, fill);
    canvas.setPen(frame);
    canvas.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so it is shrunk by one to stay inside the cell.
    canvas.drawRect(cell.adjusted(0, 0, -1, -1));
}

// The sorting symbol, 16 by 16: three bars of falling length beside an arrow.
void DrawSortingSymbol(QPainter& canvas, QPoint centre)
{
    const int left = centre.x() - 8 + 1;
    const int top = centre.y() - 8;
    canvas.setPen(QPen(Qt::black, 1));
    // The bars lie at 4, 8 and 12 below the top and end at 9, 7 and 5 from the left, so they
    // shrink by two pixels each.
    for (int i = 0; i < 3; ++i)
        canvas.drawLine(left + 2, top + 4 + 4 * i, left + 9 - 2 * i, top + 4 + 4 * i);
    canvas.drawLine(left + 12, top + 2, left + 12, top + 13);
    canvas.drawLine(left + 10, top + 11, left + 12, top + 13);
    canvas.drawLine(left + 14, top + 11, left + 12, top + 13);
}

// The content of the scroll box: paints the tree behind the boxes.
class TTreeContent : public QWidget {
public:
    TTreeContent(TCompartmentTreeScrollBox* tree) : m_tree(tree) { setAutoFillBackground(false); }

protected:
    // The drawing is left to the tree, which knows the boxes and the ordering mode. The boxes are
    // children of this widget, so they appear on top of what is painted here.
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        m_tree->PaintTree(canvas);
    }

private:
    TCompartmentTreeScrollBox* m_tree;
};

} // namespace

void InitCompartmentTreeMeasures()
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    TCompartmentTreeMeasures m;
    m.Border = s(3);
    m.SplitterGap = s(3);
    m.NameColumn = s(150);
    m.TableColumn = s(150);
    m.MinColumn = s(50);
    m.MatchedCell = s(52);
    // The 5 is added after scaling and stays 5 pixels: where 16 scales to 24, a row is 29 high.
    m.RowHeight = s(16) + 5;
    m.RootLeft = s(15);
    m.BoxGap = s(15);
    m.FirstTop = s(28);
    m.LegendWidth = s(100);
    m.LegendHeight = s(24);
    m.LegendMargin = s(8);
    m.MethodCell = s(80);
    m.OrderCell = s(30);
    TreeMeasures() = m;
}

void FreeCompartmentTreeMeasures()
{
    TreeMeasures().reset();
}

// Makes the measures on demand, so a box can be built without the start-up call. The reference
// ends with FreeCompartmentTreeMeasures, so callers fetch it anew in each method.
const TCompartmentTreeMeasures& CompartmentTreeMeasures()
{
    if (!TreeMeasures())
        InitCompartmentTreeMeasures();
    return *TreeMeasures();
}

// ---- one row

TTableCouple::TTableCouple(TCompartmentControl* box, THxCompartmentTable* table, THxClientTableComboBox* picker)
    : Box(box), Table(table), Picker(picker), MatchedText(QStringLiteral("N/A")), OrderNumber(table->Index)
{
}

// Brings the row's table, match text and number in line with the picker. It runs on a user's
// choice and also while BuildNode replays the saved names; Building tells the two apart.
void TTableCouple::TableChanged()
{
    TCompartmentTreeScrollBox* tree = Box->m_tree;
    const THxClientTable* chosen = Picker->GetSelectedTable();
    Picker->setToolTip(chosen ? chosen->Name : QString());
    if (!chosen) {
        MatchedText = QStringLiteral("N/A");
        Table->TableName.clear();
        // Index 0 marks a row without a place in the integration order, and the sorting goes
        // because it belonged to the table just dropped.
        Table->Index = 0;
        Table->Sorting.Clear();
        // While the tree is being built some boxes are still to come, and numbering the partial
        // set would spoil the saved order: a saved 3 could become 1 before the tables 1 and 2 are
        // there.
        if (!Box->Building)
            tree->Renumber();
    } else {
        // When the name is the same, as when saved names are replayed, the number and the sorting
        // are kept.
        if (chosen->Name != Table->TableName) {
            // A row that already has a number keeps it when its table is changed. A new one goes
            // last: with 2 named tables elsewhere and no name here, it gets 2 + 1 = 3. If this row
            // already had a name it is part of the count, so nothing is added.
            if (Table->Index < 1)
                Table->Index = tree->NamedTableCount() + (Table->TableName.isEmpty() ? 1 : 0);
            Table->TableName = chosen->Name;
            Table->Sorting.Clear();
        }
        // Counts the compartment's axes that exist as columns in the chosen table. With 3 axes
        // found and a Count of 8 the cell shows 3/8.
        int matched = 0;
        for (const QString& axis : Box->Compartment()->Axes)
            if (chosen->FindColumn(axis))
                ++matched;
        MatchedText = Format(QStringLiteral("%d/%d"), matched, chosen->Count());
    }
    // During the build BuildNode calls AutoWidth once after the last row, so it is skipped here.
    if (!Box->Building)
        Box->AutoWidth();
    Box->update();
}

// ---- one box

TCompartmentControl::TCompartmentControl(TCompartmentTreeScrollBox* tree, TCompartmentControl* parentBox,
                                         THxCompartmentTreeNode* node)
    : TBufferedControl(tree->widget()), m_tree(tree), m_parentBox(parentBox), m_compartment(node->Compartment.get())
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    m_nameWidth = m.NameColumn;
    m_tableWidth = m.TableColumn;
    m_matchedWidth = m.MatchedCell;
    const bool integration = IsIntegration();
    // Integration actions show the import method's label and an order number. Other actions show a
    // square sorting cell instead, and their order column has width 0, which also keeps HitTest
    // from finding it.
    m_methodWidth = integration ? m.MethodCell : m.RowHeight;
    m_orderWidth = integration ? m.OrderCell : 0;
    m_displayName = m_compartment->GetDisplayName(false);
    // TR wins over PB and PB over MO when more than one is set; a compartment with none of them
    // stays white.
    m_color = !m_compartment->TR.isEmpty() ? kTRColor
              : !m_compartment->PB.isEmpty() ? kPBColor
              : !m_compartment->MO.isEmpty() ? kMOColor
                                              : QColor(Qt::white);
    // Without tracking, Qt reports moves only while a button is held, and the cursor and tooltip
    // would not follow the mouse.
    setMouseTracking(true);
    for (int i = 0; i < m_compartment->Tables.Count(); ++i) {
        THxCompartmentTable* table = m_compartment->Tables.GetItem(i);
        // Gives integration tables that have no import method yet a pivot one.
        if (integration && !table->ImportMethod)
            table->SetImportMethodType(hximPivot);
        AddCouple(table);
    }
    // The size comes first, because the minimum width on the next line is half of it.
    UpdateSize();
    setMinimumWidth(width() / 2);
    Relayout();
    BuildMenu();
}

TCompartmentControl::~TCompartmentControl() = default;

// The cast gives null for another kind of action and for no action at all, so both count as not
// integration.
bool TCompartmentControl::IsIntegration() const
{
    return dynamic_cast<const THxActionIntCamp*>(m_tree->Action()) != nullptr;
}

THxSession* TCompartmentControl::GetSession() const
{
    return m_tree->Session;
}

// Adds a row for a table that the compartment already owns. The caller updates size and layout
// afterwards, so several rows can be added in one go.
void TCompartmentControl::AddCouple(THxCompartmentTable* table)
{
    auto* picker = new THxClientTableComboBox(this, true);
    picker->SetTables(m_tree->Database(), true, ctfAll);
    picker->OnGetSession = [this](THxClientTableComboBox*, THxSession*& session) { session = GetSession(); };
    auto couple = std::make_unique<TTableCouple>(this, table, picker);
    // The callback keeps this raw pointer. It stays valid when m_couples grows, because the vector
    // moves the unique_ptr and not the row itself.
    TTableCouple* row = couple.get();
    m_couples.push_back(std::move(couple));
    picker->SetOnChange([this, row] { RunGuarded(this, [row] { row->TableChanged(); }); });
    // A child made after its parent is on screen stays hidden until shown, which is the case for
    // AddTargetTable.
    picker->show();
}

// The left edge of the painted cells, used by CellRect and HitTest so that drawing and clicks
// agree. Before scaling it is 3 + 150 + 3 + 150 + 3 = 309.
int TCompartmentControl::CellsLeft() const
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    return m.Border + m_nameWidth + m.SplitterGap + m_tableWidth + m.SplitterGap;
}

// Sizes the box from its column widths and row count. Before scaling, an integration box with two
// rows is 150 + 150 + 52 + 80 + 30 + 6 + 6 = 474 wide and 2 * 21 + 6 = 48 high. Call it after a
// change to either, together with Relayout.
void TCompartmentControl::UpdateSize()
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    resize(m_nameWidth + m_tableWidth + m_matchedWidth + m_methodWidth + m_orderWidth + 2 * m.Border +
               2 * m.SplitterGap,
           int(m_couples.size()) * m.RowHeight + 2 * m.Border);
}

// Only the pickers are real widgets that need placing; the other cells are painted at positions
// worked out on the fly.
void TCompartmentControl::Relayout()
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    for (std::size_t row = 0; row < m_couples.size(); ++row)
        m_couples[row]->Picker->setGeometry(m.Border + m_nameWidth + m.SplitterGap,
                                            m.Border + int(row) * m.RowHeight, m_tableWidth, m.RowHeight);
}

void TCompartmentControl::AutoWidth()
{
    // Starting from the current width means the column grows to fit the widest picker but is not
    // made narrower here, so a width the user dragged wider is kept.
    int needed = m_tableWidth;
    for (const auto& couple : m_couples)
        needed = std::max(needed, couple->Picker->NeededWidth());
    if (needed != m_tableWidth) {
        m_tableWidth = needed;
        UpdateSize();
        Relayout();
        m_tree->UpdateContentSize();
    }
}

// Relies on hzMatched, hzMethod and hzOrder following each other in TZone. Before scaling, an
// integration box has them at 309, 361 and 441, with widths 52, 80 and 30.
QRect TCompartmentControl::CellRect(TZone zone, int row) const
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    const int top = m.Border + row * m.RowHeight;
    int left = CellsLeft();
    int width = m_matchedWidth;
    if (zone >= hzMethod) {
        left += m_matchedWidth;
        width = m_methodWidth;
    }
    if (zone == hzOrder) {
        left += m_methodWidth;
        width = m_orderWidth;
    }
    return QRect(left, top, width, m.RowHeight);
}

// Tests the zones from left to right. The row is written only past the name column and the two
// splitters, so callers give it a starting value of their own.
TCompartmentControl::TZone TCompartmentControl::HitTest(int x, int y, int* row) const
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    const int nameEnd = m.Border + m_nameWidth;
    if (x > m.Border && x < nameEnd)
        return hzName;
    if (x >= nameEnd && x <= nameEnd + m.SplitterGap)
        return hzNameSplitter;
    const int tableEnd = nameEnd + m.SplitterGap + m_tableWidth;
    if (x >= tableEnd && x <= tableEnd + m.SplitterGap)
        return hzTableSplitter;
    const int rows = int(m_couples.size());
    // A point in the top or bottom border counts for the nearest row. The inner max keeps the
    // clamp's bounds in order for a box without rows; the row is then 0, and callers compare it
    // with the row count.
    const int r = std::clamp((y - m.Border) / std::max(1, m.RowHeight), 0, std::max(0, rows - 1));
    if (row)
        *row = r;
    int left = CellsLeft();
    if (x > left && x < left + m_matchedWidth)
        return hzMatched;
    left += m_matchedWidth;
    if (x > left && x < left + m_methodWidth)
        return hzMethod;
    left += m_methodWidth;
    // In a box without an order column the width is 0, and this zone is left out.
    if (m_orderWidth > 0 && x > left && x < left + m_orderWidth)
        return hzOrder;
    return hzNone;
}

void TCompartmentControl::PaintBuffer(QPainter& canvas)
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    const bool ordering = m_tree->OrderingMode();
    // The whole box is filled with the frame colour first. What the later fills leave uncovered
    // shows as the border and the name splitter, and turns red in the ordering mode.
    canvas.fillRect(rect(), FrameColor(ordering));
    const QRect name(m.Border, m.Border, m_nameWidth, height() - 2 * m.Border);
    canvas.fillRect(name, m_color);
    canvas.setFont(BoldFont(this));
    canvas.setPen(m_color == QColor(Qt::white) ? Qt::black : Qt::white);
    canvas.drawText(name, Qt::AlignCenter | Qt::TextSingleLine,
                    canvas.fontMetrics().elidedText(m_displayName, Qt::ElideRight, name.width()));
    // Unlike CellsLeft this leaves out the second splitter gap, so the gap after the table column
    // is painted in the cell colour and not as frame.
    const int cellsLeft = m.Border + m_nameWidth + m.SplitterGap + m_tableWidth;
    canvas.fillRect(QRect(cellsLeft, m.Border, width() - m.Border - cellsLeft, height() - 2 * m.Border), kCellArea);
    for (int row = 0; row < int(m_couples.size()); ++row)
        PaintRow(canvas, row);
}

// Draws the cells right of the picker. Their rectangles come from CellRect, the same geometry that
// HitTest resolves clicks with.
void TCompartmentControl::PaintRow(QPainter& canvas, int row)
{
    const TTableCouple& couple = *m_couples[std::size_t(row)];
    const THxCompartmentTable& table = *couple.Table;
    const bool named = !table.TableName.isEmpty();
    canvas.setFont(BoldFont(this));
    const QRect matched = CellRect(hzMatched, row);
    FramedCell(canvas, matched, kCellArea, kFrame);
    canvas.setPen(Qt::black);
    canvas.drawText(matched, Qt::AlignCenter, couple.MatchedText);
    const QRect method = CellRect(hzMethod, row);
    if (IsIntegration()) {
        FramedCell(canvas, method, kCellArea, kFrame);
        if (table.ImportMethod) {
            canvas.setPen(Qt::black);
            canvas.drawText(method, Qt::AlignCenter,
                            named ? table.ImportMethod->GetLabel() : QStringLiteral("N/A"));
        }
        const QRect order = CellRect(hzOrder, row);
        if (!named) {
            FramedCell(canvas, order, kCellArea, kFrame);
        } else if (m_tree->OrderingMode()) {
            // In the ordering mode the cell is red and empty until it is clicked, then shows the
            // number it was given. The saved Index is not shown, so old and new numbers cannot be
            // mixed up.
            FramedCell(canvas, order, Qt::red, Qt::red);
            if (couple.OrderNumber > 0) {
                canvas.setPen(Qt::white);
                canvas.drawText(order, Qt::AlignCenter, QString::number(couple.OrderNumber));
            }
        } else {
            FramedCell(canvas, order, Qt::yellow, kHighlightFrame);
            canvas.setPen(kHighlightFrame);
            canvas.drawText(order, Qt::AlignCenter, QString::number(table.Index));
        }
    } else {
        // A yellow cell tells that the table has a sorting defined.
        if (table.HasSorting())
            FramedCell(canvas, method, Qt::yellow, kHighlightFrame);
        else
            FramedCell(canvas, method, kCellArea, kFrame);
        DrawSortingSymbol(canvas, method.center());
    }
}

// Starts a column drag when the left button goes down on a splitter. A click on a cell is handled
// on release, not here.
void TCompartmentControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const TZone zone = HitTest(p.x(), p.y());
        if (zone == hzNameSplitter || zone == hzTableSplitter) {
            m_drag = zone;
            return;
        }
    } else {
        // Pressing another button ends a drag in progress.
        m_drag = 0;
    }
    TBufferedControl::mousePressEvent(event);
}

void TCompartmentControl::mouseMoveEvent(QMouseEvent* event)
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    const QPoint p = event->position().toPoint();
    if (m_drag == hzNameSplitter) {
        // Positions that would make the column too narrow are ignored, so it stays at the last
        // width accepted.
        if (p.x() - m.Border > m.MinColumn) {
            m_nameWidth = p.x() - m.Border;
            UpdateSize();
            Relayout();
            update();
            m_tree->UpdateContentSize();
            m_tree->widget()->update();
        }
        return;
    }
    if (m_drag == hzTableSplitter) {
        // The picker column's width is what remains left of the mouse after the border, the name
        // column and the first gap. Before scaling, x = 356 with a 150 wide name column gives 356
        // - 3 - 3 - 150 = 200.
        const int width = p.x() - m.Border - m.SplitterGap - m_nameWidth;
        if (width > m.MinColumn) {
            m_tableWidth = width;
            UpdateSize();
            Relayout();
            update();
            m_tree->UpdateContentSize();
        }
        return;
    }
    int row = 0;
    const TZone zone = HitTest(p.x(), p.y(), &row);
    // The tooltip shows the full name only when it is too wide for its column, where PaintBuffer
    // cuts it with dots.
    if (zone == hzName && QFontMetrics(BoldFont(this)).horizontalAdvance(m_displayName) + 2 > m_nameWidth)
        setToolTip(m_displayName);
    else
        setToolTip(QString());
    // Over the name or a splitter HitTest leaves the row at 0, which does no harm: the result is
    // used only for the cell zones below.
    const bool named = row < int(m_couples.size()) && !m_couples[std::size_t(row)]->Table->TableName.isEmpty();
    const bool ordering = m_tree->OrderingMode();
    if (zone == hzNameSplitter || zone == hzTableSplitter)
        setCursor(Qt::SplitHCursor);
    else if (((zone == hzMatched || zone == hzMethod) && !ordering && named) || (zone == hzOrder && ordering && named))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TCompartmentControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The release that ends a drag is swallowed, or it would count as a click on the cell under
    // the mouse.
    if (m_drag != 0) {
        m_drag = 0;
        return;
    }
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

// Carries out a click at a position inside the box: a dialog for a cell outside the ordering mode,
// a number for an order cell within it.
void TCompartmentControl::ClickAt(int x, int y)
{
    int row = 0;
    const TZone zone = HitTest(x, y, &row);
    // The comparison relies on the order of the TZone values; the row test covers a box without
    // rows.
    if (zone < hzMatched || row >= int(m_couples.size()))
        return;
    TTableCouple& couple = *m_couples[std::size_t(row)];
    const THxClientTable* table = couple.Picker->GetSelectedTable();
    // A row without a selected table has nothing to match, sort or number.
    if (!table)
        return;
    const bool ordering = m_tree->OrderingMode();
    const TCompartmentDialogs& dialogs = m_tree->Dialogs;
    // When the match dialog is not accepted the method ends without a repaint. A dialog function
    // that is not set is skipped.
    if (zone == hzMatched && !ordering) {
        if (dialogs.TableMatch && !dialogs.TableMatch(this, *table, *m_compartment))
            return;
    } else if (zone == hzMethod && !ordering) {
        if (IsIntegration()) {
            if (dialogs.ImportMethods)
                dialogs.ImportMethods(this, GetSession(), *m_tree->Database(), m_tree->ReadOnly(), *couple.Table,
                                      *table);
        } else if (dialogs.Sorting) {
            dialogs.Sorting(this, *table, couple.Table->Sorting, m_tree->ReadOnly());
        }
    } else if (zone == hzOrder && ordering && couple.OrderNumber == 0) {
        m_tree->OrderClick(couple);
    }
    update();
}

// The add, delete and order commands exist only for integration actions. Elsewhere m_addItem stays
// null, which is what PrepareMenu tests.
void TCompartmentControl::BuildMenu()
{
    m_menu = new QMenu(this);
    m_sqlItem = m_menu->addAction(QString());
    GuardedConnect(m_sqlItem, &QAction::triggered, this, [this] { ShowSQL(); });
    if (IsIntegration()) {
        m_menu->addSeparator();
        m_addItem = m_menu->addAction(QString());
        m_deleteItem = m_menu->addAction(QString());
        m_menu->addSeparator();
        m_orderItem = m_menu->addAction(QString());
        GuardedConnect(m_addItem, &QAction::triggered, this, [this] { AddTargetTable(); });
        GuardedConnect(m_deleteItem, &QAction::triggered, this, [this] { DeleteTargetTable(m_menuRow); });
        GuardedConnect(m_orderItem, &QAction::triggered, this, [this] { m_tree->SetOrderingMode(true); });
    }
    m_sqlItem->setText(LangText(kSqlScript));
    if (m_addItem) {
        m_addItem->setText(LangText(kAddTarget));
        m_deleteItem->setText(LangText(kDeleteTarget));
        m_orderItem->setText(LangText(kDefineOrder));
    }
}

// Sets texts and enabled states for the place clicked. Setting the texts at each opening is how
// the menu follows a change of language.
void TCompartmentControl::PrepareMenu(QPoint pos)
{
    m_sqlItem->setText(LangText(kSqlScript));
    if (!m_addItem)
        return;
    m_addItem->setText(LangText(kAddTarget));
    m_deleteItem->setText(LangText(kDeleteTarget));
    m_orderItem->setText(LangText(kDefineOrder));
    const bool ordering = m_tree->OrderingMode();
    m_addItem->setEnabled(!ordering);
    m_orderItem->setEnabled(!ordering);
    // HitTest leaves this at -1 when the click falls on the name or a splitter.
    int row = -1;
    const TZone zone = HitTest(pos.x(), pos.y(), &row);
    const bool onRow = zone >= hzMatched && zone <= hzOrder;
    // Kept in a member because the delete command runs later, without the position;
    // DeleteTargetTable turns -1 away.
    m_menuRow = onRow ? row : -1;
    // At least two rows are required, so the compartment keeps one after the delete.
    m_deleteItem->setEnabled(!ordering && m_couples.size() >= 2 && onRow);
}

void TCompartmentControl::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even when read-only, so the event does not travel on to the parent widgets.
    event->accept();
    if (m_tree->ReadOnly())
        return;
    PrepareMenu(event->pos());
    m_menu->exec(event->globalPos());
}

void TCompartmentControl::ShowSQL()
{
    THxSession* session = GetSession();
    if (!session || !m_tree->Action())
        return;
    THxCommandGetCompartmentSQL command;
    command.ModelId = m_tree->Action()->MId;
    command.Compartment = m_compartment;
    command.Execute(session, false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return;
    }
    std::unique_ptr<QStringList> lines = command.GetSQL();
    // A command can succeed and still bring no lines; that is reported like a failure.
    if (!lines) {
        command.ShowError(this);
        return;
    }
    if (m_tree->Dialogs.SqlScript)
        m_tree->Dialogs.SqlScript(this, *lines);
}

// Adds an empty row at the end of the box. The new table belongs to the compartment, and the row
// only points to it.
void TCompartmentControl::AddTargetTable()
{
    auto table = std::make_unique<THxCompartmentTable>();
    table->SetImportMethodType(hximPivot);
    // Without a chosen table the row has no place in the order; TableChanged numbers it once a
    // table is picked.
    table->Index = 0;
    // Taken before the move, which leaves the unique_ptr empty.
    THxCompartmentTable* added = table.get();
    m_compartment->Tables.Add(std::move(table));
    AddCouple(added);
    // The new picker did not go through BuildNode, so its read-only and enabled states are set
    // here.
    m_couples.back()->Picker->SetReadOnly(m_tree->ReadOnly());
    m_couples.back()->Picker->setEnabled(!m_tree->OrderingMode());
    UpdateSize();
    Relayout();
    // Boxes below move down by the row's height, which keeps the gaps between them.
    m_tree->ShiftBoxesAfter(this, CompartmentTreeMeasures().RowHeight);
    update();
}

// Removes the row, its picker and its table. A row out of range or the compartment's only table is
// refused without a message.
void TCompartmentControl::DeleteTargetTable(int row)
{
    if (row < 0 || row >= int(m_couples.size()) || m_compartment->Tables.Count() <= 1)
        return;
    // The row is moved out and not just erased, because its table and picker are still needed
    // below. Once it has left m_couples, Renumber no longer meets it.
    std::unique_ptr<TTableCouple> couple = std::move(m_couples[std::size_t(row)]);
    m_couples.erase(m_couples.begin() + row);
    // The table is found by its address, so the result does not depend on rows and tables having
    // the same positions.
    int index = -1;
    for (int i = 0; i < m_compartment->Tables.Count() && index < 0; ++i)
        if (m_compartment->Tables.GetItem(i) == couple->Table)
            index = i;
    // The picker goes while its row still exists, since its callback holds a pointer to that row.
    delete couple->Picker;
    if (index >= 0)
        m_compartment->Tables.Delete(index);
    // The named tables left keep their order without a gap, so that the next
    // table chosen comes last with a number of its own.
    m_tree->Renumber();
    UpdateSize();
    Relayout();
    m_tree->ShiftBoxesAfter(this, -CompartmentTreeMeasures().RowHeight);
    update();
}

// ---- the tree

TCompartmentTreeScrollBox::TCompartmentTreeScrollBox(QWidget* owner) : QScrollArea(owner)
{
    setFrameShape(QFrame::NoFrame);
    m_content = new TTreeContent(this);
    m_content->setObjectName(QStringLiteral("CompartmentTreeContent"));
    setWidget(m_content);
    // The scroll area must not resize the content itself; UpdateContentSize works out the size
    // from the boxes.
    setWidgetResizable(false);
    viewport()->setBackgroundRole(QPalette::Base);
    setStyleSheet(QString());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    // Needed for Escape: in the ordering mode the content has the focus, and its key presses reach
    // the tree through this filter.
    m_content->installEventFilter(this);
    // The dialogs are reached through replaceable functions, filled here with the usual forms.
    // Only this one returns a result, which ClickAt uses to decide whether to repaint.
    Dialogs.TableMatch = [](QWidget* owner, const THxClientTable& table, const THxCompartment& compartment) {
        return TfrmHxCompTableMatch::Execute(owner, table, compartment) == QDialog::Accepted;
    };
    Dialogs.ImportMethods = [](QWidget* owner, THxSession* session, const THxClientDatabase& database, bool readOnly,
                               THxCompartmentTable& table, const THxClientTable& clientTable) {
        TfrmHxImportMethods::Execute(owner, session, &database, readOnly, table, &clientTable);
    };
    Dialogs.Sorting = [](QWidget* owner, const THxClientTable& table, THxSortingInfoList& sorting, bool readOnly) {
        TfrmHxSortingInfos::Execute(owner, table, sorting, readOnly);
    };
    Dialogs.SqlScript = [](QWidget* owner, const QStringList& lines) { TfrmHXCompSQL::Execute(owner, lines); };
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
}

TCompartmentTreeScrollBox::~TCompartmentTreeScrollBox()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TCompartmentTreeScrollBox::RefreshLanguage()
{
    // A repaint is enough, because the legend and hint look their texts up while painting and the
    // menus do so when opened.
    m_content->update();
}

void TCompartmentTreeScrollBox::SetBarManager(QWidget* manager)
{
    // The manager can be given once; a second call after a non-null one fails the check.
    HX_CHECK(m_barManager == nullptr);
    m_barManager = manager;
}

void TCompartmentTreeScrollBox::SetReadOnly(bool readOnly)
{
    // The pickers take the read-only state while they are built, so a change after SetAction would
    // not reach them.
    HX_CHECK(!m_actionSet);
    m_readOnly = readOnly;
}

// Null until an action with loaded metadata is set. The pointer leads into the action's metadata,
// so it must not be kept beyond the action.
const THxClientDatabase* TCompartmentTreeScrollBox::Database() const
{
    if (!m_action || !m_action->Config || !m_action->Config->Metadata)
        return nullptr;
    return &m_action->Config->Metadata->Database;
}

void TCompartmentTreeScrollBox::Clear()
{
    for (TCompartmentControl* box : m_boxes)
        delete box;
    m_boxes.clear();
    m_ordering = false;
    m_clicks = 0;
}

void TCompartmentTreeScrollBox::SetAction(THxAction* action)
{
    // Null lets go of the config only: the boxes stay, and ApplyToConfig then returns true without
    // writing.
    if (!action) {
        m_config = nullptr;
        return;
    }
    auto* config = dynamic_cast<IActionConfigCompartmented*>(action->Config.get());
    // Checked before the members change, so an action with the wrong config leaves the tree as it
    // was. A missing config ends up here too, as the cast of null is null.
    if (!config)
        throw Exception(Format(QStringLiteral("Invalid config class %s: "),
                               QString::fromLatin1(action->GetConfigClass()->ClassName)));
    m_action = action;
    m_config = config;
    m_actionSet = true;
    Clear();
    BuildTree();
}

void TCompartmentTreeScrollBox::BuildTree()
{
    // An action without a loaded compartment tree gives an empty view and no error.
    const THxClientMetadata* metadata = m_action && m_action->Config ? m_action->Config->Metadata.get() : nullptr;
    if (!metadata || !metadata->Tree || !metadata->Tree->Root)
        return;
    int top = CompartmentTreeMeasures().FirstTop;
    BuildNode(metadata->Tree->Root.get(), nullptr, top);
    UpdateContentSize();
}

// Makes the box of a node and then those of its children, each box placed below the one before.
// m_boxes therefore runs from top to bottom, which ShiftBoxesAfter depends on.
void TCompartmentTreeScrollBox::BuildNode(THxCompartmentTreeNode* node, TCompartmentControl* parentBox, int& top)
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    THxCompartment* compartment = node->Compartment.get();
    // The saved state is copied in before the box is made, because the box's constructor creates
    // its rows from the compartment's tables.
    if (const THxCompartmentList* saved = m_config->GetCompartments())
        if (const THxCompartment* found = saved->Find(compartment->MO, compartment->PB, compartment->TR))
            compartment->Assign(*found, true);
    auto* box = new TCompartmentControl(this, parentBox, node);
    m_boxes.push_back(box);
    // Keeps TableChanged from renumbering and resizing while the saved names are replayed.
    box->Building = true;
    for (const auto& couple : box->Couples()) {
        couple->Picker->SelectTable(couple->Table->TableName);
        // Runs TableChanged for the row, which fills in the match text and tooltip for the saved
        // table.
        couple->Picker->FireChange();
        couple->Picker->SetReadOnly(m_readOnly);
    }
    box->Building = false;
    box->AutoWidth();
    // A compartment that cannot have a table keeps its rows visible but locked.
    for (const auto& couple : box->Couples())
        couple->Picker->setEnabled(!compartment->CannotHaveTable);
    // A child starts at the middle of its parent: with the parent at 15 and 385 wide, half is
    // 192.5, rounded to 193, so the child stands at 208.
    const int left = parentBox ? parentBox->x() + int(std::lround(parentBox->width() / 2.0)) : m.RootLeft;
    box->move(left, top);
    box->show();
    // The position is shared by reference through the recursion. Before scaling, a one-row box is
    // 27 high, so after a box at 28 the next stands at 28 + 27 + 15 = 70.
    top += box->height() + m.BoxGap;
    for (int i = 0; i < node->ChildCount(); ++i) {
        // The call adds the child's own box before those of its descendants, so the size noted
        // here is the child's index.
        const std::size_t before = m_boxes.size();
        BuildNode(node->Child(i), box, top);
        box->m_children.push_back(m_boxes[before]);
    }
}

// Makes the content large enough for the boxes and the legend, and no smaller than the visible
// area, so the white background fills it. Call it after a box moves or changes size.
void TCompartmentTreeScrollBox::UpdateContentSize()
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    int right = 0;
    int bottom = 0;
    for (const TCompartmentControl* box : m_boxes) {
        right = std::max(right, box->x() + box->width());
        bottom = std::max(bottom, box->y() + box->height());
    }
    // Three entries with a margin for each; before scaling that is 72 + 24 = 96 pixels kept free
    // below the last box.
    const int legend = 3 * m.LegendHeight + 3 * m.LegendMargin;
    m_content->resize(std::max(viewport()->width(), right + m.BoxGap),
                      std::max(viewport()->height(), bottom + m.BoxGap + legend));
    m_content->update();
}

bool TCompartmentTreeScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is taken only in the ordering mode; otherwise the key goes on to the scroll area.
    if (watched == m_content && event->type() == QEvent::KeyPress && m_ordering &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelOrdering();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

// Moves the boxes that follow the given one in m_boxes, down for a positive dy and up for a
// negative one. It needs the list in top to bottom order.
void TCompartmentTreeScrollBox::ShiftBoxesAfter(const TCompartmentControl* box, int dy)
{
    auto it = std::find(m_boxes.begin(), m_boxes.end(), box);
    if (it == m_boxes.end())
        return;
    for (++it; it != m_boxes.end(); ++it)
        (*it)->move((*it)->x(), (*it)->y() + dy);
    UpdateContentSize();
}

// Counts over the whole tree, since the integration order runs across the boxes and not within
// one.
int TCompartmentTreeScrollBox::NamedTableCount() const
{
    int count = 0;
    for (const TCompartmentControl* box : m_boxes)
        for (const auto& couple : box->Couples())
            if (!couple->Table->TableName.isEmpty())
                ++count;
    return count;
}

// Numbers the named tables from 1 without gaps while keeping their order: 1, 3, 4 becomes 1, 2, 3.
// Tables with equal numbers stay in tree order, and rows without a name are not touched.
void TCompartmentTreeScrollBox::Renumber()
{
    std::vector<THxCompartmentTable*> named;
    for (const TCompartmentControl* box : m_boxes)
        for (const auto& couple : box->Couples())
            if (!couple->Table->TableName.isEmpty())
                named.push_back(couple->Table);
    std::stable_sort(named.begin(), named.end(),
                     [](const THxCompartmentTable* a, const THxCompartmentTable* b) { return a->Index < b->Index; });
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i]->Index = int(i) + 1;
    for (TCompartmentControl* box : m_boxes)
        box->update();
}

// Entering and leaving both wipe the click numbers, so leaving before they are copied to Index
// drops them. That is how cancelling works.
void TCompartmentTreeScrollBox::SetOrderingMode(bool on)
{
    m_ordering = on;
    m_clicks = 0;
    for (TCompartmentControl* box : m_boxes) {
        for (const auto& couple : box->Couples()) {
            couple->OrderNumber = 0;
            // The pickers are locked while ordering, so the number of named tables that OrderClick
            // waits for does not change under it.
            couple->Picker->setEnabled(!on && !box->Compartment()->CannotHaveTable);
        }
        box->update();
    }
    // Escape arrives as a key press on the content, which therefore needs the focus.
    if (on)
        m_content->setFocus();
    m_content->update();
}

void TCompartmentTreeScrollBox::OrderClick(TTableCouple& couple)
{
    ++m_clicks;
    couple.OrderNumber = m_clicks;
    // The last named table's click ends the mode by itself: with 3 named tables this happens at
    // the third click.
    if (m_clicks >= NamedTableCount())
        CompleteOrdering();
}

bool TCompartmentTreeScrollBox::CompleteOrdering()
{
    // The whole tree is checked before anything is written, so an incomplete order leaves every
    // Index as it was.
    for (const TCompartmentControl* box : m_boxes)
        for (const auto& couple : box->Couples())
            if (!couple->Table->TableName.isEmpty() && couple->OrderNumber <= 0)
                return false;
    for (const TCompartmentControl* box : m_boxes)
        for (const auto& couple : box->Couples())
            if (!couple->Table->TableName.isEmpty())
                couple->Table->Index = couple->OrderNumber;
    // This resets the click numbers, so it has to come after they are copied.
    SetOrderingMode(false);
    return true;
}

// Turns the boxes into the config's compartment list. On a problem it returns false with the text
// in message and leaves the config's list untouched.
bool TCompartmentTreeScrollBox::ApplyToConfig(QString& message)
{
    // With a complete order this also takes over the clicked numbers and ends the mode; otherwise
    // the user has to finish or cancel first.
    if (m_ordering && !CompleteOrdering()) {
        message = LangText(kOrderIncomplete);
        return false;
    }
    if (!m_config)
        return true;
    auto list = std::make_unique<THxCompartmentList>();
    for (const TCompartmentControl* box : m_boxes) {
        int unnamed = 0;
        for (const auto& couple : box->Couples())
            if (couple->Table->TableName.isEmpty())
                ++unnamed;
        const int rows = int(box->Couples().size());
        // Only a mix is refused: 3 rows with 1 unnamed fail, while a box whose rows are all
        // unnamed counts as unused and is left out.
        if (rows >= 2 && unnamed > 0 && unnamed < rows) {
            message = LangTextFmt(kTablesIncomplete, box->DisplayName());
            return false;
        }
        if (unnamed == 0 && rows > 0) {
            // The config gets a copy, so later edits in the boxes do not reach it. The axes are
            // dropped from the copy only, as the box still needs its own for the match count.
            std::unique_ptr<THxCompartment> copy = box->Compartment()->Clone();
            copy->Axes.clear();
            list->Add(std::move(copy));
        }
    }
    if (list->Count() == 0) {
        message = LangText(kNoDataSource);
        return false;
    }
    m_config->SetCompartments(std::move(list));
    return true;
}

// Paints in the content's coordinates, in which the boxes are placed too.
void TCompartmentTreeScrollBox::PaintTree(QPainter& canvas)
{
    const TCompartmentTreeMeasures& m = CompartmentTreeMeasures();
    canvas.fillRect(m_content->rect(), Qt::white);
    QFont bold = m_content->font();
    bold.setBold(true);
    if (m_ordering) {
        QFont hint = bold;
        hint.setItalic(true);
        canvas.setFont(hint);
        canvas.setPen(Qt::red);
        // The scroll offsets keep the hint at the top of the visible part, however far the tree is
        // scrolled.
        const int visibleLeft = horizontalScrollBar()->value();
        const int visibleTop = verticalScrollBar()->value();
        canvas.drawText(QRect(visibleLeft, visibleTop + 4, viewport()->width(), canvas.fontMetrics().height()),
                        Qt::AlignHCenter | Qt::AlignTop, LangText(kOrderHint));
    }
    // The legend, bottom up: TR, PB, MO.
    canvas.setFont(bold);
    const struct {
        const QColor* Color;
        QString Text;
    } legend[] = {{&kTRColor, QStringLiteral("Transposition")},
                  {&kPBColor, LangText(kPattern)},
                  {&kMOColor, LangText(kMultiTabs)}};
    // Starts at the content's bottom and works up. Before scaling, with a height of 500, the first
    // entry covers 468 to 492 and the next 436 to 460.
    int bottom = m_content->height() - m.LegendMargin;
    for (const auto& entry : legend) {
        const QRect box(m.LegendMargin, bottom - m.LegendHeight, m.LegendWidth, m.LegendHeight);
        canvas.fillRect(box, *entry.Color);
        canvas.setPen(Qt::white);
        canvas.drawText(box, Qt::AlignCenter, entry.Text);
        bottom -= m.LegendHeight + m.LegendMargin;
    }
    // The elbow lines from each parent's name splitter to its child's left edge.
    QPen pen(FrameColor(m_ordering), 3);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    for (const TCompartmentControl* box : m_boxes) {
        const TCompartmentControl* parent = box->ParentBox();
        // The root has no parent and so no line.
        if (!parent)
            continue;
        const int x = parent->x() + m.Border + parent->NameColumnWidth() + 1;
        const int y = box->y() + box->height() / 2;
        // The line leaves the parent's bottom edge, drops to the middle of the child's height and
        // turns right to the child's left edge. The positions are read from the boxes at each
        // paint, so it follows moved and resized ones.
        const QPoint elbow[] = {QPoint(x, parent->y() + parent->height()), QPoint(x, y), QPoint(box->x(), y)};
        canvas.drawPolyline(elbow, 3);
    }
}
