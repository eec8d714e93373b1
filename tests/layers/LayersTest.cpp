// Layers point one way: a source under a lower layer's folder never includes a
// header of a higher layer or of a sibling, nor declares one of their classes
// ahead (`class X;` naming a class a higher layer defines). The map is the one
// in ARCHITECTURE.md; folders the issues have not written yet have their rows
// already, so that the first source put there is held to them.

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

// The questionnaire engine: its core (document, components, patterns,
// archive, formula language) below the layout, and the viewer, the input and
// the printing above the layout; the reader of older files (v2) above the
// printing, whose settings it fills; its widgets (gui) above them all (the
// printing reaches its dialog through a host the program installs). A source
// straight in src/qst would count as
// core; there is none (see EveryQstFolderHasItsPlace).
const TSubFolder kQstFolders[] = {
    {"core", {}, true},
    {"layout", {"core"}, false},
    {"input", {"core", "layout"}, false},
    {"print", {"core", "layout"}, false},
    {"viewer", {"core", "layout", "input"}, false},
    {"gui", {"core", "layout", "input", "print"}, false},
    {"v2", {"core", "layout", "print"}, false},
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
            if (parts.size() > 2 && parts[1] == QLatin1String(f.Folder))
                return top + QLatin1Char('/') + parts[1];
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

// The layers whose headers define each class or struct.
const QHash<QString, QSet<QString>>& ClassLayers()
{
    static const QHash<QString, QSet<QString>> layers = [] {
        static const QRegularExpression definition(
            QStringLiteral(R"(^\s*(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?:[:{]|$))"));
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
                breach = !owners.isEmpty() &&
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
    // Every source of the engine sits in a folder of the table.
    const QDir qst(QStringLiteral(HX_SOURCE_DIR "/src/qst"));
    EXPECT_TRUE(qst.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files).isEmpty());
    const QStringList known = Names(kQstFolders);
    const QStringList present = qst.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(present.isEmpty());
    for (const QString& folder : present)
        EXPECT_TRUE(known.contains(folder)) << "src/qst/" << folder.toStdString() << " has no row";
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

TEST(Layers, TheCheckSeesAWidgetHeader)
{
    ASSERT_TRUE(WidgetHeaders().contains(QStringLiteral("QWidget")));
    const TLayerRule viewControlAsCore{"spreadsheet/viewcontrol", {}, true};
    EXPECT_FALSE(Breaches(viewControlAsCore).isEmpty());
}

TEST(Layers, TheModelKnowsNothingOfTheScreen)
{
    // The workbook reaches its view, its tabs and its host only through
    // interfaces of its own; no folder of the sheet's screen may be named.
    const std::vector<TLayerRule> rules = Rules();
    const auto model = std::find_if(rules.begin(), rules.end(),
                                    [](const TLayerRule& r) { return r.Layer == QLatin1String("spreadsheet/model"); });
    ASSERT_NE(model, rules.end());
    for (const char* screen : {"view", "viewcontrol", "editors", "paint", "print", "clipboard"})
        EXPECT_TRUE(IsForbidden(*model, QStringLiteral("spreadsheet/") + QLatin1String(screen))) << screen;
    EXPECT_TRUE(Breaches(*model).isEmpty()) << Breaches(*model).join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, FoldersNotWrittenYetHaveTheirLayer)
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
    EXPECT_EQ(LayerOf(QStringLiteral("qst/QstFormulaLanguage.h")), QStringLiteral("qst/core"));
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
                          Case{"qst/core", "qst/layout", true},
                          Case{"qst/layout", "qst/viewer", true},
                          Case{"qst/viewer", "qst/layout", false},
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

} // namespace
