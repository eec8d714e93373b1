#pragma once
// The respondent's answers kept in the "answers" folder of an archive: the
// items of each multi-tab group (which decide how many copies of its sheets
// exist), the line count of every pattern, the values and formulas of the
// input cells, the pattern filters, attached files, the active tab and a
// comment. Every count read here is bounded before anything grows with it.

#include "common/xml/MixedSAXReader.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <climits>
#include <map>
#include <vector>

class TQstReader;
class TQstPatternFilter;

// One line of one component: a value or a formula (its text is the part's,
// see TSAXAnswersReader::FormulaText), and the number of an attached file
// (-1: none). The value stays the item's until it is handed to a cell. Kept
// small: a part holds one per line and component until its lines are applied.
struct TAnswerItem {
    int Attachment = -1;
    int Formula = -1;
    bool HasValue = false;
    TssValue Value;
    bool HasFormula() const { return Formula >= 0; }
};

// An answer part: per component index, its lines in order. In counting mode
// only the number of lines is kept.
class TSAXAnswersReader : public TMixedSAXReader<int> {
public:
    // `componentCount` bounds the indexes; a component with more than
    // `maxLines` lines fails with `tooManyLines` as it stands, or without it
    // with a message naming the part and the bound.
    TSAXAnswersReader(TQstReader& reader, bool counting, int componentCount, int maxLines,
                      QString tooManyLines = QString());
    void Read(const QString& entry, const QByteArray& bytes);

    // Component index to its lines, in the order of the indexes.
    std::map<int, std::vector<TAnswerItem>>& Answers() { return m_answers; }
    // The formula of an item that has one (without "=").
    const QString& FormulaText(const TAnswerItem& item) const { return m_formulas[size_t(item.Formula)]; }
    // The common number of lines of the part's components, -1 without any;
    // raises "Incoherent PB lines count" when they differ.
    int LineCount() const;
    // Most elements one line may hold (its value, formula and their content).
    static constexpr int MaxElementsPerLine = 64;

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;

private:
    // The component as the user knows it: its name, bounded.
    QString ComponentName(int index) const;

    TQstReader& m_reader;
    bool m_counting;
    int m_componentCount;
    int m_maxLines;
    QString m_tooManyLines;
    QString m_entry;
    std::map<int, std::vector<TAnswerItem>> m_answers;
    std::vector<QString> m_formulas;
    std::map<int, int> m_counts;
    int* m_currentCount = nullptr;
    int m_currentIndex = -1;
    std::vector<TAnswerItem>* m_current = nullptr;
    int m_depth = 0;
    int m_lineElements = 0;
};

// A filter part: one "filter" element handed to the pattern's filter.
class TSAXPatternFiltersReader : public TMixedSAXReader<int> {
public:
    TSAXPatternFiltersReader(TQstReader& reader, TQstPatternFilter& filter) : m_reader(reader), m_filter(filter) {}
    void Read(const QString& entry, const QByteArray& bytes);
    // Most elements a filter part may hold (columns, values and their content).
    static constexpr int MaxElements = 200000;

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;

private:
    TQstReader& m_reader;
    TQstPatternFilter& m_filter;
    QString m_entry;
    int m_depth = 0;
    int m_elements = 0;
    int m_filters = 0;
};

// An item list part: the item names of a multi-tab group, in order.
class TSAXMOItemsReader : public TMixedSAXReader<int> {
public:
    // More than `maxItems` items fail the load.
    explicit TSAXMOItemsReader(int maxItems) : m_maxItems(maxItems) {}
    void Read(const QString& entry, const QByteArray& bytes);
    const QStringList& Items() const { return m_items; }

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;

private:
    int m_maxItems;
    QString m_entry;
    QStringList m_items;
    int m_depth = 0;
};
