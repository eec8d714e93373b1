/*
 * Counts elements in raw XML bytes, and the children of chosen parent paths, without building a
 * tree. One forward scan jumps from "<" to "<", skips comments, CDATA and processing instructions,
 * and tracks nesting by depth. Names are views into the input and are compared without prefix.
 */
#include "common/xml/XmlElementCount.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '<';
}

} // namespace

TXmlElementCounts CountXmlElements(QByteArrayView text, const std::vector<TXmlListPath>& lists, std::int64_t limit)
{
    TXmlElementCounts counts;
    counts.Children.assign(lists.size(), 0);
    size_t deepest = 0;
    for (const TXmlListPath& path : lists)
        deepest = std::max(deepest, path.size());
    // The names of the open elements down to the deepest list; past it only
    // the depth, so that deep nesting costs no memory.
    std::vector<QByteArrayView> open;
    size_t depth = 0;
    const char* data = text.data();
    const qsizetype size = text.size();
    // A missing terminator gives the end of the text, which ends the scan.
    const auto skipPast = [&](qsizetype from, QByteArrayView end) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? size : at + end.size();
    };
    // Stops once the limit is passed: with limit 100 the count ends at 101 at most, enough to tell
    // that there were more.
    for (qsizetype i = 0; i < size && counts.Elements <= limit;) {
        const void* lt = std::memchr(data + i, '<', size_t(size - i));
        if (!lt)
            break;
        i = static_cast<const char*>(lt) - data + 1;
        if (i >= size)
            break;
        const QByteArrayView rest = text.sliced(i);
        if (rest.front() == '/') {
            // End tags are not matched by name; one met at depth 0 leaves the depth alone.
            if (depth > 0 && --depth < open.size())
                open.resize(depth);
            i = skipPast(i, ">");
            continue;
        }
        if (rest.front() == '?') {
            i = skipPast(i, "?>");
            continue;
        }
        if (rest.startsWith("!--")) {
            i = skipPast(i + 3, "-->");
            continue;
        }
        if (rest.startsWith("![CDATA[")) {
            i = skipPast(i + 8, "]]>");
            continue;
        }
        // For a declaration such as DOCTYPE, i is already past "<", so the scan simply resumes at
        // the next one.
        if (rest.front() == '!')
            continue;
        qsizetype end = i;
        while (end < size && !IsNameEnd(data[end]))
            ++end;
        QByteArrayView name = text.sliced(i, end - i);
        if (const qsizetype colon = name.indexOf(':'); colon >= 0)
            name = name.sliced(colon + 1);
        ++counts.Elements;
        for (size_t k = 0; k < lists.size(); ++k)
            if (lists[k].size() == depth && std::equal(open.begin(), open.end(), lists[k].begin()))
                ++counts.Children[k];
        // The tag's end, outside its quoted values: "/>" closes it at once.
        char quote = 0;
        bool empty = false;
        for (; end < size; ++end) {
            const char c = data[end];
            if (c == '<')
                break;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // In <a b="/"> the character before ">" is the quote, so the slash inside the
                // value does not make the element empty.
                empty = data[end - 1] == '/';
                break;
            }
        }
        if (!empty) {
            if (depth < deepest)
                open.push_back(name);
            ++depth;
        }
        i = end;
    }
    return counts;
}
