#pragma once
// One per workbook: the font entries, the interned cell style records with
// their reference counts, and the default style. Cells point at records and
// never own them; a record lives in the record set until its last reference
// is released, a sweep finds no cell using it, or the set is replaced.

#include "common/containers/CustomHashSet.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TssWorkbook;
class TssCellStorage;
class TssCellStyle;
class TssDefaultStyle;
class TssEdgeStyle;

using TssCellStorageList = std::vector<TssCellStorage*>;
using TssStyleRecList = std::vector<PssCellStyleRec>;

// What a commit changed (passed with each editor change).
enum TssStyleChange : uint8_t {
    scAlignment = 0, // alignment, wrap or indent
    scMerged = 1,
    scOptions = 2,
    scFill = 4,
    scEdge = 5,
    scFont = 6,
    scRecord = 8, // a whole record applied
};

class TssStyleCache {
public:
    // `storages` answers the cell storage of every sheet of the workbook, the
    // removed sheets it keeps included; without it the cache sees no cell.
    explicit TssStyleCache(TssWorkbook* workbook, std::function<TssCellStorageList()> storages = {});
    ~TssStyleCache();
    TssStyleCache(const TssStyleCache&) = delete;
    TssStyleCache& operator=(const TssStyleCache&) = delete;

    TssWorkbook* GetWorkbook() const { return m_workbook; }
    void SetStorageProvider(std::function<TssCellStorageList()> storages) { m_storages = std::move(storages); }

    PssCellStyleRec GetDefaultRec() const { return m_default.get(); }
    TssDefaultStyle* GetDefaultStyle() const { return m_defaultStyle.get(); }

    // Fonts: searched linearly (a workbook uses few of them). A new font's
    // screen handle is made and measured at once; its face is looked for by
    // the font system the first time, some 0.5 ms for a face it does not
    // hold (4,096 fonts of as many faces took 2 s). Past MaxResolvedFaces
    // distinct faces, a new face's handle is the default face's: the entry
    // keeps its own name, which every file written from it keeps.
    static constexpr int MaxResolvedFaces = 256;
    PssFontRec FindOrAddFont(const QString& face, uint8_t style, TssColor color, int16_t rotation, int8_t size,
                             uint8_t charset);
    PssFontRec FindOrAddFontRec(const TssFontRec& entry);
    int GetFontCount() const { return int(m_fonts.size()); }
    PssFontRec GetFont(int index) const { return m_fonts.at(size_t(index)).get(); }
    // Frees every font entry; the records must be reloaded afterwards.
    void ClearFonts();

    // Replaces every record by copies of the given ones; the first becomes the
    // default. For a workbook whose cells store no style yet.
    void LoadStyleRecords(const std::vector<TssCellStyleRec>& records);
    // The interned record equal to `rec`; raises "GetStyle" when there is none.
    PssCellStyleRec GetStyle(const TssCellStyleRec& rec) const;
    // The interned record equal to the candidate; an existing one gains a
    // reference unless it is `current`; a new one starts at 1.
    PssCellStyleRec InternStyle(const TssCellStyleRec& candidate, PssCellStyleRec current);
    // Drops one reference; at zero the record is freed. The default record,
    // and a pointer that is no longer interned, are left alone.
    void ReleaseStyle(PssCellStyleRec rec);
    // One more reference on an interned record (not the default), so that it
    // stays interned while a caller keeps it to store again later.
    void RetainStyle(PssCellStyleRec rec);
    // Commits the working record of an editor (`edge`: the edge editor of an edge change).
    void StyleChanged(TssCellStyle& editor, TssStyleChange kind, TssEdgeStyle* edge = nullptr);

    // The default record, then every distinct other record some cell stores.
    void GetUsedStyles(TssStyleRecList& list) const;
    void SweepUnusedStyles();
    // Back to the state after creation, keeping the default font and record.
    void Reset();
    // The widest digit of the default font on the screen; 7 without a screen.
    int GetMaxDigitWidth() const;
    // A new empty record set; the old one is freed with its records.
    void CreateDictionary();

    // Interned records, the default one included.
    int GetStyleCount() const { return m_set ? m_set->Count() : 0; }
    bool IsInterned(PssCellStyleRec rec) const { return m_live.count(rec) != 0; }

private:
    using TRecordSet = TCustomHashSet<PssCellStyleRec>;

    void AddRecord(PssCellStyleRec rec);
    void RemoveRecord(PssCellStyleRec rec);
    void OnRecordRemoved(PssCellStyleRec rec);
    void ChangeDefault(TssCellStyle& editor);
    void ResetCellsStoring(PssCellStyleRec rec);
    void PropagateEdge(TssCellStyle& editor, const TssEdgeStyle& edge);
    TssCellStorageList Storages() const;

    std::unique_ptr<TssDefaultStyle> m_defaultStyle;
    std::vector<std::unique_ptr<TssFontRec>> m_fonts;
    QSet<QString> m_resolvedFaces;
    TssWorkbook* m_workbook;
    std::unique_ptr<TssCellStyleRec> m_default;
    std::unique_ptr<TRecordSet> m_set;
    std::unordered_set<PssCellStyleRec> m_live;
    std::function<TssCellStorageList()> m_storages;
    bool m_busy = false;
};

// The reference a cell storage adds when it copies a stored record.
void AddStyleRecRef(TssCellStyleRec* rec);
