#pragma once
// Which columns of a client table match the axes of a compartment: one row
// per name, yellow when the table and the compartment both have it (exact
// names), on its own side otherwise.

#include <QDialog>

class QPushButton;
class QTreeWidget;
class THxClientTable;
class THxCompartment;

class TfrmHxCompTableMatch : public QDialog {
public:
    explicit TfrmHxCompTableMatch(QWidget* owner);

    static int Execute(QWidget* parent, const THxClientTable& table, const THxCompartment& compartment);
    void FillMatch(const THxClientTable& table, const THxCompartment& compartment);
    // Whether row `row` shows a name both sides have.
    bool Matched(int row) const;

    QTreeWidget* List() const { return m_list; }
    QPushButton* btnOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitColumns();

    QWidget* pnl = nullptr;
    QTreeWidget* m_list = nullptr;
};
