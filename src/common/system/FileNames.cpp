#include "common/system/FileNames.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

#include <unistd.h>

namespace {

// No type the desktop knows has a longer extension: past it, what follows the
// last dot is part of the name, not its type.
constexpr qsizetype kMaxExtensionBytes = 32;

} // namespace

qsizetype EncodedFileNameSize(QStringView text) { return QFile::encodeName(text.toString()).size(); }

QString EncodedFileNameStart(const QString& text, qsizetype room)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    // A character takes a byte at least: what lies further can never be kept.
    const QString start = text.left(room + 2);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start);
    for (qsizetype next = graphemes.toNextBoundary(); next > end; next = graphemes.toNextBoundary()) {
        const qsizetype size = EncodedFileNameSize(QStringView(start).mid(end, next - end));
        if (bytes + size > room)
            break;
        bytes += size;
        end = next;
    }
    if (end > 0)
        return text.left(end);
    // The first grapheme alone passes the room (a letter under hundreds of marks).
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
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
