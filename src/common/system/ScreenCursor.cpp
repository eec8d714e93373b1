#include "common/system/ScreenCursor.h"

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
