/*
 * Turns an exception that reached the GUI's edge into text, a log line and, where allowed, a
 * dialog. HandleGuiException describes and logs first, then decides: off the GUI thread it stops
 * there, inside a keeping scope the text goes to that scope, and otherwise the dialog opens unless
 * one is already open. LogGuiException shares the first two steps and ends there.
 */
#include "common/gui/GuiErrorGuard.h"

#include "common/base/HxException.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/settings/LogWriter.h"
#include "common/settings/ApplicationModule.h"
#include "common/system/ScreenCursor.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString ClassName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free; when it fails, the raw
    // type name is used.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
}

void Log(const TExceptionText& text)
{
    ApplicationLog(llError, text.Kind + QStringLiteral(": ") + text.Message);
}

// GUI thread only: the error dialog's own event loop may raise again.
bool gShowingError = false;
// GUI thread only: the innermost scope that keeps errors, if any.
TGuiErrorsKept* gKept = nullptr;

} // namespace

TExceptionText DescribeException(std::exception_ptr error)
{
    TExceptionText text;
    if (!error) {
        text.Message = QStringLiteral("Unknown exception");
        return text;
    }
    try {
        // Rethrowing gives the handlers the object behind the pointer; typeid(e) then names the
        // class thrown, not the base it is caught as.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        text = {e.Message(), ClassName(typeid(e)), QString()};
        if (const auto* details = dynamic_cast<const IUserErrorDetails*>(&e))
            text.Details = details->UserDetails();
    } catch (const std::exception& e) {
        text = {QString::fromLocal8Bit(e.what()), ClassName(typeid(e)), QString()};
    } catch (...) {
        // The object has no known base here, but the runtime still knows its type, be it an int.
        const std::type_info* type = abi::__cxa_current_exception_type();
        text = {QStringLiteral("Unknown exception"), type ? ClassName(*type) : QString(), QString()};
    }
    if (text.Details.isEmpty())
        text.Details = text.Kind;
    return text;
}

void LogGuiException(std::exception_ptr error) noexcept
{
    try {
        Log(DescribeException(error));
    } catch (...) {
        // Nothing is left to report with.
    }
}

void HandleGuiException(std::exception_ptr error, QObject* owner) noexcept
{
    try {
        const TExceptionText text = DescribeException(error);
        Log(text);
        if (!OnGuiThread())
            return;
        if (gKept) {
            gKept->Keep(text);
            return;
        }
        if (gShowingError)
            return;
        gShowingError = true;
        // Clears the flag on every way out, an exception from the dialog included; otherwise one
        // failed dialog would silence all later ones.
        struct TReset {
            ~TReset() { gShowingError = false; }
        } reset;
        ShowErrorWithLogDetails(text.Message, text.Details, QString(), owner);
    } catch (...) {
        // The error dialog itself failed: the log line is all there is.
    }
}

TGuiErrorsKept::TGuiErrorsKept() : m_outer(gKept)
{
    // A scope made on another thread never becomes gKept, so the guard hands it nothing.
    if (OnGuiThread())
        gKept = this;
}

TGuiErrorsKept::~TGuiErrorsKept()
{
    if (gKept == this)
        gKept = m_outer;
}

void TGuiErrorsKept::Keep(const TExceptionText& text)
{
    // Later errors only raise the count: after three, Count() is 3 and First() is still the first.
    if (m_count++ == 0)
        m_first = text;
}
