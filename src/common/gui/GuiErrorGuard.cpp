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

} // namespace

TExceptionText DescribeException(std::exception_ptr error)
{
    if (!error)
        return {QStringLiteral("Unknown exception"), QString()};
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return {e.Message(), ClassName(typeid(e))};
    } catch (const std::exception& e) {
        return {QString::fromLocal8Bit(e.what()), ClassName(typeid(e))};
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {QStringLiteral("Unknown exception"), type ? ClassName(*type) : QString()};
    }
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
        if (!OnGuiThread() || gShowingError)
            return;
        gShowingError = true;
        struct TReset {
            ~TReset() { gShowingError = false; }
        } reset;
        ShowErrorWithLogDetails(text.Message, text.Kind, QString(), owner);
    } catch (...) {
        // The error dialog itself failed: the log line is all there is.
    }
}
