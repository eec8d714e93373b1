/*
 * Keeps the current screen cursor behind a replaceable service and lets code show a busy cursor
 * for a while. Until another service is set, a plain object just remembers the value. Busy
 * showings nest: each one saves the cursor it replaces, and each restore puts back the latest one
 * saved. TBusyCursorScope ties such a pair to a scope, and does so only on the GUI thread.
 */
#include "common/system/ScreenCursor.h"

#include "common/base/ServiceSlot.h"
#include "common/containers/ThreadSpares.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace {

class TKeptCursor : public IScreenCursorService {
public:
    TCursor Cursor() const override { return m_cursor; }
    void SetCursor(TCursor cursor) override { m_cursor = cursor; }

private:
    TCursor m_cursor = crDefault;
};

TServiceSlot<IScreenCursorService>& Slot()
{
    static TServiceSlot<IScreenCursorService> slot(std::make_shared<TKeptCursor>());
    return slot;
}

} // namespace

std::shared_ptr<IScreenCursorService> ScreenCursorService()
{
    return Slot().Get();
}

void SetScreenCursorService(std::shared_ptr<IScreenCursorService> service)
{
    // A fresh kept cursor rather than the fallback: a reset starts from the
    // default cursor, not from whatever the last one kept.
    Slot().Set(service ? std::move(service) : std::make_shared<TKeptCursor>());
}

TCursor ShowBusyCursor()
{
    // Held in a local so that the cursor is read from and set on the same service, even if the
    // slot is changed in between.
    const std::shared_ptr<IScreenCursorService> service = ScreenCursorService();
    const TCursor previous = service->Cursor();
    service->SetCursor(crBusy);
    return previous;
}

void RestoreCursor(TCursor cursor)
{
    ScreenCursorService()->SetCursor(cursor);
}

namespace {

class TScreenBusyCursor : public IBusyCursorService {
public:
    // Two nested showings over crDefault save crDefault, then crBusy; the first restore therefore
    // leaves the busy cursor on, and the second brings crDefault back.
    void ShowBusyCursor() override { Replaced().push_back(::ShowBusyCursor()); }
    void RestoreCursor() override
    {
        std::vector<TCursor>& replaced = Replaced();
        // A restore without a matching showing on this thread changes nothing.
        if (replaced.empty())
            return;
        ::RestoreCursor(replaced.back());
        replaced.pop_back();
    }

private:
    // Per thread, as the cursors it replaced are: showings on one thread
    // never put back another's.
    static std::vector<TCursor>& Replaced() { return ThreadOwn<std::vector<TCursor>, TScreenBusyCursor>(); }
};

} // namespace

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object no thread counts as the GUI thread, so scopes then do nothing.
    return app && QThread::currentThread() == app->thread();
}

std::shared_ptr<IBusyCursorService> ScreenBusyCursor()
{
    static const std::shared_ptr<IBusyCursorService> busyCursor = std::make_shared<TScreenBusyCursor>();
    return busyCursor;
}

TBusyCursorScope::TBusyCursorScope(bool show) : TBusyCursorScope(ScreenBusyCursor(), show)
{
}

TBusyCursorScope::TBusyCursorScope(std::shared_ptr<IBusyCursorService> service, bool show)
{
    if (!show || !service || !OnGuiThread())
        return;
    // Set only when the cursor is really shown, so the destructor restores exactly what was shown,
    // and through the same service.
    m_service = std::move(service);
    m_service->ShowBusyCursor();
}

TBusyCursorScope::~TBusyCursorScope()
{
    if (m_service)
        m_service->RestoreCursor();
}
