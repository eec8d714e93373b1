/*
 * Edits the diffusion settings of an action: address book and email axis, assignment relationship
 * and linking axis, and the axes lists. SetAction binds the panel to the action's config, which it
 * does not own. From then on the change handlers write tables and list selections straight into
 * that config, while the two axis combos and the forwarding box are read in CheckAndStore. Changes
 * cascade: either table affects the linking axes, and the assignment and diffusion axes decide
 * what the two additional lists offer. m_loading and m_filling keep the panel's own filling from
 * being taken for user changes.
 */
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/actions/HxActionLctCamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace {

const TLanguageStrings kAddressBook{u"Carnet d'adresses", u"Address book"};
const TLanguageStrings kEMailAxis{u"Axe email", u"Email axis"};
const TLanguageStrings kAssignment{u"Relation d'affectation", u"Assignment relationship"};
const TLanguageStrings kLinkingAxis{u"Axe de liaison", u"Linking axis"};
const TLanguageStrings kDiffusionAxes{u"Axes de diffusion", u"Diffusion axes"};
const TLanguageStrings kValidationAxes{u"Axes de validation\nsupplémentaires", u"Additionnal validation\naxes"};
const TLanguageStrings kVisualizationAxes{u"Axes de visualisation\nsupplémentaires",
                                          u"Additionnal visualization\naxes"};
const TLanguageStrings kForwarding{u"Autoriser la redirection des mails", u"Allow the mails forwarding"};
const TLanguageStrings kNoAddressBook{u"Il faut sélectionner un carnet d'adresses.", u"You must select an address book."};
const TLanguageStrings kNoEMailAxis{u"Il faut sélectionner un axe email.", u"You must select an email axis."};
const TLanguageStrings kNoAssignment{u"Il faut sélectionner une relation d'affectation.",
                                     u"You must select an assignment relationship."};
const TLanguageStrings kNoLinkingAxis{
    u"Il faut sélectionner un axe de liaison entre la relation d'affectation\net le carnet d'adresses.",
    u"You must select a common axis between address book\nand assignment relationship"};
const TLanguageStrings kNoDiffusionAxis{u"Il faut sélectionner au moins un axe de diffusion.",
                                        u"You must select at least one diffusion axis."};

// Used for the additional axes, where names from the root compartment are matched with names
// stored in the config whatever their case.
bool ContainsIgnoringCase(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

QListWidget* NewAxesList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // In this mode a plain click toggles one entry and leaves the others selected, without the
    // Ctrl key.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    return list;
}

void FillList(QListWidget* list, const QStringList& items)
{
    list->clear();
    for (const QString& item : items) {
        // Passing the list to the constructor appends the entry and gives the list its ownership;
        // clear() deletes it.
        auto* entry = new QListWidgetItem(item, list);
        entry->setToolTip(item);
    }
}

QStringList SelectedEntries(const QListWidget* list)
{
    QStringList entries;
    // Walks the rows, so the result follows the list's order and not the order of the clicks.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            entries << list->item(i)->text();
    return entries;
}

QStringList EntriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

} // namespace

TDiffusionPanel::TDiffusionPanel(QWidget* parent) : QWidget(parent)
{
    const TPanelMeasures& m = PanelMeasures();
    // Top of a control row, counted from 0: with FirstRowTop 8 and RowStep 28, row(2) is 64.
    const auto row = [&m](int index) { return m.FirstRowTop + index * m.RowStep; };
    const auto combo = [this](int left, int top, int width) {
        auto* box = new QComboBox(this);
        box->setGeometry(left, top, width, box->sizeHint().height());
        return box;
    };
    const auto picker = [this](int left, int top, int width) {
        auto* box = new THxClientTableComboBox(this, false);
        box->setGeometry(left, top, width, box->height());
        // The session is asked for when the picker needs it, so the callback may be set after
        // construction; without one the session is null.
        box->OnGetSession = [this](THxClientTableComboBox*, THxSession*& session) {
            session = m_session ? m_session() : nullptr;
        };
        return box;
    };
    lblAddressBook = PanelLabel(this, m.LeftLabel, row(0) + m.LabelDrop, m.LeftControl - m.LeftLabel - m.LabelDrop);
    cbAddressBook = picker(m.LeftControl, row(0), m.ControlWidth);
    lblAxeEMail = PanelLabel(this, m.RightLabel, row(0) + m.LabelDrop, m.RightControl - m.RightLabel - m.LabelDrop);
    cbAxeEMail = combo(m.RightControl, row(0), m.ControlWidth);
    lblAffectation = PanelLabel(this, m.LeftLabel, row(1) + m.LabelDrop, m.LeftControl - m.LeftLabel - m.LabelDrop);
    cbAffectation = picker(m.LeftControl, row(1), m.ControlWidth);
    lblAxeLink = PanelLabel(this, m.RightLabel, row(1) + m.LabelDrop, m.RightControl - m.RightLabel - m.LabelDrop);
    cbAxeLink = combo(m.RightControl, row(1), m.ControlWidth);

    lblDiffusion = PanelLabel(this, m.LeftLabel, row(2) + m.LabelDrop, m.LeftControl - m.LeftLabel - m.LabelDrop);
    lbDiffusion = NewAxesList(this);
    lbDiffusion->setGeometry(m.LeftControl, row(2), m.ControlWidth, m.DiffusionListHeight);
    lblValidation = PanelLabel(this, m.RightLabel, row(2) + m.LabelDrop, m.RightControl - m.RightLabel - m.LabelDrop);
    lbValidation = NewAxesList(this);
    lbValidation->setGeometry(m.RightControl, row(2), m.ControlWidth, m.AxesListHeight);
    const int secondTop = row(2) + m.AxesListHeight + m.ListGap;
    lblVisualization = PanelLabel(this, m.RightLabel, secondTop + m.LabelDrop, m.RightControl - m.RightLabel - m.LabelDrop);
    lbVisualization = NewAxesList(this);
    lbVisualization->setGeometry(m.RightControl, secondTop, m.ControlWidth, m.AxesListHeight);

    // The forwarding box goes under the longer column. With a diffusion list of 160, axes lists of
    // 70 and a gap of 10, the left column ends 160 below row 2 and the right one 150, so 160
    // counts.
    const int lowest = std::max(row(2) + m.DiffusionListHeight, secondTop + m.AxesListHeight);
    chkRedirect = new QCheckBox(this);
    QFont bold = chkRedirect->font();
    bold.setBold(true);
    chkRedirect->setFont(bold);
    chkRedirect->setGeometry(m.LeftLabel, lowest + m.Margin, m.PanelWidth - 2 * m.LeftLabel,
                             chkRedirect->sizeHint().height());
    // At least its design width, and wide enough for the right column's controls.
    resize(std::max(m.PanelWidth, m.RightControl + m.ControlWidth + m.LeftLabel), chkRedirect->y() + m.CheckRoom);

    cbAddressBook->SetOnChange([this] { RunGuarded(this, [this] { AddressBookChanged(); }); });
    cbAffectation->SetOnChange([this] { RunGuarded(this, [this] { AssignmentChanged(); }); });
    // Qt emits itemSelectionChanged for selections made by code as well, which is why the three
    // list handlers test m_filling first.
    GuardedConnect(lbDiffusion, &QListWidget::itemSelectionChanged, this, [this] { DiffusionClicked(); });
    GuardedConnect(lbValidation, &QListWidget::itemSelectionChanged, this, [this] { ValidationClicked(); });
    GuardedConnect(lbVisualization, &QListWidget::itemSelectionChanged, this, [this] { VisualizationClicked(); });

    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TDiffusionPanel::~TDiffusionPanel()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TDiffusionPanel::RefreshLanguage()
{
    lblAddressBook->setText(LangText(kAddressBook));
    lblAxeEMail->setText(LangText(kEMailAxis));
    lblAffectation->setText(LangText(kAssignment));
    lblAxeLink->setText(LangText(kLinkingAxis));
    lblDiffusion->setText(LangText(kDiffusionAxes));
    lblValidation->setText(LangText(kValidationAxes));
    lblVisualization->setText(LangText(kVisualizationAxes));
    // Captions differ in length between languages, so each is fitted again after its text changes.
    for (QLabel* label : {lblAddressBook, lblAxeEMail, lblAffectation, lblAxeLink, lblDiffusion, lblValidation,
                          lblVisualization})
        FitCaption(label);
    chkRedirect->setText(LangText(kForwarding));
}

void TDiffusionPanel::SetAction(THxAction* action)
{
    // Binding the same action again does nothing, so changes made to its config elsewhere are not
    // shown. The pointers taken below lead into the action, which must keep its config while
    // bound.
    if (action == m_action)
        return;
    m_action = action;
    m_config = action ? dynamic_cast<THxActionWithKernelConfig*>(action->Config.get()) : nullptr;
    // Stays null for a config that is not a launch one, and for no config at all. The validation
    // and visualization lists are then hidden and their handlers return early, so a non-null
    // m_launch also guarantees m_config.
    m_launch = dynamic_cast<THxActionLctCampConfig*>(m_config);
    m_database = m_config && m_config->Metadata ? &m_config->Metadata->Database : nullptr;
    m_loading = true;
    for (QWidget* extra : std::initializer_list<QWidget*>{lblValidation, lbValidation, lblVisualization, lbVisualization})
        extra->setVisible(m_launch != nullptr);
    cbAddressBook->SetTables(m_database, false, ctfAll);
    cbAffectation->SetTables(m_database, false, ctfAll);
    if (m_config) {
        // Selected quietly and handled here: Qt would also tell of the
        // selections the filling made.
        SelectTableSilently(cbAddressBook, m_config->AddressBookTable);
        // The address book must be settled before the assignment: AssignmentChanged computes the
        // linking axes from both selected tables.
        AddressBookChanged();
        SelectTableSilently(cbAffectation, m_config->AffectationRuleTable);
        AssignmentChanged();
        chkRedirect->setChecked(m_config->AuthEMailRedirecting);
    }
    m_loading = false;
}

void TDiffusionPanel::SetReadOnly(bool readOnly)
{
    cbAddressBook->SetReadOnly(readOnly);
    cbAffectation->SetReadOnly(readOnly);
    for (QWidget* control : std::initializer_list<QWidget*>{cbAxeEMail, cbAxeLink, lbDiffusion, lbValidation,
                                                            lbVisualization, chkRedirect})
        control->setEnabled(!readOnly);
}

QStringList TDiffusionPanel::RootAxes() const
{
    if (!m_config || !m_config->Metadata || !m_config->Metadata->Tree || !m_config->Metadata->Tree->Root)
        return {};
    return m_config->Metadata->Tree->Root->Compartment->Axes;
}

void TDiffusionPanel::AddressBookChanged()
{
    if (!m_config)
        return;
    const THxClientTable* table = cbAddressBook->GetSelectedTable();
    if (!table) {
        // The columns are put back as they were, so GetKernelColumns still lists them although no
        // address book is selected.
        FillFixedList(cbAxeEMail, EntriesOf(cbAxeEMail));
        m_config->AddressBookTable.clear();
        m_config->AxeEMail.clear();
        return;
    }
    cbAddressBook->setToolTip(table->Name);
    FillFixedList(cbAxeEMail, table->GetColumnNames());
    // Another table makes the stored email axis meaningless, so it is forgotten. With the same
    // table, as when an action is loaded, the stored axis is selected again, and cleared only if
    // the table no longer has it.
    if (table->Name != m_config->AddressBookTable) {
        m_config->AddressBookTable = table->Name;
        m_config->AxeEMail.clear();
    } else if (!SelectEntrySilently(cbAxeEMail, m_config->AxeEMail, true)) {
        m_config->AxeEMail.clear();
    }
    // During loading the assignment is not selected yet, so the list of linking axes would be
    // empty and the test below would erase the stored axis. AssignmentChanged restores it right
    // afterwards.
    if (m_loading)
        return;
    FillLinkingAxes();
    if (cbAffectation->GetSelectedTable())
        SelectEntrySilently(cbAxeLink, m_config->AxeLinkAddrBook, true);
    // No entry selected means the stored linking axis is not common to the two tables any more.
    if (cbAxeLink->currentIndex() < 0)
        m_config->AxeLinkAddrBook.clear();
}

void TDiffusionPanel::FillLinkingAxes()
{
    const THxClientTable* book = cbAddressBook->GetSelectedTable();
    const THxClientTable* assignment = cbAffectation->GetSelectedTable();
    QStringList common;
    // set_intersection needs both ranges sorted, hence the sorted local copies. Columns Id, Mail,
    // Agency and Agency, Region, Id give Agency, Id. The match is exact, and with either table
    // missing the list is empty.
    if (book && assignment) {
        QStringList a = book->GetColumnNames();
        QStringList b = assignment->GetColumnNames();
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    }
    FillFixedList(cbAxeLink, common);
}

void TDiffusionPanel::AssignmentChanged()
{
    if (!m_config)
        return;
    const THxClientTable* table = cbAffectation->GetSelectedTable();
    // Without the flag each setSelected below would reach DiffusionClicked, which overwrites
    // DiffusionAxes with the partial selection. With A and C stored, selecting A would reduce the
    // stored axes to A, and C would then not be selected.
    m_filling = true;
    if (table) {
        cbAffectation->setToolTip(table->Name);
        FillList(lbDiffusion, table->GetColumnNames());
        FillLinkingAxes();
        if (table->Name != m_config->AffectationRuleTable) {
            m_config->AffectationRuleTable = table->Name;
            m_config->AxeLinkAddrBook.clear();
            m_config->DiffusionAxes.clear();
            // A single common column leaves no choice, so it is taken at once. It is selected
            // silently and therefore also written into the config here.
            if (cbAxeLink->count() == 1) {
                SelectEntrySilently(cbAxeLink, cbAxeLink->itemText(0), true);
                m_config->AxeLinkAddrBook = cbAxeLink->itemText(0);
            }
        } else {
            if (!SelectEntrySilently(cbAxeLink, m_config->AxeLinkAddrBook, true))
                m_config->AxeLinkAddrBook.clear();
            for (int i = 0; i < lbDiffusion->count(); ++i)
                lbDiffusion->item(i)->setSelected(m_config->DiffusionAxes.contains(lbDiffusion->item(i)->text()));
        }
    } else {
        // Linking and diffusion axes are columns of the assignment table, so they go with it.
        m_config->AffectationRuleTable.clear();
        m_config->DiffusionAxes.clear();
        m_config->AxeLinkAddrBook.clear();
        lbDiffusion->clear();
    }
    m_filling = false;
    // Follows every outcome above, because the additional lists leave out the diffusion axes,
    // which may just have changed.
    FillAdditionalLists();
}

void TDiffusionPanel::DiffusionClicked()
{
    if (m_filling || !m_config)
        return;
    m_config->DiffusionAxes = SelectedEntries(lbDiffusion);
    // An axis just chosen for diffusion must disappear from the additional lists, and one just
    // released is offered again.
    FillAdditionalLists();
}

// Offers the root axes that are neither diffusion axes nor in the other additional list, then
// reduces the stored axes to those offered. With root axes A, B, C, D, diffusion A, exclude B and
// stored C, X, it offers C and D, selects C and stores C alone. Needs m_config, and rewrites the
// config's list through the reference.
void TDiffusionPanel::FillAdditionalList(QListWidget* list, QStringList& stored, const QStringList& exclude)
{
    // The former value is restored at the end instead of false, so a call made during another
    // filling does not end that one early.
    const bool wasFilling = m_filling;
    m_filling = true;
    list->clear();
    QStringList offered;
    for (const QString& axis : RootAxes()) {
        if (ContainsIgnoringCase(m_config->DiffusionAxes, axis) || ContainsIgnoringCase(exclude, axis))
            continue;
        auto* entry = new QListWidgetItem(axis, list);
        entry->setToolTip(axis);
        entry->setSelected(ContainsIgnoringCase(stored, axis));
        offered << axis;
    }
    // The stored order is kept. When RootAxes is empty nothing is offered, and the stored list
    // ends up empty too.
    QStringList kept;
    for (const QString& axis : stored)
        if (ContainsIgnoringCase(offered, axis))
            kept << axis;
    stored = kept;
    m_filling = wasFilling;
}

void TDiffusionPanel::FillAdditionalLists()
{
    if (!m_launch)
        return;
    // Keeps the two lists disjoint. If both hold B, the first call excludes it and drops it from
    // validation, and the second then finds it free and keeps it for visualization.
    FillAdditionalList(lbValidation, m_launch->AddValidationAxes, m_launch->AddVisualizationAxes);
    FillAdditionalList(lbVisualization, m_launch->AddVisualizationAxes, m_launch->AddValidationAxes);
}

void TDiffusionPanel::ValidationClicked()
{
    if (m_filling || !m_launch)
        return;
    m_launch->AddValidationAxes = SelectedEntries(lbValidation);
    // Only the other list is rebuilt, since the clicked one does not depend on its own selection.
    // Leaving it alone also avoids deleting its entries while it is still reporting the click.
    FillAdditionalList(lbVisualization, m_launch->AddVisualizationAxes, m_launch->AddValidationAxes);
}

void TDiffusionPanel::VisualizationClicked()
{
    if (m_filling || !m_launch)
        return;
    m_launch->AddVisualizationAxes = SelectedEntries(lbVisualization);
    FillAdditionalList(lbValidation, m_launch->AddValidationAxes, m_launch->AddVisualizationAxes);
}

bool TDiffusionPanel::CheckAndStore(QString& message)
{
    if (!m_config)
        return true;
    // These three have no change handler, so they are read here. They are written before the
    // checks and stay in the config even when the answer is a refusal; a combo without a selection
    // gives an empty text.
    m_config->AxeEMail = cbAxeEMail->currentText();
    m_config->AxeLinkAddrBook = cbAxeLink->currentText();
    m_config->AuthEMailRedirecting = chkRedirect->isChecked();
    // Only the first gap is reported, in the order of the controls on the panel. The additional
    // axes are optional and are not tested.
    const TLanguageStrings* refusal = nullptr;
    if (m_config->AddressBookTable.isEmpty())
        refusal = &kNoAddressBook;
    else if (m_config->AxeEMail.isEmpty())
        refusal = &kNoEMailAxis;
    else if (m_config->AffectationRuleTable.isEmpty())
        refusal = &kNoAssignment;
    else if (m_config->AxeLinkAddrBook.isEmpty())
        refusal = &kNoLinkingAxis;
    else if (m_config->DiffusionAxes.isEmpty())
        refusal = &kNoDiffusionAxis;
    if (!refusal)
        return true;
    message = LangText(*refusal);
    return false;
}

void TDiffusionPanel::GetKernelColumns(QStringList& columns) const
{
    // Replaces what the caller's list held. All listed columns count, selected or not, and a
    // shared one appears once: address book columns Id, Mail and diffusion entries Id, Region give
    // Id, Mail, Region.
    columns = EntriesOf(cbAxeEMail);
    for (int i = 0; i < lbDiffusion->count(); ++i)
        if (!columns.contains(lbDiffusion->item(i)->text()))
            columns << lbDiffusion->item(i)->text();
}
