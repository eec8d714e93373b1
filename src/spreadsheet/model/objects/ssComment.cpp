/*
 * Stores equal comments once per workbook. Intern finds an instance through Hash and Equals, and
 * sweeping drops the instances that no cell store points at.
 */
#include "spreadsheet/model/objects/ssComment.h"

#include "common/containers/Hashing.h"
#include "spreadsheet/model/objects/ssUsedItems.h"

bool TssComment::Equals(const TssComment& other) const
{
    return Content == other.Content && Box == other.Box && Insets == other.Insets && FillColor == other.FillColor
        && Opacity == other.Opacity;
}

// Only the content is hashed, so comments differing just in box or colour share a hash and Equals
// tells them apart.
uint32_t TssComment::Hash() const
{
    return Content.isEmpty() ? 0 : MurmurHash3(Content.constData(), int32_t(Content.size()));
}

TssCommentTable::TssCommentTable(TssWorkbook* workbook)
    : m_workbook(workbook),
      m_set([](const TssComment& c) { return c.Hash(); },
            [](const TssComment& a, const TssComment& b) { return a.Equals(b); })
{
    HX_ASSERT(workbook != nullptr, QStringLiteral("Spreadsheet/UssComments"), __LINE__);
}

TssComment* TssCommentTable::Intern(const TssComment& comment)
{
    return m_set.Intern(comment, [&comment] { return std::make_unique<TssComment>(comment); });
}

std::vector<TssComment*> TssCommentTable::GetUsedComments() const
{
    return CollectUsedItems<TssComment>(*m_workbook, &TssCellStorage::Comments);
}

// Pointers held elsewhere than in the comment stores do not keep an instance alive.
void TssCommentTable::SweepUnusedComments()
{
    m_set.RemoveUnused(GetUsedComments(), QStringLiteral("Internal error: Comment not in table"));
}
