#pragma once
// The reader of older questionnaire files (".qst"), for a questionnaire in
// design mode: the block file, then the keyword text in its passes (header
// and tables, the sheets in page order, the grids, the multi-tab groups, the
// late tables). A load that fails leaves the questionnaire empty but for one
// default sheet, with the message "<class>:\r<text>".

#include "qst/core/QstArchive.h"
#include "qst/v2/QstV2File.h"
#include "qst/v2/QstV2Tokens.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QIODevice>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TQuestionnaire;
class TQstSheet;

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

    // Most entries of any one table, and most tokens of one entry kept in memory.
    static constexpr int MaxTableEntries = 1 << 20;
    static constexpr int MaxPictures = 4096;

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
};
