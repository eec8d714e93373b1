#include "qst/core/io/QstAnswersReader.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/progress/WorkTurns.h"
#include "common/system/ExecutableFiles.h"
#include "common/xml/SimpleXmlReader.h"
#include "common/xml/XmlEventParse.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssPointList.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/storage/ssValueStorage.h"

#include <QBuffer>
#include <QHash>
#include <QMap>
#include <QPair>

#include <algorithm>
#include <limits>
#include <cstring>
#include <unordered_map>

namespace {

// An answers entry whose structure is broken: the reader's error, in the user's language.
void RequireElement(const QString& entry, const TSAXElement& element, const char* name)
{
    if (element.LocalName() != QLatin1String(name))
        throw Exception(LangTextFmt(QstText::MalformedPart, entry,
                                    LangTextFmt(QstText::UnexpectedElement, element.LocalName(), QLatin1String(name))));
}

} // namespace

namespace {

const QString kAnswers = QStringLiteral("answers");
const QChar kSep = QLatin1Char('\\');

void ParseBytes(TMixedSAXReader<int>& reader, const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    reader.SetRefuseDocumentType(true);
    reader.Parse(&stream);
}

// At least as many as the line elements ("<r>", "<r/>", "<r ...>") of a part
// without prefixes, found at the speed of a byte search: a bound on its
// lines that costs nothing beside parsing it.
int64_t LineMarks(const QByteArray& bytes)
{
    int64_t marks = 0;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while (end - at > 2) {
        const auto* open = static_cast<const char*>(std::memchr(at, '<', size_t(end - at - 2)));
        if (!open)
            break;
        const char next = open[2];
        marks += open[1] == 'r' && (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r'
                                    || next == '\n');
        at = open + 1;
    }
    return marks;
}

// The formula keeps the group it was expanded for only as a mark that is
// compared, never followed: the spreadsheet knows nothing of questionnaires.
TssMultiTabGroup* GroupMark(TQstMultitabGroup* group) { return reinterpret_cast<TssMultiTabGroup*>(group); }

} // namespace

// ---- answer parts ----

TSAXAnswersReader::TSAXAnswersReader(TQstReader& reader, bool counting, int componentCount, int maxLines,
                                     QString tooManyLines)
    : m_reader(reader), m_counting(counting), m_componentCount(componentCount), m_maxLines(maxLines),
      m_tooManyLines(std::move(tooManyLines))
{
}

void TSAXAnswersReader::Read(const QString& entry, const QByteArray& bytes)
{
    m_entry = entry;
    m_depth = 0;
    QByteArray data = bytes;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    // A part holds a million nodes for a million lines, and the handlers look
    // at no element once it has ended: the parser's events go straight into
    // three elements made once (the lines' parents, the value or formula
    // being read, anything deeper), instead of one element per node taken,
    // stacked and handed back. The handlers and what they see are those of
    // the event reader: the name and attributes of the elements down to the
    // value, and the text directly inside the value.
    constexpr int kValueDepth = 3;
    class TEvents final : public IXmlEventSink {
    public:
        explicit TEvents(TSAXAnswersReader& reader) : m_reader(reader) {}
        void StartElement(const QString& name, const TXmlEventAttribute* attributes, int count) override
        {
            const int depth = m_reader.m_depth;
            TSAXElement& element = depth == kValueDepth ? m_value : depth < kValueDepth ? m_outer : m_deeper;
            // Below the value the handlers only count elements.
            if (depth <= kValueDepth) {
                element.Reuse(name, m_spare);
                for (int i = 0; i < count; ++i)
                    element.AddAttribute(*attributes[i].Name, *attributes[i].Value);
            }
            bool keep = false;
            m_reader.StartElement(&element, keep);
        }
        void EndElement() override
        {
            m_reader.EndElement(m_reader.m_depth == kValueDepth + 1 ? &m_value : &m_outer);
        }
        // An answer's value is the document's text; the others need only
        // fit in what the document has left.
        void Text(const QString& text) override
        {
            const bool value = m_reader.m_depth == kValueDepth + 1;
            m_reader.m_reader.CountText(text.size(), value, [this] { return What(); });
            if (value)
                m_value.SetText(text);
        }
        void TextGrows(qsizetype length) override
        {
            m_reader.m_reader.CountText(length, false, [this] { return What(); });
        }
        QString What() const
        {
            // The entry as the archive names it ("answers/Lines.xml").
            QString part = TQstReader::PartEntry(m_reader.m_entry);
            return LangTextFmt(QstText::MalformedPart, part.replace(u'\\', u'/'),
                               LangTextFmt(QstText::ElementText,
                                           m_reader.m_depth == kValueDepth + 1 ? m_value.LocalName()
                                                                               : m_outer.LocalName()));
        }
        bool Stopped() const override { return false; }

    private:
        TSAXAnswersReader& m_reader;
        TSAXElement m_outer{QString()}, m_value{QString()}, m_deeper{QString()};
        std::vector<std::unique_ptr<TSAXElement>> m_spare;
    };
    TEvents events(*this);
    ParseXmlEvents(stream, events, true);
}

QString TSAXAnswersReader::ComponentName(int index) const
{
    const TQstComponentDefinition* component = m_reader.GetQuestionnaire().GetComponent(index);
    return component ? component->Name().left(40) : QString::number(index);
}

int TSAXAnswersReader::LineCount() const
{
    int lines = -1;
    for (const auto& [index, count] : m_counts) {
        if (lines >= 0 && count != lines)
            throw Exception(LangText(QstText::AnswersLinesDiffer));
        lines = count;
    }
    return lines;
}

void TSAXAnswersReader::StartElement(TSAXElement* element, bool&)
{
    const int depth = m_depth++;
    if (depth == 1) {
        RequireElement(m_entry, *element, "c");
        const int index = QstIntAttribute(*element, QStringLiteral("i"), 0);
        if (index < 0 || index >= m_componentCount)
            throw Exception(
                LangTextFmt(QstText::AnswersComponentMissing, m_entry, int64_t(index), int64_t(m_componentCount)));
        if (m_counts.count(index))
            throw Exception(LangTextFmt(QstText::AnswersComponentTwice, ComponentName(index)));
        m_currentIndex = index;
        // The components of a part must all have the same number of lines
        // (LineCount): a component after the first is given room for as many
        // as one read before, rather than growing line by line, which moved
        // the lines read so far into fresh memory again and again.
        const int expected = m_counts.empty() ? 0 : m_counts.begin()->second;
        m_currentCount = &m_counts[index];
        m_current = m_counting ? nullptr : &m_answers[index];
        if (m_current)
            m_current->reserve(size_t(std::min(expected, m_maxLines)));
    } else if (depth == 2) {
        RequireElement(m_entry, *element, "r");
        if (*m_currentCount >= m_maxLines)
            throw Exception(m_tooManyLines.isEmpty()
                                ? LangTextFmt(QstText::AnswersTooManyLines, m_entry, int64_t(m_maxLines))
                                : m_tooManyLines);
        ++*m_currentCount;
        m_lineElements = 0;
        if (!m_counting) {
            m_current->emplace_back();
            m_current->back().Attachment = QstIntAttribute(*element, QStringLiteral("a"), -1, -1, INT_MAX);
        }
    } else if (depth > 2 && !m_counting && ++m_lineElements > MaxElementsPerLine) {
        throw Exception(LangTextFmt(QstText::AnswersLineTooLong, m_entry,
                               int64_t(MaxElementsPerLine)));
    }
}

bool TSAXAnswersReader::EndElement(TSAXElement* element)
{
    // The value and formula of a line are its own children, read as they end.
    if (--m_depth != 3 || m_counting)
        return true;
    TAnswerItem& item = m_current->back();
    if (element->LocalName() == QStringLiteral("v")) {
        try {
            item.Value = m_reader.ReadCellValue(*element);
        } catch (const EConvertError& e) {
            throw Exception(
                LangTextFmt(QstText::AnswerLineInvalid, ComponentName(m_currentIndex), int64_t(*m_currentCount), e.Message()));
        }
        item.HasValue = true;
    } else if (element->LocalName() == QStringLiteral("f")) {
        if (item.Formula < 0) {
            item.Formula = int(m_formulas.size());
            m_formulas.push_back(element->Text());
        } else {
            m_formulas[size_t(item.Formula)] = element->Text();
        }
    }
    return true;
}

// ---- filter parts ----

void TSAXPatternFiltersReader::Read(const QString& entry, const QByteArray& bytes)
{
    m_entry = entry;
    ParseBytes(*this, bytes);
    if (m_filters != 1)
        throw Exception(LangTextFmt(QstText::MalformedPart, entry,
                                    LangTextFmt(QstText::ExpectedOne, QStringLiteral("filter"), int64_t(m_filters))));
}

void TSAXPatternFiltersReader::StartElement(TSAXElement* element, bool& keep)
{
    const int depth = m_depth++;
    if (++m_elements > MaxElements)
        throw Exception(LangTextFmt(QstText::AnswersTooManyElements, m_entry, int64_t(MaxElements)));
    if (depth != 1)
        return;
    RequireElement(m_entry, *element, "filter");
    if (++m_filters > 1)
        throw Exception(LangTextFmt(QstText::MalformedPart, m_entry,
                                    LangTextFmt(QstText::ExpectedOne, QStringLiteral("filter"), int64_t(m_filters))));
    keep = true;
}

bool TSAXPatternFiltersReader::EndElement(TSAXElement* element)
{
    if (--m_depth == 1)
        m_filter.LoadFromXml(m_reader, *element);
    return true;
}

// ---- item lists ----

void TSAXMOItemsReader::Read(const QString& entry, const QByteArray& bytes)
{
    m_entry = entry;
    m_items.clear();
    ParseBytes(*this, bytes);
}

void TSAXMOItemsReader::StartElement(TSAXElement* element, bool& keep)
{
    const int depth = m_depth++;
    if (depth != 1)
        return;
    RequireElement(m_entry, *element, "item");
    if (m_items.size() >= m_maxItems)
        throw Exception(LangTextFmt(QstText::AnswersTooManyItems, m_entry, int64_t(m_maxItems)));
    keep = true;
}

bool TSAXMOItemsReader::EndElement(TSAXElement* element)
{
    if (--m_depth == 1)
        m_items << element->Text();
    return true;
}

// ---- the folder ----

namespace {

class TAnswersLoad {
public:
    TAnswersLoad(TQstReader& reader, TQstArchive& archive, bool structureOnly)
        : m_reader(reader), m_archive(archive), m_q(reader.GetQuestionnaire()), m_workbook(m_q.Workbook()),
          m_structureOnly(structureOnly)
    {
    }

    void Run(int& activeIndex, QString& comment);

private:
    QString Base(const TQstSheet& sheet) const;
    bool Has(const QString& entry) const { return m_archive.Contains(TQstReader::PartEntry(entry)); }
    QByteArray Part(const QString& entry) { return m_archive.Extract(TQstReader::PartEntry(entry)); }
    std::vector<TQstSheet*> TabSheets() const;
    void CreateItemSheets(TQstMultitabGroup& group, const QStringList& items);
    void ExpandAliasFormulas(TQstMultitabGroup& group, const QStringList& items);
    void ExpandAliasFormula(TQstMultitabGroup& group, const QStringList& items, TQstSheet& sheet, const TssPoint& p);
    void ReadLineCounts(TQstSheet& sheet);
    void ReadPatternValues(TQstSheet& sheet);
    void ReadFilters(TQstSheet& sheet);
    void ReadRootValues();
    // The input cells outside patterns of a sheet, in the order of its cell store.
    using TRootCells = std::vector<std::pair<TssPoint, TQstComponentDefinition*>>;
    void ReadInfos(int& activeIndex, QString& comment);
    void Apply(TQstSheet& sheet, const TssPoint& p, TAnswerItem& item, const TSAXAnswersReader& part);

    TQstReader& m_reader;
    TQstArchive& m_archive;
    TQuestionnaire& m_q;
    TssQstWorkbook& m_workbook;
    bool m_structureOnly;
    // Each pattern's part between its line count and its values.
    std::unordered_map<const TQstPatternBuilder*, std::unique_ptr<TSAXAnswersReader>> m_parts;
    // Cells the answered lines of the document added to its patterns so far.
    int64_t m_answeredCells = 0;
    // While the answers' items are copied, each sheet copied moves the
    // progress bar (not for a preview's items, which has no step of its own).
    bool m_copySteps = false;
    // Each sheet's input cells outside patterns, noted by the walk of its
    // cell store that the pattern values make: a walk of half a million cell
    // infos is mostly cache misses, and the values read meanwhile change
    // no cell's component.
    std::unordered_map<const TQstSheet*, TRootCells> m_rootCells;
};

std::vector<TQstSheet*> TAnswersLoad::TabSheets() const
{
    std::vector<TQstSheet*> sheets;
    for (int i = 0; i < m_workbook.GetSheetCount(); ++i)
        if (auto* sheet = m_workbook.QstSheet(i))
            sheets.push_back(sheet);
    return sheets;
}

bool IsChildSheet(const TQstSheet& sheet)
{
    const TQstMultitabGroup* group = sheet.Group();
    if (!group)
        return false;
    const auto& masters = group->Masters();
    return std::find(masters.begin(), masters.end(), &sheet) == masters.end();
}

QString TAnswersLoad::Base(const TQstSheet& sheet) const
{
    if (!IsChildSheet(sheet))
        return kAnswers;
    if (sheet.ItemIndex() < 0)
        throw Exception(QStringLiteral("internal error: QstSheet.IOMultiTabItemIndex < 0"));
    return kAnswers + kSep + sheet.Group()->Name + kSep + QStringLiteral("item") + QString::number(sheet.ItemIndex());
}

void TAnswersLoad::Run(int& activeIndex, QString& comment)
{
    std::vector<TQstMultitabGroup*> groups;
    for (int i = 0; i < m_q.GetMultitabGroupCount(); ++i)
        groups.push_back(m_q.GetMultitabGroup(i));
    const auto firstTab = [this](const TQstMultitabGroup* g) {
        return g->Masters().empty() ? -1 : m_workbook.IndexOfSheet(g->Masters().front());
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const TQstMultitabGroup* a, const TQstMultitabGroup* b) { return firstTab(a) < firstTab(b); });

    if (!m_archive.HasFolder(kAnswers)) {
        m_q.Preview = true;
        for (TQstMultitabGroup* group : groups) {
            QStringList items;
            for (int k = 1; k <= 3; ++k)
                items << group->Name + QString::number(k);
            CreateItemSheets(*group, items);
        }
        std::vector<TQstSheet*> sheets = TabSheets();
        for (const auto& detached : m_workbook.DetachedSheets())
            if (auto* sheet = QstSheetOf(detached.get()))
                sheets.push_back(sheet);
        for (TQstSheet* sheet : sheets)
            for (int p = 0; p < sheet->GetPatternCount(); ++p) {
                sheet->GetPattern(p)->ExpandDesignItems();
                if (TQstPatternFilter* filter = sheet->GetPattern(p)->Filter())
                    filter->InitColumns();
            }
        return;
    }

    // Every group's items first: the sheets they copy and the patterns'
    // answers share the answers' step of the progress bar, a sub-step for
    // each sheet copied and two for each pattern (the copies' among them).
    std::vector<QStringList> itemLists;
    int64_t steps = 0;
    for (TQstMultitabGroup* group : groups) {
        const QString entry = kAnswers + kSep + group->Name + kSep + QStringLiteral("items");
        TSAXMOItemsReader items(TQstReader::MaxSheets);
        items.Read(entry, Part(entry));
        itemLists.push_back(items.Items());
        steps += int64_t(itemLists.back().size()) * int64_t(group->Masters().size());
    }
    if (!m_structureOnly)
        for (TQstSheet* sheet : TabSheets()) {
            const auto group = std::find(groups.begin(), groups.end(), sheet->Group());
            const qsizetype items = group == groups.end() ? 0 : itemLists[size_t(group - groups.begin())].size();
            steps += 2 * int64_t(sheet->GetPatternCount()) * std::max<int64_t>(1, items);
        }
    m_q.Progress().StartSubSteps(int(std::min<int64_t>(steps, std::numeric_limits<int>::max())));
    m_copySteps = true;
    for (size_t g = 0; g < groups.size(); ++g)
        CreateItemSheets(*groups[g], itemLists[g]);
    m_copySteps = false;
    for (TQstSheet* sheet : TabSheets())
        for (int p = 0; p < sheet->GetPatternCount(); ++p)
            sheet->GetPattern(p)->ExpandDesignItems();
    if (m_structureOnly)
        return;
    for (const auto& detached : m_workbook.DetachedSheets())
        if (auto* sheet = QstSheetOf(detached.get()))
            for (int p = 0; p < sheet->GetPatternCount(); ++p)
                sheet->GetPattern(p)->ExpandDesignItems();

    const std::vector<TQstSheet*> sheets = TabSheets();
    for (TQstSheet* sheet : sheets)
        ReadLineCounts(*sheet);
    for (TQstSheet* sheet : sheets)
        ReadPatternValues(*sheet);
    for (TQstSheet* sheet : sheets)
        ReadFilters(*sheet);
    ReadRootValues();
    ReadInfos(activeIndex, comment);
}

// ---- multi-tab groups ----

void TAnswersLoad::CreateItemSheets(TQstMultitabGroup& group, const QStringList& items)
{
    if (items.isEmpty())
        return;
    const std::vector<TQstSheet*> masters = group.Masters();
    const int m = int(masters.size());
    if (m == 0)
        return;
    // One cap for every sheet the answers make: the workbook part's. The
    // masters leave the tabs once copied: the workbook ends with the items'
    // sheets and those it had beside the masters.
    const int64_t kept = m_workbook.GetSheetCount() - std::count_if(masters.begin(), masters.end(), [this](TQstSheet* s) {
                             return m_workbook.IndexOfSheet(s) >= 0;
                         });
    if (int64_t(items.size()) * m + kept > TQstReader::MaxSheets)
        throw Exception(LangTextFmt(QstText::GroupTooManySheets,
                               group.Name, int64_t(items.size()), int64_t(TQstReader::MaxSheets)));
    // Each item copies its masters' cells and lists: the copies are the
    // document's as much as what was read, charged before any is made.
    for (TQstSheet* master : masters)
        m_reader.ChargeSheetCopies(*master, int64_t(items.size()));
    const int base = m_workbook.IndexOfSheet(masters.front());
    for (int k = 0; k < items.size(); ++k) {
        // Each item's sheets are copies of whole sheets: the progress window
        // of the load answers between them.
        GiveWorkTurn();
        const QString& item = items[k];
        std::vector<TQstSheet*> children;
        for (int i = 0; i < m; ++i) {
            const QString name = group.GetNewSheetName(i, item);
            if (m_workbook.FindSheet(name))
                throw Exception(LangTextFmt(QstText::GroupDuplicateSheet,
                                       group.Name, item, name));
            auto* child = m_workbook.AddQstSheet(name, m * k + base + i);
            HX_CHECK(child != nullptr);
            children.push_back(child);
        }
        std::vector<TssSheet*> family(children.begin(), children.end());
        for (int i = 0; i < m; ++i) {
            children[size_t(i)]->Assign(*masters[size_t(i)], &family);
            group.AddChildSheet(i, k, children[size_t(i)], item);
            if (m_copySteps)
                m_q.Progress().SubStepIt();
        }
        for (int i = 0; i < m; ++i)
            m_workbook.RenameSheetReferences(masters[size_t(i)]->Name(), children[size_t(i)]->Name(), &family);
    }
    for (TQstSheet* master : masters)
        m_workbook.RemoveSheet(master, TssRemoveSheetMode::Keep);
    ExpandAliasFormulas(group, items);
}

void TAnswersLoad::ExpandAliasFormulas(TQstMultitabGroup& group, const QStringList& items)
{
    // Collected first: expanding replaces the formulas being walked.
    std::vector<std::pair<TQstSheet*, TssPoint>> cells;
    for (TQstSheet* sheet : TabSheets()) {
        auto& formulas = sheet->Cells().Formulas();
        formulas.BeginIterate();
        TssPoint p;
        TssFormula* formula = nullptr;
        while (formulas.HasNext(p, formula))
            if (formula->UsesAliasFunctions() && !formula->ExpandedFormula() &&
                (!formula->MultiTabGroup() || formula->MultiTabGroup() == GroupMark(&group)))
                cells.emplace_back(sheet, p);
        formulas.EndIterate();
    }
    for (const auto& [sheet, p] : cells)
        ExpandAliasFormula(group, items, *sheet, p);
}

void TAnswersLoad::ExpandAliasFormula(TQstMultitabGroup& group, const QStringList& items, TQstSheet& sheet,
                                      const TssPoint& p)
{
    TssFormula* formula = sheet.Cells().Formulas().GetItemAt(p);
    HX_CHECK(formula && formula->UsesAliasFunctions());
    const TFormatSettings settings = InvariantFormulaSettings();
    const QString text = formula->ToText(settings, flEN, nullptr, nullptr, 0, 0, true);
    const auto invalid = [&text] {
        return Exception(LangTextFmt(QstText::InvalidFormula, QLatin1Char('"') + text + QLatin1Char('"')));
    };
    TTokenList tokens;
    tokens.Tokenize(text, settings);
    if (!tokens.IsValid())
        throw invalid();
    const auto masterOf = [&group](const QString& sheetName) {
        const auto& masters = group.Masters();
        for (int i = 0; i < int(masters.size()); ++i)
            if (!sheetName.isEmpty() && masters[size_t(i)]->Name().compare(sheetName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    QString expanded = QStringLiteral("=");
    const int count = tokens.Count();
    for (int t = 0; t < count; ++t) {
        const TToken& token = tokens.GetItem(t);
        if (!(token.IsName() && token.Text.startsWith(QStringLiteral("HXMS."), Qt::CaseInsensitive))) {
            expanded += token.ToText(settings);
            continue;
        }
        if (t + 1 >= count || tokens.GetItem(t + 1).GetOperator() != topOpenParenthesis)
            throw invalid();
        int depth = 0, close = -1;
        for (int a = t + 1; a < count && close < 0; ++a) {
            depth += TokenOperatorWeight(tokens.GetItem(a).GetOperator());
            if (depth == 0)
                close = a;
        }
        if (close < 0 || close == t + 2)
            throw invalid();
        std::vector<int> masterIndex;
        for (int a = t + 2; a < close; ++a) {
            const TToken& argument = tokens.GetItem(a);
            int index = -1;
            if (argument.IsReference()) {
                index = masterOf(argument.Text);
                if (index < 0 && !argument.Text.isEmpty()) {
                    const auto* other = m_workbook.FindQstSheet(argument.Text);
                    if (other && other->Group() && other->Group() != &group)
                        return;
                }
            }
            masterIndex.push_back(index);
        }
        expanded += token.ToText(settings) + QLatin1Char('(');
        for (int j = 0; j < items.size(); ++j) {
            if (j > 0)
                expanded += settings.ListSeparator;
            for (int a = t + 2; a < close; ++a) {
                const TToken& argument = tokens.GetItem(a);
                const int master = masterIndex[size_t(a - t - 2)];
                if (master < 0) {
                    expanded += argument.ToText(settings);
                    continue;
                }
                TQstSheet* child = group.GetSheetForItem(master, items[j]);
                if (!child)
                    throw Exception(LangTextFmt(QstText::AnswersChildSheetMissing, items[j]));
                const TToken moved = argument.Kind == tkCell
                                         ? TToken::MakeCell(child->Name(), argument.Point, argument.ColAbsolute,
                                                            argument.RowAbsolute)
                                         : TToken::MakeRange(child->Name(), argument.Range, argument.Flags);
                expanded += moved.ToText(settings);
            }
            if (expanded.size() > TQstReader::MaxExpandedFormulaLength)
                throw Exception(LangTextFmt(QstText::ExpandedFormulaTooLong,
                                       sheet.Name(), TssCell(&sheet, p.GetCol(), p.GetRow()).GetRefText(),
                                       int64_t(TQstReader::MaxExpandedFormulaLength)));
        }
        expanded += QLatin1Char(')');
        t = close;
    }
    std::unique_ptr<TssFormula> compiled = m_reader.ParseFormula(expanded.mid(1), &sheet, p);
    compiled->SetExpandedFormula(formula);
    compiled->SetMultiTabGroup(GroupMark(&group));
    sheet.Cells().Formulas().SetFormula(p.GetCol(), p.GetRow(), compiled.release());
}

// ---- patterns ----

void TAnswersLoad::ReadLineCounts(TQstSheet& sheet)
{
    const QString base = Base(sheet);
    for (int k = 0; k < sheet.GetPatternCount(); ++k) {
        TQstPatternBuilder* pattern = sheet.GetPattern(k);
        const QString entry = base + kSep + pattern->Name;
        // Read once, values included, and kept for the values step: the lines
        // a pattern could not make room for are refused before they are held.
        const int current = pattern->GetItemCount();
        const int lastUsed = std::max(sheet.Cells().GetMaxRow(), pattern->Area.GetBottom());
        const int room = std::max(1, current + std::max(0, ssMaxRow - lastUsed) / pattern->ItemHeight());
        // The cells the added lines would fill are refused while the lines
        // are counted, before any is held or made.
        const int64_t lineCells = std::max<int64_t>(1, pattern->Model.CellCount());
        const int64_t byCells =
            int64_t(current) + std::max<int64_t>(0, TQstPatternBuilder::MaxAnsweredCells - m_answeredCells) / lineCells;
        const int maxLines = int(std::min<int64_t>(room, std::max<int64_t>(1, byCells)));
        QString tooMany;
        if (byCells < room)
            tooMany = LangTextFmt(QstText::PatternAnswersTooManyCells, pattern->Name, sheet.Name(), entry,
                                  int64_t(maxLines), TQstPatternBuilder::MaxAnsweredCells);
        auto reader =
            std::make_unique<TSAXAnswersReader>(m_reader, false, m_q.GetComponentCount(), maxLines, tooMany);
        {
            // The part's bytes go before the lines are made.
            const QByteArray bytes = Part(entry);
            // A part that may hold more lines than the bound lets in is counted
            // first, holding nothing: a refusal then takes no memory, where
            // reading the values of the lines let in took tens of MB first.
            if (LineMarks(bytes) > maxLines)
                TSAXAnswersReader(m_reader, true, m_q.GetComponentCount(), maxLines, tooMany).Read(entry, bytes);
            reader->Read(entry, bytes);
        }
        const int lines = reader->LineCount();
        if (lines > current) {
            m_reader.Budget().Charge(TQstDocumentBudget::LineCells, int64_t(lines - current) * lineCells);
            m_answeredCells += int64_t(lines - current) * lineCells;
        }
        if (lines < current)
            pattern->DeleteLastItems(current - lines);
        else if (lines > current)
            pattern->AppendItems(lines - current);
        m_parts[pattern] = std::move(reader);
        m_q.Progress().SubStepIt();
    }
}

void TAnswersLoad::ReadPatternValues(TQstSheet& sheet)
{
    // The cells of each component on the sheet, column by column, top down.
    const bool patterns = sheet.GetPatternCount() > 0;
    std::unordered_map<const TQstComponentDefinition*, TssPointList> cellsOf;
    TRootCells& roots = m_rootCells[&sheet];
    roots.clear();
    auto& infos = sheet.Cells().CellInfos();
    infos.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    // The copies of a group's items may hold millions of input cells: the
    // load's progress window answers as they are walked.
    unsigned walked = 0;
    while (infos.HasNext(p, info)) {
        if ((++walked & 4095u) == 0)
            GiveWorkTurn();
        const TssQstCellInfo* cell = QstCellInfoOf(info);
        if (!cell || !cell->Component())
            continue;
        if (patterns)
            cellsOf[cell->Component()].append(p);
        if (!cell->Pattern())
            roots.emplace_back(p, cell->Component());
    }
    infos.EndIterate();
    if (!patterns)
        return;
    for (auto& [component, points] : cellsOf)
        points.SortColRow();

    const QString base = Base(sheet);
    for (int k = 0; k < sheet.GetPatternCount(); ++k) {
        TQstPatternBuilder* pattern = sheet.GetPattern(k);
        const QString entry = base + kSep + pattern->Name;
        const auto part = m_parts.find(pattern);
        HX_CHECK(part != m_parts.end());
        for (auto& [index, list] : part->second->Answers()) {
            const auto found = cellsOf.find(m_q.GetComponent(index));
            const int cells = found == cellsOf.end() ? 0 : int(found->second.size());
            if (cells != int(list.size()))
                throw Exception(
                    LangTextFmt(QstText::AnswersCellsDiffer, entry, int64_t(cells), int64_t(list.size())));
            for (int line = 0; line < cells; ++line) {
                // Hundreds of thousands of answered lines let the progress
                // window of the load answer as their values are put.
                if ((line & 1023) == 1023)
                    GiveWorkTurn();
                Apply(sheet, found->second[line], list[size_t(line)], *part->second);
            }
        }
        m_parts.erase(part);
        m_q.Progress().SubStepIt();
    }
}

void TAnswersLoad::ReadFilters(TQstSheet& sheet)
{
    const QString base = Base(sheet);
    for (int k = 0; k < sheet.GetPatternCount(); ++k) {
        TQstPatternBuilder* pattern = sheet.GetPattern(k);
        TQstPatternFilter* filter = pattern->Filter();
        if (!filter)
            continue;
        const QString entry = base + kSep + pattern->Name + QStringLiteral(".filters");
        if (!Has(entry)) {
            filter->InitColumns();
            continue;
        }
        TSAXPatternFiltersReader reader(m_reader, *filter);
        reader.Read(entry, Part(entry));
    }
}

// ---- values outside patterns ----

void TAnswersLoad::ReadRootValues()
{
    std::unordered_map<const TQstComponentDefinition*, int> indexes;
    for (int i = 0; i < m_q.GetComponentCount(); ++i)
        indexes.emplace(m_q.GetComponent(i), i);
    // (group name, item number) to component index to cell; QMap keeps the order stable.
    QMap<QPair<QString, int>, QHash<int, std::pair<TQstSheet*, TssPoint>>> cells;
    for (TQstSheet* sheet : TabSheets()) {
        const bool child = IsChildSheet(*sheet);
        const QPair<QString, int> key(child ? sheet->Group()->Name : QString(), child ? sheet->ItemIndex() : -1);
        // Every tab sheet's pattern values were read, and its cells noted, just before.
        const auto noted = m_rootCells.find(sheet);
        HX_CHECK(noted != m_rootCells.end());
        unsigned walked = 0;
        for (const auto& [p, component] : noted->second) {
            if ((++walked & 4095u) == 0)
                GiveWorkTurn();
            const auto found = indexes.find(component);
            if (found == indexes.end())
                throw Exception(LangTextFmt(QstText::AnswersComponentUnknown, component->Name()));
            cells[key].insert(found->second, {sheet, p});
        }
    }
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const auto& [group, item] = it.key();
        QString entry = kAnswers;
        if (!group.isEmpty())
            entry += kSep + group;
        if (item >= 0)
            entry += kSep + QStringLiteral("item") + QString::number(item);
        entry += kSep + QStringLiteral("##root##");
        TSAXAnswersReader reader(m_reader, false, m_q.GetComponentCount(), 1, LangText(QstText::AnswersRootLines));
        reader.Read(entry, Part(entry));
        for (auto& [index, list] : reader.Answers()) {
            if (list.empty())
                throw Exception(LangText(QstText::AnswersRootNoLine));
            const auto cell = it.value().constFind(index);
            if (cell == it.value().constEnd())
                throw Exception(LangTextFmt(QstText::AnswersRootNoCell, int64_t(index)));
            Apply(*cell->first, cell->second, list.front(), reader);
        }
    }
}

void TAnswersLoad::ReadInfos(int& activeIndex, QString& comment)
{
    const QString entry = kAnswers + kSep + QStringLiteral("##infos##");
    if (!Has(entry))
        return;
    TSimpleXmlReader reader([&](TSAXElement* root) {
        activeIndex = QstIntAttribute(*root, QStringLiteral("activeindex"), 0);
        comment = root->GetChildText(QStringLiteral("Comment"), QString());
    });
    QByteArray bytes = Part(entry);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    reader.SetRefuseDocumentType(true);
    reader.Parse(&stream);
}

void TAnswersLoad::Apply(TQstSheet& sheet, const TssPoint& p, TAnswerItem& item, const TSAXAnswersReader& part)
{
    const int col = p.GetCol(), row = p.GetRow();
    auto& formulas = sheet.Cells().Formulas();
    if (item.HasFormula()) {
        std::unique_ptr<TssFormula> formula = m_reader.ParseFormula(part.FormulaText(item), &sheet, p);
        formula->SetMultiTabGroup(GroupMark(sheet.Group()));
        if (const TssFormula* current = formulas.GetItemAt(p); current && current->ExpandedFormula())
            formula->SetExpandedFormula(current->ExpandedFormula());
        formulas.SetFormula(col, row, formula.release());
    } else {
        formulas.SetFormula(col, row, nullptr);
        if (item.HasValue)
            sheet.Cells().Values().SetValue(col, row, std::move(item.Value));
        else
            sheet.Cells().Values().SetValue(col, row, TssValuePtr());
    }
    if (item.Attachment < 0)
        return;
    TssQstCellInfo* info = sheet.GetCellInfo(col, row);
    HX_CHECK(info != nullptr);
    const QString name = Format(QStringLiteral("%s/%s/%d"), kAnswers, QStringLiteral("medias"), int64_t(item.Attachment))
                         + (m_q.Properties().FormatVersion < 7 ? QStringLiteral(".bin") : QString());
    QByteArray bytes = m_archive.Extract(name);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    if (IsPEImageStream(stream))
        throw Exception(LangText(QstText::AnswersTamperedAttachment));
    info->SetContent(bytes);
}

} // namespace

void TQstReader::ReadAnswers(TQstArchive& archive)
{
    TAnswersLoad load(*this, archive, m_structureOnly);
    load.Run(m_activeSheet, m_answerComment);
}
