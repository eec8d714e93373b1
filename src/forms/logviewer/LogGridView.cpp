/*
 * Shows log entries in a four-column table that can be filtered by level. The model holds, for
 * each shown row, the index of its entry, and rebuilds these indexes on a load or a change of
 * filter. The grid object then marks the rows as not yet sized and fits the columns. Row heights
 * are worked out later, when the table is about to paint, and column widths again on each resize.
 * The table therefore calls back into the grid object from its events.
 */
#include "forms/logviewer/LogGridView.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/text/FormatDateTime.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kLine{u"Ligne", u"Line"};
const TLanguageStrings kDateTime{u"Date/Heure", u"Date/Time"};
const TLanguageStrings kLevel{u"Type", u"Type"};
const TLanguageStrings kMessage{u"Message", u"Message"};

// What a cell's text may hold of a message: enough lines and characters to
// fill the tallest row of the widest screen, never the whole of a huge one.
constexpr int kShownLines = 40;
// Applies to each line separately, so one very long line does not use up the share of the next.
constexpr qsizetype kShownLineChars = 2000;

// Cuts the message at each LF, drops a CR before it and joins the lines with LF. A message that
// ends in LF keeps an empty last line, in step with LineCount.
QString ShownMessage(const QString& message)
{
    QString shown;
    qsizetype from = 0;
    for (int line = 0; line < kShownLines && from <= message.size(); ++line) {
        qsizetype end = message.indexOf(u'\n', from);
        if (end < 0)
            end = message.size();
        QStringView text = QStringView(message).mid(from, end - from);
        if (text.endsWith(u'\r'))
            text.chop(1);
        if (line > 0)
            shown += u'\n';
        shown += text.left(kShownLineChars);
        from = end + 1;
    }
    return shown;
}

// Must agree with ShownMessage, as the row height comes from this count: "a\r\nb" is 2 lines, an
// empty message 1, and 100 lines count as 40.
int LineCount(const QString& message)
{
    return static_cast<int>(std::min<qsizetype>(message.count(u'\n') + 1, kShownLines));
}

class TLogCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class fills its own copy of the option from the model again. The bold font survives
    // this because data() gives no font.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (index.column() == THxLogGridView::colLevel)
            cell.font.setBold(true);
        // Plain text, cut to the cell; the style clips what still overflows.
        cell.textElideMode = Qt::ElideRight;
        QStyledItemDelegate::paint(painter, cell, index);
    }
};

// Ties the table's events to the grid object, which has to exist for as long as they arrive.
class TLogTable : public QTableView {
public:
    TLogTable(THxLogGridView& grid, QWidget* parent) : QTableView(parent), m_grid(grid) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The base class comes first, so that the columns are fitted once the table has handled
        // its new size.
        QTableView::resizeEvent(e);
        m_grid.FitColumns();
    }
    void paintEvent(QPaintEvent* e) override
    {
        // Rows get their heights before the base class draws, so the painting uses the final
        // positions.
        m_grid.FitVisibleRows();
        QTableView::paintEvent(e);
    }

private:
    THxLogGridView& m_grid;
};

} // namespace

// An empty level list lets everything through; otherwise the match is exact. Levels INFO, WARN,
// INFO with the filter INFO give rows 0 and 2. The reset calls around the change make the view
// drop what it knew of the old rows.
void THxLogEntryModel::Reload()
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(static_cast<std::size_t>(m_entries.Count()));
    for (int i = 0; i < m_entries.Count(); ++i)
        if (m_levels.isEmpty() || m_levels.contains(m_entries.Item(i).Level))
            m_rows.push_back(i);
    endResetModel();
}

// The filter is kept and applies to later reloads too.
void THxLogEntryModel::SetLevels(const QStringList& levels)
{
    m_levels = levels;
    Reload();
}

// A valid parent has no rows, since the table is flat.
int THxLogEntryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int THxLogEntryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant THxLogEntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The row is a position among the shown rows, not in the log. The number displayed is the
    // entry's own, so a filtered list shows gaps.
    const THxLogEntry& entry = EntryAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case THxLogGridView::colLine:
            return entry.Number;
        case THxLogGridView::colDateTime:
            return DateTimeToStr(entry.DateTime);
        case THxLogGridView::colLevel:
            return entry.Level;
        default:
            return ShownMessage(entry.Message);
        }
    case Qt::ForegroundRole:
        if (index.column() == THxLogGridView::colLevel)
            return QColor(ColorRed(entry.Color), ColorGreen(entry.Color), ColorBlue(entry.Color));
        if (index.column() == THxLogGridView::colDateTime)
            return QColor(Qt::blue);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == THxLogGridView::colMessage)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignTop);
    default:
        return {};
    }
}

QVariant THxLogEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the column constants that data() tests.
    static const TLanguageStrings* const captions[] = {&kLine, &kDateTime, &kLevel, &kMessage};
    return section >= 0 && section < 4 ? LangText(*captions[section]) : QString();
}

THxLogGridView::THxLogGridView(QWidget* owner) : QObject(owner), m_model(std::make_unique<THxLogEntryModel>(m_entries))
{
    m_grid = new TLogTable(*this, owner);
    if (owner) {
        // An existing layout of the owner is reused, because a widget can have just one.
        auto* layout = owner->layout() ? owner->layout() : new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_grid);
    }
    m_grid->setModel(m_model.get());
    // A view does not own its delegate; the table as parent takes care of deleting it.
    m_grid->setItemDelegate(new TLogCellDelegate(m_grid));
    m_grid->setShowGrid(true);
    // Without wrapping, a line of text takes one line on screen, which the height computed from
    // the line count depends on.
    m_grid->setWordWrap(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setMaximumSectionSize(kMaxRowHeight);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // FitColumns gives the message column its width, so the header must not stretch it as well.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

THxLogGridView::~THxLogGridView()
{
    // The table belongs to the owner and may outlive this object, whereas the model goes with it,
    // so the two are parted first.
    if (m_grid)
        m_grid->setModel(nullptr);
}

// To be called after the entries change: the model's rows are indexes into them and would
// otherwise refer to the former content.
void THxLogGridView::LoadEntries()
{
    m_model->Reload();
    FitRowHeights();
    FitColumns();
}

void THxLogGridView::FilterLevels(const QStringList& levels)
{
    m_model->SetLevels(levels);
    FitRowHeights();
    FitColumns();
}

// A row of one line keeps the default height; a row of several lines is
// sized when it is first about to be painted, so that a log of many
// thousand entries costs nothing here however many of them span lines.
void THxLogGridView::FitRowHeights()
{
    m_fitted.assign(static_cast<std::size_t>(m_model->rowCount()), false);
}

void THxLogGridView::FitVisibleRows()
{
    // The flags must match the rows one to one, as they are indexed by row below.
    if (m_fitted.size() != static_cast<std::size_t>(m_model->rowCount()))
        FitRowHeights();
    const int first = m_grid->rowAt(0);
    if (first < 0)
        return;
    const int lineHeight = m_grid->fontMetrics().lineSpacing();
    QHeaderView* rows = m_grid->verticalHeader();
    const int oneLine = rows->defaultSectionSize();
    // Rows grow as they are sized: the rows shown are counted again until
    // the viewport is full of sized rows.
    for (int row = first; row < m_model->rowCount(); ++row) {
        // The position is asked anew for each row, so it includes the growth of the rows above;
        // the loop ends at the first row below the viewport.
        if (rows->sectionViewportPosition(row) > m_grid->viewport()->height())
            break;
        if (m_fitted[static_cast<std::size_t>(row)])
            continue;
        // One-line rows are marked too, so their messages are not counted again at the next paint.
        m_fitted[static_cast<std::size_t>(row)] = true;
        const int lines = LineCount(m_model->EntryAt(row).Message);
        // Three lines of 15 pixels ask for 3 * 15 + 4 = 49, but no less than the default height
        // and no more than kMaxRowHeight.
        if (lines > 1)
            rows->resizeSection(row, std::min(kMaxRowHeight, std::max(oneLine, lines * lineHeight + 4)));
    }
}

void THxLogGridView::FitColumns()
{
    if (m_model->columnCount() != 4)
        return;
    // 48, 110 and 48 pixels, or what the font in use needs to show a
    // date-time and a level whole; the message takes the rest of the client
    // area (the viewport: less a shown vertical scroll bar).
    const QFontMetrics metrics = m_grid->fontMetrics();
    QFont bold = m_grid->font();
    bold.setBold(true);
    const int padding = 2 * m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 8;
    const int line = std::max(48, metrics.horizontalAdvance(QStringLiteral("000000")) + padding);
    const int dateTime = std::max(110, metrics.horizontalAdvance(DateTimeToStr(EncodeDate(2026, 12, 31) + EncodeTime(23, 59, 59, 0))) + padding);
    const int level = std::max(48, QFontMetrics(bold).horizontalAdvance(QStringLiteral("WARN")) + padding);
    m_grid->setColumnWidth(colLine, line);
    m_grid->setColumnWidth(colDateTime, dateTime);
    m_grid->setColumnWidth(colLevel, level);
    // With a viewport of 800 and widths of 48, 110 and 48 the message gets 800 - 209 = 591; in a
    // very narrow one it keeps 40, and the table scrolls sideways.
    m_grid->setColumnWidth(colMessage, std::max(m_grid->viewport()->width() - (line + dateTime + level + 3), 40));
}
