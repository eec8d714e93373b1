#include "forms/mainwindow/FrmMain.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"
#include "common/text/XmlDateTime.h"
#include "forms/about/AboutForm.h"
#include "forms/connection/ForgotPasswordForm.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/connection/UserPasswordChangeForm.h"
#include "forms/instances/InstanceManagementForm.h"
#include "forms/preferences/PreferencesForm.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/syscommands/HxCommandClientRefresh.h"
#include "hxclient/syscommands/HxCommandLogout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <QMutex>
#include <QMutexLocker>
#include <QStatusBar>
#include <QTabBar>

namespace {

const QString kCaption = QStringLiteral("Hexwell HXClient");
const QString kActiveTabIndex = QStringLiteral("ActiveTabIndex");

const TLanguageStrings kTabCaptions[] = {
    {u"Modèles", u"Models"}, {u"Actions", u"Actions"}, {u"Campagnes", u"Campaigns"},
    {u"Historique", u"History"}, {u"Messages", u"Messages"}};
// The right that shows each tab to a user without privilege, in page order.
constexpr int kTabRights[] = {1, 0, 3, 2, 7};
const TLanguageStrings kFileMenu{u"&Fichier", u"&File"};
const TLanguageStrings kHelpMenu{u"&?", u"&?"};
const TLanguageStrings kConnect{u"Connexion à HXServer...", u"Connect to HXServer..."};
const TLanguageStrings kDisconnect{u"Déconnexion de HXServer", u"Disconnect from HXServer"};
const TLanguageStrings kChangePassword{u"Changez votre mot de passe...", u"Change your password..."};
const TLanguageStrings kForgotPassword{u"Mot de passe oublié...", u"Forgot password..."};
const TLanguageStrings kInstanceManagement{u"Gérer les alias...", u"Aliases management..."};
const TLanguageStrings kPreferences{u"Préférences...", u"Preferences..."};
const TLanguageStrings kClose{u"Quitter", u"Exit"};
const TLanguageStrings kAbout{u"A propos...", u"About..."};
const TLanguageStrings kConnectedTcp{u"Connecté à %s[%s:%d] en tant que %s", u"Connected to %s[%s:%d] as %s"};
const TLanguageStrings kConnectedHttp{u"Connecté à %s[%s] en tant que %s", u"Connected to %s[%s] as %s"};
const TLanguageStrings kConnectionClosed{u"Connexion à HXServer fermée.", u"Connection to HXServer closed."};

// The session switch of every main window runs under this one lock.
QMutex& MainWindowLock()
{
    static QMutex lock;
    return lock;
}

// The order in which the lists receive a new session.
constexpr int kSessionOrder[] = {TfrmMain::pgModels, TfrmMain::pgCampaigns, TfrmMain::pgHisto, TfrmMain::pgActions,
                                 TfrmMain::pgMessages};

} // namespace

TfrmMain::TfrmMain(const TListFactory& makeList, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(kCaption);
    m_pages = new QTabWidget(this);
    setCentralWidget(m_pages);
    for (int page = 0; page < kPageCount; ++page) {
        auto* sheet = new QWidget(m_pages);
        m_sheets[static_cast<size_t>(page)] = sheet;
        m_pages->addTab(sheet, QString());
        if (makeList)
            m_lists[static_cast<size_t>(page)] = makeList(page, sheet);
    }
    for (QLabel*& panel : m_panels) {
        panel = new QLabel(this);
        panel->setTextFormat(Qt::PlainText);
        statusBar()->addWidget(panel, 1);
    }
    CreateMenus();
    connect(m_pages, &QTabWidget::currentChanged, this,
        [this](int index) { RunGuarded(this, [&] { PageChanging(index); }); });
    if (TLanguageManager* manager = TLanguageManager::Instance())
        manager->RegisterComponent(this);
    RefreshLanguage();
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain()
{
    if (TLanguageManager* manager = TLanguageManager::Instance())
        manager->UnregisterComponent(this);
    // The thread ends before the session it copied goes.
    m_statusThread.reset();
    m_session.reset();
}

void TfrmMain::CreateMenus()
{
    const auto action = [this](auto handler) {
        auto* a = new QAction(this);
        GuardedConnect(a, &QAction::triggered, this, handler);
        return a;
    };
    acFicConnect = action([this] { Connect(); });
    acFicDisconnect = action([this] { Disconnect(); });
    acUserChangePassword = action([this] {
        if (m_session)
            RunPasswordChangeForm(this, *m_session, false);
    });
    acUserForgotPassword = action([this] { RunForgotPasswordForm(this); });
    acFicInstanceManagement = action([this] { ManageInstances(this, m_instanceName); });
    acFicPreferences = action([this] { EditPreferences(this); });
    acFicClose = action([this] { close(); });
    acHelpAbout = action([this] { ShowAboutBox(this); });

    m_fileMenu = menuBar()->addMenu(QString());
    m_fileMenu->addActions({acFicConnect, acFicDisconnect, acUserChangePassword, acUserForgotPassword});
    m_fileMenu->addSeparator();
    m_fileMenu->addActions({acFicInstanceManagement, acFicPreferences});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(acFicClose);
    m_helpMenu = menuBar()->addMenu(QString());
    m_helpMenu->addAction(acHelpAbout);
    UpdateActions();
}

void TfrmMain::UpdateActions()
{
    const bool connected = m_session != nullptr;
    acFicConnect->setEnabled(!connected);
    acFicDisconnect->setEnabled(connected);
    acUserChangePassword->setEnabled(connected);
    acUserForgotPassword->setEnabled(!connected);
}

void TfrmMain::Connect()
{
    if (m_session)
        return;
    if (std::unique_ptr<THxSession> session = ConnectToServer(this))
        SetSession(std::move(session));
}

void TfrmMain::ApplyRights()
{
    const THxUser* user = m_session ? m_session->User.get() : nullptr;
    const bool all = !user || user->IsPrivileged();
    // Hiding the active tab moves the tab bar to a neighbour; the first tab
    // shown is wanted instead.
    const int active = m_pages->currentIndex();
    for (int page = 0; page < kPageCount; ++page)
        m_pages->setTabVisible(page, all || user->Rights.GetBit(kTabRights[page]));
    if (m_pages->isTabVisible(active)) {
        m_pages->setCurrentIndex(active);
        return;
    }
    for (int page = 0; page < kPageCount; ++page)
        if (m_pages->isTabVisible(page)) {
            m_pages->setCurrentIndex(page);
            return;
        }
}

void TfrmMain::SetStatusPeriod(int steps, int stepMs)
{
    m_statusSteps = steps;
    m_statusStepMs = stepMs;
}

void TfrmMain::SetSession(std::unique_ptr<THxSession> session)
{
    struct TFinally {
        TfrmMain& Window;
        ~TFinally()
        {
            Window.RefreshLanguage();
            Window.m_switching = false;
        }
    } finally{*this};
    {
        QMutexLocker locker(&MainWindowLock());
        m_switching = true;
        if (m_statusThread) {
            m_statusThread->Stop();
            m_statusThread.reset();
        }
        m_session.reset();
        m_session = std::move(session);
        for (const int page : kSessionOrder)
            if (THxMainGridView* list = m_lists[static_cast<size_t>(page)])
                list->SetSession(m_session.get());
        if (m_session) {
            m_statusThread = std::make_unique<THXStatusThread>(this, *m_session);
            m_statusThread->SetPeriod(m_statusSteps, m_statusStepMs);
            m_statusThread->start();
            ShowSessionInStatus();
        } else {
            setWindowTitle(kCaption);
            SetStatusPanel(0, QString());
            SetStatusPanel(1, QString());
            m_instanceName.clear();
        }
        m_pages->setEnabled(m_session != nullptr);
        ApplyRights();
        m_shownPage = m_pages->currentIndex();
        UpdateActions();
        m_switching = false;
    }
    RefreshActiveGrid();
}

void TfrmMain::ShowSessionInStatus()
{
    const THxInstanceParams& params = m_session->Params;
    const QString login = m_session->User ? m_session->User->Login : QString();
    m_instanceName = params.Name;
    if (params.UseHTTP)
        SetStatusPanel(0, LangTextFmt(kConnectedHttp, params.Name, params.URL, login));
    else
        SetStatusPanel(0, LangTextFmt(kConnectedTcp, params.Name, params.Server, params.Port, login));
    QString tls;
    if (params.SecurityMode != 0) {
        const THxPeerInfo& peer = m_session->Peer;
        tls = QStringLiteral(" Cipher : ") + peer.CipherName + QLatin1Char(' ') + QString::number(peer.CipherBits) +
              QStringLiteral(" bits ") + QStringLiteral(" CN = ") + peer.CommonName;
    }
    SetStatusPanel(1, tls);
    setWindowTitle(Format(QStringLiteral("%s - [%s:%s]"), kCaption, params.Name, login));
}

THxMainGridView* TfrmMain::ActiveGridView() const
{
    int page = -1;
    if (!TabSheetToPage(m_pages->currentWidget(), page))
        return nullptr;
    return m_lists[static_cast<size_t>(page)];
}

void TfrmMain::RefreshActiveGrid()
{
    if (THxMainGridView* list = ActiveGridView())
        list->ExecuteRefresh();
}

void TfrmMain::DeleteInActiveGrid()
{
    if (THxMainGridView* list = ActiveGridView())
        list->ExecuteDelete();
}

bool TfrmMain::TabSheetToPage(const QWidget* sheet, int& page) const
{
    for (int p = 0; p < kPageCount; ++p)
        if (sheet && m_sheets[static_cast<size_t>(p)] == sheet) {
            page = p;
            return true;
        }
    return false;
}

void TfrmMain::SetStatusPanel(int index, const QString& text)
{
    if (index < 0 || index >= static_cast<int>(m_panels.size()))
        return;
    m_panels[static_cast<size_t>(index)]->setText(text);
}

QString TfrmMain::StatusPanelText(int index) const
{
    return m_panels.at(static_cast<size_t>(index))->text();
}

void TfrmMain::RestoreActiveTab()
{
    qint32 index = 0;
    if (TOmbModuleHXClient* module = ProgramModule())
        if (!module->ReadInteger(1, kActiveTabIndex, index) || index < 0 || index >= m_pages->count())
            index = 0;
    m_pages->setCurrentIndex(index);
}

void TfrmMain::StoreActiveTab()
{
    if (TOmbModuleHXClient* module = ProgramModule())
        module->WriteInteger(kActiveTabIndex, m_pages->currentIndex());
}

void TfrmMain::SaveLayouts()
{
    for (const int page : {pgActions, pgModels, pgCampaigns, pgHisto, pgMessages})
        if (THxMainGridView* list = m_lists[static_cast<size_t>(page)])
            list->SaveLayout();
}

void TfrmMain::PageChanging(int index)
{
    const int previous = m_shownPage;
    m_shownPage = index;
    int page = -1;
    if (m_switching || !TabSheetToPage(m_pages->widget(index), page))
        return;
    THxMainGridView* list = m_lists[static_cast<size_t>(page)];
    if (!list)
        return;
    if (!m_session) {
        list->ExecuteRefresh();
        return;
    }
    THxCommandClientRefresh refresh(static_cast<unsigned char>(page));
    refresh.Execute(m_session.get(), false);
    if (refresh.Succeeded()) {
        if (XMLDateTimeToDateTime(refresh.GetResponseText(), true) > list->LastLoadTime())
            list->ExecuteRefresh();
        return;
    }
    if (refresh.GetErrorCode() < 1000000)
        return; // the server answered: the list keeps its rows
    refresh.ShowError(m_pages);
    SetSession(nullptr);
    m_switching = true;
    m_pages->setCurrentIndex(previous);
    m_shownPage = previous;
    m_switching = false;
}

void TfrmMain::RefreshLanguage()
{
    for (int page = 0; page < kPageCount; ++page)
        m_pages->setTabText(page, LangText(kTabCaptions[page]));
    m_fileMenu->setTitle(LangText(kFileMenu));
    m_helpMenu->setTitle(LangText(kHelpMenu));
    const std::pair<QAction*, const TLanguageStrings*> captions[] = {
        {acFicConnect, &kConnect}, {acFicDisconnect, &kDisconnect}, {acUserChangePassword, &kChangePassword},
        {acUserForgotPassword, &kForgotPassword}, {acFicInstanceManagement, &kInstanceManagement},
        {acFicPreferences, &kPreferences}, {acFicClose, &kClose}, {acHelpAbout, &kAbout}};
    for (const auto& caption : captions)
        SetActionCaptionAndHint(caption.first, LangText(*caption.second));
    if (m_session)
        ShowSessionInStatus();
}

bool TfrmMain::event(QEvent* e)
{
    if (e->type() != TConnectionLostEvent::kType)
        return QMainWindow::event(e);
    // A thread replaced since it posted speaks of a session that is gone.
    const quint64 serial = static_cast<TConnectionLostEvent*>(e)->ThreadSerial;
    if (m_statusThread && m_statusThread->Serial() == serial)
        RunGuarded(this, [this] { ConnectionLost(); });
    return true;
}

void TfrmMain::Disconnect()
{
    if (m_session) {
        THxCommandLogout logout;
        logout.Execute(m_session.get(), false);
    }
    SetSession(nullptr);
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    RunGuarded(this, [this] {
        StoreActiveTab();
        if (TOmbModuleHXClient* module = ProgramModule()) {
            TWidgetPlacement placement(*this);
            module->SaveMainWindow(placement, true);
        }
    });
    RunGuarded(this, [this] { Disconnect(); });
    QMainWindow::closeEvent(e);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || QApplication::activeModalWidget())
        return QMainWindow::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (held != Qt::NoModifier || (key->key() != Qt::Key_Delete && key->key() != Qt::Key_F5))
        return QMainWindow::eventFilter(watched, e);
    const bool isDelete = key->key() == Qt::Key_Delete;
    RunGuarded(this, [this, isDelete] {
        if (isDelete)
            DeleteInActiveGrid();
        else
            RefreshActiveGrid();
    });
    return true;
}

void TfrmMain::ConnectionLost()
{
    MessageBoxPresenter()->Show(LangText(kConnectionClosed), kCaption, MB_OK | MB_ICONERROR);
    SetSession(nullptr);
}
