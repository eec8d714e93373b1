#include "hxclient/transport/LibsslOnDemand.h"
#include "common/system/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <dlfcn.h>

namespace {

TEST(LibsslOnDemand, FirstUseLoadsTheLibraryAndResolvesEveryEntryPoint)
{
    EXPECT_TRUE(Libssl().Load()) << Libssl().ErrorText().toStdString();
    EXPECT_TRUE(Libssl().ErrorText().isEmpty());
    // The forwarders stay inside the executable: exported, they would catch
    // the library's calls to itself.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "SSL_free"), reinterpret_cast<void*>(&SSL_free));
}

} // namespace
