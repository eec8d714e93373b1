#pragma once
// The list of choices offered in a cell: a name the host resolves to a range,
// a range of a sheet, a formula yielding a range, or a fixed list of texts.
// Anchored like every formula-bearing object, so one source serves a block of
// cells with its relative range moved for each of them.

#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/references/RefFlags.h"

#include <QStringList>

enum class TssDataSourceKind : uint8_t { None = 0, NamedList = 1, Range = 2, Formula = 3, FixedList = 4 };

class TssDataSource : public TssBasedObject {
public:
    explicit TssDataSource(const TssCell& anchor);
    ~TssDataSource() override;
    static std::unique_ptr<TssDataSource> CreateNamed(const TssCell& cell, const QString& name);
    // An empty sheet name means the anchor's sheet.
    static std::unique_ptr<TssDataSource> CreateRange(const TssCell& cell, const QString& sheetName,
                                                      const TssRect& range, const TssRefFlags& flags);
    // Takes the formula (required).
    static std::unique_ptr<TssDataSource> CreateFormula(const TssCell& cell, TssFormula* formula);
    static std::unique_ptr<TssDataSource> CreateFixedList(const TssCell& cell, const QStringList& items);
    static std::unique_ptr<TssDataSource> CreateCopy(const TssDataSource& source, const TssCell& cell);

    QString ClassName() const override { return QStringLiteral("TssDataSource"); }
    bool ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const override;
    bool ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area) override;
    int64_t GetMemorySize() const override;
    void RenameSheet(const QString& oldName, const QString& newName) override;

    TssDataSourceKind Kind() const { return m_kind; }
    // The list's name, or the range's sheet name (empty: the anchor's sheet).
    const QString& Text() const { return m_text; }
    const TssRect& Range() const { return m_range; }
    const TssRefFlags& Flags() const { return m_flags; }
    TssFormula* Formula() const { return m_formula.get(); }
    const QStringList& Items() const { return m_items; }

    // The items as seen from `cell`; `order` > 0 ascending, < 0 descending, 0 as found.
    // False (and no items) when the source gives no range.
    bool AssignItems(const TssCell& cell, QStringList& items, int order) const;
    QString GetSourceText(const TssCell& cell, const TFormatSettings& settings, TssFnctLanguage language) const;
    int GetFixedItemCount() const;
    QString GetFixedItemAt(int index) const;
    bool IsFullyRelative() const;
    // The range the host gives the list's name at `cell`, and its sheet; false when it gives none.
    bool ResolveNamed(const TssCell& cell, TSheetDependency& dep, TssSheet*& sheet) const;

private:
    // The one-row or one-column range the source gives at `cell`, clipped to the used area.
    bool ResolveRange(const TssCell& cell, TssSheet*& sheet, TssRect& range) const;
    bool IsOnChangedSheet(TssSheet* sheet, TssSheet* changedSheet) const;
    void MoveRelativeRows(int rowOffset) override;

    std::unique_ptr<TssFormula> m_formula;
    QStringList m_items;
    QString m_text;
    TssRect m_range;
    TssRefFlags m_flags;
    TssDataSourceKind m_kind = TssDataSourceKind::None;
};

// The items in the comma-delimited form of a string list: an item holding a
// blank, a comma or a quote is quoted, inner quotes doubled.
QString CommaDelimitedText(const QStringList& items);
