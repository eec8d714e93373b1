#pragma once
// Where the XML code reports its warnings (the writer's dropped characters).
// Start-up points it at the program's log (warning level); until then, and
// when no log exists, warnings are dropped.

#include <QString>
#include <functional>

using TXmlWarningLog = std::function<void(const QString& text)>;

// An empty function drops warnings again.
void SetXmlWarningLog(TXmlWarningLog log);
void XmlLogWarning(const QString& text);
