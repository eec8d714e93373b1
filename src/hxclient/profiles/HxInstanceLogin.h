#pragma once
// The login names remembered for one server instance, in file order.

#include <QString>

#include <memory>
#include <vector>

class THxInstanceLogin {
public:
    explicit THxInstanceLogin(QString loginName = QString()) : LoginName(std::move(loginName)) {}
    QString LoginName;
};

class THxInstanceLoginList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    THxInstanceLogin* GetItem(int index) const;
    THxInstanceLogin* Add(const QString& loginName);
    // Exact, case-sensitive; null when absent.
    THxInstanceLogin* FindByName(const QString& loginName) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<THxInstanceLogin>> m_items;
};
