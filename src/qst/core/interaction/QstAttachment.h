#pragma once
// Attachment cells: the file a respondent attaches, saves elsewhere or opens
// with the program for its type, the icons the cell shows, and the checks a
// file passes on its way in (type, size) and on its way to the desktop
// (nothing that the desktop would run). Files come from documents and from
// respondents alike: opening one writes only its base name, exclusively, into
// a fresh private folder that goes with the questionnaire.

#include "common/system/FileNames.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class TQstComponentAttachment;
class TQstSheet;
class TQuestionnaire;

// Icons of the cell's buttons, 18 by 18, drawn by the program.
enum TQstAttachmentIcon : int {
    qaiNone = -1,
    qaiClipDown = 2000, // a read-only attachment outside answer mode
    qaiClipUp = 2001,   // an attachment that takes input
    qaiDiskette = 2002, // save
};
void LoadAttachmentBitmaps();
void FreeAttachmentBitmaps();
// Null before LoadAttachmentBitmaps and for qaiNone.
const QImage* AttachmentBitmap(int icon);
// The icon of a stored file by its type, `side` pixels square, as the cell
// shows it above the file's name: the desktop theme's icon for the type of
// `fileName` (by its extension), else the theme's icon for the type's family,
// else a plain page; its white is transparent, so the cell's colour shows
// through. A program without a GUI, or a thread other than its GUI thread,
// draws the plain page.
QImage AttachmentFileIcon(const QString& fileName, int side);
// The icons made for the attachment cells, by theme, type and size, so that a
// cell repainted does not ask the theme again: a service the program keeps
// for its run (SetAttachmentFileIcons). Without one, each icon is made when
// it is asked for.
class TQstAttachmentFileIcons {
public:
    // The icon kept under `key`, made by `make` the first time.
    QImage Icon(const QString& key, const std::function<QImage()>& make);

private:
    std::mutex m_lock;
    QHash<QString, QImage> m_made;
};
void SetAttachmentFileIcons(std::shared_ptr<TQstAttachmentFileIcons> icons);
int AttachmentMainIcon(const TQstComponentAttachment& component, bool answerMode);
int AttachmentSaveIcon(const TQstComponentAttachment& component);

// Actions of a cell (1-based) in answer mode: 0 the main one (save as for a
// read-only attachment, attach otherwise), 1 save as (attachments that take
// input), 2 and 3 open. Refusals are shown in an error box.
void AttachmentAction(TQstSheet& sheet, int col, int row, int action);
// The steps after the dialogs, each false with `message` when refused (nothing changed then).
bool AttachFile(TQstSheet& sheet, int col, int row, const QString& path, QString& message);
bool SaveAttachmentTo(TQstSheet& sheet, int col, int row, const QString& path, QString& message);
// The written file's path in `written`.
bool OpenAttachment(TQstSheet& sheet, int col, int row, QString& written, QString& message);

// The component's filter as a file dialog takes it ("Name (*.a *.b);;...").
QString AttachmentDialogFilter(const QString& filter);
// True when the extension (with or without its dot) is one the filter lets through.
bool AttachmentFilterMatches(const QString& extension, const QString& filter);
// A path a respondent chose: filter (when asked), readable regular file, size
// against `maxSize` megabytes or, when that is 0, the program's cap; then
// IsAllowedAttachment.
bool CheckAttachmentFile(const QString& path, const QString& filter, bool checkFilter, QString& message,
                         double maxSize);
// A file copied from another cell: filter and size only.
bool CheckAttachmentStream(const QString& name, const QString& filter, bool checkFilter, QString& message,
                           double maxSize, const QByteArray& stream);
// Reads the file (at most the cap) and applies IsAllowedAttachmentContent; a blank path is allowed.
bool IsAllowedAttachment(const QString& path, QString& message);
// Refuses what the desktop would run: executable content whatever the name,
// the refused extensions, and any file the shared MIME database takes, by
// its name or its content, for a program, a script or a desktop launcher
// (the message names the file and says which).
bool IsAllowedAttachmentContent(const QString& name, const QByteArray& content, QString& message);

// Why the last component of a stored name is no name a file may be written
// under ("", ".", "..", a leading "-", control characters, the writing-
// direction controls that reorder what is shown: embeddings, overrides,
// isolates, and the direction marks at the extension), as the refusal the
// user reads; empty when it is one. The joiners of ordinary words (Persian's
// non-joiner) and of emoji sequences are names' own.
QString AttachmentNameRefusal(const QString& name);
// The last component of a stored name, shortened by FittedFileName to the
// bytes a file name may take (NAME_MAX), or empty when AttachmentNameRefusal
// refuses it.
QString AttachmentBaseName(const QString& name);
// The name a save dialog proposes for a stored name: its last component
// without leading dots, dashes or blanks (never a hidden start-up file), or,
// when that leaves nothing usable, the component's name with the stored
// name's extension; shortened as AttachmentBaseName. Empty when neither
// gives a name.
QString AttachmentSaveName(const QString& stored, const QString& componentName);
// DefaultRefusedExtensions, then the entries of the setting
// "AttachmentRefusedExtensions" and of the environment's "PATHEXT" (each
// split at ";"), each with its leading dot: neither can take one away.
QStringList RefusedAttachmentExtensions();
extern const char* const DefaultRefusedExtensions;
// The setting "AttachmentMaxSizeMB" (default 100) for components that set no maximum.
double AttachmentSizeCapMB();

// The folders where the questionnaire's attachments were opened; removed
// with their files when the questionnaire goes.
QStringList OpenedAttachmentFolders(const TQuestionnaire& questionnaire);
