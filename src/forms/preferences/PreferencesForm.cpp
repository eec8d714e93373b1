/*
 * Fills a two-tab settings dialog from the program module's stored keys and writes the values back
 * when OK passes its checks. EditPreferences builds the form on the stack; the constructor creates
 * and wires the controls, and Execute calls Prepare to load the values before the modal loop
 * starts. The module holds times in milliseconds while the spin boxes show seconds, so both
 * directions go through kMsecsPerSecond. The radio buttons decide whether host and port can be
 * typed in, and whether they are checked and stored. Without a program module nothing is loaded
 * and OK leaves the dialog open.
 */
#include "forms/preferences/PreferencesForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Bounds of the four spin boxes. QSpinBox clamps a value outside them, so a stored 2000 ms shows
// as 5 and the next OK stores 5000.
constexpr int kMinTimeoutSeconds = 5;
constexpr int kMaxTimeoutSeconds = 600;
constexpr int kMsecsPerSecond = 1000;
// Values of the stored ProxyMode key; renumbering them would change the meaning of settings
// already saved.
enum : int { pmNone = 0, pmSystem = 1, pmCustom = 2 };

const TLanguageStrings kCaption{u"Préférences", u"Preferences"};
const TLanguageStrings kTimeouts{u"Timeouts (sec.)", u"Timeouts (sec.)"};
const TLanguageStrings kConnect{u"Connexion", u"Connection"};
const TLanguageStrings kRead{u"Lecture", u"Read"};
const TLanguageStrings kHttp{u"HTTP", u"HTTP"};
const TLanguageStrings kProxy{u"Proxy", u"Proxy"};
const TLanguageStrings kNoProxy{u"Pas de proxy", u"No proxy"};
const TLanguageStrings kSystemProxy{u"Utiliser les paramètres proxy du système", u"Use system proxy settings"};
const TLanguageStrings kCustomProxy{u"Personnalisé", u"Custom"};
const TLanguageStrings kHost{u"Serveur", u"Host"};
const TLanguageStrings kPort{u"Port", u"Port"};
const TLanguageStrings kBadPort{u"Port \"%s\" invalide", u"Invalid port: \"%s\""};
const TLanguageStrings kEmptyHost{u"Le nom du serveur ne peut pas être vide.", u"The server name can not be empty."};

QSpinBox* TimeoutSpin(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(kMinTimeoutSeconds, kMaxTimeoutSeconds);
    return spin;
}

// An empty port is allowed; any other must be 1 to 65535.
bool ValidProxyPort(const QString& text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    // Text that is no number, or overflows an int, leaves ok false; "70000" converts but fails on
    // the range.
    const int port = text.toInt(&ok);
    return ok && port > 0 && port <= 65535;
}

// Whole seconds of a stored millisecond value. The division drops the remainder, so 7900 gives 7;
// a value that does not convert counts as 0, which the spin box then raises to its minimum.
int Seconds(TOmbModule& module, const char* name)
{
    return module.GetKeyValue(QLatin1String(name)).toInt() / kMsecsPerSecond;
}

} // namespace

TfrmHxPreferences::TfrmHxPreferences(QWidget* owner) : QDialog(owner)
{
    pnl = new QWidget(this);
    pc = new QTabWidget(pnl);
    tsTCP = new QWidget;
    tsHTTP = new QWidget;
    pc->addTab(tsTCP, QStringLiteral("TCP"));
    // The title is empty until FormCreate sets it through index 1, so this tab has to be added
    // second.
    pc->addTab(tsHTTP, QString());
    lblTimeouts = PlainLabel(tsTCP);
    lblConnectTO = PlainLabel(tsTCP);
    cxSpinConnectTO = TimeoutSpin(tsTCP);
    lblReadTO = PlainLabel(tsTCP);
    cxSpinReadTO = TimeoutSpin(tsTCP);
    lblProxy = PlainLabel(tsHTTP);
    rbtnNoProxy = new QRadioButton(tsHTTP);
    rbtnIEProxy = new QRadioButton(tsHTTP);
    rbtnManualProxy = new QRadioButton(tsHTTP);
    lblProxyHost = PlainLabel(tsHTTP);
    editHost = new QLineEdit(tsHTTP);
    lblProxyPort = PlainLabel(tsHTTP);
    editPort = new QLineEdit(tsHTTP);
    Label1 = PlainLabel(tsHTTP);
    Label2 = PlainLabel(tsHTTP);
    Label3 = PlainLabel(tsHTTP);
    cxSpinConnectHTTPTO = TimeoutSpin(tsHTTP);
    cxSpinReadHTTPTO = TimeoutSpin(tsHTTP);
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // One change of choice toggles two buttons, the one left and the one taken, so the handler
    // runs twice. It reads nothing but the manual button's state, so the repeat changes nothing
    // more.
    for (QRadioButton* button : {rbtnNoProxy, rbtnIEProxy, rbtnManualProxy})
        GuardedConnect(button, &QRadioButton::toggled, this, [this] { rbtnNoProxyClick(); });
    // The host edit is left out, since a server name needs letters.
    for (QWidget* edit : {static_cast<QWidget*>(cxSpinConnectTO), static_cast<QWidget*>(cxSpinReadTO),
                          static_cast<QWidget*>(cxSpinConnectHTTPTO), static_cast<QWidget*>(cxSpinReadHTTPTO),
                          static_cast<QWidget*>(editPort)})
        DigitsOnly(edit);
    // Comes last because it sets texts and positions on every control created above.
    FormCreate();
}

void TfrmHxPreferences::DigitsOnly(QWidget* edit)
{
    // A spin box receives its keys through its line edit.
    if (auto* spin = qobject_cast<QSpinBox*>(edit))
        edit = spin->findChild<QLineEdit*>();
    edit->installEventFilter(this);
}

// Only the digits and backspace among the keys that type a character; the
// keys that move or edit without typing are left alone.
bool TfrmHxPreferences::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Returning false passes the key on to the edit; arrows and function keys carry no text.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = text.at(0);
    // Ctrl with a letter can arrive as a control character too, Ctrl+V as 0x16. Pasting therefore
    // gets past this filter and may bring in other characters, which is why btnOkClick still
    // checks the port.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return false; // Enter, Esc, Tab: the dialog's own keys
    // True swallows the key. A key that yields several characters at once is refused as well.
    return !(text.size() == 1 && c >= u'0' && c <= u'9');
}

void TfrmHxPreferences::FormCreate()
{
    setWindowTitle(LangText(kCaption));
    for (QLabel* label : {lblTimeouts, Label1})
        label->setText(LangText(kTimeouts));
    for (QLabel* label : {lblConnectTO, Label2})
        label->setText(LangText(kConnect));
    for (QLabel* label : {lblReadTO, Label3})
        label->setText(LangText(kRead));
    pc->setTabText(1, LangText(kHttp));
    lblProxy->setText(LangText(kProxy));
    rbtnNoProxy->setText(LangText(kNoProxy));
    rbtnIEProxy->setText(LangText(kSystemProxy));
    rbtnManualProxy->setText(LangText(kCustomProxy));
    lblProxyHost->setText(LangText(kHost));
    lblProxyPort->setText(LangText(kPort));

    // Positions and sizes below are design units, scaled to the screen's resolution one by one.
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    lblTimeouts->setGeometry(s(8), s(8), s(200), s(21));
    lblConnectTO->setGeometry(s(24), s(36), s(100), s(21));
    cxSpinConnectTO->setGeometry(s(130), s(34), s(70), s(23));
    lblReadTO->setGeometry(s(24), s(64), s(100), s(21));
    cxSpinReadTO->setGeometry(s(130), s(62), s(70), s(23));

    lblProxy->setGeometry(s(8), s(8), s(200), s(21));
    rbtnNoProxy->setGeometry(s(24), s(30), s(330), s(21));
    rbtnIEProxy->setGeometry(s(24), s(52), s(330), s(21));
    rbtnManualProxy->setGeometry(s(24), s(74), s(330), s(21));
    lblProxyHost->setGeometry(s(42), s(100), s(60), s(21));
    editHost->setGeometry(s(104), s(98), s(250), s(23));
    lblProxyPort->setGeometry(s(42), s(128), s(60), s(21));
    editPort->setGeometry(s(104), s(126), s(70), s(23));
    Label1->setGeometry(s(8), s(160), s(200), s(21));
    Label2->setGeometry(s(24), s(186), s(100), s(21));
    cxSpinConnectHTTPTO->setGeometry(s(130), s(184), s(70), s(23));
    Label3->setGeometry(s(24), s(214), s(100), s(21));
    cxSpinReadHTTPTO->setGeometry(s(130), s(212), s(70), s(23));
    pc->setGeometry(0, 0, s(376), s(276));
    // The tab widget fills the panel, and the buttons are then laid out against the panel, so its
    // size must be set first.
    pnl->resize(pc->size());
    btnOk->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
}

// Runs before each modal show, so edits dropped with Cancel do not come back if the form is
// executed again.
void TfrmHxPreferences::Prepare()
{
    pc->setCurrentWidget(tsTCP);
    TOmbModuleHXClient* module = ProgramModule();
    if (!module)
        return;
    const int mode = module->GetKeyValue(QStringLiteral("ProxyMode")).toInt();
    // Checking one button unchecks the others, as they share a parent. A mode outside 0 to 2
    // leaves the buttons as they were.
    if (mode == pmNone)
        rbtnNoProxy->setChecked(true);
    else if (mode == pmSystem)
        rbtnIEProxy->setChecked(true);
    else if (mode == pmCustom)
        rbtnManualProxy->setChecked(true);
    // Called directly because toggled is not emitted when the right button was checked already,
    // and the edits would keep the state they were created with.
    rbtnNoProxyClick();
    editHost->clear();
    editPort->clear();
    // A stored host and port are shown for the custom mode alone; in the other modes the edits
    // start empty.
    if (rbtnManualProxy->isChecked()) {
        editHost->setText(module->GetKeyValue(QStringLiteral("ProxyServer")).toString());
        editPort->setText(module->GetKeyValue(QStringLiteral("ProxyPort")).toString());
    }
    cxSpinConnectTO->setValue(Seconds(*module, "ConnectTimeout"));
    cxSpinReadTO->setValue(Seconds(*module, "ReadTimeout"));
    cxSpinConnectHTTPTO->setValue(Seconds(*module, "HTTPConnectTimeout"));
    cxSpinReadHTTPTO->setValue(Seconds(*module, "HTTPReadTimeout"));
}

bool TfrmHxPreferences::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

void TfrmHxPreferences::rbtnNoProxyClick()
{
    const bool custom = rbtnManualProxy->isChecked();
    for (QLineEdit* edit : {editHost, editPort}) {
        edit->setEnabled(custom);
        // The window colour when it can be typed in, the button face otherwise.
        QPalette colours = edit->palette();
        // The colour is taken from the dialog's palette, not from the edit's own, whose Base
        // colour an earlier call may have replaced.
        colours.setColor(QPalette::Base, palette().color(custom ? QPalette::Base : QPalette::Button));
        edit->setPalette(colours);
    }
}

// Checks first, stores second: a refused port or host returns before the first SetKeyValue, so the
// settings stay untouched and the dialog stays open for a correction.
void TfrmHxPreferences::btnOkClick()
{
    TOmbModuleHXClient* module = ProgramModule();
    if (!module)
        return;
    // Custom stands unless one of the other two buttons is checked.
    int mode = pmCustom;
    if (rbtnNoProxy->isChecked()) {
        mode = pmNone;
    } else if (rbtnIEProxy->isChecked()) {
        mode = pmSystem;
    } else {
        const QString port = editPort->text();
        if (!ValidProxyPort(port)) {
            ErrorBoxLangFmt(kBadPort, port);
            return;
        }
        const QString host = editHost->text().trimmed();
        if (host.isEmpty()) {
            ErrorBoxLang(kEmptyHost);
            return;
        }
        // Stored in this branch alone, so choosing another mode keeps the last custom host and
        // port in the settings.
        module->SetKeyValue(QStringLiteral("ProxyServer"), host);
        module->SetKeyValue(QStringLiteral("ProxyPort"), port);
    }
    module->SetKeyValue(QStringLiteral("ProxyMode"), mode);
    // Back to milliseconds: 30 in the spin box is stored as 30000.
    module->SetKeyValue(QStringLiteral("ConnectTimeout"), cxSpinConnectTO->value() * kMsecsPerSecond);
    module->SetKeyValue(QStringLiteral("ReadTimeout"), cxSpinReadTO->value() * kMsecsPerSecond);
    module->SetKeyValue(QStringLiteral("HTTPConnectTimeout"), cxSpinConnectHTTPTO->value() * kMsecsPerSecond);
    module->SetKeyValue(QStringLiteral("HTTPReadTimeout"), cxSpinReadHTTPTO->value() * kMsecsPerSecond);
    // As stored: the start-up's floor of the built-in values does not apply.
    TOmbConnectTimeouts timeouts;
    timeouts.Connect = module->GetKeyValue(QStringLiteral("ConnectTimeout")).toInt();
    timeouts.Read = module->GetKeyValue(QStringLiteral("ReadTimeout")).toInt();
    timeouts.HTTPConnect = module->GetKeyValue(QStringLiteral("HTTPConnectTimeout")).toInt();
    timeouts.HTTPRead = module->GetKeyValue(QStringLiteral("HTTPReadTimeout")).toInt();
    module->SetTimeouts(timeouts);
    accept();
}

bool EditPreferences(QWidget* owner)
{
    TfrmHxPreferences form(owner);
    return form.Execute();
}
