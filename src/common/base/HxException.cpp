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
