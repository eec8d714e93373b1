#pragma once
// Environment variables set or unset for a test's life: each is given back
// its value, or its absence, when the scope ends.

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class TEnvScope {
public:
    void Set(const char* name, const QByteArray& value)
    {
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv(name);
    }
    ~TEnvScope()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->set ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    struct TSaved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<TSaved> m_saved;
};
