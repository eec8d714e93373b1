#pragma once
// The reader of older questionnaire files (".qst"), for a questionnaire in
// design mode: the block file, then the keyword text in its passes (header
// and tables, the sheets in page order, the grids, the multi-tab groups, the
// late tables). A load that fails leaves the questionnaire empty but for one
// default sheet, with the message "<class>:\r<text>".

#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstPattern.h"
#include "qst/v2/QstV2File.h"
#include "qst/v2/QstV2Tokens.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QIODevice>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TNumberFormat;
class TQuestionnaire;
class TQstSheet;
class TssComment;
class TssConditionalFormula;
class TssConditionalLock;
struct TssOldMFC;

class TQstV2Reader {
public:
    explicit TQstV2Reader(TQuestionnaire& questionnaire, const TQstArchiveLimits& limits = TQstArchiveLimits());
    ~TQstV2Reader();
    QString ClassName() const { return QStringLiteral("TQstV2Reader"); }

    bool LoadFromStream(QIODevice& stream, QString& message);

    // The stream every reader of the text walks.
    TQstV2Tokens& Tokens() { return m_tokens; }
    TQuestionnaire& Questionnaire() { return m_questionnaire; }
    // The resource of `id` in the resource block, or null.
    const TQstRessource* FindRessource(uint64_t id) const;
    // A copy of the "ITEMS" list at `index`; raises outside the table.
    QStringList GetItemList(int index) const;
    // The values of the "PARSEDITEMS" list at `index`; raises outside the table.
    const std::vector<TssValuePtr>& GetParsedList(int index) const;
    TssFnctLanguage SourceFormulaLanguage() const { return m_sourceLanguage; }

    struct TPage {
        int64_t Id = -1;
        QString Name;
        bool Hidden = false;
    };
    struct TGroup {
        int64_t Id = 0;
        QString Name;
        std::vector<int64_t> Pages;
    };
    const std::vector<TPage>& Pages() const { return m_pages; }
    // The sheet the file's 64-bit sheet id names, or null.
    TQstSheet* FindSheet(int64_t id) const;

    // The numbered entries of the first tables, each raising with its
    // message for a number the file did not define.
    TNumberFormat* GetNumberFormat(int index) const;
    const TssOldMFC& GetOldMFC(int index) const;
    TssConditionalLock* GetLock(int index) const;
    TssComment* GetComment(int index) const;
    const TssCellStyleRec& GetStyleRecord(int index) const;
    // One rule of a "NEWVALIDATIONCONSTRAINTS" entry: its two texts and the
    // cells it blames.
    struct TValidationItem {
        QString Condition;
        QString Message;
        QString Targets;
    };
    const std::vector<TValidationItem>& GetValidation(int index) const;

    // Most entries of any one table, and most tokens of one entry kept in memory.
    static constexpr int MaxTableEntries = 1 << 20;
    static constexpr int MaxPictures = 4096;
    static constexpr int MaxFonts = 4096;
    static constexpr int MaxStyles = 65536;
    static constexpr int64_t MaxPatternModelCells = TQstPatternBuilder::MaxModelCells;
    // Most rules copied into cells, legacy conditional formats' and
    // validations' together: each cell gets its own copy of the rules it
    // names, so a few cells naming one long entry could cost far more than
    // their text.
    int64_t MaxCellRules = int64_t(1) << 20;

private:
    void Load(const QByteArray& bytes);
    void ReadKeywordText();
    void PassDefinitions();
    void PassSheets();
    void PassGrids();
    void CreateGroups();
    void PassLateTables();

    // From the current "SECTION" keyword: reads its name.
    QString SectionName();
    // Skips to the "ENDSEC" of the current section.
    void SkipSection();
    void SkipTable();
    // Moves to the next "SECTION" named `name` that starts after `from`; false at "EOF".
    bool FindSection(const QString& name);
    // Data tokens of an entry until the next keyword, which is given back.
    bool NextData();

    void ReadHeader();
    void ReadFirstTables();
    void ReadPages();
    void ReadGroups();
    void ReadItems();
    void ReadParsedItems();
    void ReadLateTable(const QString& name, bool& known);
    // The tables of the first "TABLES" section that fill the workbook.
    void ReadNumberFormats();
    void ReadNumberFormat();
    void ReadFonts();
    void ReadStyles();
    void ReadConditionalFormats();
    void ReadConditionalLocks();
    void ReadValidations();
    void ReadComments();
    // From the current condition code to the end of the entry: kind,
    // operator, the two operands (the marker codes 407 and 408) and, for a
    // conditional format's item, its style codes.
    void ReadCondition(TssConditionalFormula& condition, const QString& what, int index,
                       const std::function<void()>& otherCode = {});
    // The value tokens after an operand marker, up to `stop` or a keyword,
    // as the one text they make.
    QString ReadOperand(const std::function<bool(int)>& stop);
    // The next keyword of a table, or false at "ENDTAB" (given back).
    bool NextEntry(const QString& keyword);
    void CountEntry(size_t count, int max, const char* what) const;
    void ReadPrintingPageSetup();
    void ReadPDFExportSetup();
    void ReadTranspositions();
    void ReadPatterns();
    // One "PATTERNBUILDER" entry, attached to its sheet.
    void ReadPattern();
    void Warn(const QString& text);
    // Grid sheets: the head from its code 2, then pictures, cells and components.
    void ReadGrid();
    void ReadGridHead(TQstSheet& sheet);
    void ReadPicture(TQstSheet& sheet);
    // A chart of the resource `ressource`, its fill pictures from the resources.
    void ReadChart(TQstSheet& sheet, int64_t ressource);
    // The picture of a resource's bytes, decoded in memory by the extension
    // the file gives; its size bounded before it is decoded.
    QImage DecodeGraphic(const QByteArray& bytes, const QString& extension);
    // The next token of a grid's head, picture, cell or component; false
    // (the token given back) at the one that ends it: code 0, 6 or 8, and
    // 90 when `pictureEnds`.
    bool NextInElement(bool pictureEnds);
    void ReadCell(TQstSheet& sheet);
    // The codes of one cell entry, applied once the entry ends.
    struct TCellEntry {
        int Style = 0;
        int NumberFormat = -1;
        int ConditionalFormat = -1;
        int Lock = -1;
        int Comment = -1;
        int Validation = -1;
        bool Other() const
        {
            return Style > 0 || NumberFormat >= 0 || ConditionalFormat >= 0 || Lock >= 0 || Comment >= 0 ||
                   Validation >= 0;
        }
    };
    // A cell code of the entry; false when `code` is none of them.
    bool ReadCellCode(int code, TCellEntry& entry);
    void ApplyCell(TQstSheet& sheet, int col, int row, const TCellEntry& entry, const QString& content);
    // The sheet's conditional formats once a grid is read.
    void FinishGridFormats(TQstSheet& sheet);
    // Counts `count` more rules copied into a cell; raises past MaxCellRules.
    void SpendCellRules(size_t count);
    void ReadComponent(TQstSheet& sheet);

    TQuestionnaire& m_questionnaire;
    TQstArchiveLimits m_limits;
    TQstV2Tokens m_tokens;
    std::unique_ptr<TQstV2BlocFile> m_file;
    const TQstFileBloc* m_ressources = nullptr;
    TssFnctLanguage m_sourceLanguage = flEN;

    std::vector<TPage> m_pages;
    std::vector<TGroup> m_groups;
    std::vector<QStringList> m_items;
    std::vector<std::vector<TssValuePtr>> m_parsedItems;
    std::unordered_map<int64_t, TQstSheet*> m_sheets;
    std::unordered_map<const TQstSheet*, int64_t> m_sheetPages;

    std::vector<TssCellStyleRec> m_styles;
    bool m_stylesLoaded = false;
    int64_t m_cellRules = 0;
    std::vector<PssFontRec> m_fonts;
    std::vector<std::unique_ptr<TssOldMFC>> m_oldMFCs;
    std::vector<TssConditionalLock*> m_locks;
    std::vector<TssComment*> m_comments;
    std::vector<std::vector<TValidationItem>> m_validations;
    std::unordered_map<const TQstSheet*, bool> m_legacyFormats;
};
