/*
 * Loads an older questionnaire file by going over its keyword text more than once. The first pass
 * fills the properties and the reader's own tables of pages, groups and items. PassSheets then
 * turns pages into sheets and records which sheet belongs to which id and page; the groups and the
 * late tables look sheets up in those maps. LoadFromStream surrounds the passes with the
 * questionnaire's loading steps, turns an exception into a message and leaves a workbook with at
 * least one sheet either way.
 */
#include "qst/v2/QstV2Reader.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/containers/HashTypeName.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/LogWriter.h"
#include "common/text/FormatDateTime.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstLoading.h"
#include "qst/v2/QstV2Values.h"
#include "spreadsheet/model/mfc/ssMFC.h"


#include <algorithm>
#include <map>
#include <typeinfo>

namespace {

const TLanguageStrings kSheetName{u"Feuil", u"Sheet"};
const TLanguageStrings kSizeIgnored{u"Taille initiale du questionnaire ignorée.", u"Questionnaire's initial size ignored."};
const TLanguageStrings kFixedSize{u"Questionnaire de taille fixe obsolète.",
                                  u"The \"Fixed size\" feature is no longer supported"};
const TLanguageStrings kHideTabs{u"Option \"cacher les onglets\" obsolète",
                                 u"The \"Hide Tabs\" feature is no longer supported"};
const TLanguageStrings kQuestionKind{u"Questionnaire incompatible: question de type %s rencontrée.",
                                     u"Incompatible questionnaire : question of type %s are no longer supported."};
const TLanguageStrings kGridsOnOnePage{u"Questionnaire incompatible: plusieurs grilles sur une même page.",
                                       u"Incompatible questionnaire : more than one grid on the same page."};
const TLanguageStrings kLinkedLists{u"Questionnaire incompatible: les liste liées ne sont plus supportées.",
                                    u"Incompatible questionnaire : linked list are no longer supported."};
const TLanguageStrings kGlobalConstraints{u"Contrainte de validation globale obsolète",
                                          u"The global validation constraints are no longer supported"};

const QString kSection = QStringLiteral("SECTION");
const QString kTable = QStringLiteral("TABLE");

} // namespace

TQstV2Reader::TQstV2Reader(TQuestionnaire& questionnaire, const TQstArchiveLimits& limits)
    : m_questionnaire(questionnaire), m_limits(limits)
{
}

TQstV2Reader::~TQstV2Reader() = default;

// Answers nullptr when the file has no usable resource bloc. LoadFromStream clears m_ressources
// together with m_file, so after the load nothing is found any more.
const TQstRessource* TQstV2Reader::FindRessource(uint64_t id) const
{
    return m_ressources ? m_ressources->FindRessource(id) : nullptr;
}

// The index is the zero-based position of the ITEM entry among those read by ReadItems. The
// negative test must come before the cast, as -1 turned into size_t would be a huge index.
QStringList TQstV2Reader::GetItemList(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        throw Exception(QStringLiteral("%1.GetItemList: Index out of bounds").arg(ClassName()));
    return m_items[size_t(index)];
}

// Returns true on success and leaves message alone; on a std::exception it returns false with the
// reason in message. The steps after the catch run in both cases, so a failed load also ends with
// a sheet and with EndLoading called.
bool TQstV2Reader::LoadFromStream(QIODevice& stream, QString& message)
{
    TQstLoading loading(m_questionnaire);
    // Used again after Clear() in the catch block, so Clear() must keep the workbook object itself
    // alive.
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    bool failed = true;
    try {
        m_sourceLanguage = loading.Begin();
        // The whole file is held in memory: its size bounds every length it gives.
        const qint64 size = stream.size() - stream.pos();
        // Tested before read(), so an oversized file is refused without being brought into memory.
        // The size counts from the current position, not from the start of the stream.
        if (size > m_limits.MaxTotalSize)
            RaiseCorruptedQstV2File();
        Load(stream.read(size));
        failed = false;
    } catch (const std::exception& e) {
        const auto* ours = dynamic_cast<const Exception*>(&e);
        message = HashTypeName(typeid(e)) + QStringLiteral(":\r") + (ours ? ours->Message() : QString::fromUtf8(e.what()));
        // A second exception from Clear() is swallowed: the first error is already in message, and
        // the cleanup below still has to run.
        try {
            m_questionnaire.Clear();
        } catch (const std::exception&) {
        }
    }
    m_file.reset();
    m_ressources = nullptr;
    // The style records live in the style cache now; the reader's copies go.
    m_styles.clear();
    m_tokens = TQstV2Tokens();
    // A failed load, or a file that yields no sheet, gets a first sheet named "Feuil1" or
    // "Sheet1".
    if (workbook.GetSheetCount() == 0)
        workbook.AddSheet(LangText(kSheetName) + QLatin1Char('1'));
    workbook.SetFormulaLanguage(m_sourceLanguage);
    workbook.RebuildValidationIndexes();
    // Nothing was calculated while the text was read: every formula is now.
    loading.Finish();
    workbook.EndLoading();
    return !failed;
}

// Bloc 1 holds the keyword text and bloc 2 the resources. A bloc 1 of another kind throws, while
// an absent one gives an empty text; a bloc 2 that is absent or of another kind only means no
// resources.
void TQstV2Reader::Load(const QByteArray& bytes)
{
    m_file = std::make_unique<TQstV2BlocFile>(bytes, m_limits);
    const TQstFileBloc* text = m_file->Blocs().Find(1);
    if (text && text->Kind != TQstFileBloc::Text)
        throw Exception(QStringLiteral("Bloc %1 is not a text bloc").arg(text->Id));
    const TQstFileBloc* ressources = m_file->Blocs().Find(2);
    m_ressources = ressources && ressources->Kind == TQstFileBloc::Ressources ? ressources : nullptr;
    m_tokens = TQstV2Tokens(text ? text->Lines : QStringList());
    ReadKeywordText();
}

void TQstV2Reader::Warn(const QString& text) { m_questionnaire.Workbook().Log(llWarn, text); }

// The order matters. PassSheets needs the page table of the first pass, CreateGroups needs the
// sheets, and the patterns among the late tables look up both sheets and components of the
// questionnaire.
void TQstV2Reader::ReadKeywordText()
{
    PassDefinitions();
    PassSheets();
    PassGrids();
    CreateGroups();
    PassLateTables();
}

// ---------------------------------------------------------------------------
// The stream's structure

QString TQstV2Reader::SectionName()
{
    m_tokens.Next();
    m_tokens.ExpectCode(TQstV2Tokens::NameCode);
    return m_tokens.Value();
}

void TQstV2Reader::SkipSection()
{
    do
        m_tokens.NextKeyword();
    while (!m_tokens.IsKeyword(kEndSection));
}

// Stops on the closing keyword without giving it back, so the caller's next NextKeyword() goes on
// behind the table.
void TQstV2Reader::SkipTable()
{
    do
        m_tokens.NextKeyword();
    while (!m_tokens.IsKeyword(kEndTable));
}

bool TQstV2Reader::NextData()
{
    m_tokens.Next();
    if (m_tokens.IsKeyword()) {
        m_tokens.Back();
        return false;
    }
    return true;
}

// Searches onward from the current position and does not restart, so two calls in a row find two
// successive sections of that name. SectionName() takes the name token, and the && makes sure this
// happens only after a SECTION keyword.
bool TQstV2Reader::FindSection(const QString& name)
{
    for (;;) {
        m_tokens.NextKeyword();
        if (m_tokens.AtEnd())
            return false;
        if (m_tokens.IsKeyword(kSection) && SectionName() == name)
            return true;
    }
}

// ---------------------------------------------------------------------------
// Pass 1: header and the first tables

void TQstV2Reader::PassDefinitions()
{
    m_tokens.Restart();
    int read = 0;
    bool tablesRead = false;
    // Stops after four handled sections instead of scanning the remaining text. Only the first
    // TABLES section is read; a second one falls into the last branch and is left to
    // PassLateTables.
    while (read < 4) {
        m_tokens.NextKeyword();
        if (m_tokens.AtEnd())
            break;
        if (!m_tokens.IsKeyword(kSection))
            continue;
        const QString name = SectionName();
        if (name == QLatin1String("HEADER")) {
            ReadHeader();
        } else if (name == QLatin1String("TABLES") && !tablesRead) {
            tablesRead = true;
            ReadFirstTables();
        } else if (name == QLatin1String("PRINTINGPAGESETUP")) {
            ReadPrintingPageSetup();
        } else if (name == QLatin1String("PDFEXPORTSETUP")) {
            ReadPDFExportSetup();
        } else {
            continue;
        }
        ++read;
    }
}

// Each property is a pair of tokens, its name and then its value. The value is taken before the
// name is compared, so an unknown property is passed over whole and the pairs stay in step.
// Properties that do not occur keep what Reset() gave.
void TQstV2Reader::ReadHeader()
{
    TQuestionnaireProperties& props = m_questionnaire.Properties();
    props.Reset();
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(kEndSection))
            return;
        m_tokens.ExpectCode(TQstV2Tokens::PropertyCode);
        const QString property = m_tokens.Value();
        m_tokens.Next();
        if (property == QLatin1String("QSTVERSION")) {
            props.OldVersion = m_tokens.Value();
            m_questionnaire.Workbook().Log(llInfo, QStringLiteral("Qst version: %1").arg(props.OldVersion));
        } else if (property == QLatin1String("PPI")) {
            props.Ppi = m_tokens.AsInteger();
        } else if (property == QLatin1String("CURRENTID")) {
            m_questionnaire.IDGenerator().SetCounter(m_tokens.AsId());
        } else if (property == QLatin1String("SIZE")) {
            Warn(LangText(kSizeIgnored));
        } else if (property == QLatin1String("SIZEABLE")) {
            if (!m_tokens.AsBoolean())
                Warn(LangText(kFixedSize));
        } else if (property == QLatin1String("ANSWEROPTIONS")) {
            // A set of bits: 0x1 only warns, either bit of 0x18 hides the tool bar, and 0x20 works
            // in reverse. Options 0x28 give 0x28 & 0x18 = 0x8, so HideToolBar is true, and contain
            // 0x20, so AskSaveAfterSend is false.
            const int options = m_tokens.AsInteger();
            if (options & 0x1)
                Warn(LangText(kHideTabs));
            props.HideToolBar = (options & 0x18) != 0;
            props.AskSaveAfterSend = (options & 0x20) == 0;
        } else if (property == QLatin1String("SAVEBEFORESEND")) {
            props.ForceSaveBeforeSend = m_tokens.AsBoolean();
        } else if (property == QLatin1String("EXPORTEXCELWARNING")) {
            props.ExportToExcelErrorWarning = m_tokens.AsBoolean();
        } else if (property == QLatin1String("ALLOWEXCELEXPORT")) {
            props.AllowExcelExport = m_tokens.AsBoolean();
        }
    }
}

// The limit equals the number of table names tested below, so the loop can end before the section
// does. Unknown tables are skipped whole and not counted.
void TQstV2Reader::ReadFirstTables()
{
    int known = 0;
    while (known < 11) {
        m_tokens.NextKeyword();
        if (m_tokens.IsKeyword(kEndSection))
            return;
        if (!m_tokens.IsKeyword(kTable))
            continue;
        const QString name = SectionName();
        if (name == QLatin1String("PAGES"))
            ReadPages();
        else if (name == QLatin1String("MULTITABGROUPS"))
            ReadGroups();
        else if (name == QLatin1String("ITEMS"))
            ReadItems();
        else if (name == QLatin1String("PARSEDITEMS"))
            ReadParsedItems();
        else if (name == QLatin1String("NUMBERFORMATS"))
            ReadNumberFormats();
        else if (name == QLatin1String("CELLFONTS"))
            ReadFonts();
        else if (name == QLatin1String("CELLSTYLES"))
            ReadStyles();
        else if (name == QLatin1String("CONDITIONALFORMATS"))
            ReadConditionalFormats();
        else if (name == QLatin1String("CONDITIONALLOCKS"))
            ReadConditionalLocks();
        else if (name == QLatin1String("NEWVALIDATIONCONSTRAINTS"))
            ReadValidations();
        else if (name == QLatin1String("COMMENTS"))
            ReadComments();
        else {
            SkipTable();
            continue;
        }
        ++known;
    }
}

void TQstV2Reader::ReadPages()
{
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(kEndTable))
            return;
        if (!m_tokens.IsKeyword(QStringLiteral("PAGE")))
            continue;
        TPage page;
        while (NextData()) {
            switch (m_tokens.Code()) {
            case 2: page.Id = m_tokens.AsId(); break;
            case 10: page.Name = m_tokens.Value(); break;
            case 14: page.Hidden = m_tokens.AsBoolean(); break;
            default: break;
            }
        }
        if (page.Id < 0)
            throw Exception(QStringLiteral("Invalid page"));
        // The order of this list becomes the order of the sheets in PassSheets.
        m_pages.push_back(page);
    }
}

void TQstV2Reader::ReadGroups()
{
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(kEndTable))
            return;
        if (!m_tokens.IsKeyword(QStringLiteral("MULTITABGROUP")))
            continue;
        TGroup group;
        while (NextData()) {
            switch (m_tokens.Code()) {
            case 2: group.Id = m_tokens.AsId(); break;
            // Code 4 may repeat, one page each time. Only the ids are kept, as the sheets do not
            // exist until PassSheets; CreateGroups resolves them.
            case 4: group.Pages.push_back(m_tokens.AsId()); break;
            case 10: group.Name = m_tokens.Value(); break;
            default: break;
            }
        }
        m_groups.push_back(std::move(group));
    }
}

void TQstV2Reader::ReadItems()
{
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(kEndTable))
            return;
        if (!m_tokens.IsKeyword(QStringLiteral("ITEM")))
            continue;
        QStringList items;
        while (NextData())
            if (m_tokens.Code() == 11)
                items.append(m_tokens.Value());
        // An ITEM without any code 11 still adds an empty list, so the positions used by
        // GetItemList stay right.
        m_items.push_back(items);
    }
}

const std::vector<TssValuePtr>& TQstV2Reader::GetParsedList(int index) const
{
    if (index < 0 || index >= int(m_parsedItems.size()))
        throw Exception(QStringLiteral("%1.GetParsedList: Index out of bounds").arg(ClassName()));
    return m_parsedItems[size_t(index)];
}

void TQstV2Reader::ReadParsedItems()
{
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(kEndTable))
            return;
        if (!m_tokens.IsKeyword(QStringLiteral("BEGINPARSEDLIST")))
            continue;
        std::vector<TssValuePtr> list;
        for (;;) {
            m_tokens.Next();
            if (m_tokens.IsKeyword(QStringLiteral("ENDPARSEDLIST")))
                break;
            // A list without its own end keyword stops at the end of the table. Giving that
            // keyword back lets the outer loop see it and return; the list read so far is kept.
            if (m_tokens.IsKeyword(kEndTable)) {
                m_tokens.Back();
                break;
            }
            if (!m_tokens.IsKeyword(QStringLiteral("PARSEDITEM")))
                continue;
            TQstV2ParsedValue value;
            while (NextData())
                value.Add(m_tokens);
            list.push_back(value.Take());
        }
        m_parsedItems.push_back(std::move(list));
    }
}

// ---------------------------------------------------------------------------
// Pass 2: the sheets, in the order of the pages

void TQstV2Reader::PassSheets()
{
    m_tokens.Restart();
    if (!FindSection(QStringLiteral("QUESTIONS")))
        return;
    struct THead {
        int64_t SheetId = 0;
        int64_t PageId = 0;
        QString Name;
    };
    std::vector<THead> heads;
    for (;;) {
        m_tokens.NextKeyword();
        if (m_tokens.IsKeyword(kEndSection))
            break;
        if (m_tokens.Value() != QLatin1String("GRIDSHEET"))
            throw Exception(LangTextFmt(kQuestionKind, m_tokens.Value()));
        THead head;
        // Reads only the head of the entry. Codes 90, 6 and 8 end it, so a later 2, 4 or 10 is not
        // taken for the sheet's id, page or name; the NextKeyword() above then passes over the
        // rest.
        while (NextData()) {
            const int code = m_tokens.Code();
            if (code == 2)
                head.SheetId = m_tokens.AsId();
            else if (code == 4)
                head.PageId = m_tokens.AsId();
            else if (code == 10)
                head.Name = m_tokens.Value();
            else if (code == 90 || code == 6 || code == 8)
                break;
        }
        heads.push_back(head);
    }
    // Sorting puts equal page ids side by side, so comparing neighbours finds every duplicate:
    // pages 7, 3, 7 become 3, 7, 7 and throw.
    std::stable_sort(heads.begin(), heads.end(), [](const THead& a, const THead& b) { return a.PageId < b.PageId; });
    for (size_t i = 1; i < heads.size(); ++i)
        if (heads[i].PageId == heads[i - 1].PageId)
            throw Exception(LangText(kGridsOnOnePage));
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    size_t placed = 0;
    // Walks the page table and not the sorted heads, because the sheets take the order of the
    // pages. A page without a grid gets no sheet.
    for (const TPage& page : m_pages) {
        const auto head = std::find_if(heads.begin(), heads.end(), [&](const THead& h) { return h.PageId == page.Id; });
        if (head == heads.end())
            continue;
        auto* sheet = workbook.AddQstSheet(head->Name);
        if (page.Hidden)
            sheet->SetHidden(true);
        m_sheets[head->SheetId] = sheet;
        m_sheetPages[sheet] = page.Id;
        ++placed;
    }
    // A head whose page id is not in the page table was not placed. With 3 heads and only 2
    // matching pages, placed is 2 and the load stops.
    if (placed != heads.size())
        throw Exception(QStringLiteral("Internal error: remaining sheets"));
}

// ---------------------------------------------------------------------------
// Multi-tab groups

void TQstV2Reader::CreateGroups()
{
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    for (const TGroup& entry : m_groups) {
        auto group = std::make_unique<TQstMultitabGroup>(&m_questionnaire);
        group->Name = entry.Name;
        // The plain pointer is kept because the move below leaves group null while the
        // questionnaire owns the object.
        TQstMultitabGroup* added = group.get();
        m_questionnaire.AddMultitabGroup(std::move(group));
        // Sheets are added in the order in which the group lists its pages; a page id that has no
        // sheet adds nothing.
        for (int64_t pageId : entry.Pages)
            for (int i = 0; i < workbook.GetSheetCount(); ++i) {
                auto* sheet = workbook.QstSheet(i);
                const auto at = m_sheetPages.find(sheet);
                if (at != m_sheetPages.end() && at->second == pageId)
                    added->AddMaster(sheet);
            }
    }
}

// ---------------------------------------------------------------------------
// Pass 4: the late tables of the second "TABLES" section

void TQstV2Reader::PassLateTables()
{
    m_tokens.Restart();
    // The first call finds the section PassDefinitions has read, the second goes on to the next
    // one. A text with a single TABLES section has no late tables, and this is no error.
    if (!FindSection(QStringLiteral("TABLES")) || !FindSection(QStringLiteral("TABLES")))
        return;
    int known = 0;
    while (known < 3) {
        m_tokens.NextKeyword();
        if (m_tokens.IsKeyword(kEndSection))
            return;
        if (!m_tokens.IsKeyword(kTable))
            continue;
        bool counted = false;
        ReadLateTable(SectionName(), counted);
        if (counted)
            ++known;
    }
}

// Sets known for the three tables that PassLateTables counts before it stops. Two of them are
// read; VALIDATIONCONSTRAINTS is only reported by a warning and skipped, yet still counted. A
// CKLNS table ends the whole load with an exception.
void TQstV2Reader::ReadLateTable(const QString& name, bool& known)
{
    if (name == QLatin1String("CKLNS"))
        throw Exception(LangText(kLinkedLists));
    known = name == QLatin1String("VALIDATIONCONSTRAINTS") || name == QLatin1String("TRANSPDEFS")
            || name == QLatin1String("PATTERNBUILDERS");
    if (name == QLatin1String("TRANSPDEFS"))
        ReadTranspositions();
    else if (name == QLatin1String("PATTERNBUILDERS"))
        ReadPatterns();
    else {
        if (name == QLatin1String("VALIDATIONCONSTRAINTS"))
            Warn(LangText(kGlobalConstraints));
        SkipTable();
    }
}

// Returns nullptr for an id without a sheet, so the caller has to test the result, as ReadPattern
// does. The map is filled by PassSheets.
TQstSheet* TQstV2Reader::FindSheet(int64_t id) const
{
    const auto at = m_sheets.find(id);
    return at == m_sheets.end() ? nullptr : at->second;
}
