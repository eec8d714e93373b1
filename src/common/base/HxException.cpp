#include "common/base/HxException.h"

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

void Exception::SetMessage(const QString& message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

EAssertionFailed::EAssertionFailed(QString module, int line)
    : Exception(QStringLiteral("Echec de l'assertion (%1, ligne %2)").arg(module).arg(line)),
      m_module(std::move(module)),
      m_line(line)
{
}

void AssertionFailure(const QString& module, int line)
{
    throw EAssertionFailed(module, line);
}

QString SourceModule(const char* file)
{
    // The build may name a file by an absolute path or one relative to the
    // build folder ("../../src/..."): both hold the root's "/src/".
    const QString path = QString::fromUtf8(file);
    const QLatin1String root("/src/");
    const qsizetype at = path.lastIndexOf(root);
    if (at >= 0)
        return path.mid(at + root.size());
    return path.startsWith(QLatin1String("src/")) ? path.mid(4) : path;
}

void AssertionFailureInSource(const char* file, int line)
{
    throw EAssertionFailed(SourceModule(file), line);
}
