// Campaign, answer and entity replies the server should never send: each gives
// a clear error naming the element and the value, and leaves the list it was
// read into as it was.

#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxEntity.h"

#include "common/xml/XmlException.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

// The list a row is read into. It also sets the shape of the row's XML: Campaigns and Answers load
// from the root element itself, while Entities expects a root that holds an A table and an Es
// list.
enum class AnswersTarget { Campaigns, Answers, Entities };

// A good answer table: AId 7 (QId 1) and the unanswered QId 2.
#define GOOD_TABLE                                                                                              \
    "<A><Columns><C Name=\"AId\" Idx=\"0\"/><C Name=\"QId\" Idx=\"1\"/>"                                      \
    "<C Name=\"Nom\" Idx=\"2\" Ombrel=\"1\" T=\"System.String\"/></Columns>"                                  \
    "<Lines><L><V Idx=\"0\">7</V><V Idx=\"1\">1</V></L><L><V Idx=\"1\">2</V></L></Lines></A>"
// Fits GOOD_TABLE: one axis value for its single axis column, and a reference to AId 7, which the
// table has. Rows place it before a faulty entity, so that the error comes when a good one has
// already been passed and a list filled on the way would show it.
#define GOOD_ENTITY "<E ValidationStatus=\"0\"><Axes><V>x</V></Axes><List><AId>7</AId></List></E>"

// Elements nested depth times: Nesting(2) is two opening tags and then two closing ones. The text
// stays well formed, so depth is the only thing a parser can object to.
QString Nesting(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// The three lists, filled with good data before the faulty reply is read. Starting from empty
// lists would prove less: a loader that cleared its list and then failed would look the same as
// one that left it alone.
struct AnswersUnderTest {
    // Loaded by its initialiser, so it is ready when the constructor body takes its child 0 as the
    // answer table and its child 1 as the entities.
    THxXmlDocumentPtr good = LoadData("answers_entities.xml");
    THxCampagneList campaigns;
    // The constructor loads entities against this list, and State follows the answer pointers that
    // each entity holds. Being declared first, it is also destroyed after entities.
    THxAnswerList answers;
    THxEntityList entities;
    // The table the entities of a row refer to.
    THxAnswerList rowAnswers;

    AnswersUnderTest()
    {
        campaigns.LoadFromXml(LoadData("campaigns.xml")->DocumentElement());
        answers.LoadFromXml(good->DocumentElement().ChildElements().at(0));
        // Must come after answers is loaded, since the references of the entities are looked up
        // there.
        entities.LoadFromXml(good->DocumentElement().ChildElements().at(1), answers);
    }

    // Hands the root element of a row to the loader its target names and lets whatever is thrown
    // reach the test. An enumerator without a case here would read nothing, and its rows would
    // fail with "no error".
    void Read(AnswersTarget target, const THxXmlNode& node)
    {
        switch (target) {
        case AnswersTarget::Campaigns: campaigns.LoadFromXml(node); break;
        case AnswersTarget::Answers: answers.LoadFromXml(node); break;
        case AnswersTarget::Entities:
            // The table of the row goes into rowAnswers and not into answers, because State covers
            // answers: a good table loaded there would change the state even when the entities
            // after it are refused. Either of these two calls may throw, and the test does not
            // tell them apart.
            rowAnswers.LoadFromXml(node.FindChild(u"A"));
            entities.LoadFromXml(node.FindChild(u"Es"), rowAnswers);
            break;
        }
    }

    // Flattens the three lists into one text, so that "unchanged" is a single string comparison.
    // Each item adds at least one field, so a lost or extra item alters the text as well as a
    // changed value does. Only what is written here is compared: a new member of these classes has
    // to be added before the test can notice a change to it.
    QString State() const
    {
        QStringList s;
        for (int i = 0; i < campaigns.Count(); ++i) {
            const THxCampagne& c = *campaigns.GetItem(i);
            s << c.ModelName << QString::number(c.Status) << QString::number(c.ClosedTime) << QString::number(c.NbValid);
        }
        // Column data belongs to the list and not to its answers. A reply that replaced the
        // columns and failed before its first line would show up here, while the answers below
        // still looked right.
        s << QString::number(answers.SystemColumnCount()) << QString::number(answers.ValidationAxes.size());
        for (int i = 0; i < answers.Axes.Count(); ++i)
            s << answers.Axes.GetItem(i)->Name;
        for (int i = 0; i < answers.Count(); ++i) {
            const THxAnswer& a = *answers.GetItem(i);
            s << QString::number(a.AId) << QString::number(a.QId) << QString::number(a.ValidationStatus);
            for (const THxAnswerAxisText& t : a.AxisTexts)
                s << t.Text;
        }
        for (int i = 0; i < entities.Count(); ++i) {
            const THxEntity& e = *entities.GetItem(i);
            s << e.AxisTexts.join(QLatin1Char('|'));
            // Goes through the pointers held by the entity, so it needs the answers they refer to
            // still to be alive.
            for (const THxAnswer* a : e.Answers)
                s << QString::number(a->QId);
        }
        return s.join(QLatin1Char(','));
    }
};

// Each row goes through the same steps: take the state, parse and read the reply, match the error
// by its class and text, then compare the state again. Some rows are broken XML that the parser
// refuses; the others are well formed and must be refused by the loaders.
TEST(MalformedAnswerReplies, ClearErrorAndNoPartialList)
{
    struct Row {
        const char* what;
        AnswersTarget target;
        QString xml;
        // The message; "*" for the parser's own, "assertion" for an assertion
        // failure; a trailing "..." matches the start only.
        const char* error;
    };
    // Several rows put a good item before the bad one, such as QId 5 before "q5", to catch a
    // loader that fills its list as it goes. The number limits are passed on purpose: 4294967296
    // is 2 to the power 32, too big for a 32-bit Idx, and the ModelId of twenty nines exceeds the
    // 64-bit maximum of about 9.2e18. A Q reference is expected to match only lines without an
    // AId, so Q 1 fails although the table has QId 1, on the line of AId 7.
    const Row rows[] = {
        // Campaigns.
        {"truncated campaigns", AnswersTarget::Campaigns, "<Cs><Campaign><ModelName>M", "*"},
        {"nested beyond the parser's depth", AnswersTarget::Campaigns, "<Cs>" + Nesting(3000) + "</Cs>", "*"},
        {"campaign without ModelName", AnswersTarget::Campaigns,
         "<Cs><Campaign><ModelName>ok</ModelName><Status>0</Status></Campaign><Campaign><Status>0</Status></Campaign></Cs>",
         "Campaign: required ModelName is missing"},
        {"campaign without Status", AnswersTarget::Campaigns, "<Cs><Campaign><ModelName>M</ModelName></Campaign></Cs>",
         "Campaign: required Status is missing"},
        {"campaign status not a number", AnswersTarget::Campaigns,
         "<Cs><Campaign><ModelName>M</ModelName><Status>open</Status></Campaign></Cs>",
         "Campaign: Status \"open\" is not a valid integer value"},
        {"model id not a number", AnswersTarget::Campaigns,
         "<Cs><Campaign><ModelName>M</ModelName><Status>0</Status><ModelId>x12</ModelId></Campaign></Cs>",
         "Campaign: ModelId \"x12\" is not a valid integer value"},
        {"model id beyond 64 bits", AnswersTarget::Campaigns,
         "<Cs><Campaign><ModelName>M</ModelName><Status>0</Status><ModelId>99999999999999999999</ModelId></Campaign></Cs>",
         "Campaign: ModelId \"99999999999999999999\" is not a valid integer value"},
        {"launch time not a time", AnswersTarget::Campaigns,
         "<Cs><Campaign><ModelName>M</ModelName><Status>0</Status><DateExecution>soon</DateExecution></Campaign></Cs>",
         "Campaign: DateExecution \"soon\" is not a date-time..."},
        {"closing time not a time", AnswersTarget::Campaigns,
         "<Cs><Campaign><ModelName>M</ModelName><Status>1</Status><ClosedTime>2025-13-01</ClosedTime></Campaign></Cs>",
         "Campaign: ClosedTime \"2025-13-01\" is not a date-time..."},
        // Answer table.
        {"truncated answer table", AnswersTarget::Answers,
         "<A><Columns><C Name=\"AId\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"0\">1</V>", "*"},
        {"column without Name", AnswersTarget::Answers, "<A><Columns><C Idx=\"0\"/></Columns></A>",
         "C: required Name is missing"},
        {"column without Idx", AnswersTarget::Answers, "<A><Columns><C Name=\"AId\"/></Columns></A>",
         "C: required Idx is missing"},
        {"axis column without T", AnswersTarget::Answers,
         "<A><Columns><C Name=\"Nom\" Idx=\"1\" Ombrel=\"1\" U=\"2\"/></Columns></A>", "C: required T is missing"},
        {"column Idx not a number", AnswersTarget::Answers, "<A><Columns><C Name=\"AId\" Idx=\"x\"/></Columns></A>",
         "C: Idx \"x\" is not a valid integer value"},
        {"column Idx beyond an integer", AnswersTarget::Answers,
         "<A><Columns><C Name=\"AId\" Idx=\"4294967296\"/></Columns></A>",
         "C: Idx \"4294967296\" is not a valid integer value"},
        {"axis flags not a number", AnswersTarget::Answers,
         "<A><Columns><C Name=\"Nom\" Idx=\"1\" Ombrel=\"1\" U=\"key\" T=\"t\"/></Columns></A>",
         "C: U \"key\" is not a valid integer value"},
        {"repeated Idx", AnswersTarget::Answers,
         "<A><Columns><C Name=\"AId\" Idx=\"0\"/><C Name=\"QId\" Idx=\"0\"/></Columns></A>",
         "C: Idx 0 of column \"QId\" is repeated"},
        {"repeated large Idx", AnswersTarget::Answers,
         "<A><Columns><C Name=\"AId\" Idx=\"70000\"/><C Name=\"Nom\" Idx=\"70000\" Ombrel=\"1\" T=\"t\"/></Columns></A>",
         "C: Idx 70000 of column \"Nom\" is repeated"},
        {"cell without Idx", AnswersTarget::Answers, "<A><Columns><C Name=\"QId\" Idx=\"0\"/></Columns><Lines><L><V>5</V></L></Lines></A>",
         "V: required Idx is missing"},
        {"cell Idx not a number", AnswersTarget::Answers,
         "<A><Columns><C Name=\"QId\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"zero\">5</V></L></Lines></A>",
         "V: Idx \"zero\" is not a valid integer value"},
        {"QId not a number", AnswersTarget::Answers,
         "<A><Columns><C Name=\"QId\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"0\">5</V></L><L><V Idx=\"0\">q5</V></L></Lines></A>",
         "V: QId \"q5\" is not a valid integer value"},
        {"QId empty", AnswersTarget::Answers,
         "<A><Columns><C Name=\"QId\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"0\"/></L></Lines></A>",
         "V: QId is empty"},
        {"send time not a time", AnswersTarget::Answers,
         "<A><Columns><C Name=\"DateEnvoi\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"0\">yesterday</V></L></Lines></A>",
         "V: DateEnvoi \"yesterday\" is not a date-time..."},
        {"refusal status not a number", AnswersTarget::Answers,
         "<A><Columns><C Name=\"RefusStatus\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"0\">no</V></L></Lines></A>",
         "V: RefusStatus \"no\" is not a valid integer value"},
        // Entities.
        {"truncated entities", AnswersTarget::Entities, "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><Axes>", "*"},
        {"entity without ValidationStatus", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es>" GOOD_ENTITY "<E><Axes/><List/></E></Es></R>",
         "E: required ValidationStatus is missing"},
        {"HasAnswers not a number", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es><E HasAnswers=\"yes\" ValidationStatus=\"0\"><Axes/><List/></E></Es></R>",
         "E: HasAnswers \"yes\" is not a valid integer value"},
        {"entity without Axes", AnswersTarget::Entities, "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><List/></E></Es></R>",
         "Internal error: node Axes not found"},
        {"entity without List", AnswersTarget::Entities, "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><Axes/></E></Es></R>",
         "Internal error: node List not found"},
        {"an AId the table lacks", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es>" GOOD_ENTITY "<E ValidationStatus=\"0\"><Axes/><List><AId>999</AId></List></E></Es></R>",
         "AId: AId 999 is not in the answer table"},
        {"a QId the table lacks", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><Axes/><List><Q>77</Q></List></E></Es></R>",
         "Q: QId 77 is not in the answer table"},
        {"a QId that only an answered line has", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><Axes/><List><Q>1</Q></List></E></Es></R>",
         "Q: QId 1 is not in the answer table"},
        {"reference not a number", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><Axes/><List><AId>seven</AId></List></E></Es></R>",
         "AId: AId \"seven\" is not a valid integer value"},
        {"empty reference", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es><E ValidationStatus=\"0\"><Axes/><List><AId/></List></E></Es></R>",
         "AId: required AId is missing"},
        {"repeated AId in the table", AnswersTarget::Entities,
         "<R><A><Columns><C Name=\"AId\" Idx=\"0\"/></Columns><Lines><L><V Idx=\"0\">7</V></L><L><V Idx=\"0\">7</V></L>"
         "</Lines></A><Es/></R>",
         "Answers: AId 7 is repeated"},
        {"more axis values than axis columns", AnswersTarget::Entities,
         "<R>" GOOD_TABLE "<Es>" GOOD_ENTITY "<E ValidationStatus=\"0\"><Axes><V/><V/></Axes><List/></E></Es></R>",
         "Réponse du serveur invalide : une entité a 2 valeurs d'axe pour 1 colonnes d'axe."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // New lists for each row, so that damage done by one row cannot hide or cause a failure in
        // the next.
        AnswersUnderTest t;
        const QString before = t.State();
        // The last row expects accented French text, so the bytes are decoded as UTF-8; read as
        // Latin-1, each "é" would become two characters.
        const QString expected = QString::fromUtf8(r.error);
        try {
            // Parsing stands inside the try because the truncated rows are meant to fail here,
            // before Read is called. The variable doc keeps the document alive while Read works on
            // its nodes.
            const THxXmlDocumentPtr doc = LoadXmlDocument(r.xml);
            t.Read(r.target, doc->DocumentElement());
            // Reached only when nothing was thrown. The failure does not end the test, so the
            // state is still compared and the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const EXmlException& e) {
            // A parser error is accepted only in a row marked "*"; its wording is left open, but
            // it may not be empty. Handlers are tried in order, so the one for Exception stands
            // last: placed first, it would take the classes derived from it too.
            EXPECT_EQ(expected, QStringLiteral("*")) << qPrintable(e.Message());
            EXPECT_FALSE(e.Message().isEmpty());
        } catch (const EAssertionFailed& e) {
            // No row expects "assertion" at present, so an assertion failure fails whichever row
            // raises it. The "Internal error: node ..." rows must therefore arrive as an ordinary
            // Exception, in the handler below.
            EXPECT_EQ(expected, QStringLiteral("assertion")) << qPrintable(e.Message());
        } catch (const Exception& e) {
            // Dropping the three dots leaves the start to match: "Campaign: DateExecution "soon"
            // is not a date-time" passes whatever follows it. Messages without the dots must match
            // in full.
            if (expected.endsWith(QLatin1String("...")))
                EXPECT_TRUE(e.Message().startsWith(expected.chopped(3))) << qPrintable(e.Message());
            else
                EXPECT_EQ(e.Message(), expected);
        }
        // Checked for every row, whether it threw or not. For rows the parser refuses, Read never
        // ran, so the check has weight only where a loader was reached.
        EXPECT_EQ(t.State(), before);
    }
}

} // namespace
