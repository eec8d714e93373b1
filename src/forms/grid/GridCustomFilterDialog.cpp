/*
 * Lets the user build a filter for one column from one or two conditions joined by AND or OR. The
 * constructor fills the operator and value boxes and restores an existing filter; each operator
 * change then enables or disables the value boxes. OK runs the accept override, which turns the
 * boxes into conditions for the column's value type and closes the dialog only if they are valid.
 * The result is kept in m_filter, set just before closing.
 */
#include "forms/grid/GridCustomFilterDialog.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LibraryTexts.h"
#include "common/messages/MessageBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Position of `op` in kGridFilterOperators, the order in which the boxes list the operators. An
// operator that is not found gives 0, the first row.
int OperatorRow(TGridFilterOperator op)
{
    int row = 0;
    for (const TGridFilterOperator known : kGridFilterOperators) {
        if (known == op)
            return row;
        ++row;
    }
    return 0;
}

// Plain text format, because a QLabel otherwise guesses the format and could render a column
// caption with tags in it as markup.
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TGridCustomFilterDialog::TGridCustomFilterDialog(QWidget* parent, const QString& caption, TGridValueType type,
                                                 const std::vector<QString>& values,
                                                 const std::optional<TGridCustomFilter>& current)
    : QDialog(parent), m_type(type)
{
    setObjectName(QStringLiteral("customFilter"));
    setWindowTitle(GetLibraryText(QStringLiteral("Custom Filter")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(GetLibraryText(QStringLiteral("Show rows where:")), this));
    QLabel* column = PlainLabel(caption, this);
    QFont bold = column->font();
    bold.setBold(true);
    column->setFont(bold);
    layout->addWidget(column);

    auto* conditions = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        m_operators[i] = new QComboBox(this);
        m_operators[i]->setObjectName(QStringLiteral("operator%1").arg(i + 1));
        // Only the second box gets an empty row, without data: it means "no second condition". It
        // also shifts that box's operators down by one.
        if (i == 1)
            m_operators[i]->addItem(QString());
        for (const TGridFilterOperator op : kGridFilterOperators)
            m_operators[i]->addItem(GridFilterOperatorText(op), static_cast<int>(op));
        m_values[i] = new QComboBox(this);
        m_values[i]->setObjectName(QStringLiteral("value%1").arg(i + 1));
        m_values[i]->setEditable(true);
        // Text typed by the user stays in the edit field and is not added to the list of values.
        m_values[i]->setInsertPolicy(QComboBox::NoInsert);
        m_values[i]->setMinimumWidth(200);
        for (const QString& value : values)
            m_values[i]->addItem(value);
        // Adding the first value made it current and put it in the edit field; the condition
        // should start empty.
        m_values[i]->setEditText(QString());
        // Connected after filling, since the first row added already changes the index, and
        // UpdateValueBoxes goes through both pairs of boxes while the second may not exist yet.
        GuardedConnect(m_operators[i], &QComboBox::currentIndexChanged, this, [this] { UpdateValueBoxes(); });
    }
    conditions->addWidget(m_operators[0], 0, 0);
    conditions->addWidget(m_values[0], 0, 1);
    auto* joins = new QHBoxLayout;
    m_and = new QRadioButton(GetLibraryText(QStringLiteral("AND")), this);
    m_and->setObjectName(QStringLiteral("and"));
    m_or = new QRadioButton(GetLibraryText(QStringLiteral("OR")), this);
    m_or->setObjectName(QStringLiteral("or"));
    m_and->setChecked(true);
    joins->addSpacing(24);
    joins->addWidget(m_and);
    joins->addWidget(m_or);
    joins->addStretch(1);
    conditions->addLayout(joins, 1, 0, 1, 2);
    // The keyboard goes through the conditions as they stand, AND and OR between.
    QWidget::setTabOrder(m_values[0], m_and);
    QWidget::setTabOrder(m_and, m_or);
    QWidget::setTabOrder(m_or, m_operators[1]);
    QWidget::setTabOrder(m_operators[1], m_values[1]);
    conditions->addWidget(m_operators[1], 2, 0);
    conditions->addWidget(m_values[1], 2, 1);
    layout->addLayout(conditions);

    const QString use = GetLibraryText(QStringLiteral("Use"));
    layout->addWidget(PlainLabel(
        QStringLiteral("%1 _ %2").arg(use, GetLibraryText(QStringLiteral("to represent any single character"))), this));
    // arg() replaces only a percent sign followed by a number, so the lone one in the middle stays
    // as text: "Use % to represent any series of characters".
    layout->addWidget(PlainLabel(
        QStringLiteral("%1 % %2").arg(use, GetLibraryText(QStringLiteral("to represent any series of characters"))),
        this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(GetLibraryText(QStringLiteral("Cancel")));
    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);

    if (current) {
        m_operators[0]->setCurrentIndex(OperatorRow(current->First.Operator));
        m_values[0]->setEditText(current->First.Text);
        if (current->Second) {
            // The + 1 skips the empty row: the third operator has row 2 in the table and index 3
            // in this box.
            m_operators[1]->setCurrentIndex(OperatorRow(current->Second->Operator) + 1);
            m_values[1]->setEditText(current->Second->Text);
        }
        (current->Or ? m_or : m_and)->setChecked(true);
    }
    // Needed even after restoring a filter: without one, or when the restored operator is already
    // the current row, no index change has been signalled.
    UpdateValueBoxes();
}

// The empty row has no data, so its invalid QVariant becomes "no operator"; the other rows give
// back the operator stored as an int.
std::optional<TGridFilterOperator> TGridCustomFilterDialog::ChosenOperator(int i) const
{
    const QVariant data = m_operators[i]->currentData();
    if (!data.isValid())
        return std::nullopt;
    return static_cast<TGridFilterOperator>(data.toInt());
}

// A value box is usable only if its operator exists and takes a value. Its text is kept while
// disabled, so it is back if the user returns to the former operator.
void TGridCustomFilterDialog::UpdateValueBoxes()
{
    for (int i = 0; i < 2; ++i) {
        const auto op = ChosenOperator(i);
        m_values[i]->setEnabled(op && GridFilterOperatorTakesValue(*op));
    }
}

void TGridCustomFilterDialog::accept()
{
    std::optional<TGridFilterCondition> conditions[2];
    for (int i = 0; i < 2; ++i) {
        const auto op = ChosenOperator(i);
        if (!op)
            continue;
        // Text left in a disabled value box is dropped here, so it cannot end up in the condition.
        const QString text = GridFilterOperatorTakesValue(*op) ? m_values[i]->currentText() : QString();
        conditions[i] = MakeGridFilterCondition(*op, text, m_type);
        // An empty result means the text does not fit the column's type. The dialog stays open
        // with that text selected for retyping, and m_filter keeps its former value.
        if (!conditions[i]) {
            ErrorBox(GetLibraryText(QStringLiteral("Invalid value")));
            m_values[i]->setFocus();
            m_values[i]->lineEdit()->selectAll();
            return;
        }
    }
    // The first condition can be dereferenced because its box has no empty row: the loop has
    // either set it or returned. The second may be empty, and the AND/OR choice is recorded even
    // then.
    m_filter = TGridCustomFilter{*conditions[0], conditions[1], m_or->isChecked()};
    QDialog::accept();
}
