#pragma once
// The custom filter of one list column: two conditions (an operator and a
// value each, the second optional) joined by AND or OR, with the wildcards'
// explanation under them.

#include "forms/grid/GridFilter.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QRadioButton;

class TGridCustomFilterDialog : public QDialog {
public:
    // `values`: the column's values offered in the value boxes.
    TGridCustomFilterDialog(QWidget* parent, const QString& caption, TGridValueType type,
                            const std::vector<QString>& values, const std::optional<TGridCustomFilter>& current);

    // The filter the dialog was accepted with.
    const std::optional<TGridCustomFilter>& Filter() const { return m_filter; }

    // The operator (0 first, 1 second condition) and value boxes; the second
    // operator box starts with an empty row: no second condition.
    QComboBox* OperatorBox(int i) const { return m_operators[i]; }
    QComboBox* ValueBox(int i) const { return m_values[i]; }
    QRadioButton* AndButton() const { return m_and; }
    QRadioButton* OrButton() const { return m_or; }

    void accept() override;

private:
    // The operator chosen in box i; none for the second box's empty row.
    std::optional<TGridFilterOperator> ChosenOperator(int i) const;
    void UpdateValueBoxes();

    TGridValueType m_type;
    QComboBox* m_operators[2];
    QComboBox* m_values[2];
    QRadioButton* m_and;
    QRadioButton* m_or;
    std::optional<TGridCustomFilter> m_filter;
};
