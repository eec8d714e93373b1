/*
 * Translates a picture's macro name to an action and back, and moves a picture anchored at a cell
 * when rows shift. For the shift, the anchor is wrapped as a one-cell dependency, so it goes
 * through the same row-shifting functions as references do.
 */
#include "qst/core/document/QstSheet.h"

#include "spreadsheet/model/references/SheetDependency.h"

#include <array>

namespace {
// By action number; a document may use either family.
constexpr std::array<const char*, 6> kFirstFamily{"", "hximageaction_nextpage", "hximageaction_prevpage",
                                                  "hximageaction_transmit", "hximageaction_impexcel",
                                                  "hximageaction_expexcel"};
// Entries must stay in step with the first table and with the values of TQstImageAction, as
// SetMacro uses one index for all three.
constexpr std::array<const char*, 6> kSecondFamily{"", "imageactionombrel_nextpage", "imageactionombrel_prevpage",
                                                   "imageactionombrel_transmit", "imageactionombrel_impexcel",
                                                   "imageactionombrel_expexcel"};
} // namespace

void TQstPicture::SetMacro(const QString& text)
{
    QString name = text;
    // A macro may be qualified by its book ("Book!name").
    if (const int bang = text.indexOf(QLatin1Char('!'), 1); bang > 0)
        name = text.mid(bang + 1);
    Action = TQstImageAction::None;
    for (size_t i = 0; i < kFirstFamily.size(); ++i)
        if (name.compare(QLatin1String(kFirstFamily[i]), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(kSecondFamily[i]), Qt::CaseInsensitive) == 0) {
            Action = TQstImageAction(i);
            return;
        }
}

// Names of the second family are not kept: they come back as their first-family equivalent.
QString TQstPicture::GetMacro() const { return QLatin1String(kFirstFamily[size_t(Action)]); }

bool TQstPicture::AnchoredAtCell() const
{
    // Cells count from 1, so a zero column or row means there is no cell.
    return m_sheet && m_anchor.Kind != TssAnchorKind::Absolute && m_anchor.From.GetCol() > 0 &&
           m_anchor.From.GetRow() > 0;
}

bool TQstPicture::ReferencesArea(TssSheet* changedSheet, const TssRect& band) const
{
    if (!AnchoredAtCell() || !changedSheet)
        return false;
    TSheetDependency cell;
    cell.InitCell(m_sheet->Name(), m_anchor.From, true, true);
    return DependencyAffectedByRowShift(changedSheet->Name(), band, cell);
}

bool TQstPicture::ShiftReferences(TssSheet* changedSheet, const TssRect& band, int rowDelta)
{
    if (AnchoredAtCell() && changedSheet) {
        TSheetDependency cell;
        cell.InitCell(m_sheet->Name(), m_anchor.From, true, true);
        // The anchor moves only when the shift reports success and the cell is still valid;
        // otherwise the picture keeps its old anchor.
        if (ShiftDependencyRows(changedSheet->Name(), band, rowDelta, cell) && cell.IsValid())
            MoveDrawingAnchor(m_anchor, cell.Range.TopLeft);
    }
    return true;
}
