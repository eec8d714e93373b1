#include "program/PlainMainWindow.h"

#include "common/base/HxException.h"
#include "common/gui/SplashWindow.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/LogWriter.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace {

// No exception may leave an event handler into the event loop.
template <typename F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        ProgramLog(llError, e.Message());
    } catch (const std::exception& e) {
        ProgramLog(llError, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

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
    Guarded([&language] {
        if (TOmbModuleHXClient* module = ProgramModule()) {
            bool ok = false;
            const int stored = module->GetKeyValue(QStringLiteral("IHMLanguage")).toInt(&ok);
            if (ok && stored >= 0 && stored <= 255)
                language = static_cast<unsigned char>(stored);
        }
    });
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
    Guarded([this] { FirstShow(); });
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
    Guarded([this] { StoreState(); });
    QMainWindow::closeEvent(event);
}
