/*
 * Checks that libssl loads on first use with its entry points, SSL_free among them.
 */
#include "hxclient/transport/LibsslOnDemand.h"

#include "support/OnDemandLibraryChecks.h"

#include <openssl/ssl.h>

TEST(LibsslOnDemand, FirstUseLoadsTheLibraryAndResolvesEveryEntryPoint)
{
    ExpectLoadsWithEveryEntryPoint(Libssl(), "SSL_free", reinterpret_cast<void*>(&SSL_free));
}
