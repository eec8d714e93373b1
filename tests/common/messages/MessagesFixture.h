#pragma once

#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

// A language manager for the test's life, in the language asked.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override { SetLanguages(std::make_shared<TLanguageManager>()); }
    void TearDown() override { SetLanguages(nullptr); }
    void UseLanguage(unsigned char language) { Languages()->SetLanguage(language); }
};
