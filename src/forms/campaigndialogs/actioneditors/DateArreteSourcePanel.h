#pragma once
// Where a launch, integration or restitution action reads its statement
// date: a client table and one of its columns (none: no source).

#include "common/lang/LocalizedComponent.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class THxClientTableComboBox;
class THxAction;
class THxClientDatabase;
class THxDateArreteSource;
class THxSession;

class TDateArreteSourcePanel : public QWidget, public ILocalizedComponent {
public:
    explicit TDateArreteSourcePanel(QWidget* parent = nullptr);
    ~TDateArreteSourcePanel() override;

    // Binds the panel (nothing when `action` is its action already) and
    // shows the stored source when its table still exists.
    void SetAction(THxAction* action);
    void SetSessionCallback(std::function<THxSession*()> callback) { m_session = std::move(callback); }
    void SetReadOnly(bool readOnly);
    // Lines the row up with an editor's own controls.
    void SetPositions(int pickerLeft, int pickerWidth, int columnWidth, int columnLeft, int columnLabelLeft);
    // No table: the source is removed. A table without column: false with
    // the refusal. Else both are stored.
    bool CheckAndStore(QString& message);

    void RefreshLanguage() override;

    THxClientTableComboBox* TablePicker() const { return cbTable; }
    QComboBox* ColumnList() const { return cbColumn; }

private:
    void TableChanged();
    void FitToContent();

    THxAction* m_action = nullptr;
    THxDateArreteSource* m_source = nullptr;
    const THxClientDatabase* m_database = nullptr;
    std::function<THxSession*()> m_session;
    bool m_loading = false;

    QLabel* lblTable;
    THxClientTableComboBox* cbTable;
    QLabel* lblColumn;
    QComboBox* cbColumn;
};
