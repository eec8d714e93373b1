// libFuzzer target of a questionnaire with one of its parts changed, the
// others as a valid questionnaire has them, printed and exported as the
// print target does (QstPrintFuzzSteps.h). The whole questionnaires of the
// display targets (QstDisplayFuzzInput.h) are the starting points: most
// changes of one part leave a questionnaire the reader takes, so that most
// inputs reach the layout, the pages and the exports rather than the
// reader's refusals.
//
// An input is the name of a document of QstDisplayDocuments, a line feed,
// the name of one of its parts, a line feed, and the bytes that part is
// given. Only the documents that have something to print as they are take
// part: the others would stop every change at the reader's end. An input
// naming no such document or no known part is only counted.
//
// The mutator keeps the two names: it changes the part's bytes, mostly only
// the text of one attribute value or element, kept free of markup so that
// the XML stays well formed (and a number a number), now and then all of
// them as libFuzzer does; and now and then it starts again from another part
// as it is. An input the reader refused stays in the corpus for the paths
// of its refusal, but most changes made from it start again from its part
// as it is: else the corpus fills with refused inputs whose changes are
// refused too.

#include "QstDisplayFuzzInput.h"
#include "QstPrintFuzzSteps.h"

#include "../../core/fuzz/QstFuzzSeeds.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/print/QstPrinting.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <unordered_set>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// The documents of QstDisplayDocuments that load and have pages to print
// as they are, by their index.
std::vector<int> FindPrintableDocuments()
{
    std::vector<int> printable;
    const auto& documents = QstDisplayDocuments();
    for (size_t d = 0; d < documents.size(); ++d) {
        std::unique_ptr<TQuestionnaire> q = LoadQstDisplayParts(documents[d].second, nullptr);
        if (q && TQstPrintingSystem::Of(*q).PrepareLinks(nullptr))
            printable.push_back(int(d));
    }
    return printable;
}

const std::vector<int>& PrintableDocuments()
{
    static const std::vector<int> printable = FindPrintableDocuments();
    return printable;
}

struct TPartChoice {
    int Document = -1;
    int Part = -1;
    size_t Body = 0; // where the part's bytes start in the input
};

TPartChoice ChoiceOf(const uint8_t* data, size_t size)
{
    TPartChoice choice;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end1 = static_cast<const char*>(std::memchr(text, '\n', size));
    if (!end1)
        return choice;
    const char* end2 = static_cast<const char*>(std::memchr(end1 + 1, '\n', size_t(text + size - end1 - 1)));
    if (!end2)
        return choice;
    const QString document = QString::fromUtf8(text, end1 - text);
    const QString part = QString::fromUtf8(end1 + 1, end2 - end1 - 1);
    const auto& documents = QstDisplayDocuments();
    for (const int d : PrintableDocuments()) {
        if (documents[size_t(d)].first != document)
            continue;
        const TQstArchiveParts& parts = documents[size_t(d)].second;
        for (qsizetype p = 0; p < parts.size(); ++p) {
            if (parts[p].first == part) {
                choice.Document = d;
                choice.Part = int(p);
                choice.Body = size_t(end2 + 1 - text);
            }
        }
    }
    return choice;
}

QByteArray InputOf(int document, int part)
{
    const auto& [name, parts] = QstDisplayDocuments()[size_t(document)];
    return name.toUtf8() + '\n' + parts[part].first.toUtf8() + '\n' + parts[part].second;
}

// One seed per kind of part (names that differ by their numbers alone, as
// sheet0 and sheet1, are one kind), from the first document that has it, and
// one of each document's sheets, so that every document is a starting point.
void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    std::vector<std::pair<QString, QByteArray>> seeds;
    QSet<QString> kinds;
    const QRegularExpression numbers(QStringLiteral("[0-9]+"));
    const auto& documents = QstDisplayDocuments();
    for (const int d : PrintableDocuments()) {
        const TQstArchiveParts& parts = documents[size_t(d)].second;
        bool sheet = false;
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const QString kind = QString(parts[p].first).remove(numbers);
            const bool firstSheet = !sheet && kind.endsWith(QLatin1String("sheets/sheet.xml"));
            sheet = sheet || firstSheet;
            if (kinds.contains(kind) && !firstSheet)
                continue;
            kinds.insert(kind);
            QString seed = documents[size_t(d)].first + u'_' + parts[p].first;
            seed.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
            seeds.push_back({seed, InputOf(d, int(p))});
        }
    }
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".part"));
}

// The text of one attribute value or element around `at`, [begin, end),
// with the byte that closes it; false when `at` is in markup.
bool TextSpanAt(const uint8_t* body, size_t size, size_t at, size_t& begin, size_t& end, uint8_t& closer)
{
    constexpr size_t kLongest = 512;
    size_t open = at;
    while (open > 0 && at - open < kLongest && body[open - 1] != '"' && body[open - 1] != '>' && body[open - 1] != '<')
        --open;
    if (open == 0 || body[open - 1] == '<')
        return false;
    // An attribute value follows '="'; a quote in an element's text is text.
    closer = body[open - 1] == '"' ? '"' : '<';
    if (closer == '"' && (open < 2 || body[open - 2] != '='))
        return false;
    size_t close = at;
    while (close < size && close - open < kLongest && body[close] != closer && body[close] != '<')
        ++close;
    if (close >= size || body[close] != closer)
        return false;
    begin = open;
    end = close;
    return true;
}

// A span of digits and the signs of numbers and lists of numbers.
bool IsNumeric(const uint8_t* span, size_t size)
{
    return size > 0 && std::all_of(span, span + size, [](uint8_t b) {
               return (b >= '0' && b <= '9') || b == '.' || b == ',' || b == '-' || b == '+' || b == ' ';
           });
}

// The span's bytes changed by libFuzzer, then kept to text: no markup, no
// byte the reader's encoding refuses; a number stays made of digits and
// signs, so that most changes give the reader a value it takes.
size_t MutateTextSpan(uint8_t* body, size_t size, size_t maxSize, std::minstd_rand& random)
{
    if (size == 0)
        return 0;
    size_t begin = 0, end = 0;
    uint8_t closer = 0;
    bool found = false;
    for (int tries = 0; tries < 8 && !found; ++tries)
        found = TextSpanAt(body, size, random() % size, begin, end, closer);
    if (!found)
        return LLVMFuzzerMutate(body, size, maxSize);
    const size_t room = std::min<size_t>(end - begin + 64, maxSize - (size - (end - begin)));
    std::vector<uint8_t> span(body + begin, body + end);
    span.resize(std::max<size_t>(room, 1));
    const bool numeric = IsNumeric(body + begin, end - begin);
    const size_t length = LLVMFuzzerMutate(span.data(), end - begin, room);
    for (size_t i = 0; i < length; ++i) {
        uint8_t& b = span[i];
        if (numeric && !IsNumeric(&b, 1))
            b = uint8_t('0' + b % 10);
        else if (b == '<' || b == '&' || b == closer || b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n'))
            b = uint8_t('a' + b % 26);
    }
    std::vector<uint8_t> changed(body, body + begin);
    changed.insert(changed.end(), span.begin(), span.begin() + std::ptrdiff_t(length));
    changed.insert(changed.end(), body + end, body + size);
    if (changed.size() > maxSize)
        return size;
    std::memcpy(body, changed.data(), changed.size());
    return changed.size();
}

// The inputs the reader refused, by their hash; forgotten past a bound.
std::unordered_set<size_t> g_refused;

size_t HashOf(const uint8_t* data, size_t size)
{
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(data), size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartQstDisplayTarget(argc, argv, WriteSeeds);
    StartQstPrintSteps();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    std::minstd_rand random(seed);
    const TPartChoice choice = ChoiceOf(data, size);
    if (choice.Document < 0 || random() % 64 == 0) {
        // Another part as it is.
        const std::vector<int>& printable = PrintableDocuments();
        if (printable.empty())
            return size;
        const int document = printable[random() % printable.size()];
        const TQstArchiveParts& parts = QstDisplayDocuments()[size_t(document)].second;
        if (parts.isEmpty())
            return size;
        const QByteArray input = InputOf(document, int(random() % size_t(parts.size())));
        const size_t length = std::min<size_t>(size_t(input.size()), maxSize);
        std::memcpy(data, input.constData(), length);
        return length;
    }
    if (choice.Body >= maxSize)
        return size;
    uint8_t* body = data + choice.Body;
    size_t bodySize = size - choice.Body;
    const size_t bodyMax = maxSize - choice.Body;
    if (g_refused.count(HashOf(data, size)) && random() % 4 != 0) {
        const QByteArray& part = QstDisplayDocuments()[size_t(choice.Document)].second[choice.Part].second;
        bodySize = std::min<size_t>(size_t(part.size()), bodyMax);
        std::memcpy(body, part.constData(), bodySize);
    }
    const size_t changed =
        random() % 8 ? MutateTextSpan(body, bodySize, bodyMax, random) : LLVMFuzzerMutate(body, bodySize, bodyMax);
    return choice.Body + changed;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TPartChoice choice = ChoiceOf(data, size);
    if (choice.Document < 0) {
        RunQstPrintSteps(nullptr);
        return 0;
    }
    TQstArchiveParts parts = QstDisplayDocuments()[size_t(choice.Document)].second;
    parts[choice.Part].second =
        QByteArray(reinterpret_cast<const char*>(data) + choice.Body, qsizetype(size - choice.Body));
    std::unique_ptr<TQuestionnaire> q = LoadQstDisplayParts(parts, nullptr);
    if (!q) {
        constexpr size_t kMostRemembered = 1 << 20;
        if (g_refused.size() >= kMostRemembered)
            g_refused.clear();
        g_refused.insert(HashOf(data, size));
    }
    RunQstPrintSteps(std::move(q));
    return 0;
}
