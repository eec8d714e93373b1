#pragma once
// What the system's proxy configuration says for one address, through
// libproxy loaded at the first question.

#include <QByteArray>
#include <QStringList>

#include <optional>

class TOnDemandLibrary;
TOnDemandLibrary& Libproxy();

// The proxies for `url`, best first, as libproxy writes them: "direct://" for
// none, else "http://host:port" (credentials included when configured so),
// "socks5://..." and the like. Nullopt when libproxy failed. Raises
// EOnDemandLibrary when the library cannot be loaded. May block for as long
// as the configuration script's download or the automatic discovery takes.
std::optional<QStringList> SystemProxiesOf(const QByteArray& url);

// Whether a question to libproxy has outlived the wait of the request that
// asked it and still holds the library (a script download that never ends):
// later questions would queue behind it, so they are not asked meanwhile.
bool SystemProxyQuestionStuck();
void MarkSystemProxyQuestionStuck();
