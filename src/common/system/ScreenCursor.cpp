#include "common/system/ScreenCursor.h"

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

std::shared_ptr<IScreenCursorService>& Slot()
{
    static std::shared_ptr<IScreenCursorService> service = std::make_shared<TKeptCursor>();
    return service;
}

} // namespace

IScreenCursorService& ScreenCursorService()
{
    return *Slot();
}

void SetScreenCursorService(std::shared_ptr<IScreenCursorService> service)
{
    Slot() = service ? std::move(service) : std::make_shared<TKeptCursor>();
}

TCursor ShowBusyCursor()
{
    IScreenCursorService& service = ScreenCursorService();
    const TCursor previous = service.Cursor();
    service.SetCursor(crBusy);
    return previous;
}

void RestoreCursor(TCursor cursor)
{
    ScreenCursorService().SetCursor(cursor);
}

namespace {

class TScreenBusyCursor : public IBusyCursorService {
public:
    void ShowBusyCursor() override { Replaced().push_back(::ShowBusyCursor()); }
    void RestoreCursor() override
    {
        std::vector<TCursor>& replaced = Replaced();
        if (replaced.empty())
            return;
        ::RestoreCursor(replaced.back());
        replaced.pop_back();
    }

private:
    // Per thread, as the cursors it replaced are: showings on one thread
    // never put back another's.
    static std::vector<TCursor>& Replaced()
    {
        thread_local std::vector<TCursor> replaced;
        return replaced;
    }
};

} // namespace

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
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
    m_service = std::move(service);
    m_service->ShowBusyCursor();
}

TBusyCursorScope::~TBusyCursorScope()
{
    if (m_service)
        m_service->RestoreCursor();
}
