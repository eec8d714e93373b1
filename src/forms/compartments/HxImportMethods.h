#pragma once
// How the answers of a compartment go into one target table: the import
// method (pivot or key fields) with its axes, and the advanced settings
// (intermediate table and view, pivot or keys table, error format, purge).
// The compartment table changes only on OK, after the checks against the
// client tables.

#include "hxclient/objects/HxCompartment.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class THxClientDatabase;
class THxClientTable;
class THxClientTableComboBox;
class THxSession;

class TfrmHxImportMethods : public QDialog {
public:
    explicit TfrmHxImportMethods(QWidget* owner);
    ~TfrmHxImportMethods() override;

    // `session` is the one the pickers show rows on; `clientTable` the
    // target's description (its columns are the axes offered), none when the
    // database does not know it.
    static int Execute(QWidget* parent, THxSession* session, const THxClientDatabase* database, bool readOnly,
                       THxCompartmentTable& table, const THxClientTable* clientTable);
    // What Execute does before showing the window.
    void Prepare(THxSession* session, const THxClientDatabase* database, bool readOnly, THxCompartmentTable& table,
                 const THxClientTable* clientTable);
    void UpdateEnabling();
    // Each refusal in an error box, the window staying open.
    void btnOKClick();
    // The three axis buttons: 0 custom axes, 1 key axes, 2 axes to update.
    void EditAxes(int which);
    // The copy the window edits; the axis lists change through the axis buttons.
    const THxCompartmentTable& Working() const { return m_work; }
    THxCompartmentTable& Working() { return m_work; }

    static QString JoinAxes(const QStringList& axes);

    QTabWidget* pg = nullptr;
    QRadioButton* rbtnPivot = nullptr;
    QRadioButton* rbtnKeyFields = nullptr;
    QRadioButton* rbnPivUseLastRepAxes = nullptr;
    QRadioButton* rbtnPivCustomAxes = nullptr;
    QLineEdit* cbtnPivCustomAxes = nullptr;
    QCheckBox* cbPivNewRecords = nullptr;
    QLineEdit* cbtnKFKeyAxes = nullptr;
    QLineEdit* cbtnKFUpdateAxes = nullptr;
    QCheckBox* cbKFAddDataForNonExistingKeys = nullptr;
    THxClientTableComboBox* cbInterTable = nullptr;
    THxClientTableComboBox* cbInterView = nullptr;
    THxClientTableComboBox* cbPivotTable = nullptr;
    THxClientTableComboBox* cbUpdateKeyTable = nullptr;
    QComboBox* cbEEF = nullptr;
    QLabel* lblEEFString = nullptr;
    QLineEdit* editEEFString = nullptr;
    QCheckBox* cbPurgeData = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QLineEdit* AxesEdit(QWidget* parent, const char* name, int which);
    void ShowEEFString();
    bool Refuse(const QString& text);
    // The first axis of `axes` that `table` lacks (exact names); empty when none.
    static QString MissingAxis(const THxClientTable* table, const QStringList& axes);

    THxCompartmentTable m_work;
    THxCompartmentTable* m_table = nullptr;
    const THxClientDatabase* m_database = nullptr;
    const THxClientTable* m_clientTable = nullptr;
    THxSession* m_session = nullptr;
    bool m_readOnly = false;
};
