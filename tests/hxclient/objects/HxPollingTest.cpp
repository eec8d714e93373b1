/*
 * Reads polling runs and session history entries from XML, some from data files and some from
 * inline text, and compares them field by field. Loading a list replaces what it held, and loading
 * a single session entry resets the fields that the XML does not send. The client program is
 * derived from a numeric code, with "?" for whatever is not recognised.
 */
#include "hxclient/objects/HxPolling.h"

#include "common/text/XmlDateTime.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

// Expected times go through the conversion function instead of being written as numbers, so they
// do not depend on how it treats the UTC marker.
TDateTime Local(const char* text)
{
    return XMLDateTimeToDateTime(QString::fromLatin1(text));
}

TEST(Polling, ListReadsEveryRunInOrder)
{
    THxPollingList list;
    list.LoadFromXml(LoadData("pollings.xml")->DocumentElement());
    // An ASSERT, because the GetItem calls below need both entries to exist.
    ASSERT_EQ(list.Count(), 2);
    const THxPolling* first = list.GetItem(0);
    // Larger than 2^32, so the Id has to be read and kept in 64 bits.
    EXPECT_EQ(first->Id, 9000000000LL);
    EXPECT_EQ(first->StartTimeStamp, Local("2026-03-01T10:00:00Z"));
    EXPECT_EQ(first->EndTimeStamp, Local("2026-03-01T10:05:30Z"));
    EXPECT_EQ(first->Status, hxpsWarnings);
    EXPECT_EQ(list.GetItem(1)->Id, 2);
    EXPECT_EQ(list.GetItem(1)->StartTimeStamp, Local("2026-03-02T07:00:00Z"));
    EXPECT_EQ(list.GetItem(1)->Status, hxpsInProgress);

    // An element without children empties the list.
    list.LoadFromXml(Parse("<Pollings/>")->DocumentElement());
    EXPECT_EQ(list.Count(), 0);
    // White space between the tags must not be taken for an entry.
    list.LoadFromXml(Parse("<Pollings>  </Pollings>")->DocumentElement());
    EXPECT_EQ(list.Count(), 0);
}

TEST(Polling, EveryStatusOfTheRangeReads)
{
    // Counts from the first to the last status, which relies on the enumerators having consecutive
    // values. A status added after hxpsInProgress needs a new upper bound here.
    for (int status = hxpsOK; status <= hxpsInProgress; ++status) {
        THxPolling run;
        run.LoadFromXml(LoadXmlDocument(QStringLiteral("<P><Id>1</Id><StartTimeStamp>2026-01-01T00:00:00Z"
                                                       "</StartTimeStamp><EndTimeStamp>2026-01-01T00:00:00Z"
                                                       "</EndTimeStamp><Status>%1</Status></P>")
                                            .arg(status))
                            ->DocumentElement());
        EXPECT_EQ(run.Status, status);
    }
}

TEST(SessionHistory, ReadsEveryValueAndKeepsOutAtZeroWhenNotSent)
{
    THxSessionHistoList list;
    list.LoadFromXml(LoadData("sessions.xml")->DocumentElement());
    ASSERT_EQ(list.Count(), 2);
    const THxSessionHisto* a = list.GetItem(0);
    EXPECT_EQ(a->Id, "s-1");
    EXPECT_EQ(a->Login, "alice");
    EXPECT_EQ(a->Privilege, 1);
    EXPECT_EQ(a->On, Local("2026-03-01T09:00:00Z"));
    EXPECT_EQ(a->Out, Local("2026-03-01T17:30:00Z"));
    EXPECT_EQ(a->IP, "10.0.0.5");
    EXPECT_EQ(a->HName, "desk-5");
    EXPECT_TRUE(a->ALO);
    EXPECT_EQ(a->ClientKind, "HXClient");
    const THxSessionHisto* b = list.GetItem(1);
    EXPECT_EQ(b->On, Local("2026-03-02T09:00:00Z"));
    EXPECT_EQ(b->Out, 0.0); // still open
    EXPECT_EQ(b->Privilege, 0);
    EXPECT_FALSE(b->ALO);
    EXPECT_EQ(b->IP, "");
    EXPECT_EQ(b->ClientKind, "HXBatch");

    THxSessionHisto empty;
    // Old values are planted so that the read has to clear them: an entry used twice must not keep
    // the Id or the logout time of the earlier session.
    empty.Id = "stale";
    empty.Out = 5;
    empty.LoadFromXml(Parse("<Session/>")->DocumentElement());
    EXPECT_EQ(empty.Id, "");
    EXPECT_EQ(empty.On, 0.0);
    EXPECT_EQ(empty.Out, 0.0);
    EXPECT_EQ(empty.ClientKind, "?");

    list.LoadFromXml(Parse("<Sessions/>")->DocumentElement());
    EXPECT_EQ(list.Count(), 0);
}

TEST(SessionHistory, ClientCodeGivesTheProgramOrAQuestionMark)
{
    // Codes 100 to 104 are the known programs, and 99 and 105 test both edges of that range. A
    // missing, empty, negative, non-numeric or overflowing code gives "?" and raises no error.
    struct Row {
        const char* child; // the ClientCode element, or none
        const char* kind;
    } const rows[] = {
        {"<ClientCode>100</ClientCode>", "HXClient"},
        {"<ClientCode>101</ClientCode>", "HXWeb"},
        {"<ClientCode>102</ClientCode>", "HXAdmin"},
        {"<ClientCode>103</ClientCode>", "HXMobile"},
        {"<ClientCode>104</ClientCode>", "HXBatch"},
        {"<ClientCode>99</ClientCode>", "?"},
        {"<ClientCode>105</ClientCode>", "?"},
        {"", "?"},
        {"<ClientCode/>", "?"},
        {"<ClientCode>-100</ClientCode>", "?"},
        {"<ClientCode>web</ClientCode>", "?"},
        {"<ClientCode>4294967396</ClientCode>", "?"}, // 100 above 2^32: no wrap-around
        {"<ClientCode>99999999999999999999</ClientCode>", "?"},
    };
    for (const Row& r : rows) {
        THxSessionHisto entry;
        entry.LoadFromXml(LoadXmlDocument(QStringLiteral("<S><Login>x</Login>%1</S>").arg(QLatin1String(r.child)))
                              ->DocumentElement());
        EXPECT_EQ(entry.ClientKind, r.kind) << r.child;
        // The Login is sent along with each code to show that an unusable code does not stop the
        // rest of the entry from being read.
        EXPECT_EQ(entry.Login, "x");
    }
}

} // namespace
