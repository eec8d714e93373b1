/*
 * Loads campaigns, an answer table and entities from server XML and checks the fields, rights and
 * orderings that come out. The answer table is loaded first, because each entity then resolves its
 * AId and QId references to pointers into that table; the table therefore has to outlive the
 * entities. The larger cases share one fixture document, while edge cases build small tables from
 * inline columns and lines. Answers are compared as short id strings, with pointer comparisons
 * where an id alone can't tell two lines apart.
 */
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxEntity.h"

#include "common/base/HxException.h"
#include "common/text/LocaleFormats.h"
#include "common/text/XmlDateTime.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

// Expected times come from the same library conversion rather than from literal numbers, so the
// checks are about which cell was read, not about how a date is encoded.
TDateTime Utc(const char* text)
{
    return XMLDateTimeToDateTime(QString::fromLatin1(text));
}

// The fixture's answer table and entities, kept alive together.
struct AnswersAndEntities {
    // Members are destroyed in reverse order, so the entities go before the answers they point
    // into; keep them declared after the table. The document stays too, since one test loads from
    // it again.
    THxXmlDocumentPtr doc = LoadData("answers_entities.xml");
    THxAnswerList answers;
    THxEntityList entities;

    AnswersAndEntities()
    {
        // The fixture's root holds the table first and the entities second. at() throws if one is
        // missing, and the table must be loaded before the entities can bind to it.
        const std::vector<THxXmlNode> parts = doc->DocumentElement().ChildElements();
        answers.LoadFromXml(parts.at(0));
        entities.LoadFromXml(parts.at(1), answers);
    }
};

// The answers' AIds (or "q" and the QId for unanswered ones), in order.
QString Ids(const std::vector<THxAnswer*>& answers)
{
    QStringList ids;
    for (const THxAnswer* a : answers)
        ids << (a->AId != 0 ? QString::number(a->AId) : QStringLiteral("q%1").arg(a->QId));
    return ids.join(QLatin1Char(' '));
}

// Ids takes non-const pointers, hence the cast; nothing is written through it. Null becomes
// "none", so a getter without a result can be compared as text.
QString Id(const THxAnswer* answer)
{
    return answer ? Ids({const_cast<THxAnswer*>(answer)}) : QStringLiteral("none");
}

// A table from its columns and lines (each given as inner XML).
void LoadTable(THxAnswerList& table, const QString& columns, const QString& lines)
{
    // Both texts go into one arg call, which replaces them in a single pass: a %1 inside the
    // columns would not be filled with the lines.
    const THxXmlDocumentPtr doc =
        LoadXmlDocument(QStringLiteral("<A><Columns>%1</Columns><Lines>%2</Lines></A>").arg(columns, lines));
    // The document is gone once this returns, so tests that read the table afterwards also rely on
    // it keeping nothing of the nodes.
    table.LoadFromXml(doc->DocumentElement());
}

class Campaigns : public EnglishTexts {};

TEST_F(Campaigns, RunningKeepsNoClosingTimeAndOptionalValuesDefault)
{
    THxCampagneList list;
    list.LoadFromXml(LoadData("campaigns.xml")->DocumentElement());
    ASSERT_EQ(list.Count(), 2);

    const THxCampagne& running = *list.GetItem(0);
    EXPECT_EQ(running.ModelName, QStringLiteral(u"Enquête annuelle"));
    EXPECT_EQ(running.Project, QStringLiteral("RH"));
    EXPECT_EQ(running.ModelId, 12);
    EXPECT_EQ(running.DateArrete, EncodeDate(2024, 12, 31));
    EXPECT_EQ(running.DateExecution, Utc("2025-01-10T08:30:00Z"));
    EXPECT_EQ(running.Status, 0);
    EXPECT_EQ(running.ClosedTime, 0); // although the reply holds one
    const std::int32_t counters[] = {running.NbQstSent, running.NbQstReponse, running.NbReponse,
                                     running.NbReponseRefuse, running.NbValid, running.NbInvalid,
                                     running.NbEnAttente, running.NbLaunch};
    // Paired with the counters by position. The three-iterator std::equal takes its length from
    // the counters alone, so a shorter array here would be read past its end.
    const std::int32_t expected[] = {40, 30, 33, 1, 20, 2, 11, 2};
    EXPECT_TRUE(std::equal(std::begin(counters), std::end(counters), std::begin(expected)));

    // The second campaign holds malformed and missing optional values. They fall back to 0 or an
    // empty text one by one, without failing the load or disturbing the fields around them.
    const THxCampagne& closed = *list.GetItem(1);
    EXPECT_EQ(closed.Status, 1);
    EXPECT_EQ(closed.ClosedTime, Utc("2025-02-01T12:00:00Z"));
    EXPECT_EQ(closed.DateArrete, 0);     // not "yyyy-MM-dd"
    EXPECT_EQ(closed.NbValid, 0);        // not a number
    EXPECT_EQ(closed.DateExecution, 0);  // missing
    EXPECT_EQ(closed.Project, QString());
    EXPECT_EQ(closed.ModelId, 0);

    // A text, a date and a counter stand for the copied fields.
    const std::unique_ptr<THxCampagne> copy = running.Clone();
    EXPECT_EQ(copy->ModelName, running.ModelName);
    EXPECT_EQ(copy->DateExecution, running.DateExecution);
    EXPECT_EQ(copy->NbEnAttente, running.NbEnAttente);
}

TEST(AnswerTable, ColumnsSplitIntoSystemFieldsAndAxes)
{
    AnswersAndEntities f;
    const THxAnswerList& t = f.answers;
    EXPECT_EQ(t.SystemColumnCount(), 11); // the unknown name counts, and is skipped
    // ASSERT rather than EXPECT, because the loop below indexes three axes.
    ASSERT_EQ(t.Axes.Count(), 3);
    struct {
        const char* Name;
        TAxisValueFlags Flags;
        const char* Type;
    } const axes[] = {{"Nom", avfEMail | avfKey, "System.String"},
                      {"ValidationStatus", avfValidation, "System.String"},
                      {"Montant", 0, "System.Double"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.Axes.GetItem(i)->Name, QLatin1String(axes[i].Name));
        EXPECT_EQ(t.Axes.GetItem(i)->Flags, axes[i].Flags);
        EXPECT_EQ(t.Axes.GetItem(i)->TypeName, QLatin1String(axes[i].Type));
    }
    ASSERT_EQ(t.ValidationAxes.size(), 1u);
    // Compared by address: the list of validation axes points at the table's own column object and
    // holds no copy of it.
    EXPECT_EQ(t.ValidationAxes[0], t.Axes.GetItem(1));

    ASSERT_EQ(t.Count(), 6);
    const THxAnswer& first = *t.GetItem(0);
    EXPECT_EQ(first.AId, 101);
    EXPECT_EQ(first.QId, 1);
    EXPECT_EQ(first.DateEnvoiQst, Utc("2024-01-01T10:00:00Z"));
    EXPECT_EQ(first.DateEnvoi, Utc("2024-01-05T10:00:00Z"));
    // The axis named ValidationStatus (cell "2") is not the answer's status.
    EXPECT_EQ(first.ValidationStatus, 1);
    EXPECT_TRUE(first.HasAViewRight);
    EXPECT_FALSE(first.HasRelanceRight);
    EXPECT_EQ(first.EMail, QStringLiteral("a@example.org"));
    // One text per axis, in the order of the axis columns, each carrying the flags of its column.
    ASSERT_EQ(first.AxisTexts.size(), 3u);
    EXPECT_EQ(first.AxisTexts[0].Text, QStringLiteral("Alpha"));
    EXPECT_EQ(first.AxisTexts[0].Flags, avfEMail | avfKey);
    EXPECT_EQ(first.AxisTexts[1].Text, QStringLiteral("2"));
    // The expected text is computed with the conversion itself, so the check doesn't fix one
    // locale's decimal separator.
    EXPECT_EQ(first.AxisTexts[2].Text, ServerValueToDisplayText(QStringLiteral("System.Double"), "1.5"));

    EXPECT_EQ(t.GetItem(1)->RefusStatus, 1);
    // Lines without a cell for an axis column keep an empty text for it.
    EXPECT_EQ(t.GetItem(1)->AxisTexts[1].Text, QString());
    EXPECT_EQ(t.GetItem(1)->AxisTexts[1].Flags, avfValidation);
    EXPECT_EQ(t.GetItem(2)->AxisTexts[2].Text, QString());
    EXPECT_EQ(t.GetItem(4)->AId, 0); // no AId cell at all

    // A separate one-line table, not a copy of t. Clear has to drop the column lookup along with
    // the lines and axes, so that Idx 0 no longer finds QId.
    THxAnswerList copy;
    LoadTable(copy, QStringLiteral("<C Name=\"QId\" Idx=\"0\"/>"), QStringLiteral("<L><C Idx=\"0\">7</C></L>"));
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.Axes.Count(), 0);
    EXPECT_EQ(copy.FindColumn(0), nullptr);
}

TEST(AnswerTable, LenientCellsReadAsTheirDefault)
{
    // A number that doesn't fit gives 0 and is not clamped: 99999999999999999999 lies beyond the
    // 64-bit maximum of 9223372036854775807. Flags are read as numbers, so "true" gives 0, while a
    // status of 2 is kept as it is.
    struct {
        const char* Column;
        const char* Text;
        std::int64_t Expected;
    } const cases[] = {
        {"AId", "", 0},          {"AId", "abc", 0},          {"AId", "99999999999999999999", 0},
        {"AId", "42", 42},       {"ValidationStatus", "", 0}, {"ValidationStatus", "x", 0},
        {"ValidationStatus", "2", 2}, {"RefusStatus", "", 0}, {"RefusStatus", "2", 2},
        {"QstClosed", "1", 1},   {"QstClosed", "true", 0},   {"HasCloseQstRight", "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Column) + "=" + c.Text);
        THxAnswerList t;
        // The QId cell is the same in each case; its 9 is checked at the end to show that an
        // unreadable neighbour doesn't spoil the rest of the line.
        LoadTable(t, QStringLiteral("<C Name=\"QId\" Idx=\"0\"/><C Name=\"%1\" Idx=\"1\"/>").arg(c.Column),
                  QStringLiteral("<L><C Idx=\"0\">9</C><C Idx=\"1\">%1</C></L>").arg(c.Text));
        ASSERT_EQ(t.Count(), 1);
        const THxAnswer& a = *t.GetItem(0);
        // The last branch takes any column not named before it, so a case for a new column needs
        // its own branch here.
        const std::int64_t got = QLatin1String(c.Column) == QLatin1String("AId") ? a.AId
                                 : QLatin1String(c.Column) == QLatin1String("ValidationStatus") ? a.ValidationStatus
                                 : QLatin1String(c.Column) == QLatin1String("RefusStatus") ? a.RefusStatus
                                 : QLatin1String(c.Column) == QLatin1String("QstClosed") ? a.QstClosed
                                                                                         : a.HasCloseQstRight;
        EXPECT_EQ(got, c.Expected);
        EXPECT_EQ(a.QId, 9);
    }
}

// Cells whose Idx names no column, or a column of the other kind than the
// number says, go nowhere: neither into the first axis nor into AId, and never
// outside the axis texts or the field table.
TEST(AnswerTable, CellsWithoutAColumnOfTheirKindAreIgnored)
{
    // System columns AId, QId, EMail (three); EMail numbered as an axis, the
    // axis Nom numbered as a system column.
    const QString columns = QStringLiteral(
        "<C Name=\"AId\" Idx=\"0\"/><C Name=\"Nom\" Idx=\"1\" Ombrel=\"1\" U=\"2\" T=\"System.String\"/>"
        "<C Name=\"QId\" Idx=\"2\"/><C Name=\"EMail\" Idx=\"5\"/>"
        "<C Name=\"Ville\" Idx=\"3\" Ombrel=\"1\" T=\"System.String\"/>");
    // 9, -4 and 100000 name no column. With three system columns the numbers 0 to 2 are system
    // ones, so 1 (the axis Nom) and 5 (the system column EMail) are each of the wrong kind for
    // their number.
    struct {
        const char* Cell;
    } const cases[] = {{"<C Idx=\"9\">77</C>"}, {"<C Idx=\"-4\">77</C>"}, {"<C Idx=\"100000\">77</C>"},
                       {"<C Idx=\"1\">77</C>"}, {"<C Idx=\"5\">77</C>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell);
        THxAnswerList t;
        // The odd cell stands before the last one, so ignoring it must not end the line: Lyon
        // still has to arrive.
        LoadTable(t, columns,
                  QStringLiteral("<L><C Idx=\"0\">5</C><C Idx=\"2\">6</C>%1<C Idx=\"3\">Lyon</C></L>")
                      .arg(QLatin1String(c.Cell)));
        ASSERT_EQ(t.Count(), 1);
        const THxAnswer& a = *t.GetItem(0);
        EXPECT_EQ(a.AId, 5);
        EXPECT_EQ(a.QId, 6);
        EXPECT_EQ(a.EMail, QString());
        // Both axes have a text whether or not a cell filled it. Ville is the second axis, so its
        // cell lands at index 1, and 77 must not show up at index 0.
        ASSERT_EQ(a.AxisTexts.size(), 2u);
        EXPECT_EQ(a.AxisTexts[0].Text, QString());
        EXPECT_EQ(a.AxisTexts[1].Text, QStringLiteral("Lyon"));
    }
}

// The status texts are compared with English words, hence the EnglishTexts base.
class Entities : public EnglishTexts {};

TEST_F(Entities, AnswerToShowAndRights)
{
    AnswersAndEntities f;
    ASSERT_EQ(f.entities.Count(), 4);
    // Only answered lines enter AnswerCount, so "q4 q3" counts 0. For the same reason
    // GetLastOrValidated finds nothing there, while GetLastSent still gives q4. In the first two
    // rows the answers are the same and newest first; only the entity's validation makes the older
    // 101 win over 102.
    struct {
        const char* What;
        const char* Order;
        int AnswerCount;
        const char* LastOrValidated;
        const char* LastSent;
        const char* StatusText;
        bool FollowUp, ViewQuestionnaire, ViewAnswer;
    } const cases[] = {
        {"validated: the older, validated answer", "102 101", 2, "101", "102", "Validated", true, false, true},
        {"not validated: the newer answer", "102 101", 2, "102", "102", "Pending", true, false, true},
        {"only unanswered questionnaires", "q4 q3", 0, "none", "q4", "No answer", false, true, false},
        {"a shared QId binds to its first line", "q5", 0, "none", "q5", "No answer", true, false, false},
    };
    // Row i describes entity i of the fixture, so the two have to stay in step.
    for (int i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.What);
        const THxEntity& e = *f.entities.GetItem(i);
        EXPECT_EQ(Ids(e.Answers), QLatin1String(c.Order));
        EXPECT_EQ(e.GetAnswerCount(), c.AnswerCount);
        EXPECT_EQ(Id(e.GetLastOrValidated()), QLatin1String(c.LastOrValidated));
        EXPECT_EQ(Id(e.GetLastSent()), QLatin1String(c.LastSent));
        EXPECT_EQ(e.GetValidationStatusText(), QLatin1String(c.StatusText));
        EXPECT_EQ(e.CanFollowUp(), c.FollowUp);
        EXPECT_EQ(e.CanViewQuestionnaire(), c.ViewQuestionnaire);
        EXPECT_EQ(e.CanViewAnswer(), c.ViewAnswer);
        // False for all four entities, including the first two, whose answer may be viewed.
        EXPECT_FALSE(e.CanViewAnswerForModif());
        EXPECT_FALSE(e.CanViewQuestionnaireForModif());
    }
    // Two lines share this QId and both would print as q5, so only the address shows that the
    // first of them, item 4, was bound.
    EXPECT_EQ(f.entities.GetItem(3)->Answers.at(0), f.answers.GetItem(4));
    EXPECT_EQ(f.entities.GetItem(0)->AxisTexts,
              QStringList({QStringLiteral("Alpha"), QStringLiteral("2"),
                           ServerValueToDisplayText(QStringLiteral("System.Double"), "1.5")}));
    // Two values for three axis columns: fewer than the columns is accepted, and the list isn't
    // padded.
    EXPECT_EQ(f.entities.GetItem(1)->AxisTexts, QStringList({QStringLiteral("Alpha"), QString()}));
}

TEST(EntityOrder, EqualDatesKeepTheReplyOrder)
{
    // Three answered lines sent at the same time, two unanswered ones sent
    // at the same time; the reference order decides among equals.
    THxAnswerList t;
    LoadTable(t,
              QStringLiteral("<C Name=\"AId\" Idx=\"0\"/><C Name=\"QId\" Idx=\"1\"/><C Name=\"DateEnvoi\" Idx=\"2\"/>"
                             "<C Name=\"DateEnvoiQst\" Idx=\"3\"/>"),
              QStringLiteral("<L><C Idx=\"0\">1</C><C Idx=\"1\">1</C><C Idx=\"2\">2024-01-01T00:00:00Z</C></L>"
                             "<L><C Idx=\"0\">2</C><C Idx=\"1\">2</C><C Idx=\"2\">2024-01-01T00:00:00Z</C></L>"
                             "<L><C Idx=\"0\">3</C><C Idx=\"1\">3</C><C Idx=\"2\">2024-01-01T00:00:00Z</C></L>"
                             "<L><C Idx=\"1\">4</C><C Idx=\"3\">2023-01-01T00:00:00Z</C></L>"
                             "<L><C Idx=\"1\">5</C><C Idx=\"3\">2023-01-01T00:00:00Z</C></L>"));
    // Answered lines come before unanswered ones, and within each group the order of the
    // references stands. In the first case 4, 1, 5, 2, 3 becomes 1 2 3 q4 q5. The sort therefore
    // has to be stable.
    struct {
        const char* List;
        const char* Order;
        const char* LastOrValidated;
    } const cases[] = {
        {"<Q>4</Q><AId>1</AId><Q>5</Q><AId>2</AId><AId>3</AId>", "1 2 3 q4 q5", "1"},
        {"<AId>3</AId><Q>5</Q><AId>2</AId><Q>4</Q><AId>1</AId>", "3 2 1 q5 q4", "3"},
        {"<AId>2</AId><AId>3</AId><AId>1</AId>", "2 3 1", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.List);
        // The entity is validated but no line in the table has a validation status, so
        // GetLastOrValidated falls back to the first answer in the order.
        const THxXmlDocumentPtr doc = LoadXmlDocument(
            QStringLiteral("<Es><E ValidationStatus=\"1\" HasAnswers=\"1\"><Axes/><List>%1</List></E></Es>")
                .arg(QLatin1String(c.List)));
        THxEntityList entities;
        entities.LoadFromXml(doc->DocumentElement(), t);
        ASSERT_EQ(entities.Count(), 1);
        EXPECT_EQ(Ids(entities.GetItem(0)->Answers), QLatin1String(c.Order));
        EXPECT_EQ(Id(entities.GetItem(0)->GetLastOrValidated()), QLatin1String(c.LastOrValidated));
    }
}

TEST(EntityOrder, ManyEqualDatesKeepTheReplyOrder)
{
    // Beyond the few items that any sort leaves in place.
    QString lines;
    QString list;
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
        // 41 is prime, so the ids run through 1 to 40 once each, never 0, in a scattered order:
        // 17, 34, 10 and so on. Neither the table's order nor that of the AIds could pass for the
        // expected one.
        const int id = (i * 17) % 41;
        lines += QStringLiteral("<L><C Idx=\"0\">%1</C><C Idx=\"1\">%1</C>"
                                "<C Idx=\"2\">2024-01-01T00:00:00Z</C></L>").arg(i);
        list += QStringLiteral("<AId>%1</AId>").arg(id);
        expected << QString::number(id);
    }
    THxAnswerList t;
    LoadTable(t,
              QStringLiteral("<C Name=\"AId\" Idx=\"0\"/><C Name=\"QId\" Idx=\"1\"/>"
                             "<C Name=\"DateEnvoi\" Idx=\"2\"/>"),
              lines);
    const THxXmlDocumentPtr doc = LoadXmlDocument(
        QStringLiteral("<Es><E ValidationStatus=\"0\"><Axes/><List>%1</List></E></Es>").arg(list));
    THxEntityList entities;
    entities.LoadFromXml(doc->DocumentElement(), t);
    EXPECT_EQ(Ids(entities.GetItem(0)->Answers), expected.join(QLatin1Char(' ')));
    EXPECT_EQ(Id(entities.GetItem(0)->GetLastOrValidated()), expected.front());
}

TEST(EntityList, NoElementGivesAnEmptyListAndMoreAxesThanColumnsIsABadReply)
{
    AnswersAndEntities f;
    // A null node is no error: it replaces the four loaded entities with none.
    f.entities.LoadFromXml(THxXmlNode(), f.answers);
    EXPECT_EQ(f.entities.Count(), 0);

    // Filled again, so that the failing load below has something to lose.
    f.entities.LoadFromXml(f.doc->DocumentElement().ChildElements().at(1), f.answers);
    const THxXmlDocumentPtr doc = Parse(
        "<Es><E ValidationStatus=\"0\"><Axes><V>a</V><V>b</V><V>c</V><V>d</V></Axes><List/></E></Es>");
    // Four axis values against the table's three axes. The throw must leave the list as it was,
    // which the count of 4 afterwards shows; a list cleared or partly filled before the failure
    // would differ.
    EXPECT_THROW(f.entities.LoadFromXml(doc->DocumentElement(), f.answers), EConvertError);
    EXPECT_EQ(f.entities.Count(), 4);
}

} // namespace
