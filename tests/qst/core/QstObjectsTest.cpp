/*
 * Checks the objects a questionnaire holds: how ids are given out, how an object list finds its
 * members, and how the properties and the server stamp are read from XML. Most tests load a small
 * XML text through WithElement and compare the fields or the exact error message. The scaling
 * tests also depend on the screen resolution in TScreenMetrics, which is shared by the whole
 * process. They set it to 144 and must put 96 back before they end.
 */
#include "QstTestSupport.h"

#include "common/system/ScreenPixelsPerInch.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/document/QstWorkbook.h"

#include <climits>

namespace {

// Google Test builds a new fixture for each test, so every test starts with its own answer-mode
// questionnaire and ids that nobody else has used.
class QstObjects : public QstLanguageTest {
protected:
    TQuestionnaire q{TQuestionnaire::Answer};
};

TEST_F(QstObjects, IdsStartAt257AndObjectsNeedADocument)
{
    // The properties and the stamp took 257 and 258.
    EXPECT_EQ(q.Properties().Id(), 257);
    EXPECT_EQ(q.ServerInfo().Id(), 258);
    // The next free id goes to the first object created after the questionnaire's own two, so 259
    // also shows that its constructor used up no others.
    std::unique_ptr<TTestComponent> c(NewComponent(q, QStringLiteral("c")));
    EXPECT_EQ(c->Id(), 259);
    try {
        TTestComponent orphan(nullptr);
        FAIL() << "an object without questionnaire was made";
    } catch (const Exception& e) {
        // The message names the base class, not TTestComponent, because the owner is checked in
        // the base constructor.
        EXPECT_EQ(e.Message(), "TQstComponentDefinition.Create: AOwner=nil");
    }
    try {
        TQuestionnaireProperties orphan(nullptr);
        FAIL() << "properties without questionnaire were made";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TQuestionnaireProperties.Create: AOwner=nil");
    }
}

TEST_F(QstObjects, ListIndexAndBounds)
{
    TQstObjectList<TQstComponentDefinition> list(true, true);
    // A null is refused with -1 and takes no position: the next Add still returns 0.
    EXPECT_EQ(list.Add(nullptr), -1);
    TTestComponent* a = NewComponent(q, QStringLiteral("a"));
    TTestComponent* b = NewComponent(q, QStringLiteral("b"));
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(list.FindById(b->Id()), b);
    // SetId does not tell the list, whose index still holds the old id. The object can be found
    // under 1000 only after RebuildIndex.
    a->SetId(1000);
    EXPECT_EQ(list.FindById(1000), nullptr);
    list.RebuildIndex();
    EXPECT_EQ(list.FindById(1000), a);
    try {
        // The list holds two objects at 0 and 1, so 2 is the first index out of bounds.
        list.GetItem(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TQstObjectList<TQstComponentDefinition>: GetItem index out of bounds");
    }
    list.Remove(a);
    EXPECT_EQ(list.Count(), 1);
    // Remove must clear the index entry too, or a lookup would still return an object that has
    // left the list.
    EXPECT_EQ(list.FindById(1000), nullptr);
}

TEST_F(QstObjects, FormatVersionsAndTheirMessages)
{
    struct Case {
        const char* xml;
        int version;     // 0: refused
        bool newer;
    };
    // Versions 1 to 7 are read and a missing attribute counts as 1. 8 is refused as newer, 0 and
    // -3 as obsolete.
    const Case cases[] = {
        {"<props/>", 1, false},
        {"<props version=\"7\"/>", 7, false},
        {"<props version=\"1\"/>", 1, false},
        {"<props version=\"8\"/>", 0, true},
        {"<props version=\"0\"/>", 0, false},
        {"<props version=\"-3\"/>", 0, false},
    };
    InBoth([&](int language) {
        const bool fr = language == lgFrench;
        for (const Case& c : cases) {
            WithElement(c.xml, [&](TSAXElement& e) {
                TQuestionnaireProperties& p = q.Properties();
                // Starting from 7 shows that a missing version is really set to 1 and not left as
                // it was.
                p.FormatVersion = 7;
                try {
                    p.LoadFromXml(&e);
                    EXPECT_EQ(p.FormatVersion, c.version) << c.xml;
                } catch (const EQstOpenError& error) {
                    // Only the refused rows carry 0, so an accepted version that throws fails
                    // here.
                    EXPECT_EQ(c.version, 0) << c.xml;
                    // The message depends on both the reason and the language: version 8 in French
                    // must give the "plus récente" sentence, version 0 in English the "obsolete"
                    // one.
                    const QString expected =
                        c.newer ? (fr ? QStringLiteral("Ce questionnaire a été réalisé avec une version de la Suite "
                                                       "Ombrel plus récente que la vôtre et ne peut donc être ouvert.")
                                      : QStringLiteral("This questionnaire has been done with a newer Suite Ombrel "
                                                       "version than yours, and therefore can not be opened."))
                                : (fr ? QStringLiteral("Ce questionnaire a été réalisé avec une version de la Suite "
                                                       "Ombrel obsolète et ne peut donc être ouvert.")
                                      : QStringLiteral("This questionnaire has been done with a version of the Suite "
                                                       "Ombrel obsolete and therefore can not be opened."));
                    EXPECT_EQ(error.Message(), expected) << c.xml;
                }
            });
        }
    });
}

TEST_F(QstObjects, PropertiesReadAndDefaults)
{
    TQuestionnaireProperties& p = q.Properties();
    EXPECT_TRUE(p.AllowExcelExport);
    EXPECT_TRUE(p.ExportToExcelErrorWarning);
    WithElement("<props version=\"5\" ppi=\"120\"><OldQstVersion>2.1</OldQstVersion>"
                "<model id=\"1F\" repo=\"R\"><name>Model</name></model></props>",
                [&](TSAXElement& e) { p.LoadFromXml(&e); });
    // Model ids are hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(p.ModelId, 31);
    EXPECT_EQ(p.ModelRepository, "R");
    EXPECT_EQ(p.ModelName, "Model");
    EXPECT_EQ(p.OldVersion, "2.1");
    EXPECT_EQ(p.Ppi, 120);
    // Read without the attributes, these two are off although a reset turns them on.
    EXPECT_FALSE(p.AllowExcelExport);
    EXPECT_FALSE(p.ExportToExcelErrorWarning);
    EXPECT_TRUE(p.AskSaveAfterSend);
    // A null element resets the properties to their defaults, with one exception: the format
    // version stays at the 5 read before.
    p.LoadFromXml(nullptr);
    EXPECT_TRUE(p.AllowExcelExport);
    EXPECT_EQ(p.ModelId, 0);
    EXPECT_EQ(p.FormatVersion, 5);
    // Sixteen F digits fill all 64 bits, which a signed id reads as -1. This is accepted, not
    // treated as overflow.
    WithElement("<props><model id=\"FFFFFFFFFFFFFFFF\"/></props>", [&](TSAXElement& e) { p.LoadFromXml(&e); });
    EXPECT_EQ(p.ModelId, -1);
    // The document's text comparison goes to its workbook.
    WithElement("<props StringComparerMode=\"2\"/>", [&](TSAXElement& e) { p.LoadFromXml(&e); });
    EXPECT_EQ(q.Workbook().TextComparisonMode(), 2);
    WithElement("<props StringComparerMode=\"9\"/>", [&](TSAXElement& e) { p.LoadFromXml(&e); });
    // An unknown mode falls back to 0 and does not keep the 2 set just before.
    EXPECT_EQ(q.Workbook().TextComparisonMode(), 0);
}

TEST_F(QstObjects, PropertyTextsThatDoNotParseAreClearErrors)
{
    struct Case {
        const char* xml;
        const char* says;
    };
    // The first id has 17 hexadecimal digits, one more than 64 bits can hold. A 0x prefix, an
    // empty id, a word and a number with a unit are refused as well, and the error names the
    // field.
    const Case cases[] = {
        {"<props><model id=\"123456789ABCDEF01\"/></props>", "model id"},
        {"<props><model id=\"0x1F\"/></props>", "model id"},
        {"<props><model id=\"\"/></props>", "model id"},
        {"<props version=\"seven\"/>", "version"},
        {"<props ppi=\"96dpi\"/>", "ppi"},
    };
    for (const Case& c : cases)
        WithElement(c.xml, [&](TSAXElement& e) {
            try {
                q.Properties().LoadFromXml(&e);
                ADD_FAILURE() << c.xml << " was read";
            } catch (const EQstOpenError&) {
                // A version refusal is caught separately because it would tell the user that the
                // document's version is wrong, when in fact a value cannot be read.
                ADD_FAILURE() << c.xml << " taken for a version refusal";
            } catch (const Exception& error) {
                EXPECT_TRUE(error.Message().contains(QLatin1String(c.says))) << error.Message().toStdString();
            }
        });
}

TEST_F(QstObjects, ScaleToScreen)
{
    TScreenMetrics::SetPixelsPerInch(144);
    TQuestionnaireProperties& p = q.Properties();
    p.Ppi = 0;
    EXPECT_EQ(p.ScaleToScreen(100), 100);   // no resolution: unchanged
    // The second argument replaces the document's resolution: 100 * 144 / 96 = 150.
    EXPECT_EQ(p.ScaleToScreen(100, 96), 150);
    p.Ppi = 96;
    EXPECT_EQ(p.ScaleToScreen(100), 150);
    // -3 * 1.5 is -4.5, which rounds to -5 and not to -4.
    EXPECT_EQ(p.ScaleToScreen(-3), -5);     // halves away from zero
    EXPECT_EQ(p.ScaleToScreen(100, 72), 200);
    // Large values neither wrap nor read as -1: they stay in range.
    EXPECT_EQ(p.ScaleToScreen(20000000), 30000000);
    EXPECT_EQ(p.ScaleToScreen(INT_MAX), INT_MAX);
    EXPECT_EQ(p.ScaleToScreen(INT_MIN), INT_MIN);
    // 1500000000 * 1.5 is 2250000000, above INT_MAX, so the result stops at the limit.
    EXPECT_EQ(p.ScaleToScreen(1500000000), INT_MAX);
    const TRect r = p.ScaleRectToScreen(TRect{10, 20, 30, 60}, true);
    EXPECT_EQ(r.Left, 15);
    EXPECT_EQ(r.Top, 30);
    // The width of 20 scales to 30 and the height of 40 to 60, added to the scaled corner at 15,
    // 30.
    EXPECT_EQ(r.Right, 15 + 30);
    EXPECT_EQ(r.Bottom, 30 + 60);
    const TRect c = p.ScaleRectToScreen(TRect{10, 20, 31, 60}, false);
    // 31 * 1.5 is 46.5, rounded up to 47.
    EXPECT_EQ(c.Right, 47);
    EXPECT_EQ(c.Bottom, 90);
    // The resolution outlives the test, so it is put back for the tests that follow. A failed
    // EXPECT does not return early, so this line is still reached.
    TScreenMetrics::SetPixelsPerInch(96);
}

TEST_F(QstObjects, NegativePpiCountsAsNotGiven)
{
    TScreenMetrics::SetPixelsPerInch(144);
    TQuestionnaireProperties& p = q.Properties();
    WithElement("<props ppi=\"-96\"/>", [&](TSAXElement& e) { p.LoadFromXml(&e); });
    // A negative resolution is stored as 0, and scaling then leaves values unchanged.
    EXPECT_EQ(p.Ppi, 0);
    EXPECT_EQ(p.ScaleToScreen(100), 100);
    p.Ppi = 96;
    EXPECT_EQ(p.ScaleToScreen(100, -96), 150);   // the document's
    TScreenMetrics::SetPixelsPerInch(96);
}

TEST_F(QstObjects, ServerStamp)
{
    THXServerSentQstInfo& s = q.ServerInfo();
    WithElement("<hxserverinfo csntId=\"1F\" qsntId=\"A\" RequiresValidationAddress=\"1\" PublicationFlags=\"5\" "
                "authMode=\"2\"><repo>r</repo><ConsoAddr>c</ConsoAddr><sentaddress>s</sentaddress>"
                "<DocumentName>d</DocumentName><URLPublication>u</URLPublication></hxserverinfo>",
                [&](TSAXElement& e) { s.LoadFromXml(e); });
    // Both ids are hexadecimal, so 1F gives 31 and A gives 10.
    EXPECT_EQ(s.CampaignId, 31);
    EXPECT_EQ(s.QuestionnaireId, 10);
    EXPECT_TRUE(s.RequiresValidationAddress);
    EXPECT_EQ(s.PublicationFlags, 5);
    EXPECT_EQ(s.AuthMode, 2);
    EXPECT_EQ(s.DocumentName, "d");
    // The instance name has no node in this XML. It is optional and reads as empty instead of
    // failing the stamp.
    EXPECT_EQ(s.InstanceName, "");
    // A required node or id missing fails the stamp.
    const struct {
        const char* Xml;
        const char* Message;
    } broken[] = {
        {"<hxserverinfo csntId=\"1\" qsntId=\"2\"><repo>r</repo><ConsoAddr>c</ConsoAddr><sentaddress>s</sentaddress>"
         "<URLPublication>u</URLPublication></hxserverinfo>",
         "Invalid qst: cannot find node DocumentName"},
        {"<hxserverinfo qsntId=\"2\"><repo>r</repo><ConsoAddr>c</ConsoAddr><sentaddress>s</sentaddress>"
         "<DocumentName>d</DocumentName><URLPublication>u</URLPublication></hxserverinfo>",
         "Invalid qst: cannot find attribute csntId"},
        {"<hxserverinfo csntId=\"1\"><repo>r</repo><ConsoAddr>c</ConsoAddr><sentaddress>s</sentaddress>"
         "<DocumentName>d</DocumentName><URLPublication>u</URLPublication></hxserverinfo>",
         "Invalid qst: cannot find attribute qsntId"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.Message);
        WithElement(b.Xml, [&](TSAXElement& e) {
            try {
                s.LoadFromXml(e);
                ADD_FAILURE();
            } catch (const Exception& error) {
                EXPECT_EQ(error.Message(), QString::fromLatin1(b.Message));
            }
        });
    }
    // Reset must remove what the successful load left, such as campaign 31 and repository "r".
    s.Reset();
    EXPECT_EQ(s.CampaignId, 0);
    EXPECT_EQ(s.Repository, "");
}

} // namespace
