/*
 * Two modal editors: one for an account's fields, one for the groups a user has in each model.
 * Each keeps a working copy that Prepare sets up and OK writes from the widgets; the caller sends
 * that copy and can call exec again, without Prepare, to keep what was entered. They end with 1
 * when there is something to send and 2 when there is not. RefreshLanguage sets titles and labels,
 * and both the constructors and Prepare call it.
 */
#include "forms/campaigndialogs/users/UserForms.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/users/AdminSupport.h"
#include "forms/campaigndialogs/users/UserImages.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/objects/HxPasswordPolicy.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kOK{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kLogin{u"Login", u"Login"};
const TLanguageStrings kPassword{u"Mot de passe", u"Password"};
const TLanguageStrings kIdentifier{u"Identifiant", u"Identifier"};
const TLanguageStrings kPrivilege{u"Privilège", u"Privilege"};
const TLanguageStrings kEMail{u"Email", u"Email"};
const TLanguageStrings kMustChange{u"Doit changer de mot de passe à la prochaine connexion",
                                   u"Must change password at next logon"};
const TLanguageStrings kEditCaption{u"Edition d'un utilisateur", u"Edit user"};
const TLanguageStrings kAddCaption{u"Ajouter un utilisateur", u"Add user"};
const TLanguageStrings kKeepHint{u"Laissez vide si vous ne voulez pas changer le mot de passe.",
                                 u"Leave blank if you do not want to change password."};
const TLanguageStrings kEmptyLogin{u"Le login ne peut pas être vide.", u"Empty login not allowed."};
const TLanguageStrings kEmptyPassword{u"Le mot de passe ne peut pas être vide.", u"Empty password not allowed."};
const TLanguageStrings kRightsCaption{u"Groupes de l'utilisateur \"%s\" par modèle", u"User \"%s\" groups by model"};
const TLanguageStrings kModelName{u"Nom du modèle", u"Model name"};
const TLanguageStrings kProject{u"Projet", u"Project"};

// Applies to login, identifier and email; the password field is not limited by it.
constexpr int kTextLimit = 256;

// OK and Cancel at the bottom right of `form`.
QDialogButtonBox* OkCancelRow(QDialog* form, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QDialogButtonBox(form);
    ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    GuardedConnect(cancel, &QPushButton::clicked, form, [form] { form->done(2); });
    return buttons;
}

} // namespace

// ---- TfrmHxUser

TfrmHxUser::TfrmHxUser(QWidget* owner) : QDialog(owner), m_user(0)
{
    auto* layout = new QVBoxLayout(this);
    auto* pnl = new QWidget(this);
    auto* rows = new QFormLayout(pnl);
    lblLogin = PlainLabel(pnl);
    lblPassword = PlainLabel(pnl);
    lblIdentifier = PlainLabel(pnl);
    lblPrivilege = PlainLabel(pnl);
    lblEMail = PlainLabel(pnl);
    cxtxtLogin = new QLineEdit(pnl);
    cxtxtPassword = new QLineEdit(pnl);
    cxtxtPassword->setEchoMode(QLineEdit::Password);
    cxtxtIdentifier = new QLineEdit(pnl);
    cxtxtEMail = new QLineEdit(pnl);
    for (QLineEdit* edit : {cxtxtLogin, cxtxtIdentifier, cxtxtEMail})
        edit->setMaxLength(kTextLimit);
    cbPrivilege = new QComboBox(pnl);
    // Each item carries its privilege as data, so the value is read from there and not from the
    // row number; RefreshLanguage fills in the empty texts.
    for (int privilege = hxpNone; privilege <= hxpDeveloper; ++privilege)
        cbPrivilege->addItem(QString(), privilege);
    cbMustChangePwd = new QCheckBox(pnl);
    rows->addRow(lblLogin, cxtxtLogin);
    rows->addRow(lblPassword, cxtxtPassword);
    rows->addRow(lblIdentifier, cxtxtIdentifier);
    rows->addRow(lblPrivilege, cbPrivilege);
    rows->addRow(lblEMail, cxtxtEMail);
    rows->addRow(cbMustChangePwd);
    // The fields were made in another order than they show: Tab follows the rows.
    QWidget::setTabOrder(cxtxtIdentifier, cbPrivilege);
    QWidget::setTabOrder(cbPrivilege, cxtxtEMail);
    layout->addWidget(pnl);
    layout->addWidget(OkCancelRow(this, btnOK, btnCancel));
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    cxtxtLogin->setMinimumWidth(ScaleToScreenPPI(260));
    RegisterLanguage(this);
    RefreshLanguage();
}

// Taken off the language register first, or a later language change would reach a destroyed form.
TfrmHxUser::~TfrmHxUser()
{
    UnregisterLanguage(this);
}

void TfrmHxUser::RefreshLanguage()
{
    setWindowTitle(LangText(m_editing ? kEditCaption : kAddCaption));
    lblLogin->setText(LangText(kLogin));
    lblPassword->setText(LangText(kPassword));
    lblIdentifier->setText(LangText(kIdentifier));
    lblPrivilege->setText(LangText(kPrivilege));
    lblEMail->setText(LangText(kEMail));
    cbMustChangePwd->setText(LangText(kMustChange));
    for (int i = 0; i < cbPrivilege->count(); ++i)
        cbPrivilege->setItemText(i, GetPrivilegeText(cbPrivilege->itemData(i).toInt()));
    if (m_editing)
        cxtxtPassword->setToolTip(LangText(kKeepHint));
    btnOK->setText(LangText(kOK));
    btnCancel->setText(LangText(kCancel));
}

// Fills the fields from the edited user, or from m_user as constructed when edited is null. The
// policy is kept as a plain pointer and must outlive the form's use. One's own account is
// recognised by equal logins; without a logged user the privilege stays editable.
void TfrmHxUser::Prepare(const THxUser* logged, const THxUser* edited, const THxPasswordPolicy* policy)
{
    m_policy = policy;
    m_editing = edited != nullptr;
    bool privilegeEditable = true;
    if (edited) {
        m_user.Assign(*edited);
        // An administrator may not take their own rights away nor lock
        // themselves behind a forced change.
        privilegeEditable = !logged || edited->Login != logged->Login;
    }
    cbPrivilege->setEnabled(privilegeEditable);
    cxtxtLogin->setText(m_user.Login);
    cxtxtIdentifier->setText(m_user.Identifier);
    cxtxtEMail->setText(m_user.EMail);
    cbMustChangePwd->setChecked(m_user.MustChangePwd);
    // No existing password is shown; when editing, an empty field stands for no change.
    cxtxtPassword->clear();
    // A privilege that is not among the items gives index -1, nothing chosen, and OkClick then
    // returns without closing.
    cbPrivilege->setCurrentIndex(cbPrivilege->findData(static_cast<int>(m_user.Privilege)));
    cbMustChangePwd->setEnabled(cbPrivilege->isEnabled());
    // Called again because the title and the password hint depend on m_editing, set above.
    RefreshLanguage();
}

int TfrmHxUser::Execute(const THxUser* logged, const THxUser* edited, const THxPasswordPolicy* policy)
{
    Prepare(logged, edited, policy);
    return exec();
}

// Checks first and writes m_user last, so a refused OK leaves the copy as it was and the form
// open. The first check that fails is the one reported.
void TfrmHxUser::OkClick()
{
    if (cbPrivilege->currentIndex() < 0)
        return;
    if (cxtxtLogin->text().isEmpty()) {
        ErrorBoxLang(kEmptyLogin);
        return;
    }
    const QString password = cxtxtPassword->text();
    if (!m_editing && password.isEmpty()) {
        ErrorBoxLang(kEmptyPassword);
        return;
    }
    const int privilege = cbPrivilege->currentData().toInt();
    if (!password.isEmpty()) {
        QString rules;
        // Checked for the privilege now chosen in the form, not the one the user had. Without a
        // policy any non-empty password passes.
        if (m_policy && !m_policy->CheckPassword(password, privilege, rules)) {
            ErrorBox(rules);
            return;
        }
    }
    m_user.NewPassword = password;
    m_user.Login = cxtxtLogin->text();
    m_user.Identifier = cxtxtIdentifier->text();
    m_user.Privilege = static_cast<std::uint8_t>(privilege);
    m_user.EMail = cxtxtEMail->text();
    m_user.MustChangePwd = cbMustChangePwd->isChecked();
    done(1);
}

// ---- THxUserRightsGridView

void THxUserRightsGridView::CreateColumns(const THxUserModelsGroupsMapping& mapping)
{
    m_table->clear();
    m_table->setColumnCount(2 + mapping.Groups.Count());
    QStringList captions{LangText(kModelName), LangText(kProject)};
    for (int g = 0; g < mapping.Groups.Count(); ++g)
        captions << mapping.Groups.GetItem(g)->Name;
    m_table->setHorizontalHeaderLabels(captions);
}

// Needs the columns from CreateColumns; row m is model m. Names and projects lack the editable
// flag, and group cells can be ticked but not typed in. The table takes ownership of each item
// set.
void THxUserRightsGridView::FillRights(const THxUserModelsGroupsMapping& mapping)
{
    const QList<QImage>& images = ModelFilterImages();
    m_table->setRowCount(mapping.Models.Count());
    for (int m = 0; m < mapping.Models.Count(); ++m) {
        const THxModel* model = mapping.Models.GetItem(m);
        auto* name = new QTableWidgetItem(model->Name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Other types get no icon, which also keeps the index to the two images meant here.
        if (model->Type == 0 || model->Type == 1)
            name->setIcon(QPixmap::fromImage(images.at(model->Type)));
        m_table->setItem(m, 0, name);
        auto* project = new QTableWidgetItem(model->Project);
        project->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(m, 1, project);
        for (int g = 0; g < mapping.Groups.Count(); ++g) {
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            check->setCheckState(mapping.GetRight(m, g) ? Qt::Checked : Qt::Unchecked);
            m_table->setItem(m, 2 + g, check);
        }
    }
    m_table->resizeColumnsToContents();
}

// The way back from FillRights by the same row and column numbers, so rows and columns must not be
// reordered in between. A cell without an item leaves the mapping's right unchanged.
void THxUserRightsGridView::StoreRights(THxUserModelsGroupsMapping& mapping) const
{
    for (int m = 0; m < mapping.Models.Count() && m < m_table->rowCount(); ++m)
        for (int g = 0; g < mapping.Groups.Count() && 2 + g < m_table->columnCount(); ++g)
            if (const QTableWidgetItem* check = m_table->item(m, 2 + g))
                mapping.SetRight(m, g, check->checkState() == Qt::Checked);
}

// ---- TfrmHxUserRights

TfrmHxUserRights::TfrmHxUserRights(QWidget* owner) : QDialog(owner), m_grid(new QTableWidget(this))
{
    setMinimumSize(ScaleToScreenPPI(500), ScaleToScreenPPI(300));
    auto* layout = new QVBoxLayout(this);
    QTableWidget* table = m_grid.Table();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->verticalHeader()->hide();
    table->setTextElideMode(Qt::ElideRight);
    layout->addWidget(table, 1);
    layout->addWidget(OkCancelRow(this, btnOK, btnCancel));
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    RegisterLanguage(this);
    RefreshLanguage();
}

TfrmHxUserRights::~TfrmHxUserRights()
{
    UnregisterLanguage(this);
}

void TfrmHxUserRights::RefreshLanguage()
{
    // Null until Prepare has given a login; the title is left alone until then.
    if (!m_login.isNull())
        setWindowTitle(LangTextFmt(kRightsCaption, m_login));
    // The headings exist once CreateColumns has run, so the constructor's call finds none. Group
    // names are data and are not translated.
    if (QTableWidgetItem* name = m_grid.Table()->horizontalHeaderItem(0))
        name->setText(LangText(kModelName));
    if (QTableWidgetItem* project = m_grid.Table()->horizontalHeaderItem(1))
        project->setText(LangText(kProject));
    btnOK->setText(LangText(kOK));
    btnCancel->setText(LangText(kCancel));
}

void TfrmHxUserRights::Prepare(const THxUserModelsGroupsMapping& mapping, const QString& login)
{
    // Only the address is kept, so the caller's mapping must stay alive and unchanged while the
    // form is in use; the edits go to m_working.
    m_original = &mapping;
    m_login = login.isNull() ? QStringLiteral("") : login;
    m_working.Assign(mapping);
    m_grid.CreateColumns(m_working);
    m_grid.FillRights(m_working);
    RefreshLanguage();
    // As wide as the columns need, within the screen.
    QTableWidget* table = m_grid.Table();
    int columns = table->frameWidth() * 2 + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c)
        columns += table->columnWidth(c);
    // With a frame of 1, a scroll bar of 17 and five columns of 100, columns is 2 + 17 + 500 =
    // 519, and margins of 9 make 537. A form already wider keeps its width, up to 1728 on a screen
    // 1920 wide.
    int wanted = std::max(width(), columns + 2 * layout()->contentsMargins().left());
    if (const QScreen* shown = screen())
        wanted = std::min(wanted, shown->availableGeometry().width() * 9 / 10);
    resize(wanted, height());
}

int TfrmHxUserRights::Execute(const THxUserModelsGroupsMapping& mapping, const QString& login)
{
    Prepare(mapping, login);
    return exec();
}

void TfrmHxUserRights::OkClick()
{
    m_grid.StoreRights(m_working);
    // Needs StoreRights to have run first. Ticks put back to where they began count as no change
    // and give 2, as Cancel does, so the caller sends nothing.
    done(m_original && m_working.SameAs(*m_original) ? 2 : 1);
}
