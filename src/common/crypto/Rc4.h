#pragma once
// RC4 as published: the same call enciphers and deciphers. A fresh state is
// built for each call, so equal inputs always give equal outputs.

#include <QByteArray>
#include <QByteArrayView>

// `key` must hold 1 to 256 bytes (EArgumentOutOfRangeException otherwise).
QByteArray Rc4Transform(QByteArrayView key, QByteArrayView data);
