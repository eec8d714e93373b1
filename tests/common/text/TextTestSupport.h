#pragma once
// A fixed clock (15 June 2026, noon) and the global format settings and
// default locale restored after each test.

#include "common/base/Clock.h"
#include "common/base/FormatSettings.h"
#include "common/text/Collation.h"

#include <QLocale>
#include <gtest/gtest.h>

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetGlobalFormatSettings();
        TClock::SetFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    }
    void TearDown() override
    {
        SetGlobalFormatSettings(m_saved);
        TClock::SetFixed(std::nullopt);
        SetUserLocale(QLocale::c());
    }

private:
    TFormatSettings m_saved;
};
