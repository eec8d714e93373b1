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
std::shared_ptr<IScreenCursorService> ScreenCursorService();
// Null restores the one that only keeps the value.
void SetScreenCursorService(std::shared_ptr<IScreenCursorService> service);

// Sets the busy cursor and returns the cursor that was set.
TCursor ShowBusyCursor();
// Sets `cursor` back.
void RestoreCursor(TCursor cursor);

// True on the thread of the application object (the GUI thread); false
// before it exists.
bool OnGuiThread();

// Shows and puts back the busy cursor for a busy-cursor scope. The screen
// cursor's own one (ScreenBusyCursor) remembers what each showing replaced;
// a subsystem whose tests replace its services passes those instead.
class IBusyCursorService {
public:
    virtual ~IBusyCursorService() = default;
    virtual void ShowBusyCursor() = 0;
    // Puts back the cursor the matching ShowBusyCursor replaced.
    virtual void RestoreCursor() = 0;
};

// The busy cursor of the screen cursor service; showings nest.
std::shared_ptr<IBusyCursorService> ScreenBusyCursor();

// The busy cursor for the scope's life. The cursor is one setting of the whole
// application, so only the GUI thread changes it: on another thread, before
// the application object exists or when `show` is false the scope leaves it
// alone.
class TBusyCursorScope {
public:
    explicit TBusyCursorScope(bool show = true);
    explicit TBusyCursorScope(std::shared_ptr<IBusyCursorService> service, bool show = true);
    ~TBusyCursorScope();
    TBusyCursorScope(const TBusyCursorScope&) = delete;
    TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;

private:
    // Null when the scope changed nothing.
    std::shared_ptr<IBusyCursorService> m_service;
};
