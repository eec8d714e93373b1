/*
 * Lets code deep inside an operation hand over control at intervals, through a per-thread pointer
 * to the innermost span. Spans are linked by m_outer like a stack, so they must end in reverse
 * order on the thread that made them. A cancel is kept in its span and does not mark the outer
 * one.
 */
#include "common/progress/WorkTurns.h"

#include "common/lang/LanguageManager.h"

namespace {

constexpr TLanguageStrings kCancelled{u"Opération annulée.", u"Operation cancelled."};

thread_local TWorkTurns* t_turns = nullptr;

} // namespace

EWorkCancelled::EWorkCancelled() : Exception(LangText(kCancelled)) {}

TWorkTurns::TWorkTurns(std::function<bool()> turn, std::chrono::milliseconds every)
    : m_turn(std::move(turn)), m_every(every), m_next(std::chrono::steady_clock::now() + every), m_outer(t_turns)
{
    t_turns = this;
}

TWorkTurns::~TWorkTurns() { t_turns = m_outer; }

void GiveWorkTurn()
{
    TWorkTurns* turns = t_turns;
    if (!turns || turns->m_inTurn || turns->m_held > 0)
        return;
    if (turns->m_cancelled)
        throw EWorkCancelled();
    const auto now = std::chrono::steady_clock::now();
    if (now < turns->m_next)
        return;
    // Set while the callback runs, so that a GiveWorkTurn reached from inside it returns at once
    // instead of nesting.
    turns->m_inTurn = true;
    bool goOn = true;
    try {
        goOn = !turns->m_turn || turns->m_turn();
    } catch (...) {
        // Without this reset every later call would return early. m_next is left as it was, so the
        // next call tries a turn again.
        turns->m_inTurn = false;
        throw;
    }
    turns->m_inTurn = false;
    // Counted from the turn's end: a slow turn leaves the work its share.
    turns->m_next = std::chrono::steady_clock::now() + turns->m_every;
    if (!goOn) {
        turns->m_cancelled = true;
        throw EWorkCancelled();
    }
}

bool WorkCancelled() { return t_turns && t_turns->m_cancelled; }

// Keeps the span whose count it raised, so the destructor lowers that same one; the span must
// outlive this object.
TWorkTurnsHeld::TWorkTurnsHeld() : m_turns(t_turns)
{
    if (m_turns)
        ++m_turns->m_held;
}

TWorkTurnsHeld::~TWorkTurnsHeld()
{
    if (m_turns)
        --m_turns->m_held;
}
