// The libcrypto entry points the program calls, passed on to libcrypto.so.3
// loaded at the first call: the certificates, PKCS#12 files and AES passwords
// that need it are rare, and the library's relocation was a sizeable part of
// every start.

#include "common/crypto/LibcryptoOnDemand.h"

#include "common/system/OnDemandLibrary.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

// Every entry point with its number of parameters; R marks those that release
// what the library made.
#define HX_LIBCRYPTO_ENTRIES(X, R)           \
    X(ASN1_STRING_get0_data, 1)              \
    X(ASN1_STRING_length, 1)                 \
    X(ASN1_STRING_to_UTF8, 2)                \
    X(ASN1_TIME_to_tm, 2)                    \
    X(BIO_clear_flags, 2)                    \
    X(BIO_ctrl, 4)                           \
    X(BIO_free, 1)                           \
    X(BIO_get_data, 1)                       \
    X(BIO_get_new_index, 0)                  \
    X(BIO_meth_new, 2)                       \
    X(BIO_meth_set_create, 2)                \
    X(BIO_meth_set_ctrl, 2)                  \
    X(BIO_meth_set_read, 2)                  \
    X(BIO_meth_set_write, 2)                 \
    X(BIO_new, 1)                            \
    X(BIO_new_mem_buf, 2)                    \
    X(BIO_s_mem, 0)                          \
    X(BIO_set_data, 2)                       \
    X(BIO_set_flags, 2)                      \
    X(BIO_set_init, 2)                       \
    R(CRYPTO_clear_free, 4)                  \
    R(CRYPTO_free, 3)                        \
    R(ERR_clear_error, 0)                    \
    X(ERR_error_string_n, 3)                 \
    X(ERR_get_error, 0)                      \
    R(EVP_CIPHER_CTX_free, 1)                \
    X(EVP_CIPHER_CTX_new, 0)                 \
    X(EVP_EncryptFinal_ex, 3)                \
    X(EVP_EncryptInit_ex, 5)                 \
    X(EVP_EncryptUpdate, 5)                  \
    R(EVP_PKEY_free, 1)                      \
    X(EVP_PKEY_get0_type_name, 1)            \
    X(EVP_PKEY_get_bits, 1)                  \
    X(EVP_aes_256_cbc, 0)                    \
    X(EVP_sha1, 0)                           \
    X(EVP_sha256, 0)                         \
    X(OBJ_nid2ln, 1)                         \
    X(OBJ_obj2nid, 1)                        \
    X(OBJ_obj2txt, 4)                        \
    X(OPENSSL_sk_num, 1)                     \
    R(OPENSSL_sk_pop_free, 2)                \
    X(OPENSSL_sk_value, 2)                   \
    X(OSSL_LIB_CTX_new, 0)                   \
    X(OSSL_LIB_CTX_set0_default, 1)          \
    X(OSSL_PROVIDER_load, 2)                 \
    X(PEM_read_bio_PKCS7, 4)                 \
    X(PEM_read_bio_X509, 4)                  \
    X(PEM_write_bio_X509, 2)                 \
    R(PKCS12_free, 1)                        \
    X(PKCS12_parse, 5)                       \
    R(PKCS7_free, 1)                         \
    X(RAND_bytes, 2)                         \
    X(X509V3_EXT_print, 4)                   \
    X(X509_EXTENSION_get_data, 1)            \
    X(X509_EXTENSION_get_object, 1)          \
    X(X509_NAME_ENTRY_get_data, 1)           \
    X(X509_NAME_cmp, 2)                      \
    X(X509_NAME_get_entry, 2)                \
    X(X509_NAME_get_index_by_NID, 3)         \
    X(X509_NAME_print_ex, 4)                 \
    X(X509_STORE_add_cert, 2)                \
    X(X509_VERIFY_PARAM_set1_ip_asc, 2)      \
    X(X509_VERIFY_PARAM_set_hostflags, 2)    \
    X(X509_digest, 4)                        \
    R(X509_free, 1)                          \
    X(X509_get0_notAfter, 1)                 \
    X(X509_get0_notBefore, 1)                \
    X(X509_get0_pubkey, 1)                   \
    X(X509_get0_serialNumber, 1)             \
    X(X509_get_ext, 2)                       \
    X(X509_get_ext_count, 1)                 \
    X(X509_get_issuer_name, 1)               \
    X(X509_get_signature_nid, 1)             \
    X(X509_get_subject_name, 1)              \
    X(X509_get_version, 1)                   \
    X(X509_up_ref, 1)                        \
    X(X509_verify_cert_error_string, 1)      \
    X(d2i_AutoPrivateKey, 3)                 \
    X(d2i_PKCS12, 3)                         \
    X(d2i_PKCS7, 3)                          \
    X(d2i_X509, 3)                           \
    X(i2d_PrivateKey, 2)                     \
    X(i2d_X509, 2)

// The table names what the preprocessor leaves in the calling code, not what the source says:
// OPENSSL_clear_free(der, size) becomes CRYPTO_clear_free with a file and a line added, hence 4
// parameters, and sk_X509_num becomes OPENSSL_sk_num with 1. A libcrypto function newly called in
// the program needs an entry there, under that expanded name and with the parameter count of the
// OpenSSL header; one that frees what the library made goes under R, as CRYPTO_free and X509_free
// do. The library name ends in the ABI number 3, so names and counts must be those of that ABI.
HX_OD_BINDING(Libcrypto, "libcrypto.so.3", HX_LIBCRYPTO_ENTRIES, nullptr)

// Wiping memory needs nothing of the library, and the settings scrambler wipes
// its key schedule at start-up: wiping here keeps that from loading libcrypto.
extern "C" HX_OD_HIDDEN void OPENSSL_cleanse(void* ptr, size_t len)
{
    // explicit_bzero writes the zeros even when the buffer is not read again, where a compiler may
    // drop a plain memset; callers wipe keys and passwords just before the buffers go, so this
    // matters. A len of 0 writes nothing. The function keeps OpenSSL's name, C linkage and
    // parameters, because code compiled against openssl/crypto.h, such as TCryptP12::Open and the
    // wiping in PasswordEncryption.cpp, calls it by that declaration. It has no entry in the table
    // above because its body is here, so it works whether or not libcrypto is loaded.
    explicit_bzero(ptr, len);
}
