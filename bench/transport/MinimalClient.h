#pragma once
/* The reference the transport is measured against: the least a C program
   does for one exchange (connect, optional verified TLS, length-prefixed
   request and reply, close). */

#include <openssl/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A client context verifying against `caFile`; NULL on failure. */
SSL_CTX* minimal_client_context(const char* caFile);
/* One exchange with 127.0.0.1:`port`; TLS when `ctx` is not NULL, the
   certificate checked for the address 127.0.0.1. Returns the reply's length
   (at most `capacity` bytes are kept in `reply`), or -1. */
int minimal_exchange(unsigned short port, SSL_CTX* ctx, const char* request, int requestLength, char* reply,
                     int capacity);

#ifdef __cplusplus
}
#endif
