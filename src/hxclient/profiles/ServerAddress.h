#pragma once
// A server address as it may be shown or logged: the user name and password
// that an address can carry ("http://user:secret@host:80") are left out.

#include <QString>

// Removes the user-info part ("user:secret@") of the address's authority, with
// or without a scheme; everything else is kept as written, so that the user
// recognises the address, even one too broken to be parsed as a URL.
QString AddressWithoutUserInfo(const QString& address);
