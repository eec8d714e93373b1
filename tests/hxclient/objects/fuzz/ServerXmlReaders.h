#pragma once
// The readers of server replies that the fuzz target drives: one row per
// reader, chosen by the first byte of the input. Each reader loads its
// objects from the document's root and uses them the way the client does
// (writing back, sorting, building trees), so that what a reply can put in
// an object is exercised too.

#include "hxclient/xml/HxXmlNode.h"

#include <cstddef>

struct TServerXmlReader {
    const char* Name;
    void (*Read)(const THxXmlNode& root);
};

extern const TServerXmlReader kServerXmlReaders[];
extern const std::size_t kServerXmlReaderCount;
