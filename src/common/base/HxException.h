#pragma once
// The program's exception root and the run-time errors the rest of the code raises.

#include <QString>
#include <QByteArray>
#include <exception>

// Root of every exception the program raises on purpose.
class Exception : public std::exception {
public:
    explicit Exception(QString message = QString());
    ~Exception() override = default;

    const QString& Message() const { return m_message; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A broken invariant. Its text is "Echec de l'assertion" followed by the
// module's source path and the line; data from files, the clipboard or the
// server may trigger it, so it is an exception and never aborts.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(QString module, int line);
    const QString& Module() const { return m_module; }
    int Line() const { return m_line; }

private:
    QString m_module;
    int m_line;
};

// Conversion of a text to a number, date or format failed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EArgumentNullException : public Exception {
public:
    using Exception::Exception;
};

class EArgumentOutOfRangeException : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed for `module` (the source path the program reports) and `line`.
[[noreturn]] void AssertionFailure(const QString& module, int line);

// The module text of a source file: its path below the source root
// ("spreadsheet/model/values/ssValue.cpp" for __FILE__ ".../src/spreadsheet/model/values/ssValue.cpp").
QString SourceModule(const char* file);
// Raises EAssertionFailed for the source file `file` (a __FILE__) and `line`.
[[noreturn]] void AssertionFailureInSource(const char* file, int line);

// HX_CHECK(condition): the module is the source file's path below the source
// root and the line the one of the check.
#define HX_CHECK(cond)                                                 \
    do {                                                               \
        if (!(cond)) ::AssertionFailureInSource(__FILE__, __LINE__);   \
    } while (0)

// HX_ASSERT(condition, "Common\\UDictionary", 123): only where the message
// must name a fixed module and line.
#define HX_ASSERT(cond, module, line)                \
    do {                                             \
        if (!(cond)) ::AssertionFailure(module, line); \
    } while (0)
