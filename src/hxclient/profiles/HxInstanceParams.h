#pragma once
// How to reach one server instance: HTTP address, or server name and port with
// optional TLS and client certificate. A session keeps a private copy.

#include <QString>

enum : unsigned char { smNone = 0, smTLS = 1 };

class THxInstanceParams {
public:
    QString Name;
    bool UseHTTP = false;
    QString URL;
    QString Server;
    qint32 Port = 0;
    unsigned char SecurityMode = smNone;
    bool UseClientCertificate = false;
    // In clear in memory only; profiles keep it scrambled.
    QString CertificatePassword;
    QString CertificateFilePath;
    bool CheckCN = true;

    void Assign(const THxInstanceParams& source) { *this = source; }
};
