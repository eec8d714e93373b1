#pragma once
// One questionnaire document: a workbook of questionnaire sheets whose cells
// carry input components, with the document's properties, the stamp of the
// server that sent it, its printing settings and undo stack. Its mode is fixed
// when it is made: design (objects keep what a designer needs) or answer
// (only component cells take input). Every questionnaire object knows its
// document and reaches the workbook, the components and the mode through it.

#include "common/progress/ProgressBarManager.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstDocumentParts.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstObjects.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TNumberFormat;
class IssSheetViewFactory;
class TQstPatternBuilder;
class TQstSheet;
class TQstWorkbookHost;
class TssQstWorkbook;
class TssCell;
class TssSheet;
struct TssXLSXProgress;

// The readers of the two document formats. The archive (".qstx") reader is
// given the document's seekable file at the archive's start, to read its
// entries from as it needs them; the older block-file (".qst") reader reads
// the stream itself. Each clears the questionnaire as part of its load and
// answers false with its message on failure.
class IQstDocumentReaders {
public:
    virtual ~IQstDocumentReaders() = default;
    virtual bool LoadArchive(TQuestionnaire& questionnaire, QIODevice& archive, bool structureOnly,
                             QString& message) = 0;
    virtual bool LoadBlockFile(TQuestionnaire& questionnaire, QIODevice& stream, QString& message) = 0;
    // What the archive's end and directory, read from the seekable `stream`
    // before the file is, say against it: a refusal, or empty when the file
    // may be read. The stream is left where it was.
    virtual QString RefuseArchive(QIODevice& /*stream*/) { return QString(); }
};

class TQuestionnaire {
public:
    enum TMode : uint8_t { Design = 0, Answer = 1 };
    // The largest questionnaire file read: the archive reader's limit on what
    // one load inflates in all (TQstArchiveLimits takes it as its default), so
    // a larger file holds more than any load may read, and reading it whole
    // would cost its size in memory before any other check.
    static constexpr int64_t MaxArchiveSize = int64_t(1) << 30;

    // The host of a shown questionnaire may answer the view's widget questions too.
    using THostFactory = std::function<std::unique_ptr<TQstWorkbookHost>(TQuestionnaire&)>;
    // `shown` makes the workbook shown in the view it creates; none keeps it
    // headless. Without `host` the workbook's host is a TQstWorkbookHost.
    explicit TQuestionnaire(TMode mode, IssSheetViewFactory* shown = nullptr, const THostFactory& host = {});
    ~TQuestionnaire();
    TQuestionnaire(const TQuestionnaire&) = delete;
    TQuestionnaire& operator=(const TQuestionnaire&) = delete;

    TMode Mode() const { return m_mode; }
    TssQstWorkbook& Workbook() const { return *m_workbook; }
    TQstIDGenerator& IDGenerator() { return *m_ids; }
    TQuestionnaireProperties& Properties() { return *m_properties; }
    THXServerSentQstInfo& ServerInfo() { return *m_serverInfo; }
    TQstPrinting& Printing() { return *m_printing; }
    TQstCancelStack& CancelStack() { return *m_cancelStack; }
    TProgressBarManager& Progress() { return *m_progress; }
    // The bytes of the last archive loaded, as the document keeps it (see
    // SetArchiveCopyFilter), made when asked for from the file it was read
    // from; empty when no archive is loaded. Raises Exception when that file
    // has changed since (the copy would no longer be what was loaded).
    QByteArray ArchiveCopy() const;
    // What the archive reader keeps of the archive it loaded (its answers left
    // out, say), made from the archive's file when the copy is asked for;
    // none: the archive as it is. Cleared at each load.
    using TArchiveFilter = std::function<QByteArray(QIODevice& archive)>;
    void SetArchiveCopyFilter(TArchiveFilter filter) { m_archiveFilter = std::move(filter); }
    bool Modified = false;
    bool Preview = false;
    // The respondent's comment kept with the answers.
    QString AnswerComment;
    // Numbers the cell-style records while an archive is read.
    QHash<const void*, int>& StyleIndex() { return m_styleIndex; }
    // The number formats an archive gave, with their index in the workbook's table.
    QHash<const TNumberFormat*, int>& NumberFormatIndex() { return m_numberFormatIndex; }

    // Empty again: sheets, groups, components, transpositions, undo; default
    // properties, stamp and printing; not modified, no preview.
    void Clear();
    // The format is told by the first 8 bytes of a stream longer than that.
    // The older format is refused in answer mode. Until `SetReaders` gives
    // readers, a load answers that no reader is available. An archive past
    // the archive size limit is refused before it is read, as is an empty
    // file and a file whose end record or directory shows it is no
    // questionnaire archive; memory the machine refuses is a message in the
    // session's language.
    bool LoadFromStream(QIODevice& stream, bool structureOnly, QString& message);
    // The readers are not owned.
    void SetReaders(IQstDocumentReaders* readers) { m_readers = readers; }
    // The readers of every questionnaire made afterwards (the program's;
    // null: none); each questionnaire keeps those in force when it was made.
    static void SetDefaultReaders(std::shared_ptr<IQstDocumentReaders> readers);

    // Export of the exported sheets to an XLSX file under clean, unique sheet
    // names. False with `message` when the file cannot be written, or with
    // `message` empty when `progress` (told of the rows written and the
    // package deflated) answered false; the previous file is then kept.
    // Warnings of a successful export go to `warnings`; what cells lost
    // (texts cut, formulas too long written as values), each naming its
    // sheet and cell, to `losses`, else first in `warnings`.
    using TXLSXProgress = std::function<bool(const TssXLSXProgress&)>;
    bool ExportToXLSX(const QString& fileName, QStringList& warnings, QString& message,
                      const TXLSXProgress& progress = {}, QStringList* losses = nullptr);

    // Components: the list owns them.
    int AddComponent(TQstComponentDefinition* component);
    int GetComponentCount() const { return m_components->Count(); }
    TQstComponentDefinition* GetComponent(int index) const { return m_components->GetItem(index); }
    TQstComponentDefinition* FindComponent(int64_t id) const { return m_components->FindById(id); }
    void RemoveComponent(TQstComponentDefinition* component) { m_components->Remove(component); }
    void RebuildComponentIndex() { m_components->RebuildIndex(); }
    // Adds the component to the list (once) and binds it to the cell (1-based).
    void SetCellComponent(TQstSheet& sheet, const TssPoint& cell, TQstComponentDefinition* component);
    TQstComponentDefinition* GetCellComponent(TssSheet* sheet, int col, int row) const;
    // Component name to the names of the patterns holding a component of that name.
    void BuildPatternNameIndex();
    const QHash<QString, QSet<QString>>& PatternNameIndex() const { return m_patternNames; }
    // The cells of the sheets in the tab list whose formula calls the
    // multi-sheet aliases and was expanded for `group` (null: not expanded
    // yet), sheet by sheet in tab order, each sheet's cells column by column.
    void CollectAliasFormulaCells(std::vector<TssCell>& cells, const TQstMultitabGroup* group) const;

    // Multi-tab groups (owned), in the order read; names found without regard to case.
    void AddMultitabGroup(std::unique_ptr<TQstMultitabGroup> group);
    int GetMultitabGroupCount() const { return int(m_groups.size()); }
    TQstMultitabGroup* GetMultitabGroup(int index) const { return m_groups.at(size_t(index)).get(); }
    TQstMultitabGroup* FindMultitabGroup(const QString& name) const;
    // Read and cleared with the document, applied nowhere.
    std::vector<TQstTransposition>& Transpositions() { return m_transpositions; }

    // While an export runs: false when `name` was already given in the same scope (null: the workbook).
    bool ClaimExportName(const QString& name, const TssSheet* scope);
    // The private folders the respondent's attachments were opened into;
    // removed with their files when the questionnaire goes.
    QStringList& AttachmentFolders() { return m_attachmentFolders; }
    const QStringList& AttachmentFolders() const { return m_attachmentFolders; }

    // What a host may hang on the document (this program hangs nothing).
    std::function<void()> SendAction;
    std::function<void()> ImportAction;
    std::function<void()> ExportAction;
    std::function<void(TQstComponentDefinition&, const QString& newName, bool& accept)> OnComponentRename;
    std::function<void(THXServerSentQstInfo&, bool& accept, QString& message)> OnServerInfo;
    std::function<void(TQstPatternBuilder&, const QString& newName, bool& accept)> OnPatternRename;
    std::function<void(TQstPatternBuilder&, const QString& value, bool& accept)> OnPatternFilterEnable;
    std::function<void(TQstMultitabGroup&, const QString& newName, bool& accept)> OnGroupRename;

private:
    // The archive of `stream` as m_archive, within the archive size limit: a
    // file is opened again (its content is read as needed, never whole), a
    // buffer shares its bytes, and only another stream is read whole.
    bool ReadArchive(QIODevice& stream, QString& message);
    bool ExportSheetsToXLSX(const QString& fileName, QStringList& warnings, QString& message,
                            const TXLSXProgress& progress, QStringList* losses);
    TMode m_mode;
    std::unique_ptr<TQstIDGenerator> m_ids;
    std::unique_ptr<TQuestionnaireProperties> m_properties;
    std::unique_ptr<THXServerSentQstInfo> m_serverInfo;
    std::unique_ptr<TProgressBarManager> m_progress;
    std::unique_ptr<TQstWorkbookHost> m_host;
    std::unique_ptr<TssQstWorkbook> m_workbook;
    std::vector<std::unique_ptr<TQstMultitabGroup>> m_groups;
    std::unique_ptr<TQstObjectList<TQstComponentDefinition>> m_components;
    std::vector<TQstTransposition> m_transpositions;
    std::unique_ptr<TQstCancelStack> m_cancelStack;
    std::unique_ptr<TQstPrinting> m_printing;
    // The last archive loaded: its file, opened by the document (it stays
    // readable whatever becomes of the caller's stream, and a file replaced
    // on disk keeps its old content here), or its bytes; where it starts;
    // the file's size and time when it was opened, which tell a file changed
    // in place since.
    std::unique_ptr<QIODevice> m_archive;
    qint64 m_archiveStart = 0;
    qint64 m_archiveSize = 0;
    QDateTime m_archiveTime;
    TArchiveFilter m_archiveFilter;
    QHash<const void*, int> m_styleIndex;
    QHash<const TNumberFormat*, int> m_numberFormatIndex;
    QHash<QString, QSet<QString>> m_patternNames;
    std::shared_ptr<IQstDocumentReaders> m_defaultReaders;
    IQstDocumentReaders* m_readers = nullptr;
    QSet<QString> m_exportNames;
    QStringList m_attachmentFolders;
};
