#pragma once

#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

// A language manager for the test's life, in the language asked.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override { TLanguageManager::CreateInstance(); }
    void TearDown() override { TLanguageManager::FreeInstance(); }
    void UseLanguage(unsigned char language) { TLanguageManager::Instance()->SetLanguage(language); }
};
