#include "qst/core/document/Questionnaire.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/base/ServiceSlot.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstFormulaLanguage.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace {
// What a load answers while the document's formats have no reader.
class TNoReaders : public IQstDocumentReaders {
public:
    bool LoadArchive(TQuestionnaire&, QIODevice&, bool, QString& message) override
    {
        message = QStringLiteral("No reader for questionnaire archives");
        return false;
    }
    bool LoadBlockFile(TQuestionnaire&, QIODevice&, QString& message) override
    {
        message = QStringLiteral("No reader for questionnaire block files");
        return false;
    }
};

TNoReaders& NoReaders()
{
    static TNoReaders readers;
    return readers;
}

constinit TServiceSlot<IQstDocumentReaders> g_defaultReaders;

const QByteArray kBlockFileSignature("\x00\x00\x00\x00\xFF\xFF\xFF\x0F", 8);
} // namespace

void TQuestionnaire::SetDefaultReaders(std::shared_ptr<IQstDocumentReaders> readers)
{
    g_defaultReaders.Set(std::move(readers));
}

TQuestionnaire::TQuestionnaire(TMode mode, IssSheetViewFactory* shown, const THostFactory& host)
    : m_mode(mode), m_defaultReaders(g_defaultReaders.Get()), m_readers(m_defaultReaders.get())
{
    m_ids = std::make_unique<TQstIDGenerator>();
    m_properties = std::make_unique<TQuestionnaireProperties>(this);
    m_serverInfo = std::make_unique<THXServerSentQstInfo>(this);
    m_progress = std::make_unique<TProgressBarManager>();
    m_host = host ? host(*this) : std::make_unique<TQstWorkbookHost>(*this);
    m_workbook = std::make_unique<TssQstWorkbook>(*this, TssFnctLanguage(TQstFormulaLanguage::Default()),
                                                  m_host.get(), shown);
    // A questionnaire being answered shows only what its conditions leave:
    // rows, columns and sheets whose condition holds are hidden.
    m_workbook->ConditioningsActive = mode == Answer;
    m_components = std::make_unique<TQstObjectList<TQstComponentDefinition>>(true, true);
    m_cancelStack = std::make_unique<TQstCancelStack>(this);
    m_printing = std::make_unique<TQstPrinting>();
}

TQuestionnaire::~TQuestionnaire()
{
    for (const QString& folder : m_attachmentFolders)
        QDir(folder).removeRecursively();
    m_styleIndex.clear();
    m_progress.reset();
    m_printing.reset();
    m_cancelStack.reset();
    m_serverInfo.reset();
    m_archive.reset();
    m_properties.reset();
    m_groups.clear();
    // The sheets go before the components their cells point at.
    m_workbook.reset();
    m_components.reset();
    m_transpositions.clear();
    m_ids.reset();
    m_patternNames.clear();
    m_host.reset();
}

void TQuestionnaire::Clear()
{
    // The printing objects print the sheets: they go before them.
    m_printing->Objects.reset();
    // Entries refer to sheets, headers and patterns: they go first.
    m_cancelStack->Clear(false);
    m_workbook->Clear();
    m_groups.clear();
    m_components->Clear();
    m_transpositions.clear();
    m_properties->Reset();
    m_serverInfo->Reset();
    m_printing->Reset();
    Modified = false;
    Preview = false;
    AnswerComment.clear();
    m_styleIndex.clear();
    m_patternNames.clear();
}

namespace {
// The last bytes of the file at `start` of `file` (its ZIP end record and, in
// a questionnaire, its directory); the file is left where it was.
QByteArray FileEnd(QIODevice& file, qint64 start)
{
    constexpr qint64 kEnd = 64 << 10;
    const qint64 at = file.pos();
    const qint64 from = std::max(start, file.size() - kEnd);
    const QByteArray end = file.seek(from) ? file.read(kEnd) : QByteArray();
    file.seek(at);
    return end;
}
} // namespace

bool TQuestionnaire::ReadArchive(QIODevice& stream, QString& message)
{
    m_archive.reset();
    m_archiveFilter = nullptr;
    // The size is checked before anything is read (a file's known size, else
    // as the bytes come), and an allocation the machine refuses is said so.
    const qint64 limit = MaxArchiveSize;
    const auto tooLarge = [&](qint64 size) {
        message = LangTextFmt(QstText::ArchiveTooLarge, QString::number(size), QString::number(limit));
        m_archive.reset();
        return false;
    };
    if (!stream.isSequential() && stream.size() - stream.pos() > limit)
        return tooLarge(stream.size() - stream.pos());
    // A file that is no questionnaire archive is refused from its end, not
    // once it has been read whole.
    if (!stream.isSequential()) {
        message = (m_readers ? *m_readers : NoReaders()).RefuseArchive(stream);
        if (!message.isEmpty())
            return false;
        m_archiveStart = stream.pos();
        // Bytes in memory already: shared, not copied.
        if (const auto* buffer = qobject_cast<const QBuffer*>(&stream)) {
            auto kept = std::make_unique<QBuffer>();
            kept->setData(buffer->data());
            if (kept->open(QIODevice::ReadOnly) && kept->seek(m_archiveStart)) {
                m_archive = std::move(kept);
                return true;
            }
        }
        // A file: opened again by name, read as its entries are needed. The
        // same size and end as the caller's stream: the same file.
        const auto* file = qobject_cast<const QFile*>(&stream);
        if (file && !file->fileName().isEmpty()) {
            auto kept = std::make_unique<QFile>(file->fileName());
            if (kept->open(QIODevice::ReadOnly) && kept->size() == stream.size()
                && FileEnd(*kept, m_archiveStart) == FileEnd(stream, m_archiveStart) && kept->seek(m_archiveStart)) {
                m_archiveSize = kept->size();
                m_archiveTime = kept->fileTime(QFileDevice::FileModificationTime);
                m_archive = std::move(kept);
                return true;
            }
        }
    }
    // Any other stream is read whole, within the limit.
    m_archiveStart = 0;
    try {
        QByteArray bytes;
        if (!stream.isSequential())
            bytes.reserve(stream.size() - stream.pos());
        constexpr qint64 kChunk = qint64(1) << 20;
        for (;;) {
            const qsizetype before = bytes.size();
            bytes.resize(before + qsizetype(std::min(kChunk, limit + 1 - before)));
            const qint64 n = stream.read(bytes.data() + before, bytes.size() - before);
            bytes.resize(before + std::max<qint64>(n, 0));
            if (bytes.size() > limit)
                return tooLarge(bytes.size());
            if (n <= 0)
                break;
        }
        auto kept = std::make_unique<QBuffer>();
        kept->setData(bytes);
        kept->open(QIODevice::ReadOnly);
        m_archive = std::move(kept);
    } catch (const std::bad_alloc&) {
        m_archive.reset();
        message = LangText(QstText::LoadOutOfMemory);
        return false;
    }
    return true;
}

QByteArray TQuestionnaire::ArchiveCopy() const
{
    if (!m_archive)
        return QByteArray();
    // A file written over in place since it was opened holds another archive.
    if (const auto* file = qobject_cast<const QFile*>(m_archive.get());
        file && (file->size() != m_archiveSize || file->fileTime(QFileDevice::FileModificationTime) != m_archiveTime))
        throw Exception(LangText(QstText::ArchiveChanged));
    if (!m_archive->seek(m_archiveStart))
        throw Exception(LangText(QstText::ArchiveChanged));
    return m_archiveFilter ? m_archiveFilter(*m_archive) : m_archive->readAll();
}

bool TQuestionnaire::LoadFromStream(QIODevice& stream, bool structureOnly, QString& message)
{
    IQstDocumentReaders& readers = m_readers ? *m_readers : NoReaders();
    bool blockFile = false;
    if (stream.size() > 8) {
        const qint64 start = stream.pos();
        blockFile = stream.peek(8) == kBlockFileSignature;
        stream.seek(start);
    }
    if (!blockFile) {
        if (!ReadArchive(stream, message))
            return false;
        bool loaded = false;
        try {
            loaded = readers.LoadArchive(*this, *m_archive, structureOnly, message);
        } catch (const std::bad_alloc&) {
            message = LangText(QstText::LoadOutOfMemory);
        }
        // A document that did not load keeps no archive (nor its file open).
        if (!loaded)
            m_archive.reset();
        return loaded;
    }
    if (m_mode == Answer) {
        message = LangText(QstText::QstRefused);
        return false;
    }
    return readers.LoadBlockFile(*this, stream, message);
}

int TQuestionnaire::AddComponent(TQstComponentDefinition* component) { return m_components->Add(component); }

void TQuestionnaire::SetCellComponent(TQstSheet& sheet, const TssPoint& cell, TQstComponentDefinition* component)
{
    // A component shared by many cells is listed once, so that it is freed once.
    if (component && m_components->FindById(component->Id()) != component)
        AddComponent(component);
    TssQstCellInfo* info = sheet.GetCellInfo(cell.GetCol(), cell.GetRow());
    if (!info) {
        info = new TssQstCellInfo;
        sheet.SetCellInfo(cell.GetCol(), cell.GetRow(), info);
    }
    info->SetComponent(component);
}

TQstComponentDefinition* TQuestionnaire::GetCellComponent(TssSheet* sheet, int col, int row) const
{
    const TQstSheet* qst = QstSheetOf(sheet);
    return qst ? qst->GetCellComponent(col, row) : nullptr;
}

void TQuestionnaire::BuildPatternNameIndex()
{
    m_patternNames.clear();
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i) {
        auto* sheet = m_workbook->QstSheet(i);
        for (int k = 0; sheet && k < sheet->GetPatternCount(); ++k) {
            const TQstPatternBuilder* pattern = sheet->GetPattern(k);
            for (const TssPoint& p : pattern->GetModelCells())
                if (const TQstComponentDefinition* c = sheet->GetCellComponent(p.GetCol(), p.GetRow())) {
                    // Pattern names are one name whatever their case: the first spelling stays.
                    QSet<QString>& names = m_patternNames[c->Name()];
                    if (std::none_of(names.cbegin(), names.cend(), [&](const QString& name) {
                            return name.compare(pattern->Name, Qt::CaseInsensitive) == 0;
                        }))
                        names.insert(pattern->Name);
                }
        }
    }
}

void TQuestionnaire::CollectAliasFormulaCells(std::vector<TssCell>& cells, const TQstMultitabGroup* group) const
{
    cells.clear();
    const TssMultiTabGroup* owner = group;
    std::vector<TssPoint> points;
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i) {
        TssSheet* sheet = m_workbook->GetSheet(i);
        TssFormulaStorage& formulas = sheet->Cells().Formulas();
        points.clear();
        formulas.BeginIterate();
        TssPoint p;
        TssFormula* formula = nullptr;
        while (formulas.HasNext(p, formula))
            if (formula && formula->UsesAliasFunctions() && formula->MultiTabGroup() == owner)
                points.push_back(p);
        formulas.EndIterate();
        // The store's order is its hashing's: the reader expands in a fixed one.
        std::sort(points.begin(), points.end(), [](const TssPoint& a, const TssPoint& b) {
            return a.GetCol() != b.GetCol() ? a.GetCol() < b.GetCol() : a.GetRow() < b.GetRow();
        });
        for (const TssPoint& point : points)
            cells.emplace_back(sheet, point.GetCol(), point.GetRow());
    }
}

void TQuestionnaire::AddMultitabGroup(std::unique_ptr<TQstMultitabGroup> group) { m_groups.push_back(std::move(group)); }

TQstMultitabGroup* TQuestionnaire::FindMultitabGroup(const QString& name) const
{
    for (const auto& group : m_groups)
        if (group->Name.compare(name, Qt::CaseInsensitive) == 0)
            return group.get();
    return nullptr;
}
