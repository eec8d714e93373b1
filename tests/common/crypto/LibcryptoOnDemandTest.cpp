#include "common/crypto/LibcryptoOnDemand.h"
#include "common/system/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <dlfcn.h>

namespace {

TEST(LibcryptoOnDemand, FirstUseLoadsTheLibraryAndResolvesEveryEntryPoint)
{
    EXPECT_TRUE(Libcrypto().Load()) << Libcrypto().ErrorText().toStdString();
    EXPECT_TRUE(Libcrypto().ErrorText().isEmpty());
    // The forwarders stay inside the executable: exported, they would catch
    // the library's calls to itself.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "X509_free"), reinterpret_cast<void*>(&X509_free));
}

} // namespace
