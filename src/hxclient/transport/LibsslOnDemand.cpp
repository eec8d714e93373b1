// The libssl entry points the TLS transport calls, passed on to libssl.so.3
// loaded at the first call: only a session over TLS needs it, and its
// relocation was paid by every start. libssl brings libcrypto with it, the
// same copy the program's libcrypto calls reach.

#include "hxclient/transport/LibsslOnDemand.h"

#include "common/system/OnDemandLibrary.h"

#include <openssl/ssl.h>

// Every entry point with its number of parameters; R marks those that release
// what the library made.
#define HX_LIBSSL_ENTRIES(X, R)              \
    X(SSL_CIPHER_get_bits, 2)                \
    X(SSL_CIPHER_get_name, 1)                \
    X(SSL_CTX_ctrl, 4)                       \
    R(SSL_CTX_free, 1)                       \
    X(SSL_CTX_get_cert_store, 1)             \
    X(SSL_CTX_load_verify_locations, 3)      \
    X(SSL_CTX_new, 1)                        \
    X(SSL_CTX_set_default_verify_paths, 1)   \
    X(SSL_CTX_set_verify, 3)                 \
    X(SSL_CTX_set_verify_depth, 2)           \
    X(SSL_alert_desc_string_long, 1)         \
    X(SSL_alert_type_string_long, 1)         \
    X(SSL_check_private_key, 1)              \
    X(SSL_connect, 1)                        \
    X(SSL_ctrl, 4)                           \
    R(SSL_free, 1)                           \
    X(SSL_get0_param, 1)                     \
    X(SSL_get0_peer_certificate, 1)          \
    X(SSL_get_current_cipher, 1)             \
    X(SSL_get_error, 2)                      \
    X(SSL_get_peer_cert_chain, 1)            \
    X(SSL_get_ex_data, 2)                    \
    X(SSL_get_verify_result, 1)              \
    X(SSL_new, 1)                            \
    X(SSL_read, 3)                           \
    X(SSL_set1_host, 2)                      \
    X(SSL_set_bio, 3)                        \
    X(SSL_set_ex_data, 3)                    \
    X(SSL_set_info_callback, 2)              \
    X(SSL_shutdown, 1)                       \
    X(SSL_state_string_long, 1)              \
    X(SSL_use_PrivateKey, 2)                 \
    X(SSL_use_certificate, 2)                \
    X(SSL_write, 3)                          \
    X(TLS_client_method, 0)

HX_OD_BINDING(Libssl, "libssl.so.3", HX_LIBSSL_ENTRIES, nullptr)
