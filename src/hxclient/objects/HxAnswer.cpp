/*
 * Turns the answer table's XML into objects in two stages. The columns are read first and build a
 * map from each cell number to a system field or an axis position; each line is then read against
 * that map, because a cell carries only its Idx and its text. Loading a single answer or the whole
 * table works on a separate object that replaces the target at the end, so an error leaves the
 * target as it was. ReadColumns and AddLineFromXml, when called directly, add to the table itself,
 * columns before lines.
 */
#include "hxclient/objects/HxAnswer.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/text/LocaleFormats.h"
#include "common/text/XmlDateTime.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <iterator>

namespace {

// The system columns, by the number of the answer field each one fills.
enum TSystemField {
    // The values index kSystemColumns, so a new entry goes at the same place in both lists.
    sfAId,
    sfDateEnvoiQst,
    sfDateEnvoi,
    sfValidationStatus,
    sfValidationComment,
    sfValidationTime,
    sfValidator,
    sfEMail,
    sfQId,
    sfRefusStatus,
    sfQstClosed,
    sfHasValidationRight,
    sfHasQViewRight,
    sfHasAViewRight,
    sfHasAcceptRefusedRight,
    sfHasRelanceRight,
    sfHasCloseQstRight,
    sfEffAddr,
    sfComment,
    sfRep_Certif,
    sfHasAViewRightForModif,
    sfHasQViewRightForModif,
};

constexpr QStringView kSystemColumns[] = {
    u"AId",
    u"DateEnvoiQst",
    u"DateEnvoi",
    u"ValidationStatus",
    u"ValidationComment",
    u"ValidationTime",
    u"Validator",
    u"EMail",
    u"QId",
    u"RefusStatus",
    u"QstClosed",
    u"HasValidationRight",
    u"HasQViewRight",
    u"HasAViewRight",
    u"HasAcceptRefusedRight",
    u"HasRelanceRight",
    u"HasCloseQstRight",
    u"EffAddr",
    u"Comment",
    u"Rep_Certif",
    u"HasAViewRightForModif",
    u"HasQViewRightForModif",
};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kSystemColumns) == sfHasQViewRightForModif + 1);

// Column numbers below this bound are kept in a vector.
constexpr std::int32_t kDenseColumns = 1024;

// The match is exact, case included. An unknown name gives -1, which ReadColumns keeps as the
// column's position so that its cells are skipped later.
int SystemField(const QString& name)
{
    for (std::size_t i = 0; i < std::size(kSystemColumns); ++i) {
        if (name == kSystemColumns[i])
            return static_cast<int>(i);
    }
    return -1;
}

// Holds a reference to the cell, so it must not outlive the call it is made for. It lets the
// readers name the element and the column in their errors.
struct TCellContext {
    const THxXmlNode& cell;
    QStringView column;
};

TDateTime CellTime(const QString& text, const TCellContext& at)
{
    return text.isEmpty() ? 0 : ReadDateTime(text, at.cell.Name(), at.column);
}

std::int64_t CellInt64(const QString& text, const TCellContext& at)
{
    return ReadOptionalInt64(text, at.cell.Name(), at.column, 0);
}

// A status: 0 when empty, otherwise the integer as it stands (one this program
// has no label for shows as its number).
std::int32_t CellStatus(const QString& text, const TCellContext& at)
{
    return text.isEmpty() ? 0 : ReadOptionalInt(text, at.cell.Name(), at.column, 0);
}

// The text comes as an rvalue because the text fields take it over by move; the caller must not
// read it afterwards.
void SetSystemField(THxAnswer& answer, int field, QString&& text, const TCellContext& at)
{
    // Exactly "1" is true; "0", "true" and an empty text are all false.
    const bool flag = text == QLatin1String("1");
    switch (field) {
    case sfAId: {
        std::int64_t v = 0;
        // A text that does not parse leaves AId at 0, the value of an unanswered questionnaire,
        // and raises nothing.
        answer.AId = TryXmlTextToInt64(text, v) ? v : 0;
        break;
    }
    case sfDateEnvoiQst: answer.DateEnvoiQst = CellTime(text, at); break;
    case sfDateEnvoi: answer.DateEnvoi = CellTime(text, at); break;
    case sfValidationStatus: {
        // Not a number reads as pending; a number is kept as it stands.
        std::int32_t v = 0;
        answer.ValidationStatus = TryXmlTextToInt(text, v) ? v : 0;
        break;
    }
    case sfValidationComment: answer.ValidationComment = std::move(text); break;
    case sfValidationTime: answer.ValidationTime = CellTime(text, at); break;
    case sfValidator: answer.Validator = std::move(text); break;
    case sfEMail: answer.EMail = std::move(text); break;
    case sfQId:
        // Unlike AId, the sent questionnaire's number is mandatory, so an empty cell fails the
        // line.
        if (text.isEmpty())
            throw EConvertError(Format(QStringLiteral("%s: %s is empty"), at.cell.Name(), at.column.toString()));
        answer.QId = CellInt64(text, at);
        break;
    case sfRefusStatus: answer.RefusStatus = CellStatus(text, at); break;
    case sfQstClosed: answer.QstClosed = flag; break;
    case sfHasValidationRight: answer.HasValidationRight = flag; break;
    case sfHasQViewRight: answer.HasQViewRight = flag; break;
    case sfHasAViewRight: answer.HasAViewRight = flag; break;
    case sfHasAcceptRefusedRight: answer.HasAcceptRefusedRight = flag; break;
    case sfHasRelanceRight: answer.HasRelanceRight = flag; break;
    case sfHasCloseQstRight: answer.HasCloseQstRight = flag; break;
    case sfEffAddr: answer.EffAddr = std::move(text); break;
    case sfComment: answer.Comment = std::move(text); break;
    case sfRep_Certif: answer.Rep_Certif = std::move(text); break;
    case sfHasAViewRightForModif: answer.HasAViewRightForModif = flag; break;
    case sfHasQViewRightForModif: answer.HasQViewRightForModif = flag; break;
    default: break;
    }
}

} // namespace

// --- THxAnswer ----------------------------------------------------------------

void THxAnswer::LoadFromXml(const THxXmlNode& line, const THxAnswerList& table)
{
    // Working on a copy keeps the present value of each field the line has no cell for, and keeps
    // this answer intact if a later cell raises.
    THxAnswer read(*this);
    read.AId = 0;
    read.QId = 0;
    const int axisCount = table.Axes.Count();
    // Every axis gets its entry and flags before the cells are read, so an axis without a cell
    // still shows as an empty text at its own position.
    read.AxisTexts.assign(static_cast<std::size_t>(axisCount), THxAnswerAxisText());
    for (int i = 0; i < axisCount; ++i)
        read.AxisTexts[static_cast<std::size_t>(i)].Flags = table.Axes.GetItem(i)->Flags;

    for (const THxXmlNode& cell : line.ChildElements()) {
        const std::int32_t idx = ReadRequiredInt(cell.Attribute(u"Idx"), cell.Name(), u"Idx");
        // With 22 system columns, Idx 22 must be an axis column and Idx 5 a system one. If column
        // 5 was declared with Ombrel="1", the two sides differ and its cells are skipped. The
        // position test drops the system columns with unknown names, and must come before
        // kSystemColumns is indexed below.
        const THxAnswerList::TColumn* column = table.FindColumn(idx);
        // A number that names no column, or a column of the other kind than
        // the number says, has nowhere to go.
        if (!column || column->Axis != (idx >= table.SystemColumnCount()) || column->Position < 0)
            continue;
        QString text = NodeText(cell);
        if (column->Axis) {
            const THxAnswerValidationOrVisuAxis& axis = *table.Axes.GetItem(column->Position);
            read.AxisTexts[static_cast<std::size_t>(column->Position)].Text =
                ServerValueToDisplayText(axis.TypeName, text);
        } else {
            SetSystemField(read, column->Position, std::move(text),
                           TCellContext{cell, kSystemColumns[column->Position]});
        }
    }
    // The new answer is not in the table yet, so the last item is the line before it.
    if (table.Count() > 0)
        read.ShareTextsWith(*table.GetItem(table.Count() - 1));
    *this = std::move(read);
}

void THxAnswer::ShareTextsWith(const THxAnswer& other)
{
    // The lines of one entity follow each other and repeat its e-mail
    // address and axis texts: equal texts share one copy.
    const auto share = [](QString& text, const QString& same) {
        // QString is implicitly shared: assigning the equal text releases this line's own buffer
        // without changing the value.
        if (!text.isEmpty() && text == same)
            text = same;
    };
    share(EMail, other.EMail);
    share(EffAddr, other.EffAddr);
    share(Validator, other.Validator);
    // Texts are compared position by position, which needs the same number of axes on both sides.
    if (other.AxisTexts.size() == AxisTexts.size()) {
        for (std::size_t i = 0; i < AxisTexts.size(); ++i)
            share(AxisTexts[i].Text, other.AxisTexts[i].Text);
    }
}

// --- THxAnswerList ------------------------------------------------------------

void THxAnswerList::Clear()
{
    // ValidationAxes holds bare pointers to objects owned by Axes, so it is emptied before they
    // are freed.
    m_items.Clear();
    ValidationAxes.clear();
    Axes.Clear();
    m_systemColumnCount = 0;
    m_denseColumns.clear();
    m_denseKnown.clear();
    m_otherColumns.clear();
}

// After columns 0 to 22, number 5 is read straight from the vectors, 30 is beyond their size and
// misses in the map, and 2000 can be found only in the map. The pointer returned goes stale when
// further columns are read, since the vectors may move.
const THxAnswerList::TColumn* THxAnswerList::FindColumn(std::int32_t idx) const
{
    if (idx >= 0 && idx < static_cast<std::int32_t>(m_denseKnown.size()))
        return m_denseKnown[static_cast<std::size_t>(idx)] ? &m_denseColumns[static_cast<std::size_t>(idx)] : nullptr;
    const auto it = m_otherColumns.find(idx);
    return it == m_otherColumns.end() ? nullptr : &it->second;
}

void THxAnswerList::ReadColumns(const THxXmlNode& columns)
{
    for (const THxXmlNode& child : columns.ChildElements()) {
        const QString element = child.Name();
        const QString name = ReadRequiredText(child.Attribute(u"Name"), element, u"Name");
        const std::int32_t idx = ReadRequiredInt(child.Attribute(u"Idx"), element, u"Idx");
        // System and axis columns share one numbering, so a number may be used once across both
        // kinds.
        if (FindColumn(idx))
            throw Exception(Format(QStringLiteral("%s: Idx %d of column \"%s\" is repeated"), element, idx,
                                   name.left(64)));
        TColumn column;
        if (child.Attribute(u"Ombrel") == QLatin1String("1")) {
            auto axis = std::make_unique<THxAnswerValidationOrVisuAxis>();
            const std::int32_t u = ReadOptionalInt(child.Attribute(u"U"), element, u"U", 0);
            axis->TypeName = ReadRequiredText(child.Attribute(u"T"), element, u"T");
            axis->Name = name;
            axis->Flags = static_cast<TAxisValueFlags>(u & kAxisValueFlagsMask);
            column.Axis = true;
            // Taken before the axis is added, the count is the index the axis is about to get.
            column.Position = Axes.Count();
            // The pointer stays valid after the move below, which hands over ownership but leaves
            // the object where it is.
            if (axis->Flags & avfValidation)
                ValidationAxes.push_back(axis.get());
            Axes.Add(std::move(axis));
        } else {
            column.Position = SystemField(name);
            // Unknown names count too: they take up a number in the system range, and leaving them
            // out would shift the bound that separates axis cells.
            ++m_systemColumnCount;
        }
        if (idx >= 0 && idx < kDenseColumns) {
            const auto at = static_cast<std::size_t>(idx);
            // Numbers may come with gaps or out of order. Column 5 right after column 0 grows both
            // vectors to 6 entries, with 1 to 4 marked as not known.
            if (m_denseKnown.size() <= at) {
                m_denseKnown.resize(at + 1, false);
                m_denseColumns.resize(at + 1);
            }
            m_denseKnown[at] = true;
            m_denseColumns[at] = column;
        } else {
            m_otherColumns.emplace(idx, column);
        }
    }
}

// The axis objects keep their addresses when the owning vectors are swapped, so the ValidationAxes
// pointers remain right once they are swapped along.
void THxAnswerList::Swap(THxAnswerList& other)
{
    m_items.Items().swap(other.m_items.Items());
    Axes.Items().swap(other.Axes.Items());
    ValidationAxes.swap(other.ValidationAxes);
    std::swap(m_systemColumnCount, other.m_systemColumnCount);
    m_denseColumns.swap(other.m_denseColumns);
    m_denseKnown.swap(other.m_denseKnown);
    m_otherColumns.swap(other.m_otherColumns);
}

// Everything is read into a local table, and the swap comes only after the last line. The former
// contents are then freed with the local.
void THxAnswerList::LoadFromXml(const THxXmlNode& node)
{
    THxAnswerList read;
    read.ReadColumns(node.FindChild(u"Columns"));
    const std::vector<THxXmlNode> lines = node.FindChild(u"Lines").ChildElements();
    read.m_items.Items().reserve(lines.size());
    for (const THxXmlNode& line : lines)
        read.AddLineFromXml(line);
    Swap(read);
}

// The answer is added only once it is fully read, so a malformed line adds nothing to the table.
void THxAnswerList::AddLineFromXml(const THxXmlNode& line)
{
    auto answer = std::make_unique<THxAnswer>();
    answer->LoadFromXml(line, *this);
    Add(std::move(answer));
}
