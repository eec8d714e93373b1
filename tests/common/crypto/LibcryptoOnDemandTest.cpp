/*
 * Checks that first use loads libcrypto and resolves entry points, with X509_free as sample.
 */
#include "common/crypto/LibcryptoOnDemand.h"

#include "support/OnDemandLibraryChecks.h"

#include <openssl/x509.h>

TEST(LibcryptoOnDemand, FirstUseLoadsTheLibraryAndResolvesEveryEntryPoint)
{
    ExpectLoadsWithEveryEntryPoint(Libcrypto(), "X509_free", reinterpret_cast<void*>(&X509_free));
}
