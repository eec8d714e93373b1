/*
 * Edits the import settings of one compartment table on a private copy, m_work. Prepare copies the
 * caller's table into m_work and loads the controls from it. While the dialog is open, the method,
 * its options and the axis lists go into m_work at once, whereas the pickers, the error format and
 * the purge box are read only when OK is clicked. btnOKClick validates the whole, completes m_work
 * and assigns it back to the caller's table, so cancelling leaves that table as it was. Prepare
 * has to run before the dialog is used, since it supplies the table, session and read-only state.
 */
#include "forms/compartments/HxImportMethods.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxSelectAxesFromTable.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/objects/HxClientDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const TLanguageStrings kPurge{u"Purger la table", u"Empty table"};
const TLanguageStrings kPivot{u"Intégration par pivot", u"Pivot integration"};
const TLanguageStrings kLastAxes{u"Axes de dernière réponse", u"Last answer axes"};
const TLanguageStrings kCustomAxes{u"Axes personnalisés", u"Customized axes"};
const TLanguageStrings kNewRecords{u"Seulement les nouveaux enregistrements (par axes pivots)",
                                   u"New records only (by pivot axes)"};
const TLanguageStrings kKeyFields{u"Intégration par champs clés", u"Key fields integration"};
const TLanguageStrings kKeyAxes{u"Axes clés", u"Key axes"};
const TLanguageStrings kUpdateAxes{u"Axes à modifier", u"Axes to be modified"};
const TLanguageStrings kMethodTab{u"Méthode", u"Method"};
const TLanguageStrings kAdvancedTab{u"Avancé", u"Advanced"};
const TLanguageStrings kInterTable{u"Table intermédiaire", u"Intermediate table"};
const TLanguageStrings kInterView{u"Vue intermédiaire", u"Intermediate view"};
const TLanguageStrings kAddMissing{u"Ajouter les données pour les clés n'existant pas", u"Add data for missing keys"};
const TLanguageStrings kPivotTable{u"Table pivot", u"Pivot table"};
const TLanguageStrings kKeysTable{u"Table des clés", u"Keys table"};
const TLanguageStrings kEEF{u"Format des erreurs Excel", u"Excel errors format"};
const TLanguageStrings kEEFString{u"Chaîne", u"String"};
const TLanguageStrings kCaption{u"Intégration de la table \"%s\"", u"Integration of table \"%s\""};
const TLanguageStrings kReadOnly{u"Lecture seule", u"Readonly"};
// The order matters: the position in this array is the combo box index, which is stored as
// ExcelErrorFormat. Reordering the entries would change the meaning of saved values.
const TLanguageStrings kEEFNames[] = {
    {u"Vide", u"Null"},
    {u"Chaîne Excel", u"Excel String"},
    {u"Code Excel", u"Excel Code"},
    {u"Chaîne fixe", u"Fixed string"},
};

const TLanguageStrings kNeedKeyAxes{u"Il faut sélectionner des axes clés.", u"You must select key axes."};
const TLanguageStrings kNeedUpdateAxes{u"Il faut sélectionner des axes à modifier.", u"You must select axes to be modified."};
const TLanguageStrings kNeedCustomAxes{u"Il faut sélectionner des axes personnalisés.", u"You must select customized axes."};
const TLanguageStrings kViewNeedsTable{u"Il faut une table intermédiaire pour utiliser une vue intermédiaire.",
                                       u"In order to use an intermediate view, you need an intermediate table."};
const TLanguageStrings kKeysIsTarget{u"La table des clés ne peut pas être identique à la table de destination.",
                                     u"The keys table cannot be identical to the target table."};
const TLanguageStrings kKeysIsInter{u"La table des clés ne peut pas être identique à la table intermédiaire.",
                                    u"The keys table cannot be identical to the intermediate table."};
const TLanguageStrings kKeysLacks{u"La table des clés ne contient pas l'axe \"%s\"", u"The keys table does not contain axis \"%s\""};
const TLanguageStrings kPivotIsTarget{u"La table pivot ne peut pas être identique à la table de destination.",
                                      u"The pivot table cannot be identical to the target table."};
const TLanguageStrings kPivotIsInter{u"La table pivot ne peut pas être identique à la table intermédiaire.",
                                     u"The pivot table cannot be identical to the intermediate table."};
const TLanguageStrings kPivotLacks{u"La table pivot ne contient pas l'axe \"%s\"", u"The pivot table does not contain axis \"%s\""};

constexpr int kPickerWidth = 250;
// Position of the fixed string entry in kEEFNames. It is also the highest format Prepare accepts,
// so adding an entry means revisiting that check.
constexpr std::uint8_t kFixedString = 3;

} // namespace

TfrmHxImportMethods::TfrmHxImportMethods(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxImportMethods"));
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    auto* pnl = new QWidget(this);
    auto* outer = new QVBoxLayout(pnl);
    outer->setContentsMargins(0, 0, 0, 0);
    pg = new QTabWidget(pnl);
    pg->setObjectName(QStringLiteral("pg"));
    outer->addWidget(pg);

    // The method tab.
    auto* tsMethod = new QWidget;
    auto* method = new QGridLayout(tsMethod);
    method->setColumnMinimumWidth(0, s(16));
    rbtnPivot = new QRadioButton(LangText(kPivot), tsMethod);
    rbtnKeyFields = new QRadioButton(LangText(kKeyFields), tsMethod);
    auto* methods = new QButtonGroup(this);
    // The button ids are the method type values themselves, so the click handler can pass an id
    // straight to SetImportMethodType.
    methods->addButton(rbtnPivot, hximPivot);
    methods->addButton(rbtnKeyFields, hximKeyFields);
    // The two axis choices get their own parent, which makes them exclusive between themselves,
    // while the two methods exclude each other through the button group. Picking an axis choice
    // therefore never clears the method.
    auto* pnlPivot = new QWidget(tsMethod);
    auto* pivot = new QGridLayout(pnlPivot);
    pivot->setContentsMargins(0, 0, 0, 0);
    rbnPivUseLastRepAxes = new QRadioButton(LangText(kLastAxes), pnlPivot);
    rbtnPivCustomAxes = new QRadioButton(LangText(kCustomAxes), pnlPivot);
    cbtnPivCustomAxes = AxesEdit(pnlPivot, "cbtnPivCustomAxes", 0);
    cbPivNewRecords = new QCheckBox(LangText(kNewRecords), pnlPivot);
    pivot->addWidget(rbnPivUseLastRepAxes, 0, 0, 1, 2);
    pivot->addWidget(rbtnPivCustomAxes, 1, 0);
    // AxesEdit returns the edit only; its parent is the box that also holds the "..." button, and
    // the box is what goes in the grid.
    pivot->addWidget(cbtnPivCustomAxes->parentWidget(), 1, 1);
    pivot->addWidget(cbPivNewRecords, 2, 0, 1, 2);
    cbtnKFKeyAxes = AxesEdit(tsMethod, "cbtnKFKeyAxes", 1);
    cbtnKFUpdateAxes = AxesEdit(tsMethod, "cbtnKFUpdateAxes", 2);
    cbKFAddDataForNonExistingKeys = new QCheckBox(LangText(kAddMissing), tsMethod);
    method->addWidget(rbtnPivot, 0, 0, 1, 3);
    method->addWidget(pnlPivot, 1, 1, 1, 2);
    method->addWidget(rbtnKeyFields, 2, 0, 1, 3);
    method->addWidget(PlainLabel(tsMethod, LangText(kKeyAxes)), 3, 1);
    method->addWidget(cbtnKFKeyAxes->parentWidget(), 3, 2);
    method->addWidget(PlainLabel(tsMethod, LangText(kUpdateAxes)), 4, 1);
    method->addWidget(cbtnKFUpdateAxes->parentWidget(), 4, 2);
    method->addWidget(cbKFAddDataForNonExistingKeys, 5, 1, 1, 2);
    method->setRowStretch(6, 1);
    method->setColumnStretch(2, 1);
    pg->addTab(tsMethod, LangText(kMethodTab));

    // The advanced tab.
    auto* tsAdvanced = new QWidget;
    auto* advanced = new QGridLayout(tsAdvanced);
    advanced->setHorizontalSpacing(s(10));
    const auto picker = [&](const char* name) {
        auto* p = new THxClientTableComboBox(tsAdvanced, false);
        p->setObjectName(QString::fromLatin1(name));
        p->setFixedWidth(s(kPickerWidth));
        // The session is read from the member when a picker asks for it, not captured here,
        // because Prepare sets m_session only after the constructor has run.
        p->OnGetSession = [this](THxClientTableComboBox*, THxSession*& session) { session = m_session; };
        return p;
    };
    cbInterTable = picker("cbInterTable");
    cbInterView = picker("cbInterView");
    cbPivotTable = picker("cbPivotTable");
    cbUpdateKeyTable = picker("cbUpdateKeyTable");
    cbEEF = new QComboBox(tsAdvanced);
    cbEEF->setObjectName(QStringLiteral("cbEEF"));
    for (const TLanguageStrings& name : kEEFNames)
        cbEEF->addItem(LangText(name));
    lblEEFString = PlainLabel(tsAdvanced, LangText(kEEFString));
    editEEFString = new QLineEdit(tsAdvanced);
    editEEFString->setObjectName(QStringLiteral("editEEFString"));
    cbPurgeData = new QCheckBox(LangText(kPurge), tsAdvanced);
    // Running grid row: the five labelled fields take rows 0 to 4, the fixed string row 5 and the
    // purge box row 6, which leaves row 7 as the stretch that pushes everything up.
    int row = 0;
    for (const auto& [label, field] : {std::pair<const TLanguageStrings*, QWidget*>{&kInterTable, cbInterTable},
                                       {&kInterView, cbInterView},
                                       {&kPivotTable, cbPivotTable},
                                       {&kKeysTable, cbUpdateKeyTable},
                                       {&kEEF, cbEEF}}) {
        advanced->addWidget(PlainLabel(tsAdvanced, LangText(*label)), row, 0);
        advanced->addWidget(field, row++, 1, Qt::AlignLeft);
    }
    cbEEF->setFixedWidth(s(kPickerWidth));
    advanced->addWidget(lblEEFString, row, 0);
    advanced->addWidget(editEEFString, row++, 1);
    advanced->addWidget(cbPurgeData, row++, 0, 1, 2);
    advanced->setRowStretch(row, 1);
    advanced->setColumnStretch(2, 1);
    pg->addTab(tsAdvanced, LangText(kAdvancedTab));

    // The button handlers listen to clicks, which setChecked does not emit. Prepare can therefore
    // load the controls from m_work without these handlers writing back into it.
    GuardedConnect(methods, &QButtonGroup::idClicked, this, [this](int id) {
        m_work.SetImportMethodType(id);
        UpdateEnabling();
    });
    GuardedConnect(rbnPivUseLastRepAxes, &QRadioButton::clicked, this, [this] {
        m_work.Pivot.UseLastResponseAxes = true;
        UpdateEnabling();
    });
    GuardedConnect(rbtnPivCustomAxes, &QRadioButton::clicked, this, [this] {
        m_work.Pivot.UseLastResponseAxes = false;
        UpdateEnabling();
    });
    GuardedConnect(cbPivNewRecords, &QCheckBox::clicked, this, [this](bool on) { m_work.Pivot.NewRecordsOnly = on; });
    GuardedConnect(cbKFAddDataForNonExistingKeys, &QCheckBox::clicked, this,
                   [this](bool on) { m_work.KeyFields.AddDataForNonExistingKeys = on; });
    // Unlike the clicks above, this signal also fires when code changes the index. The handler
    // only shows or hides the string field; the chosen format is read in btnOKClick.
    GuardedConnect(cbEEF, &QComboBox::currentIndexChanged, this, [this](int) { ShowEEFString(); });

    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // At least 480 by 300 before scaling, and more when the translated labels need it.
    pnl->resize(pnl->sizeHint().expandedTo(QSize(s(480), s(300))));
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
}

TfrmHxImportMethods::~TfrmHxImportMethods() = default;

// Builds the edit and its button inside a box and returns the edit. Callers reach the box through
// parentWidget() to place it or to enable both parts together. The value of which is fixed in the
// button's handler and tells EditAxes which list to open.
QLineEdit* TfrmHxImportMethods::AxesEdit(QWidget* parent, const char* name, int which)
{
    // A read-only edit with its button: the axes are chosen in the axes dialog.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setMinimumWidth(ScaleToScreenPPI(200));
    auto* button = new QToolButton(box);
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    button->setText(QStringLiteral("..."));
    row->addWidget(edit, 1);
    row->addWidget(button);
    GuardedConnect(button, &QToolButton::clicked, this, [this, which] { EditAxes(which); });
    return edit;
}

// Returns the dialog code: Accepted means table has received the new settings, and with any other
// result it is unchanged.
int TfrmHxImportMethods::Execute(QWidget* parent, THxSession* session, const THxClientDatabase* database, bool readOnly,
                                 THxCompartmentTable& table, const THxClientTable* clientTable)
{
    TfrmHxImportMethods dialog(parent);
    dialog.Prepare(session, database, readOnly, table, clientTable);
    return dialog.exec();
}

QString TfrmHxImportMethods::JoinAxes(const QStringList& axes)
{
    // For display only: "A" and "B" show as "A;B". The text is never parsed back, so a semicolon
    // inside a name does no harm to the lists in m_work.
    return axes.join(u';');
}

void TfrmHxImportMethods::Prepare(THxSession* session, const THxClientDatabase* database, bool readOnly,
                                  THxCompartmentTable& table, const THxClientTable* clientTable)
{
    m_session = session;
    m_database = database;
    m_readOnly = readOnly;
    // The address is kept for the final assignment, so the caller's table must stay alive while
    // the dialog can still be accepted. The client table is also held by pointer and is read each
    // time axes are edited.
    m_table = &table;
    m_clientTable = clientTable;
    m_work.Assign(table);
    // A table without an import method makes both flags false: neither method is checked, and OK
    // then skips the checks tied to a method.
    const THxImportMethod* method = m_work.ImportMethod;
    const bool pivot = method && method->GetType() == hximPivot;
    const bool keyFields = method && method->GetType() == hximKeyFields;
    cbPurgeData->setChecked(m_work.PurgeData);
    rbtnPivot->setChecked(pivot);
    rbtnKeyFields->setChecked(keyFields);
    rbnPivUseLastRepAxes->setChecked(m_work.Pivot.UseLastResponseAxes);
    rbtnPivCustomAxes->setChecked(!m_work.Pivot.UseLastResponseAxes);
    cbPivNewRecords->setChecked(m_work.Pivot.NewRecordsOnly);
    cbtnPivCustomAxes->setText(JoinAxes(m_work.Pivot.Axes));
    cbtnKFKeyAxes->setText(JoinAxes(m_work.KeyFields.KeyAxes));
    cbtnKFUpdateAxes->setText(JoinAxes(m_work.KeyFields.UpdateAxes));
    cbKFAddDataForNonExistingKeys->setChecked(m_work.KeyFields.AddDataForNonExistingKeys);
    cbInterTable->SetTables(database, true, ctfTables);
    cbInterTable->SelectTable(m_work.IntermediateTableName);
    cbInterView->SetTables(database, true, ctfViews);
    cbInterView->SelectTable(m_work.IntermediateViewName);
    cbPivotTable->SetTables(database, true, ctfTables);
    // The table stores a single KeyTableName for both methods. Only the picker of the current
    // method receives it; the other starts with an empty name, so a pivot table is not offered as
    // a keys table after switching method.
    cbPivotTable->SelectTable(pivot ? m_work.KeyTableName : QString());
    cbUpdateKeyTable->SetTables(database, true, ctfTables);
    cbUpdateKeyTable->SelectTable(keyFields ? m_work.KeyTableName : QString());
    // A format from 0 to 3 selects its entry; a higher one, say 7, selects nothing. If the user
    // then leaves the combo box alone, OK stores 0.
    cbEEF->setCurrentIndex(m_work.ExcelErrorFormat <= kFixedString ? m_work.ExcelErrorFormat : -1);
    editEEFString->setText(m_work.ExcelErrorString);
    // Called directly because the combo box signals only a change of index. It already stands at 0
    // after its first item is added, so loading format 0 emits nothing and the string field would
    // stay visible.
    ShowEEFString();
    UpdateEnabling();
    QString caption = LangTextFmt(kCaption, m_work.TableName);
    if (readOnly) {
        for (THxClientTableComboBox* p : {cbInterTable, cbInterView, cbPivotTable, cbUpdateKeyTable})
            p->SetReadOnly(true);
        // The purge box ignores the mouse and cannot take focus, so its state cannot be changed by
        // the user, yet it keeps its normal look instead of being greyed.
        cbPurgeData->setAttribute(Qt::WA_TransparentForMouseEvents);
        cbPurgeData->setFocusPolicy(Qt::NoFocus);
        cbEEF->setEnabled(false);
        editEEFString->setReadOnly(true);
        caption += QStringLiteral(" (") + LangText(kReadOnly) + QLatin1Char(')');
    }
    setWindowTitle(caption);
    pg->setCurrentIndex(0);
}

void TfrmHxImportMethods::ShowEEFString()
{
    const bool fixed = cbEEF->currentIndex() == kFixedString;
    editEEFString->setVisible(fixed);
    lblEEFString->setVisible(fixed);
}

// Derives the enabled state from the radio buttons, not from m_work, so Prepare calls it after
// checking them and the click handlers call it after each choice.
void TfrmHxImportMethods::UpdateEnabling()
{
    const bool pivot = rbtnPivot->isChecked();
    const bool keyFields = rbtnKeyFields->isChecked();
    // Read-only mode locks the choices whatever the method. The pickers and axis boxes still
    // follow the method below, as the pickers were set read-only in Prepare and EditAxes returns
    // at once.
    if (m_readOnly) {
        for (QWidget* w : std::initializer_list<QWidget*>{rbtnPivot, rbtnKeyFields, rbnPivUseLastRepAxes,
                                                          rbtnPivCustomAxes, cbPivNewRecords, cbKFAddDataForNonExistingKeys})
            w->setEnabled(false);
    } else {
        rbnPivUseLastRepAxes->setEnabled(pivot);
        rbtnPivCustomAxes->setEnabled(pivot);
        cbPivNewRecords->setEnabled(pivot);
        cbKFAddDataForNonExistingKeys->setEnabled(keyFields);
    }
    cbPivotTable->setEnabled(pivot);
    cbtnKFKeyAxes->parentWidget()->setEnabled(keyFields);
    cbtnKFUpdateAxes->parentWidget()->setEnabled(keyFields);
    cbUpdateKeyTable->setEnabled(keyFields);
    cbtnPivCustomAxes->parentWidget()->setEnabled(!rbnPivUseLastRepAxes->isChecked());
}

void TfrmHxImportMethods::EditAxes(int which)
{
    if (m_readOnly)
        return;
    // Without a client table no column names are known, so the selection dialog opens with an
    // empty list.
    QStringList offered = m_clientTable ? m_clientTable->GetColumnNames() : QStringList();
    // Starts with the custom pivot axes, the case of which being 0, and the branches below
    // redirect both pointers. List and edit must be switched together, or the new axes would show
    // in the wrong field.
    QStringList* edited = &m_work.Pivot.Axes;
    QLineEdit* shown = cbtnPivCustomAxes;
    if (which == 1) {
        edited = &m_work.KeyFields.KeyAxes;
        shown = cbtnKFKeyAxes;
    } else if (which == 2) {
        edited = &m_work.KeyFields.UpdateAxes;
        shown = cbtnKFUpdateAxes;
        // A key axis cannot also be an axis to modify: with columns A, B, C and key A, only B and
        // C are offered. Names are removed on an exact match.
        for (const QString& key : m_work.KeyFields.KeyAxes)
            offered.removeAll(key);
    }
    // The dialog writes straight into the list inside m_work, and only when accepted, so the edit
    // needs refreshing in that case alone.
    if (TfrmHxSelectAxesFromTable::Execute(this, offered, *edited) == QDialog::Accepted)
        shown->setText(JoinAxes(*edited));
}

bool TfrmHxImportMethods::Refuse(const QString& text)
{
    ErrorBox(text);
    return false;
}

// Reports just the first missing name, enough for one message. For axes A, B and a table holding
// only A it returns "B"; with no table it returns the first axis, and an empty list has nothing
// missing.
QString TfrmHxImportMethods::MissingAxis(const THxClientTable* table, const QStringList& axes)
{
    for (const QString& axis : axes)
        if (!table || table->IndexOfColumn(axis) < 0)
            return axis;
    return {};
}

// Runs the checks in a fixed order and stops at the first refusal. The pickers, format and purge
// state are written to m_work only once all checks have passed.
void TfrmHxImportMethods::btnOKClick()
{
    if (!m_table)
        return;
    const bool pivot = rbtnPivot->isChecked();
    const bool keyFields = rbtnKeyFields->isChecked();
    const THxImportKeyFields& kf = m_work.KeyFields;
    const THxImportPivot& pv = m_work.Pivot;
    // Only the selected method is checked, so an incomplete list left under the other method does
    // not block OK.
    if (keyFields && kf.KeyAxes.isEmpty()) {
        Refuse(LangText(kNeedKeyAxes));
        return;
    }
    if (keyFields && kf.UpdateAxes.isEmpty()) {
        Refuse(LangText(kNeedUpdateAxes));
        return;
    }
    if (pivot && !pv.UseLastResponseAxes && pv.Axes.isEmpty()) {
        Refuse(LangText(kNeedCustomAxes));
        return;
    }
    const QString interTable = cbInterTable->GetSelectedTableName();
    const QString interView = cbInterView->GetSelectedTableName();
    // An intermediate table without a view is accepted; a view without a table is not.
    if (!interView.isEmpty() && interTable.isEmpty()) {
        Refuse(LangText(kViewNeedsTable));
        return;
    }
    const QString keysTable = cbUpdateKeyTable->GetSelectedTableName();
    // The keys table is optional: an empty name skips this whole block.
    if (keyFields && !keysTable.isEmpty()) {
        if (keysTable == m_work.TableName) {
            Refuse(LangText(kKeysIsTarget));
            return;
        }
        if (!interTable.isEmpty() && keysTable == interTable) {
            Refuse(LangText(kKeysIsInter));
            return;
        }
        // Both lists must exist in the keys table. With key K, axis to modify V and a table
        // holding only K, the message names V.
        const QString missing = MissingAxis(cbUpdateKeyTable->GetSelectedTable(), kf.KeyAxes + kf.UpdateAxes);
        if (!missing.isEmpty()) {
            Refuse(LangTextFmt(kKeysLacks, missing));
            return;
        }
    }
    const QString pivotTable = cbPivotTable->GetSelectedTableName();
    if (pivot && !pivotTable.isEmpty()) {
        if (pivotTable == m_work.TableName) {
            Refuse(LangText(kPivotIsTarget));
            return;
        }
        if (!interTable.isEmpty() && pivotTable == interTable) {
            Refuse(LangText(kPivotIsInter));
            return;
        }
        // Only custom axes can be compared with the pivot table here. When the last answer's axes
        // are used, a custom list left over in m_work is ignored.
        if (!pv.UseLastResponseAxes) {
            const QString missing = MissingAxis(cbPivotTable->GetSelectedTable(), pv.Axes);
            if (!missing.isEmpty()) {
                Refuse(LangTextFmt(kPivotLacks, missing));
                return;
            }
        }
    }
    // Keeps the name from the active method's picker and drops the other one; with no method
    // chosen the name is cleared.
    m_work.KeyTableName = pivot ? pivotTable : keyFields ? keysTable : QString();
    const int format = cbEEF->currentIndex();
    // No selection gives index -1, which a direct cast to an unsigned byte would turn into 255, so
    // it is stored as 0.
    m_work.ExcelErrorFormat = static_cast<std::uint8_t>(format < 0 ? 0 : format);
    // The text is kept for the fixed string format only, so switching to another format clears it.
    m_work.ExcelErrorString = m_work.ExcelErrorFormat == kFixedString ? editEEFString->text() : QString();
    m_work.PurgeData = cbPurgeData->isChecked();
    m_work.IntermediateTableName = interTable;
    m_work.IntermediateViewName = interView;
    // The one place where the caller's table is written. It comes before accept, so Execute
    // returns Accepted with the table already up to date.
    m_table->Assign(m_work);
    accept();
}
