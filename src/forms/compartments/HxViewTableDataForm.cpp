/*
 * Shows the first rows of a server table in a grid, reading again whenever another row count is
 * chosen. RefreshData drives it all: it empties the grid, runs the command, has the reply decoded
 * on a second thread, then calls SetData, BuildColumns and FillRows, which depend on that order.
 * The grid keeps the decoded data after filling, because its delegate asks it at paint time which
 * cells are NULL. Decoding and filling regularly give a work turn, through which progress is shown
 * and a cancel arrives as EWorkCancelled.
 */
#include "forms/compartments/HxViewTableDataForm.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/ProgressDialog.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/progress/WorkTurns.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/compartments/CompartmentLists.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxViewTableData.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace {

const TLanguageStrings kCount{u"Nombre de lignes", u"Row count"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kTruncated{u"Le résultat sera tronqué car le nombre de lignes demandé est trop grand (> %d).",
                                  u"The result is truncated because the number of lines requested is too large (> %d)."};
const TLanguageStrings kLines{u"%s: %d/%d ligne(s)", u"%s: %d/%d line(s)"};
const TLanguageStrings kNoLine{u"%s: aucune ligne", u"%s: no line"};
const TLanguageStrings kReading{u"Lecture des lignes de %s", u"Reading the rows of %s"};

const QColor kNullBackground(255, 255, 225);

// NULL cells and the grid lines; the rest is the grid's own painting.
class TTableDataDelegate : public QStyledItemDelegate {
public:
    TTableDataDelegate(THxTableDataGrid& grid, QAbstractItemDelegate* base)
        : QStyledItemDelegate(&grid), m_grid(grid), m_base(base)
    {
    }

    // Handles NULL cells itself and leaves the others to the base delegate. Rows that are no data
    // record give a negative index and also go to the base.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int record = m_grid.View()->RecordIndexOf(index);
        if (record >= 0 && m_grid.IsNullCell(record, index.column())) {
            const bool selected = option.state & QStyle::State_Selected;
            if (!selected)
                painter->fillRect(option.rect, kNullBackground);
            else
                m_base->paint(painter, option, index);
            painter->save();
            QFont italic = option.font;
            italic.setItalic(true);
            painter->setFont(italic);
            painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NULL"));
            painter->restore();
        } else {
            m_base->paint(painter, option, index);
        }
        // Drawn last, since the backgrounds filled above would cover the lines.
        DrawCellGridLines(*painter, option.rect);
    }

    // A NULL cell has no value, so the base's hint does not allow for the word. If the base gives
    // 10 and "NULL" is 30 wide in italics, the result is 30 + 8 = 38, which covers the 3 pixels
    // paint leaves on either side.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = m_base->sizeHint(option, index);
        const int record = m_grid.View()->RecordIndexOf(index);
        if (record >= 0 && m_grid.IsNullCell(record, index.column())) {
            QFont italic = option.font;
            italic.setItalic(true);
            size.setWidth(std::max(size.width(), QFontMetrics(italic).horizontalAdvance(QStringLiteral("NULL")) + 8));
        }
        return size;
    }

private:
    THxTableDataGrid& m_grid;
    QAbstractItemDelegate* m_base;
};

// The reply's rows decoded on a thread of their own while the progress window
// keeps its turns: the parse of a large reply would freeze it. A cancel is
// raised once the decoding thread is done with the command.
std::unique_ptr<THxViewTableData> DecodeAside(THxCommandViewTableData& command)
{
    // `data` and `failure` are written by the decoding thread and read here only after join();
    // `done` is the one variable both threads use at the same time, hence atomic.
    std::unique_ptr<THxViewTableData> data;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        try {
            data = command.GetTableData();
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is carried
            // over and rethrown on the calling thread.
            failure = std::current_exception();
        }
        // Set on success and failure alike, otherwise the loop below would never end.
        done = true;
    });
    try {
        while (!done) {
            GiveWorkTurn();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } catch (...) {
        // A turn may throw on a cancel. The thread must still be joined: it uses this function's
        // locals and the command by reference, and destroying a joinable std::thread terminates
        // the program.
        decoder.join();
        throw;
    }
    decoder.join();
    if (failure)
        std::rethrow_exception(failure);
    return data;
}

} // namespace

// --- THxTableDataGrid -------------------------------------------------------

THxTableDataGrid::THxTableDataGrid(QWidget* owner) : THxGridView(owner)
{
    // The delegate in place so far is fetched before being replaced and stays in use as the base
    // for ordinary cells.
    Grid()->setItemDelegate(new TTableDataDelegate(*this, Grid()->itemDelegate()));
    Grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid()->header()->setStretchLastSection(false);
    SetGroupingEnabled(false);
    // A long or multi-line value shows whole.
    SetAutoRowHeight(true);
}

THxTableDataGrid::~THxTableDataGrid() = default;

// Changes neither columns nor rows: BuildColumns and then FillRows must follow to show the new
// data.
void THxTableDataGrid::SetData(std::unique_ptr<THxViewTableData> data)
{
    m_data = std::move(data);
}

// Empties the view in one update, then releases the data behind it.
void THxTableDataGrid::FreeData()
{
    View()->BeginUpdate();
    ClearData();
    ClearColumns();
    View()->EndUpdate();
    m_data.reset();
}

// Makes view column i from data column i; FillRows and IsNullCell rely on these equal indexes.
// Without data the grid ends up with no columns.
void THxTableDataGrid::BuildColumns()
{
    View()->BeginUpdate();
    ClearData();
    ClearColumns();
    for (int i = 0; m_data && i < m_data->Columns.Count(); ++i) {
        // Dates and numbers come as texts in the user's format: their
        // columns read them back in it, so that they sort and filter by
        // the value they show.
        const THxViewTableDataColumn* data = m_data->Columns.GetItem(i);
        // A column marked both as date and as number is treated as a date; one marked as neither
        // gets an empty type name.
        AddColumn(data->Name, data->IsDate ? QStringLiteral("DateTime")
                              : data->IsNumber ? QStringLiteral("Float")
                                               : QString());
    }
    View()->EndUpdate();
}

// Puts line r into record r, which lets IsNullCell look a record up directly in the data. The
// columns must exist already, as their count limits the cells copied.
void THxTableDataGrid::FillRows(int maxLines)
{
    TcxOmbrelGridTableView* view = View();
    m_filledRows = 0;
    const int columns = view->ColumnCount();
    {
        // A cancel (from the progress window's turn) still ends the update.
        struct TUpdate {
            TcxOmbrelGridTableView* View;
            ~TUpdate() { View->EndUpdate(); }
        } update{view};
        view->BeginUpdate();
        ClearData();
        int lines = m_data ? m_data->Lines.Count() : 0;
        // With 350 lines, a maxLines of 100 fills 100 rows, 1000 fills 350, and -1 fills 350.
        if (maxLines >= 0)
            lines = std::min(lines, maxLines);
        view->SetRecordCount(lines);
        for (int r = 0; r < lines; ++r) {
            GiveWorkTurn();
            const THxViewTableDataLine* line = m_data->Lines.GetItem(r);
            // Lines may be shorter or longer than the column list. With 5 columns, a line of 3
            // cells leaves the last two without a value, and a line of 7 has its last two ignored.
            const int cells = std::min(columns, static_cast<int>(line->Cells.size()));
            for (int c = 0; c < cells; ++c)
                if (line->Cells[static_cast<size_t>(c)].Flag == 0)
                    view->SetValue(r, c, line->Cells[static_cast<size_t>(c)].Text);
            // Counted once the row is complete; the progress window reads this number through
            // FilledRows.
            m_filledRows = r + 1;
        }
    }
    // Runs after the block above has ended the update. A best fit of 120 is kept, one of 730
    // becomes 500. A cancel is possible here too, with all rows already filled.
    for (int tag = 0; tag < columns; ++tag) {
        GiveWorkTurn();
        Grid()->setColumnWidth(tag, std::min(view->Column(tag)->BestFitWidth(), kMaxBestFit));
    }
}

// Takes the index of a record, not of a displayed row; the delegate converts with RecordIndexOf
// first. An index outside the data is answered with false.
bool THxTableDataGrid::IsNullCell(int record, int column) const
{
    if (!m_data || record < 0 || record >= m_data->Lines.Count())
        return false;
    const std::vector<THxViewTableDataCell>& cells = m_data->Lines.GetItem(record)->Cells;
    // A short row's missing cells are empty, not NULL.
    return column >= 0 && static_cast<size_t>(column) < cells.size() && cells[static_cast<size_t>(column)].Flag != 0;
}

// --- TfrmHxViewTableData ----------------------------------------------------

TfrmHxViewTableData::TfrmHxViewTableData(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxViewTableData"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(ScaleToScreenPPI(700), ScaleToScreenPPI(450));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QLabel* countLabel = PlainLabel(bar, LangText(kCount) + QLatin1Char(' '));
    countLabel->setObjectName(QStringLiteral("countLabel"));
    dxcbCount = new QComboBox(bar);
    dxcbCount->setObjectName(QStringLiteral("dxcbCount"));
    dxcbCount->setEditable(true);
    // A typed count is used without being added to the list.
    dxcbCount->setInsertPolicy(QComboBox::NoInsert);
    dxcbCount->setFixedWidth(ScaleToScreenPPI(100));
    dxcbCount->addItems({QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"), QStringLiteral("1000")});
    dxcbCount->setCurrentIndex(0);
    bar->addWidget(countLabel);
    bar->addWidget(dxcbCount);
    acClose = new QAction(LangText(kClose), this);
    // Closing counts as a rejection, so Execute returns QDialog::Rejected after it.
    GuardedConnect(acClose, &QAction::triggered, this, [this] { reject(); });
    layout->addWidget(ToolBarRowWithClose(bar, acClose));
    m_gridHost = new QWidget(this);
    layout->addWidget(m_gridHost, 1);
    m_grid = std::make_unique<THxTableDataGrid>(m_gridHost);
    // A chosen or typed count reads again, typed ones on Enter. The list
    // reports an Enter as a choice only now and then (when the text is one of
    // its entries and not the current one), after the edit has: an Enter is
    // read once, by the edit's signal.
    GuardedConnect(dxcbCount->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Raised before the read; the zero timer lowers it when events are next processed, so that
        // a later choice from the list reads again.
        m_enterRead = true;
        QTimer::singleShot(0, this, [this] { m_enterRead = false; });
        RefreshData();
    });
    GuardedConnect(dxcbCount, &QComboBox::activated, this, [this](int) {
        if (!m_enterRead)
            RefreshData();
    });
}

TfrmHxViewTableData::~TfrmHxViewTableData()
{
    // The grid is destroyed while m_gridHost, the widget it was built on, still exists; the
    // dialog's child widgets are deleted only afterwards, by the base class.
    m_grid.reset();
}

int TfrmHxViewTableData::Execute(THxSession* session, const QString& tableName)
{
    Prepare(session, tableName);
    return exec();
}

void TfrmHxViewTableData::Prepare(THxSession* session, const QString& tableName)
{
    // Both must be set before RefreshData, which reads nothing without a session and a table name.
    // The session has to stay alive as long as the window can read again.
    m_session = session;
    m_tableName = tableName;
    RefreshData();
    m_reentry = false;
}

void TfrmHxViewTableData::RefreshData()
{
    if (m_reentry)
        return;
    const QString text = dxcbCount->currentText().trimmed();
    bool number = false;
    int count = text.toInt(&number);
    // Input such as "abc", "0" or "-5" returns before anything is freed, so the rows shown so far
    // remain. Spaces around a number do no harm.
    if (!number || count <= 0)
        return;
    if (count > kMaxLines) {
        // Blocks a nested read while the box's text is corrected and the warning is open. An entry
        // of 25000 becomes 10000 in the box, and the read goes on with 10000.
        m_reentry = true;
        count = kMaxLines;
        dxcbCount->setEditText(QString::number(kMaxLines));
        WarningBoxLangFmt(kTruncated, kMaxLines);
        m_reentry = false;
    }
    if (!m_session || m_tableName.isEmpty())
        return;
    // The old rows go before the command runs, so a failed read leaves an empty grid rather than
    // rows that no longer match the count.
    m_grid->FreeData();
    setWindowTitle(m_tableName);
    THxCommandViewTableData command;
    command.MaxRows = count;
    command.TableName = m_tableName;
    // Many rows take a while to decode and lay out: the window shows how far
    // it is, and its Cancel leaves the grid empty.
    TProgressDialog progress(m_tableName, this);
    // Declared after `progress`, which its function uses by reference, and therefore destroyed
    // before it.
    const TWorkTurns turns(
        [&] { return progress.Step(LangTextFmt(kReading, m_tableName), m_grid->FilledRows(), count); });
    try {
        command.Execute(m_session, false);
        if (!command.Succeeded()) {
            progress.hide();
            command.ShowError(this);
            return;
        }
        std::unique_ptr<THxViewTableData> data = DecodeAside(command);
        if (!data) {
            progress.hide();
            ErrorBox(QStringLiteral("Error: Data = nil"));
            return;
        }
        // A server that sends more lines than asked is shown only those
        // asked; its total stays the one it gave.
        const int shown = std::min(data->Lines.Count(), count);
        // Done before the data is moved into the grid. With 100 rows shown of a total of 2500, the
        // title of table T ends in 100/2500.
        if (shown == 0)
            setWindowTitle(LangTextFmt(kNoLine, m_tableName));
        else
            setWindowTitle(LangTextFmt(kLines, m_tableName, shown, command.TotalCount));
        m_grid->SetData(std::move(data));
        // BuildColumns reads the columns from the data just set, and FillRows needs the columns
        // built; `count` also caps the rows if the server sent more.
        m_grid->BuildColumns();
        m_grid->FillRows(count);
    } catch (const EWorkCancelled&) {
        const TWorkTurnsHeld held;
        // A cancel can come during decoding, before the grid has any data, or halfway through
        // FillRows; FreeData handles both. The title drops the row count it may already carry.
        m_grid->FreeData();
        setWindowTitle(m_tableName);
    } catch (const Exception& e) {
        // Rows filled before the failure are removed too, so no partial result is left on show.
        m_grid->FreeData();
        progress.hide();
        ErrorBox(QStringLiteral("Error: ") + e.Message());
    }
}
