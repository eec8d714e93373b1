// Every functor connected to a signal runs under the one GUI error guard: a
// directly connected slot is called inside the emitting code, where no event
// handler's guard catches what it throws. A plain QObject::connect may only
// name a member function (accept, reject, ...); a lambda or any other functor
// goes through GuardedConnect (common/gui/GuiErrorGuard.h).

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Whether the token that ends just before `at` is a number (its first
// character a digit): a quote there separates digits.
bool InNumber(const QString& code, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && (code.at(start - 1).isLetterOrNumber() || code.at(start - 1) == u'_' || code.at(start - 1) == u'\''))
        --start;
    return start < at && code.at(start).isDigit();
}

// Blanks the raw string whose opening quote is at `quote` (R"delim( ... )delim"),
// quotes and backslashes inside it included; the index of its closing quote.
qsizetype BlankRawString(QString& code, qsizetype quote)
{
    const qsizetype open = code.indexOf(u'(', quote);
    if (open < 0)
        return quote;
    const QString close = QLatin1Char(')') + code.mid(quote + 1, open - quote - 1) + QLatin1Char('"');
    qsizetype end = code.indexOf(close, open);
    end = end < 0 ? code.size() - 1 : end + close.size() - 1;
    for (qsizetype i = quote + 1; i < end; ++i)
        if (code.at(i) != u'\n')
            code[i] = u' ';
    return end;
}

// `text` with comments and the contents of character and string literals
// blanked out (line breaks kept), so that neither can look like a call.
QString CodeOnly(const QString& text)
{
    QString code = text;
    enum { Code, LineComment, BlockComment, String, Char } state = Code;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < code.size() ? code.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = LineComment;
            else if (c == u'/' && next == u'*')
                state = BlockComment;
            else if (c == u'"' && i > 0 && code.at(i - 1) == u'R' && !InNumber(code, i - 1))
                i = BlankRawString(code, i);
            else if (c == u'"')
                state = String;
            else if (c == u'\'' && !InNumber(code, i))
                state = Char; // not a digit separator (1'000, 0xFF'FF); a prefix (u'-') starts one
            continue;
        case LineComment:
            if (c == u'\n')
                state = Code;
            else
                code[i] = u' ';
            continue;
        case BlockComment:
            if (c == u'*' && next == u'/') {
                code[i] = code[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            continue;
        case String:
        case Char:
            if (c == u'\\' && i + 1 < code.size()) {
                code[i] = code[i + 1] = u' ';
                ++i;
            } else if ((state == String && c == u'"') || (state == Char && c == u'\'')) {
                state = Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            continue;
        }
    }
    return code;
}

// The top-level arguments of the call whose "(" is at `open`.
QStringList CallArguments(const QString& code, qsizetype open)
{
    QStringList arguments;
    QString current;
    int depth = 0;
    for (qsizetype i = open + 1; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        if (c == u')' || c == u']' || c == u'}') {
            if (depth == 0) {
                arguments << current.simplified();
                return arguments;
            }
            --depth;
        }
        if (c == u',' && depth == 0) {
            arguments << current.simplified();
            current.clear();
            continue;
        }
        current += c;
    }
    return arguments;
}

// "line: call" for each plain connect in `text` whose slot is not a member
// function: the slot is the fourth argument when a context object comes
// third, else the third.
QStringList UnguardedConnects(const QString& text)
{
    // Not GuardedConnect, disconnect, a socket's ::connect or a member's .connect.
    static const QRegularExpression call(QStringLiteral(R"((?:\bQObject::|(?<![\w:.>]))connect\s*\()"));
    static const QRegularExpression member(QStringLiteral(R"(^&\s*[\w:]+::\w+$)"));
    const QString code = CodeOnly(text);
    QStringList found;
    QRegularExpressionMatchIterator it = call.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QStringList arguments = CallArguments(code, match.capturedEnd() - 1);
        if (arguments.size() < 3)
            continue;
        const QString& slot = arguments.size() >= 4 ? arguments.at(3) : arguments.at(2);
        if (member.match(slot).hasMatch())
            continue;
        const qsizetype line = code.left(match.capturedStart()).count(u'\n') + 1;
        found << QStringLiteral("%1: connect(%2)").arg(line).arg(arguments.join(QStringLiteral(", ")).left(120));
    }
    return found;
}

// What `check` finds in every source file below src/ but `skipped` (a path
// ending), each hit prefixed by its file; false in `readAll` when too few
// files were read to believe the answer.
QStringList FindInSources(QStringList (*check)(const QString&), const char* skipped = nullptr)
{
    QStringList found;
    QDirIterator it(QStringLiteral(HX_SOURCE_DIR "/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (skipped && path.endsWith(QLatin1String(skipped)))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << path + QStringLiteral(": unreadable");
            continue;
        }
        ++files;
        for (const QString& hit : check(QString::fromUtf8(file.readAll())))
            found << path + QStringLiteral(":") + hit;
    }
    EXPECT_GT(files, 100);
    return found;
}

TEST(GuiGuard, EveryConnectedFunctorGoesThroughGuardedConnect)
{
    // The guard itself: GuardedConnect connects its guarded wrapper.
    const QStringList found = FindInSources(UnguardedConnects, "/src/common/gui/GuiErrorGuard.h");
    EXPECT_TRUE(found.isEmpty()) << "connect a functor with GuardedConnect:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(GuiGuard, TheCheckTellsAGuardedConnectFromAnUnguardedOne)
{
    // A check that finds nothing because it reads nothing would pass forever.
    const struct {
        const char* Name;
        const char* Code;
        int Found;
    } cases[] = {
        {"lambda with context", "connect(button, &QPushButton::clicked, this, [this] { Run(); });", 1},
        {"lambda without context", "QObject::connect(timer, &QTimer::timeout, [] { Tick(); });", 1},
        {"named functor", "const auto f = [this] { Run(); };\nconnect(a, &A::changed, this, f);", 1},
        {"queued lambda", "connect(t, &QThread::finished, this,\n  [this] { Done(); }, Qt::QueuedConnection);", 1},
        {"guarded", "GuardedConnect(button, &QPushButton::clicked, this, [this] { Run(); });", 0},
        {"member function", "connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);", 0},
        {"disconnect", "QObject::disconnect(grid, nullptr, this, nullptr);", 0},
        {"socket", "::connect(m_fd, reinterpret_cast<const sockaddr*>(&target), size);", 0},
        {"comment", "// connect(a, &A::b, this, [this] { f(); });", 0},
        {"string", "Log(\"connect(a, &A::b, this, [] {})\");", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnguardedConnects(QString::fromUtf8(c.Code)).size(), c.Found) << c.Name;
    EXPECT_EQ(UnguardedConnects(QStringLiteral("x;\n\nconnect(a, &A::b, this, [] { f(); });")),
              QStringList{QStringLiteral("3: connect(a, &A::b, this, [] { f(); })")});
}

// "<line>: <declaration>" for each match of `declaration` in the code of
// `text` that `passed` (when given) does not pass over.
QStringList Declarations(const QRegularExpression& declaration, const QString& text,
                         bool (*passed)(const QRegularExpressionMatch&) = nullptr)
{
    const QString code = CodeOnly(text);
    QStringList found;
    QRegularExpressionMatchIterator it = declaration.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (passed && passed(match))
            continue;
        const qsizetype line = code.left(match.capturedStart()).count(u'\n') + 1;
        found << QStringLiteral("%1: %2").arg(line).arg(match.captured(0).simplified());
    }
    return found;
}

// A process-wide service (an object some layer reads while another replaces
// it) lives in a TServiceSlot (common/base/ServiceSlot.h), whose readers hold
// their own copy under its lock, or in the program's services record: a
// smart pointer kept in a function's static or at namespace scope, replaced
// without a lock, pulls the service out from under a reader on another thread.
// The start-up tables (filled by their row, read-only until its finalization)
// hold concrete types and are not services.
QStringList UnlockedServiceSlots(const QString& text)
{
    static const QRegularExpression slot(QStringLiteral(
        R"((?:\bstatic\s+(?:constinit\s+)?std::(?:shared|unique)_ptr<[^;()]*>|^(?:constinit\s+)?std::(?:shared|unique)_ptr<\s*(?:const\s+)?I[A-Z]\w*\s*>)\s+\w+\s*[;={])"),
        QRegularExpression::MultilineOption);
    return Declarations(slot, text);
}

TEST(ServiceSlots, NoProcessWideServiceIsHeldWithoutTheLock)
{
    const QStringList found = FindInSources(UnlockedServiceSlots);
    EXPECT_TRUE(found.isEmpty()) << "hold the service in a TServiceSlot:\n" << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ServiceSlots, TheCheckTellsAnUnlockedSlotFromALockedOne)
{
    const struct {
        const char* Name;
        const char* Code;
        int Found;
    } cases[] = {
        {"function static", "std::shared_ptr<IDesktop>& Slot()\n{\n    static std::shared_ptr<IDesktop> desktop;\n", 1},
        {"function static made at once", "    static std::shared_ptr<IShell> service = std::make_shared<TShell>();", 1},
        {"owned wrapper", "    static std::unique_ptr<THTTPWrapper> wrapper;", 1},
        {"namespace scope", "std::shared_ptr<IQstDesktop> gDesktop;", 1},
        {"locked slot", "constinit TServiceSlot<IQstDesktop> gDesktop;", 0},
        {"function-local locked slot", "    static TServiceSlot<IShell> slot(std::make_shared<TShell>());", 0},
        {"constant", "    static const std::shared_ptr<IHxTransport> tcp = std::make_shared<TTcp>();", 0},
        {"factory", "    static std::unique_ptr<THxResponse> Parse(QString reply);", 0},
        {"member", "    std::shared_ptr<IQstDesktop> m_desktop;", 0},
        {"start-up table", "std::unique_ptr<TMessageTable> gTable;", 0},
        {"comment", "// static std::shared_ptr<IDesktop> desktop;", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnlockedServiceSlots(QString::fromUtf8(c.Code)).size(), c.Found) << c.Name;
}

// Every per-thread cache lives in the thread's spares (common/containers/
// ThreadSpares.h), which keep, lend and free them by one rule: a thread_local
// elsewhere holds only per-thread state (a pointer, a flag, a number).
QStringList HandMadeThreadCaches(const QString& text)
{
    static const QRegularExpression local(QStringLiteral(R"(\bthread_local\s+([^;=({]*?)\s*\w+\s*(?:\[[^\]]*\]\s*)?[;=({])"));
    return Declarations(local, text, [](const QRegularExpressionMatch& match) {
        static const QRegularExpression state(QStringLiteral(
            R"(^(?:const\s+)?(?:[\w:]+\s*\*|bool|char|int|unsigned|long|double|float|u?int(?:8|16|32|64)_t|std::size_t|\w+Func)$)"));
        return state.match(match.captured(1).simplified()).hasMatch();
    });
}

TEST(ThreadCaches, EveryPerThreadCacheIsKeptInTheThreadSpares)
{
    const QStringList found = FindInSources(HandMadeThreadCaches, "/src/common/containers/ThreadSpares.h");
    EXPECT_TRUE(found.isEmpty()) << "keep the cache in TThreadSpares or ThreadOwn:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ThreadCaches, TheCheckTellsACacheFromPerThreadState)
{
    const struct {
        const char* Name;
        const char* Code;
        int Found;
    } cases[] = {
        {"collators", "    thread_local QCollator collators[2];", 1},
        {"made at first use", "    thread_local QCollator collator = [] { return QCollator(); }();", 1},
        {"image map", "    thread_local std::unordered_map<TKey, QImage, THash> images;", 1},
        {"scratch stack", "    thread_local TBulkStack<TssFormula*> found;", 1},
        {"pointer", "thread_local TTreeParse* tCurrentParse = nullptr;", 0},
        {"flag", "thread_local bool t_genericInstalled = false;", 0},
        {"mode", "thread_local uint8_t t_evaluationMode = ssTextComparisonDefault;", 0},
        {"function pointer", "thread_local xmlGenericErrorFunc t_previousFunc = nullptr;", 0},
        {"spares", "    const TThreadSpares<TControlImages>::TLoan images;", 0},
        {"comment", "// thread_local QCollator collator;", 0},
        // What follows a prefixed character or a raw string holding a quote is still code.
        {"after a prefixed character", "bool minus = c == u'-';\nconst QString s = \"'%1'\";\n    thread_local QTimeZone zone;", 1},
        {"after a raw string", "QStringLiteral(R\"(a \"quoted\" word)\");\n    thread_local QTimeZone zone;", 1},
        {"inside a raw string", "QStringLiteral(R\"x(thread_local QTimeZone zone;)x\");", 0},
        {"digit separators", "int n = 1'000 + 0xFF'FF;\n    thread_local QTimeZone zone;", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HandMadeThreadCaches(QString::fromUtf8(c.Code)).size(), c.Found) << c.Name;
}

// The user's locale is set through SetUserLocale (common/text/Collation.h),
// which tells the threads' kept collators; QLocale::setDefault called
// anywhere else leaves them sorting in the old locale.
QStringList DefaultLocaleSetters(const QString& text)
{
    static const QRegularExpression setter(QStringLiteral(R"(\bQLocale\s*::\s*setDefault\s*\()"));
    return Declarations(setter, text);
}

TEST(UserLocale, OnlyTheCollationSetsTheDefaultLocale)
{
    const QStringList found = FindInSources(DefaultLocaleSetters, "/src/common/text/Collation.cpp");
    EXPECT_TRUE(found.isEmpty()) << "set it with SetUserLocale:\n" << found.join(QLatin1Char('\n')).toStdString();
}

TEST(UserLocale, TheCheckSeesASetter)
{
    EXPECT_EQ(DefaultLocaleSetters(QStringLiteral("    QLocale::setDefault(QLocale(QLocale::French));")).size(), 1);
    EXPECT_EQ(DefaultLocaleSetters(QStringLiteral("    // QLocale::setDefault(locale) would go unseen")).size(), 0);
    EXPECT_EQ(DefaultLocaleSetters(QStringLiteral("    SetUserLocale(QLocale::system());")).size(), 0);
}

// A process-wide object reached by `T::Instance()` hides who makes it, who
// frees it and who may replace it, and a test cannot stand in for it: a
// service belongs to the program's services record or a TServiceSlot, a table
// without state is a constant. Only the stateless constant flyweights below
// keep the form.
const char* const kConstantFlyweights[] = {
    // The print engine's edge patterns: one immutable object per pattern class.
    "/src/spreadsheet/print/dxPSPatterns.h",
};

QStringList InstanceSingletons(const QString& text)
{
    static const QRegularExpression accessor(QStringLiteral(
        R"(\bstatic\s+(?:const\s+)?[\w:<>]+\s*(?:\*\s*const\s*|[&*])\s*(?:Create|Free)?Instance\s*\(\s*\)|\bstatic\s+void\s+(?:Create|Free)Instance\s*\(\s*\))"));
    return Declarations(accessor, text);
}

TEST(Singletons, NoProcessWideObjectIsReachedThroughInstance)
{
    QStringList found = FindInSources(InstanceSingletons);
    found.removeIf([](const QString& hit) {
        for (const char* kept : kConstantFlyweights)
            if (hit.section(u':', 0, 0).endsWith(QLatin1String(kept)))
                return true;
        return false;
    });
    EXPECT_TRUE(found.isEmpty()) << "make it a member of the services record, a TServiceSlot or a constant:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(Singletons, TheCheckTellsASingletonFromAnOrdinaryMember)
{
    const struct {
        const char* Name;
        const char* Code;
        int Found;
    } cases[] = {
        {"reference", "    static TssConditioningRowShift& Instance();", 1},
        {"pointer", "    static TLanguageManager* Instance();", 1},
        {"constant reference", "        static const Name& Instance()\n        {", 1},
        {"constant pointer", "    static const THxActionFactory* Instance();", 1},
        {"creation", "    static void CreateInstance();\n    static void FreeInstance();", 2},
        {"member accessor", "    THxInstance* Instance() const { return m_instance; }", 0},
        {"other static", "    static QString LoadLastInstance();", 0},
        {"comment", "// static TFoo& Instance();", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceSingletons(QString::fromUtf8(c.Code)).size(), c.Found) << c.Name;
}

// A production form answers to its callers and its settings only: a static
// hook "for tests" changes what every window does while a test has it set,
// and ships in the program. Tests reach a window through what it is given
// (parameters, the services record, the program module) or find it as it
// shows (tests/support/gui/ShownWindows.h).
QStringList TestHooks(const QString& text)
{
    static const QRegularExpression hook(QStringLiteral(R"(\b\w*ForTests?\b)"));
    return Declarations(hook, text);
}

TEST(TestHooks, NoProductionCodeHasAHookForTests)
{
    const QStringList found = FindInSources(TestHooks);
    EXPECT_TRUE(found.isEmpty()) << "give the form a parameter or a setting instead:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(TestHooks, TheCheckSeesAHookAndNotItsMention)
{
    const struct {
        const char* Name;
        const char* Code;
        int Found;
    } cases[] = {
        {"shown hook", "    static void SetShownHookForTests(std::function<void(TfrmHxViewLog&)> hook);", 1},
        {"period", "void TfrmHxPollerStatus::SetPeriodForTests(int firstMs, int steps, int stepMs)", 1},
        {"single", "    static void SetPauseForTest(TRunPause pause);", 1},
        {"comment", "// Tests set the pauses through the module, no SetPauseForTests.", 0},
        {"string", "Log(\"ForTests\");", 0},
        {"other word", "    bool WaitsForTestament() const;", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestHooks(QString::fromUtf8(c.Code)).size(), c.Found) << c.Name;
}

} // namespace
