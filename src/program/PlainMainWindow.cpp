#include "program/PlainMainWindow.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/gui/SplashWindow.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QCloseEvent>
#include <QShowEvent>

TPlainMainWindow::TPlainMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Hexwell HXClient"));
    resize(1024, 700);
    ApplyStoredLanguage();
}

// The interface language stored in "IHMLanguage"; French when it cannot be read.
void TPlainMainWindow::ApplyStoredLanguage()
{
    TLanguageManager* languages = TLanguageManager::Instance();
    if (!languages)
        return;
    unsigned char language = lgFrench;
    // A language that cannot be read is not worth a dialog before the window
    // even shows: French stays, and the log says why.
    try {
        if (TOmbModuleHXClient* module = ProgramModule()) {
            bool ok = false;
            const int stored = module->GetKeyValue(QStringLiteral("IHMLanguage")).toInt(&ok);
            if (ok && stored >= 0 && stored <= 255)
                language = static_cast<unsigned char>(stored);
        }
    } catch (...) {
        LogGuiException(std::current_exception());
    }
    languages->SetLanguage(language);
}

void TPlainMainWindow::FirstShow()
{
    if (TOmbModuleHXClient* module = ProgramModule()) {
        TWidgetPlacement placement(*this);
        module->RestoreMainWindow(placement, true);
        const int stored = module->GetKeyValue(QStringLiteral("ActiveTabIndex")).toInt();
        m_activeTabIndex = (stored < 0 || stored >= kTabCount) ? 0 : stored;
    }
}

void TPlainMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(this, [this] { FirstShow(); });
    TSplashWindow::FreeInstance();
}

void TPlainMainWindow::StoreState()
{
    TOmbModuleHXClient* module = ProgramModule();
    if (!module)
        return;
    module->SetKeyValue(QStringLiteral("ActiveTabIndex"), m_activeTabIndex);
    TWidgetPlacement placement(*this);
    module->SaveMainWindow(placement, true);
}

void TPlainMainWindow::closeEvent(QCloseEvent* event)
{
    RunGuarded(this, [this] { StoreState(); });
    QMainWindow::closeEvent(event);
}
