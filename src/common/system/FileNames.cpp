#include "common/system/FileNames.h"

#include "common/text/Graphemes.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

#include <unistd.h>

namespace {

// No type the desktop knows has a longer extension: past it, what follows the
// last dot is part of the name, not its type.
constexpr qsizetype kMaxExtensionBytes = 32;

bool InsidePair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate();
}

} // namespace

qsizetype EncodedFileNameSize(QStringView text) { return QFile::encodeName(text.toString()).size(); }

QString EncodedFileNameStart(const QString& text, qsizetype room)
{
    if (EncodedFileNameSize(text) <= room)
        return text;
    qsizetype bytes = 0;
    qsizetype end = 0;
    // A character takes a byte at least: what lies further can never be kept.
    const QString start = text.left(room + 2);
    // The grapheme finder is not trusted alone: the one of the Qt this
    // program builds with places boundaries inside surrogate pairs and emoji
    // sequences when another script shares the run.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start);
    for (qsizetype next = graphemes.toNextBoundary(); next > end; next = graphemes.toNextBoundary()) {
        if (!IsCharacterBoundary(text, next))
            continue;
        const qsizetype size = EncodedFileNameSize(QStringView(text).mid(end, next - end));
        if (bytes + size > room)
            break;
        bytes += size;
        end = next;
    }
    if (end > 0)
        return text.left(end);
    // The first grapheme alone passes the room (a letter under hundreds of marks).
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = InsidePair(text, i + 1) ? 2 : 1;
        const qsizetype size = EncodedFileNameSize(QStringView(text).mid(i, step));
        if (bytes + size > room)
            break;
        bytes += size;
        end = i += step;
    }
    return text.left(end);
}

qsizetype FileNameBytesIn(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? std::min<qsizetype>(limit, NAME_MAX) : NAME_MAX;
}

QString FittedFileName(const QString& name, qsizetype maxBytes)
{
    if (EncodedFileNameSize(name) <= maxBytes)
        return name;
    // The extension tells the desktop the file's type: the name is cut before it.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (EncodedFileNameSize(extension) > std::min(kMaxExtensionBytes, maxBytes / 2))
        extension.clear();
    const QString kept =
        EncodedFileNameStart(name.left(name.size() - extension.size()), maxBytes - EncodedFileNameSize(extension));
    return kept.isEmpty() ? QString() : kept + extension;
}

QString ProposedFileName(const QString& documentName, const QString& extension, qsizetype maxBytes)
{
    QString base =
        documentName.mid(std::max(documentName.lastIndexOf(QLatin1Char('/')), documentName.lastIndexOf(QLatin1Char('\\'))) + 1);
    base.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (const qsizetype dot = base.lastIndexOf(QLatin1Char('.')); dot > 0)
        base.truncate(dot);
    qsizetype first = 0;
    while (first < base.size() && (base.at(first) == QLatin1Char('.') || base.at(first).isSpace()))
        ++first;
    base = base.mid(first).trimmed();
    return base.isEmpty() ? QString() : FittedFileName(base + extension, maxBytes);
}
