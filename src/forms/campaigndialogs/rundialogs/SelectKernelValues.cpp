/*
 * Collects what an action with a kernel is to send: date, message, options, and the entities with
 * their forwarding addresses. Prepare fills the controls from the action, the grid takes its
 * columns from the first kernel entry and a row from each one, and btnOKClick copies the choices
 * back. Grid row i stands for kernel item i throughout, so rows must not be sorted or removed. The
 * recent addresses serve both the common forwarding box and the grid's cell editors; they are
 * loaded by Prepare and saved by done.
 */
#include "forms/campaigndialogs/rundialogs/SelectKernelValues.h"

#include "common/base/Clock.h"
#include "common/gui/CellEditorKeys.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/OmbModule.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/TextUtils.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/actions/HxActionWithKernel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

const TLanguageStrings kCaption{u"Sélectionnez les valeurs de diffusion", u"Select diffusion values"};
const TLanguageStrings kExecute{u"Exécuter", u"Execute"};
const TLanguageStrings kStatementDate{u"Date d'arrêté", u"Statement date"};
const TLanguageStrings kMessage{u"Message", u"Message"};
const TLanguageStrings kPreview{u"Prévisualiser", u"Preview"};
const TLanguageStrings kEncryption{u"Chiffrement", u"Encryption"};
const TLanguageStrings kRedirect{u"Rediriger tous les mails à l'adresse suivante",
                                 u"Forward all the mail to the following address"};
const TLanguageStrings kDiagnostic{u"Exécuter en mode de diagnostic", u"Run in diagnostic mode"};
const TLanguageStrings kSelectAll{u"Sélectionner tout", u"Select all"};
const TLanguageStrings kDeselectAll{u"Déselectionner tout", u"Deselect all"};
const TLanguageStrings kForwarding{u"Redirection", u"Forwarding"};
const TLanguageStrings kNoMessage{u"Aucun message à envoyer pour cette action.", u"No message to send for this action."};
const TLanguageStrings kNoEntity{u"Aucune entité", u"No entity"};
const TLanguageStrings kNoneSelected{u"aucune entité sélectionnée", u"no entity selected"};
const TLanguageStrings kOneSelected{u"une entité sélectionnée", u"one entity selected"};
const TLanguageStrings kManySelected{u"%d entités sélectionnées", u"%d entities selected"};
const TLanguageStrings kBadAddress{u"L'adresse \"%s\" n'est pas valide.", u"The address \"%s\" is not valid."};
const TLanguageStrings kNeedDate{u"Il faut choisir une date d'arrêté.", u"You must select a statement date"};
const TLanguageStrings kNeedMessage{u"Il faut sélectionner un message.", u"You must select a message."};
const TLanguageStrings kNeedForwarding{u"Il faut une addresse de redirection.", u"Forwarding address missing"};
const TLanguageStrings kNeedEntity{u"Il faut sélectionner au moins une entité.",
                                   u"You must select at least one entity."};

// Applies to both address editors and to addresses read back from the settings.
constexpr int kMaxAddressLength = 256;
constexpr int kCheckWidth = 28;
constexpr int kMaxForwardingWidth = 256;

// The date-time of a stored time stamp: the 8 bytes of its value.
QByteArray StampBytes(TDateTime value)
{
    // Copying the raw bytes keeps the stamp exact, with no rounding through text. The copy relies
    // on TDateTime being as wide as a double.
    QByteArray bytes(sizeof(double), '\0');
    std::memcpy(bytes.data(), &value, sizeof(double));
    return bytes;
}

// Refuses a value of the wrong length, and NaN, the one value that differs from itself: it would
// break the ordering that Sort relies on. After a NaN `value` has been overwritten, so use it only
// on true.
bool StampOf(const QByteArray& bytes, TDateTime& value)
{
    if (bytes.size() != static_cast<qsizetype>(sizeof(double)))
        return false;
    std::memcpy(&value, bytes.constData(), sizeof(double));
    return value == value;
}

// Null when there is no application module; loading then gives an empty list and saving does
// nothing.
ISettingsStore* Store()
{
    TOmbModule* module = ApplicationModule();
    return module ? &module->Store() : nullptr;
}

// A whole day as the date editor shows it, and back.
QDate QDateOf(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

// The user's short date format, its year always four digits.
QString FourDigitYearFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "dd/MM/yy" becomes "dd/MM/yyyy". The test comes first because replacing inside "yyyy" would
    // double it to eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The forwarding cells: an editable list of the recent addresses; a value
// that is no plausible address is refused and the cell's editor stays open
// with the text as typed, whatever ended the edit (Enter, Tab, a click
// elsewhere).
class TForwardingDelegate : public QStyledItemDelegate {
public:
    TForwardingDelegate(TfrmHxSelectKernelValues& dialog, QAbstractItemView* view)
        : QStyledItemDelegate(view), m_dialog(dialog), m_view(view)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(m_dialog.RecentAddresses());
        combo->lineEdit()->setMaxLength(kMaxAddressLength);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // A refused cell reopens on the typed text, since the model still holds the old value. The
        // note is cleared at once, so a later edit of the same cell starts from the model again.
        const bool refused = m_refusedCell.isValid() && m_refusedCell == index;
        static_cast<QComboBox*>(editor)->setEditText(refused ? m_refusedText : index.data().toString());
        m_refusedCell = QPersistentModelIndex();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString typed = static_cast<QComboBox*>(editor)->currentText();
        const QString text = typed.trimmed();
        // Empty text passes the check too, which is how a forwarding address is removed from a
        // row.
        if (m_dialog.ValidateAddress(text)) {
            model->setData(index, text);
            return;
        }
        // The view closes this editor once the data is committed: the cell
        // is opened again at once, on the text the user typed.
        m_refusedCell = index;
        m_refusedText = typed;
        // Queued, so that it runs after the view has closed the present editor; opened directly,
        // the new one would be closed with it. By then the row may be gone or the dialog hidden,
        // hence the persistent index and the visibility test.
        QMetaObject::invokeMethod(
            m_view,
            [view = m_view, cell = QPersistentModelIndex(index)] {
                if (!cell.isValid() || !view->isVisible())
                    return;
                view->setCurrentIndex(cell);
                view->edit(cell);
            },
            Qt::QueuedConnection);
    }

private:
    TfrmHxSelectKernelValues& m_dialog;
    QAbstractItemView* m_view;
    // Mutable because the delegate's overrides are const, yet a refusal must be carried from
    // setModelData to the next setEditorData.
    mutable QPersistentModelIndex m_refusedCell;
    mutable QString m_refusedText;
};

} // namespace

// ---- recent addresses

QString THxRedirAddressCache::RegistryKey()
{
    TOmbModule* module = ApplicationModule();
    return (module ? module->GetRegistryPath() : QString()) + QStringLiteral("\\RedirAddrList");
}

void THxRedirAddressCache::LoadFromRegistry()
{
    // Cleared first, so that each early return below leaves an empty list rather than the former
    // one.
    m_items.clear();
    ISettingsStore* store = Store();
    if (!store)
        return;
    try {
        const QString key = RegistryKey();
        if (!store->KeyExists(TSettingsHive::User, key))
            return;
        const std::optional<qint32> count = store->ReadInteger(TSettingsHive::User, key, QStringLiteral("Count"));
        if (!count)
            return;
        // A save writes at most kMaxStored entries: a larger count is not ours.
        const int n = std::clamp(*count, 0, kMaxStored);
        // An entry lacking its address or a usable stamp is skipped, not fatal: with Count 3 and
        // TS1 missing, entries 0 and 2 are loaded.
        for (int i = 0; i < n; ++i) {
            const std::optional<QString> address =
                store->ReadString(TSettingsHive::User, key, QStringLiteral("Addr%1").arg(i));
            const std::optional<QByteArray> stamp =
                store->ReadBinary(TSettingsHive::User, key, QStringLiteral("TS%1").arg(i));
            TRedirAddress item;
            if (!address || !stamp || !StampOf(*stamp, item.TimeStamp))
                continue;
            item.Address = address->left(kMaxAddressLength);
            m_items.push_back(item);
        }
        Sort();
    } catch (...) {
        // Recent addresses are a convenience: a failing store must not keep the dialog from
        // opening, and half a list is dropped.
        m_items.clear();
    }
}

void THxRedirAddressCache::SaveToRegistry()
{
    ISettingsStore* store = Store();
    if (!store)
        return;
    try {
        const QString key = RegistryKey();
        // The old key goes first, since a shorter list would otherwise leave stale values: going
        // from 5 entries to 3 would keep Addr3 and Addr4. An empty list ends here, with no key at
        // all.
        store->DeleteKey(key);
        if (m_items.empty())
            return;
        // Sorting before the cut makes the oldest addresses the ones dropped. Both steps change
        // the list in memory as well.
        Sort();
        if (m_items.size() > static_cast<std::size_t>(kMaxStored))
            m_items.resize(kMaxStored);
        store->CreateKey(key);
        // Count is written ahead of the entries; if a later write throws, loading skips the
        // numbers that are missing.
        store->WriteInteger(key, QStringLiteral("Count"), static_cast<qint32>(m_items.size()));
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            store->WriteString(key, QStringLiteral("Addr%1").arg(i), m_items[i].Address);
            store->WriteBinary(key, QStringLiteral("TS%1").arg(i), StampBytes(m_items[i].TimeStamp));
        }
    } catch (...) {
        // The key stays as far as it was written.
    }
}

// An address already known, in whatever case, takes the new spelling and a fresh stamp, then
// trades places with the first. Adding "c" to A, B, C gives c, B, A, so beyond the first entry the
// order is not strictly by age until Sort runs.
void THxRedirAddressCache::AddAddress(const QString& address)
{
    TRedirAddress added{address, TClock::Now()};
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Address.compare(address, Qt::CaseInsensitive) == 0) {
            m_items[i] = added;
            std::swap(m_items[i], m_items[0]);
            return;
        }
    }
    // No limit applies here; the list may exceed kMaxStored until it is saved.
    m_items.insert(m_items.begin(), added);
}

void THxRedirAddressCache::GetAddresses(QStringList& list) const
{
    list.clear();
    for (const TRedirAddress& item : m_items)
        list << item.Address;
}

// Newest first; entries with equal stamps keep their present order.
void THxRedirAddressCache::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TRedirAddress& a, const TRedirAddress& b) { return a.TimeStamp > b.TimeStamp; });
}

// ---- the grid

THxSelectValuesListGrid::THxSelectValuesListGrid(TfrmHxSelectKernelValues& dialog, QWidget* parent)
    : QObject(parent), m_dialog(dialog), m_grid(new QTableWidget(parent))
{
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // A single click or a key press is enough to start typing an address. The other cells stay
    // closed because LoadRows gives them no editable flag.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    KeepCellEditorKeys(m_grid);
}

// Just stores the two values. ClearColumns and then LoadRows must follow, since rows are laid out
// by the column map. The kernel is not owned and must outlive its use here.
void THxSelectValuesListGrid::SetKernel(TAxesValuesList* kernel, bool forwardingAllowed)
{
    m_kernel = kernel;
    m_forwardingAllowed = forwardingAllowed;
}

// Rebuilds the columns and the map from column to value index, where -1 marks a column with no
// value behind it. Take values Code, Mail, Name with the address in Mail and forwarding allowed:
// the columns are check, Code, Mail, Forwarding, Name, the map is -1, 0, 1, -1, 2, the e-mail
// column is 2 and the forwarding column 3.
void THxSelectValuesListGrid::ClearColumns()
{
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    m_valueOfColumn.clear();
    m_emailColumn = -1;
    m_forwardingColumn = -1;
    if (!m_kernel || m_kernel->Count() == 0)
        return;
    const TAxesValues& first = *m_kernel->GetItem(0);
    QStringList captions{QString()};
    m_valueOfColumn.push_back(-1);
    for (int v = 0; v < first.Count(); ++v) {
        const TAxisValue& value = *first.GetItem(v);
        captions << value.Code;
        m_valueOfColumn.push_back(v);
        // Just the first value flagged as an e-mail counts; a second one gets no forwarding
        // column. The size minus one is the column pushed a moment ago.
        if (m_emailColumn < 0 && value.Has(avfEMail)) {
            m_emailColumn = static_cast<int>(m_valueOfColumn.size()) - 1;
            if (m_forwardingAllowed) {
                captions << LangText(kForwarding);
                m_valueOfColumn.push_back(-1);
                m_forwardingColumn = m_emailColumn + 1;
            }
        }
    }
    // The column count has to be set before the labels and the settings of column 0, which act on
    // existing columns.
    m_grid->setColumnCount(static_cast<int>(captions.size()));
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->setColumnWidth(0, kCheckWidth);
    if (m_forwardingColumn >= 0)
        m_grid->setItemDelegateForColumn(m_forwardingColumn, new TForwardingDelegate(m_dialog, m_grid));
}

void THxSelectValuesListGrid::LoadRows()
{
    // Filling cells would otherwise emit itemChanged for the check column and recount the
    // selection row after row. The caller must call UpdateStatus afterwards.
    const QSignalBlocker quiet(m_grid);
    // Dropping the rows also drops ticks and typed forwarding addresses.
    m_grid->setRowCount(0);
    if (!m_kernel)
        return;
    const TAxesValues* first = m_kernel->Count() > 0 ? m_kernel->GetItem(0) : nullptr;
    m_grid->setRowCount(m_kernel->Count());
    for (int row = 0; row < m_kernel->Count(); ++row) {
        const TAxesValues& entry = *m_kernel->GetItem(row);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Unchecked);
        m_grid->setItem(row, 0, check);
        for (int column = 1; column < m_grid->columnCount(); ++column) {
            const int v = m_valueOfColumn[static_cast<std::size_t>(column)];
            auto* cell = new QTableWidgetItem;
            if (column == m_forwardingColumn) {
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            } else {
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                // A row with fewer values than the first leaves the columns
                // it has not empty; one with more shows those it has room for.
                if (v >= 0 && v < entry.Count())
                    cell->setText(entry.GetItem(v)->DisplayText);
                // Bold depends on the first entry's flags alone, so a key or validation column
                // looks the same in each row, even where a short row has no text.
                if (first && v >= 0 && v < first->Count()
                    && (first->GetItem(v)->Has(avfKey) || first->GetItem(v)->Has(avfValidation))) {
                    QFont bold = cell->font();
                    bold.setBold(true);
                    cell->setFont(bold);
                }
            }
            m_grid->setItem(row, column, cell);
        }
    }
    // This resizes all columns, so the fixed check width and the forwarding width have to be set
    // again after it.
    m_grid->resizeColumnsToContents();
    m_grid->setColumnWidth(0, kCheckWidth);
    if (m_forwardingColumn >= 0)
        FitColumnWidth(m_dialog.RecentAddresses());
}

// Wide enough for the caption or the longest recent address, within a limit. With a caption of 60
// pixels and an address of 200, the width is 218 + 6 = 224; an address of 300 would give 324 and
// is held to 256.
void THxSelectValuesListGrid::FitColumnWidth(const QStringList& choices)
{
    if (m_forwardingColumn < 0)
        return;
    const QFontMetrics metrics = m_grid->fontMetrics();
    int width = metrics.horizontalAdvance(LangText(kForwarding)) + 20;
    for (const QString& choice : choices)
        width = std::max(width, metrics.horizontalAdvance(choice) + 18);
    m_grid->setColumnWidth(m_forwardingColumn, std::min(width + 6, kMaxForwardingWidth));
}

bool THxSelectValuesListGrid::IsChecked(int row) const
{
    const QTableWidgetItem* item = m_grid->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

// Unless the grid's signals are blocked, a changed tick emits itemChanged and so refreshes the
// status line.
void THxSelectValuesListGrid::SetChecked(int row, bool checked)
{
    if (QTableWidgetItem* item = m_grid->item(row, 0))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Hidden rows are counted as well, although SelectAll leaves them alone.
int THxSelectValuesListGrid::CheckedCount() const
{
    int count = 0;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        count += IsChecked(row) ? 1 : 0;
    return count;
}

// Empty both when the grid has no forwarding column and when the cell is blank.
QString THxSelectValuesListGrid::Forwarding(int row) const
{
    const QTableWidgetItem* item = m_forwardingColumn >= 0 ? m_grid->item(row, m_forwardingColumn) : nullptr;
    return item ? item->text().trimmed() : QString();
}

// ---- the dialog

TfrmHxSelectKernelValues::TfrmHxSelectKernelValues(QWidget* owner, TCampaignDialogsPtr dialogs)
    : QDialog(owner), m_dialogs(DialogsOrNone(std::move(dialogs)))
{
    setWindowTitle(LangText(kCaption));
    resize(ScaleToScreenPPI(640), ScaleToScreenPPI(520));
    auto* outer = new QVBoxLayout(this);
    pnl = new QWidget(this);
    outer->addWidget(pnl, 1);
    auto* layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* dateRow = new QHBoxLayout;
    lblDateArrete = BoldLabel(pnl, LangText(kStatementDate));
    dtpDateArrete = new QDateEdit(pnl);
    dtpDateArrete->setCalendarPopup(true);
    dtpDateArrete->setDisplayFormat(FourDigitYearFormat());
    // The smallest date stands for "no date chosen" and shows blank.
    dtpDateArrete->setMinimumDate(QDate(1899, 12, 30));
    // A space, because Qt takes an empty special text to mean that there is none and would show
    // the date itself.
    dtpDateArrete->setSpecialValueText(QStringLiteral(" "));
    dateRow->addWidget(lblDateArrete);
    dateRow->addWidget(dtpDateArrete);
    dateRow->addStretch();
    layout->addLayout(dateRow);

    auto* messageRow = new QHBoxLayout;
    lblMessage = BoldLabel(pnl, LangText(kMessage));
    cbMessages = new QComboBox(pnl);
    cbMessages->setMinimumWidth(ScaleToScreenPPI(260));
    sbtnViewMessage = new QToolButton(pnl);
    sbtnViewMessage->setText(QStringLiteral("..."));
    messageRow->addWidget(lblMessage);
    messageRow->addWidget(cbMessages);
    messageRow->addWidget(sbtnViewMessage);
    messageRow->addStretch();
    layout->addLayout(messageRow);

    cbPreview = new QCheckBox(LangText(kPreview), pnl);
    cbChiffrement = new QCheckBox(LangText(kEncryption), pnl);
    auto* redirectRow = new QHBoxLayout;
    cbRedirectMails = new QCheckBox(LangText(kRedirect), pnl);
    comboRedirectAddr = new QComboBox(pnl);
    comboRedirectAddr->setEditable(true);
    comboRedirectAddr->lineEdit()->setMaxLength(kMaxAddressLength);
    comboRedirectAddr->setMinimumWidth(ScaleToScreenPPI(220));
    // Typed text enters the list through ValidateAddress alone, so pressing Enter cannot add an
    // implausible address.
    comboRedirectAddr->setInsertPolicy(QComboBox::NoInsert);
    redirectRow->addWidget(cbRedirectMails);
    redirectRow->addWidget(comboRedirectAddr);
    redirectRow->addStretch();
    cbDoDiags = new QCheckBox(LangText(kDiagnostic), pnl);
    layout->addWidget(cbPreview);
    layout->addWidget(cbChiffrement);
    layout->addLayout(redirectRow);
    layout->addWidget(cbDoDiags);

    m_grid = new THxSelectValuesListGrid(*this, pnl);
    layout->addWidget(m_grid->Grid(), 1);
    dxStatus = new QStatusBar(pnl);
    dxStatus->setSizeGripEnabled(false);
    lblStatus = PlainLabel(dxStatus);
    dxStatus->addWidget(lblStatus, 1);
    layout->addWidget(dxStatus);

    dxPop = new QMenu(this);
    QAction* selectAll = dxPop->addAction(LangText(kSelectAll));
    QAction* deselectAll = dxPop->addAction(LangText(kDeselectAll));
    m_grid->Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(m_grid->Grid(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { dxPop->popup(m_grid->Grid()->viewport()->mapToGlobal(at)); });
    GuardedConnect(selectAll, &QAction::triggered, this, [this] { SelectAll(true); });
    GuardedConnect(deselectAll, &QAction::triggered, this, [this] { SelectAll(false); });

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(LangText(kExecute), this);
    btnCancel = new QPushButton(LangText(TLanguageStrings{u"Annuler", u"Cancel"}), this);
    btnOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmHxSelectKernelValues::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtnViewMessage, &QToolButton::clicked, this, &TfrmHxSelectKernelValues::sbtnViewMessageClick);
    connect(cbRedirectMails, &QCheckBox::toggled, this, &TfrmHxSelectKernelValues::ApplyForwardingRule);
    connect(cbDoDiags, &QCheckBox::toggled, this, &TfrmHxSelectKernelValues::DiagnosticChanged);
    // Column 0 holds the ticks; an edited forwarding address does not alter the count.
    GuardedConnect(m_grid->Grid(), &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item && item->column() == 0)
            UpdateStatus();
    });
    // Runs on Enter and when the field loses focus. A plausible address is remembered at that
    // point, before OK; a refused one brings the focus back to the field.
    GuardedConnect(comboRedirectAddr->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = comboRedirectAddr->currentText().trimmed();
        if (!ValidateAddress(text))
            comboRedirectAddr->setFocus();
    });
}

TfrmHxSelectKernelValues::~TfrmHxSelectKernelValues() = default;

// False until an action with a configuration is set. Config is tested before the kernel settings
// are asked for.
bool TfrmHxSelectKernelValues::ForwardingAllowed() const
{
    return m_action && m_action->Config && m_action->KernelConfig().AuthEMailRedirecting;
}

// An action may be neither a report nor a launch: it then gets the diagnostic box, and the date if
// it uses one, but no encryption.
bool TfrmHxSelectKernelValues::IsReport() const
{
    return m_action && m_action->GetActionType() == 2;
}

bool TfrmHxSelectKernelValues::IsLaunch() const
{
    return m_action && m_action->GetActionType() == 0;
}

// Fills the dialog without showing it. False means there is nothing to choose from: silently for a
// null action, after a message box when messages or entities are missing. The date controls are
// hidden here where they don't apply and not shown again, so each action needs a new dialog.
bool TfrmHxSelectKernelValues::Prepare(THxActionWithKernel* action)
{
    m_action = action;
    if (!action)
        return false;
    if (action->Messages.Count() == 0) {
        ErrorBoxLang(kNoMessage);
        return false;
    }
    if (!action->Kernel || action->Kernel->Count() == 0) {
        WarningBoxLang(kNoEntity);
        return false;
    }
    const bool forwarding = ForwardingAllowed();
    cbRedirectMails->setVisible(forwarding);
    comboRedirectAddr->setVisible(forwarding);
    if (IsReport()) {
        lblDateArrete->hide();
        dtpDateArrete->hide();
        cbChiffrement->hide();
        cbDoDiags->hide();
    } else {
        // Without a date in the action the editor starts at its minimum, which shows blank and is
        // refused by OK. A date the action already has is shown but cannot be changed.
        dtpDateArrete->setDate(action->DateArrete != 0 ? QDateOf(action->DateArrete) : dtpDateArrete->minimumDate());
        dtpDateArrete->setEnabled(action->DateArrete == 0);
        cbChiffrement->setVisible(IsLaunch());
        cbChiffrement->setEnabled(IsLaunch() && action->CertAvailable);
        cbDoDiags->setVisible(true);
    }
    if (!action->UsesDateArrete()) {
        lblDateArrete->hide();
        dtpDateArrete->hide();
    }
    // A report's forwarding box takes the preview's place and the preview the
    // diagnostic box's; for the others the preview stays above encryption.
    if (auto* boxes = qobject_cast<QBoxLayout*>(pnl->layout())) {
        // Removed before the target index is looked up, because taking it out shifts the boxes
        // below. Encryption then sits at 2 and the diagnostic box at 4, so a report's preview goes
        // in at 5 and the others' at 2.
        boxes->removeWidget(cbPreview);
        boxes->insertWidget(IsReport() ? boxes->indexOf(cbDoDiags) + 1 : boxes->indexOf(cbChiffrement), cbPreview);
    }
    QStringList names;
    for (int i = 0; i < action->Messages.Count(); ++i)
        names << action->Messages.GetItem(i)->Name;
    // The list is sorted by name, but each item carries its index in the action's Messages. Names
    // "b", "a" give the order 1, 0, so the first item shown leads to message 1. Messages sharing a
    // name stay in the action's order.
    std::vector<int> order(static_cast<std::size_t>(names.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return names[a].compare(names[b]) < 0; });
    cbMessages->clear();
    for (int i : order)
        cbMessages->addItem(names[i], i);
    cbMessages->setCurrentIndex(0);
    cbPreview->setChecked(true);

    // The order matters: the columns need the kernel, the rows need the columns, and LoadRows
    // sizes the forwarding column by the recent addresses, which must be loaded by then. The
    // forwarding rule comes last, as it hides a column that has to exist.
    m_grid->SetKernel(action->Kernel.get(), forwarding);
    m_cache.LoadFromRegistry();
    m_cache.GetAddresses(m_recent);
    m_grid->ClearColumns();
    m_grid->LoadRows();
    RefillAddresses();
    UpdateStatus();
    ApplyForwardingRule();
    return true;
}

int TfrmHxSelectKernelValues::Execute(THxActionWithKernel* action)
{
    if (!Prepare(action))
        return QDialog::Rejected;
    return exec();
}

void TfrmHxSelectKernelValues::RefillAddresses()
{
    m_cache.GetAddresses(m_recent);
    // Emptying and refilling the list changes the edit text, so what the user typed is kept aside
    // and put back. This runs in the middle of an edit whenever an address is validated.
    const QString typed = comboRedirectAddr->currentText();
    const QSignalBlocker quiet(comboRedirectAddr);
    comboRedirectAddr->clear();
    comboRedirectAddr->addItems(m_recent);
    comboRedirectAddr->setEditText(typed);
    m_grid->FitColumnWidth(m_recent);
}

QString TfrmHxSelectKernelValues::StatusText() const
{
    return lblStatus->text();
}

void TfrmHxSelectKernelValues::UpdateStatus()
{
    const int count = m_grid->CheckedCount();
    lblStatus->setText(count == 0   ? LangText(kNoneSelected)
                       : count == 1 ? LangText(kOneSelected)
                                    : LangTextFmt(kManySelected, count));
}

void TfrmHxSelectKernelValues::SelectAll(bool select)
{
    QTableWidget* grid = m_grid->Grid();
    {
        // Blocked so that the whole pass costs one count, made below, instead of one per row.
        // Hidden rows keep their ticks.
        const QSignalBlocker quiet(grid);
        for (int row = 0; row < grid->rowCount(); ++row)
            if (!grid->isRowHidden(row))
                m_grid->SetChecked(row, select);
    }
    grid->viewport()->update();
    UpdateStatus();
}

// Keeps the two ways of forwarding apart: one common address hides the per-entity column, and
// diagnostic mode turns off both.
void TfrmHxSelectKernelValues::ApplyForwardingRule()
{
    // isHidden tells whether a box was hidden on purpose. isVisible would be false for all of them
    // while Prepare runs, as the window is not yet shown.
    const bool diagnostic = !cbDoDiags->isHidden() && cbDoDiags->isChecked();
    const bool global = !cbRedirectMails->isHidden() && cbRedirectMails->isChecked() && !diagnostic;
    comboRedirectAddr->setEnabled(global);
    if (m_grid->ForwardingColumn() >= 0)
        m_grid->Grid()->setColumnHidden(m_grid->ForwardingColumn(), global || diagnostic);
}

// Diagnostic mode forces the preview on and rules out encryption and the common address. Leaving
// it enables the boxes again but does not restore their ticks: preview stays on and forwarding
// off.
void TfrmHxSelectKernelValues::DiagnosticChanged()
{
    if (cbDoDiags->isHidden())
        return;
    const bool diagnostic = cbDoDiags->isChecked();
    if (diagnostic) {
        cbChiffrement->setEnabled(false);
        cbRedirectMails->setEnabled(false);
        cbPreview->setEnabled(false);
        // Unticking would run ApplyForwardingRule through the toggled signal; the call at the end
        // does it once, with all boxes settled.
        const QSignalBlocker quiet(cbRedirectMails);
        cbRedirectMails->setChecked(false);
        cbPreview->setChecked(true);
    } else {
        cbRedirectMails->setEnabled(true);
        cbPreview->setEnabled(true);
        cbChiffrement->setEnabled(IsLaunch() && m_action && m_action->CertAvailable);
    }
    ApplyForwardingRule();
}

// More than a test: a plausible address goes to the front of the recent ones and both lists are
// refilled. Empty counts as valid, meaning no forwarding, so a caller that needs an address must
// check for empty itself.
bool TfrmHxSelectKernelValues::ValidateAddress(const QString& address)
{
    if (address.isEmpty())
        return true;
    if (!IsPlausibleEmail(address)) {
        ErrorBoxLangFmt(kBadAddress, address);
        return false;
    }
    m_cache.AddAddress(address);
    RefillAddresses();
    return true;
}

void TfrmHxSelectKernelValues::sbtnViewMessageClick()
{
    if (!m_action || cbMessages->currentIndex() < 0 || !m_action->Kernel || m_action->Kernel->Count() == 0)
        return;
    // The item's data, not its position, leads to the message, since the list is sorted.
    THxMessage* message = m_action->Messages.GetItem(cbMessages->currentData().toInt());
    TMessageEditRequest request;
    request.Message = message;
    request.Axes = &m_action->RootAxes;
    QStringList kernelCols;
    const TAxesValues& first = *m_action->Kernel->GetItem(0);
    for (int v = 0; v < first.Count(); ++v)
        kernelCols << first.GetItem(v)->Code;
    // The request points to this local list, so it is valid just for the Execute call below.
    request.KernelCols = &kernelCols;
    // The editor works on a copy, so cancelling it leaves the action's message as it was.
    THxMessage edited;
    edited.Assign(*message);
    if (m_dialogs->MessageEditor.Require().Execute(this, request, edited) == QDialog::Accepted) {
        message->Assign(edited);
        // A new name changes the text but not the item's place; its data still leads to the same
        // message.
        cbMessages->setItemText(cbMessages->currentIndex(), message->Name);
    }
}

// Checks and stores field by field, stopping at the first thing missing. A refusal leaves the
// earlier fields already written; the next OK writes them anew. The action is complete only when
// the dialog returns Accepted.
void TfrmHxSelectKernelValues::btnOKClick()
{
    if (!m_action)
        return;
    THxActionWithKernel& action = *m_action;
    if (action.UsesDateArrete()) {
        // The minimum date is the blank "no date chosen" entry, not a real choice.
        if (dtpDateArrete->date() == dtpDateArrete->minimumDate() || !dtpDateArrete->date().isValid()) {
            ErrorBoxLang(kNeedDate);
            return;
        }
        // The editor's own date, never its text read back.
        const QDate date = dtpDateArrete->date();
        action.DateArrete = EncodeDate(date.year(), date.month(), date.day());
    }
    if (cbMessages->currentIndex() < 0) {
        ErrorBoxLang(kNeedMessage);
        return;
    }
    THxMessage* message = action.Messages.GetItem(cbMessages->currentData().toInt());
    action.Message = message;
    if (IsLaunch()) {
        QString why;
        if (!message->CheckPublishUrlSeparated(why)) {
            ErrorBox(why);
            return;
        }
    }
    action.Preview = cbPreview->isChecked();
    // A disabled box may still carry its tick, for instance one set before diagnostic mode was
    // turned on, so the tick alone does not decide. Signing and encrypted answers go together.
    const bool encrypt = !cbChiffrement->isHidden() && cbChiffrement->isEnabled() && cbChiffrement->isChecked();
    action.DoSign = encrypt;
    action.DoCryptAnswer = encrypt;
    action.DiagMode = !cbDoDiags->isHidden() && cbDoDiags->isChecked();

    const bool forwarding = ForwardingAllowed();
    // Diagnostic mode needs no test here, because DiagnosticChanged has already unticked the box.
    const bool global = forwarding && cbRedirectMails->isChecked();
    if (global) {
        const QString address = comboRedirectAddr->currentText().trimmed();
        // Tested separately, since ValidateAddress accepts empty text.
        if (address.isEmpty()) {
            ErrorBoxLang(kNeedForwarding);
            return;
        }
        if (!ValidateAddress(address))
            return;
        action.GlobalRedirAddr = address;
    } else {
        action.GlobalRedirAddr.clear();
    }
    int selected = 0;
    for (int row = 0; row < action.Kernel->Count(); ++row) {
        TAxesValues& entry = *action.Kernel->GetItem(row);
        // Reset for all entries, ticked or not, so that no selection or address from an earlier OK
        // survives.
        entry.Selected = false;
        entry.EMail.clear();
        if (!m_grid->IsChecked(row))
            continue;
        entry.Selected = true;
        ++selected;
        // With a common address the entries' own stay empty, even if some were typed before the
        // column was hidden.
        if (forwarding && !global)
            entry.EMail = m_grid->Forwarding(row);
    }
    if (selected == 0) {
        ErrorBoxLang(kNeedEntity);
        return;
    }
    accept();
}

// Accepting, cancelling and closing the window all end here, so addresses validated before a
// Cancel are remembered too. The save replaces the stored list with the one Prepare loaded, plus
// the additions.
void TfrmHxSelectKernelValues::done(int result)
{
    m_cache.SaveToRegistry();
    QDialog::done(result);
}
