#include "qst/core/interaction/QstDesktop.h"

#include "common/base/ServiceSlot.h"

#include <QUrl>

namespace {

class TNoDesktop final : public IQstDesktop {
public:
    bool OpenAddress(const QUrl&) override { return false; }
    TShellOpenResult OpenDocument(const QString&) override { return {kShellNoAssociation, QString()}; }
    QString ChooseFileToOpen(const QString&) override { return {}; }
    QString ChooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    void NotifyMainWindow(int, int) override {}
};

TServiceSlot<IQstDesktop>& Slot()
{
    // Built on first use, so a call made while other files' statics are still being set up finds
    // the slot ready.
    static TServiceSlot<IQstDesktop> slot(std::make_shared<TNoDesktop>());
    return slot;
}

// Each request holds the desktop in force for its own length, so that one
// replaced meanwhile (the window closing) is not pulled out from under it.
class TDesktopRelay final : public IQstDesktop {
public:
    bool OpenAddress(const QUrl& url) override { return Slot().Get()->OpenAddress(url); }
    TShellOpenResult OpenDocument(const QString& path) override { return Slot().Get()->OpenDocument(path); }
    QString ChooseFileToOpen(const QString& filter) override { return Slot().Get()->ChooseFileToOpen(filter); }
    QString ChooseFileToSave(const QString& proposed, const QString& filter, const QString& suffix) override
    {
        return Slot().Get()->ChooseFileToSave(proposed, filter, suffix);
    }
    void NotifyMainWindow(int message, int flag) override { Slot().Get()->NotifyMainWindow(message, flag); }
};

} // namespace

void SetQstDesktop(std::shared_ptr<IQstDesktop> desktop) { Slot().Set(std::move(desktop)); }

IQstDesktop& QstDesktop()
{
    static TDesktopRelay relay;
    return relay;
}
