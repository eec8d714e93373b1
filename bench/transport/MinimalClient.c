/*
 * Makes one blocking request and reply over a new loopback connection, in plain TCP or, given a
 * context, in TLS. The caller builds the context once and can use it for many exchanges, while
 * each exchange opens and closes its own socket. Sending and receiving share one loop, which hides
 * partial transfers and the choice between TLS and plain.
 */
#include "MinimalClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

SSL_CTX* minimal_client_context(const char* caFile)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, NULL);
    if (SSL_CTX_load_verify_locations(ctx, caFile, NULL) != 1) {
        SSL_CTX_free(ctx);
        return NULL;
    }
    return ctx;
}

/* Returns 0 only once all `size` bytes have moved, as one call may move fewer: 10 wanted and 4
   moved leave 6 to go from data + 4. A peer closing early gives -1. */
static int io_all(int fd, SSL* ssl, char* data, int size, int writing)
{
    int done = 0;
    while (done < size) {
        int n;
        if (ssl)
            n = writing ? SSL_write(ssl, data + done, size - done) : SSL_read(ssl, data + done, size - done);
        else
            n = (int)(writing ? send(fd, data + done, (size_t)(size - done), MSG_NOSIGNAL)
                              : recv(fd, data + done, (size_t)(size - done), 0));
        if (n <= 0)
            return -1;
        done += n;
    }
    return 0;
}

int minimal_exchange(unsigned short port, SSL_CTX* ctx, const char* request, int requestLength, char* reply,
                     int capacity)
{
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int result = -1;
    SSL* ssl = NULL;
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0)
        goto done;
    if (ctx) {
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
        if (SSL_connect(ssl) != 1)
            goto done;
    }
    char message[4096];
    /* The prefix counts the request alone: a request of 22 bytes has the prefix 22 and sends 26
       bytes, in one buffer. */
    uint32_t length = (uint32_t)requestLength;
    memcpy(message, &length, 4); /* little-endian host */
    memcpy(message + 4, request, (size_t)requestLength);
    if (io_all(fd, ssl, message, requestLength + 4, 1) != 0 || io_all(fd, ssl, (char*)&length, 4, 0) != 0)
        goto done;
    if ((int)length > capacity || io_all(fd, ssl, reply, (int)length, 0) != 0)
        goto done;
    result = (int)length;
/* Failures arrive here with `result` still -1, and with `ssl` NULL if TLS was not begun. */
done:
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    close(fd);
    return result;
}
