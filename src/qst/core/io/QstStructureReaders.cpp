/*
 * Reads two XML parts of a questionnaire archive, one listing components and one listing patterns
 * and multi-tab groups, into the reader's questionnaire. Each parser keeps a stack with one state
 * per open element: the start handler derives the state from the parent's and pushes it, and the
 * end handler pops it and builds the object once the element's subtree is complete. List items are
 * counted and charged to the document's budget before they are built, so a list past its limit
 * ends in EQstOpenError.
 */
#include "qst/core/io/QstStructureReaders.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "common/xml/XmlElementCount.h"

#include <QBuffer>

#include <memory>

namespace {

template <typename TState>
void ParsePart(TMixedSAXReader<TState>& parser, const QByteArray& part)
{
    QBuffer stream;
    stream.setData(part);
    stream.open(QIODevice::ReadOnly);
    // Must be set before Parse, so that it holds from the first byte: a document type can declare
    // entities that expand to far more text than the part itself.
    parser.SetRefuseDocumentType(true);
    parser.Parse(&stream);
}

// The next element of a bounded list; past the limit the part is refused.
void Count(int& count, int limit, const TLanguageStrings& what)
{
    // The count rises before the test, so a limit of 4096 lets the 4096th item through and throws
    // at the 4097th.
    if (++count > limit)
        throw EQstOpenError(LangTextFmt(QstText::TooManyMoreThan, LangText(what), limit));
}

// The next pattern or group, counted and charged to the document.
void CountContainer(TQstReader& reader, int& count, int limit, const TLanguageStrings& what)
{
    // The part's own limit comes first, so an item past it is not charged. Patterns and groups
    // draw on the same Containers budget: 10 patterns and 2 groups charge 12.
    Count(count, limit, what);
    reader.Budget().Charge(TQstDocumentBudget::Containers, 1);
}

} // namespace

// ---- components

TSAXComponentsReader::TSAXComponentsReader(TQstReader& reader)
    : TQstCountedReader(reader), m_questionnaire(reader.GetQuestionnaire())
{
}

// Pushes exactly one state for each element, ignored ones included, because EndElement pops one
// without looking. A path that returned before the push would shift the state of everything after
// it.
void TSAXComponentsReader::StartElement(TSAXElement* element, bool& keep)
{
    std::vector<TSAXComponentsReaderState>& states = StateStack();
    TSAXComponentsReaderState next = crsOther;
    if (element->IsDocumentElement()) {
        next = crsRoot;
    } else if (!states.empty()) {
        if (states.back() == crsRoot && element->LocalName() == QLatin1String("components")) {
            // Whatever its name, a direct child of the list is taken as a component. Elements
            // inside a component fall to crsOther, so they are neither counted nor built on their
            // own.
            next = crsComponents;
        } else if (states.back() == crsComponents) {
            // One component held at a time, in the order of the list.
            Count(m_count, MaxComponents, QstText::ListComponents);
            next = crsComponent;
            keep = true;
        }
    }
    states.push_back(next);
}

bool TSAXComponentsReader::EndElement(TSAXElement* element)
{
    std::vector<TSAXComponentsReaderState>& states = StateStack();
    const TSAXComponentsReaderState state = states.back();
    states.pop_back();
    // Only here are the component's attributes and children all known. Its siblings before it are
    // already in the questionnaire, which keeps the list in document order.
    if (state == crsComponent)
        ReadComponent(*element);
    return true;
}

void TSAXComponentsReader::ReadComponent(const TSAXElement& element)
{
    std::unique_ptr<TQstComponentDefinition> component(
        QstComponentRegistry::CreateComponent(element.GetAttr(QStringLiteral("t"), QString()), &m_questionnaire));
    // Named as the cells refer to it: its place in the list, and its name.
    try {
        component->LoadCommonFromXml(element);
    } catch (const Exception& e) {
        // The component is not in the list yet, so the list's current size is its zero-based
        // place: with 3 components read, a fault in the next one is reported as 3. The name is cut
        // to 40 characters to keep the message short.
        throw Exception(LangTextFmt(QstText::ComponentFault, int64_t(m_questionnaire.GetComponentCount()),
                                    element.GetAttr(QStringLiteral("h"), QString()).left(40), e.Message()));
    }
    // Ownership is given up only after a successful load; until then the unique_ptr destroys the
    // component if anything throws.
    m_questionnaire.AddComponent(component.release());
}

// ---- containers

TSAXContainersReader::TSAXContainersReader(TQstReader& reader)
    : TQstCountedReader(reader), m_reader(reader), m_questionnaire(reader.GetQuestionnaire())
{
}

void TSAXContainersReader::StartElement(TSAXElement* element, bool& keep)
{
    std::vector<TSAXContainersReaderState>& states = StateStack();
    TSAXContainersReaderState next = compOther;
    const QString& name = element->LocalName();
    if (element->IsDocumentElement()) {
        next = compRoot;
    } else if (!states.empty()) {
        switch (states.back()) {
        case compRoot:
            if (name == QLatin1String("patterns"))
                next = compPatterns;
            else if (name == QLatin1String("multitabs"))
                next = compMultiTabs;
            break;
        case compPatterns:
            // The counter belongs to the parser, not to the list element, so a second "patterns"
            // list in the part goes on from the first one's count.
            CountContainer(m_reader, m_patterns, MaxPatterns, QstText::ListPatterns);
            next = compPattern;
            keep = true;
            break;
        case compMultiTabs:
            CountContainer(m_reader, m_groups, MaxGroups, QstText::ListGroups);
            next = compMultiTab;
            keep = true;
            break;
        default: break;
        }
    }
    states.push_back(next);
}

bool TSAXContainersReader::EndElement(TSAXElement* element)
{
    std::vector<TSAXContainersReaderState>& states = StateStack();
    const TSAXContainersReaderState state = states.back();
    states.pop_back();
    if (state == compPattern)
        TQstPatternBuilder::LoadFromXml(m_questionnaire, *element);
    else if (state == compMultiTab)
        ReadGroup(*element);
    return true;
}

// The group joins the questionnaire only once it is fully loaded. While loading, sheets may
// already point to it, hence the clean-up before the exception goes on.
void TSAXContainersReader::ReadGroup(const TSAXElement& element)
{
    auto group = std::make_unique<TQstMultitabGroup>(&m_questionnaire);
    try {
        group->LoadFromXml(element, m_questionnaire.Properties().FormatVersion);
    } catch (...) {
        // The sheets it had taken must not keep a group that is about to go.
        TssQstWorkbook& workbook = m_questionnaire.Workbook();
        for (int i = 0; i < workbook.GetSheetCount(); ++i)
            if (auto* sheet = workbook.QstSheet(i); sheet && sheet->Group() == group.get())
                sheet->SetGroup(nullptr);
        throw;
    }
    m_questionnaire.AddMultitabGroup(std::move(group));
}

void ReadComponentsPart(TQstReader& reader, const QByteArray& part)
{
    // Counted in the text before any is built: a part one past the bound
    // once built a million components, 268 MB, before it was refused.
    const int64_t count = CountXmlElements(part, {{"components", "components"}}).Children.front();
    // Tested before the charge and before parsing, so a refused part adds no component at all. The
    // parser's own count remains as a second bound while the list is read.
    if (count > TSAXComponentsReader::MaxComponents)
        throw EQstOpenError(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListComponents), count,
                                        int64_t(TSAXComponentsReader::MaxComponents)));
    reader.Budget().Charge(TQstDocumentBudget::Components, count);
    TSAXComponentsReader parser(reader);
    ParsePart(parser, part);
}

// Unlike components, containers are charged one by one during the parse, so those that ended
// before a refusal have already been loaded into the questionnaire.
void ReadContainersPart(TQstReader& reader, const QByteArray& part)
{
    TSAXContainersReader parser(reader);
    ParsePart(parser, part);
}
