// The integration action (type 1): its configuration (export parameters,
// attachment folder, compartments, statement-date source), its prepare
// reply (the statement dates offered) and its execute parameters.

#include "ConfigTestSupport.h"

#include "hxclient/actions/HxActionIntCamp.h"

using namespace configtest;
using HxActions::THxExportParams;

namespace {

// Callers that pass no list read with a null `warnings`. The parameters are returned by value and
// outlive the parsed document, which is gone when the function returns.
THxExportParams ReadExportParams(const char* xml, QStringList* warnings = nullptr)
{
    const THxXmlDocumentPtr doc = LoadXmlDocument(QString::fromUtf8(xml));
    THxExportParams params;
    params.LoadFromXml(doc->DocumentElement(), warnings);
    return params;
}

// SaveToXml fills an element supplied by the caller, so the helper creates the root and gives it
// the name.
QString WrittenExportParams(const THxExportParams& params)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    params.SaveToXml(doc->CreateDocumentElement(u"ExportParams"));
    return SaveXmlDocument(*doc);
}

// Joins the dates in list order, so one string comparison checks both content and sorting. An
// empty list gives an empty string.
QString Dates(const TDateTimeList& list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.append(FormatDateTime(QStringLiteral("yyyy-MM-dd"), list.Get(i)));
    return texts.join(QLatin1Char(' '));
}

} // namespace

TEST(IntegrationConfig, WritesItsChildrenInOrder)
{
    THxActionIntCamp action(3);
    action.CommandTimeout = 1200;
    action.SetMetadata(nullptr);
    THxActionIntCampConfig& config = action.IntConfig();
    config.ExportParams.Mode = 0;
    config.ExportParams.ValidationStatus = 2;
    config.ExportParams.UseValidationAxes = false;
    config.ExportParams.ExportQstSentWithoutAnswer = true;
    // The empty name in the middle is dropped on writing: the expected document has two "Axis"
    // elements, not three.
    config.ExportParams.Axes = QStringList{QStringLiteral("Region"), QString(), QStringLiteral("Site")};
    // Column 13 is named before column 3 on purpose; the document lists them by number.
    config.ExportParams.SetSysColumnName(13, QStringLiteral("IntegratedAt"));
    config.ExportParams.SetSysColumnName(3, QStringLiteral("ReceivedAt"));
    config.PjParams.RootPath = QStringLiteral("/srv/pj");
    config.PjParams.AddActionNameToPath = true;
    config.DateArreteSource.Table = QStringLiteral("Clients");
    config.DateArreteSource.Column = QStringLiteral("Stamp");

    // Only the custom axes produce "Axes", and they need UseValidationAxes off. An empty set of
    // compartments is still written, as "Compartments" without children.
    EXPECT_EQ(WrittenActionElement(action),
              Expected("<Action CommandTimeout=\"1200\"><ExportParams><Mode>0</Mode><ValidationStatus>2</ValidationStatus>"
                       "<UseValidationAxes>0</UseValidationAxes>"
                       "<ExportQstSentWithoutAnswer>1</ExportQstSentWithoutAnswer>"
                       "<Axes><Axis>Region</Axis><Axis>Site</Axis></Axes>"
                       "<OmbrelColumns><OmbrelColumn Type=\"3\">ReceivedAt</OmbrelColumn>"
                       "<OmbrelColumn Type=\"13\">IntegratedAt</OmbrelColumn></OmbrelColumns></ExportParams>"
                       "<PjParams><RootPath>/srv/pj</RootPath><PurgePath>0</PurgePath>"
                       "<AddDateArreteToPath>0</AddDateArreteToPath><AddActionNameToPath>1</AddActionNameToPath>"
                       "</PjParams><Compartments/><DateArrete Table=\"Clients\" Column=\"Stamp\"/></Action>"));

    // Validation axes: no "Axes"; no column named: an empty "OmbrelColumns".
    config.ExportParams = THxExportParams();
    // An empty source leaves the "DateArrete" element out altogether, as the second document
    // shows. PjParams is not touched between the two writes and must come out the same.
    config.DateArreteSource.Clear();
    // A new THxExportParams has UseValidationAxes on and its other values at zero, so the axes set
    // earlier are gone.
    EXPECT_EQ(WrittenActionElement(action),
              Expected("<Action CommandTimeout=\"1200\"><ExportParams><Mode>0</Mode><ValidationStatus>0</ValidationStatus>"
                       "<UseValidationAxes>1</UseValidationAxes>"
                       "<ExportQstSentWithoutAnswer>0</ExportQstSentWithoutAnswer><OmbrelColumns/></ExportParams>"
                       "<PjParams><RootPath>/srv/pj</RootPath><PurgePath>0</PurgePath>"
                       "<AddDateArreteToPath>0</AddDateArreteToPath><AddActionNameToPath>1</AddActionNameToPath>"
                       "</PjParams><Compartments/></Action>"));
}

TEST(IntegrationConfig, ReadsBackWhatItWrites)
{
    THxActionIntCamp action(4);
    action.SetMetadata(nullptr);
    THxActionIntCampConfig& config = action.IntConfig();
    config.ExportParams.Mode = 1;
    // Set to false because mode 1 reads this flag as false whatever is written; true would not
    // survive the round trip.
    config.ExportParams.UseValidationAxes = false;
    config.ExportParams.ValidationStatus = 1;
    config.ExportParams.Axes = QStringList{QStringLiteral("A")};
    // Column numbers start at 1. Each gets a different name, so two swapped columns would break
    // the comparison below.
    for (int n = 1; n <= THxExportParams::kSysColumnCount; ++n)
        config.ExportParams.SetSysColumnName(n, QStringLiteral("col%1").arg(n));
    config.PjParams.RootPath = QStringLiteral("/x");
    config.PjParams.PurgePath = true;
    config.PjParams.AddDateArreteToPath = true;
    config.DateArreteSource.Table = QStringLiteral("Clients");
    config.DateArreteSource.Column = QStringLiteral("Stamp");
    // "Sites", "Orders" and the source Clients.Stamp are names the metadata fixture accepts. That
    // is why the read at the end can expect no warning.
    const THxXmlDocumentPtr compartments = LoadXmlDocument(QStringLiteral(
        "<Compartments><Compartment idx=\"1\"><MO>Sites</MO><TableName>Orders</TableName></Compartment></Compartments>"));
    config.GetCompartments()->LoadFromXml(compartments->DocumentElement());

    // The metadata goes to the copy alone; the original was built without any. Both must still
    // write the same text.
    const auto back = ReadBack(action, LoadMetadata());
    const THxActionIntCampConfig& read = back->IntConfig();
    EXPECT_TRUE(read.ExportParams == config.ExportParams);
    EXPECT_TRUE(read.PjParams == config.PjParams);
    EXPECT_EQ(read.DateArreteSource.Table, config.DateArreteSource.Table);
    EXPECT_EQ(read.DateArreteSource.Column, config.DateArreteSource.Column);
    ASSERT_EQ(read.GetCompartments()->Count(), 1);
    EXPECT_EQ((*read.GetCompartments())[0]->MO, QStringLiteral("Sites"));
    EXPECT_EQ(back->Warnings, QStringList());
    // The compartments are compared in detail only by count and MO, so equal text covers the rest
    // of them.
    EXPECT_EQ(WrittenActionElement(*back), WrittenActionElement(action));
}

TEST(ExportParams, ReadingRules)
{
    // Mode 1 takes every answer: the validation axes flag reads false and the
    // custom axes are read.
    THxExportParams all = ReadExportParams(
        "<ExportParams><Mode>1</Mode><UseValidationAxes>1</UseValidationAxes>"
        "<Axes><Axis>A</Axis><Axis/><Other>B</Other></Axes></ExportParams>");
    EXPECT_EQ(all.Mode, 1);
    EXPECT_FALSE(all.UseValidationAxes);
    // The blank axis is skipped, and the child named "Other" counts as an axis: the reader looks
    // at the text of each child, not at its name.
    EXPECT_EQ(all.Axes, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Validation axes in mode 0: the custom axes are not read.
    THxExportParams last = ReadExportParams(
        "<ExportParams><UseValidationAxes>1</UseValidationAxes><Axes><Axis>A</Axis></Axes>"
        "<ValidationStatus>258</ValidationStatus></ExportParams>");
    EXPECT_TRUE(last.UseValidationAxes);
    EXPECT_TRUE(last.Axes.isEmpty());
    // 258 is 256 + 2, so the low byte leaves 2.
    EXPECT_EQ(last.ValidationStatus, 2); // kept as a byte

    // Absent children: flags false, an empty element reads as empty.
    THxExportParams empty = ReadExportParams("<ExportParams/>");
    EXPECT_FALSE(empty.UseValidationAxes);
    EXPECT_FALSE(empty.ExportQstSentWithoutAnswer);
    EXPECT_EQ(empty.Mode, 0);
    // A new object starts with the flag on, yet reading an element without the child turned it off
    // above. Reading therefore sets the flag even when nothing is given for it.
    EXPECT_TRUE(THxExportParams().UseValidationAxes);

    // Columns 3 and 13 write two elements, 3 first, whatever the order set.
    THxExportParams columns;
    columns.SetSysColumnName(13, QStringLiteral("M"));
    columns.SetSysColumnName(3, QStringLiteral("R"));
    const QString written = WrittenExportParams(columns);
    // The space after the name keeps the enclosing "OmbrelColumns" tag out of the count.
    EXPECT_EQ(written.count(QStringLiteral("<OmbrelColumn ")), 2);
    // The quotes are part of the searched text, so looking for type 3 cannot stop at type 13.
    EXPECT_LT(written.indexOf(QStringLiteral("Type=\"3\"")), written.indexOf(QStringLiteral("Type=\"13\"")));
    // 0 and 16 are the nearest numbers outside the range. The setter and the getter raise instead
    // of ignoring them, unlike reading from XML, which skips such a column with a warning.
    EXPECT_THROW(columns.SetSysColumnName(0, QStringLiteral("x")), EArgumentOutOfRangeException);
    EXPECT_THROW(columns.GetSysColumnName(16), EArgumentOutOfRangeException);
}

class ExportColumns : public InLanguage {};

TEST_F(ExportColumns, ATypeOutsideTheSystemColumnsIsSkippedWithAWarning)
{
    // The one good column, 15, comes last, so finding it shows that reading goes on after the four
    // bad ones. A missing Type is reported as an empty one.
    const char* xml = "<ExportParams><OmbrelColumns><OmbrelColumn Type=\"0\">Z</OmbrelColumn>"
                      "<OmbrelColumn Type=\"16\">S</OmbrelColumn><OmbrelColumn Type=\"x\">X</OmbrelColumn>"
                      "<OmbrelColumn>N</OmbrelColumn><OmbrelColumn Type=\"15\">C</OmbrelColumn>"
                      "</OmbrelColumns></ExportParams>";
    const struct {
        unsigned char Language;
        QStringList Warnings;
    } cases[] = {
        {lgFrench,
         {QStringLiteral("Colonne système de type \"0\" inconnue : ignorée."),
          QStringLiteral("Colonne système de type \"16\" inconnue : ignorée."),
          QStringLiteral("Colonne système de type \"x\" inconnue : ignorée."),
          QStringLiteral("Colonne système de type \"\" inconnue : ignorée.")}},
        {lgEnglish,
         {QStringLiteral("Unknown system column type \"0\": skipped."),
          QStringLiteral("Unknown system column type \"16\": skipped."),
          QStringLiteral("Unknown system column type \"x\": skipped."),
          QStringLiteral("Unknown system column type \"\": skipped.")}},
    };
    for (const auto& c : cases) {
        // The language has to be set before the read, because the warnings are stored as finished
        // text.
        Use(c.Language);
        QStringList warnings;
        const THxExportParams params = ReadExportParams(xml, &warnings);
        EXPECT_EQ(warnings, c.Warnings);
        EXPECT_EQ(params.GetSysColumnName(15), QStringLiteral("C"));
        // None of the skipped names may land in another column.
        for (int n = 1; n < 15; ++n)
            EXPECT_TRUE(params.GetSysColumnName(n).isEmpty()) << n;
    }

    // Through the action: the warnings join the action's.
    Use(lgEnglish);
    THxActionIntCamp action;
    ReadAction(action, "<Action><ExportParams><OmbrelColumns><OmbrelColumn Type=\"99\">Z</OmbrelColumn>"
                       "</OmbrelColumns></ExportParams></Action>");
    EXPECT_EQ(action.Warnings, QStringList{QStringLiteral("Unknown system column type \"99\": skipped.")});
}

TEST(PjParams, NoRootPathMeansNoFlag)
{
    const THxXmlDocumentPtr doc = LoadXmlDocument(QStringLiteral(
        "<PjParams><RootPath/><PurgePath>1</PurgePath><AddDateArreteToPath>1</AddDateArreteToPath>"
        "<AddActionNameToPath>1</AddActionNameToPath></PjParams>"));
    THxPjParams read;
    read.LoadFromXml(doc->DocumentElement());
    // Without a root path the three flags are ignored on reading, even though each is 1 in the
    // document, so the result equals a default object.
    EXPECT_TRUE(read == THxPjParams());

    // Writing follows a different rule: without a root path PurgePath is written as 0 although it
    // is set, while AddDateArreteToPath keeps its 1. Read back, that 1 would be dropped by the
    // rule checked above.
    THxPjParams rootless;
    rootless.PurgePath = true;
    rootless.AddDateArreteToPath = true;
    const THxXmlDocumentPtr out = NewXmlDocument();
    rootless.SaveToXml(out->CreateDocumentElement(u"PjParams"));
    EXPECT_EQ(SaveXmlDocument(*out),
              Expected("<PjParams><RootPath></RootPath><PurgePath>0</PurgePath><AddDateArreteToPath>1</AddDateArreteToPath>"
                       "<AddActionNameToPath>0</AddActionNameToPath></PjParams>"));

    // An action without "PjParams" has none of it.
    THxActionIntCamp action;
    ReadAction(action, "<Action/>");
    EXPECT_TRUE(action.IntConfig().PjParams == THxPjParams());
}

TEST(IntegrationPrepare, StatementDatesNewestFirst)
{
    // In the first row 31/12/2023 is not in the accepted form and the last item has no date; both
    // are left out without an error. The two remaining dates are sorted, 2024-01-15 before
    // 2023-05-31, and the proposed 2023-06-30 is not added to them. An absent or unreadable
    // proposed date, such as "soon", gives no date.
    const struct {
        const char* Reply;
        const char* Proposed;
        const char* Dates;
    } cases[] = {
        {"OK\t<root><DateArrete>2023-06-30</DateArrete><List><Item><DateArrete>2023-05-31</DateArrete></Item>"
         "<Item><DateArrete>2024-01-15</DateArrete></Item><Item><DateArrete>31/12/2023</DateArrete></Item>"
         "<Item/></List></root>",
         "2023-06-30", "2024-01-15 2023-05-31"},
        {"<root><List><Item><DateArrete>2022-02-02</DateArrete></Item></List></root>", "", "2022-02-02"},
        {"<root><DateArrete>soon</DateArrete></root>", "", ""},
        {"<root/>", "", ""},
    };
    for (const auto& c : cases) {
        THxActionIntCamp action;
        // Old values that each reply must replace: neither 2000-01-01 nor 1999-01-01 appears in
        // any expected result, even for an empty root.
        action.DateArrete = EncodeDate(2000, 1, 1);
        action.StatementDates.Add(EncodeDate(1999, 1, 1));
        action.LoadPrepareReply(QString::fromUtf8(c.Reply));
        // A DateArrete of 0 means that no date is proposed. It is shown as an empty text because
        // formatting 0 would print some day.
        EXPECT_EQ(action.DateArrete == 0 ? QString() : FormatDateTime(QStringLiteral("yyyy-MM-dd"), action.DateArrete),
                  QString::fromUtf8(c.Proposed))
            << c.Reply;
        EXPECT_EQ(Dates(action.StatementDates), QString::fromUtf8(c.Dates)) << c.Reply;
    }
}

TEST(IntegrationRun, ExecuteDocumentCarriesTheDateAndTheDiagnosticFlag)
{
    THxActionIntCamp action;
    action.DateArrete = EncodeDate(2024, 1, 15);
    action.DiagMode = true;
    action.Preview = true;
    THxParameters prepare;
    action.AddPrepareParams(prepare);
    // Unlike the follow-up and closing actions, this one sends no parameter to prepare, not even
    // its date.
    EXPECT_EQ(prepare.Count(), 0);
    THxParameters params;
    action.AddExecuteParams(params);
    // DiagMode is sent here, whereas the SQL action leaves it out of its document.
    EXPECT_EQ(OnlyXmlParameter(params),
              Expected("<root><DateArrete>2024-01-15T00:00:00</DateArrete><DiagMode>1</DiagMode></root>"));
    // Preview applies to one run: building the execute parameters resets it, and it does not
    // appear in the document.
    EXPECT_FALSE(action.Preview);
    // No message is needed.
    EXPECT_EQ(action.Message, nullptr);
}

TEST(IntegrationConfig, WithoutMetadataNothingIsChecked)
{
    THxActionIntCamp action;
    // With metadata, "Gone" would bring a warning and an unknown source table would be cleared.
    // Here there is nothing to compare with, so both are kept silently.
    ReadAction(action, "<Action><Compartments><Compartment idx=\"1\"><MO>Gone</MO><TableName>Nowhere</TableName>"
                       "</Compartment></Compartments><DateArrete Table=\"T\" Column=\"C\"/></Action>");
    EXPECT_EQ(action.Warnings, QStringList());
    EXPECT_EQ(action.IntConfig().GetCompartments()->Count(), 1);
    EXPECT_EQ(action.IntConfig().DateArreteSource.Table, QStringLiteral("T"));
}

class IntegrationWarnings : public InLanguage {};

TEST_F(IntegrationWarnings, AgainstTheMetadataInBothLanguages)
{
    // The first compartment is known to the metadata and must stay silent; the second names an
    // unknown MO, and the source names an unknown table.
    const char* xml = "<Action><Compartments>"
                      "<Compartment idx=\"1\"><MO>Sites</MO><TableName>Orders</TableName></Compartment>"
                      "<Compartment idx=\"2\"><MO>Gone</MO><TableName>Clients</TableName></Compartment>"
                      "</Compartments><DateArrete Table=\"Missing\" Column=\"Stamp\"/></Action>";
    // The order counts, as whole lists are compared: the table warning comes first although its
    // element is last in the XML. "Ø" stands for each of the two parts that the second compartment
    // does not give.
    const struct {
        unsigned char Language;
        QStringList Warnings;
    } cases[] = {
        {lgFrench,
         {QStringLiteral("Pas de table \"Missing\" dans la base client."),
          QStringLiteral("Le compartiment \"Gone | Ø | Ø\" associé à la table \"Clients\" a été supprimé du modèle.")}},
        {lgEnglish,
         {QStringLiteral("No table \"Missing\" in client database"),
          QStringLiteral("The compartment \"Gone | Ø | Ø\" associated with the table \"Clients\" was deleted from the "
                         "pattern.")}},
    };
    for (const auto& c : cases) {
        Use(c.Language);
        THxActionIntCamp action;
        // Each pass loads the metadata anew, because reading takes it over.
        ReadAction(action, xml, LoadMetadata());
        EXPECT_EQ(action.Warnings, c.Warnings);
        // The two problems are handled differently: a source with an unknown table is emptied,
        // while a compartment missing from the model is reported and kept, so the count stays 2.
        EXPECT_TRUE(action.IntConfig().DateArreteSource.IsEmpty());
        EXPECT_EQ(action.IntConfig().GetCompartments()->Count(), 2);
    }
}
