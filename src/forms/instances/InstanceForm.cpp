/*
 * Fills the profile dialog from an instance, keeps its fields enabled to suit the chosen
 * transport, and copies the input back on OK. Prepare must run first, because the checks and saves
 * use the list and instance pointers it stores. Enabling runs down a chain: rbtnHTTPClick sets the
 * security combo, cbSecurityModeChange the client certificate box, and cbUseClientCertificateClick
 * the certificate fields. On OK, btnOKClick checks the name and hands over to SaveHttp or SaveTcp,
 * which finish their checks before TargetInstance gives them the profile to write.
 */
#include "forms/instances/InstanceForm.h"

#include "common/crypto/CertificateViewService.h"
#include "common/crypto/CryptP12.h"
#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ExecutableFiles.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

const TLanguageStrings kServer{u"Serveur", u"Host"};
const TLanguageStrings kPort{u"Port", u"Port"};
const TLanguageStrings kName{u"Nom", u"Name"};
const TLanguageStrings kUseCertificate{u"Utiliser un certificat client", u"Use a client certificate"};
const TLanguageStrings kCertificate{u"Certificat", u"Certificate"};
const TLanguageStrings kPassword{u"Mot de passe", u"Password"};
const TLanguageStrings kViewCertificate{u"Afficher le certificat ...", u"Display certificate..."};
const TLanguageStrings kNotCheckCN{u"Autoriser un nom différent dans le certificat",
                                   u"Allow a different name in the certificate"};
const TLanguageStrings kAlias{u"Alias", u"Alias"};
const TLanguageStrings kNewAlias{u"Nouvel Alias", u"New alias"};
const TLanguageStrings kFileFilter{u"Fichier pkcs12 (*.p12 *.pfx);;Tous les fichiers (*)",
                                   u"pkcs12 file (*.p12 *.pfx);;All files (*)"};
const TLanguageStrings kEmptyName{u"Le nom ne peut pas être vide.", u"Empty name not allowed."};
// No English text: the French one shows in both languages.
const TLanguageStrings kNoUrl{u"Il faut une URL", u""};
const TLanguageStrings kNoHost{u"Il faut un nom de serveur.", u"Server name is missing"};
const TLanguageStrings kBadPort{u"Port invalide.", u"Invalid port number."};
// ErrorBoxLangFmt gets the value for the %s: the typed name here, the certificate path in
// kCertificateMissing.
const TLanguageStrings kNameInUse{u"Il y a déjà un alias nommée \"%s\"", u"There is already an alias named \"%s\""};
const TLanguageStrings kNoCertificate{u"Il faut un sélectionner un certificat.", u"You must select a certificate"};
const TLanguageStrings kCertificateMissing{u"Le certificat \"%s\" n'existe pas.", u"Certificate \"%s\" does not exist"};
const TLanguageStrings kNoPassword{u"Il faut un mot de passe.", u"Missing password."};

bool StartsWithScheme(const QString& url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Ports are 1 to 65535; leading zeros are allowed ("080" is 80).
bool ReadPort(const QString& text, qint32& port)
{
    bool ok = false;
    // toInt fails on an empty text or a number too large for an int; "0" and "70000" parse but
    // fall to the range test. On failure the caller's port keeps its value.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

TfrmHxInstance::TfrmHxInstance(QWidget* owner) : QDialog(owner)
{
    // Both hooks get working defaults here, so a caller can replace them after construction,
    // before Prepare asks about the libraries or the "..." button asks for a file.
    TlsLibrariesPresent = [] { return OpenSSLLibrariesPresent(); };
    ChooseCertificateFile = [this](const QString& folder, const QString& filter) {
        return ChooseFileToOpen(this, folder, filter);
    };
    pnl = new QWidget(this);
    lblName = PlainLabel(pnl);
    cxtxtName = new QLineEdit(pnl);
    rbtnHTTP = new QRadioButton(QStringLiteral("HTTP(S)"), pnl);
    rbtnTCPIP = new QRadioButton(QStringLiteral("TCP/IP"), pnl);
    bvl = new QFrame(pnl);
    bvl->setFrameShape(QFrame::HLine);
    bvl->setFrameShadow(QFrame::Sunken);
    Label1 = PlainLabel(pnl, QStringLiteral("URL"));
    cxtxtURL = new QLineEdit(pnl);
    lblServer = PlainLabel(pnl);
    cxtxtHost = new QLineEdit(pnl);
    lblPort = PlainLabel(pnl);
    cxmeditPort = new QLineEdit(pnl);
    // Nine digits at most, so typed input fits an int (999999999). The pattern still lets an empty
    // field, 0 or 70000 through; ReadPort refuses those on OK.
    cxmeditPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), cxmeditPort));
    lblSecMode = PlainLabel(pnl, QStringLiteral("Chiffrement"));
    cbSecurityMode = new QComboBox(pnl);
    cbUseClientCertificate = new QCheckBox(pnl);
    lblCertFilePath = PlainLabel(pnl);
    editCertFilePath = new QLineEdit(pnl);
    MakeButtonFilledField(editCertFilePath);
    btnChooseFile = new QToolButton(pnl);
    btnChooseFile->setText(QStringLiteral("..."));
    lblCertPassword = PlainLabel(pnl);
    editCertPassword = new QLineEdit(pnl);
    editCertPassword->setEchoMode(QLineEdit::Password);
    btnViewCert = new QPushButton(pnl);
    btnViewCert->hide();
    cbNotCheckCN = new QCheckBox(pnl);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // One connection covers both radio buttons: they share a parent and exclude each other, so
    // choosing TCP/IP unticks this one and fires its toggled signal too.
    GuardedConnect(rbtnHTTP, &QRadioButton::toggled, this, [this] { rbtnHTTPClick(); });
    GuardedConnect(cbSecurityMode, &QComboBox::currentIndexChanged, this, [this] { cbSecurityModeChange(); });
    GuardedConnect(cbUseClientCertificate, &QCheckBox::toggled, this, [this] { cbUseClientCertificateClick(); });
    GuardedConnect(cbNotCheckCN, &QCheckBox::toggled, this, [this] { cbUseClientCertificateClick(); });
    GuardedConnect(btnChooseFile, &QToolButton::clicked, this, [this] { ChooseFileClick(); });
    GuardedConnect(editCertPassword, &QLineEdit::textChanged, this, [this] { PasswordChange(); });
    GuardedConnect(btnViewCert, &QPushButton::clicked, this, [this] { CheckCertificate(true); });
    // Must stay last: adding the first item to the security combo changes its index from -1 to 0,
    // which already runs cbSecurityModeChange and so needs the widgets to exist.
    FormCreate();
}

void TfrmHxInstance::FormCreate()
{
    lblServer->setText(LangText(kServer));
    lblPort->setText(LangText(kPort));
    lblName->setText(LangText(kName));
    cbUseClientCertificate->setText(LangText(kUseCertificate));
    lblCertFilePath->setText(LangText(kCertificate));
    lblCertPassword->setText(LangText(kPassword));
    btnViewCert->setText(LangText(kViewCertificate));
    cbNotCheckCN->setText(LangText(kNotCheckCN));
    // The mode is stored as item data, which Prepare and SaveTcp use to translate between mode and
    // position. smNone has to come first, because cbSecurityModeChange takes index 0 for no
    // encryption.
    for (int mode : {smNone, smTLS})
        cbSecurityMode->addItem(GetSecurityModeText(mode), mode);

    // Direct setGeometry and resize calls need s() around their numbers, while row passes its
    // numbers on unscaled.
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    const int field = s(110);
    // A label 104 pixels wide, its field 6 further right.
    const auto row = [](QWidget* label, QWidget* edit, int top, int width) {
        LayOutFieldRows({{label, edit}}, top, {.LabelWidth = 104, .FieldWidth = width, .LabelHeight = 21});
    };
    row(lblName, cxtxtName, 0, 300);
    rbtnHTTP->setGeometry(field, s(30), s(120), s(21));
    rbtnTCPIP->setGeometry(field + s(130), s(30), s(120), s(21));
    bvl->setGeometry(0, s(56), s(410), s(2));
    row(Label1, cxtxtURL, 64, 300);
    row(lblServer, cxtxtHost, 94, 300);
    row(lblPort, cxmeditPort, 124, 80);
    row(lblSecMode, cbSecurityMode, 154, 120);
    cbUseClientCertificate->setGeometry(field, s(184), s(300), s(21));
    row(lblCertFilePath, editCertFilePath, 210, 272);
    // Starts 4 past the 272 wide path field and ends at 276 + 24 = 300, level with the full-width
    // fields. The password row ends there too: 146 + 154 = 300.
    btnChooseFile->setGeometry(field + s(276), s(210), s(24), s(23));
    row(lblCertPassword, editCertPassword, 240, 140);
    btnViewCert->setGeometry(field + s(146), s(239), s(154), s(25));
    cbNotCheckCN->setGeometry(field, s(270), s(300), s(21));
    pnl->resize(s(410), s(291));
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
}

void TfrmHxInstance::Prepare(THxInstanceList& list, THxInstance* instance)
{
    // Kept as plain pointers and used again on OK, so the list and the instance must outlive the
    // dialog's run.
    m_list = &list;
    m_instance = instance;
    m_tlsPresent = true;
    cbSecurityMode->setCurrentIndex(0);
    if (instance) {
        THxInstanceParams& params = instance->Params;
        cxtxtName->setText(params.Name);
        cxtxtHost->setText(params.Server);
        cxmeditPort->setText(QString::number(params.Port));
        setWindowTitle(LangText(kAlias) + u'"' + params.Name + u'"');
        m_tlsPresent = TlsLibrariesPresent();
        cbSecurityMode->setEnabled(m_tlsPresent);
        if (!m_tlsPresent)
            params.SecurityMode = smNone;
        cbSecurityMode->setCurrentIndex(cbSecurityMode->findData(static_cast<int>(params.SecurityMode)));
        // Enabled before it is ticked, since the next line reads that state: with mode smNone the
        // box shows clear even if the profile has UseClientCertificate set.
        cbUseClientCertificate->setEnabled(cbSecurityMode->isEnabled() && params.SecurityMode != smNone);
        cbUseClientCertificate->setChecked(cbUseClientCertificate->isEnabled() && params.UseClientCertificate);
        editCertFilePath->setText(params.CertificateFilePath);
        editCertPassword->setText(params.CertificatePassword);
        cbNotCheckCN->setChecked(!params.CheckCN);
        // Set here as well because PasswordChange, fired by filling the password, does nothing
        // while the button is hidden. Path and password must both be filled in by now.
        btnViewCert->setEnabled(CheckCertificate(false));
        (params.UseHTTP ? rbtnHTTP : rbtnTCPIP)->setChecked(true);
        cxtxtURL->setText(params.URL);
    } else {
        rbtnHTTP->setChecked(true);
        setWindowTitle(LangText(kNewAlias));
    }
    // Called by hand because setChecked emits toggled only on a change, so preparing a form whose
    // button is already ticked would leave the enabled states stale.
    rbtnHTTPClick();
    cxtxtName->setFocus();
}

int TfrmHxInstance::Execute(THxInstanceList& list, THxInstance* instance)
{
    Prepare(list, instance);
    return exec();
}

void TfrmHxInstance::rbtnHTTPClick()
{
    const bool http = rbtnHTTP->isChecked();
    cxtxtURL->setEnabled(http);
    cxtxtHost->setEnabled(!http);
    cxmeditPort->setEnabled(!http);
    // Without the TLS libraries an edited profile stays without TLS.
    cbSecurityMode->setEnabled(!http && m_tlsPresent);
    // Enabling or disabling the combo emits no index change, so the rest of the chain has to be
    // run from here.
    cbSecurityModeChange();
}

void TfrmHxInstance::cbSecurityModeChange()
{
    cbUseClientCertificate->setEnabled(cbSecurityMode->isEnabled() && cbSecurityMode->currentIndex() > 0);
    cbNotCheckCN->setEnabled(cbUseClientCertificate->isEnabled());
    cbUseClientCertificateClick();
}

void TfrmHxInstance::cbUseClientCertificateClick()
{
    // The box keeps its tick while disabled, so the tick alone does not count. Switching to
    // HTTP(S) and back to TCP/IP thus brings the certificate fields back as they were.
    const bool on = cbUseClientCertificate->isChecked() && cbUseClientCertificate->isEnabled();
    editCertFilePath->setEnabled(on);
    btnChooseFile->setEnabled(on);
    editCertPassword->setEnabled(on);
    btnViewCert->setVisible(on);
}

void TfrmHxInstance::ChooseFileClick()
{
    const QString current = editCertFilePath->text();
    // With no path yet the chooser gets an empty folder; otherwise it gets the current file's
    // folder, "/certs" for "/certs/a.p12".
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString file = ChooseCertificateFile(folder, LangText(kFileFilter));
    if (file.isEmpty())
        return;
    editCertFilePath->setText(file);
    btnViewCert->setEnabled(CheckCertificate(false));
    editCertPassword->setFocus();
}

void TfrmHxInstance::PasswordChange()
{
    // isVisibleTo asks whether the button would show once the form does, so this also works while
    // Prepare fills a form that is not on screen yet.
    if (!btnViewCert->isVisibleTo(this))
        return;
    btnViewCert->setEnabled(!editCertFilePath->text().isEmpty() && !editCertPassword->text().isEmpty()
                            && CheckCertificate(false));
}

// Runs on each password edit while the button is shown, so failures return false without a
// message. The cheap tests come first and spare opening the file when path or password is empty or
// the file is gone.
bool TfrmHxInstance::CheckCertificate(bool show)
{
    const QString path = editCertFilePath->text();
    const QString password = editCertPassword->text();
    if (path.isEmpty() || password.isEmpty() || !QFileInfo::exists(path))
        return false;
    TCryptP12 p12;
    if (!p12.Open(path, password))
        return false;
    if (show) {
        // Without a registered viewer nothing is shown, yet the result stays true: it tells
        // whether the file opened.
        if (const auto viewer = GetCertificateViewService())
            viewer->ShowCertificate(this, *p12.Certificate());
    }
    return true;
}

// Adds a new profile to the list on first use and returns the same one afterwards. Call it only
// once validation has passed, or a refused OK would leave an empty profile in the list.
THxInstance& TfrmHxInstance::TargetInstance()
{
    if (!m_instance)
        m_instance = m_list->AddNew(std::make_unique<THxInstance>());
    return *m_instance;
}

// Profiles are found again by name (last instance used, logins to rewrite after
// a password change), so no transport may let two of them share one.
bool TfrmHxInstance::NameIsFree(const QString& name) const
{
    // A profile keeping its own name skips the lookup, which would find the profile itself. A new
    // one has no instance yet, so its name is looked up in any case.
    const bool unchanged = m_instance && m_instance->Params.Name == name;
    if (!unchanged && m_list->FindByName(name)) {
        ErrorBoxLangFmt(kNameInUse, name);
        return false;
    }
    return true;
}

bool TfrmHxInstance::SaveHttp()
{
    QString url = cxtxtURL->text();
    if (url.isEmpty()) {
        ErrorBoxLang(kNoUrl);
        return false;
    }
    if (!NameIsFree(cxtxtName->text()))
        return false;
    if (!StartsWithScheme(url))
        url.prepend(QStringLiteral("http://"));
    // Only the name, address and transport flag are written; the host, port and TLS settings of an
    // edited profile stay for a later switch to TCP/IP.
    THxInstanceParams& params = TargetInstance().Params;
    params.Name = cxtxtName->text();
    params.URL = url;
    params.UseHTTP = true;
    return true;
}

bool TfrmHxInstance::SaveTcp()
{
    if (cxtxtHost->text().isEmpty()) {
        ErrorBoxLang(kNoHost);
        return false;
    }
    qint32 port = 0;
    if (!ReadPort(cxmeditPort->text(), port)) {
        ErrorBoxLang(kBadPort);
        return false;
    }
    const int item = cbSecurityMode->currentIndex();
    // No selection (-1) is saved as smNone; otherwise the mode comes from the item's data, not its
    // position.
    const auto mode = static_cast<unsigned char>(item < 0 ? smNone : cbSecurityMode->itemData(item).toInt());
    const QString name = cxtxtName->text();
    if (!NameIsFree(name))
        return false;
    // A ticked but disabled box counts as off, so with encryption set to none the certificate
    // checks below are skipped.
    const bool useCertificate = cbUseClientCertificate->isEnabled() && cbUseClientCertificate->isChecked();
    if (useCertificate) {
        const QString path = editCertFilePath->text();
        if (path.isEmpty()) {
            ErrorBoxLang(kNoCertificate);
            return false;
        }
        if (!QFileInfo::exists(path)) {
            ErrorBoxLangFmt(kCertificateMissing, path);
            return false;
        }
        if (editCertPassword->text().isEmpty()) {
            ErrorBoxLang(kNoPassword);
            return false;
        }
    }
    THxInstanceParams& params = TargetInstance().Params;
    params.Name = name;
    params.Server = cxtxtHost->text();
    params.Port = port;
    params.SecurityMode = mode;
    params.CheckCN = !cbNotCheckCN->isChecked();
    params.UseClientCertificate = useCertificate;
    // Path and password are stored even when the certificate is not used, so ticking the box again
    // later finds them filled in.
    params.CertificateFilePath = editCertFilePath->text();
    params.CertificatePassword = editCertPassword->text();
    params.UseHTTP = false;
    return true;
}

void TfrmHxInstance::btnOKClick()
{
    if (cxtxtName->text().isEmpty()) {
        ErrorBoxLang(kEmptyName);
        return;
    }
    // The name test above serves both transports; the chosen save method does the rest, and only
    // its true result closes the dialog as accepted.
    if (rbtnHTTP->isChecked() ? SaveHttp() : SaveTcp())
        accept();
}
