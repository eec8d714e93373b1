/*
 * Reads entities from a server reply and answers questions about them, such as which rights apply
 * or which answer is the latest. A reader first indexes the answer table, then resolves each
 * entity's references to pointers into that table and sorts them. Entities do not own their
 * answers, so the answer list must outlive them. The rights and selection methods work on this
 * sorted vector, and some of them rely on its order.
 */
#include "hxclient/objects/HxEntity.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/LocaleFormats.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/protocol/EnumLabels.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <algorithm>
#include <unordered_map>

namespace {

const TLanguageStrings kNoAnswer = {u"Pas de réponse", u"No answer"};
const TLanguageStrings kTooManyAxes = {
    u"Réponse du serveur invalide : une entité a %d valeurs d'axe pour %d colonnes d'axe.",
    u"Invalid server reply: an entity has %d axis values for %d axis columns."};

} // namespace

// The answers of a table by the identifiers an entity refers to them with.
class THxAnswerIndex {
public:
    explicit THxAnswerIndex(const THxAnswerList& answers)
    {
        m_byAId.reserve(static_cast<std::size_t>(answers.Count()));
        for (int i = 0; i < answers.Count(); ++i) {
            THxAnswer* answer = answers.GetItem(i);
            // A line with AId 0 can be found by its QId only, and a line with another AId by that
            // AId only. A QId reference to a line that has an AId is therefore reported as not
            // found.
            if (answer->AId == 0) {
                // The first line of a sent questionnaire is the one referred to.
                m_byQId.emplace(answer->QId, answer);
            } else if (!m_byAId.emplace(answer->AId, answer).second) {
                throw Exception(Format(QStringLiteral("Answers: AId %d is repeated"), answer->AId));
            }
        }
    }

    THxAnswer* Find(const THxXmlNode& reference) const
    {
        const bool byAId = reference.Name() == QLatin1String("AId");
        const QStringView kind = byAId ? u"AId" : u"QId";
        // The text is required first, so a reference without a value raises instead of being
        // looked up as id 0.
        const std::int64_t id = [&] {
            const QString text = ReadRequiredText(reference.Value(), reference.Name(), kind);
            return ReadOptionalInt64(text, reference.Name(), kind, 0);
        }();
        const auto& index = byAId ? m_byAId : m_byQId;
        const auto it = index.find(id);
        if (it == index.end())
            throw Exception(Format(QStringLiteral("%s: %s %d is not in the answer table"), reference.Name(), kind.toString(), id));
        return it->second;
    }

private:
    std::unordered_map<std::int64_t, THxAnswer*> m_byAId;
    std::unordered_map<std::int64_t, THxAnswer*> m_byQId;
};

namespace {

THxXmlNode RequiredChild(const THxXmlNode& node, QStringView name)
{
    const THxXmlNode child = node.FindChild(name);
    if (child.IsNull())
        throw Exception(Format(QStringLiteral("Internal error: node %s not found"), name.toString()));
    return child;
}

// Answered first, each part from the most recent date; stable, so that equal
// dates keep the order of the reply.
void OrderAnswers(std::vector<THxAnswer*>& answers)
{
    // Dates are compared only between lines of the same kind: DateEnvoi for those with an AId,
    // DateEnvoiQst for the others. An unanswered line sent yesterday still comes after an answer
    // from last year.
    std::stable_sort(answers.begin(), answers.end(), [](const THxAnswer* a, const THxAnswer* b) {
        const bool answeredA = a->AId != 0;
        const bool answeredB = b->AId != 0;
        if (answeredA != answeredB)
            return answeredA;
        return answeredA ? a->DateEnvoi > b->DateEnvoi : a->DateEnvoiQst > b->DateEnvoiQst;
    });
}

std::unique_ptr<THxEntity> ReadEntity(const THxXmlNode& node, const THxAnswerList& answers,
                                      const THxAnswerIndex& index)
{
    const QString element = node.Name();
    auto entity = std::make_unique<THxEntity>();
    // Taken from the attribute, not derived from the references read below; a missing attribute
    // counts as no answers.
    entity->HasAnswers = ReadOptionalInt64(node.Attribute(u"HasAnswers"), element, u"HasAnswers", 0) != 0;
    entity->ValidationStatus = ReadRequiredInt(node.Attribute(u"ValidationStatus"), element, u"ValidationStatus");

    const std::vector<THxXmlNode> axes = RequiredChild(node, u"Axes").ChildElements();
    // Each value needs the column at its position for its type name, so 3 values for 2 columns
    // raise. Fewer values than columns are accepted and give a shorter AxisTexts.
    if (axes.size() > static_cast<std::size_t>(answers.Axes.Count()))
        throw EConvertError(LangTextFmt(kTooManyAxes, int(axes.size()), answers.Axes.Count()));
    entity->AxisTexts.reserve(static_cast<qsizetype>(axes.size()));
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const THxXmlValue value = axes[i].Value();
        // A missing value still adds an empty text, which keeps the later texts aligned with their
        // columns.
        entity->AxisTexts.append(
            value ? ServerValueToDisplayText(answers.Axes.GetItem(static_cast<int>(i))->TypeName, *value) : QString());
    }

    const std::vector<THxXmlNode> references = RequiredChild(node, u"List").ChildElements();
    entity->Answers.reserve(references.size());
    for (const THxXmlNode& reference : references)
        entity->Answers.push_back(index.Find(reference));
    // Must run before the entity is used: CanFollowUp looks at the front element, and
    // GetLastOrValidated returns the first validated answer it meets.
    OrderAnswers(entity->Answers);
    return entity;
}

template <typename Pred>
bool AnyAnswer(const std::vector<THxAnswer*>& answers, Pred pred)
{
    return std::any_of(answers.begin(), answers.end(), [&](const THxAnswer* a) { return pred(*a); });
}

} // namespace

// --- THxEntity ----------------------------------------------------------------

QString THxEntity::GetValidationStatusText() const
{
    // The leading :: selects the free function that takes a status; without it the name would
    // resolve to this member.
    return HasAnswers ? ::GetValidationStatusText(ValidationStatus) : LangText(kNoAnswer);
}

int THxEntity::GetAnswerCount() const
{
    // Lines that are only sent questionnaires do not count: AIds 12, 7 and 0 give 2.
    return static_cast<int>(
        std::count_if(Answers.begin(), Answers.end(), [](const THxAnswer* a) { return a->AId > 0; }));
}

bool THxEntity::CanFollowUp() const
{
    // Without answers the front line decides alone, which among unanswered lines is the most
    // recently sent one. With answers, a single answered line with the right is enough.
    if (!HasAnswers)
        return !Answers.empty() && Answers.front()->HasRelanceRight;
    return AnyAnswer(Answers, [](const THxAnswer& a) { return a.AId > 0 && a.HasRelanceRight; });
}

bool THxEntity::CanViewQuestionnaire() const
{
    // Neither HasAnswers nor AId is tested, so a questionnaire that is still unanswered can
    // qualify.
    return AnyAnswer(Answers, [](const THxAnswer& a) { return a.HasQViewRight; });
}

bool THxEntity::CanViewQuestionnaireForModif() const
{
    return AnyAnswer(Answers, [](const THxAnswer& a) { return a.HasQViewRightForModif; });
}

bool THxEntity::CanViewAnswer() const
{
    // An unanswered line never qualifies, even when its flag is set, because there is no answer to
    // open.
    return HasAnswers && AnyAnswer(Answers, [](const THxAnswer& a) { return a.AId > 0 && a.HasAViewRight; });
}

bool THxEntity::CanViewAnswerForModif() const
{
    return HasAnswers &&
           AnyAnswer(Answers, [](const THxAnswer& a) { return a.AId > 0 && a.HasAViewRightForModif; });
}

THxAnswer* THxEntity::GetLastOrValidated() const
{
    THxAnswer* last = nullptr;
    for (THxAnswer* answer : Answers) {
        if (answer->AId <= 0)
            continue;
        // Both the entity and the answer must have status 1. Given a day 5 answer with status 0
        // and a day 2 answer with status 1, an entity with status 1 yields day 2, any other entity
        // day 5. Of several matches the newest is returned, since the vector is sorted newest
        // first.
        if (ValidationStatus == 1 && answer->ValidationStatus == 1)
            return answer;
        // The strict comparison keeps the earlier element when dates are equal. The result is null
        // when no line has a positive AId.
        if (!last || answer->DateEnvoi > last->DateEnvoi)
            last = answer;
    }
    return last;
}

THxAnswer* THxEntity::GetLastSent() const
{
    THxAnswer* last = nullptr;
    for (THxAnswer* answer : Answers) {
        // Goes by the highest QId, not by date, over answered and unanswered lines alike; null
        // when the entity has no lines.
        if (!last || answer->QId > last->QId)
            last = answer;
    }
    return last;
}

// --- THxEntityList ------------------------------------------------------------

void THxEntityList::LoadFromXml(const THxXmlNode& node, const THxAnswerList& answers)
{
    // Entities are gathered here and swapped in at the end, so an exception while reading leaves
    // the current list unchanged. A null node empties the list.
    std::vector<std::unique_ptr<THxEntity>> entities;
    if (!node.IsNull()) {
        // One reader serves all children, so the answer table is indexed once rather than per
        // entity.
        const THxEntityReader reader(answers);
        for (const THxXmlNode& child : node.ChildElements())
            entities.push_back(reader.Read(child));
    }
    m_items.Items().swap(entities);
}

// --- THxEntityReader ----------------------------------------------------------

THxEntityReader::THxEntityReader(const THxAnswerList& answers)
    : m_answers(answers), m_index(std::make_unique<THxAnswerIndex>(answers))
{
}

// Defined here, where THxAnswerIndex is a complete type, as the unique_ptr needs to delete it.
THxEntityReader::~THxEntityReader() = default;

std::unique_ptr<THxEntity> THxEntityReader::Read(const THxXmlNode& node) const
{
    return ReadEntity(node, m_answers, *m_index);
}
