#pragma once
// The one GUI error guard. No exception may leave a slot, an action handler or
// an event handler into Qt's event loop: each one ends here, is written to the
// log and shown in the error dialog with log details, over the window of the
// object that was handling it. THxApplication::notify sends every event
// handler's escaping exception here; lambdas connected to signals go through
// GuardedConnect, because a directly connected slot is called inside the
// emitting code, not through notify().

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// An exception that has more to tell the user than its message: the error
// dialog shows its text as details instead of the exception's class, which
// means nothing to a user.
class IUserErrorDetails {
public:
    virtual QString UserDetails() const = 0;

protected:
    ~IUserErrorDetails() = default;
};

// What an exception says: its message, the name of its class (for the log)
// and the details the error dialog shows (the user details when the exception
// has them, else the class).
struct TExceptionText {
    QString Message;
    QString Kind;
    QString Details;
};
TExceptionText DescribeException(std::exception_ptr error);

// Logs `error` and, on the GUI thread, shows it in the error dialog with the
// message, its details and the program's caption. An
// error raised while the dialog of another one is open is only logged: an
// error in a paint handler would otherwise stack dialogs without end.
void HandleGuiException(std::exception_ptr error, QObject* owner) noexcept;

// For the few failures the user is not told of: logs `error` and nothing else.
void LogGuiException(std::exception_ptr error) noexcept;

// While one lives on the GUI thread, the errors the guard meets are logged and
// kept instead of shown. A window being built or shown must not open a modal
// dialog in the middle of its show: Qt walks the window's children while it
// shows them, and the dialog's event loop may delete one under it. The code
// that shows the window tells the user of the first kept error once the show
// is over, and keeps the window or closes it. Scopes nest; the innermost keeps.
class TGuiErrorsKept {
public:
    TGuiErrorsKept();
    ~TGuiErrorsKept();
    TGuiErrorsKept(const TGuiErrorsKept&) = delete;
    TGuiErrorsKept& operator=(const TGuiErrorsKept&) = delete;

    bool Failed() const { return m_count > 0; }
    int Count() const { return m_count; }
    // The first error met (empty texts when none).
    const TExceptionText& First() const { return m_first; }
    void Keep(const TExceptionText& text);

private:
    TGuiErrorsKept* m_outer;
    TExceptionText m_first;
    int m_count = 0;
};

// Runs `f` under the guard; false when it raised.
template <typename F>
bool RunGuarded(QObject* owner, F&& f) noexcept
{
    try {
        std::invoke(std::forward<F>(f));
        return true;
    } catch (...) {
        HandleGuiException(std::current_exception(), owner);
        return false;
    }
}

namespace hx_gui_guard_detail {

template <typename Signal>
struct TSignalArguments;
template <typename R, typename C, typename... A>
struct TSignalArguments<R (C::*)(A...)> {
    using Type = std::tuple<A...>;
};
template <typename R, typename C, typename... A>
struct TSignalArguments<R (C::*)(A...) const> {
    using Type = std::tuple<A...>;
};

template <typename F, typename Tuple, std::size_t... I>
constexpr bool InvocableWithFirst(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// How many of the signal's leading arguments the slot takes, as Qt counts them
// for a slot that ignores the last ones. Never the private-signal tag, which a
// queued call does not carry.
template <typename F, typename Tuple, std::size_t N = std::tuple_size_v<Tuple>>
constexpr std::size_t SlotArity()
{
    if constexpr (InvocableWithFirst<F, Tuple>(std::make_index_sequence<N>{})) {
        return N;
    } else {
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
        if constexpr (N > 0)
            return SlotArity<F, Tuple, N - 1>();
        return 0;
    }
}

template <typename F, typename Tuple, typename Indexes>
struct TGuardedSlot;

template <typename F, typename Tuple, std::size_t... I>
struct TGuardedSlot<F, Tuple, std::index_sequence<I...>> {
    F Slot;
    QObject* Owner;

    void operator()(std::tuple_element_t<I, Tuple>... args)
    {
        RunGuarded(Owner, [&] { std::invoke(Slot, args...); });
    }
};

} // namespace hx_gui_guard_detail

// QObject::connect of a functor, or of a member function of `context`, whose
// exceptions go to HandleGuiException with `context` as the owner of the dialog.
template <typename Sender, typename Signal, typename Context, typename F>
QMetaObject::Connection GuardedConnect(const Sender* sender, Signal signal, Context* context, F&& slot,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<std::decay_t<F>>) {
        return GuardedConnect(
            sender, signal, context,
            [context, slot](auto&&... args) requires std::is_invocable_v<std::decay_t<F>, Context*, decltype(args)...> {
                std::invoke(slot, context, std::forward<decltype(args)>(args)...);
            },
            type);
    } else {
        using namespace hx_gui_guard_detail;
        using TSlotFunctor = std::decay_t<F>;
        using TArguments = typename TSignalArguments<Signal>::Type;
        using TSlot = TGuardedSlot<TSlotFunctor, TArguments,
                                   std::make_index_sequence<SlotArity<TSlotFunctor, TArguments>()>>;
        return QObject::connect(sender, signal, context, TSlot{std::forward<F>(slot), context}, type);
    }
}
