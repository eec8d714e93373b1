// The demo's complete questionnaire and its answer, packed as the demo packs
// them, load with every element they hold: an element a reader dropped (a
// conditional format, a chart that did not parse) fails here rather than
// passing unseen in the viewer.
#include "QstTestSupport.h"
#include "QstxPack.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/interaction/QstHyperlink.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/io/QstReader.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <set>

namespace {

const QString kDemo = QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/");

QList<QPair<QString, QByteArray>> FolderParts(const QString& folder)
{
    QList<QPair<QString, QByteArray>> parts;
    for (const QString& entry : QstxFolderEntries(folder)) {
        QFile file(folder + QLatin1Char('/') + entry);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
        parts.push_back({entry, file.readAll()});
    }
    return parts;
}

// What a folder of parts holds, by local names: each element's attributes and
// child elements, every element name and attribute value, the entries.
struct TDemoNames {
    QSet<QString> Attributes;  // "element@attribute"
    QSet<QString> Children;    // "element/child"
    QSet<QString> Elements;
    QSet<QString> Values;
    QSet<QString> Entries;     // without ".xml"

    void AddFolder(const QString& folder)
    {
        for (const QString& entry : QstxFolderEntries(folder)) {
            Entries.insert(entry.endsWith(QStringLiteral(".xml")) ? entry.chopped(4) : entry);
            if (entry.startsWith(QStringLiteral("medias/")) || entry.startsWith(QStringLiteral("comments/")) ||
                entry.startsWith(QStringLiteral("answers/medias/")))
                continue;
            QFile file(folder + QLatin1Char('/') + entry);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
            QXmlStreamReader xml(&file);
            QStringList open;
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement) {
                    const QString name = xml.name().toString();
                    Elements.insert(name);
                    if (!open.isEmpty())
                        Children.insert(open.last() + QLatin1Char('/') + name);
                    for (const QXmlStreamAttribute& a : xml.attributes()) {
                        Attributes.insert(name + QLatin1Char('@') + a.name().toString());
                        Values.insert(a.value().toString());
                    }
                    open.push_back(name);
                } else if (xml.isEndElement()) {
                    open.pop_back();
                }
            }
            EXPECT_FALSE(xml.hasError()) << entry.toStdString() << ": " << xml.errorString().toStdString();
        }
    }
};

// The readers' sources: every file of the questionnaire and spreadsheet
// libraries that reads the event reader's elements or the chart parts' elements.
QStringList ReaderSources()
{
    QStringList sources;
    for (const char* folder : {"/src/qst", "/src/spreadsheet"}) {
        QDirIterator it(QStringLiteral(HX_SOURCE_DIR) + QLatin1String(folder), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(file.readAll());
                if (text.contains(QStringLiteral("TSAXElement")) || text.contains(QStringLiteral("TssColorXmlElement")))
                    sources.push_back(text);
            }
        }
    }
    return sources;
}

// The names the readers sort elements by (a comparison of an element's name,
// a required name), less those they only refuse, and the parts they read by
// name.
void ReaderDispatchNames(QSet<QString>& elements, QSet<QString>& parts)
{
    static const QRegularExpression compared(QStringLiteral(
        R"re((?:LocalName\(\)|\bname)\s*[!=]=\s*(?:QLatin1String|QStringLiteral)\("([^"]+)"\))re"));
    // A name a reader compares only to refuse the element (a kind it does not
    // read: its branch throws whatever the element holds) is no name a
    // questionnaire that loads can hold.
    static const QRegularExpression refused(QStringLiteral(
        R"re((?:LocalName\(\)|\bname)\s*==\s*(?:QLatin1String|QStringLiteral)\("([^"]+)"\)\)\s*(?:\{(?:(?!\bif\b)[^{}])*)?\bthrow\b)re"));
    static const QRegularExpression required(QStringLiteral(R"re(\bRequire(?:Name|Root)\([^;]*?"(\w+)"\))re"));
    static const QRegularExpression part(QStringLiteral(
        R"re(\b(?:ReadPart|Contains)\((?:PartEntry\()?QStringLiteral\("([\w.]+)"\))re"));
    QSet<QString> refusedNames;
    for (const QString& source : ReaderSources()) {
        for (const QRegularExpression* re : {&compared, &required})
            for (auto it = re->globalMatch(source); it.hasNext();)
                elements.insert(it.next().captured(1));
        for (auto it = refused.globalMatch(source); it.hasNext();)
            refusedNames.insert(it.next().captured(1));
        for (auto it = part.globalMatch(source); it.hasNext();) {
            const QString name = it.next().captured(1);
            parts.insert(name.endsWith(QStringLiteral(".xml")) ? name.chopped(4) : name);
        }
    }
    elements.subtract(refusedNames);
}

class QstDemoComplete : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        InstallCalculationEngine();
        InstallChartGraphics();
        // The fill-pattern names the program's start makes: a chart of the
        // questionnaire fills with a pattern.
        TChartPatternVocabulary::Initialize();
        QstComponentRegistry::RegisterStandardKinds();
    }
    void TearDown() override
    {
        QstComponentRegistry::Clear();
        RemoveChartGraphics();
        QstLanguageTest::TearDown();
    }
    static void Load(TQuestionnaire& q, const QByteArray& archive)
    {
        TQstReader reader(q, false);
        QString message;
        ASSERT_TRUE(reader.LoadFromStream(archive, message)) << message.toStdString();
    }
    static QByteArray Answer()
    {
        return PackQstxParts(FolderParts(kDemo + QStringLiteral("complete")) +
                             FolderParts(kDemo + QStringLiteral("answers/complete-2026-12-E01")));
    }
};

// Every part and element of the format, each on the sheets that hold it.
TEST_F(QstDemoComplete, ModelHoldsEveryElement)
{
    TQuestionnaire q(TQuestionnaire::Design);
    Load(q, PackQstxFolder(kDemo + QStringLiteral("complete")));
    if (HasFatalFailure())
        return;
    TssQstWorkbook& workbook = q.Workbook();
    // The six sheets a respondent may meet and the host's own.
    ASSERT_EQ(workbook.GetSheetCount(), 7);
    // Every component kind.
    QSet<QChar> kinds;
    for (int i = 0; i < q.GetComponentCount(); ++i)
        kinds.insert(q.GetComponent(i)->TypeChar());
    EXPECT_EQ(kinds, (QSet<QChar>{u'e', u'c', u'k', u'r', u'o', u'd', u't', u'h', u'a', u's'}));

    std::set<TssMFCRuleKind> ruleKinds;
    std::set<TssDataSourceKind> sourceKinds;
    int rules = 0, validations = 0, hyperlinks = 0, pictures = 0, charts = 0, comments = 0, locks = 0;
    for (int s = 0; s < workbook.GetSheetCount(); ++s) {
        TssSheet& sheet = *workbook.GetSheet(s);
        for (int f = 0; f < sheet.MFCTable().Count(); ++f)
            for (int r = 0; r < sheet.MFCTable().GetItem(f)->RuleCount(); ++r, ++rules)
                ruleKinds.insert(sheet.MFCTable().GetItem(f)->GetRule(r)->Kind());
        for (const auto& source : sheet.DataSources())
            sourceKinds.insert(source->Kind());
        validations += sheet.ValidationRules().GetCount();
        hyperlinks += int(sheet.Hyperlinks().size());
        pictures += int(sheet.Pictures().size());
        charts += int(sheet.Charts().size());
        for (int row = 1; row <= 40; ++row)
            for (int col = 1; col <= 8; ++col) {
                comments += sheet.Cells().Comments().GetComment(col, row) != nullptr;
                locks += sheet.Cells().ConditionalLocks().GetConditionalLock(col, row) != nullptr;
            }
    }
    EXPECT_EQ(ruleKinds, (std::set<TssMFCRuleKind>{TssMFCRuleKind::Classic, TssMFCRuleKind::IconSet,
                                                   TssMFCRuleKind::DataBar, TssMFCRuleKind::ColorScale}));
    // Classic, scales, bars and icons of the first sheet with its extension
    // icons and its legacy format, and those of the other sheets: none dropped.
    EXPECT_GE(rules, 14);
    EXPECT_EQ(sourceKinds, (std::set<TssDataSourceKind>{TssDataSourceKind::NamedList, TssDataSourceKind::Range,
                                                         TssDataSourceKind::Formula, TssDataSourceKind::FixedList}));
    EXPECT_EQ(validations, 7);
    EXPECT_EQ(hyperlinks, 5);
    // PNG, JPEG and BMP pictures, and the EMF and WMF metafiles.
    EXPECT_EQ(pictures, 7);
    EXPECT_EQ(charts, 11);
    EXPECT_EQ(comments, 4);
    EXPECT_EQ(locks, 4);

    // One chart of every type: each plot area holds its group.
    TssSheet& graphs = *workbook.GetSheet(2);
    EXPECT_EQ(graphs.Charts().size(), 10u);

    // The pattern's key, filter and sorting; the group; the hidden parts.
    auto* lines = workbook.QstSheet(1);
    ASSERT_EQ(lines->GetPatternCount(), 1);
    TQstPatternBuilder* pattern = lines->GetPattern(0);
    EXPECT_FALSE(pattern->Key().IsEmpty());
    EXPECT_TRUE(pattern->SortAllowed && pattern->FilterAllowed && pattern->AllowEmpty && pattern->AdjustHeights);
    EXPECT_EQ(pattern->GetItemCount(), 3);
    ASSERT_EQ(q.GetMultitabGroupCount(), 1);
    TssSheet& first = *workbook.GetSheet(0);
    EXPECT_FALSE(first.ColHeader().IsVisible(6));
    EXPECT_FALSE(first.RowHeader().IsVisible(39));
    EXPECT_TRUE(first.IsConditionallyLocked(2, 15));
    EXPECT_FALSE(workbook.QstSheet(5)->Printable);
    EXPECT_TRUE(workbook.QstSheet(5)->ShowFormulas);
    EXPECT_EQ(workbook.GetSheet(6)->HiddenKind, 2);
    EXPECT_FALSE(workbook.GetSheet(2)->AllowCopyToClipBoard);
    EXPECT_EQ(workbook.GetSheet(2)->RowHeader().GetOutlineLevel(1), 1);
    EXPECT_TRUE(workbook.GetSheet(2)->ColHeader().IsCollapsed(15));
    EXPECT_EQ(workbook.QstSheet(5)->GetPatternCount(), 1);
    EXPECT_TRUE(q.Preview);
    // A value of every kind on the first sheet's row 22: text with its quote prefix, empty, error, percentage, date-time.
    const struct {
        int Col;
        TssValueKind Kind;
        TssNumberKind Number;
    } values[] = {{2, TssValueKind::String, TssNumberKind::None},
                  {3, TssValueKind::Empty, TssNumberKind::Number},
                  {4, TssValueKind::Error, TssNumberKind::Number},
                  {5, TssValueKind::Number, TssNumberKind::Percent},
                  {6, TssValueKind::Number, TssNumberKind::DateTime}};
    for (const auto& want : values) {
        const TssValue* value = first.Cells().Values().GetValue(want.Col, 22);
        ASSERT_NE(value, nullptr) << want.Col;
        EXPECT_EQ(value->Kind(), want.Kind) << want.Col;
        if (want.Kind != TssValueKind::String)
            EXPECT_EQ(value->NumberKind(), want.Number) << want.Col;
        else
            EXPECT_TRUE(value->QuotePrefix());
    }
    // The conditional and scientific number formats, after the built-in ones and the sign.
    const TNumberFormatTable& formats = workbook.NumberFormatter().Formats();
    ASSERT_EQ(formats.Count(), 11);
    EXPECT_EQ(formats.GetItem(9)->ToFormatCode().toStdString(), R"([>=1000][BLUE]#,##0.0;[<0][RED]"-"0.0;0)");
    EXPECT_EQ(formats.GetItem(10)->ToFormatCode().toStdString(), "0.00E+00");
    EXPECT_EQ(q.Transpositions().size(), 1u);
    EXPECT_EQ(q.Printing().PageSetup.PageHeader.CenterText, QStringList{QStringLiteral("Contrôle de la démonstration")});
    EXPECT_EQ(q.Printing().PDFExportOptions.Author, QStringLiteral("Démonstration"));
    EXPECT_EQ(q.Printing().PageSetup.PageFooter.CenterText, QStringList{QStringLiteral("Réponse de démonstration")});
    EXPECT_TRUE(q.Printing().PDFExportOptions.Security.Enabled);
    EXPECT_EQ(q.Printing().PDFExportOptions.Security.UserPassword, QStringLiteral("lecture"));
    EXPECT_EQ(q.Printing().PDFExportOptions.Security.OwnerPassword, QStringLiteral("controle"));
}

// Every name the readers ask of an element (each attribute and child they
// look up, as they look it up while reading the complete questionnaire and its
// answer), every element name they sort elements by and every part they read
// by name (from their sources) is in the complete questionnaire: a name a
// reader learns later fails here until the questionnaire shows it. Names are
// local names: "c" is a cell, a column, a component and an answer alike.
TEST_F(QstDemoComplete, HoldsEveryNameItsReadersRead)
{
    TDemoNames demo;
    demo.AddFolder(kDemo + QStringLiteral("complete"));
    demo.AddFolder(kDemo + QStringLiteral("answers/complete-2026-12-E01"));
    std::set<TSAXNamesAsked::TName> asked;
    {
        TSAXNamesAsked names;
        TQuestionnaire model(TQuestionnaire::Design);
        Load(model, PackQstxFolder(kDemo + QStringLiteral("complete")));
        TQuestionnaire answer(TQuestionnaire::Answer);
        Load(answer, Answer());
        asked = names.Names();
    }
    ASSERT_FALSE(asked.empty());
    QStringList missing;
    for (const TSAXNamesAsked::TName& name : asked) {
        const bool child = name.Kind == TSAXNamesAsked::Child;
        const QString pair = name.Element + (child ? QLatin1Char('/') : QLatin1Char('@')) + name.Name;
        if (!(child ? demo.Children : demo.Attributes).contains(pair))
            missing.push_back(pair);
    }
    QSet<QString> elements, parts;
    ReaderDispatchNames(elements, parts);
    EXPECT_TRUE(elements.contains(QStringLiteral("view")) && parts.contains(QStringLiteral("props")));
    for (const QString& element : elements)
        if (!demo.Elements.contains(element) && !demo.Values.contains(element))
            missing.push_back(QLatin1Char('<') + element + QLatin1Char('>'));
    for (const QString& part : parts)
        if (!demo.Entries.contains(part))
            missing.push_back(QStringLiteral("part ") + part);
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "the complete questionnaire lacks " << missing.size() << ":\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// The answer brings its values, its pattern items, its filter, its group's
// two items and its views of the sheets.
TEST_F(QstDemoComplete, AnswerFillsEveryPart)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    Load(q, Answer());
    if (HasFatalFailure())
        return;
    TssQstWorkbook& workbook = q.Workbook();
    // The group's model sheet gives way to one sheet per item.
    ASSERT_EQ(workbook.GetSheetCount(), 8);
    TssSheet& first = *workbook.GetSheet(0);
    const TssValue* name = first.Cells().Values().GetValue(2, 3);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), QStringLiteral("Siège Paris"));
    EXPECT_FALSE(first.IsHiddenByCondition(1, 30)); // shown while the commitment is ticked, as in the answer
    ASSERT_NE(workbook.FindSheet(QStringLiteral("Listes")), nullptr);
    EXPECT_FALSE(workbook.FindSheet(QStringLiteral("Listes"))->IsVisible());
    EXPECT_TRUE(workbook.FindSheet(QStringLiteral("Annexe"))->IsVisible());
    ASSERT_NE(workbook.FindSheet(QStringLiteral("Interne")), nullptr);
    EXPECT_FALSE(workbook.FindSheet(QStringLiteral("Interne"))->IsVisible());
    EXPECT_FALSE(first.IsConditionallyLocked(2, 15));
    EXPECT_EQ(first.ColHeader().GetSize(0), 210);
    auto* lines = workbook.QstSheet(1);
    TQstPatternBuilder* pattern = lines->GetPattern(0);
    EXPECT_EQ(pattern->GetItemCount(), 3);
    ASSERT_NE(pattern->Filter(), nullptr);
    // The items' formats were laid out over the three items: they end there,
    // and the total under them takes none (no bar, no maximum of its own).
    QStringList formats;
    for (int f = 0; f < lines->MFCTable().Count(); ++f)
        formats << lines->MFCTable().GetItem(f)->GetRangesText(QLatin1Char(','), false);
    EXPECT_EQ(formats.join(QLatin1Char(' ')).toStdString(), "C4:C6 F4:F6 B4:B6");
    TssMFCRuleList scratch;
    for (int col = 1; col <= 6; ++col)
        EXPECT_EQ(lines->MFCTable().RulesAt(col, 8, scratch), nullptr) << col;
    int sites = 0;
    for (int s = 0; s < workbook.GetSheetCount(); ++s)
        if (workbook.QstSheet(s)->Group())
            ++sites;
    EXPECT_EQ(sites, 2);
    EXPECT_EQ(workbook.QstSheet(workbook.IndexOfSheet(workbook.FindSheet(QStringLiteral("Annexe"))))
                  ->GetPattern(0)->GetItemCount(), 2);

    // Every link of the first sheet leads where its text says: the site, a
    // page, the second product of the lines, the mail address, a site's page.
    const struct {
        int Row;
        int Kind;
        QString Where;  // the address, or the sheet and the cell's text
    } links[] = {
        {12, qlkExternal, QStringLiteral("https://www.example.org/")},
        {18, qlkPage, QStringLiteral("Lignes")},
        {19, qlkComponent, QStringLiteral("Lignes Cartouches")},
        {20, qlkExternal, QStringLiteral("mailto:controle@demo.localhost")},
        {21, qlkPage, QStringLiteral("Lyon")},
    };
    for (const auto& link : links) {
        const int col = link.Row == 12 ? 2 : 1;
        ASSERT_NE(workbook.QstSheet(0)->GetCellComponent(col, link.Row), nullptr) << link.Row;
        EXPECT_TRUE(workbook.QstSheet(0)->GetCellComponent(col, link.Row)->IsHyperlink()) << link.Row;
        QString external;
        TQstComponentDefinition* component = nullptr;
        TQstLinkTarget target;
        EXPECT_EQ(ResolveHyperlink(*workbook.QstSheet(0), col, link.Row, external, component, target), link.Kind)
            << link.Row;
        if (link.Kind == qlkExternal) {
            EXPECT_EQ(external, link.Where) << link.Row;
        } else if (link.Kind == qlkPage) {
            ASSERT_NE(target.Sheet, nullptr) << link.Row;
            EXPECT_EQ(target.Sheet->Name(), link.Where) << link.Row;
        } else {
            ASSERT_NE(target.Sheet, nullptr) << link.Row;
            const TssValue* value = target.Sheet->Cells().Values().GetValue(target.Col, target.Row);
            EXPECT_EQ(target.Sheet->Name() + QLatin1Char(' ') + (value ? value->GetText() : QString()), link.Where);
        }
    }
}

// The XLSX of the complete answer and of the budget's answer: the package
// checker reads it back with openpyxl, and LibreOffice and Gnumeric open it
// without a message on their error output. What the complete answer's first
// sheet shows comes back as the viewer shows it: the legacy format's rules
// with their conditions (the one without a condition, which never applies,
// left out), the date-time with its seconds, the notes without an opacity of
// their own opaque.
TEST_F(QstDemoComplete, XlsxOpensInOfficeAsTheViewerShowsIt)
{
    const struct {
        const char* Model;
        const char* Answer;
    } demos[] = {{"complete", "answers/complete-2026-12-E01"}, {"budget-2027", "answers/budget-2026-12-E01"}};
    for (const auto& demo : demos) {
        SCOPED_TRACE(demo.Model);
        TQuestionnaire q(TQuestionnaire::Answer);
        Load(q, PackQstxParts(FolderParts(kDemo + QLatin1String(demo.Model)) +
                              FolderParts(kDemo + QLatin1String(demo.Answer))));
        if (HasFatalFailure())
            return;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QStringList warnings;
        QString message;
        ASSERT_TRUE(q.ExportToXLSX(path, warnings, message)) << message.toStdString();
        const QJsonArray sheets = CheckedXlsx(path, QStringLiteral("--office"))[QStringLiteral("sheets")].toArray();
        ASSERT_FALSE(sheets.isEmpty());
        if (QLatin1String(demo.Model) != QLatin1String("complete"))
            continue;
        const QJsonObject identity = sheets[0].toObject();
        ASSERT_EQ(identity[QStringLiteral("title")].toString(), QStringLiteral("Identité"));
        const QJsonObject f22 = identity[QStringLiteral("cells")].toObject()[QStringLiteral("F22")].toObject();
        EXPECT_TRUE(f22[QStringLiteral("fmt")].toString().toLower().endsWith(QStringLiteral("hh:mm:ss")))
            << f22[QStringLiteral("fmt")].toString().toStdString();
        // Each cell of E24:E28 keeps the three rules that have a condition;
        // no rule that compares is without its operands.
        QStringList legacy;
        for (const QJsonValue& value : identity[QStringLiteral("conditional")].toArray()) {
            const QJsonObject rule = value.toObject();
            QStringList formulas;
            for (const QJsonValue& f : rule[QStringLiteral("formula")].toArray())
                formulas << f.toString();
            if (rule[QStringLiteral("type")] == QStringLiteral("cellIs") ||
                rule[QStringLiteral("type")] == QStringLiteral("expression"))
                EXPECT_FALSE(formulas.isEmpty() || formulas.contains(QString()))
                    << rule[QStringLiteral("sqref")].toString().toStdString();
            if (rule[QStringLiteral("sqref")].toString() == QStringLiteral("E26"))
                legacy << rule[QStringLiteral("type")].toString() + QLatin1Char(' ') +
                              rule[QStringLiteral("operator")].toString() + QLatin1Char(' ') +
                              formulas.join(QLatin1Char(';'));
        }
        EXPECT_EQ(legacy.join(QStringLiteral(" | ")).toStdString(),
                  "cellIs greaterThan 40 | expression  Identité!$A$24<20 | cellIs notBetween 25;35");
        // The notes' shapes (one note on both sites' sheets): the one whose
        // file gives 200 is that translucent, the others opaque.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TQstArchive package(file.readAll());
        QString shapes;
        for (const QString& entry : package.FilesIn(QStringLiteral("xl/drawings")))
            if (entry.endsWith(QStringLiteral(".vml")))
                shapes += QString::fromLatin1(package.Extract(entry));
        static const QRegularExpression fill(QStringLiteral("<v:fill ([^/]*)/>"));
        QStringList fills;
        for (auto it = fill.globalMatch(shapes); it.hasNext();)
            fills << it.next().captured(1).simplified();
        fills.sort();
        EXPECT_EQ(fills.join(QStringLiteral(" | ")).toStdString(),
                  "color2=\"#E1FFE1\" | color2=\"#E1FFE1\" | color2=\"#FFE1E1\" | color2=\"#FFFFE1\" | "
                  "opacity=\"0.784313725490196\" color2=\"#E1FFFF\"");
    }
}

} // namespace
