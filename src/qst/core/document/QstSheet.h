#pragma once
// A questionnaire sheet: a sheet of the spreadsheet model whose cells carry
// components (through TssQstCellInfo), with what the questionnaire adds to a
// sheet (its multi-tab group and item, the hidden and printable flags of the
// document) and its answers to the sheet's virtual operations.

#include "qst/core/document/QstCellInfo.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <QImage>

#include <memory>
#include <vector>

class TQuestionnaire;
class TQstComponentDefinition;
class TQstMultitabGroup;
class TQstPatternBuilder;
class TQstReader;
class QIODevice;
class TssXSLXQstExportInfos;

// What a picture on a questionnaire sheet does when it is clicked.
enum class TQstImageAction : uint8_t { None = 0, NextPage = 1, PreviousPage = 2, Send = 3, Import = 4, Export = 5 };

// A picture of a questionnaire sheet with its click action, named by its
// macro text (QstPicture.cpp).
class TQstPicture : public ISheetPicture {
public:
    explicit TQstPicture(TssSheet* sheet) : m_sheet(sheet) {}
    // Text up to a "!" after the first character is dropped; the rest names
    // the action in either family of names, without case (none otherwise).
    void SetMacro(const QString& text) override;
    // The first family's name of the action; empty without one.
    QString GetMacro() const override;
    void SetAnchor(const TssDrawingAnchor& anchor) override { m_anchor = anchor; }
    TssDrawingAnchor GetAnchor() const override { return m_anchor; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    int GetZOrder() const override { return m_zOrder; }
    void SetZOrder(int zOrder) override { m_zOrder = zOrder; }
    bool IsClickable() const override { return Action != TQstImageAction::None; }
    // A picture anchored at a cell follows the row shifts of its sheet.
    bool ReferencesArea(TssSheet* changedSheet, const TssRect& band) const override;
    bool ShiftReferences(TssSheet* changedSheet, const TssRect& band, int rowDelta) override;
    const QImage& GetGraphic() const override { return m_graphic; }
    void LoadGraphic(const QString& fileName) override { SetGraphic(QImage(fileName)); }
    // A new graphic no longer matches the bytes it was read from.
    void SetGraphic(const QImage& graphic) override
    {
        m_graphic = graphic;
        m_encoded.clear();
        m_extension.clear();
    }
    // The bytes the archive held, so that an export stores the picture as it came.
    QByteArray GetEncodedGraphic(QString& extension) const override
    {
        extension = m_extension;
        return m_encoded;
    }
    void SetEncodedGraphic(const QByteArray& encoded, const QString& extension)
    {
        m_encoded = encoded;
        m_extension = extension;
    }
    std::shared_ptr<ISheetPicture> Clone(TssSheet* target) const override;

    TQstImageAction Action = TQstImageAction::None;
    // As the older ".qst" format names the picture; empty otherwise.
    QString Name;

private:
    bool AnchoredAtCell() const;

    TssSheet* m_sheet;
    TssDrawingAnchor m_anchor;
    bool m_visible = true;
    int m_zOrder = -1;
    QImage m_graphic;
    QByteArray m_encoded;
    QString m_extension;
};

class TQstSheet : public TssSheet {
public:
    TQstSheet(TssWorkbook* workbook, TQuestionnaire& questionnaire);
    ~TQstSheet() override;

    QString ClassName() const override { return QStringLiteral("TQstSheet"); }
    // The multi-tab kind: in design mode 0 for a shown sheet of a group, 1 a
    // hidden one, 2 a hidden sheet without group; -1 otherwise.
    int GetTabImageIndex() const override;
    // In design mode the components bound to the sheet's cells go first.
    void Clear() override;
    ISheetPicturePtr CreatePicture() override;
    // Fills the sheet from its part; an answers-only part gives the view only.
    void LoadSheetPart(TQstReader& reader, QIODevice& stream, bool answersOnly);
    void Assign(TssSheet& source, const std::vector<TssSheet*>* sheets = nullptr) override;
    int GetPatternNumber(int col, int row) const override;
    int GetItemNumber() const override;
    bool GetSheetNameOfItem(int item, const QString& groupName, QString& sheetName, int masterIndex) const override;

    TQuestionnaire& Questionnaire() const { return m_questionnaire; }
    TssQstCellInfo* GetCellInfo(int col, int row) const;
    void SetCellInfo(int col, int row, TssQstCellInfo* info);
    TQstComponentDefinition* GetCellComponent(int col, int row) const;
    int GetPatternCount() const { return int(m_patterns.size()); }
    TQstPatternBuilder* GetPattern(int index) const { return m_patterns.at(size_t(index)).get(); }
    // Takes the pattern and marks the cells of its model block as its own.
    void AddPattern(std::unique_ptr<TQstPatternBuilder> pattern);
    // The pattern whose current area holds the cell, with the cell's 1-based item; null and 0 outside.
    TQstPatternBuilder* GetPatternAt(int col, int row, int& item) const;
    // The print area (0-based), its bottom reaching each pattern's print tail under its current area.
    TRect GetPrintRect() const;

    TQstMultitabGroup* Group() const { return m_group; }
    // Set by the group that reads the sheet as one of its masters.
    void SetGroup(TQstMultitabGroup* group) { m_group = group; }
    const QString& MasterName() const { return m_masterName; }
    int ItemIndex() const { return m_itemIndex; }
    // Empty without group.
    QString GetItemText() const { return m_group ? m_itemText : QString(); }
    // Only while the workbook loads.
    void SetItem(const QString& text, int index);
    bool IsHidden() const { return m_hidden; }
    // In answer mode a hidden sheet is no longer shown.
    void SetHidden(bool hidden);
    bool Printable = true;
    // The view's "h" setting, kept as the file gives it.
    bool ViewH = false;

    // The sheet's export names (its component cells) into `infos`.
    void FillExportInfos(TssXSLXQstExportInfos& infos);

private:
    void RemoveOwnComponents();
    // No component, value, comment, format, rule, lock or style of its own.
    bool IsFreeForGroupName(int col, int row) const;

    TQuestionnaire& m_questionnaire;
    std::vector<std::unique_ptr<TQstPatternBuilder>> m_patterns;
    TQstMultitabGroup* m_group = nullptr;
    QString m_itemText;
    int m_itemIndex = -1;
    QString m_masterName;
    bool m_hidden = false;
};

// `sheet` as a questionnaire sheet, the one place that asks; null for none or
// for another workbook's (TssQstWorkbook gives its own sheets typed).
TQstSheet* QstSheetOf(TssSheet* sheet);
const TQstSheet* QstSheetOf(const TssSheet* sheet);
