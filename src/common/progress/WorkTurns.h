#pragma once
// The turns a long operation on the GUI thread gives its progress window from
// deep inside its work (a part being read, a formula being calculated), with
// no link from that code to the window: the window's owner installs a turn
// for the operation's span, and the work calls GiveWorkTurn often (it is
// cheap between turns). Once the turn answers that the user cancelled, every
// later call raises EWorkCancelled until the span ends, so that a step that
// catches one and goes on still stops at the next call.

#include "common/base/HxException.h"

#include <chrono>
#include <functional>

// Raised by GiveWorkTurn once the operation was cancelled. It says nothing to
// the user: the user asked for it.
class EWorkCancelled : public Exception {
public:
    EWorkCancelled();
};

// The turns of one operation on this thread while it lives; an inner span
// takes over from an outer one until it ends.
class TWorkTurns {
public:
    // `turn` is given at most every `every`; false cancels the operation.
    explicit TWorkTurns(std::function<bool()> turn, std::chrono::milliseconds every = std::chrono::milliseconds(50));
    ~TWorkTurns();
    TWorkTurns(const TWorkTurns&) = delete;
    TWorkTurns& operator=(const TWorkTurns&) = delete;

    bool Cancelled() const { return m_cancelled; }

private:
    friend void GiveWorkTurn();
    friend bool WorkCancelled();
    friend class TWorkTurnsHeld;
    std::function<bool()> m_turn;
    std::chrono::steady_clock::duration m_every;
    std::chrono::steady_clock::time_point m_next;
    TWorkTurns* m_outer;
    bool m_cancelled = false;
    bool m_inTurn = false;
    int m_held = 0;
};

// Gives the operation's turn when it is due; raises EWorkCancelled once the
// operation was cancelled. Nothing without a span on this thread, inside the
// turn itself, or while the turns are held.
void GiveWorkTurn();
// True when the operation of this thread's span was cancelled.
bool WorkCancelled();

// While it lives, GiveWorkTurn neither gives a turn nor raises: the clean-up
// after a cancel runs to its end.
class TWorkTurnsHeld {
public:
    TWorkTurnsHeld();
    ~TWorkTurnsHeld();
    TWorkTurnsHeld(const TWorkTurnsHeld&) = delete;
    TWorkTurnsHeld& operator=(const TWorkTurnsHeld&) = delete;

private:
    TWorkTurns* m_turns;
};
