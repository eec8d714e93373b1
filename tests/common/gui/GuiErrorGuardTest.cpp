/*
 * Checks how exceptions raised in slots, event handlers and guarded calls end up in the error
 * dialog, the log or a keeping scope. A recording presenter stands in for the dialog, so each test
 * triggers an error and then reads what would have been shown. Errors reach it through
 * GuardedConnect, RunGuarded or the application's own notify, the last of which needs the running
 * application to be a THxApplication. The presenter is global state, installed before each test
 * and removed after it.
 */
#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/HxApplication.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Records each request and returns at once where a real dialog would wait for the user.
// WhileShowing runs inside ShowError, which lets a test act as though the dialog were still open.
class TRecordingPresenter : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString& caption, QObject* owner) override
    {
        // Stored before the callback runs, so a nested call would appear as a later entry.
        Shown.push_back({message, details, caption, owner});
        if (WhileShowing)
            WhileShowing();
    }

    struct TShown {
        QString Message;
        QString Details;
        QString Caption;
        // Kept for comparing addresses only; the object may be gone by the time the record is
        // read.
        QObject* Owner;
    };
    std::vector<TShown> Shown;
    std::function<void()> WhileShowing;
};

class GuiErrorGuard : public ::testing::Test {
protected:
    void SetUp() override { SetErrorDialogPresenter(presenter); }
    void TearDown() override { SetErrorDialogPresenter(nullptr); }

    // Google Test builds a new fixture for each test, so the list of shown errors starts empty.
    std::shared_ptr<TRecordingPresenter> presenter = std::make_shared<TRecordingPresenter>();
};

// A widget whose event handler raises what it is told to.
class TThrowingWidget : public QWidget {
public:
    std::function<void()> Raise;

protected:
    bool event(QEvent* e) override
    {
        // Only the User event raises, so events Qt sends on its own, such as show or paint, pass
        // undisturbed. When Raise throws, the base handler is not reached.
        if (e->type() == QEvent::User && Raise)
            Raise();
        return QWidget::event(e);
    }
};

// An error with something to tell the user beyond its message.
class EExplained : public Exception, public IUserErrorDetails {
public:
    using Exception::Exception;
    // This text takes the place of the class name in the dialog's details.
    QString UserDetails() const override { return QStringLiteral("Nothing was sent to the server."); }
};

TEST_F(GuiErrorGuard, ExceptionOfAGuardedSlotReachesTheErrorDialog)
{
    struct TCase {
        const char* name;
        std::function<void()> raise;
        QString message;
        QString details;
    };
    // The message comes from the exception where it has one, otherwise it is "Unknown exception".
    // Details hold the readable type name, even for a thrown int, unless the exception brings its
    // own user details.
    const TCase cases[] = {
        {"program's own", [] { throw EConvertError(QStringLiteral("'x' is not a valid integer")); },
         "'x' is not a valid integer", "EConvertError"},
        {"standard", [] { throw std::runtime_error("disk full"); }, "disk full", "std::runtime_error"},
        {"anything else", [] { throw 42; }, "Unknown exception", "int"},
        {"with user details", [] { throw EExplained(QStringLiteral("Dialog not available")); },
         "Dialog not available", "Nothing was sent to the server."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter is shared by all cases, so the previous case's entry must go before the
        // count of one is checked.
        presenter->Shown.clear();
        QWidget owner;
        QObject sender;
        bool after = false;
        GuardedConnect(&sender, &QObject::objectNameChanged, &owner, [&] {
            c.raise();
            after = true;
        });
        // Setting a different name emits objectNameChanged, and the direct connection runs the
        // slot before this call returns. The exception stops the slot, so "after" stays false, yet
        // it does not pass out through the signal.
        sender.setObjectName(QStringLiteral("fire"));
        EXPECT_FALSE(after);
        ASSERT_EQ(presenter->Shown.size(), 1u);
        EXPECT_EQ(presenter->Shown[0].Message, c.message);
        EXPECT_EQ(presenter->Shown[0].Details, c.details);
        EXPECT_EQ(presenter->Shown[0].Caption, QString());
        // The dialog's owner is the receiver given to GuardedConnect, not the sender.
        EXPECT_EQ(presenter->Shown[0].Owner, &owner);
    }
}

// As with a plain connect, a slot may take fewer arguments than the signal has: one slot here
// takes the name, the other nothing.
TEST_F(GuiErrorGuard, GuardedSlotReceivesTheSignalsLeadingArguments)
{
    QObject sender;
    QObject owner;
    QString seen;
    int calls = 0;
    GuardedConnect(&sender, &QObject::objectNameChanged, &owner, [&](const QString& name) { seen = name; });
    GuardedConnect(&sender, &QObject::objectNameChanged, &owner, [&] { ++calls; });
    sender.setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(seen, "renamed");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(presenter->Shown.empty());
}

class TThrowingReceiver : public QObject {
public:
    void OnRenamed(const QString& name) { throw Exception(QStringLiteral("cannot rename to ") + name); }
};

TEST_F(GuiErrorGuard, GuardedMemberFunctionSlotIsGuardedToo)
{
    QObject sender;
    TThrowingReceiver receiver;
    // The receiver serves both as the object the member is called on and as the dialog's owner.
    GuardedConnect(&sender, &QObject::objectNameChanged, &receiver, &TThrowingReceiver::OnRenamed);
    sender.setObjectName(QStringLiteral("y"));
    ASSERT_EQ(presenter->Shown.size(), 1u);
    EXPECT_EQ(presenter->Shown[0].Message, "cannot rename to y");
    EXPECT_EQ(presenter->Shown[0].Owner, &receiver);
}

TEST_F(GuiErrorGuard, ShownAndSilentErrorsAreBothLogged)
{
    QTemporaryDir root;
    TPlatformFolders folders;
    // All folders lie in the temporary directory, so the log is written there and vanishes with
    // it.
    folders.RuntimeDir = root.path();
    folders.ConfigHome = root.path() + "/config";
    folders.DataHome = root.path() + "/data";
    // The module supplies the log file, so it must exist before the first error is raised.
    TOmbModuleHXClient* module = CreateProgramModule(folders, std::make_shared<TMemorySettingsStore>());
    RunGuarded(nullptr, [] { throw EConvertError(QStringLiteral("shown")); });
    RunGuarded(nullptr, [] { throw EExplained(QStringLiteral("explained")); });
    try {
        throw std::runtime_error("silent");
    } catch (...) {
        // Called inside the handler because std::current_exception() is null once no exception is
        // being handled.
        LogGuiException(std::current_exception());
    }
    QFile log(module->GetLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log's name and text have been fetched by now; the module pointer must not be used after
    // this.
    FreeProgramModule();
    EXPECT_TRUE(text.contains("[ERR]\tEConvertError: shown")) << text.toStdString();
    EXPECT_TRUE(text.contains("[ERR]\tstd::runtime_error: silent")) << text.toStdString();
    // The log names the class even where the dialog tells the user more.
    EXPECT_TRUE(text.contains("EExplained: explained")) << text.toStdString();
    // Three errors were logged but two shown: LogGuiException writes to the log without opening a
    // dialog.
    ASSERT_EQ(presenter->Shown.size(), 2u);
    EXPECT_EQ(presenter->Shown[0].Message, "shown");
}

TEST_F(GuiErrorGuard, QueuedGuardedSlotIsGuardedToo)
{
    QObject sender;
    QObject owner;
    GuardedConnect(
        &sender, &QObject::objectNameChanged, &owner, [] { throw Exception(QStringLiteral("queued")); },
        Qt::QueuedConnection);
    // Only queues the call. The slot runs, and throws, in processEvents() below, long after the
    // emitting code has gone on, so the guard has to travel with the queued slot.
    sender.setObjectName(QStringLiteral("x"));
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter->Shown.size(), 1u);
    EXPECT_EQ(presenter->Shown[0].Message, "queued");
}

TEST_F(GuiErrorGuard, ExceptionOfAnEventHandlerEndsInTheApplicationsNotify)
{
    ASSERT_NE(dynamic_cast<THxApplication*>(QCoreApplication::instance()), nullptr);
    TThrowingWidget widget;
    widget.Raise = [] { throw Exception(QStringLiteral("Invalid session")); };
    QEvent sent(QEvent::User);
    // An event whose handler threw counts as not handled, hence false. sendEvent leaves the event
    // with the caller, so it can live on the stack, while postEvent takes ownership and needs one
    // from the heap.
    EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &sent));
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter->Shown.size(), 2u);
    for (const auto& shown : presenter->Shown) {
        EXPECT_EQ(shown.Message, "Invalid session");
        EXPECT_EQ(shown.Details, "Exception");
        // With no guarded connection to name an owner, the widget that was receiving the event is
        // used.
        EXPECT_EQ(shown.Owner, &widget);
    }
}

TEST_F(GuiErrorGuard, ErrorRaisedWhileTheDialogIsOpenIsOnlyLogged)
{
    TThrowingWidget widget;
    widget.Raise = [] { throw std::logic_error("paint failed"); };
    // The first error is recorded, then this sends a second event whose handler throws again while
    // ShowError is still running. Were that error shown too, each dialog would raise the next
    // without end.
    presenter->WhileShowing = [&] {
        QEvent again(QEvent::User);
        QCoreApplication::sendEvent(&widget, &again);
    };
    QEvent sent(QEvent::User);
    QCoreApplication::sendEvent(&widget, &sent);
    EXPECT_EQ(presenter->Shown.size(), 1u);

    // Once the dialog closed, the next error shows again.
    presenter->WhileShowing = nullptr;
    QCoreApplication::sendEvent(&widget, &sent);
    EXPECT_EQ(presenter->Shown.size(), 2u);
}

// While a window first shows, errors are kept for the code that shows it,
// the first one whole; the innermost scope keeps them, and none is shown.
TEST_F(GuiErrorGuard, ErrorsKeptWhileAWindowShowsAreNotShown)
{
    TThrowingWidget widget;
    int raised = 0;
    // Numbers the errors so the checks can tell which scope kept which: 1 goes to the outer scope,
    // 2 to the inner, and 3 comes after both.
    widget.Raise = [&] { throw Exception(QStringLiteral("layout %1").arg(++raised)); };
    QEvent sent(QEvent::User);
    {
        TGuiErrorsKept outer;
        QCoreApplication::sendEvent(&widget, &sent);
        {
            TGuiErrorsKept inner;
            QCoreApplication::sendEvent(&widget, &sent);
            // The scope also catches errors from RunGuarded, not just those from event handlers.
            // It counts this one, but First() remains "layout 2".
            RunGuarded(&widget, [] { throw std::runtime_error("paint"); });
            EXPECT_EQ(inner.Count(), 2);
            EXPECT_EQ(inner.First().Message, "layout 2");
            EXPECT_EQ(inner.First().Details, "Exception");
        }
        // The two errors kept by the inner scope are not passed on when it ends, so the outer
        // count is still one.
        EXPECT_EQ(outer.Count(), 1);
        EXPECT_EQ(outer.First().Message, "layout 1");
        EXPECT_TRUE(presenter->Shown.empty());
    }
    // Past the scopes, errors show again.
    QCoreApplication::sendEvent(&widget, &sent);
    ASSERT_EQ(presenter->Shown.size(), 1u);
    EXPECT_EQ(presenter->Shown.front().Message, "layout 3");
}

TEST_F(GuiErrorGuard, ErrorOffTheGuiThreadIsOnlyLogged)
{
    // The exception must not leave the thread's function, as that would end the process. Joining
    // first makes sure the guard has finished before the presenter is read.
    std::thread worker([] { RunGuarded(nullptr, [] { throw std::runtime_error("worker"); }); });
    worker.join();
    EXPECT_TRUE(presenter->Shown.empty());
}

} // namespace
