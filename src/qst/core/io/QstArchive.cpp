#include "qst/core/io/QstArchive.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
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

// The first name the central directory holds twice, read straight from the
// bytes: libzip refuses such a directory with its bare "File already exists".
QString DuplicateName(const QByteArray& bytes, int maxEntries)
{
    const auto u16 = [&](qsizetype at) { return at + 2 <= bytes.size() ? qFromLittleEndian<uint16_t>(bytes.constData() + at) : 0; };
    const auto u32 = [&](qsizetype at) { return at + 4 <= bytes.size() ? qFromLittleEndian<uint32_t>(bytes.constData() + at) : 0u; };
    const qsizetype eocd = bytes.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > bytes.size())
        return QString();
    qsizetype at = qsizetype(u32(eocd + 16));
    const int count = std::min<int>(u16(eocd + 10), maxEntries);
    QSet<QByteArray> seen;
    for (int i = 0; i < count && at + 46 <= bytes.size() && u32(at) == 0x02014b50u; ++i) {
        const qsizetype length = u16(at + 28);
        if (at + 46 + length > bytes.size())
            break;
        const QByteArray name = bytes.mid(at + 46, length);
        if (seen.contains(name))
            return QString::fromUtf8(name);
        seen.insert(name);
        at += 46 + length + u16(at + 30) + u16(at + 32);
    }
    return QString();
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

TQstArchive::TQstArchive(const QByteArray& bytes, const TQstArchiveLimits& limits) : m_bytes(bytes), m_limits(limits)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source)
        m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        const bool duplicate = zip_error_code_zip(&error) == ZIP_ER_EXISTS;
        const QString text = ZipText(zip_error_code_zip(&error));
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        if (duplicate) {
            const QString name = DuplicateName(m_bytes, m_limits.MaxEntries);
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
            stored += int64_t(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(m_bytes.size())));
        m_index.insert(key, i);
        if (!IsFolderName(name)) {
            QString stored = name;
            m_names << stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
        }
    }
    // A directory may claim more stored bytes than the file has: the file's size caps them.
    stored = std::min<int64_t>(stored, m_bytes.size());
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
        throw EQstArchiveError(LangTextFmt(kEntryOverBudget, name, m_budget, int64_t(m_bytes.size())));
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

QByteArray TQstArchive::WithoutEntries(const QByteArray& bytes, const QString& prefix)
{
    // A new archive of the other entries. (Deleting the entries in place
    // through libzip's buffer source frees memory the buffer shares with
    // the copy it writes, twice.) Their compressed bytes go over as they
    // are: nothing is inflated and deflated again, and a part the reader
    // never inflated is not inflated here either.
    TQstArchive source(bytes);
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
    const auto at = [&](qint64 offset, qint64 count) {
        if (!stream.seek(start + offset))
            return QByteArray();
        return stream.read(count);
    };
    const auto u16 = [](const QByteArray& b, qsizetype i) { return quint32(quint8(b[i])) | quint32(quint8(b[i + 1])) << 8; };
    const auto u32 = [&](const QByteArray& b, qsizetype i) { return u16(b, i) | u16(b, i + 2) << 16; };
    // The end record: 22 bytes and a comment of at most 65,535 at the end.
    constexpr qint64 kRecord = 22;
    const qint64 tailSize = std::min<qint64>(size, kRecord + 0xFFFF);
    const QByteArray tail = at(size - tailSize, tailSize);
    stream.seek(start);
    const qsizetype found = tail.size() >= kRecord ? tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4), tail.size() - kRecord)
                                                   : -1;
    const QString unreadable = LangTextFmt(QstText::ArchiveUnreadable, LangText(QstText::ZipNotZip));
    if (found < 0)
        return unreadable;
    const qint64 record = size - tailSize + found;
    const quint32 entries = u16(tail, found + 10);
    const quint32 directorySize = u32(tail, found + 12);
    const quint32 directoryAt = u32(tail, found + 16);
    // A ZIP64 archive keeps its true figures elsewhere: its reader checks them.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryAt == 0xFFFFFFFFu)
        return QString();
    if (qint64(directoryAt) + qint64(directorySize) > record)
        return LangTextFmt(QstText::ArchiveUnreadable, LangText(QstText::ZipInconsistent));
    // The directory names the parts: one without props.xml is no
    // questionnaire, whatever its size. A directory larger than a
    // questionnaire's is left to the archive's reader.
    constexpr quint32 kLargestDirectory = quint32(16) << 20;
    if (directorySize > kLargestDirectory)
        return QString();
    const QByteArray directory = at(directoryAt, directorySize);
    stream.seek(start);
    if (directory.size() != qsizetype(directorySize))
        return LangTextFmt(QstText::ArchiveUnreadable, LangText(QstText::ZipInconsistent));
    qsizetype entry = 0;
    for (quint32 i = 0; i < entries; ++i) {
        if (entry + 46 > directory.size() || u32(directory, entry) != 0x02014b50u)
            return QString();  // the archive's reader names what is wrong
        const qsizetype nameLength = u16(directory, entry + 28);
        if (entry + 46 + nameLength > directory.size())
            return QString();
        QString name = QString::fromUtf8(directory.mid(entry + 46, nameLength));
        name.replace(u'\\', u'/');
        if (name.compare(QLatin1String("props.xml"), Qt::CaseInsensitive) == 0)
            return QString();
        entry += 46 + nameLength + u16(directory, entry + 30) + u16(directory, entry + 32);
    }
    return LangText(QstText::NotQuestionnaire);
}
