// Layers point one way: a source under a lower layer's folder never includes a
// header of a higher layer or of a sibling, nor declares one of their classes
// ahead (`class X;` naming a class a higher layer defines). ARCHITECTURE.md
// shows the tables below as its layer block (TheMapShowsTheTable), and every
// folder has a row and every row a folder.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A layer is named by its folder below src/ ("common", "spreadsheet/model",
// "qst/core"); a forbidden name covers the folders below it too.
struct TLayerRule {
    QString Layer;
    QStringList Forbidden;
    // Core code: no header of Qt Widgets (it links QtCore and QtGui and tests headless).
    bool NoWidgets = false;
    // Classes of a forbidden layer this one may still name ahead (never include).
    QStringList NamedAhead = {};
};

// The spreadsheet from the bottom up, each folder with the siblings it may
// include. The model and calc are one library and reach each other; the
// DrawingML vocabularies and units sit below both; the chart model
// (`charts`) sits above the model whose cells it reads; its rendering goes in
// `paint` (`paint/charts`) and its parts in `xlsx`.
struct TSubFolder {
    const char* Folder;
    QStringList Allowed;
    bool Core;
};
const TSubFolder kSpreadsheetFolders[] = {
    {"drawingml", {}, true},
    {"model", {"calc", "drawingml"}, true},
    {"calc", {"model", "drawingml"}, true},
    {"charts", {"model", "calc", "drawingml"}, true},
    // The sheet's screen, by role: `editors` are the in-place editor widgets
    // (they know no view), `paint` draws every pixel (the snapshot it is
    // given, cell controls, comment pop-ups, tabs, charts), `view` holds the
    // view state (layout, scroll position, pixels to cells) and builds the
    // snapshot, `viewcontrol` is the widget that takes input and owns the
    // tabs and the editors.
    {"editors", {}, false},
    {"clipboard", {"model", "calc", "drawingml"}, false},
    {"paint", {"model", "calc", "drawingml", "charts"}, false},
    {"view", {"model", "calc", "drawingml", "charts", "paint"}, false},
    {"print", {"model", "calc", "drawingml", "charts", "paint"}, false},
    {"xlsx", {"model", "calc", "drawingml", "charts"}, false},
    {"viewcontrol", {"model", "calc", "drawingml", "charts", "paint", "view", "editors", "clipboard"}, false},
};

// The questionnaire engine. Its core is in rooms: the document (the
// questionnaire, its workbook and sheets, cell information, components,
// patterns, objects, texts, printing settings, the change record) at the
// bottom; beside each other above it, the archive and its part readers (io)
// and what the user's hand does to a document (interaction: host hooks,
// clipboard, attachments, links); above them, the export to an XLSX package,
// which writes the links' formulas. The printing reads the document; the reader
// of older files (v2) fills it through the readers' shared parts and the
// printing settings; the widgets (gui) sit above them all (the printing
// reaches its dialog through a host the program installs). No source sits
// straight in src/qst or src/qst/core (see EveryQstFolderHasItsPlace).
const TSubFolder kQstFolders[] = {
    {"core/document", {}, true},
    {"core/io", {"core/document"}, true},
    {"core/interaction", {"core/document"}, true},
    {"core/export", {"core/document", "core/interaction"}, true},
    {"print", {"core/document"}, false},
    {"gui", {"core/document", "core/interaction", "print"}, false},
    {"v2", {"core/document", "core/io", "print"}, false},
};

// The real campaign dialogs, one folder each below forms/campaigndialogs.
// The rest of the forms reach them only through the record of
// forms/campaigndialogs (the program fills it), and they reach each other the
// same way; the run dialogs alone build on the action editors' base form.
const QStringList kCampaignDialogFolders{"actioneditors", "rundialogs", "messages", "users"};

QStringList Prefixed(const QString& prefix, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << prefix + n;
    return out;
}

template <size_t N>
QStringList Names(const TSubFolder (&folders)[N])
{
    QStringList names;
    for (const TSubFolder& f : folders)
        names << QLatin1String(f.Folder);
    return names;
}

// One rule a folder of `top`: the higher layers, and its siblings but those it may include.
template <size_t N>
void AddFolderRules(std::vector<TLayerRule>& rules, const QString& top, const TSubFolder (&folders)[N],
                    const QStringList& higher)
{
    for (const TSubFolder& f : folders) {
        QStringList siblings;
        for (const QString& other : Names(folders))
            if (other != QLatin1String(f.Folder) && !f.Allowed.contains(other))
                siblings << other;
        rules.push_back({top + QLatin1Char('/') + QLatin1String(f.Folder),
                         higher + Prefixed(top + QLatin1Char('/'), siblings), f.Core});
    }
}

std::vector<TLayerRule> Rules()
{
    std::vector<TLayerRule> rules{
        {"common", {"hxclient", "spreadsheet", "qst", "forms", "program"}},
        {"hxclient", {"spreadsheet", "qst", "forms", "program"}},
    };
    AddFolderRules(rules, QStringLiteral("spreadsheet"), kSpreadsheetFolders, {"hxclient", "qst", "forms", "program"});
    AddFolderRules(rules, QStringLiteral("qst"), kQstFolders, {"forms", "program"});
    // The sheet and the pattern filter declare their loaders, which io defines
    // beside the archive's reader (QstSheetReader.cpp, QstPatternFilterReader.cpp).
    // The workbook's host hands on the image cells' part, which the painter
    // defines (paint/ssCellImagesHost.h), as it hands on its other parts.
    for (TLayerRule& rule : rules)
        if (rule.Layer == QLatin1String("qst/core/document"))
            rule.NamedAhead = {QStringLiteral("TQstReader")};
        else if (rule.Layer == QLatin1String("spreadsheet/model"))
            rule.NamedAhead = {QStringLiteral("IssCellImagesHost")};
    rules.push_back({"forms", QStringList{"program"} + Prefixed("forms/campaigndialogs/", kCampaignDialogFolders)});
    for (const QString& dialogs : kCampaignDialogFolders) {
        QStringList others = kCampaignDialogFolders;
        others.removeAll(dialogs);
        if (dialogs == QLatin1String("rundialogs"))
            others.removeAll(QStringLiteral("actioneditors"));
        rules.push_back({QStringLiteral("forms/campaigndialogs/") + dialogs,
                         QStringList{"program"} + Prefixed("forms/campaigndialogs/", others)});
    }
    return rules;
}

// The layer of a path below src/ (a source's or an include's); empty outside the layers.
QString LayerOf(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return QString();
    const QString& top = parts[0];
    if (top == QLatin1String("spreadsheet"))
        return parts.size() > 2 ? top + QLatin1Char('/') + parts[1] : top;
    if (top == QLatin1String("qst")) {
        for (const TSubFolder& f : kQstFolders)
            if (path.startsWith(QStringLiteral("qst/%1/").arg(QLatin1String(f.Folder))))
                return top + QLatin1Char('/') + QLatin1String(f.Folder);
        return QStringLiteral("qst/core");
    }
    if (top == QLatin1String("forms")) {
        if (parts.size() > 3 && parts[1] == QLatin1String("campaigndialogs") && kCampaignDialogFolders.contains(parts[2]))
            return QStringLiteral("forms/campaigndialogs/") + parts[2];
        return top;
    }
    if (top == QLatin1String("common") || top == QLatin1String("hxclient") || top == QLatin1String("program"))
        return top;
    return QString();
}

bool IsForbidden(const TLayerRule& rule, const QString& layer)
{
    for (const QString& f : rule.Forbidden)
        if (layer == f || layer.startsWith(f + QLatin1Char('/')))
            return true;
    return false;
}

struct TSource {
    QString Path;   // below src/
    QStringList Lines;
};

// Every .h and .cpp below src/.
const std::vector<TSource>& Sources()
{
    static const std::vector<TSource> sources = [] {
        std::vector<TSource> all;
        const QDir src(QStringLiteral(HX_SOURCE_DIR "/src"));
        QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            TSource s{src.relativeFilePath(path), {}};
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                s.Lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            else
                s.Lines << QStringLiteral("#error unreadable");
            all.push_back(std::move(s));
        }
        return all;
    }();
    return sources;
}

// A line that defines a class or struct; its name is the first capture.
const QRegularExpression& ClassDefinition()
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^\s*(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?:[:{]|$))"));
    return definition;
}

// The layers whose headers define each class or struct.
const QHash<QString, QSet<QString>>& ClassLayers()
{
    static const QHash<QString, QSet<QString>> layers = [] {
        const QRegularExpression& definition = ClassDefinition();
        QHash<QString, QSet<QString>> map;
        for (const TSource& s : Sources()) {
            if (!s.Path.endsWith(QLatin1String(".h")))
                continue;
            const QString layer = LayerOf(s.Path);
            for (const QString& line : s.Lines) {
                const QRegularExpressionMatch m = definition.match(line);
                if (m.hasMatch())
                    map[m.captured(1)].insert(layer);
            }
        }
        return map;
    }();
    return layers;
}

const QSet<QString>& WidgetHeaders()
{
    static const QSet<QString> headers = [] {
        // A few lower-case headers forward to classes that moved to QtGui or
        // QtCore; those are not widgets.
        const QDir widgets(QStringLiteral(HX_QT_WIDGETS_INCLUDE_DIR));
        const QDir gui(widgets.filePath(QStringLiteral("../QtGui")));
        const QDir core(widgets.filePath(QStringLiteral("../QtCore")));
        QSet<QString> names;
        for (const QString& name : widgets.entryList(QDir::Files))
            if (!gui.exists(name) && !core.exists(name))
                names.insert(name);
        return names;
    }();
    return headers;
}

// "path:line: text" for every include of a forbidden layer, every forward
// declaration of a class only forbidden layers define, and (in core code)
// every Qt Widgets header, in the sources of `rule`'s layer.
QStringList Breaches(const TLayerRule& rule)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"));
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*;)"));
    QStringList found;
    for (const TSource& s : Sources()) {
        if (LayerOf(s.Path) != rule.Layer)
            continue;
        for (int i = 0; i < s.Lines.size(); ++i) {
            const QString line = s.Lines[i].trimmed();
            bool breach = false;
            if (const QRegularExpressionMatch m = include.match(line); m.hasMatch()) {
                const QString target = m.captured(1);
                const QString layer = LayerOf(target);
                breach = !layer.isEmpty() && IsForbidden(rule, layer);
                const QString header = target.startsWith(QLatin1String("QtWidgets/")) ? target.mid(10) : target;
                breach = breach || (rule.NoWidgets && WidgetHeaders().contains(header));
            } else if (const QRegularExpressionMatch d = declaration.match(line); d.hasMatch()) {
                const QSet<QString> owners = ClassLayers().value(d.captured(1));
                breach = !owners.isEmpty() && !rule.NamedAhead.contains(d.captured(1)) &&
                         std::all_of(owners.begin(), owners.end(), [&](const QString& l) { return IsForbidden(rule, l); });
            }
            if (breach)
                found << QStringLiteral("src/%1:%2: %3").arg(s.Path).arg(i + 1).arg(line);
        }
    }
    return found;
}

TEST(Layers, NoLowerLayerReachesAHigherOne)
{
    for (const TLayerRule& rule : Rules()) {
        const QStringList found = Breaches(rule);
        EXPECT_TRUE(found.isEmpty()) << rule.Layer.toStdString() << ":\n"
                                     << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Layers, EverySpreadsheetFolderHasItsPlace)
{
    // A folder the table does not know would escape the rules of its siblings.
    const QStringList known = Names(kSpreadsheetFolders);
    const QStringList present =
        QDir(QStringLiteral(HX_SOURCE_DIR "/src/spreadsheet")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(present.isEmpty());
    for (const QString& folder : present)
        EXPECT_TRUE(known.contains(folder)) << "src/spreadsheet/" << folder.toStdString() << " has no row";
}

TEST(Layers, EveryQstFolderHasItsPlace)
{
    // Every source of the engine sits in a folder of the table: none straight
    // in src/qst or in src/qst/core, whose rooms have their own rows.
    const QStringList sources{QStringLiteral("*.h"), QStringLiteral("*.cpp")};
    const QDir qst(QStringLiteral(HX_SOURCE_DIR "/src/qst"));
    const QDir core(qst.filePath(QStringLiteral("core")));
    EXPECT_TRUE(qst.entryList(sources, QDir::Files).isEmpty());
    EXPECT_TRUE(core.entryList(sources, QDir::Files).isEmpty());
    const QStringList known = Names(kQstFolders);
    QStringList present;
    for (const QString& folder : qst.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (folder != QLatin1String("core"))
            present << folder;
    for (const QString& room : core.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        present << QStringLiteral("core/") + room;
    ASSERT_GT(present.size(), 3);
    for (const QString& folder : present)
        EXPECT_TRUE(known.contains(folder)) << "src/qst/" << folder.toStdString() << " has no row";
    for (const QString& folder : known)
        EXPECT_TRUE(present.contains(folder)) << "the row of src/qst/" << folder.toStdString() << " has no folder";
}

// A check that finds nothing because it reads nothing would pass forever:
// each kind of breach is seen where one is known to be.
TEST(Layers, TheCheckSeesAnInclude)
{
    const TLayerRule programIncludesCommon{"program", {"common"}};
    EXPECT_FALSE(Breaches(programIncludesCommon).isEmpty());
}

TEST(Layers, TheCheckSeesAForwardDeclaration)
{
    // The layout declares the workbook ahead (`class TssWorkbook;`); were
    // the model above the view, that would be one.
    const TLayerRule viewBelowModel{"spreadsheet/view", {"spreadsheet/model"}};
    const QStringList found = Breaches(viewBelowModel);
    const QRegularExpression expected(QStringLiteral(R"(ssSheetViewInfo\.h:\d+: class TssWorkbook;$)"));
    EXPECT_FALSE(found.filter(expected).isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, TheCheckSeesAClassNamedAheadUnlessAllowed)
{
    // The document names the archive's reader ahead for its loaders; without
    // its allowance, that is a breach.
    const TLayerRule documentBelowIo{"qst/core/document", {"qst/core/io"}, true};
    const QRegularExpression expected(QStringLiteral(R"(QstSheet\.h:\d+: class TQstReader;$)"));
    EXPECT_FALSE(Breaches(documentBelowIo).filter(expected).isEmpty());
    TLayerRule allowed = documentBelowIo;
    allowed.NamedAhead = {QStringLiteral("TQstReader")};
    EXPECT_TRUE(Breaches(allowed).filter(expected).isEmpty());
}

TEST(Layers, TheCheckSeesAWidgetHeader)
{
    ASSERT_TRUE(WidgetHeaders().contains(QStringLiteral("QWidget")));
    const TLayerRule viewControlAsCore{"spreadsheet/viewcontrol", {}, true};
    EXPECT_FALSE(Breaches(viewControlAsCore).isEmpty());
}

TEST(Layers, TheModelKnowsNothingOfTheScreen)
{
    // The workbook reaches its view, its observers and its host only through
    // interfaces of its own; no folder of the sheet's screen may be named.
    const std::vector<TLayerRule> rules = Rules();
    const auto model = std::find_if(rules.begin(), rules.end(),
                                    [](const TLayerRule& r) { return r.Layer == QLatin1String("spreadsheet/model"); });
    ASSERT_NE(model, rules.end());
    for (const char* screen : {"view", "viewcontrol", "editors", "paint", "print", "clipboard"})
        EXPECT_TRUE(IsForbidden(*model, QStringLiteral("spreadsheet/") + QLatin1String(screen))) << screen;
    EXPECT_TRUE(Breaches(*model).isEmpty()) << Breaches(*model).join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, PathsFindTheirLayerAndItsNeighbours)
{
    const std::vector<TLayerRule> rules = Rules();
    auto forbidden = [&](const QString& from, const QString& to) {
        for (const TLayerRule& r : rules)
            if (r.Layer == from)
                return IsForbidden(r, to);
        ADD_FAILURE() << "no rule for " << from.toStdString();
        return false;
    };
    EXPECT_EQ(LayerOf(QStringLiteral("spreadsheet/paint/charts/ssChartPainter.h")), QStringLiteral("spreadsheet/paint"));
    EXPECT_EQ(LayerOf(QStringLiteral("qst/core/io/QstReader.h")), QStringLiteral("qst/core/io"));
    EXPECT_EQ(LayerOf(QStringLiteral("qst/core/document/QstSheet.h")), QStringLiteral("qst/core/document"));
    EXPECT_EQ(LayerOf(QStringLiteral("forms/campaigndialogs/CampaignDialogs.h")), QStringLiteral("forms"));
    EXPECT_EQ(LayerOf(QStringLiteral("forms/campaigndialogs/messages/MessageEditor.h")),
              QStringLiteral("forms/campaigndialogs/messages"));
    EXPECT_EQ(LayerOf(QStringLiteral("forms/compartments/HxSelectAxesFromTable.h")), QStringLiteral("forms"));
    struct Case {
        const char* From;
        const char* To;
        bool Forbidden;
    };
    for (const Case& c : {Case{"spreadsheet/model", "spreadsheet/charts", true},
                          Case{"spreadsheet/charts", "spreadsheet/model", false},
                          Case{"spreadsheet/paint", "spreadsheet/charts", false},
                          Case{"spreadsheet/xlsx", "spreadsheet/charts", false},
                          Case{"spreadsheet/charts", "spreadsheet/paint", true},
                          Case{"spreadsheet/charts", "spreadsheet/xlsx", true},
                          Case{"qst/core/document", "qst/core/io", true},
                          Case{"qst/core/document", "qst/core/interaction", true},
                          Case{"qst/core/io", "qst/core/interaction", true},
                          Case{"qst/core/interaction", "qst/core/io", true},
                          Case{"qst/core/interaction", "qst/core/document", false},
                          Case{"qst/core/interaction", "qst/core/export", true},
                          Case{"qst/core/export", "qst/core/interaction", false},
                          Case{"qst/print", "qst/core/io", true},
                          Case{"qst/v2", "qst/core/io", false},
                          Case{"qst/core/io", "qst/v2", true},
                          Case{"forms", "forms/campaigndialogs/rundialogs", true},
                          Case{"forms/campaigndialogs/users", "forms/campaigndialogs/messages", true},
                          Case{"forms/campaigndialogs/users", "forms", false},
                          // The compartment dialogs sit below the campaign dialogs that open them.
                          Case{"forms/campaigndialogs/actioneditors", "forms/compartments", false},
                          Case{"forms/campaigndialogs/users", "forms/compartments", false},
                          // A forms folder (the compartment dialogs' layer) never reaches a campaign dialog,
                          // and the client's widgets below never reach the forms.
                          Case{"forms", "forms/campaigndialogs/actioneditors", true},
                          Case{"hxclient", "forms/compartments", true}})
        EXPECT_EQ(forbidden(QLatin1String(c.From), QLatin1String(c.To)), c.Forbidden) << c.From << " -> " << c.To;
}

// ---------------------------------------------------------------- the chart rooms
// A chart's classes live in their rooms: the chart model, its painting and the
// package's chart part writer. Elsewhere a chart is reached through the model's
// drawing interfaces, never by casting down to one of its classes; and the chart
// model holds data, so that it includes (and its own folder names) none of Qt's
// painting types.

const QStringList kChartRooms{"spreadsheet/charts/", "spreadsheet/paint/charts/", "spreadsheet/xlsx/ssXLSXChartPart."};
// The chart model's files: its folder, and the model's drawing interfaces (includes only).
const QStringList kChartModel{"spreadsheet/charts/", "spreadsheet/model/sheet/ssSheetDrawing."};

bool StartsWithAny(const QString& path, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return path.startsWith(p); });
}

// A line without its line comment.
QString CodeOf(const QString& line)
{
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    return comment < 0 ? line : line.left(comment);
}

// The classes and structs the headers of the chart rooms define.
const QSet<QString>& ChartClasses()
{
    static const QSet<QString> classes = [] {
        QSet<QString> names;
        for (const TSource& s : Sources())
            if (s.Path.endsWith(QLatin1String(".h")) && StartsWithAny(s.Path, kChartRooms))
                for (const QString& line : s.Lines)
                    if (const QRegularExpressionMatch m = ClassDefinition().match(line); m.hasMatch())
                        names.insert(m.captured(1));
        return names;
    }();
    return classes;
}

// "path:line: text" for each cast to a chart class in `lines` of `path` (below src/), unless in one of `rooms`.
QStringList ChartCasts(const QString& path, const QStringList& lines, const QStringList& rooms)
{
    static const QRegularExpression cast(QStringLiteral(
        R"(\b(?:dynamic_cast|static_cast|reinterpret_cast|qobject_cast|dynamic_pointer_cast|static_pointer_cast)\s*<\s*(?:const\s+)?(\w+))"));
    QStringList found;
    if (StartsWithAny(path, rooms))
        return found;
    for (int i = 0; i < lines.size(); ++i) {
        QRegularExpressionMatchIterator it = cast.globalMatch(CodeOf(lines[i]));
        while (it.hasNext())
            if (ChartClasses().contains(it.next().captured(1)))
                found << QStringLiteral("src/%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

// "path:line: text" for each painting type of Qt the chart model's `lines` include or (in its folder) name.
QStringList PaintingTypes(const QString& path, const QStringList& lines, const QStringList& model)
{
    static const QRegularExpression include(QStringLiteral(
        R"(^\s*#\s*include\s*<(?:QtGui/)?(?:QBrush|QPen|QPainter|QPainterPath|QGradient|QLinearGradient|QRadialGradient)>)"));
    static const QRegularExpression name(QStringLiteral(R"(\b(?:QBrush|QPen|QPainter|QPainterPath)\b)"));
    QStringList found;
    if (!StartsWithAny(path, model))
        return found;
    const bool ownFolder = path.startsWith(QLatin1String("spreadsheet/charts/"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = CodeOf(lines[i]);
        if (include.match(code).hasMatch() || (ownFolder && name.match(code).hasMatch()))
            found << QStringLiteral("src/%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

// The chart model's own classes (its folder's headers), without the ports it
// names for the rooms above it to implement (IssChartShapeSink, ...).
const QSet<QString>& ChartModelClasses()
{
    static const QSet<QString> classes = [] {
        static const QRegularExpression port(QStringLiteral("^I(?:ss)?[A-Z]"));
        QSet<QString> names;
        for (const TSource& s : Sources())
            if (s.Path.endsWith(QLatin1String(".h")) && s.Path.startsWith(QLatin1String("spreadsheet/charts/")))
                for (const QString& line : s.Lines)
                    if (const QRegularExpressionMatch m = ClassDefinition().match(line);
                        m.hasMatch() && !port.match(m.captured(1)).hasMatch())
                        names.insert(m.captured(1));
        return names;
    }();
    return classes;
}

// "path:line: text" for each class in `lines` of `path` that derives from a
// chart model class, unless `path` is in the model's folder: the chart is
// data, and what draws it holds it rather than being it. A class head may run
// over several lines up to its brace.
QStringList ChartModelSubclasses(const QString& path, const QStringList& lines, const QSet<QString>& model)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?::(?!:)|$))"));
    static const QRegularExpression base(QStringLiteral(R"((?:^|[:,])\s*(?:(?:public|protected|private|virtual)\s+)*([A-Za-z_]\w*))"));
    QStringList found;
    if (path.startsWith(QLatin1String("spreadsheet/charts/")))
        return found;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = head.match(CodeOf(lines[i]));
        if (!m.hasMatch())
            continue;
        QString bases = CodeOf(lines[i]).mid(m.capturedEnd(1));
        for (int j = i + 1; !bases.contains(QLatin1Char('{')) && !bases.contains(QLatin1Char(';')) && j < lines.size(); ++j)
            bases += QLatin1Char(' ') + CodeOf(lines[j]);
        bases = bases.section(QLatin1Char('{'), 0, 0);
        QRegularExpressionMatchIterator it = base.globalMatch(bases);
        while (it.hasNext())
            if (model.contains(it.next().captured(1))) {
                found << QStringLiteral("src/%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
                break;
            }
    }
    return found;
}

TEST(ChartRooms, OnlyTheChartModelDerivesFromItsClasses)
{
    ASSERT_TRUE(ChartModelClasses().contains(QStringLiteral("TssChart")));
    ASSERT_TRUE(ChartModelClasses().contains(QStringLiteral("TssChartGraphic")));
    QStringList found;
    for (const TSource& s : Sources())
        found << ChartModelSubclasses(s.Path, s.Lines, ChartModelClasses());
    EXPECT_TRUE(found.isEmpty()) << "hold the chart instead of deriving from it:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ChartRooms, TheSubclassCheckSeesABreach)
{
    // The model's own groups derive from its classes: read as if outside, the tree has breaches.
    QStringList inside;
    for (const TSource& s : Sources())
        if (s.Path.startsWith(QLatin1String("spreadsheet/charts/")))
            inside << ChartModelSubclasses(QStringLiteral("elsewhere/") + s.Path, s.Lines, ChartModelClasses());
    EXPECT_FALSE(inside.isEmpty());
    const struct {
        const char* Path;
        const char* Code;
        int Found;
    } cases[] = {
        {"spreadsheet/paint/charts/ssChartRenderer.h", "class TssRenderedChart : public TssChart,\n    public IssDrawingRenderer {", 1},
        {"spreadsheet/paint/charts/ssChartRenderer.h", "class TssRenderedChart final\n    : public IssDrawingHints,\n      public TssChart {", 1},
        {"qst/core/io/QstSheetChart.h", "struct TQstChart : TssChart {", 1},
        {"spreadsheet/xlsx/ssXLSXChartPart.h", "class TssBar : protected virtual TssChartGraphic {", 1},
        {"spreadsheet/paint/charts/ssChartLayout.h", "class TssChartLayout : public IssChartShapeSink {", 0},
        {"spreadsheet/paint/charts/ssChartRenderer.h", "class TssChartRenderer : public IssChartPresentation, public IssDrawingRenderer {", 0},
        {"spreadsheet/paint/charts/ssChartRenderer.h", "// class TssOld : public TssChart {", 0},
        {"spreadsheet/paint/charts/ssChartRenderer.h", "class TssChartRenderer;", 0},
        {"spreadsheet/paint/charts/ssChartShapes.h", "class TssSeriesShape : public TssShape {", 0},
        {"spreadsheet/charts/ssChartBar.h", "class TssBarChart : public TssChartGraphic {", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartModelSubclasses(QLatin1String(c.Path), QString::fromUtf8(c.Code).split(QLatin1Char('\n')),
                                       ChartModelClasses())
                      .size(),
                  c.Found)
            << c.Code;
}

TEST(ChartRooms, OnlyTheChartRoomsCastToAChartClass)
{
    ASSERT_TRUE(ChartClasses().contains(QStringLiteral("TssChart")));
    ASSERT_TRUE(ChartClasses().contains(QStringLiteral("TssChartRenderer")));
    QStringList found;
    for (const TSource& s : Sources())
        found << ChartCasts(s.Path, s.Lines, kChartRooms);
    EXPECT_TRUE(found.isEmpty()) << "reach the chart through the drawing interfaces:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ChartRooms, TheChartModelIncludesNoPaintingType)
{
    QStringList found;
    for (const TSource& s : Sources())
        found << PaintingTypes(s.Path, s.Lines, kChartModel);
    EXPECT_TRUE(found.isEmpty()) << "brushes, pens and painters are made in paint/charts:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ChartRooms, TheChecksSeeABreach)
{
    // The rooms themselves cast and paint: read as if they were outside, the tree has breaches of both kinds.
    QStringList casts;
    QStringList painting;
    for (const TSource& s : Sources()) {
        casts << ChartCasts(s.Path, s.Lines, {});
        painting << PaintingTypes(s.Path, s.Lines, {QStringLiteral("spreadsheet/paint/charts/")});
    }
    EXPECT_FALSE(casts.isEmpty());
    EXPECT_FALSE(painting.isEmpty());
    const struct {
        const char* Path;
        const char* Code;
        int Casts;
        int Painting;
    } cases[] = {
        {"spreadsheet/paint/ssSheetPainter.cpp", "if (auto* c = dynamic_cast<TssChartRenderer*>(d.get()))", 1, 0},
        {"qst/print/QstPrinting.cpp", "const auto& c = static_cast<const TssChart&>(*d);", 1, 0},
        {"spreadsheet/xlsx/ssXLSXDrawings.cpp", "auto c = std::dynamic_pointer_cast<TssChart>(drawing);", 1, 0},
        {"spreadsheet/paint/ssSheetPainter.cpp", "auto* p = dynamic_cast<ISheetPicture*>(d.get());", 0, 0},
        {"spreadsheet/paint/ssSheetPainter.cpp", "// dynamic_cast<TssChart*>(d) read in a comment", 0, 0},
        {"spreadsheet/paint/charts/ssChartShapes.cpp", "auto* s = dynamic_cast<TssSeriesShape*>(shape);", 0, 0},
        {"spreadsheet/xlsx/ssXLSXChartPart.cpp", "auto* c = dynamic_cast<TssChart*>(&m_chart);", 0, 0},
        {"spreadsheet/charts/ssChartStyles.h", "#include <QBrush>", 0, 1},
        {"spreadsheet/charts/ssChartStyles.cpp", "QPen pen(Qt::red);", 0, 1},
        {"spreadsheet/model/sheet/ssSheetDrawing.h", "#include <QtGui/QPainter>", 0, 1},
        {"spreadsheet/paint/charts/ssChartBrushes.h", "#include <QBrush>", 0, 0},
    };
    for (const auto& c : cases) {
        const QStringList lines{QString::fromUtf8(c.Code)};
        EXPECT_EQ(ChartCasts(QLatin1String(c.Path), lines, kChartRooms).size(), c.Casts) << c.Code;
        EXPECT_EQ(PaintingTypes(QLatin1String(c.Path), lines, kChartModel).size(), c.Painting) << c.Code;
    }
}

// The questionnaire sheet is asked for by type in the document room alone
// (QstSheetOf, and the workbook's typed accessors); everyone else takes what
// those give. "path:line: text" for every cast to TQstSheet outside `room`.
QStringList QstSheetCasts(const QString& room)
{
    static const QRegularExpression cast(
        QStringLiteral(R"((?:dynamic|static|reinterpret)_cast\s*<\s*(?:const\s+)?TQstSheet\s*[*&])"));
    QStringList found;
    for (const TSource& s : Sources()) {
        if (s.Path.startsWith(room + QLatin1Char('/')))
            continue;
        for (int i = 0; i < s.Lines.size(); ++i)
            if (cast.match(s.Lines[i]).hasMatch())
                found << QStringLiteral("src/%1:%2: %3").arg(s.Path).arg(i + 1).arg(s.Lines[i].trimmed());
    }
    return found;
}

TEST(Layers, OnlyTheQstDocumentCastsToItsSheet)
{
    const QStringList found = QstSheetCasts(QStringLiteral("qst/core/document"));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, TheCheckSeesACastToTheQstSheet)
{
    // The document room's own cast, seen when another room is the one allowed.
    const QStringList found = QstSheetCasts(QStringLiteral("qst/core/io"));
    const QRegularExpression expected(
        QStringLiteral(R"(^src/qst/core/document/QstSheet\.cpp:\d+: .*dynamic_cast<TQstSheet\*>)"));
    EXPECT_FALSE(found.filter(expected).isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------- the sheet tabs
// The tabs of a shown workbook and the moves between sheets are the view
// control's: the model announces what happens to its sheets and keeps no tab
// list of its own. "path:line: text" for each line of code under one of
// `model` (folders below src/) that names the tab list.
QStringList TabListNames(const QString& path, const QStringList& lines, const QStringList& model)
{
    static const QRegularExpression name(QStringLiteral(R"(\bTssSheetTabs?\b|\bssSheetTabs\.h\b)"));
    QStringList found;
    if (!StartsWithAny(path, model))
        return found;
    for (int i = 0; i < lines.size(); ++i)
        if (name.match(CodeOf(lines[i])).hasMatch())
            found << QStringLiteral("src/%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
    return found;
}

const QStringList kSpreadsheetModel{QStringLiteral("spreadsheet/model/")};

TEST(SheetTabs, TheModelNamesNoTabList)
{
    QStringList found;
    for (const TSource& s : Sources())
        found << TabListNames(s.Path, s.Lines, kSpreadsheetModel);
    EXPECT_TRUE(found.isEmpty()) << "the view control keeps the tabs (IssWorkbookObserver tells it):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(SheetTabs, TheCheckSeesABreach)
{
    // The view control names its tab list: read as if it were the model, it breaches.
    QStringList found;
    for (const TSource& s : Sources())
        found << TabListNames(s.Path, s.Lines, {QStringLiteral("spreadsheet/viewcontrol/")});
    EXPECT_FALSE(found.isEmpty());
    const struct {
        const char* Path;
        const char* Code;
        int Breaches;
    } cases[] = {
        {"spreadsheet/model/workbook/ssWorkbook.h", "#include \"spreadsheet/viewcontrol/ssSheetTabs.h\"", 1},
        {"spreadsheet/model/workbook/ssWorkbook.h", "    std::unique_ptr<TssSheetTabs> m_tabs;", 1},
        {"spreadsheet/model/workbook/ssWorkbook.cpp", "    const TssSheetTab& tab = Tab(i);", 1},
        {"spreadsheet/model/sheet/ssSheet.h", "class TssSheetTabs;", 1},
        {"spreadsheet/model/workbook/ssWorkbook.cpp", "    // the view's TssSheetTabs follow", 0},
        {"spreadsheet/model/workbook/ssWorkbook.cpp", "    TssSheetTabsOfOwn other;", 0},
        {"spreadsheet/viewcontrol/ssShownWorkbook.h", "    TssSheetTabs m_tabs;", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabListNames(QLatin1String(c.Path), {QString::fromUtf8(c.Code)}, kSpreadsheetModel).size(),
                  c.Breaches)
            << c.Code;
}

// The block under "Layers" in ARCHITECTURE.md is the tables above written out: one line a folder
// of the spreadsheet and of the questionnaire engine, the siblings it may include, and whether it
// is core code. A folder added, moved or given new neighbours changes both, or this fails with
// the block to paste.
QString LayerMap()
{
    QString out;
    auto write = [&out](const QString& top, const auto& folders) {
        for (const TSubFolder& f : folders) {
            const QString name = (top + QLatin1Char('/') + QLatin1String(f.Folder)).leftJustified(26);
            const QString allowed = f.Allowed.isEmpty() ? QStringLiteral("-") : f.Allowed.join(QStringLiteral(", "));
            out += (name + allowed + (f.Core ? QStringLiteral("  (core)") : QString())).trimmed() + QLatin1Char('\n');
        }
    };
    write(QStringLiteral("spreadsheet"), kSpreadsheetFolders);
    write(QStringLiteral("qst"), kQstFolders);
    return out;
}

TEST(Layers, TheMapShowsTheTable)
{
    QFile file(QStringLiteral(HX_SOURCE_DIR "/ARCHITECTURE.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    const QString open = QStringLiteral("```layers\n");
    const qsizetype begin = text.indexOf(open);
    ASSERT_GE(begin, 0) << "ARCHITECTURE.md has no ```layers block";
    const qsizetype end = text.indexOf(QStringLiteral("```"), begin + open.size());
    ASSERT_GT(end, begin);
    const QString block = text.mid(begin + open.size(), end - begin - open.size());
    EXPECT_EQ(block.toStdString(), LayerMap().toStdString()) << "the block to paste:\n" << LayerMap().toStdString();
}

} // namespace
