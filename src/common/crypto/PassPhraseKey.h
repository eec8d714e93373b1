#pragma once
// Turns a pass phrase of any length into key bytes: a hash that absorbs the
// phrase in 8-byte blocks into four words, expands them into round keys and
// runs those over a 256-byte table, whose first bytes are the key.
//
// The starting values are fixed for good: a key made with other values could
// not decipher what was enciphered before.

#include <QByteArrayView>

#include <cstdint>

// Copies the first `size` bytes (at most 256) of the hash of `passPhrase`
// into `key`.
void PassPhraseToKey(uint8_t* key, int size, QByteArrayView passPhrase);
