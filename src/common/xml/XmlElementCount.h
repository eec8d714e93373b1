#pragma once
// Elements of an XML text counted without parsing it, so that a reader can
// refuse a part by what it holds before it builds anything of it: every
// element, and the children of the lists a reader bounds. Comments, CDATA,
// processing instructions and declarations are skipped; a "<" always opens
// markup (no text or attribute value may hold one), and a tag ends at the
// first ">" outside its quoted values. A text that is no well-formed XML is
// counted as far as it reads; its parser refuses it afterwards.

#include <QByteArrayView>

#include <cstdint>
#include <limits>
#include <vector>

// A list whose children are counted: the local names of its element and its
// ancestors, from the root ({"styles", "fonts"}).
using TXmlListPath = std::vector<QByteArrayView>;

struct TXmlElementCounts {
    std::int64_t Elements = 0;
    // The children of each list asked for, in its order.
    std::vector<std::int64_t> Children;
};

// The counts of `text`; the scan stops once more than `limit` elements are
// counted.
TXmlElementCounts CountXmlElements(QByteArrayView text, const std::vector<TXmlListPath>& lists = {},
                                   std::int64_t limit = std::numeric_limits<std::int64_t>::max());
