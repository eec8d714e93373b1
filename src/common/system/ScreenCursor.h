#pragma once
// The screen cursor of the whole application: one value, set by the GUI thread
// (the busy cursor while a command runs, then back to what it was). Core code
// sets it through this service; the GUI installs the one that changes the
// real cursor, and without it the value is only kept.

#include <memory>

using TCursor = int;

constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;
// The program's animated busy cursor.
constexpr TCursor crBusy = 30;

class IScreenCursorService {
public:
    virtual ~IScreenCursorService() = default;
    virtual TCursor Cursor() const = 0;
    virtual void SetCursor(TCursor cursor) = 0;
};

// The service in force (never null).
IScreenCursorService& ScreenCursorService();
// Null restores the one that only keeps the value.
void SetScreenCursorService(std::shared_ptr<IScreenCursorService> service);

// Sets the busy cursor and returns the cursor that was set.
TCursor ShowBusyCursor();
// Sets `cursor` back.
void RestoreCursor(TCursor cursor);

// Shows the busy cursor for the scope's life.
class TBusyCursorScope {
public:
    TBusyCursorScope() : m_previous(ShowBusyCursor()) {}
    ~TBusyCursorScope() { RestoreCursor(m_previous); }
    TBusyCursorScope(const TBusyCursorScope&) = delete;
    TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;

private:
    TCursor m_previous;
};
