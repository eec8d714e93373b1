#pragma once
// The streaming reader of a questionnaire sheet part: the view with the
// header sizes, the rows of cells, the merged areas and the pictures. Only the
// subtree of one row (or of the view, the merges, the pictures) is held at a
// time, so a sheet of a million rows is read in the memory of one row.

#include "qst/core/io/QstCountedReader.h"

#include "spreadsheet/model/sheet/ssSheetDrawing.h"

#include <cstdint>

class TQstReader;
class TQstSheet;
class TSAXElement;
class TssDataSource;
class TssHyperlink;
class TssValidationConstraint;

enum TSAXQstSheetReaderState : uint8_t {
    qrsOther, qrsRoot, qrsView, qrsRows, qrsRow, qrsMerges, qrsHyperlinks, qrsHyperlink, qrsValConstraints,
    qrsValConstraint, qrsDataSources, qrsDataSource, qrsPictures, qrsCharts, qrsXLSheetProtection, qrsMFC,
    qrsExtLst, qrsExt, qrsMFC14, qrsViewHeader
};

class TSAXQstSheetReader : public TQstCountedReader<TMixedSAXReader<TSAXQstSheetReaderState>> {
public:
    // An answers-only part reads the view and stops there.
    TSAXQstSheetReader(TQstSheet& sheet, TQstReader& reader, bool answersOnly);
    // Most merged areas one part may give: each look-up of a merged cell by
    // the view, the print or a selection searches a sheet's areas in turn,
    // for each merged cell it shows. The document's lists share a bound of
    // their own (TQstReader::MaxDocumentListItems).
    static constexpr int MaxMerges = 1 << 16;
    // Most pictures with charts one part may give.
    static constexpr int MaxPictures = 4096;
    // True once a cell named a legacy conditional format.
    bool UsedLegacyFormats() const { return m_legacyFormats; }

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;
    // The text's cell when it is a cell's value or formula.
    QString TextOwner() const override;

private:
    void ReadView(const TSAXElement& view);
    void ReadHeader(const TSAXElement& element, bool rows);
    void ReadRow(const TSAXElement& row);
    void ReadConditions(const TSAXElement& conds, int col, int row);
    void ReadMerges(const TSAXElement& merges);
    void ReadPictures(const TSAXElement& pictures);
    void ReadCharts(const TSAXElement& charts);
    void ReadHyperlink(const TSAXElement& element);
    void ReadDataSource(const TSAXElement& element);
    void ReadValidation(const TSAXElement& element);
    void ReadConditionalFormat(const TSAXElement& element, bool ext);
    // The cell of the element's A1 attribute "c".
    TssPoint ReadCellAttr(const TSAXElement& element) const;

    TQstSheet& m_sheet;
    TQstReader& m_reader;
    bool m_answersOnly;
    bool m_legacyFormats = false;
    int m_merges = 0;
    // The part's own lists, which its cells name by position.
    std::vector<TssHyperlink*> m_hyperlinks;
    std::vector<TssDataSource*> m_dataSources;
    std::vector<TssValidationConstraint*> m_validations;
};

// A drawing's anchor from its "sizesinfo" element; a two-cell anchor without
// "bottomRight" is read as one-cell.
TssDrawingAnchor ReadQstAnchor(const TSAXElement& info);

// Every cell of the sheet's merged areas resolves its border edges against
// its area, as a sheet part's reader leaves them; for the other readers.
void MarkMergedAreaCells(TssSheet& sheet);
