#pragma once
// The choice of several axes from a list: the import-method dialog, the
// integration editor and the item filters of groups ask it for the axes of a
// table or of a model's compartments.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TfrmHxSelectAxesFromTable : public QDialog {
public:
    explicit TfrmHxSelectAxesFromTable(QWidget* owner);

    // `offered` listed sorted; an axis is preselected when `result` holds it,
    // whatever its letter case. On OK `result` receives the chosen axes in
    // list order; otherwise it is left alone. QDialog::Accepted or Rejected.
    static int Execute(QWidget* parent, const QStringList& offered, QStringList& result);

    // What Execute does before showing the window; `result` is kept until the
    // window closes.
    void Prepare(const QStringList& offered, QStringList& result);
    // OK: with no axis chosen, an error and the window stays.
    void btnOKClick();
    // A double-click: OK, but silent when nothing is chosen.
    void LBDblClick();

    QListWidget* LB = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // False when nothing is chosen.
    bool TakeSelection();

    QWidget* pnl = nullptr;
    QStringList* m_result = nullptr;
};
