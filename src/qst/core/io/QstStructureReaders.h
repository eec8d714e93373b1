#pragma once
// The streaming readers of the archive parts that list the questionnaire's
// components ("components") and its patterns and multi-tab groups
// ("containers"). Each element of a list is held only while it is read, and
// the number of elements is bounded, so a hostile part costs the memory of
// one element and fails with a clear message past its limit.

#include "qst/core/io/QstCountedReader.h"

#include <QByteArray>

#include <cstdint>

class TQstReader;
class TQuestionnaire;
class TSAXElement;

enum TSAXComponentsReaderState : uint8_t { crsRoot, crsOther, crsComponents, crsComponent };

class TSAXComponentsReader : public TQstCountedReader<TMixedSAXReader<TSAXComponentsReaderState>> {
public:
    explicit TSAXComponentsReader(TQstReader& reader);
    // Most components a part may give.
    static constexpr int MaxComponents = 1 << 20;

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;

private:
    // A component of the element's kind "t", with its attributes, appended to the document's list.
    void ReadComponent(const TSAXElement& element);

    TQuestionnaire& m_questionnaire;
    int m_count = 0;
};

enum TSAXContainersReaderState : uint8_t {
    compRoot, compOther, compPatterns, compPattern, compMultiTabs, compMultiTab
};

class TSAXContainersReader : public TQstCountedReader<TMixedSAXReader<TSAXContainersReaderState>> {
public:
    explicit TSAXContainersReader(TQstReader& reader);
    // Most patterns, and groups, a part may give.
    static constexpr int MaxPatterns = 1 << 16;
    static constexpr int MaxGroups = 4096;

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;

private:
    void ReadGroup(const TSAXElement& element);

    TQstReader& m_reader;
    TQuestionnaire& m_questionnaire;
    int m_patterns = 0;
    int m_groups = 0;
};

// Each parser over the part's bytes (as the archive gave them).
void ReadComponentsPart(TQstReader& reader, const QByteArray& part);
void ReadContainersPart(TQstReader& reader, const QByteArray& part);
