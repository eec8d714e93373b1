#pragma once
// The reader of questionnaire archives (".qstx"): the parts in their fixed
// order, the media map, the messages of a failed load and the clean-up that
// runs whatever happened. The archive is read in memory under the limits of
// TQstArchive; the parts' own readers are added part by part.

#include "common/lang/LanguageStrings.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/io/QstDocumentBudget.h"
#include "qst/core/document/QstMetafile.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/formula/ssFormulaShare.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/sheet/ssSheetDrawing.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"
#include "spreadsheet/model/values/ssValue.h"
#include "common/base/FormatSettings.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TSAXElement;
class TssComment;
class TssConditionalFormula;
class TssConditionalLock;
class TssDefinedName;
class TssFormula;
class TssSheet;
class TssStyleCache;
class TNumberFormat;

// What the objects being loaded may ask of the reader.
class IQstReader {
public:
    virtual ~IQstReader() = default;
    virtual TQuestionnaire& GetQuestionnaire() = 0;
    // The media stream of `key` ("../medias/<file>", any letter case), its
    // position unchanged; raises a message naming the missing picture file.
    virtual QBuffer& GetMediaStream(const QString& key) = 0;
    // The entry's bytes; a leading "../" is dropped from the name first.
    virtual QByteArray ExtractEntry(const QString& name) = 0;
    virtual TssFnctLanguage GetSourceFormulaLanguage() const = 0;
};

class TQstReader : public IQstReader {
public:
    // Structure-only applies in answer mode only.
    TQstReader(TQuestionnaire& questionnaire, bool structureOnly, const TQstArchiveLimits& limits = TQstArchiveLimits());
    ~TQstReader() override;
    QString ClassName() const { return QStringLiteral("TQstReader"); }

    // The archive of the seekable `file`, from its position to its end: its
    // entries are read from the file as they are needed, so the file stays
    // open and unchanged while this reader lives.
    bool LoadFromStream(QIODevice& file, QString& message);
    // The archive in `archive` (shared, not copied).
    bool LoadFromStream(const QByteArray& archive, QString& message);

    TQuestionnaire& GetQuestionnaire() override { return m_questionnaire; }
    QBuffer& GetMediaStream(const QString& key) override;
    QByteArray ExtractEntry(const QString& name) override;
    // A part's or a media's key ("../medias/a.png") as the archive names the file.
    static QString MediaName(const QString& key);
    TssFnctLanguage GetSourceFormulaLanguage() const override { return m_sourceLanguage; }

    // The entry name of a part: ".xml" is added unless the name has it.
    static QString PartEntry(const QString& part);
    // Most sheets a workbook part may declare.
    static constexpr int MaxSheets = 4096;
    static constexpr int MaxFonts = 4096;
    static constexpr int MaxStyles = 65536;
    // Elements of the styles part, which is read whole into a tree: its
    // lists at their bounds (their records hold attributes, not elements),
    // with room to spare. Elements of no list are counted too: a million of
    // them nested under one element would be built all the same.
    static constexpr int64_t MaxStylesPartElements = int64_t(1) << 18;
    // The interned record of the styles part's record at `index`; raises
    // "<class>.GetStyle: Index out of bounds" outside the list.
    PssCellStyleRec GetStyle(int index);
    // The format at `index` of the workbook's table (the eight built-in
    // formats, then the styles part's); raises outside the table.
    TNumberFormat* GetNumberFormat(int index);
    // The differential styles of the styles part, in its order.
    const std::vector<TssMFCStyle>& GetMFCStyles() const { return m_mfcStyles; }
    // The text (without "=") compiled in English with the invariant
    // settings, for `cell` of `sheet` when given; raises "Invalid formula: %s".
    std::unique_ptr<TssFormula> ParseFormula(const QString& text, TssSheet* sheet = nullptr,
                                             const TssPoint& cell = TssPoint());
    // A cell's formula: one that is the same relative formula as a cell read
    // shortly before shares its compiled body.
    std::unique_ptr<TssFormula> ParseCellFormula(const QString& text, TssSheet& sheet, const TssPoint& cell);
    // A value element read with the invariant settings.
    TssValuePtr ReadValue(const TSAXElement& element);
    // The same value by value, for a store that keeps values in place.
    TssValue ReadCellValue(const TSAXElement& element);
    // What the tables part registered under `id`; raises "<class>.GetComment:
    // Index out of bounds" (GetLock likewise) for an unknown id.
    TssComment* GetComment(int id) const;
    TssConditionalLock* GetLock(int id) const;
    // The legacy conditional format the tables part registered under `id`;
    // raises "<class>.GetOldMFC: Index out of bounds" for an unknown id.
    const TssOldMFC& GetOldMFC(int id) const;
    static constexpr int MaxTableItems = 1 << 20;
    // The picture of the media `key`, decoded by its extension (PNG, JPEG,
    // BMP, TIFF, and the metafiles EMF and WMF, drawn at 96 pixels an inch of
    // their frame); a metafile that cannot be drawn gives a placeholder and
    // one log line that says why. Raises "Unsupported graphic type: %s" for another
    // extension, and for a picture that cannot be decoded, whose size is
    // beyond MaxPicturePixels or would take the document's decoded pictures
    // beyond MaxDocumentPictureBytes. A media is decoded once: every picture that
    // shows it shares the same pixels.
    // `encoded` and `extension`, when given, receive the bytes and the
    // extension of a PNG, JPEG or metafile that decoded, for an export to keep them.
    QImage LoadGraphic(const QString& key, QByteArray* encoded = nullptr, QString* extension = nullptr);
    // The same checks from the picture's header alone, charged now; `picture`
    // gets the pixels (and the encoded bytes LoadGraphic gives) once every
    // sheet is read, so that a document whose pictures exceed the budget is
    // refused before any of them is decoded.
    void ShowGraphic(const QString& key, const ISheetPicturePtr& picture);
    static constexpr int64_t MaxPicturePixels = int64_t(64) << 20;
    // Distinct pictures of one document, in the bytes they decode to (a
    // picture of more than 8 bits a channel decodes to 8 or 16 bytes a
    // pixel, and counts so): 256 MiB, one of the largest at 8 bits a channel.
    // The decoded pictures are the bulk of what a document with pictures
    // holds: with the rest of a load this keeps it under 300 MB, where twice
    // as much let two 16-bit pictures of 5000 x 5000 take a load to 386 MB.
    static constexpr int64_t MaxDocumentPictureBytes = MaxPicturePixels * 4;
    // Characters of text one document may hold: its cells' values and
    // formulas, its answers and its other parts' texts, each counted as the
    // parser reads it. A cell holds at most 32,767 characters in the
    // engine's text functions and in an XLSX file, and a questionnaire's
    // texts fill pages, never tens of thousands of pages: 32 Mi characters
    // (64 MiB in memory, two bytes a character) is some ten thousand pages,
    // a thousand cells filled to the brim.
    static constexpr qsizetype MaxDocumentTextLength = qsizetype(32) << 20;
    // `length` more characters of text, which `what()` names ("the text of
    // cell A1") when they would pass MaxDocumentTextLength: that raises.
    // `keep`: the document holds them, and they are charged; else they need
    // only fit in what is left. Checked as a text grows, before it is built.
    template <typename TWhat>
    void CountText(qsizetype length, bool keep, const TWhat& what)
    {
        if (length > MaxDocumentTextLength - m_textLength)
            RaiseTextOverBudget(what());
        if (!keep) {
            Budget().Require(TQstDocumentBudget::Texts, length);
            return;
        }
        Budget().Charge(TQstDocumentBudget::Texts, length);
        m_textLength += length;
    }
    // Cells the merged areas of one document mark (every cell of a small
    // area, the anchor of a large one, QstSheetReader.cpp): each mark is a
    // cell's style, and each marked cell is drawn as a cell of its own by a
    // print. Areas of 64 x 64 cells, a million of them, once marked four
    // billion cells and never showed; a million marks printed in 30 s and
    // 980 MB. This bound loads in well under a second.
    static constexpr int64_t MaxMergedCells = int64_t(1) << 18;
    // `cells` more marks; raises past MaxMergedCells.
    void ChargeMergedCells(int64_t cells)
    {
        if (cells > MaxMergedCells - m_mergedCells)
            RaiseMergedCellsOverBudget();
        Budget().Charge(TQstDocumentBudget::MergedCells, cells);
        m_mergedCells += cells;
    }
    [[noreturn]] static void RaiseMergedCellsOverBudget();
    // Items of the sheets' lists one document may hold, whatever sheet holds
    // them: validation constraints, links, data sources, conditional
    // formats, merged areas, row and column spans. Each compiles its
    // formulas or builds its rule, some 5 to 30 us and a few hundred bytes:
    // a million of one kind took 4 to 33 s and up to 720 MB. This bound,
    // counted as each item starts, loads in well under 2 s and 300 MB.
    static constexpr int64_t MaxDocumentListItems = int64_t(1) << 17;
    // One more item of `list` (one of QstText's list names), charged to the
    // document's budget as `share`; raises past MaxDocumentListItems.
    void CountListItem(const TLanguageStrings& list, TQstDocumentBudget::TShare share)
    {
        if (++m_listItems > MaxDocumentListItems)
            RaiseListItemsOverBudget(list);
        Budget().Charge(share, 1);
    }
    // Rows and columns the spans of the views set, one document's worth: a
    // span may cover a whole header, each of its rows set in turn.
    static constexpr int64_t MaxDocumentSpanEntries = int64_t(1) << 24;
    // `entries` more; raises past MaxDocumentSpanEntries.
    void ChargeSpanEntries(int64_t entries);
    // Elements of the chart parts one document reads, one part for each
    // chart that shows it, counted from each part's text before it is
    // parsed: a part under its own bound shown by thousands of charts
    // would be parsed that many times.
    static constexpr int64_t MaxDocumentChartElements = int64_t(1) << 19;
    // `elements` more; raises past MaxDocumentChartElements.
    void ChargeChartElements(int64_t elements);
    // Cells the charts of one document read as their data (each series'
    // categories, values, sizes and label texts), once the sheets and the
    // answers are read: each point is copied, laid out and drawn at each
    // paint, print and export of its chart. A chart of a million points
    // kept the window black for ten seconds; a hundred such series passed
    // 4 GiB. This bound lays out, prints and exports in about a second.
    static constexpr int64_t MaxDocumentChartPoints = int64_t(1) << 17;
    // The characters charged so far in this load.
    qsizetype TextLength() const { return m_textLength; }
    // What the document being loaded may hold in memory, which every reader
    // charges as it counts (the load's; outside a load, one of its own).
    TQstDocumentBudget& Budget() { return m_budget ? *m_budget : m_idleBudget; }
    // Pictures decoded by this reader (one per media shown, however many pictures show it).
    int DecodeCount() const { return m_decodes; }
    // The archive being read (null outside a load).
    const TQstArchive* Archive() const { return m_archive.get(); }
    // The answers folder of `archive` applied to the questionnaire read so
    // far (answer mode); its active tab and comment are kept for the end of
    // the load (QstAnswersReader.cpp).
    void ReadAnswers(TQstArchive& archive);
    // `copies` more copies of `master`, which a multi-tab group makes of it
    // for its items: each holds again what reading the master's part was
    // charged for its cells, formulas, lists, charts and spans, a sheet, and
    // its patterns. Its pictures share their pixels, its texts and comments
    // their characters with the master: they are not charged again. Raises
    // the budget's refusal before any copy is made.
    void ChargeSheetCopies(const TQstSheet& master, int64_t copies);
    // What a compiled formula read holds past a short one's charge, by the
    // words of its program; charged before the formula is kept.
    void ChargeFormulaWords(const TssFormula& formula);
    int AnswerActiveIndex() const { return m_activeSheet; }
    const QString& AnswerComment() const { return m_answerComment; }
    // Longest text a multi-sheet call may expand to: a group of as many
    // items as there may be sheets, with 64 characters of arguments each.
    static constexpr int MaxExpandedFormulaLength = MaxSheets * 64;
    // Characters of one formula read from a part: the longest the program
    // itself may make (a multi-sheet call expanded). A compiled formula holds
    // at most 32,767 code words, so a longer text would be refused all the
    // same, but only once compiled, which for a text of megabytes takes
    // seconds: its length is checked first.
    static constexpr int MaxFormulaLength = MaxExpandedFormulaLength;
    // Characters of a formula quoted in a message: enough to find it.
    static constexpr int FormulaExcerptLength = 100;

private:
    void Load();
    // The lists of the styles and tables parts, counted from their text and
    // charged before any is built; raise for one past its bound.
    void CountStyles(const QByteArray& part);
    void CountTables(const QByteArray& part);
    // Runs `handler` on the root of the part (a missing part raises), after
    // `count`, when given, has seen the part's text.
    void ReadPart(const QString& part, const std::function<void(TSAXElement*)>& handler,
                  const std::function<void(const QByteArray&)>& count = {});
    void ReadServerInfo(bool& proceed, QString& message);
    // The sheet part of the sheet at `index`: the questionnaire's own, or the
    // view the answers keep of it.
    void ReadSheetPart(int index, bool answersOnly);
    void ReadWorkbook(TSAXElement* root);
    void ReadDefinedNames(const TSAXElement* names, const QStringList& sheetNames);
    // A name read, charged before it is kept; one of `sheet`'s own (null:
    // the workbook's) is charged again with each copy of the sheet.
    void ChargeDefinedName(const TssDefinedName& name, const TQstSheet* sheet);
    void ReadStyles(TSAXElement* root);
    PssFontRec DefaultStyleFont(TssStyleCache& cache, const std::vector<PssFontRec>& fonts) const;
    void ReadNumberFormats(const TSAXElement* list);
    static TssMFCStyle ReadDifferentialStyle(const TSAXElement& element);
    void ReadTables(TSAXElement* root);
    void ReadCondition(const TSAXElement& element, TssConditionalFormula& condition);
    std::unique_ptr<TssOldMFC> ReadOldMFC(const TSAXElement& element);
    void ReadMedias();
    QBuffer& MediaStream(const QString& folded);
    struct TDecodedPicture {
        QImage Image;
        QByteArray Encoded;
        QString Extension;
        QByteArray Format;  // the decoder's; empty once decoded (or for a placeholder)
    };
    // The entry of `key`, its size checked and charged from its header.
    TDecodedPicture& ChargePicture(const QString& key);
    // `size` pixels of `pixelBytes` each, charged to the document's pictures.
    void ChargePixels(const QString& key, const QSize& size, int64_t pixelBytes);
    TQstMetafile::TLimits MetafileLimits();
    TDecodedPicture MetafilePlaceholder(const QString& key, const QString& why);
    void DecodePicture(const QString& key, TDecodedPicture& picture);
    // Decodes what ShowGraphic charged, each in the sheet that showed it first.
    void DecodeShownPictures();
    struct TShownPicture {
        QString Key;
        ISheetPicturePtr Picture;
        QString Part;
        QString Sheet;
    };
    std::vector<TShownPicture> m_shownPictures;
    // Raises when the document's charts read more than MaxDocumentChartPoints.
    void CheckChartPoints();
    int64_t m_chartElements = 0;
    int64_t m_listItems = 0;
    int64_t m_spanEntries = 0;
    [[noreturn]] static void RaiseListItemsOverBudget(const TLanguageStrings& list);
    void CleanUp(bool failed);
    [[noreturn]] void RaiseTextOverBudget(const QString& what) const;
    qsizetype m_textLength = 0;
    int64_t m_mergedCells = 0;
    // What reading each sheet's own part and its own names charged, by share.
    struct TSheetCharges {
        TQstDocumentBudget::TCounts Counts{};
        TQstDocumentBudget::TCounts Bytes{};
    };
    std::unordered_map<const TQstSheet*, TSheetCharges> m_sheetCharges;
    TQstDocumentBudget* m_budget = nullptr;
    TQstDocumentBudget m_idleBudget;
    // `text` told within the part being read, unless it names it already.
    QString InPart(const QString& text) const;
    TQuestionnaire& m_questionnaire;
    bool m_structureOnly;
    TQstArchiveLimits m_limits;
    // Every number, date and formula of an archive is written with these
    // (en-US), whatever the user's locale; made once, read for every cell.
    TFormatSettings m_settings;
    QBuffer m_bytes;  // an archive given in memory
    std::unique_ptr<TQstArchive> m_archive;
    // Media are inflated when a part first asks for them: the names are
    // known at the start (case-folded key -> entry name), the bytes on use.
    QHash<QString, QString> m_mediaEntries;
    QHash<QString, std::shared_ptr<QBuffer>> m_medias;  // case-folded key
    QHash<QString, TDecodedPicture> m_pictures;  // case-folded key
    int m_decodes = 0;
    int64_t m_decodedBytes = 0;
    // What the budget holds: the pictures charged, and the largest of them.
    int m_chargedPictures = 0;
    struct TChargedPicture {
        QString Key;
        QSize Size;
        int64_t Bytes = 0;
    } m_largestPicture;
    TssFnctLanguage m_sourceLanguage = flEN;
    uint8_t m_comparisonMode = 0;
    std::vector<TssCellStyleRec> m_styles;
    // The interned record of each of m_styles, once asked for.
    std::vector<PssCellStyleRec> m_internedStyles;
    std::vector<TssMFCStyle> m_mfcStyles;
    std::vector<TssComment*> m_comments;
    std::vector<TssConditionalLock*> m_locks;
    std::vector<std::unique_ptr<TssOldMFC>> m_oldMFCs;
    int m_activeSheet = 0;
    QString m_answerComment;
    // The part being read, and the sheet when it is a sheet part: a failure
    // inside it names it in the user's terms.
    QString m_part;
    QString m_partSheet;
    // "=" and the formula text being parsed: its capacity serves every
    // formula of the load.
    QString m_formulaText;
    TssFormulaShare m_cellFormulas;
};

// The document readers the program hands its questionnaires.
class TQstDocumentReaders : public IQstDocumentReaders {
public:
    bool LoadArchive(TQuestionnaire& questionnaire, QIODevice& archive, bool structureOnly,
                     QString& message) override;
    bool LoadBlockFile(TQuestionnaire& questionnaire, QIODevice& stream, QString& message) override;
    QString RefuseArchive(QIODevice& stream) override { return TQstArchive::EndRefusal(stream); }
    TQstArchiveLimits Limits;
};
