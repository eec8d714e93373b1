/*
 * Loads answers folders built in memory into an answer-mode questionnaire and checks the document
 * that results, or the exact refusal text. The usual path is to build sheets in code, bind
 * components to cells, add patterns and groups, then hand Read a map of entry names to bytes,
 * which it packs into a zip and gives to TQstReader::ReadAnswers. Order matters: a pattern's cells
 * are bound before the pattern is added, and masters are built before the load copies them. Parts
 * name components by their index in the document, so cases that write literal indices start from a
 * cleared questionnaire. The last test instead goes through LoadFromStream with a whole archive.
 */
#include "QstTestSupport.h"
#include "support/qst/QstxBuilder.h"

#include "common/base/HxException.h"
#include "qst/core/io/QstAnswersReader.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be declared in the namespace
// of QString. These macros open that namespace when Qt is built inside one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using TEntries = std::map<QByteArray, QByteArray>;

// A questionnaire in answer mode built in code: sheets, component cells,
// patterns and groups; the answers folder is then read from entries.
class QstAnswersTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // The multi-sheet functions are the questionnaire family's.
        InstallCalculationEngine();
    }
    // A formula given in English with the invariant settings, as the archive holds them.
    void Formula(TQstSheet* sheet, int col, int row, const QString& text)
    {
        // The parser is a TQstReader with structureOnly false, used here just for ParseFormula. It
        // gets the sheet and the cell because the formula is parsed for that place. release()
        // gives up the unique pointer, so SetFormula has to take over the formula.
        TQstReader parser(q, false);
        sheet->Cells().Formulas().SetFormula(col, row, parser.ParseFormula(text, sheet, ssPoint(col, row)).release());
    }
    static QString FormulaText(TssSheet* sheet, int col, int row)
    {
        // Prints with English function names and the invariant settings whatever language the
        // session has, so expected formulas can be written once. A cell with no formula gives a
        // null QString, which compares equal to an empty one.
        const TssFormula* f = sheet->Cells().Formulas().GetItem(col, row);
        return f ? f->ToText(InvariantFormulaSettings(), flEN, nullptr, nullptr, 0, 0, true) : QString();
    }
    TQstSheet* Sheet(const QString& name) { return q.Workbook().AddQstSheet(name); }
    // A new component bound to the cell; its index in the document's list.
    int Bind(TQstSheet* sheet, int col, int row, const QString& name)
    {
        // The parts refer to a component through its position in the document's list, so the new
        // one is looked up there by pointer and not by name. -1 means that it never reached the
        // list.
        TTestComponent* c = NewComponent(q, name);
        q.SetCellComponent(*sheet, ssPoint(col, row), c);
        for (int i = 0; i < q.GetComponentCount(); ++i)
            if (q.GetComponent(i) == c)
                return i;
        return -1;
    }
    // A pattern over columns A:B of row `top`, `items` items initially; bind its cells first.
    TQstPatternBuilder* Pattern(TQstSheet* sheet, const QString& name, int top, int items = 1)
    {
        // Model is the single row that gets repeated, Initial is the extent before any answer is
        // read. For top 2 and items 2, Model is A2:B2 and Initial is A2:B3. Tests that need
        // another width overwrite the three rectangles afterwards.
        auto pattern = std::make_unique<TQstPatternBuilder>(&q, sheet);
        pattern->Name = name;
        pattern->Model = ssRect(1, top, 2, top);
        pattern->Initial = ssRect(1, top, 2, top + items - 1);
        pattern->Area = pattern->Model;
        pattern->FilterAllowed = true;
        // The raw pointer is taken before the move, which leaves the unique pointer empty. The
        // sheet owns the pattern from then on, so the returned pointer must not be used once the
        // questionnaire has been cleared.
        TQstPatternBuilder* attached = pattern.get();
        sheet->AddPattern(std::move(pattern));
        return attached;
    }
    TQstMultitabGroup* Group(const QString& name, const std::vector<TQstSheet*>& masters)
    {
        // The order of masters is the order of the sheets within one item: with Ma then Mb, item A
        // gives A-Ma and then A-Mb. As in Pattern, ownership moves to the document and the caller
        // keeps a plain pointer.
        auto group = std::make_unique<TQstMultitabGroup>(&q);
        group->Name = name;
        for (TQstSheet* m : masters)
            group->AddMaster(m);
        TQstMultitabGroup* added = group.get();
        q.AddMultitabGroup(std::move(group));
        return added;
    }
    // Reads the answers of `entries` (empty text on success, else the error's).
    QString Read(const TEntries& entries, bool structureOnly = false)
    {
        // A minimal props.xml is put in whatever the caller passes, so Read({}) still packs a zip
        // with one entry while having nothing under answers/.
        std::vector<QstxEntry> zip{{"props.xml", "<props/>"}};
        // Large parts stored: the archive refuses what compresses like a bomb.
        for (const auto& [name, data] : entries)
            zip.push_back({name, data, data.size() < (1 << 20)});
        TQstArchive archive(PackZip(zip));
        // Kept in the fixture and not as a local, because tests ask it for the active index and
        // the comment after the load. The next Read replaces it.
        reader = std::make_unique<TQstReader>(q, structureOnly);
        TssWorkbook& workbook = q.Workbook();
        // ReadAnswers runs inside the lock and the loading phase, which are closed below in the
        // reverse order. Both catch blocks keep the error as text and fall through, so a refused
        // load also ends its loading phase and unlocks, and the test can go on inspecting the
        // workbook.
        workbook.Lock();
        workbook.BeginLoading();
        QString error;
        try {
            reader->ReadAnswers(archive);
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        workbook.EndLoading();
        workbook.Unlock();
        return error;
    }
    QString Text(TssSheet* sheet, int col, int row) const { return sheet->GetCellEditText(col, row); }
    QStringList SheetNames() const
    {
        QStringList names;
        for (int i = 0; i < q.Workbook().GetSheetCount(); ++i)
            names << q.Workbook().GetSheet(i)->Name();
        return names;
    }
    // No error expected for an empty text; otherwise the error begins with it.
    static bool Matches(const QString& error, const char* expected)
    {
        return *expected ? error.startsWith(QString::fromUtf8(expected)) : error.isEmpty();
    }
    static QByteArray Lines(int index, const QStringList& texts)
    {
        // Builds the c element of one component, with one r element per text and t="3" marking the
        // value as text. The texts go in unescaped, so a caller must not pass an ampersand or an
        // angle bracket. An empty list gives a c element with no lines.
        QByteArray c = "<c i=\"" + QByteArray::number(index) + "\">";
        for (const QString& t : texts)
            c += "<r><v t=\"3\">" + t.toUtf8() + "</v></r>";
        return c + "</c>";
    }
    // Declared before reader, so it is destroyed after it: the reader was constructed on this
    // questionnaire and must not outlive it.
    TQuestionnaire q{TQuestionnaire::Answer};
    std::unique_ptr<TQstReader> reader;
};

// An archive without any answers entry is not an error, although the group's item list is missing.
// The load makes a preview with three items named after the group. As soon as one entry exists
// under answers/, a missing part is refused, which other tests check.
TEST_F(QstAnswersTest, EmptyFolderGivesThreeItemsPerGroupAndAPreview)
{
    TQstSheet* m = Sheet(QStringLiteral("M"));
    Sheet(QStringLiteral("Other"));
    Bind(m, 1, 1, QStringLiteral("a"));
    TQstPatternBuilder* p = Pattern(m, QStringLiteral("P"), 1, 2);
    Group(QStringLiteral("G"), {m});
    EXPECT_EQ(Read({}), QString());
    EXPECT_TRUE(q.Preview);
    // The copies take the place of the master M, which stood before Other. With a single master
    // the sheet bears the item's name alone; with several, the master's name is appended.
    EXPECT_EQ(SheetNames(), (QStringList{"G1", "G2", "G3", "Other"}));
    ASSERT_EQ(q.Workbook().DetachedSheets().size(), 1u);
    // The detached master's pattern and every copy's reach their initial extent.
    EXPECT_EQ(p->GetItemCount(), 2);
    // Tabs are counted from 0, so this is the second item's sheet: its ItemIndex is 1 while its
    // text is G2.
    auto* copy = q.Workbook().QstSheet(1);
    EXPECT_EQ(copy->GetPattern(0)->GetItemCount(), 2);
    EXPECT_EQ(copy->ItemIndex(), 1);
    EXPECT_EQ(copy->GetItemText(), QStringLiteral("G2"));
}

TEST_F(QstAnswersTest, LinesGrowAndShrinkWithThePartsAndValuesFillTheCells)
{
    TQstSheet* s = Sheet(QStringLiteral("S"));
    const int a = Bind(s, 1, 2, QStringLiteral("a"));
    const int b = Bind(s, 2, 2, QStringLiteral("b"));
    const int root = Bind(s, 4, 1, QStringLiteral("outside"));
    // The pattern starts with two items on rows 2 and 3. The component "outside" sits in D1,
    // beyond its columns, and is therefore answered by the root part and not by the pattern's.
    TQstPatternBuilder* grown = Pattern(s, QStringLiteral("Grown"), 2, 2);
    // Three lines for each of the two components make the pattern grow to rows 2 to 4. The third
    // line of a, "z", must then be in A4 and the second of b, "q", in B3.
    const TEntries base = {
        {"answers/##root##.xml", "<a>" + Lines(root, {"top"}) + "</a>"},
        {"answers/Grown.xml", "<a>" + Lines(a, {"x", "y", "z"}) + Lines(b, {"p", "q", "r"}) + "</a>"},
        {"answers/##infos##.xml", "<i activeindex=\"2\"><Comment>fini</Comment></i>"},
    };
    ASSERT_EQ(Read(base), QString());
    // Having answers to read is what separates this load from the preview of the empty folder.
    EXPECT_FALSE(q.Preview);
    EXPECT_EQ(grown->GetItemCount(), 3);
    EXPECT_EQ(Text(s, 1, 4), QStringLiteral("z"));
    EXPECT_EQ(Text(s, 2, 3), QStringLiteral("q"));
    EXPECT_EQ(Text(s, 4, 1), QStringLiteral("top"));
    EXPECT_EQ(reader->AnswerActiveIndex(), 2);
    EXPECT_EQ(reader->AnswerComment(), QStringLiteral("fini"));
}

TEST_F(QstAnswersTest, LineCountsOfAPart)
{
    // Both components sit in a pattern of two items, a with index 0 and b with index 1. One line
    // each shrinks it to a single item, while a part without any c element leaves the two. Two c
    // elements without lines are refused instead, since cells are then named for zero lines.
    struct Case {
        const char* name;
        QByteArray part;
        int items;        // the pattern's items after the load (-1: failed)
        // The beginning of the expected message, or empty when the load must succeed. For the bad
        // value, a has two lines and b one, yet the message expected is the value's and not the
        // one about unequal counts. Lines are numbered from 1 in messages.
        const char* error;
    } cases[] = {
        {"fewer lines", "<a><c i=\"0\"><r/></c><c i=\"1\"><r/></c></a>", 1, ""},
        {"3 against 4", "<a><c i=\"0\"><r/><r/><r/></c><c i=\"1\"><r/><r/><r/><r/></c></a>", -1,
         "les composants d'un motif n'ont pas tous le même nombre de lignes de réponses"},
        {"no c keeps the extent", "<a/>", 2, ""},
        {"zero lines keep the extent but find cells", "<a><c i=\"0\"/><c i=\"1\"/></a>", -1,
         "Réponses \"answers\\P\" : 2 cellules pour 0 lignes de réponses"},
        {"twice the same component", "<a><c i=\"0\"><r/></c><c i=\"0\"><r/></c></a>", -1,
         "le composant \"a\" a deux listes de réponses"},
        {"unknown component", "<a><c i=\"7\"><r/></c></a>", -1,
         "Réponses \"answers\\P\" : le composant n° 7 n'existe pas (2 composants)"},
        {"huge component number", "<a><c i=\"99999999999\"><r/></c></a>", -1,
         "valeur \"99999999999\" non valable pour l'attribut i"},
        {"not c", "<a><x/></a>", -1, "Partie answers\\P invalide : <x> où <c> est attendu"},
        {"not r", "<a><c i=\"0\"><x/></c></a>", -1, "Partie answers\\P invalide : <x> où <r> est attendu"},
        {"bad value", "<a><c i=\"0\"><r/><r><v t=\"9\">1</v></r></c><c i=\"1\"><r/></c></a>", -1,
         "composant \"a\", ligne 2 : type de valeur 9 inconnu"},
        {"bad attachment number", "<a><c i=\"0\"><r a=\"-2\"/></c><c i=\"1\"><r/></c></a>", -1,
         "valeur \"-2\" non valable pour l'attribut a"},
    };
    // No language is chosen in this test, so the messages are expected in French. The number
    // 99999999999 does not fit in 32 bits and has to be refused as an attribute value, not cut
    // down to some valid index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting over makes the two components 0 and 1 again, as the parts write those indices
        // literally.
        q.Clear();
        TQstSheet* s = Sheet(QStringLiteral("S"));
        Bind(s, 1, 1, QStringLiteral("a"));
        Bind(s, 2, 1, QStringLiteral("b"));
        TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1, 2);
        const QString error = Read({{"answers/P.xml", c.part}});
        EXPECT_TRUE(Matches(error, c.error)) << error.toStdString() << " / " << c.error;
        // The item count is compared just for loads that succeed; -1 marks the others, whose
        // pattern is not looked at.
        if (c.items >= 0)
            EXPECT_EQ(p->GetItemCount(), c.items);
    }
}

// The answers that do not fit the questionnaire are told in the session's
// language; the English keeps the format tools' words.
TEST_F(QstAnswersTest, AnswersThatDoNotFitAreToldInBothLanguages)
{
    struct Case {
        const char* name;
        QByteArray part;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {"3 against 4", "<a><c i=\"0\"><r/><r/><r/></c><c i=\"1\"><r/><r/><r/><r/></c></a>",
         "les composants d'un motif n'ont pas tous le même nombre de lignes de réponses", "Incoherent PB lines count"},
        {"unknown component", "<a><c i=\"7\"><r/></c></a>",
         "Réponses \"answers\\P\" : le composant n° 7 n'existe pas (2 composants)",
         "Answers \"answers\\P\": component 7 does not exist (2 components)"},
        {"line crammed with elements", "<a><c i=\"0\"><r>" + QByteArray("<x/>").repeated(65) + "</r></c></a>",
         "Réponses \"answers\\P\" : une ligne compte plus de 64 éléments",
         "Error \"answers\\P\": a line holds more than 64 elements"},
        // By the component and its line, never by a class or a part of the archive.
        {"twice the same component", "<a><c i=\"0\"><r/></c><c i=\"0\"><r/></c></a>",
         "le composant \"a\" a deux listes de réponses", "component \"a\" has two lists of answers"},
        {"not a number", "<a><c i=\"1\"><r/><r/><r><v>NaN</v></r></c></a>",
         "composant \"b\", ligne 3 : \"NaN\" n'est pas un nombre", "component \"b\", line 3: \"NaN\" is not a number"},
        {"a town for a number", "<a><c i=\"0\"><r><v t=\"2\">Villeurbanne</v></r></c></a>",
         "composant \"a\", ligne 1 : \"Villeurbanne\" n'est pas un nombre",
         "component \"a\", line 1: \"Villeurbanne\" is not a number"},
        {"unknown value type", "<a><c i=\"1\"><r><v t=\"9\">1</v></r></c></a>",
         "composant \"b\", ligne 1 : type de valeur 9 inconnu", "component \"b\", line 1: unknown value type 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // InBoth calls the lambda with the language under test. The document is rebuilt inside it,
        // so the second run does not start from what the first refused load left behind.
        InBoth([&](int language) {
            q.Clear();
            TQstSheet* s = Sheet(QStringLiteral("S"));
            Bind(s, 1, 1, QStringLiteral("a"));
            Bind(s, 2, 1, QStringLiteral("b"));
            Pattern(s, QStringLiteral("P"), 1, 2);
            EXPECT_EQ(Read({{"answers/P.xml", c.part}}).toStdString(),
                      std::string(language == lgFrench ? c.french : c.english));
        });
    }
}

// An answer's value once lost the text before an entity of its own
// ("XXE[&x;]" read "]"): a declaration is refused, and without one the
// reference is an error of the part.
TEST_F(QstAnswersTest, EntitiesOfTheirOwnAreRefused)
{
    // Without a declaration the parser stops at the reference itself. From the opening a element
    // up to the semicolon of the reference there are 3 + 9 + 3 + 9 + 4 + 3 = 31 characters, hence
    // the column 32 in the expected message.
    const QByteArray value = "<c i=\"0\"><r><v t=\"3\">XXE[&x;]</v></r></c>";
    const QByteArray dtd = "<!DOCTYPE a [<!ENTITY x \"y\">]>";
    const struct {
        const char* name;
        TEntries entries;
        const char* error;
    } cases[] = {
        {"declared in the part", {{"answers/P.xml", dtd + "<a>" + value + "</a>"}},
         "The XML document holds a document type declaration (DTD)"},
        {"declared in the infos",
         {{"answers/P.xml", "<a/>"}, {"answers/##infos##.xml", dtd + "<i activeindex=\"0\"/>"}},
         "The XML document holds a document type declaration (DTD)"},
        {"never declared", {{"answers/P.xml", "<a>" + value + "</a>"}}, "malformed XML at line 1, column 32: entity \"x\" not defined"},
    };
    // The expected texts are the English ones, so the language is set before the first load.
    Language(lgEnglish);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q.Clear();
        TQstSheet* s = Sheet(QStringLiteral("S"));
        Bind(s, 1, 1, QStringLiteral("a"));
        Pattern(s, QStringLiteral("P"), 1);
        const QString error = Read(c.entries);
        // The text is looked for anywhere in the message, so words put before or after it do not
        // matter here.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_NE(Text(s, 1, 1), QStringLiteral("]"));
    }
}

// Each answered line copies its pattern's model block: a few KiB of lines
// once asked for tens of millions of cells. The cells they add are counted
// against the document's bound while the lines are counted, before any grows;
// the answers may add as many copies as a pattern's design may hold, and no
// more (twice that once loaded a million lines in seconds and hundreds of MB).
TEST_F(QstAnswersTest, AnsweredLinesAreBoundedByTheCellsTheyFill)
{
    // One line fills 1000 cells, which reaches the cell bound with far fewer lines than one cell
    // per line would need.
    const int64_t wide = 1000;
    // The 1 is the model's own line, which is already there and adds no cells. The integer
    // division gives the largest number of copies whose cells stay within MaxDesignCells; one more
    // copy adds another 1000 cells and passes it.
    const int64_t fits = 1 + TQstPatternBuilder::MaxDesignCells / wide;
    const auto lines = [](int64_t count) {
        QByteArray part = "<a><c i=\"0\">";
        for (int64_t i = 0; i < count; ++i)
            part += "<r/>";
        return part + "</c></a>";
    };
    InBoth([&](int language) {
        // The two counts lie on either side of the bound, so an error of one line in the
        // computation fails one of them.
        for (const int64_t count : {fits, fits + 1}) {
            SCOPED_TRACE(count);
            q.Clear();
            TQstSheet* s = Sheet(QStringLiteral("S"));
            Bind(s, 1, 1, QStringLiteral("a"));
            TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1);
            // Replaces the two columns given by Pattern with 1000. The three rectangles have to
            // change together, so that the model, the starting extent and the area describe the
            // same single row.
            p->Model = ssRect(1, 1, int(wide), 1);
            p->Initial = p->Model;
            p->Area = p->Model;
            const QString error = Read({{"answers/P.xml", lines(count)}});
            if (count == fits) {
                EXPECT_EQ(error, QString());
                EXPECT_EQ(p->GetItemCount(), count);
                continue;
            }
            // The line number in the message is the largest count that would have been accepted,
            // fits, not the fits + 1 lines found in the part.
            EXPECT_EQ(error, language == lgEnglish
                                 ? QStringLiteral("Pattern \"P\" of sheet \"S\": its answers \"answers\\P\" hold more "
                                                  "than %1 lines, which would fill more than the %2 cells the answered "
                                                  "lines of a document may fill")
                                       .arg(fits).arg(TQstPatternBuilder::MaxDesignCells)
                                 : QStringLiteral("Motif \"P\" de la feuille \"S\" : ses réponses \"answers\\P\" "
                                                  "comptent plus de %1 lignes, qui rempliraient plus des %2 cellules "
                                                  "que les lignes répondues d'un document peuvent remplir")
                                       .arg(fits).arg(TQstPatternBuilder::MaxDesignCells));
            // The refusal comes before any growth: the pattern still has its one initial item.
            EXPECT_EQ(p->GetItemCount(), 1);
        }
    });
}

// Lines past either bound are refused before anything of a line is read: a
// first line too crammed to be read says nothing, the count does.
TEST_F(QstAnswersTest, LinesPastTheBoundsAreRefusedBeforeAnyLineIsRead)
{
    Language(lgEnglish);
    // With 100 child elements this line breaks the limit of 64 and would be refused for that if it
    // were read. It comes first in the part, so getting the message about the count proves that
    // counting was finished before.
    QByteArray crammed = "<r>";
    for (int i = 0; i < 100; ++i)
        crammed += "<x/>";
    crammed += "</r>";
    const int64_t wide = 1000;
    const int64_t fits = 1 + TQstPatternBuilder::MaxDesignCells / wide;
    // The two bounds are tested apart. With one column, four lines fill almost nothing but run out
    // of sheet rows; with 1000 columns, fits + 1 lines still have rows enough but pass the cell
    // bound.
    const struct {
        const char* name;
        int width;
        int lines;
        bool lastRowUsed;
        QString error;
    } cases[] = {
        {"past the sheet's rows", 1, 4, true, QStringLiteral("Error \"answers\\P\": more than 3 lines")},
        {"past the cells", int(wide), int(fits + 1), false,
         QStringLiteral("Pattern \"P\" of sheet \"S\": its answers \"answers\\P\" hold more than %1 lines, which "
                        "would fill more than the %2 cells the answered lines of a document may fill")
             .arg(fits)
             .arg(TQstPatternBuilder::MaxDesignCells)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q.Clear();
        TQstSheet* s = Sheet(QStringLiteral("S"));
        Bind(s, 1, 1, QStringLiteral("a"));
        TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1);
        p->Model = ssRect(1, 1, c.width, 1);
        p->Initial = p->Model;
        p->Area = p->Model;
        // The pattern has its item on row 1 and a used cell on row ssMaxRow - 2. Lines added above
        // push that cell down, and it can move by two rows before it reaches the last one. So 1 +
        // 2 = 3 lines fit and the fourth is refused.
        if (c.lastRowUsed) {
            bool circular = false;
            s->SetInput(1, ssMaxRow - 2, QStringLiteral("last"), circular);
        }
        // The crammed line counts as one, so lines - 1 empty ones complete the total.
        EXPECT_EQ(Read({{"answers/P.xml", "<a><c i=\"0\">" + crammed + QByteArray("<r/>").repeated(c.lines - 1) +
                                              "</c></a>"}}),
                  c.error);
        EXPECT_EQ(p->GetItemCount(), 1);
    }
}

// The lines an answer adds repeat the model row's formulas: each copy shares
// the model cell's compiled formula, moved to its line, and computes from its
// own line's answers.
TEST_F(QstAnswersTest, AnsweredLinesShareTheModelRowFormulas)
{
    // The model is row 2 and the four answers fill rows 2 to 5, with texts of 1, 2, 3 and 4
    // characters.
    TQstSheet* s = Sheet(QStringLiteral("S"));
    const int a = Bind(s, 1, 2, QStringLiteral("a"));
    TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 2);
    // The rectangles are widened to A:C so that the two formula columns are part of the model row
    // and get copied with it.
    p->Model = ssRect(1, 2, 3, 2);
    p->Initial = p->Model;
    p->Area = p->Model;
    Formula(s, 2, 2, QStringLiteral("LEN(A2)*10"));
    // Mixes a relative and an absolute reference: B2 must follow the line while $B$2 stays on the
    // model row, whatever line the copy is on.
    Formula(s, 3, 2, QStringLiteral("B2+$B$2"));
    ASSERT_EQ(Read({{"answers/P.xml", "<a>" + Lines(a, {"x", "yy", "zzz", "wwww"}) + "</a>"}}), QString());
    ASSERT_EQ(p->GetItemCount(), 4);
    // The load itself is not relied on for results; the values compared below come from this full
    // recalculation.
    q.Workbook().Recalculate(TssRecalcMode::Full);
    const TssFormula* model = s->Cells().Formulas().GetFormula(2, 2);
    // Row 2 holds the model, so the copies start at row 3. On row 3 the answer is "yy": B3 gives 2
    // * 10 = 20, and C3 adds the 10 of $B$2 to make 30.
    for (int row = 3; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const TssFormula* copy = s->Cells().Formulas().GetFormula(2, row);
        ASSERT_NE(copy, nullptr);
        // The copy reads as a formula of its own line, yet still has the model's compiled body.
        // Both are checked, since a copy parsed again for its line would show the same text.
        EXPECT_TRUE(copy->SharesBodyWith(*model));
        EXPECT_EQ(FormulaText(s, 2, row), QStringLiteral("=LEN(A%1)*10").arg(row));
        EXPECT_EQ(FormulaText(s, 3, row), QStringLiteral("=B%1+$B$2").arg(row));
        EXPECT_EQ(s->GetCalculatedValue(2, row)->AsNumber(), 10 * (row - 1));
        EXPECT_EQ(s->GetCalculatedValue(3, row)->AsNumber(), 10 * (row - 1) + 10);
    }
}

TEST_F(QstAnswersTest, CountingModeKeepsOnlyTheNumberOfLines)
{
    Bind(Sheet(QStringLiteral("S")), 1, 1, QStringLiteral("a"));
    TQstReader owner(q, false);
    TSAXAnswersReader counting(owner, true, 1, 5);
    // The value has type 9, which an ordinary read refuses as unknown. Getting through it shows
    // that counting passes over the content of the lines.
    counting.Read(QStringLiteral("P"), "<a><c i=\"0\"><r><v t=\"9\">not read</v></r><r/></c></a>");
    EXPECT_EQ(counting.LineCount(), 2);
    EXPECT_TRUE(counting.Answers().empty());
    // A fresh reader is used for the part without any c element. It reports -1 and not 0, so a
    // pattern with nothing said about it can be told from one given zero lines.
    TSAXAnswersReader none(owner, true, 1, 5);
    none.Read(QStringLiteral("P"), "<a/>");
    EXPECT_EQ(none.LineCount(), -1);
}

TEST_F(QstAnswersTest, HostileCountsFailBeforeAnythingGrows)
{
    // The refusals below are compared with the English texts.
    Language(lgEnglish);
    TQstSheet* s = Sheet(QStringLiteral("S"));
    Bind(s, 1, 1, QStringLiteral("a"));
    TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1);
    // More lines than rows: refused while counting. One cell a line, so that
    // the rows run out before the cells the answered lines may fill.
    p->Model = ssRect(1, 1, 1, 1);
    p->Initial = p->Model;
    p->Area = p->Model;
    QByteArray many = "<a><c i=\"0\">";
    // The loop includes ssMaxRow, so the part has ssMaxRow + 1 lines, one more than a pattern
    // starting on row 1 can ever place.
    for (int i = 0; i <= ssMaxRow; ++i)
        many += "<r/>";
    many += "</c></a>";
    EXPECT_EQ(Read({{"answers/P.xml", many}}),
              QStringLiteral("Error \"answers\\P\": more than %1 lines").arg(ssMaxRow));
    // A refusal while counting leaves the pattern as it was designed.
    EXPECT_EQ(p->GetItemCount(), 1);
    // Lines that fit the count but not below the sheet's used rows.
    q.Clear();
    // s and p pointed into the document just cleared, so both are taken anew.
    s = Sheet(QStringLiteral("S"));
    Bind(s, 1, 1, QStringLiteral("a"));
    p = Pattern(s, QStringLiteral("P"), 1);
    bool circular = false;
    // Leaves two rows below the used cell. The pattern's own line plus two more make the 3 of the
    // message, and the part has 4.
    s->SetInput(1, ssMaxRow - 2, QStringLiteral("last"), circular);
    EXPECT_EQ(Read({{"answers/P.xml", "<a><c i=\"0\"><r/><r/><r/><r/></c></a>"}}),
              QStringLiteral("Error \"answers\\P\": more than 3 lines"));
    EXPECT_EQ(p->GetItemCount(), 1);
    // A line crammed with elements.
    q.Clear();
    s = Sheet(QStringLiteral("S"));
    Bind(s, 1, 1, QStringLiteral("a"));
    Pattern(s, QStringLiteral("P"), 1);
    // Here the number of lines is within the bounds, so the part is read and the 100 elements
    // inside its single line are what gets refused.
    QByteArray crammed = "<a><c i=\"0\"><r>";
    for (int i = 0; i < 100; ++i)
        crammed += "<x/>";
    crammed += "</r></c></a>";
    EXPECT_EQ(Read({{"answers/P.xml", crammed}}),
              QStringLiteral("Error \"answers\\P\": a line holds more than 64 elements"));
}

TEST_F(QstAnswersTest, RootPartsAnswerOneCellEach)
{
    // A cell outside the patterns takes exactly one line. No line at all is an error here, whereas
    // a pattern's part may leave its components out. Component 1 exists, but its cell belongs to
    // the pattern PT, so the root part finds no cell for it.
    struct Case {
        const char* name;
        QByteArray part;
        const char* error;
    } cases[] = {
        {"one line", "<a><c i=\"0\"><r><f>1+1</f></r></c></a>", ""},
        {"no cell for the index", "<a><c i=\"1\"><r/></c></a>", "aucune cellule pour le composant n° 1"},
        {"two lines", "<a><c i=\"0\"><r/><r/></c></a>", "plusieurs lignes de réponses pour une cellule hors motif"},
        {"no line", "<a><c i=\"0\"/></a>", "aucune ligne de réponse pour une cellule hors motif"},
        {"bad formula", "<a><c i=\"0\"><r><f>1+</f></r></c></a>", "formule invalide en A1 : 1+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.Clear();
        TQstSheet* s = Sheet(QStringLiteral("S"));
        Bind(s, 1, 1, QStringLiteral("a"));
        TQstSheet* other = Sheet(QStringLiteral("T"));
        Bind(other, 1, 1, QStringLiteral("b"));
        // b is on T only through a pattern: not a root cell.
        Pattern(other, QStringLiteral("PT"), 1);
        EXPECT_EQ(Read({{"answers/##root##.xml", c.part}, {"answers/PT.xml", "<a/>"}}), QString::fromUtf8(c.error));
        if (!*c.error) {
            // The answer is stored as a formula, not as its result. S belongs to no group, so the
            // formula must not carry one either.
            EXPECT_EQ(FormulaText(s, 1, 1), QStringLiteral("=1+1"));
            EXPECT_EQ(s->Cells().Formulas().GetItem(1, 1)->MultiTabGroup(), nullptr);
        }
    }
    // The part of a registered (group, item) must be there.
    q.Clear();
    // The single entry x.xml makes the folder non-empty, which rules out the preview. The bound
    // cell then requires a root part, and its absence is reported by name.
    Bind(Sheet(QStringLiteral("S")), 1, 1, QStringLiteral("a"));
    EXPECT_EQ(Read({{"answers/x.xml", "<a/>"}}), QStringLiteral("La partie \"answers\\##root##.xml\" du questionnaire est absente"));
}

TEST_F(QstAnswersTest, GroupsMakeItemSheetsInTabOrderWithTheirOwnAnswers)
{
    // The masters are not first in the tab order, so the test also shows where the copies are put.
    TQstSheet* first = Sheet(QStringLiteral("First"));
    TQstSheet* m1 = Sheet(QStringLiteral("Ma"));
    TQstSheet* m2 = Sheet(QStringLiteral("Mb"));
    const int x = Bind(m1, 1, 1, QStringLiteral("x"));
    const int y = Bind(m2, 1, 3, QStringLiteral("y"));
    const int z = Bind(first, 1, 1, QStringLiteral("z"));
    Pattern(m2, QStringLiteral("P"), 3);
    // A reference from one master to the other, to be followed into the copies further down.
    Formula(m1, 2, 1, QStringLiteral("Mb!A3"));
    Group(QStringLiteral("G"), {m1, m2});
    // The folders item0 and item1 follow the order of items.xml, counted from 0, so A is item0.
    // Parts inside them answer the item's own copies, while those directly under answers/ answer
    // the sheets outside the groups. Each item has its own part for the same pattern P, with two
    // lines for A and one for B.
    const TEntries entries = {
        {"answers/G/items.xml", "<items><item>A</item><item>B</item></items>"},
        {"answers/##root##.xml", "<a>" + Lines(z, {"first"}) + "</a>"},
        {"answers/G/item0/##root##.xml", "<a>" + Lines(x, {"xa"}) + "</a>"},
        {"answers/G/item1/##root##.xml", "<a><c i=\"" + QByteArray::number(x) + "\"><r><f>\"x\"&amp;\"b\"</f></r></c></a>"},
        {"answers/G/item0/P.xml", "<a>" + Lines(y, {"u", "v"}) + "</a>"},
        {"answers/G/item1/P.xml", "<a>" + Lines(y, {"w"}) + "</a>"},
    };
    ASSERT_EQ(Read(entries), QString());
    // First keeps its place and the masters are replaced item by item: both sheets of A, then both
    // of B. The tab numbers used below follow from this order.
    EXPECT_EQ(SheetNames(), (QStringList{"First", "A-Ma", "A-Mb", "B-Ma", "B-Mb"}));
    TssWorkbook& wb = q.Workbook();
    EXPECT_EQ(Text(wb.GetSheet(1), 1, 1), QStringLiteral("xa"));
    // An answered formula on an item's sheet belongs to the item's group.
    EXPECT_EQ(FormulaText(wb.GetSheet(3), 1, 1), QStringLiteral("=\"x\"&\"b\""));
    // The formula holds its group under the spreadsheet library's own type. The cast serves to
    // compare the two addresses and nothing is read through it.
    EXPECT_EQ(wb.GetSheet(3)->Cells().Formulas().GetItem(1, 1)->MultiTabGroup(),
              reinterpret_cast<TssMultiTabGroup*>(q.GetMultitabGroup(0)));
    // Tab 2 is A-Mb. Its pattern starts on row 3, so the second of the two lines, "v", lands in
    // A4. Tab 4 is B-Mb, whose part has one line.
    EXPECT_EQ(Text(wb.GetSheet(2), 1, 4), QStringLiteral("v"));
    EXPECT_EQ(q.Workbook().QstSheet(4)->GetPattern(0)->GetItemCount(), 1);
    // References between an item's sheets follow to the item's copies.
    EXPECT_EQ(FormulaText(wb.GetSheet(3), 2, 1), QStringLiteral("='B-Mb'!A3"));

    // Structure only: the item sheets, nothing answered.
    q.Clear();
    m1 = Sheet(QStringLiteral("Ma"));
    Group(QStringLiteral("G"), {m1});
    Bind(m1, 1, 1, QStringLiteral("x"));
    // The second argument asks for the structure alone. The item's root part is absent although
    // its sheet has a bound component, and the load still succeeds.
    EXPECT_EQ(Read({{"answers/G/items.xml", "<items><item>A</item></items>"}}, true), QString());
    EXPECT_EQ(SheetNames(), QStringList{"A"});
}

TEST_F(QstAnswersTest, GroupItemListsAreCheckedAndBounded)
{
    // The loop includes MaxSheets, so the list is one item longer than what is accepted.
    QByteArray many = "<items>";
    for (int i = 0; i <= TQstReader::MaxSheets; ++i)
        many += "<item>i" + QByteArray::number(i) + "</item>";
    many += "</items>";
    // Sheet names are compared without regard to case: item "a" collides with the sheet already
    // made for "A". An item may not take the name of a sheet outside the group either. M has no
    // bound component, so the list with two items loads without a root part for them.
    struct Case {
        const char* name;
        TEntries entries;
        const char* error;
    } cases[] = {
        {"missing list", {{"answers/x.xml", "<a/>"}}, "La partie \"answers\\G\\items.xml\" du questionnaire est absente"},
        {"duplicate child", {{"answers/G/items.xml", "<items><item>A</item><item>a</item></items>"}},
         "Multi-onglet \"G\" : l'élément \"a\" donne une feuille \"a\" qui existe déjà"},
        {"existing sheet", {{"answers/G/items.xml", "<items><item>Other</item></items>"}},
         "Multi-onglet \"G\" : l'élément \"Other\" donne une feuille \"Other\" qui existe déjà"},
        {"not item", {{"answers/G/items.xml", "<items><x/></items>"}}, "Partie answers\\G\\items invalide : <x> où <item> est attendu"},
        {"too many", {{"answers/G/items.xml", many}}, "Réponses \"answers\\G\\items\" : plus de 4096 éléments de liste"},
        {"items making too many sheets",
         {{"answers/G/items.xml", "<items><item>a</item><item>b</item></items>"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.Clear();
        TQstSheet* m = Sheet(QStringLiteral("M"));
        Sheet(QStringLiteral("Other"));
        Group(QStringLiteral("G"), {m});
        const QString error = Read(c.entries);
        EXPECT_TRUE(Matches(error, c.error)) << error.toStdString() << " / " << c.error;
    }
    // One cap for every sheet: items times masters beyond the workbook's sheets.
    q.Clear();
    // Three masters and 1400 items would need 4200 sheets. The list itself is below 4096 entries,
    // so it is the product that has to be refused.
    std::vector<TQstSheet*> masters;
    for (int i = 0; i < 3; ++i)
        masters.push_back(Sheet(QStringLiteral("M%1").arg(i)));
    Group(QStringLiteral("G"), masters);
    QByteArray items = "<items>";
    for (int i = 0; i < 1400; ++i)
        items += "<item>i" + QByteArray::number(i) + "</item>";
    EXPECT_EQ(Read({{"answers/G/items.xml", items + "</items>"}}),
              QStringLiteral("Multi-onglet \"G\" : 1400 éléments feraient trop de feuilles (au plus 4096)"));
    // The count is checked before copying: the workbook still has its three masters and no item
    // sheet.
    EXPECT_EQ(q.Workbook().GetSheetCount(), 3);

    // At the cap: the masters leave the tabs once copied, so the items that
    // bring the workbook to exactly its limit open and one more is refused.
    const struct {
        int masters, others, items;
        bool opens;
    } bounds[] = {
        {3, 1, (TQstReader::MaxSheets - 1) / 3, true},
        {3, 1, (TQstReader::MaxSheets - 1) / 3 + 1, false},
        {1, 3, TQstReader::MaxSheets - 2, false},
    };
    // The masters do not count in the final total. Three masters and 1365 items give 4095 copies,
    // plus one other sheet 4096, which opens. With 1366 items it would be 4099. With one master,
    // 4094 copies and three other sheets make 4097, one too many.
    for (const auto& b : bounds) {
        SCOPED_TRACE(testing::Message() << b.masters << " masters, " << b.others << " others, " << b.items << " items");
        q.Clear();
        std::vector<TQstSheet*> group;
        for (int i = 0; i < b.masters; ++i)
            group.push_back(Sheet(QStringLiteral("M%1").arg(i)));
        for (int i = 0; i < b.others; ++i)
            Sheet(QStringLiteral("O%1").arg(i));
        Group(QStringLiteral("G"), group);
        QByteArray list = "<items>";
        for (int i = 0; i < b.items; ++i)
            list += "<item>i" + QByteArray::number(i) + "</item>";
        const QString error = Read({{"answers/G/items.xml", list + "</items>"}});
        if (b.opens) {
            EXPECT_EQ(error, QString());
            // The accepted case ends on the limit itself, not just somewhere below it.
            EXPECT_EQ(q.Workbook().GetSheetCount(), TQstReader::MaxSheets);
        } else {
            EXPECT_EQ(error, QStringLiteral("Multi-onglet \"G\" : %1 éléments feraient trop de feuilles (au plus 4096)")
                                 .arg(b.items));
            // After a refusal the masters are still in the tabs and no copy has been added.
            EXPECT_EQ(q.Workbook().GetSheetCount(), b.masters + b.others);
        }
    }
}

TEST_F(QstAnswersTest, MultiSheetCallsExpandOverTheItemSheets)
{
    TQstSheet* m = Sheet(QStringLiteral("M"));
    TQstSheet* other = Sheet(QStringLiteral("Other"));
    TQstSheet* summary = Sheet(QStringLiteral("Summary"));
    // Three kinds of arguments are tried: a master's cell beside one of an ordinary sheet, a range
    // with an absolute start, and a cell of the summary sheet itself.
    Formula(summary, 1, 1, QStringLiteral("HXMS.SUM(M!A1,Other!A1)"));
    Formula(summary, 1, 2, QStringLiteral("HXMS.SUM(M!$B$2:B9)"));
    Formula(summary, 1, 3, QStringLiteral("HXMS.SUM(A5)"));
    // The ordinary sheet's value is 10, and will be counted once per item.
    other->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(10));
    const int a1 = Bind(m, 1, 1, QStringLiteral("a1"));
    const int b2 = Bind(m, 2, 2, QStringLiteral("b2"));
    const int b9 = Bind(m, 2, 9, QStringLiteral("b9"));
    Group(QStringLiteral("G"), {m});
    TEntries entries = {{"answers/G/items.xml", "<items><item>A</item><item>B C</item></items>"}};
    // Item A answers 1 in A1, 100 in B2 and 10 in B9; item B C answers 2, 200 and 20. The digits
    // stay apart in the sums, so a missing sheet or cell would show in the result.
    for (int k = 0; k < 2; ++k) {
        const QByteArray number = QByteArray::number(k + 1);
        entries["answers/G/item" + QByteArray::number(k) + "/##root##.xml"] =
            "<a><c i=\"" + QByteArray::number(a1) + "\"><r><v t=\"2\">" + number + "</v></r></c><c i=\"" +
            QByteArray::number(b2) + "\"><r><v t=\"2\">" + number + "00</v></r></c><c i=\"" + QByteArray::number(b9) +
            "\"><r><v t=\"2\">" + number + "0</v></r></c></a>";
    }
    ASSERT_EQ(Read(entries), QString());
    // The whole argument list is repeated for each item, so Other!A1 appears twice as well. The
    // sheet name with a space gets quotes. Only references to the master are renamed.
    EXPECT_EQ(FormulaText(summary, 1, 1), QStringLiteral("=HXMS.SUM(A!A1,Other!A1,'B C'!A1,Other!A1)"));
    EXPECT_EQ(FormulaText(summary, 1, 2), QStringLiteral("=HXMS.SUM(A!$B$2:B9,'B C'!$B$2:B9)"));
    // Even a call that names no master is repeated once per item.
    EXPECT_EQ(FormulaText(summary, 1, 3), QStringLiteral("=HXMS.SUM(A5,A5)"));
    TssFormula* expanded = summary->Cells().Formulas().GetItem(1, 2);
    ASSERT_NE(expanded, nullptr);
    ASSERT_NE(expanded->ExpandedFormula(), nullptr);
    // The formula remembers the group it was expanded for. As above, just the addresses are
    // compared.
    EXPECT_EQ(expanded->MultiTabGroup(), reinterpret_cast<TssMultiTabGroup*>(q.GetMultitabGroup(0)));
    q.Workbook().Lock();
    // The recalculation is asked for on unlocking, which is why an otherwise empty Lock comes
    // before it.
    q.Workbook().Unlock(TssRecalcMode::Full, true);
    ASSERT_NE(summary->GetValue(1, 2), nullptr);
    // The range takes in B2 and B9 of both items: 100 + 10 + 200 + 20 = 330. The other call adds 1
    // + 10 + 2 + 10 = 23.
    EXPECT_EQ(summary->GetValue(1, 2)->AsNumber(), 330.0);
    EXPECT_EQ(summary->GetValue(1, 1)->AsNumber(), 23.0);

    // The exported workbook gives LibreOffice the same sum over the item sheets.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("answers.xlsx"));
    QStringList warnings;
    QString message;
    ASSERT_TRUE(q.ExportToXLSX(path, warnings, message)) << message.toStdString();
    const QJsonObject read = CheckedXlsx(path, QStringLiteral("--libreoffice"));
    QStringList firstColumns;
    // For every sheet with at least two rows, the first cells of the first two rows are joined.
    // The summary's A1 and A2 should give "23/330"; looking for it in the list avoids depending on
    // the sheet's position.
    for (const QJsonValue& sheet : read[QStringLiteral("office")].toObject()[QStringLiteral("soffice")].toArray()) {
        const QJsonArray rows = sheet.toArray();
        if (rows.size() >= 2)
            firstColumns << rows[0].toArray()[0].toString() + QLatin1Char('/') + rows[1].toArray()[0].toString();
    }
    EXPECT_TRUE(firstColumns.contains(QStringLiteral("23/330"))) << firstColumns.join(QLatin1Char(' ')).toStdString();
}

TEST_F(QstAnswersTest, MultiSheetCallsOfAnotherGroupOrTooLongAreLeftOrRefused)
{
    Language(lgEnglish);
    TQstSheet* m = Sheet(QStringLiteral("M"));
    TQstSheet* n = Sheet(QStringLiteral("N"));
    // Each of the two masters calls the other, so the load has to expand a call whose target
    // sheets belong to a different group than its own sheet.
    Formula(n, 1, 1, QStringLiteral("HXMS.SUM(M!A1)"));
    Formula(m, 1, 1, QStringLiteral("HXMS.SUM(N!A1)+A1"));
    Group(QStringLiteral("G"), {m});
    Group(QStringLiteral("H"), {n});
    ASSERT_EQ(Read({{"answers/G/items.xml", "<items><item>g1</item></items>"},
                    {"answers/H/items.xml", "<items><item>h1</item></items>"}}),
              QString());
    // h1 copies N, whose call names G's master: expanded for G; g1's call names H's master,
    // expanded for H once its copy exists. The cyclic pair loads; the recalculation ends.
    EXPECT_EQ(FormulaText(q.Workbook().GetSheet(1), 1, 1), QStringLiteral("=HXMS.SUM('g1'!A1)"));
    EXPECT_EQ(FormulaText(q.Workbook().GetSheet(0), 1, 1), QStringLiteral("=HXMS.SUM('h1'!A1)+A1"));

    // No value is asserted for this cycle. What is tested is that the full recalculation returns.
    q.Workbook().Lock();
    q.Workbook().Unlock(TssRecalcMode::Full, true);

    // A multi-sheet call over its own cell inside the group: the copy's references were
    // renamed to the copy before the expansion, so each copy repeats its own cell once per
    // item, a cycle the recalculation ends.
    q.Clear();
    m = Sheet(QStringLiteral("M"));
    Formula(m, 1, 1, QStringLiteral("HXMS.SUM(M!A1)+1"));
    Group(QStringLiteral("G"), {m});
    ASSERT_EQ(Read({{"answers/G/items.xml", "<items><item>x</item><item>y</item></items>"}}), QString());
    // Tab 1 is the copy for y. Its two arguments are both y!A1, one for each of the two items.
    EXPECT_EQ(FormulaText(q.Workbook().GetSheet(1), 1, 1), QStringLiteral("=HXMS.SUM(y!A1,y!A1)+1"));
    q.Workbook().Lock();
    q.Workbook().Unlock(TssRecalcMode::Full, true);

    q.Clear();
    m = Sheet(QStringLiteral("M"));
    TQstSheet* s = Sheet(QStringLiteral("S"));
    // Two references per item make the text grow quickly: for a four-digit item number the quoted
    // name has 36 characters, so the pair takes 36 + 7 + 36 + 4 = 83.
    Formula(s, 1, 1, QStringLiteral("HXMS.SUM(M!A1:B2,M!C3)"));
    Group(QStringLiteral("G"), {m});
    QByteArray items = "<items>";
    // 4000 items stay within the sheet limit, but at about 80 characters each their expanded call
    // needs over 300000, beyond the 262144 named in the message. The refusal must come from the
    // length.
    for (int i = 0; i < 4000; ++i)
        items += "<item>item number " + QByteArray::number(i) + " of the sites list</item>";
    const QString error = Read({{"answers/G/items.xml", items + "</items>"}});
    EXPECT_EQ(error, QStringLiteral("Expanded formula of S!A1 too long: more than 262144 characters"));
}

// A group of as many items as the workbook may hold sheets opens: its
// multi-sheet call names a cell on thousands of sheets, more references and
// arguments than a formula word counts, and sums them.
TEST_F(QstAnswersTest, AGroupUpToTheSheetLimitOpensAndSumsOverEveryItem)
{
    TQstSheet* m = Sheet(QStringLiteral("Site"));
    TQstSheet* summary = Sheet(QStringLiteral("Summary"));
    // A sum and a count over the same cell: the sum would not notice an extra zero, the count
    // would.
    Formula(summary, 1, 1, QStringLiteral("HXMS.SUM(Site!B3)"));
    Formula(summary, 1, 2, QStringLiteral("HXMS.COUNT(Site!B3)+1"));
    const int amount = Bind(m, 2, 3, QStringLiteral("amount"));
    Group(QStringLiteral("G"), {m});
    // The master and the summary: the copies bring the workbook to its limit.
    const int count = TQstReader::MaxSheets - 2;
    QByteArray items = "<items>";
    for (int i = 0; i < count; ++i)
        items += "<item>Site " + QByteArray::number(i) + "</item>";
    TEntries entries = {{"answers/G/items.xml", items + "</items>"}};
    // Every item's part; three answer the input.
    for (int k = 0; k < count; ++k)
        entries["answers/G/item" + QByteArray::number(k) + "/##root##.xml"] = "<a/>";
    // Replaces the empty parts of the first item, of one in the middle and of the last with an
    // answer. Each answers its number plus one: 1, 2048 and 4094.
    for (const int k : {0, 2047, count - 1})
        entries["answers/G/item" + QByteArray::number(k) + "/##root##.xml"] =
            "<a><c i=\"" + QByteArray::number(amount) + "\"><r><v t=\"2\">" + QByteArray::number(k + 1) +
            "</v></r></c></a>";
    ASSERT_EQ(Read(entries), QString());
    // The 4094 copies and Summary; the master has left the tabs.
    EXPECT_EQ(q.Workbook().GetSheetCount(), count + 1);
    const QString sum = FormulaText(summary, 1, 1);
    EXPECT_TRUE(sum.startsWith(QStringLiteral("=HXMS.SUM('Site 0'!B3,'Site 1'!B3,"))) << sum.left(80).toStdString();
    // Items are numbered from 0, so the last of the 4094 is Site 4093. Checking both ends shows
    // that the long argument list was not cut short.
    EXPECT_TRUE(sum.endsWith(QStringLiteral(",'Site 4093'!B3)"))) << sum.right(80).toStdString();
    q.Workbook().Lock();
    q.Workbook().Unlock(TssRecalcMode::Full, true);
    ASSERT_NE(summary->GetValue(1, 1), nullptr);
    // 1 + 2048 + 4094 = 6143. The unanswered sheets add nothing.
    EXPECT_EQ(summary->GetValue(1, 1)->AsNumber(), 1.0 + 2048.0 + double(count));
    ASSERT_NE(summary->GetValue(1, 2), nullptr);
    // The three answered cells are counted and the empty ones are not, then the formula adds 1,
    // which gives 4.
    EXPECT_EQ(summary->GetValue(1, 2)->AsNumber(), 3.0 + 1.0);
}

TEST_F(QstAnswersTest, AttachmentsByVersionAndExecutablesRefused)
{
    // Builds the smallest header that marks a Windows program: the letters MZ at the start, the
    // position of the PE header at offset 60, here 100, and the PE signature at that position. The
    // rest stays zero.
    QByteArray executable(200, '\0');
    executable[0] = 'M';
    executable[1] = 'Z';
    executable[60] = char(100);
    // The length 4 is given because the signature ends in two null bytes, at which a plain C
    // string would stop.
    executable.replace(100, 4, QByteArray("PE\0\0", 4));
    struct Case {
        const char* name;
        int version;
        QByteArray entry;
        QByteArray content;
        const char* error;
    } cases[] = {
        {"version 7", 7, "answers/medias/3", "file", ""},
        {"version 6", 6, "answers/medias/3.bin", "old", ""},
        {"version 6 without .bin", 6, "answers/medias/3", "old", "La partie \"answers/medias/3.bin\" du questionnaire est absente"},
        {"executable", 7, "answers/medias/3", executable, "une pièce jointe est un programme : fichier altéré"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.Clear();
        // The format version decides the entry name looked for: attachment 3 is medias/3 in
        // version 7 and medias/3.bin in version 6. It has to be set before Read, which uses it.
        q.Properties().FormatVersion = c.version;
        TQstSheet* s = Sheet(QStringLiteral("S"));
        Bind(s, 1, 1, QStringLiteral("file"));
        // The line has no value, just the number of its attachment in the attribute a.
        const QString error = Read({{"answers/##root##.xml", "<a><c i=\"0\"><r a=\"3\"/></c></a>"}, {c.entry, c.content}});
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // The bytes of the entry must reach the cell unchanged.
        if (!*c.error)
            EXPECT_EQ(s->GetCellInfo(1, 1)->Content(), c.content);
    }
}

TEST_F(QstAnswersTest, FilterPartsLoadIntoThePatternsFilter)
{
    // Declared before the log capture, which works in this folder, so the folder is removed after
    // the capture has ended.
    QTemporaryDir dir;
    TQstLogCapture log(dir.path());
    // In a filter part, c and r name the column and row of a cell of the pattern's row, and each a
    // element is one accepted value. Cells outside that row are refused, including numbers off the
    // sheet. The part must have exactly one filter element, so none and two are both errors.
    struct Case {
        const char* name;
        QByteArray part;
        const char* error;
        QStringList accepted;  // texts accepted by A1's column
    } cases[] = {
        {"texts", "<x><filter><col c=\"1\" r=\"1\"><a><v t=\"3\">Oui</v></a><a><v t=\"3\">Non</v></a></col></filter></x>",
         "", {"Non", "Oui"}},
        {"empty value", "<x><filter><col c=\"1\" r=\"1\"><a/></col></filter></x>", "", {""}},
        {"english true shown in french", "<x><filter><col c=\"1\" r=\"1\"><a><v t=\"1\">1</v></a></col></filter></x>",
         "", {"VRAI"}},
        {"english error shown in french", "<x><filter><col c=\"1\" r=\"1\"><a><v t=\"4\">1</v></a></col></filter></x>",
         "", {"#VALEUR!"}},
        {"unknown format logged", "<x><filter><col c=\"1\" r=\"1\"><a f=\"99999\"><v t=\"2\">2</v></a></col></filter></x>",
         "", {"2"}},
        {"column outside the block", "<x><filter><col c=\"5\" r=\"1\"/></filter></x>",
         "le filtre nomme la cellule 5,1 (colonne, ligne), qui n'est pas une colonne du motif", {}},
        {"column off the sheet", "<x><filter><col c=\"0\" r=\"99999999\"/></filter></x>",
         "le filtre nomme la cellule 0,99999999 (colonne, ligne), qui n'est pas une colonne du motif", {}},
        {"two filters", "<x><filter/><filter/></x>", "Partie answers\\P.filters invalide : un seul <filter> attendu, 2 trouvés", {}},
        {"no filter", "<x/>", "Partie answers\\P.filters invalide : un seul <filter> attendu, 0 trouvés", {}},
        {"not a filter", "<x><y/></x>", "Partie answers\\P.filters invalide : <y> où <filter> est attendu", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.Clear();
        // Booleans and errors are kept in the file as codes and turned into text in the workbook's
        // formula language, hence VRAI and #VALEUR! below. The language is set before the load,
        // which makes those texts.
        q.Workbook().SetFormulaLanguage(flFR);
        TQstSheet* s = Sheet(QStringLiteral("S"));
        const int a = Bind(s, 1, 1, QStringLiteral("a"));
        TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1);
        // Drops what earlier cases logged, since the capture lasts for the whole test.
        log.lines.clear();
        const QString error =
            Read({{"answers/P.xml", "<a>" + Lines(a, {"Oui"}) + "</a>"}, {"answers/P.filters.xml", c.part}});
        EXPECT_TRUE(Matches(error, c.error)) << error.toStdString() << " / " << c.error;
        if (*c.error)
            continue;
        QStringList accepted;
        // The texts come back as Non then Oui, although the part lists Oui first.
        for (const TFilterValue* v : p->Filter()->GetColumn(ssPoint(1, 1)).Values())
            accepted << v->Text;
        EXPECT_EQ(accepted, c.accepted);
        // An unknown number format is not an error: the value is accepted with its plain text "2"
        // and a warning is logged. The case is recognised by its name, so renaming it would change
        // what is expected here.
        const QStringList expected = QString::fromUtf8(c.name).startsWith(QStringLiteral("unknown"))
                                         ? QStringList{QStringLiteral("2 Pattern P: cannot find number format 99999")}
                                         : QStringList();
        // Just the lines about a missing format are compared, so other messages in the log do not
        // disturb the test.
        EXPECT_EQ(log.lines.filter(QStringLiteral("cannot find")), expected);
    }
}

TEST_F(QstAnswersTest, EnglishNamesStayEnglishUnderAnEnglishFormulaLanguage)
{
    Language(lgEnglish);
    // The counterpart of the French case: with this language the boolean 0 must be accepted as
    // FALSE and not as FAUX.
    q.Workbook().SetFormulaLanguage(flEN);
    TQstSheet* s = Sheet(QStringLiteral("S"));
    const int a = Bind(s, 1, 1, QStringLiteral("a"));
    TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1);
    ASSERT_EQ(Read({{"answers/P.xml", "<a>" + Lines(a, {"x"}) + "</a>"},
                    {"answers/P.filters.xml", "<x><filter><col c=\"1\" r=\"1\"><a><v t=\"1\">0</v></a></col></filter></x>"}}),
              QString());
    EXPECT_TRUE(p->Filter()->GetColumn(ssPoint(1, 1)).Contains(QStringLiteral("FALSE")));
    // Without a filter part the filter has its columns and no value.
    q.Clear();
    s = Sheet(QStringLiteral("S"));
    Bind(s, 1, 1, QStringLiteral("a"));
    p = Pattern(s, QStringLiteral("P"), 1);
    ASSERT_EQ(Read({{"answers/P.xml", "<a/>"}}), QString());
    // One filter column for each of the pattern's two columns, A and B, although the archive has
    // no filter part.
    EXPECT_EQ(p->Filter()->ColumnCount(), 2);
    EXPECT_FALSE(p->Filter()->GetColumn(ssPoint(1, 1)).HasValues());
    // A filter part too large to hold as a tree is refused as it is read.
    QByteArray huge = "<x><filter><col c=\"1\" r=\"1\">";
    // The a elements alone equal the limit; the elements that enclose them take the part past it.
    for (int i = 0; i < TSAXPatternFiltersReader::MaxElements; ++i)
        huge += "<a/>";
    EXPECT_EQ(Read({{"answers/P.xml", "<a/>"}, {"answers/P.filters.xml", huge + "</col></filter></x>"}}),
              QStringLiteral("Error \"answers\\P.filters\": more than 200000 elements"));
}

TEST_F(QstAnswersTest, LoadedFiltersHideItemsByTheTextTheyShow)
{
    // One boolean and one text column: an English TRUE kept in the file matches the VRAI a
    // French sheet shows; Oui and Non accepted in any case hide an item showing anything else.
    q.Workbook().SetFormulaLanguage(flFR);
    TQstSheet* s = Sheet(QStringLiteral("S"));
    const int a = Bind(s, 1, 1, QStringLiteral("flag"));
    const int b = Bind(s, 2, 1, QStringLiteral("text"));
    TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 1);
    // The flags of the five items are true, true, false, true, true, and their texts are oui, Non,
    // oui, peut-etre and nothing. An item stays visible when both of its columns are accepted.
    QByteArray flags = "<c i=\"" + QByteArray::number(a) + "\">";
    for (const char* v : {"1", "1", "0", "1", "1"})
        flags += QByteArray("<r><v t=\"1\">") + v + "</v></r>";
    flags += "</c>";
    const QByteArray texts = "<c i=\"" + QByteArray::number(b) + "\"><r><v t=\"3\">oui</v></r><r><v t=\"3\">Non</v></r>"
                             "<r><v t=\"3\">oui</v></r><r><v t=\"3\">peut-etre</v></r><r/></c>";
    const QByteArray filter = "<x><filter><col c=\"1\" r=\"1\"><a><v t=\"1\">1</v></a></col>"
                              "<col c=\"2\" r=\"1\"><a><v t=\"3\">OUI</v></a><a><v t=\"3\">Non</v></a>"
                              "<a><v t=\"3\">non</v></a></col></filter></x>";
    ASSERT_EQ(Read({{"answers/P.xml", "<a>" + flags + texts + "</a>"}, {"answers/P.filters.xml", filter}}), QString());
    // Three texts are listed, but Non and non differ just in case and count as one.
    EXPECT_EQ(p->Filter()->GetColumn(ssPoint(2, 1)).ValueCount(), 2);
    ApplyPatternFilters(q.Workbook());
    QString hidden;
    // Rows of the header are counted from 0 while cells start at 1, so row 0 is the item in A1.
    // The first two items pass; the third fails on its flag, the fourth on its text and the fifth
    // because an empty text is not in the list.
    for (int row = 0; row < 5; ++row)
        hidden += s->RowHeader().IsFilteredOut(row) ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(hidden, QStringLiteral("00111"));
}

TEST_F(QstAnswersTest, ValuesOfEveryKindAndManyAcceptedTexts)
{
    TQstSheet* s = Sheet(QStringLiteral("S"));
    // One entry for each kind of content a line may have: the value types 0 to 4, a formula, and a
    // line with nothing in it. The loop below counts to 7 and has to follow this array's length.
    const char* values[] = {"<v t=\"0\"/>", "<v t=\"1\">1</v>", "<v t=\"2\">2.5</v>", "<v t=\"3\">texte</v>",
                            "<v t=\"4\">2</v>", "<f>SUM(1,2)</f>", ""};
    QByteArray root = "<a>";
    for (int i = 0; i < 7; ++i) {
        const int index = Bind(s, 1, i + 1, QStringLiteral("c%1").arg(i));
        // Each cell starts with a text, so an answer that left its cell alone would be noticed.
        s->Cells().Values().SetValue(1, i + 1, TssValue::CreateString(QStringLiteral("before")));
        root += "<c i=\"" + QByteArray::number(index) + "\"><r>" + values[i] + "</r></c>";
    }
    // Row 10 lies below the seven cells answered by the root part, so none of them falls inside
    // the pattern.
    const int a = Bind(s, 1, 10, QStringLiteral("a"));
    TQstPatternBuilder* p = Pattern(s, QStringLiteral("P"), 10);
    QByteArray filter = "<x><filter><col c=\"1\" r=\"10\">";
    // Writes every text in lower and upper case: 20000 values, of which 10000 remain once case is
    // ignored.
    for (int i = 0; i < 10000; ++i)
        filter += "<a><v t=\"3\">t" + QByteArray::number(i) + "</v></a><a><v t=\"3\">T" + QByteArray::number(i) + "</v></a>";
    filter += "</col></filter></x>";
    ASSERT_EQ(Read({{"answers/##root##.xml", root + "</a>"},
                    {"answers/P.xml", "<a>" + Lines(a, {"t9999"}) + "</a>"},
                    {"answers/P.filters.xml", filter}}),
              QString());
    // A value of type 0 leaves a value object that is empty, whereas the line without any content,
    // checked at the end, leaves no value at all. In both cases the earlier text must be gone.
    EXPECT_TRUE(s->GetValue(1, 1)->IsEmpty());
    EXPECT_TRUE(s->GetValue(1, 2)->IsBoolean());
    EXPECT_EQ(s->GetValue(1, 3)->AsNumber(), 2.5);
    EXPECT_EQ(s->GetValue(1, 4)->GetText(), QStringLiteral("texte"));
    EXPECT_EQ(s->GetValue(1, 5)->GetErrorCode(), errDiv0);
    EXPECT_EQ(FormulaText(s, 1, 6), QStringLiteral("=SUM(1,2)"));
    EXPECT_EQ(s->GetValue(1, 7), nullptr);
    EXPECT_EQ(p->Filter()->GetColumn(ssPoint(1, 10)).ValueCount(), 10000);
    EXPECT_TRUE(p->Filter()->Apply());
}

// A whole archive read in answer mode: the folder is reached from the archive reader.
TEST_F(QstAnswersTest, TheArchiveReaderReadsTheFolderAndKeepsTheComment)
{
    QstxBuilder archive;
    archive.Extra.push_back({"answers/##infos##.xml", "<i><Comment>vu</Comment></i>"});
    TQstDocumentReaders readers;
    // LoadFromStream is used here instead of the fixture's Read, so the questionnaire needs its
    // readers set first.
    q.SetReaders(&readers);
    QBuffer stream;
    stream.setData(archive.Pack());
    stream.open(QIODevice::ReadOnly);
    QString message;
    ASSERT_TRUE(q.LoadFromStream(stream, false, message)) << message.toStdString();
    EXPECT_EQ(q.AnswerComment, QStringLiteral("vu"));
    // The comment belongs to the loaded document and must not survive into the next one.
    q.Clear();
    EXPECT_EQ(q.AnswerComment, QString());

    archive.Extra.push_back({"answers/##root##.xml", "<a><c i=\"0\"><r/></c></a>"});
    archive.Parts["sheets/sheet0.xml"] = "<sheet/>";
    // QBuffer ignores setData while it is open, so it has to be closed first or the old archive
    // would be read again.
    stream.close();
    stream.setData(archive.Pack());
    stream.open(QIODevice::ReadOnly);
    // The text a whole load of `archive` ends with.
    const auto refusal = [&](const QstxBuilder& archive) {
        TQuestionnaire answered(TQuestionnaire::Answer);
        answered.SetReaders(&readers);
        QBuffer bytes;
        bytes.setData(archive.Pack());
        bytes.open(QIODevice::ReadOnly);
        QString text;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // this lambda returns the text.
        EXPECT_FALSE(answered.LoadFromStream(bytes, false, text));
        return text;
    };
    // A broken answers part ends the load with the same text in either interface language.
    QstxBuilder broken;
    broken.Extra.push_back({"answers/##infos##.xml", "<i activeindex=\"first\"/>"});
    InBoth([&](int language) {
        const QString text = refusal(broken);
        EXPECT_EQ(text, language == lgEnglish
                            ? QStringLiteral("Invalid answers: invalid value \"first\" of attribute activeindex")
                            : QStringLiteral("Réponses invalides : valeur \"first\" non valable pour l'attribut "
                                             "activeindex"));
    });
    // An answer the document refuses is told by its component and line.
    QstComponentRegistry::RegisterStandardKinds();
    QstxBuilder wrong;
    wrong.Parts["components.xml"] = "<components><components><c t=\"e\" h=\"Age\" d=\"Age\"/></components></components>";
    wrong.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"2\"><c c=\"2\" q=\"0\"/></row></rows></sheet>";
    wrong.Extra.push_back({"answers/##root##.xml", "<a><c i=\"0\"><r><v>NaN</v></r></c></a>"});
    InBoth([&](int language) {
        EXPECT_EQ(refusal(wrong).toStdString(), language == lgEnglish
                                          ? "Invalid answers: component \"Age\", line 1: \"NaN\" is not a number"
                                          : "Réponses invalides : composant \"Age\", ligne 1 : \"NaN\" n'est pas un nombre");
    });
    // The registry is used through static calls and is not part of the fixture, so what this test
    // registered is cleared here.
    QstComponentRegistry::Clear();

    // Design mode never reads the folder.
    TQuestionnaire design(TQuestionnaire::Design);
    design.SetReaders(&readers);
    // The stream holds the archive with the comment "vu" in its infos part. The load succeeds and
    // the comment stays empty, which shows that the part was passed over.
    EXPECT_TRUE(design.LoadFromStream(stream, false, message)) << message.toStdString();
    EXPECT_EQ(design.AnswerComment, QString());
}

} // namespace
