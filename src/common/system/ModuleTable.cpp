/*
 * One counter marks how many leading rows are initialized; starting raises it and finishing lowers
 * it.
 */
#include "common/system/ModuleTable.h"

void TModuleTable::Add(TModuleRow row)
{
    m_rows.push_back(std::move(row));
}

void TModuleTable::Initialize()
{
    while (m_initialized < static_cast<int>(m_rows.size())) {
        const TModuleRow& row = m_rows[static_cast<size_t>(m_initialized)];
        if (row.Initialize)
            row.Initialize();
        // Counted only after the call returns, so a row that throws is not finalized.
        ++m_initialized;
    }
}

void TModuleTable::Finalize()
{
    while (m_initialized > 0) {
        --m_initialized;
        const TModuleRow& row = m_rows[static_cast<size_t>(m_initialized)];
        if (row.Finalize)
            row.Finalize();
    }
}
