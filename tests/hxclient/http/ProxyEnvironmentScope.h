#pragma once
// Keeps the proxy variables of the environment away from the exchanges of a
// test, and puts them back afterwards.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class TProxyEnvironmentScope {
public:
    TProxyEnvironmentScope()
    {
        for (const char* name : kNames) {
            if (const char* v = std::getenv(name))
                m_saved.emplace_back(name, v);
            ::unsetenv(name);
        }
    }
    ~TProxyEnvironmentScope()
    {
        for (const char* name : kNames)
            ::unsetenv(name);
        for (const auto& [name, value] : m_saved)
            ::setenv(name, value.c_str(), 1);
    }
    TProxyEnvironmentScope(const TProxyEnvironmentScope&) = delete;
    TProxyEnvironmentScope& operator=(const TProxyEnvironmentScope&) = delete;

private:
    static constexpr const char* kNames[]
        = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    std::vector<std::pair<const char*, std::string>> m_saved;
};
