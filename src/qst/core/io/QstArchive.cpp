#include "qst/core/io/QstArchive.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/progress/WorkTurns.h"
#include "qst/core/document/QstTexts.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QSet>
#include <QtEndian>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

// What the user reads: the entries are the questionnaire's parts, named as
// the archive stores them; libzip's own words only where no text of ours says
// the same.
const TLanguageStrings kEntryMissing{u"La partie \"%s\" du questionnaire est absente",
                                     u"The questionnaire's part \"%s\" is missing"};
const TLanguageStrings kEntryInvalidName{u"Le nom \"%s\" d'une partie du questionnaire n'est pas valable",
                                         u"The name \"%s\" of a questionnaire part is not valid"};
const TLanguageStrings kEntryTwice{u"La partie \"%s\" figure deux fois dans le questionnaire",
                                   u"The questionnaire's part \"%s\" is there twice"};
const TLanguageStrings kEntryEncrypted{u"La partie \"%s\" du questionnaire est chiffrée",
                                       u"The questionnaire's part \"%s\" is encrypted"};
const TLanguageStrings kEntryDamaged{u"La partie \"%s\" du questionnaire est endommagée : %s",
                                     u"The questionnaire's part \"%s\" is damaged: %s"};
const TLanguageStrings kEntryTooLarge{u"La partie \"%s\" du questionnaire est trop grande : %d octets (au plus %d)",
                                      u"The questionnaire's part \"%s\" is too large: %d bytes (at most %d)"};
const TLanguageStrings kEntryOverBudget{
    u"La partie \"%s\" porterait ce que le questionnaire décompresse au-delà de %d octets (fichier de %d octets)",
    u"The questionnaire's part \"%s\" would take what the questionnaire inflates beyond %d bytes (a file of %d "
    u"bytes)"};
const TLanguageStrings kEntryRatio{
    u"La partie \"%s\" du questionnaire se décompresse à plus de %d fois sa taille",
    u"The questionnaire's part \"%s\" inflates to more than %d times its size"};
const TLanguageStrings kTooManyEntries{u"%d entrées (au plus %d)", u"%d entries (at most %d)"};
const TLanguageStrings kWrongCrc{u"somme de contrôle fausse", u"wrong checksum"};
const TLanguageStrings kMoreThanDeclared{u"plus d'octets qu'annoncé", u"more bytes than declared"};
const TLanguageStrings kTruncated{u"données tronquées", u"data cut short"};
const TLanguageStrings& kArchiveUnreadable = QstText::ArchiveUnreadable;
const TLanguageStrings& kZipNotZip = QstText::ZipNotZip;
const TLanguageStrings& kZipInconsistent = QstText::ZipInconsistent;
const TLanguageStrings kZipMethod{u"méthode de compression non prise en charge", u"compression method not supported"};
const TLanguageStrings kZipCompressed{u"données compressées invalides", u"invalid compressed data"};
const TLanguageStrings kZipMemory{u"mémoire insuffisante", u"not enough memory"};
const TLanguageStrings kZipCutShort{u"fichier tronqué", u"the file is cut short"};

[[noreturn]] void Raise(const TLanguageStrings& text, const QString& name)
{
    throw EQstArchiveError(LangTextFmt(text, name));
}

[[noreturn]] void RaiseDamaged(const QString& reason, const QString& name)
{
    throw EQstArchiveError(LangTextFmt(kEntryDamaged, name, reason));
}

QString ZipText(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP: return LangText(kZipNotZip);
    case ZIP_ER_INCONS: return LangText(kZipInconsistent);
    case ZIP_ER_CRC: return LangText(kWrongCrc);
    case ZIP_ER_COMPNOTSUPP: return LangText(kZipMethod);
    case ZIP_ER_ZLIB: return LangText(kZipCompressed);
    case ZIP_ER_MEMORY: return LangText(kZipMemory);
    case ZIP_ER_EOF:
    case ZIP_ER_READ: return LangText(kZipCutShort);
    default: break;
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

quint32 U16(const QByteArray& b, qsizetype i) { return quint32(quint8(b[i])) | quint32(quint8(b[i + 1])) << 8; }
quint32 U32(const QByteArray& b, qsizetype i) { return U16(b, i) | U16(b, i + 2) << 16; }

// `count` bytes at `offset` of the archive that starts at `start` in `file`.
QByteArray ReadAt(QIODevice& file, qint64 start, qint64 offset, qint64 count)
{
    if (!file.seek(start + offset))
        return QByteArray();
    return file.read(count);
}

// The end record of the archive of `size` bytes at `start` in `file`, read
// from its last 64 KiB: where it is (-1: none) and what it says.
struct TEndRecord {
    qint64 At = -1;
    quint32 Entries = 0;
    quint32 DirectorySize = 0;
    quint32 DirectoryAt = 0;
};

TEndRecord FindEndRecord(QIODevice& file, qint64 start, qint64 size)
{
    // 22 bytes and a comment of at most 65,535 at the end.
    constexpr qint64 kRecord = 22;
    const qint64 tailSize = std::min<qint64>(size, kRecord + 0xFFFF);
    const QByteArray tail = ReadAt(file, start, size - tailSize, tailSize);
    TEndRecord record;
    const qsizetype found = tail.size() >= kRecord ? tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4), tail.size() - kRecord)
                                                   : -1;
    if (found < 0)
        return record;
    record.At = size - tailSize + found;
    record.Entries = U16(tail, found + 10);
    record.DirectorySize = U32(tail, found + 12);
    record.DirectoryAt = U32(tail, found + 16);
    return record;
}

// The largest directory read whole to check it before the archive's reader
// does: a questionnaire's is well under a MiB.
constexpr quint32 kLargestDirectory = quint32(16) << 20;

// The first name the central directory holds twice, read straight from the
// file: libzip refuses such a directory with its bare "File already exists".
QString DuplicateName(QIODevice& file, qint64 start, qint64 size, int maxEntries)
{
    const TEndRecord end = FindEndRecord(file, start, size);
    if (end.At < 0 || end.DirectorySize > kLargestDirectory)
        return QString();
    const QByteArray directory = ReadAt(file, start, end.DirectoryAt, end.DirectorySize);
    const int count = std::min<int>(int(end.Entries), maxEntries);
    qsizetype at = 0;
    QSet<QByteArray> seen;
    for (int i = 0; i < count && at + 46 <= directory.size() && U32(directory, at) == 0x02014b50u; ++i) {
        const qsizetype length = U16(directory, at + 28);
        if (at + 46 + length > directory.size())
            break;
        const QByteArray name = directory.mid(at + 46, length);
        if (seen.contains(name))
            return QString::fromUtf8(name);
        seen.insert(name);
        at += 46 + length + U16(directory, at + 30) + U16(directory, at + 32);
    }
    return QString();
}

// libzip's source over the archive's part of a seekable device: every read
// is at the offset libzip asks for, so that entries read at the same time
// (and the device's other readers) never share a position.
struct TDeviceSource {
    QIODevice* File;
    qint64 Start;
    qint64 Size;
    qint64 At = 0;
    zip_error_t Error;
};

zip_int64_t DeviceSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<TDeviceSource*>(state);
    const auto fail = [&](int code) {
        zip_error_fini(&source->Error);
        zip_error_init_with_code(&source->Error, code);
        return zip_int64_t(-1);
    };
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->At = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 want = std::min<qint64>(qint64(std::min<zip_uint64_t>(length, zip_uint64_t(1) << 30)),
                                             source->Size - source->At);
        if (want <= 0)
            return 0;
        const qint64 offset = source->Start + source->At;
        if (source->File->pos() != offset && !source->File->seek(offset))
            return fail(ZIP_ER_SEEK);
        const qint64 read = source->File->read(static_cast<char*>(data), want);
        if (read < 0)
            return fail(ZIP_ER_READ);
        source->At += read;
        return read;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t))
            return fail(ZIP_ER_INVAL);
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = zip_uint64_t(source->Size);
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->Error, data, length);
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(source->At), zip_uint64_t(source->Size),
                                                              data, length, &source->Error);
        if (at < 0)
            return -1;
        source->At = at;
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return source->At;
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->Error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
    default:
        return fail(ZIP_ER_OPNOTSUPP);
    }
}

bool IsFolderName(const QString& name) { return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')); }

} // namespace

QString TQstArchive::Key(const QString& name)
{
    QString key = name;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    const bool rooted = key.startsWith(QLatin1Char('/'))
                        || (key.size() >= 2 && key[1] == QLatin1Char(':') && key[0].isLetter());
    if (key.isEmpty() || rooted)
        Raise(kEntryInvalidName, name);
    for (const QStringView part : QStringView(key).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == u"." || part == u"..")
            Raise(kEntryInvalidName, name);
    }
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            Raise(kEntryInvalidName, name);
    }
    return key.toCaseFolded();
}

TQstArchive::TQstArchive(QIODevice& file, const TQstArchiveLimits& limits) : m_file(&file), m_limits(limits)
{
    OpenArchive();
}

TQstArchive::TQstArchive(const QByteArray& bytes, const TQstArchiveLimits& limits) : m_file(&m_memory), m_limits(limits)
{
    m_memory.setData(bytes);
    m_memory.open(QIODevice::ReadOnly);
    OpenArchive();
}

void TQstArchive::OpenArchive()
{
    m_start = m_file->isSequential() ? 0 : m_file->pos();
    m_size = m_file->isSequential() ? 0 : std::max<qint64>(0, m_file->size() - m_start);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = nullptr;
    if (m_file->isSequential() || !m_file->isReadable()) {
        zip_error_init_with_code(&error, ZIP_ER_READ);
    } else {
        auto* state = new TDeviceSource{m_file, m_start, m_size, 0, {}};
        zip_error_init(&state->Error);
        source = zip_source_function_create(DeviceSourceCall, state, &error);
        if (!source) {
            zip_error_fini(&state->Error);
            delete state;
        }
    }
    if (source)
        m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        const bool duplicate = zip_error_code_zip(&error) == ZIP_ER_EXISTS;
        const QString text = ZipText(zip_error_code_zip(&error));
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        if (duplicate) {
            const QString name = DuplicateName(*m_file, m_start, m_size, m_limits.MaxEntries);
            Raise(kEntryTwice, name.isEmpty() ? QStringLiteral("?") : name);
        }
        throw EQstArchiveError(LangTextFmt(kArchiveUnreadable, text));
    }
    try {
        ReadDirectory();
    } catch (...) {
        // The destructor does not run for an object whose constructor raised.
        zip_discard(m_archive);
        m_archive = nullptr;
        throw;
    }
}

void TQstArchive::ReadDirectory()
{
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    if (count < 0 || count > m_limits.MaxEntries)
        throw EQstArchiveError(LangTextFmt(kArchiveUnreadable, LangTextFmt(kTooManyEntries, int64_t(count),
                                                                           int64_t(m_limits.MaxEntries))));
    int64_t stored = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* guessed = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = guessed ? QString::fromUtf8(guessed) : QString();
        // The guess turns old code-page control bytes into pictographs: the stored bytes decide.
        const char* raw = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        for (const char* c = raw; c && *c; ++c) {
            if (uint8_t(*c) < 0x20 || uint8_t(*c) == 0x7F)
                Raise(kEntryInvalidName, name);
        }
        const QString key = Key(name);
        if (m_index.contains(key))
            Raise(kEntryTwice, name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive, zip_uint64_t(i), 0, &stat) < 0)
            RaiseDamaged(ZipText(zip_error_code_zip(zip_get_error(m_archive))), name);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            Raise(kEntryEncrypted, name);
        if (stat.valid & ZIP_STAT_COMP_SIZE)
            stored += int64_t(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(m_size)));
        m_index.insert(key, i);
        if (!IsFolderName(name)) {
            QString stored = name;
            m_names << stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
        }
    }
    // A directory may claim more stored bytes than the file has: the file's size caps them.
    stored = std::min<int64_t>(stored, m_size);
    const int64_t byRatio = stored > (m_limits.MaxTotalSize - m_limits.ArchiveAllowance) / std::max<int64_t>(1, m_limits.MaxArchiveRatio)
                                ? m_limits.MaxTotalSize
                                : m_limits.ArchiveAllowance + stored * m_limits.MaxArchiveRatio;
    m_budget = std::min(m_limits.MaxTotalSize, byRatio);
}

TQstArchive::~TQstArchive()
{
    if (m_archive)
        zip_discard(m_archive);
}

bool TQstArchive::Contains(const QString& name) const { return m_index.contains(Key(name)); }

bool TQstArchive::HasFolder(const QString& folder) const
{
    const QString key = Key(folder);
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        if (it.key() == key || it.key().startsWith(key + QLatin1Char('/')))
            return true;
    }
    return false;
}

QByteArray TQstArchive::Extract(const QString& name)
{
    const auto found = m_index.constFind(Key(name));
    if (found == m_index.constEnd())
        throw EQstArchiveError(LangTextFmt(kEntryMissing, name), EQstArchiveError::NotFound);
    return Inflate(*found, name);
}

QByteArray TQstArchive::ExtractHead(const QString& name, int count)
{
    const auto found = m_index.constFind(Key(name));
    if (found == m_index.constEnd())
        throw EQstArchiveError(LangTextFmt(kEntryMissing, name), EQstArchiveError::NotFound);
    return Inflate(*found, name, std::max(0, count));
}

zip_file* TQstArchive::OpenEntry(int64_t index, const QString& name, int64_t head, int64_t& declared)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        RaiseDamaged(ZipText(ZIP_ER_INCONS), name);
    const int64_t size = int64_t(stat.size);
    if (size < 0 || size > m_limits.MaxEntrySize)
        throw EQstArchiveError(LangTextFmt(kEntryTooLarge, name, size, m_limits.MaxEntrySize));
    // Refused before anything is inflated: the budget bounds the memory, not only the count.
    declared = head >= 0 ? std::min(head, size) : size;
    if (m_produced + declared > m_budget)
        throw EQstArchiveError(LangTextFmt(kEntryOverBudget, name, m_budget, int64_t(m_size)));
    const int64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? int64_t(stat.comp_size) : 0;
    if (size > m_limits.LargeEntrySize && size > compressed * m_limits.MaxRatio)
        throw EQstArchiveError(LangTextFmt(kEntryRatio, name, m_limits.MaxRatio));
    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        RaiseDamaged(ZipText(zip_error_code_zip(zip_get_error(m_archive))), name);
    return file;
}

// With `head` at 0 or above, only that many bytes at most are inflated and
// counted; the entry is not checked past them.
QByteArray TQstArchive::Inflate(int64_t index, const QString& name, int64_t head)
{
    int64_t declared = 0;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(OpenEntry(index, name, head, declared), zip_fclose);
    // Inflated straight into the result (a copy through a buffer showed in
    // large loads); once the declared size is filled, one more byte is asked
    // for aside, only to find out whether the entry holds more.
    QByteArray out(qsizetype(declared), Qt::Uninitialized);
    int64_t filled = 0;
    char extra = 0;
    for (;;) {
        constexpr int64_t kChunk = 65536;
        char* target = filled < declared ? out.data() + filled : &extra;
        const int64_t want = filled < declared ? std::min(kChunk, declared - filled) : 1;
        // A large entry lets the progress window of its load answer as it is inflated.
        GiveWorkTurn();
        const zip_int64_t read = zip_fread(file.get(), target, zip_uint64_t(want));
        if (read < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            RaiseDamaged(ZipText(code), name);
        }
        if (read == 0)
            break;
        // The declared size is the only size allowed: more is a lie, not data.
        if (filled + read > declared)
            RaiseDamaged(LangText(kMoreThanDeclared), name);
        filled += read;
        // A head is all that was asked for: what follows is not looked at.
        if (head >= 0 && filled == declared)
            break;
    }
    if (head >= 0 && filled < declared) {
        // An entry shorter than its head: the truncation is reported when it is read in full.
        out.truncate(qsizetype(filled));
        m_produced += filled;
        return out;
    }
    if (filled != declared)
        RaiseDamaged(LangText(kTruncated), name);
    m_produced += declared;
    return out;
}

std::unique_ptr<TQstArchive::TEntryStream> TQstArchive::Open(const QString& name)
{
    const auto found = m_index.constFind(Key(name));
    if (found == m_index.constEnd())
        throw EQstArchiveError(LangTextFmt(kEntryMissing, name), EQstArchiveError::NotFound);
    int64_t declared = 0;
    zip_file_t* file = OpenEntry(*found, name, -1, declared);
    // The whole entry is charged now: what is read of it is never more.
    m_produced += declared;
    std::unique_ptr<TEntryStream> stream(new TEntryStream(file, name, declared));
    stream->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return stream;
}

TQstArchive::TEntryStream::TEntryStream(zip_file* file, const QString& name, int64_t size)
    : m_file(file), m_name(name), m_size(size)
{
}

TQstArchive::TEntryStream::~TEntryStream()
{
    zip_fclose(m_file);
}

qint64 TQstArchive::TEntryStream::readData(char* data, qint64 maxSize)
{
    if (!m_failure.isEmpty())
        return -1;
    // Faults are told as Extract tells them; nothing may raise through QIODevice.
    const auto fail = [this](const QString& reason) {
        m_failure = LangTextFmt(kEntryDamaged, m_name, reason);
        setErrorString(m_failure);
        return qint64(-1);
    };
    // Once the declared size is read, one more byte is asked for, only to
    // find out whether the entry holds more.
    char extra = 0;
    const bool past = m_filled >= m_size;
    const zip_int64_t read = zip_fread(m_file, past ? &extra : data,
                                       zip_uint64_t(past ? 1 : std::min<int64_t>(maxSize, m_size - m_filled)));
    if (read < 0)
        return fail(ZipText(zip_error_code_zip(zip_file_get_error(m_file))));
    if (read > 0 && past)
        return fail(LangText(kMoreThanDeclared));
    if (read == 0 && m_filled < m_size && maxSize > 0)
        return fail(LangText(kTruncated));
    m_filled += read;
    return past ? 0 : qint64(read);
}

void TQstArchive::TEntryStream::RaiseFailure() const
{
    if (!m_failure.isEmpty())
        throw EQstArchiveError(m_failure);
}

QStringList TQstArchive::FilesIn(const QString& folder) const
{
    const QString prefix = Key(folder) + QLatin1Char('/');
    QStringList files;
    for (const QString& name : m_names) {
        const QString key = Key(name);
        if (key.startsWith(prefix) && key.indexOf(QLatin1Char('/'), prefix.size()) < 0)
            files << name;
    }
    return files;
}

QByteArray TQstArchive::WithoutEntries(QIODevice& file, const QString& prefix)
{
    // A new archive of the other entries, read from the file in their turn
    // (the original is never held whole). Their compressed bytes go over as
    // they are: nothing is inflated and deflated again, and a part the
    // reader never inflated is not inflated here either.
    TQstArchive source(file);
    const QString key = Key(prefix);
    TssXLSXArchive out;
    for (const QString& name : source.m_names) {
        const QString entry = Key(name);
        if (entry == key || entry.startsWith(key + QLatin1Char('/')))
            continue;
        out.AddStoredCopy(name, source.m_archive, quint64(source.m_index.value(entry)));
    }
    return out.Finish();
}

QString TQstArchive::EndRefusal(QIODevice& stream)
{
    // A file of any size is checked on at most its last 64 KiB and its
    // directory, before a byte of its parts is read.
    const qint64 start = stream.pos();
    const qint64 size = stream.size() - start;
    if (size == 0)
        return LangText(QstText::EmptyFile);
    const TEndRecord end = FindEndRecord(stream, start, size);
    stream.seek(start);
    const QString unreadable = LangTextFmt(QstText::ArchiveUnreadable, LangText(QstText::ZipNotZip));
    if (end.At < 0)
        return unreadable;
    const quint32 entries = end.Entries;
    const quint32 directorySize = end.DirectorySize;
    const quint32 directoryAt = end.DirectoryAt;
    // A ZIP64 archive keeps its true figures elsewhere: its reader checks them.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryAt == 0xFFFFFFFFu)
        return QString();
    if (qint64(directoryAt) + qint64(directorySize) > end.At)
        return LangTextFmt(QstText::ArchiveUnreadable, LangText(QstText::ZipInconsistent));
    // The directory names the parts: one without props.xml is no
    // questionnaire, whatever its size. A directory larger than a
    // questionnaire's is left to the archive's reader.
    if (directorySize > kLargestDirectory)
        return QString();
    const QByteArray directory = ReadAt(stream, start, directoryAt, directorySize);
    stream.seek(start);
    if (directory.size() != qsizetype(directorySize))
        return LangTextFmt(QstText::ArchiveUnreadable, LangText(QstText::ZipInconsistent));
    qsizetype entry = 0;
    for (quint32 i = 0; i < entries; ++i) {
        if (entry + 46 > directory.size() || U32(directory, entry) != 0x02014b50u)
            return QString();  // the archive's reader names what is wrong
        const qsizetype nameLength = U16(directory, entry + 28);
        if (entry + 46 + nameLength > directory.size())
            return QString();
        QString name = QString::fromUtf8(directory.mid(entry + 46, nameLength));
        name.replace(u'\\', u'/');
        if (name.compare(QLatin1String("props.xml"), Qt::CaseInsensitive) == 0)
            return QString();
        entry += 46 + nameLength + U16(directory, entry + 30) + U16(directory, entry + 32);
    }
    return LangText(QstText::NotQuestionnaire);
}
