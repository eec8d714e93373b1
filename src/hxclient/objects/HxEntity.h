#pragma once
// The answers of a campaign grouped by correspondent (entity), and the rules
// that pick the answer to show for an entity.
//
// XML: <Entities>
//        <E HasAnswers="1" ValidationStatus="0">
//          <Axes><V>Dupont</V><V/></Axes>      (in the order of the table's axis columns)
//          <List><AId>42</AId><QId>17</QId></List>
//        </E>
//      </Entities>
// A List child named "AId" refers to an answer, any other name to a sent
// questionnaire; both must be in the answer table.

#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class THxEntity {
public:
    // The entity has answered at least once.
    bool HasAnswers = false;
    // As THxAnswer::ValidationStatus.
    std::int32_t ValidationStatus = 0;
    // The entity's axis values for display; empty for a null value.
    QStringList AxisTexts;
    // Answers of the answer table (not owned): answered ones first, the most
    // recently sent first, then the unanswered ones, the most recently sent
    // questionnaire first; equal dates keep the reply's order.
    std::vector<THxAnswer*> Answers;

    // The validation label, or "No answer" for an entity that never answered.
    QString GetValidationStatusText() const;
    // The answers with an AId above 0.
    int GetAnswerCount() const;
    bool CanFollowUp() const;
    bool CanViewQuestionnaire() const;
    bool CanViewQuestionnaireForModif() const;
    bool CanViewAnswer() const;
    bool CanViewAnswerForModif() const;

    // The answer to show: for a validated entity its first validated answer,
    // otherwise the most recently sent answer (the first of equal ones); none
    // when nothing was answered.
    THxAnswer* GetLastOrValidated() const;
    // The answer with the greatest QId (the first of equal ones); none when the
    // entity has no answers.
    THxAnswer* GetLastSent() const;
};

class THxAnswerIndex;

// Reads entities one at a time against a whole answer table, which must
// outlive the reader and the entities. Indexing the table raises when an AId
// is repeated.
class THxEntityReader {
public:
    explicit THxEntityReader(const THxAnswerList& answers);
    ~THxEntityReader();
    THxEntityReader(const THxEntityReader&) = delete;
    THxEntityReader& operator=(const THxEntityReader&) = delete;

    // A malformed entity or a reference the table lacks raises, naming the
    // element and the value; so do more axis values than axis columns.
    std::unique_ptr<THxEntity> Read(const THxXmlNode& node) const;

private:
    const THxAnswerList& m_answers;
    std::unique_ptr<THxAnswerIndex> m_index;
};

class THxEntityList {
public:
    int Count() const { return m_items.Count(); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    THxEntity* GetItem(int index) const { return m_items.GetItem(index); }
    int Add(std::unique_ptr<THxEntity> entity) { return m_items.Add(std::move(entity)); }
    void Clear() { m_items.Clear(); }

    // Replaces the list by the entities of `node` (none for a null node), their
    // answers taken from `answers`, which must outlive the entities. A
    // malformed entity or a reference the table lacks raises, naming the
    // element and the value, and leaves the list as it was; so do more axis
    // values than the table has axis columns.
    void LoadFromXml(const THxXmlNode& node, const THxAnswerList& answers);

private:
    THxOwnedList<THxEntity> m_items{"THxEntityList"};
};
