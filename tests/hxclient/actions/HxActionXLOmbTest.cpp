// The spreadsheet report action (type 2): its delivery options, output
// format and tables, and the generated file-name pattern and its variables.

#include "ConfigTestSupport.h"

#include "hxclient/actions/HxActionXLOmbSimple.h"

using namespace configtest;

namespace {

// Makes a table with no sort keys. Quoting is on unless the caller turns it off, which is also
// what an absent flag reads as. The result is a unique_ptr because the list's Add takes the table
// over.
std::unique_ptr<THxXLOmbTable> Table(const char* name, const char* sheet, bool quote = true)
{
    auto table = std::make_unique<THxXLOmbTable>();
    table->Name = QString::fromUtf8(name);
    table->SheetName = QString::fromUtf8(sheet);
    table->QuotePlusMinusStrings = quote;
    return table;
}

// Keeps blank names and the order of the list, so one comparison checks which tables are left and
// where they stand.
QStringList TableNames(const THxXLOmbTableList& tables)
{
    QStringList names;
    for (const auto& table : tables.Items())
        names.append(table->Name);
    return names;
}

} // namespace

// Only some kernel fields are set here. The address book must still be written, with empty
// children, and each diffusion axis gets an element of its own.
TEST(ReportConfig, WritesTheKernelThenParamsAndTables)
{
    THxActionXLOmbSimple action(21);
    action.SetMetadata(nullptr);
    THxActionXLOmbSimpleConfig& config = action.ReportConfig();
    config.AuthEMailRedirecting = false;
    config.AffectationRuleTable = QStringLiteral("Affect");
    config.DiffusionAxes = QStringList{QStringLiteral("Region"), QStringLiteral("City")};
    config.FullGeneratedFilesPath = QStringLiteral("Report [[Region]].xlsx");
    config.DoSendMails = true;
    config.DoZipFiles = true;
    config.Format = hxxfPdf;
    config.Tables.Add(Table("Clients", "All clients"));
    auto sorted = Table("Orders", "Orders", false);
    const THxXmlDocumentPtr sorting = LoadXmlDocument(
        QStringLiteral("<Sorting><Sort Direction=\"0\">qty</Sort><Sort Direction=\"1\">id</Sort></Sorting>"));
    // The sort keys have to be loaded before the table is moved into the list, since sorted is
    // null afterwards.
    sorted->Sorting.LoadFromXml(sorting->DocumentElement());
    config.Tables.Add(std::move(sorted));

    // Clients has no sort keys and so no Sorting element, while Orders has one with its keys in
    // order. The PDF format is written as 2. DoWriteFiles and DoZipCopiedFiles were left alone and
    // come out as 0.
    EXPECT_EQ(WrittenActionElement(action),
              Expected("<Action CommandTimeout=\"600\"><AuthEMailRedirecting>0</AuthEMailRedirecting>"
                       "<AddressBook><TableName></TableName><AxeEMail></AxeEMail></AddressBook>"
                       "<AffectationRuleTable><TableName>Affect</TableName><AxeLinkAddrBook></AxeLinkAddrBook>"
                       "<DiffusionAxis>Region</DiffusionAxis><DiffusionAxis>City</DiffusionAxis>"
                       "</AffectationRuleTable>"
                       "<Params><FullGeneratedFilesPath>Report [[Region]].xlsx</FullGeneratedFilesPath>"
                       "<DoSendMails>1</DoSendMails><DoWriteFiles>0</DoWriteFiles><DoZipFiles>1</DoZipFiles>"
                       "<DoZipCopiedFiles>0</DoZipCopiedFiles><Format>2</Format></Params>"
                       "<Tables><Table><Name>Clients</Name><SheetName>All clients</SheetName>"
                       "<QuotePlusMinusStrings>1</QuotePlusMinusStrings></Table>"
                       "<Table><Name>Orders</Name><SheetName>Orders</SheetName>"
                       "<QuotePlusMinusStrings>0</QuotePlusMinusStrings>"
                       "<Sorting><Sort Direction=\"0\">qty</Sort><Sort Direction=\"1\">id</Sort></Sorting></Table>"
                       "</Tables></Action>"));
}

TEST(ReportConfig, ReadsBackWhatItWrites)
{
    THxActionXLOmbSimple action(22);
    action.SetMetadata(nullptr);
    THxActionXLOmbSimpleConfig& config = action.ReportConfig();
    config.FullGeneratedFilesPath = QStringLiteral("[[A]]-[[B]]");
    // DoSendMails has to be on here, because a DoZipFiles of 1 reads as false when mails are off
    // (see ParamsReadingRules).
    config.DoSendMails = true;
    config.DoWriteFiles = true;
    config.DoZipFiles = true;
    config.DoZipCopiedFiles = true;
    // PDF survives only because ReadBack gets no metadata here. With metadata whose HasXLStoPDF is
    // false, it would come back as the workbook format.
    config.Format = hxxfPdf;
    config.Tables.Add(Table("Clients", "C", false));
    // A table with a blank name is a valid entry and must not be dropped on the way.
    config.Tables.Add(Table("", "Blank"));

    const auto back = ReadBack(action);
    const THxActionXLOmbSimpleConfig& read = back->ReportConfig();
    EXPECT_EQ(read.FullGeneratedFilesPath, config.FullGeneratedFilesPath);
    EXPECT_TRUE(read.DoSendMails && read.DoWriteFiles && read.DoZipFiles && read.DoZipCopiedFiles);
    EXPECT_EQ(read.Format, hxxfPdf);
    EXPECT_TRUE(read.Tables.SameAs(config.Tables));
    EXPECT_EQ(WrittenActionElement(*back), WrittenActionElement(action));

    // A clone copies the sorting rather than sharing it.
    const THxXmlDocumentPtr sorting = LoadXmlDocument(QStringLiteral("<Sorting><Sort>id</Sort></Sorting>"));
    config.Tables.GetItem(0)->Sorting.LoadFromXml(sorting->DocumentElement());
    const auto clone = config.Tables.GetItem(0)->Clone();
    EXPECT_TRUE(clone->SameAs(*config.Tables.GetItem(0)));
    // Emptying the original tells a copy from a shared object: if the two shared their sorting,
    // the clone's count would drop to 0 as well.
    config.Tables.GetItem(0)->Sorting.Clear();
    EXPECT_EQ(clone->Sorting.Count(), 1);
}

// Here DoSendMails and DoZipFiles read false when absent, unlike in the restitution's Params,
// where both read true.
TEST(ReportConfig, ParamsReadingRules)
{
    auto metadata = [] { return LoadMetadata(); }; // HasXLStoPDF is false there
    auto withPdf = [] {
        auto m = LoadMetadata();
        m->HasXLStoPDF = true;
        return m;
    };
    const struct {
        const char* Params;
        // A function and not a ready object, because reading takes over the metadata and each row
        // needs a fresh one. The unary plus in the rows turns a lambda without captures into this
        // plain pointer.
        std::unique_ptr<THxClientMetadata> (*Metadata)();
        bool SendMails, ZipFiles;
        std::int32_t Format;
    } cases[] = {
        {"<DoSendMails>0</DoSendMails><DoZipFiles>1</DoZipFiles>", nullptr, false, false, 1},
        {"<DoSendMails>1</DoSendMails><DoZipFiles>1</DoZipFiles>", nullptr, true, true, 1},
        {"<Format>2</Format>", +metadata, false, false, 1},
        {"<Format>2</Format>", nullptr, false, false, 2},
        {"<Format>2</Format>", +withPdf, false, false, 2},
        {"<Format>x</Format>", nullptr, false, false, 1},
        {"", nullptr, false, false, 1},
        // A format this program has no choice for is kept, and goes back as it came.
        {"<Format>3</Format>", nullptr, false, false, 3},
        {"<Format>-7</Format>", +withPdf, false, false, -7},
        {"<Format>0</Format>", nullptr, false, false, 0},
        // Without the PDF conversion, so without a choice but the workbook, it is kept all the same.
        {"<Format>3</Format>", +metadata, false, false, 3},
    };
    for (const auto& c : cases) {
        THxActionXLOmbSimple action;
        const QByteArray xml = QByteArray("<Action><Params>") + c.Params + "</Params></Action>";
        // A null pointer in the row means that the action is read without metadata, which is a
        // different case from metadata that lacks the PDF conversion.
        ReadAction(action, xml.constData(), c.Metadata ? c.Metadata() : nullptr);
        const THxActionXLOmbSimpleConfig& config = action.ReportConfig();
        EXPECT_EQ(config.DoSendMails, c.SendMails) << c.Params;
        EXPECT_EQ(config.DoZipFiles, c.ZipFiles) << c.Params;
        EXPECT_EQ(config.Format, c.Format) << c.Params;
        // The value written is the one held after reading, so a 2 that was turned into 1 is saved
        // as 1 and the PDF choice does not come back by itself.
        EXPECT_TRUE(WrittenActionElement(action).contains(QStringLiteral("<Format>%1</Format>").arg(c.Format)))
            << c.Params;
    }
    // No "Params" at all reads as an empty one.
    THxActionXLOmbSimple action;
    ReadAction(action, "<Action/>");
    EXPECT_EQ(action.ReportConfig().Format, hxxfWorkbook);
    EXPECT_TRUE(action.ReportConfig().FullGeneratedFilesPath.isEmpty());
}

// The second child is called Sheet to show that the element name does not matter. The third has no
// Name and still counts as a table. A flag of 7 reads as true, since it is a number other than 0.
TEST(ReportConfig, TablesAndTheirSorting)
{
    THxActionXLOmbSimple action;
    ReadAction(action, "<Action><Tables><Table><Name>Clients</Name></Table>"
                       "<Sheet><Name>Sales</Name><QuotePlusMinusStrings>0</QuotePlusMinusStrings>"
                       "<Sorting><Sort Direction=\"0\">Region</Sort></Sorting></Sheet>"
                       "<Table><QuotePlusMinusStrings>7</QuotePlusMinusStrings></Table></Tables></Action>");
    const THxXLOmbTableList& tables = action.ReportConfig().Tables;
    // Stops the test on a wrong count, because the lines below fetch tables by position.
    ASSERT_EQ(tables.Count(), 3);
    // Children of any name; an absent flag reads true, any other integer is 0 or not.
    EXPECT_TRUE(tables.GetItem(0)->QuotePlusMinusStrings);
    EXPECT_TRUE(tables.GetItem(0)->SheetName.isEmpty());
    EXPECT_FALSE(tables.GetItem(1)->QuotePlusMinusStrings);
    ASSERT_EQ(tables.GetItem(1)->Sorting.Count(), 1);
    EXPECT_FALSE(tables.GetItem(1)->Sorting[0]->Direction);
    EXPECT_TRUE(tables.GetItem(2)->QuotePlusMinusStrings);

    // A table without sort keys writes no "Sorting".
    const THxXmlDocumentPtr doc = NewXmlDocument();
    tables.GetItem(0)->SaveToXml(doc->CreateDocumentElement(u"Table"));
    EXPECT_FALSE(SaveXmlDocument(*doc).contains(QStringLiteral("Sorting")));
    // The editors remove tables by position.
    THxXLOmbTableList& editable = action.ReportConfig().Tables;
    // Removes the table read from Sheet. Two remain, so the valid positions are 0 and 1. Position
    // 2, valid a moment ago, must now throw, as must -1, instead of being ignored.
    editable.Delete(1);
    EXPECT_EQ(TableNames(editable), (QStringList{QStringLiteral("Clients"), QString()}));
    EXPECT_THROW(editable.Delete(2), EArgumentOutOfRangeException);
    EXPECT_THROW(editable.Delete(-1), EArgumentOutOfRangeException);
}

// The result has two kinds of "nothing": a pattern without variables gives an empty list, while an
// unclosed "[[" gives no list at all, even when an earlier variable was complete, as in
// "a[[x]]b[[".
TEST(FileNameVariables, DistinctNamesInOrderOrNoneWhenMalformed)
{
    const struct {
        const char* Pattern;
        bool Malformed;
        QStringList Names;
    } cases[] = {
        {"[[REGION]]_[[City]]_[[REGION]].xlsx", false, {QStringLiteral("REGION"), QStringLiteral("City")}},
        {"report [[REGION].xlsx", true, {}},
        {"a[[x]]b[[", true, {}},
        {"plain.xlsx", false, {}},
        {"", false, {}},
        {"]][[a]]", false, {QStringLiteral("a")}},
        {"[[]]", false, {QString()}},
        {"[[a[[b]]c]]", false, {QStringLiteral("a[[b")}},
        {"[[[x]]]", false, {QStringLiteral("[x")}},
        {"[[region]][[Region]]", false, {QStringLiteral("region"), QStringLiteral("Region")}},
    };
    for (const auto& c : cases) {
        const std::optional<QStringList> names = GetFileNameVariables(QString::fromUtf8(c.Pattern));
        EXPECT_EQ(!names.has_value(), c.Malformed) << c.Pattern;
        // The list may be read only when there is one; for a malformed pattern the comparison
        // above is the whole check.
        if (names)
            EXPECT_EQ(*names, c.Names) << c.Pattern;
    }
}

class GeneratedFileName : public InLanguage {};

// The axes are Region and City. A pattern may use just some of them and may repeat one, but
// "[[region]]" fails on its case and Country is not an axis. A name without variables is accepted
// as long as no files are stored.
TEST_F(GeneratedFileName, CheckedAgainstTheDiffusionAxes)
{
    const QString invalidFr = QStringLiteral("La syntaxe du nom de fichier généré n'est pas valide.");
    const QString invalidEn = QStringLiteral("The generated file has an invalid syntax.");
    const QString storage = QStringLiteral(
        "Le stockage des fichiers nécessite des axes de découpe.\r\rUtilisez dans le nom du fichier des variables "
        "(entre double-crochets) utilisant les axes de distribution (tous les axes de préférence).\rCes variables "
        "sont accessibles par un clic droit dans la zone d'édition du nom de fichier.");
    const QString subsetFr = QStringLiteral(
        "Les axes de découpe doivent être un sous-ensemble des axes de diffusion (attention à la casse !).");
    const QString subsetEn = QStringLiteral("Splitting axes must be a subset of diffusion axis (case sensitive).");
    const struct {
        const char* Pattern;
        bool WriteFiles;
        bool Ok;
        QString French, English;
    } cases[] = {
        {"[[Region]]-[[City]].xlsx", true, true, {}, {}},
        {"[[Region]][[Region]].xlsx", false, true, {}, {}},
        {"plain.xlsx", false, true, {}, {}},
        // Stored files need a splitting variable; the text is French only.
        {"plain.xlsx", true, false, storage, storage},
        {"[[region]].xlsx", false, false, subsetFr, subsetEn},
        {"[[Region]]-[[Country]].xlsx", true, false, subsetFr, subsetEn},
        // The syntax is checked first.
        {"[[Region.xlsx", true, false, invalidFr, invalidEn},
    };
    for (const auto& c : cases) {
        THxActionXLOmbSimpleConfig config(nullptr);
        config.DiffusionAxes = QStringList{QStringLiteral("Region"), QStringLiteral("City")};
        config.FullGeneratedFilesPath = QString::fromUtf8(c.Pattern);
        config.DoWriteFiles = c.WriteFiles;
        for (unsigned char language : {lgFrench, lgEnglish}) {
            Use(language);
            // Starts with leftover text, so an accepted name must also clear the message; leaving
            // it untouched would fail the comparison with the empty text.
            QString message = QStringLiteral("stale");
            EXPECT_EQ(config.CheckGeneratedFileName(message), c.Ok) << c.Pattern;
            EXPECT_EQ(message, language == lgFrench ? c.French : c.English) << c.Pattern;
        }
    }
}

class ReportWarnings : public InLanguage {};

// Of the six tables, Gone1, clients and Gone2 go. "clients" is lost because names are compared
// with case, although Clients exists. The blank name is neither reported nor removed. Going from
// last to first, positions 5, 4 and 1 are taken out, and a removal does not shift the tables still
// to be checked.
TEST_F(ReportWarnings, TablesMissingFromTheClientDatabaseAreRemoved)
{
    const char* xml = "<Action><Tables><Table><Name>Clients</Name></Table><Table><Name>Gone1</Name></Table>"
                      "<Table><Name></Name><SheetName>blank</SheetName></Table><Table><Name>Sales</Name></Table>"
                      "<Table><Name>clients</Name></Table><Table><Name>Gone2</Name></Table></Tables></Action>";
    // Texts are compared exactly, down to the full stop that ends the French ones and is absent
    // from the English ones.
    const struct {
        unsigned char Language;
        QStringList Warnings;
    } cases[] = {
        // From the last table to the first.
        {lgFrench,
         {QStringLiteral("Pas de table \"Gone2\" dans la base client."),
          QStringLiteral("Pas de table \"clients\" dans la base client."),
          QStringLiteral("Pas de table \"Gone1\" dans la base client.")}},
        {lgEnglish,
         {QStringLiteral("No table \"Gone2\" in client database"),
          QStringLiteral("No table \"clients\" in client database"),
          QStringLiteral("No table \"Gone1\" in client database")}},
    };
    for (const auto& c : cases) {
        Use(c.Language);
        THxActionXLOmbSimple action;
        ReadAction(action, xml, LoadMetadata());
        EXPECT_EQ(TableNames(action.ReportConfig().Tables),
                  (QStringList{QStringLiteral("Clients"), QString(), QStringLiteral("Sales")}));
        // The kernel's checks of its empty names come first.
        EXPECT_EQ(action.Warnings.mid(action.Warnings.size() - 3), c.Warnings);
    }
    // Without metadata every table stays.
    THxActionXLOmbSimple action;
    // The same six tables read with nothing to check against, so even the unknown names stay and
    // no warning is given.
    ReadAction(action, xml);
    EXPECT_EQ(action.ReportConfig().Tables.Count(), 6);
    EXPECT_TRUE(action.Warnings.isEmpty());
}
