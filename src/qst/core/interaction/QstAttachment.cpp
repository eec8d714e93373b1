#include "qst/core/interaction/QstAttachment.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/ApplicationModule.h"
#include "common/system/AtomicFile.h"
#include "common/system/ExecutableFiles.h"
#include "common/system/FileNames.h"
#include "common/system/TempFiles.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/interaction/QstDesktop.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/cells/ssCell.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr TLanguageStrings ExtensionRefused{u"L'extension du fichier %s n'est pas autorisée.",
                                            u"The file extension %s is not allowed."};
constexpr TLanguageStrings CannotOpen{
    u"Impossible d'ouvrir le fichier : \r\n%s.\rVérifiez qu'il n'est pas utilisé par un autre processus.",
    u"Unable to open file:\r\n%s.\rPlease check that it is not used by another process."};
constexpr TLanguageStrings TooLarge{u"Cette pièce jointe dépasse les %1.2f Mo autorisés.",
                                    u"This attachment's size is over %1.2f MB."};
constexpr TLanguageStrings ExecutableRefused{u"Les fichiers exécutables sont interdits dans les pièces jointes.",
                                             u"Executable files are not allowed in attachments."};
constexpr TLanguageStrings ProgramRefused{
    u"Le fichier \"%s\" est refusé : c'est un programme, que le bureau exécuterait.",
    u"The file \"%s\" is refused: it is a program, which the desktop would run."};
constexpr TLanguageStrings ScriptRefused{u"Le fichier \"%s\" est refusé : c'est un script, que le bureau exécuterait.",
                                         u"The file \"%s\" is refused: it is a script, which the desktop would run."};
constexpr TLanguageStrings LauncherRefused{
    u"Le fichier \"%s\" est refusé : c'est un lanceur du bureau, qui démarrerait un programme.",
    u"The file \"%s\" is refused: it is a desktop launcher, which would start a program."};
constexpr TLanguageStrings CannotWrite{
    u"Impossible d'écrire le fichier \"%s\" \rVérifiez qu'il n'est pas en lecture seule ou utilisé par un autre "
    u"processus et réessayez.",
    u"Unable to write file \"%s\"\rMake sure it is not readonly or being used by another process and try again."};
constexpr TLanguageStrings AttachCaption{u"Pièce jointe \"%s\"", u"Attachment \"%s\""};
constexpr TLanguageStrings NameRefused{u"Le nom de fichier \"%s\" ne peut pas être utilisé : %s",
                                       u"The file name \"%s\" cannot be used: %s"};
constexpr TLanguageStrings NoFileNamed{u"il ne nomme aucun fichier.", u"it names no file."};
constexpr TLanguageStrings StartsWithDash{u"il commence par un tiret, qu'un programme prendrait pour une option.",
                                          u"it starts with a dash, which a program would take for an option."};
constexpr TLanguageStrings HoldsControl{u"il contient un caractère de contrôle (%s).",
                                        u"it holds a control character (%s)."};
constexpr TLanguageStrings HoldsDirectionControl{
    u"il contient une marque de sens d'écriture (%s), qui peut montrer une autre extension que celle du fichier.",
    u"it holds a writing-direction control (%s), which can show another extension than the file's own."};
constexpr TLanguageStrings NameTooLong{
    u"Le nom de fichier \"%s\" est trop long pour le dossier où il serait écrit.",
    u"The file name \"%s\" is too long for the folder it would be written in."};

constexpr double BytesPerMB = 1048576.0;
constexpr double DefaultCapMB = 100;

const QString& Setting(const QString& name, QString& value)
{
    value.clear();
    if (TOmbModule* module = ApplicationModule())
        module->ReadString(1, name, value);
    return value;
}

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// The embeddings, overrides and isolates: they reorder what follows them as
// it is shown.
bool IsDirectionOverride(QChar c)
{
    return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
}

// Names are shown bounded and printable, in the order of their characters.
QString Shown(const QString& text)
{
    QString shown;
    for (const QChar c : QStringView(text).left(260))
        shown += IsControl(c) || IsDirectionOverride(c) ? QChar(u'?') : c;
    return shown;
}

// What follows the last separator of either kind.
QString LastComponent(const QString& name)
{
    return name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
}

QString DottedExtension(const QString& name)
{
    const QString base = LastComponent(name);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : base.mid(dot);
}

// Whether the name fits its folder: file systems bound a name in the bytes of
// its encoded form, not in characters.
bool NameFitsIn(const QString& path)
{
    const QFileInfo info(path);
    return EncodedFileNameSize(info.fileName()) <= FileNameBytesIn(info.absolutePath());
}

QString DropLeadingQuote(const QString& path)
{
    return path.startsWith(QLatin1Char('\'')) ? path.mid(1) : path;
}

bool PatternListMatches(const QString& list, const QString& starred)
{
    for (const QString& entry : list.split(QLatin1Char(';'))) {
        const QString e = entry.trimmed();
        if (e == QLatin1String("*.*") || e.compare(starred, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool SizeAllowed(int64_t bytes, double maxSize, QString& message)
{
    const double cap = maxSize > 0 ? maxSize : AttachmentSizeCapMB();
    if (cap > 0 && double(bytes) / BytesPerMB > cap) {
        message = LangTextFmt(TooLarge, cap);
        return false;
    }
    return true;
}

bool FilterAllowed(const QString& name, const QString& filter, bool checkFilter, QString& message)
{
    if (checkFilter && !filter.isEmpty() && !AttachmentFilterMatches(DottedExtension(name), filter)) {
        message = LangTextFmt(ExtensionRefused, Shown(name));
        return false;
    }
    return true;
}

// The types of the shared MIME database that the desktop runs rather than
// shows, with their aliases; a type that inherits one of them is one too.
const QSet<QString>& ProgramTypes()
{
    static const QSet<QString> types{
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-elf"),
        QStringLiteral("application/x-mach-binary"), QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"), QStringLiteral("application/x-dosexec"),
        QStringLiteral("application/vnd.microsoft.portable-executable"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"), QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/java-archive"), QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"), QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/vnd.flatpak"), QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"), QStringLiteral("application/x-ms-application"),
        QStringLiteral("application/hta")};
    return types;
}

const QSet<QString>& ScriptTypes()
{
    static const QSet<QString> types{
        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-csh"),
        QStringLiteral("text/x-python"), QStringLiteral("text/x-python2"), QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-python-bytecode"), QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-perl"), QStringLiteral("application/x-ruby"), QStringLiteral("text/x-ruby"),
        QStringLiteral("application/javascript"), QStringLiteral("text/javascript"),
        QStringLiteral("application/x-javascript"), QStringLiteral("application/x-php"), QStringLiteral("text/x-php"),
        QStringLiteral("text/x-tcl"), QStringLiteral("application/x-tcl"), QStringLiteral("text/x-lua"),
        QStringLiteral("application/x-awk"), QStringLiteral("application/x-bat"), QStringLiteral("application/x-powershell"),
        QStringLiteral("text/vbscript"), QStringLiteral("text/x-vbscript"), QStringLiteral("text/x-ms-regedit"),
        QStringLiteral("application/x-wine-extension-msc")};
    return types;
}

enum class TRunnable { None, Program, Script, Launcher };

TRunnable RunnableKind(const QMimeType& type)
{
    if (!type.isValid())
        return TRunnable::None;
    const QStringList names = QStringList{type.name()} + type.aliases() + type.allAncestors();
    const auto any = [&](const auto& test) { return std::any_of(names.begin(), names.end(), test); };
    if (any([](const QString& n) { return n == QLatin1String("application/x-desktop"); }))
        return TRunnable::Launcher;
    // Scripts first: the database makes them executables too.
    if (any([](const QString& n) { return ScriptTypes().contains(n) || n.startsWith(QLatin1String("text/x-script.")); }))
        return TRunnable::Script;
    if (any([](const QString& n) { return ProgramTypes().contains(n); }))
        return TRunnable::Program;
    return TRunnable::None;
}

// What the desktop would make of the file, by its name and by its content:
// the first runnable kind of the types either gives.
TRunnable RunnableFile(const QString& base, const QByteArray& content)
{
    const QMimeDatabase database;
    QList<QMimeType> types = database.mimeTypesForFileName(base);
    types << database.mimeTypeForData(content) << database.mimeTypeForFileNameAndData(base, content);
    for (const QMimeType& type : types)
        if (const TRunnable kind = RunnableKind(type); kind != TRunnable::None)
            return kind;
    return TRunnable::None;
}

// A regular file read whole, refused above `limit` bytes; never blocks on a pipe or a device.
bool ReadRegularFile(const QString& path, int64_t limit, QByteArray& bytes, int64_t& size, QString& message)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        message = LangTextFmt(CannotOpen, Shown(path));
        return false;
    }
    size = file.size();
    if (size > limit)
        return true;
    bytes = file.read(limit + 1);
    if (file.error() != QFile::NoError) {
        message = LangTextFmt(CannotOpen, Shown(path));
        return false;
    }
    size = bytes.size();
    return true;
}

int64_t CapBytes(double maxSize)
{
    const double cap = maxSize > 0 ? maxSize : AttachmentSizeCapMB();
    return int64_t(std::min(cap > 0 ? cap : DefaultCapMB, 4096.0) * BytesPerMB);
}

struct TAttachmentCell {
    TssQstCellInfo* Info = nullptr;
    TQstComponentAttachment* Component = nullptr;
    QString Name;
};

TAttachmentCell AttachmentCell(TQstSheet& sheet, int col, int row)
{
    TAttachmentCell cell;
    cell.Info = sheet.GetCellInfo(col, row);
    cell.Component = cell.Info ? dynamic_cast<TQstComponentAttachment*>(cell.Info->Component()) : nullptr;
    if (const TssValue* value = TssCell(&sheet, col, row).GetValue(); value && value->Kind() == TssValueKind::String)
        cell.Name = value->GetText();
    return cell;
}

// A new folder of the user's alone inside the private temporary folder `base`.
QString NewPrivateFolder(const QString& base, QString& message)
{
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(QStringLiteral("qst-XXXXXX")));
    if (!mkdtemp(pattern.data())) {
        message = QString::fromLocal8Bit(strerror(errno));
        return QString();
    }
    return QFile::decodeName(pattern);
}

// Exclusively, mode 0600, never through a link.
bool WriteNewFile(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

} // namespace

const char* const DefaultRefusedExtensions =
    ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC;.MSI;.MSP;.SCR;.PIF;.CPL;.HTA;.JAR;.LNK;.PS1;.REG;"
    ".SH;.BASH;.CSH;.KSH;.ZSH;.RUN;.BIN;.APPIMAGE;.DESKTOP;.PY;.PYW;.PYZ;.PYC;.PL;.RB;.PHP;.JNLP;.APPLICATION;"
    ".SCF;.WSC;.MSH;.PSM1;.GADGET;.FLATPAKREF";

QString AttachmentDialogFilter(const QString& filter)
{
    const QString windows = filter.contains(QLatin1Char('|')) ? filter : filter + QLatin1Char('|') + filter;
    const QStringList parts = windows.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';')))
            if (!p.trimmed().isEmpty())
                patterns << p.trimmed();
        if (patterns.isEmpty())
            continue;
        QString description = parts.at(i).trimmed();
        description.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return entries.isEmpty() ? QStringLiteral("* (*)") : entries.join(QStringLiteral(";;"));
}

bool AttachmentFilterMatches(const QString& extension, const QString& filter)
{
    const QString starred =
        QLatin1Char('*') + (extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension);
    if (!filter.contains(QLatin1Char('|')))
        return PatternListMatches(filter, starred);
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2)
        if (PatternListMatches(parts.at(i).trimmed(), starred))
            return true;
    return false;
}

bool CheckAttachmentFile(const QString& path, const QString& filter, bool checkFilter, QString& message,
                         double maxSize)
{
    message.clear();
    const QString file = DropLeadingQuote(path);
    if (!FilterAllowed(file, filter, checkFilter, message))
        return false;
    QByteArray bytes;
    int64_t size = 0;
    if (!ReadRegularFile(file, CapBytes(maxSize), bytes, size, message))
        return false;
    if (!SizeAllowed(size, maxSize, message))
        return false;
    return IsAllowedAttachmentContent(file, bytes, message);
}

bool CheckAttachmentStream(const QString& name, const QString& filter, bool checkFilter, QString& message,
                           double maxSize, const QByteArray& stream)
{
    message.clear();
    const QString file = DropLeadingQuote(name);
    return FilterAllowed(file, filter, checkFilter, message) && SizeAllowed(stream.size(), maxSize, message);
}

bool IsAllowedAttachment(const QString& path, QString& message)
{
    message.clear();
    if (path.trimmed().isEmpty())
        return true;
    QByteArray bytes;
    int64_t size = 0;
    if (!ReadRegularFile(path, CapBytes(0), bytes, size, message))
        return false;
    if (!SizeAllowed(size, 0, message))
        return false;
    return IsAllowedAttachmentContent(path, bytes, message);
}

bool IsAllowedAttachmentContent(const QString& name, const QByteArray& content, QString& message)
{
    message.clear();
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (IsExecutableStream(buffer)) {
        message = LangText(ExecutableRefused);
        return false;
    }
    const QString base = LastComponent(name);
    switch (RunnableFile(base, content)) {
    case TRunnable::Program: message = LangTextFmt(ProgramRefused, Shown(base)); return false;
    case TRunnable::Script: message = LangTextFmt(ScriptRefused, Shown(base)); return false;
    case TRunnable::Launcher: message = LangTextFmt(LauncherRefused, Shown(base)); return false;
    case TRunnable::None: break;
    }
    const QString extension = DottedExtension(name);
    if (!extension.isEmpty())
        for (const QString& e : RefusedAttachmentExtensions())
            if (e.compare(extension, Qt::CaseInsensitive) == 0) {
                message = LangTextFmt(ExtensionRefused, Shown(name));
                return false;
            }
    return true;
}


QString AttachmentNameRefusal(const QString& name)
{
    const QString base = LastComponent(name);
    const auto refused = [&name](const QString& reason) { return LangTextFmt(NameRefused, Shown(name), reason); };
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return refused(LangText(NoFileNamed));
    if (base.startsWith(QLatin1Char('-')))
        return refused(LangText(StartsWithDash));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QChar c = base.at(i);
        const QString code = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        if (IsControl(c))
            return refused(LangTextFmt(HoldsControl, code));
        // The marks that only lean what is around them one way are the
        // words' own (Arabic, Hebrew), but not at the type, whose letters
        // and dot they could move.
        const bool mark = c.unicode() == 0x200E || c.unicode() == 0x200F || c.unicode() == 0x061C;
        if (IsDirectionOverride(c) || (mark && dot >= 0 && i >= dot - 1))
            return refused(LangTextFmt(HoldsDirectionControl, code));
    }
    return QString();
}

QString AttachmentBaseName(const QString& name)
{
    if (!AttachmentNameRefusal(name).isEmpty())
        return QString();
    return FittedFileName(LastComponent(name), NAME_MAX);
}

QString AttachmentSaveName(const QString& stored, const QString& componentName)
{
    // The last component, without the leading dots and dashes that would
    // make it hidden or an option; empty when a character is no file
    // system's.
    const auto plain = [](const QString& name) {
        QString kept = LastComponent(name).trimmed();
        qsizetype first = 0;
        while (first < kept.size() && (kept.at(first) == u'.' || kept.at(first) == u'-' || kept.at(first).isSpace()))
            ++first;
        kept = kept.mid(first);
        static const QString forbidden = QStringLiteral("<>:\"|?*");
        if (std::any_of(kept.begin(), kept.end(), [](QChar c) { return forbidden.contains(c); })
            || !AttachmentNameRefusal(kept).isEmpty())
            return QString();
        return kept;
    };
    if (QString name = plain(stored); !name.isEmpty())
        return FittedFileName(name, NAME_MAX);
    QString name = plain(componentName);
    const QString extension = DottedExtension(stored);
    const bool plainExtension = extension.size() > 1 && extension.size() <= 16
                                && std::all_of(extension.begin() + 1, extension.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (!name.isEmpty() && plainExtension && !name.endsWith(extension, Qt::CaseInsensitive))
        name += extension;
    return FittedFileName(name, NAME_MAX);
}

QStringList RefusedAttachmentExtensions()
{
    QString setting;
    const QString lists[] = {QString::fromLatin1(DefaultRefusedExtensions),
                             Setting(QStringLiteral("AttachmentRefusedExtensions"), setting),
                             qEnvironmentVariable("PATHEXT")};
    QStringList out;
    for (const QString& list : lists)
        for (const QString& entry : list.split(QLatin1Char(';'))) {
            const QString e = entry.trimmed();
            if (!e.isEmpty())
                out << (e.startsWith(QLatin1Char('.')) ? e : QLatin1Char('.') + e);
        }
    out.removeDuplicates();
    return out;
}

double AttachmentSizeCapMB()
{
    double value = 0;
    if (TOmbModule* module = ApplicationModule(); module && module->ReadFloat(1, QStringLiteral("AttachmentMaxSizeMB"), value)
                                                  && value > 0)
        return value;
    return DefaultCapMB;
}

bool AttachFile(TQstSheet& sheet, int col, int row, const QString& path, QString& message)
{
    TQuestionnaire& questionnaire = sheet.Questionnaire();
    TAttachmentCell cell = AttachmentCell(sheet, col, row);
    if (questionnaire.Mode() != TQuestionnaire::Answer || !cell.Info || !cell.Component || cell.Component->ReadOnly
        || sheet.IsConditionallyLocked(col, row))
        return false;
    if (!CheckAttachmentFile(path, cell.Component->FileFilter, false, message, cell.Component->MaxSize))
        return false;
    const QString file = DropLeadingQuote(path);
    QByteArray bytes;
    int64_t size = 0;
    if (!ReadRegularFile(file, CapBytes(cell.Component->MaxSize), bytes, size, message))
        return false;
    // The file may have grown or changed since it was checked: what is kept is what is checked.
    if (!SizeAllowed(size, cell.Component->MaxSize, message) || !IsAllowedAttachmentContent(file, bytes, message))
        return false;
    const QString name = QFileInfo(file).fileName();
    TssCell target(&sheet, col, row);
    questionnaire.CancelStack().Push(LangTextFmt(AttachCaption, name), &target, TQstCancelKind::CustomInput);
    cell.Info->SetContent(QByteArray());
    cell.Info->SetContent(std::move(bytes));
    bool circular = false;
    sheet.SetInput(col, row, name, circular);
    questionnaire.Modified = true;
    return true;
}

bool SaveAttachmentTo(TQstSheet& sheet, int col, int row, const QString& path, QString& message)
{
    const TAttachmentCell cell = AttachmentCell(sheet, col, row);
    if (!cell.Info || cell.Info->HasNoContent() || cell.Name.isEmpty())
        return false;
    // A name typed longer than the folder takes would fail as if the file were locked.
    if (!NameFitsIn(path)) {
        message = LangTextFmt(NameTooLong, Shown(QFileInfo(path).fileName()));
        return false;
    }
    if (!WriteDocumentAtomically(path, cell.Info->Content())) {
        message = LangTextFmt(CannotWrite, Shown(path));
        return false;
    }
    return true;
}

bool OpenAttachment(TQstSheet& sheet, int col, int row, QString& written, QString& message)
{
    written.clear();
    const TAttachmentCell cell = AttachmentCell(sheet, col, row);
    if (!cell.Info || cell.Info->HasNoContent() || cell.Name.isEmpty())
        return false;
    message = AttachmentNameRefusal(cell.Name);
    if (!message.isEmpty())
        return false;
    const QString baseName = AttachmentBaseName(cell.Name);
    QString base;
    try {
        base = PrivateTempFolder();
    } catch (const std::exception&) {
        message = LangTextFmt(CannotWrite, Shown(baseName));
        return false;
    }
    // Shortened again when the private folder's file system takes less than most.
    const QString name = FittedFileName(baseName, FileNameBytesIn(base));
    if (name.isEmpty()) {
        message = LangTextFmt(NameTooLong, Shown(baseName));
        return false;
    }
    // Refused before anything is written: the desktop never sees it.
    if (!IsAllowedAttachmentContent(name, cell.Info->Content(), message))
        return false;
    const QString folder = NewPrivateFolder(base, message);
    if (folder.isEmpty()) {
        message = LangTextFmt(CannotWrite, Shown(name));
        return false;
    }
    sheet.Questionnaire().AttachmentFolders() << folder;
    const QString path = QDir(folder).filePath(name);
    if (!WriteNewFile(path, cell.Info->Content())) {
        const bool tooLong = errno == ENAMETOOLONG;
        message = LangTextFmt(tooLong ? NameTooLong : CannotWrite, Shown(name));
        return false;
    }
    written = path;
    const TShellOpenResult result = QstDesktop().OpenDocument(path);
    if (!result.Opened()) {
        message = result.Reason.isEmpty() ? LangTextFmt(CannotOpen, Shown(name)) : result.Reason;
        return false;
    }
    return true;
}

void AttachmentAction(TQstSheet& sheet, int col, int row, int action)
{
    if (sheet.Questionnaire().Mode() != TQuestionnaire::Answer)
        return;
    const TAttachmentCell cell = AttachmentCell(sheet, col, row);
    if (!cell.Component)
        return;
    QString message;
    const auto saveAs = [&] {
        if (!cell.Info || cell.Info->HasNoContent() || cell.Name.isEmpty())
            return;
        const QString proposed = AttachmentSaveName(cell.Name, cell.Component->Name());
        const QString extension = DottedExtension(proposed);
        const QString filter =
            extension.isEmpty() ? QStringLiteral("* (*)") : QStringLiteral("%1 (*%2)").arg(extension.mid(1), extension);
        const QString path = QstDesktop().ChooseFileToSave(proposed, filter, extension.mid(1));
        if (!path.isEmpty() && !SaveAttachmentTo(sheet, col, row, path, message))
            ErrorBox(message);
    };
    switch (action) {
    case 0:
        if (cell.Component->ReadOnly) {
            saveAs();
        } else {
            const QString path = QstDesktop().ChooseFileToOpen(AttachmentDialogFilter(cell.Component->FileFilter));
            if (!path.isEmpty() && !AttachFile(sheet, col, row, path, message) && !message.isEmpty())
                ErrorBox(message);
        }
        break;
    case 1:
        if (!cell.Component->ReadOnly)
            saveAs();
        break;
    case 2:
    case 3: {
        QString written;
        if (!OpenAttachment(sheet, col, row, written, message) && !message.isEmpty())
            ErrorBox(message);
        break;
    }
    default: break;
    }
}

QStringList OpenedAttachmentFolders(const TQuestionnaire& questionnaire) { return questionnaire.AttachmentFolders(); }
