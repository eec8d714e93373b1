#pragma once
// The check every binding of a library loaded at its first use gets.

#include "common/system/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// The library loads and every entry point of the binding resolves; and the
// forwarder of `name` (at `forwarder`) stays inside the executable: exported,
// it would catch the library's calls to itself.
inline void ExpectLoadsWithEveryEntryPoint(TOnDemandLibrary& library, const char* name, void* forwarder)
{
    EXPECT_TRUE(library.Load()) << library.ErrorText().toStdString();
    EXPECT_TRUE(library.ErrorText().isEmpty());
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), forwarder) << name;
}
