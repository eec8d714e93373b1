#pragma once
// Asks the user for a name and a password when a web server or a proxy wants
// HTTP authentication. The GUI installs the authentication dialog; tests
// install a scripted answer. Without one nothing is asked and the request
// fails as if the user had cancelled. Exchanges of worker threads call it
// too: an implementation that shows a window brings the question to the GUI
// thread itself.

#include <QString>

#include <memory>

// The authentication scheme chosen for a request.
enum : unsigned char { hasNone = 0, hasBasic = 1, hasDigest = 2, hasNTLM = 3 };

struct THttpAuthQuestion {
    QString Url; // "http://" or "https://" and the host that asks
    QString Realm; // as announced by the server
    unsigned char Scheme = hasNone;
    bool IsHttps = false;
    bool FromProxy = false;
    // Basic over plain http sends the password readable by anyone on the way.
    bool InsecureWarning = false;
    // Pre-filled from the credentials stored for the realm.
    QString UserName;
    QString Password;
};

class IHttpAuthPrompt {
public:
    virtual ~IHttpAuthPrompt() = default;
    // True when the user confirmed; `userName` and `password` then hold the entries.
    virtual bool Ask(const THttpAuthQuestion& question, QString& userName, QString& password) = 0;
};

std::shared_ptr<IHttpAuthPrompt> HttpAuthPrompt();
// Null removes the prompt.
void SetHttpAuthPrompt(std::shared_ptr<IHttpAuthPrompt> prompt);
