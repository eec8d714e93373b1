/*
 * Checks a model through its ways in and out: XML in both directions, a list filtered by type, a
 * copy, and a data file on disk. Most tests start from one sample model, send it through one of
 * these ways and compare the result with SameAs, which leaves compartments out and looks at the
 * data only when both sides have some. Data is optional, and none at all differs from an empty
 * value. Loading decides for each field whether a missing element clears it or leaves it alone.
 */
#include "hxclient/objects/HxModel.h"

#include "ServerXmlTestSupport.h"

#include "common/base/HxException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Models = EnglishTexts;

// The result holds 256 bytes for each repeat, with zero, line ends and codes above 127 among them,
// so any step that treats the data as text would damage it.
QByteArray EveryByte(int repeat)
{
    QByteArray bytes;
    for (int r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    return bytes;
}

std::unique_ptr<THxModel> SampleModel()
{
    // The model has no data, so each test adds what it needs. The flags set here are true so that
    // a load which clears them can be seen.
    auto model = std::make_unique<THxModel>(31);
    model->Name = QStringLiteral("Satisfaction 2026");
    model->BlobName = QStringLiteral("satisfaction.qstx");
    model->Project = QStringLiteral("Clients");
    model->Type = hxmtCampaign;
    model->PollSendNext = true;
    model->UseAddrValidation = true;
    auto message = std::make_unique<THxMessage>(5);
    message->Name = QStringLiteral("Lancement");
    message->BodyText = QStringLiteral("Ligne 1\r\n\tLigne 2 [[PUBLISH_URL]]");
    model->Messages.Add(std::move(message));
    auto compartment = std::make_unique<THxCompartment>();
    compartment->MO = QStringLiteral("Q1");
    model->Compartments.Add(std::move(compartment));
    return model;
}

THxXmlNode ModelRoot(const THxXmlDocumentPtr& doc)
{
    // A document passed as a temporary lives to the end of the calling statement, which covers a
    // load made in that same statement.
    return doc->DocumentElement();
}

TEST_F(Models, NoTypeOrDataWrittenWhenUnset)
{
    // Neither type nor data is set, so neither may appear in the output.
    THxModel model(3);
    model.Name = QStringLiteral("m");
    const THxXmlDocumentPtr back = WrittenAndReadBack(*model.SaveToXml());
    const THxXmlNode root = ModelRoot(back);
    EXPECT_EQ(root.Name(), QStringLiteral("Model"));
    QStringList names;
    for (const THxXmlNode& c : root.ChildElements())
        names << c.Name();
    // The comparison covers the order of the elements as well as their names. Messages is there
    // although the model has none.
    EXPECT_EQ(names, QStringList({"Name", "BlobName", "Project", "PollSendFirst", "PollSendNext",
                                  "PollSendRefusCampClosed", "PollSendRefusQstClosed", "UseAddrValidation",
                                  "Messages"}));

    model.Type = hxmtRestitution;
    // An empty array still counts as data: the optional now has a value, so a Data element is
    // written even though nothing is in it.
    model.Data = QByteArray();
    const THxXmlDocumentPtr typedBack = WrittenAndReadBack(*model.SaveToXml());
    const THxXmlNode typed = ModelRoot(typedBack);
    EXPECT_EQ(ChildText(typed, u"Type"), QStringLiteral("1"));
    EXPECT_FALSE(typed.FindChild(u"Data").IsNull());
}

TEST_F(Models, DataRoundTripsThroughBase64InCData)
{
    const auto model = SampleModel();
    // That makes 3 * 256 + 1 = 769 bytes. Base64 works in groups of three, so one byte is left
    // over and the text has to end with padding.
    model->Data = EveryByte(3) + QByteArray(1, '\x7f'); // not a multiple of 3: padded
    QString text;
    const THxXmlDocumentPtr back = WrittenAndReadBack(*model->SaveToXml(), &text);
    EXPECT_TRUE(text.contains(QStringLiteral("<![CDATA[")));
    const QString base64 = NodeText(ModelRoot(back).FindChild(u"Data"));
    // The encoded text is one single line, without the line breaks some encoders insert.
    EXPECT_FALSE(base64.contains(QLatin1Char('\n')));
    EXPECT_TRUE(base64.endsWith(QLatin1Char('=')));

    // The second argument of the load decides whether the data is read: true here, false for the
    // model below, which stays without data although the document has it.
    THxModel read(model->Id);
    read.LoadFromXml(ModelRoot(back), true);
    ASSERT_TRUE(read.Data.has_value());
    EXPECT_EQ(*read.Data, *model->Data);
    EXPECT_TRUE(read.SameAs(*model));
    EXPECT_EQ(read.Messages.GetItem(0)->BodyText, model->Messages.GetItem(0)->BodyText);

    THxModel withoutData(model->Id);
    withoutData.LoadFromXml(ModelRoot(back), false);
    EXPECT_FALSE(withoutData.Data.has_value());
    EXPECT_TRUE(withoutData.SameAs(*model)); // data counts only when both hold some
    withoutData.Data = QByteArray("other");
    EXPECT_FALSE(withoutData.SameAs(*model));
}

TEST_F(Models, LoadClearsWhatItReadsKeepsWhatIsMissingAndIgnoresAnEmptyElement)
{
    const auto model = SampleModel();
    model->Data = QByteArray("abc");
    model->CreateLogin = QStringLiteral("creator");
    model->CreateTimeStamp = 45000.5;

    // An element with nothing but a blank is taken as no answer at all, so even the data stays,
    // although the load asked for it.
    model->LoadFromXml(ModelRoot(LoadXmlDocument(QStringLiteral("<Model> </Model>"))), true);
    EXPECT_EQ(model->Name, QStringLiteral("Satisfaction 2026"));
    EXPECT_TRUE(model->Data.has_value());

    model->LoadFromXml(ModelRoot(LoadXmlDocument(QStringLiteral("<Model><Name>N</Name><UpdateLogin>u</UpdateLogin>"
                                                           "<PollSendFirst>2</PollSendFirst></Model>"))),
                       true);
    // What was missing is treated in two ways. The id, the type and the creation fields keep their
    // values, while the file name, the flags, the data, the messages and the compartments are
    // cleared.
    EXPECT_EQ(model->Id, 31);
    EXPECT_EQ(model->Name, QStringLiteral("N"));
    EXPECT_EQ(model->BlobName, QString());
    EXPECT_EQ(model->Type, hxmtCampaign);
    EXPECT_EQ(model->CreateLogin, QStringLiteral("creator"));
    EXPECT_EQ(model->CreateTimeStamp, 45000.5);
    EXPECT_EQ(model->UpdateLogin, QStringLiteral("u"));
    // The element holds 2, which reads as true. PollSendNext was true in the sample and turns
    // false because its element is missing.
    EXPECT_TRUE(model->PollSendFirst);
    EXPECT_FALSE(model->PollSendNext);
    EXPECT_FALSE(model->Data.has_value());
    EXPECT_EQ(model->Messages.Count(), 0);
    EXPECT_EQ(model->Compartments.Count(), 0);

    // Both compartments have the same MO and differ only in their table, which is what makes them
    // one.
    model->LoadFromXml(ModelRoot(LoadXmlDocument(QStringLiteral(
                           "<Model><Name>N</Name><Compartments><Compartment><MO>M</MO><TableName>T</TableName>"
                           "</Compartment><Compartment><MO>M</MO><TableName>U</TableName></Compartment>"
                           "</Compartments></Model>"))),
                       false);
    ASSERT_EQ(model->Compartments.Count(), 1); // one key, its two tables merged
    EXPECT_EQ(model->Compartments[0]->MO, QStringLiteral("M"));
    EXPECT_EQ(model->Compartments[0]->Tables.Count(), 2);
}

TEST_F(Models, AFullReplyReadsEveryPart)
{
    THxModel model;
    // The reply comes from a file of the test data, and the values expected below have to follow
    // any change made to it.
    model.LoadFromXml(hxtest::LoadData("model_full.xml")->DocumentElement(), true);
    EXPECT_EQ(model.Id, 77);
    EXPECT_EQ(model.BlobName, QStringLiteral("satisfaction.qstx"));
    EXPECT_TRUE(model.PollSendFirst && model.PollSendRefusCampClosed && model.UseAddrValidation);
    EXPECT_FALSE(model.PollSendNext || model.PollSendRefusQstClosed);
    EXPECT_NE(model.CreateTimeStamp, 0);
    // 0 stands for no time: this model was created but has no time of update.
    EXPECT_EQ(model.UpdateTimeStamp, 0);
    EXPECT_EQ(model.Data, QByteArray("QSTX"));
    ASSERT_EQ(model.Messages.Count(), 2);
    EXPECT_EQ(model.Messages[1]->AutoBCC, 3);
    // The two root tables merge into one compartment, renumbered in idx order.
    ASSERT_EQ(model.Compartments.Count(), 2);
    ASSERT_EQ(model.Compartments[0]->Tables.Count(), 2);
    EXPECT_EQ(model.Compartments[0]->Tables[0]->TableName, QStringLiteral("Sites"));
    EXPECT_EQ(model.Compartments[0]->Tables[0]->Index, 2);
    EXPECT_EQ(model.Compartments[1]->MO, QStringLiteral("Q1"));
}

TEST_F(Models, CompartmentsAreReadButNotWritten)
{
    const auto model = SampleModel();
    const THxXmlDocumentPtr back = WrittenAndReadBack(*model->SaveToXml());
    // Writing leaves the compartments out, so a model that is saved and read back has lost them.
    // Code that needs them must not count on the round trip.
    EXPECT_TRUE(ModelRoot(back).FindChild(u"Compartments").IsNull());
    THxModel read(model->Id);
    read.LoadFromXml(ModelRoot(back), false);
    EXPECT_TRUE(read.SameAs(*model)); // compartments do not count
    EXPECT_EQ(read.Compartments.Count(), 0);
}

TEST_F(Models, ListKeepsOnlyTheFilteredTypeAndTakesTheIdentifierFromMId)
{
    // The third item has the type 01, which is 1 as a number but not as text. Filter 1 keeps only
    // "r", so the type is compared as it is written.
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<List><Item><MId>10</MId><Name>q</Name><Type>0</Type></Item>"
        "<Item><MId>11</MId><Name>r</Name><Type>1</Type><Data>!!</Data></Item>"
        "<Item><MId>12</MId><Name>r2</Name><Type>01</Type></Item>"
        "<Item><Name>none</Name></Item></List>"));
    struct {
        std::int32_t Filter;
        QStringList Names;
    } const cases[] = {
        {-1, {"q", "r", "r2", "none"}},
        {1, {"r"}},
        {0, {"q"}},
        {2, {}},
    };
    for (const auto& c : cases) {
        THxModelList list;
        list.LoadFromXml(ModelRoot(doc), c.Filter);
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.GetItem(i)->Name;
        EXPECT_EQ(names, c.Names) << c.Filter;
        if (c.Filter == 1) {
            EXPECT_EQ(list.GetItem(0)->Id, 11);
            // A list entry does not take its data over, and here the text is not even valid
            // Base64. It must not stop the list.
            EXPECT_FALSE(list.GetItem(0)->Data.has_value());
        }
    }
}

TEST_F(Models, CloneIsDeep)
{
    const auto model = SampleModel();
    model->Data = QByteArray("xyz");
    const auto clone = model->Clone();
    EXPECT_TRUE(clone->SameAs(*model));
    // Different addresses show that messages and compartments were copied and are not shared, so
    // an edit in the clone cannot reach the original.
    EXPECT_NE(clone->Messages.GetItem(0), model->Messages.GetItem(0));
    ASSERT_EQ(clone->Compartments.Count(), 1);
    EXPECT_NE(clone->Compartments[0], model->Compartments[0]);
    EXPECT_EQ(clone->Compartments[0]->MO, QStringLiteral("Q1"));
    clone->Messages.GetItem(0)->BCC = QStringLiteral("b@example.org");
    EXPECT_FALSE(clone->SameAs(*model));
}

TEST_F(Models, DataFilesRoundTripAndFailuresKeepTheData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.qstx"));
    THxModel model;
    // Saving a model without data is a mistake of the caller and raises the assertion error, not
    // an ordinary file error.
    EXPECT_THROW(model.SaveDataToFile(path), EAssertionFailed);

    model.Data = EveryByte(2);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the 2 * 256 = 512 bytes that replace it. If it were not cut, the
    // rest of it would be read back as part of the data.
    old.write(QByteArray(5000, 'o'));
    old.close();
    model.SaveDataToFile(path);
    THxModel read;
    read.LoadDataFromFile(path);
    EXPECT_EQ(read.Data, model.Data);
    // The model file is alone in the folder, so saving left no helper file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"model.qstx"}));

    try {
        read.LoadDataFromFile(dir.filePath(QStringLiteral("missing.qstx")));
        // Reached only if the load did not throw, which would otherwise pass in silence.
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The error has to name the file, so that a user can tell which one was not found.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing.qstx"))) << e.what();
    }
    // A failed load leaves the data from the earlier one in place, so the data may be replaced
    // only after the reading has succeeded.
    EXPECT_EQ(read.Data, model.Data);
    EXPECT_THROW(read.LoadDataFromFile(dir.path()), Exception); // a folder is not a model file
    EXPECT_EQ(read.Data, model.Data);
    EXPECT_THROW(model.SaveDataToFile(dir.filePath(QStringLiteral("no/such/folder.qstx"))), Exception);
}

} // namespace
