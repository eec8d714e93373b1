/*
 * Lets the user pick a client table and one of its columns, and keeps the choice in the controls
 * until CheckAndStore writes it into the bound action's config. SetAction points m_source and
 * m_database into that action and fills both lists; TableChanged refills the columns when another
 * table is picked. The pointers are not owned, so the action and its config must outlive the
 * binding, which SetAction(nullptr) ends. With an action whose config is not a compartmented one,
 * m_source is null and nothing is stored.
 */
#include "forms/campaigndialogs/actioneditors/DateArreteSourcePanel.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionCompartments.h"

#include <QComboBox>
#include <QLabel>

namespace {

const TLanguageStrings kTable{u"Table de date d'arrêté", u"Statement date table"};
const TLanguageStrings kColumn{u"Colonne source", u"Source Column"};
const TLanguageStrings kNoColumn{u"Il faut sélectionner une colonne de date d'arrêté.",
                                 u"You must select a column for statement date."};

} // namespace

TDateArreteSourcePanel::TDateArreteSourcePanel(QWidget* parent) : QWidget(parent)
{
    const TPanelMeasures& m = PanelMeasures();
    lblTable = PanelLabel(this, m.LeftLabel, m.FirstRowTop + m.LabelDrop, m.LeftControl - m.LeftLabel - m.LabelDrop);
    cbTable = new THxClientTableComboBox(this, false);
    cbTable->setGeometry(m.LeftControl, m.FirstRowTop, m.ControlWidth, cbTable->height());
    // m_session is looked up at each request, so SetSessionCallback may come after construction;
    // until then the session given is null.
    cbTable->OnGetSession = [this](THxClientTableComboBox*, THxSession*& session) {
        session = m_session ? m_session() : nullptr;
    };
    lblColumn = PanelLabel(this, m.RightLabel, m.FirstRowTop + m.LabelDrop, m.RightControl - m.RightLabel - m.LabelDrop);
    cbColumn = new QComboBox(this);
    cbColumn->setGeometry(m.RightControl, m.FirstRowTop, m.ControlWidth, cbColumn->sizeHint().height());
    cbTable->SetOnChange([this] { RunGuarded(this, [this] { TableChanged(); }); });
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
    FitToContent();
}

// Undoes the constructor's registration, so the language manager is not left with a pointer to a
// destroyed panel.
TDateArreteSourcePanel::~TDateArreteSourcePanel()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TDateArreteSourcePanel::RefreshLanguage()
{
    lblTable->setText(LangText(kTable));
    FitCaption(lblTable);
    lblColumn->setText(LangText(kColumn));
    FitCaption(lblColumn);
}

void TDateArreteSourcePanel::FitToContent()
{
    const int margin = PanelMeasures().Margin;
    // The union starts from a null rectangle, which QRect leaves out of the result. right() and
    // bottom() give the last pixel inside, hence the + 1: a child at x 100 that is 50 wide has
    // right() 149, which makes the panel 150 plus the margin wide.
    QRect content;
    for (QWidget* child : {static_cast<QWidget*>(lblTable), static_cast<QWidget*>(cbTable),
                           static_cast<QWidget*>(lblColumn), static_cast<QWidget*>(cbColumn)})
        content |= child->geometry();
    resize(content.right() + 1 + margin, content.bottom() + 1 + margin);
}

void TDateArreteSourcePanel::SetPositions(int pickerLeft, int pickerWidth, int columnWidth, int columnLeft,
                                          int columnLabelLeft)
{
    cbTable->setGeometry(pickerLeft, cbTable->y(), pickerWidth, cbTable->height());
    cbColumn->setGeometry(columnLeft, cbColumn->y(), columnWidth, cbColumn->height());
    // The caption ends LabelDrop short of the column list: with columnLeft 400, columnLabelLeft
    // 300 and a drop of 3 it is 97 wide.
    lblColumn->setGeometry(columnLabelLeft, lblColumn->y(), columnLeft - columnLabelLeft - PanelMeasures().LabelDrop,
                           lblColumn->height());
    FitCaption(lblColumn);
    FitToContent();
}

void TDateArreteSourcePanel::SetAction(THxAction* action)
{
    if (action == m_action)
        return;
    m_action = action;
    auto* config = action ? dynamic_cast<THxCompartmentedConfig*>(action->Config.get()) : nullptr;
    m_source = config ? &config->DateArreteSource : nullptr;
    m_database = action && action->Config && action->Config->Metadata ? &action->Config->Metadata->Database : nullptr;
    // While this is set TableChanged returns at once, so a change notice raised during the filling
    // cannot disturb the columns listed here.
    m_loading = true;
    cbTable->SetTables(m_database, true, ctfAll);
    FillFixedList(cbColumn, {});
    if (m_source && SelectTableSilently(cbTable, m_source->Table)) {
        const THxClientTable* table = cbTable->GetSelectedTable();
        FillFixedList(cbColumn, table->GetColumnNames());
        SelectEntrySilently(cbColumn, m_source->Column, false);
    }
    m_loading = false;
}

void TDateArreteSourcePanel::SetReadOnly(bool readOnly)
{
    cbTable->SetReadOnly(readOnly);
    cbColumn->setEnabled(!readOnly);
}

void TDateArreteSourcePanel::TableChanged()
{
    if (m_loading)
        return;
    const THxClientTable* table = cbTable->GetSelectedTable();
    cbTable->setToolTip(table ? table->Name : QString());
    FillFixedList(cbColumn, table ? table->GetColumnNames() : QStringList());
}

bool TDateArreteSourcePanel::CheckAndStore(QString& message)
{
    if (!m_source)
        return true;
    const THxClientTable* table = cbTable->GetSelectedTable();
    if (!table) {
        m_source->Clear();
        return true;
    }
    // Refused before anything is written, so the stored source keeps its former table and column.
    if (cbColumn->currentIndex() < 0) {
        message = LangText(kNoColumn);
        return false;
    }
    m_source->Table = table->Name;
    m_source->Column = cbColumn->currentText();
    return true;
}
