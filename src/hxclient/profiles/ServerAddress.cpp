#include "hxclient/profiles/ServerAddress.h"

namespace {

// Where the authority ends: its first "/", "?" or "#", else the end.
qsizetype AuthorityEnd(const QString& address, qsizetype from)
{
    for (qsizetype i = from; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u'/' || c == u'?' || c == u'#')
            return i;
    }
    return address.size();
}

} // namespace

QString AddressWithoutUserInfo(const QString& address)
{
    qsizetype start = 0;
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    // A "://" inside the path or query is not the scheme's.
    if (scheme >= 0 && AuthorityEnd(address, 0) >= scheme)
        start = scheme + 3;
    const qsizetype end = AuthorityEnd(address, start);
    // The last "@": a password may hold one that was not percent-encoded.
    const qsizetype at = QStringView(address).left(end).lastIndexOf(u'@');
    if (at < start)
        return address;
    return address.left(start) + address.mid(at + 1);
}
