#pragma once
// The start-up table: the program's module initializations, run once each in
// a fixed order, and their finalizations, run in the reverse order.

#include <QString>

#include <functional>
#include <vector>

struct TModuleRow {
    int Number = 0;
    QString Name;
    std::function<void()> Initialize;   // may be empty: nothing to do yet
    std::function<void()> Finalize;     // may be empty
};

class TModuleTable {
public:
    void Add(TModuleRow row);
    const std::vector<TModuleRow>& Rows() const { return m_rows; }

    // Runs every initialization in table order. An exception stops the run and
    // propagates; the rows initialized so far stay initialized, so that
    // Finalize() still releases them.
    void Initialize();
    // Runs the finalizations of the initialized rows, last initialized first.
    // Safe to call more than once.
    void Finalize();
    int InitializedCount() const { return m_initialized; }

private:
    std::vector<TModuleRow> m_rows;
    int m_initialized = 0;
};

// Finalizes a table when the scope ends, even on an exception.
class TModuleTableGuard {
public:
    explicit TModuleTableGuard(TModuleTable& table) : m_table(table) {}
    ~TModuleTableGuard() { m_table.Finalize(); }
    TModuleTableGuard(const TModuleTableGuard&) = delete;
    TModuleTableGuard& operator=(const TModuleTableGuard&) = delete;

private:
    TModuleTable& m_table;
};
