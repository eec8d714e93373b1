/*
 * Checks how the link text of a sheet cell becomes either a jump inside the questionnaire or an
 * address handed to the desktop. The tests work outwards: TQstHLink::Parse splits a string,
 * CheckExternalLink decides on an address, ResolveHyperlink finds where a cell's link leads, and
 * FollowHyperlink acts on it. The first three tests are plain tables that need no document. The
 * others build on the QstHyperlinks fixture, whose helpers fill cells of a two-page questionnaire
 * while the log is captured. Links and components have to be in place before a cell is resolved,
 * and a desktop double has to be in scope before a link is followed.
 */
#include "QstDesktopDouble.h"
#include "QstTestSupport.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/interaction/QstHyperlink.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"

#include <QTemporaryDir>

namespace {

TEST(QstHLink, GrammarOfInternalLinks)
{
    // One link text and the parts expected from it. An index of -1 means the text carries none;
    // the parts of an invalid row are fillers that are not compared.
    struct Case {
        const char* text;
        bool valid;
        bool page;
        const char* group;
        const char* item;
        const char* pattern;
        const char* target;
        int index;
    };
    const Case cases[] = {
        {"qstp://'Page 2'", true, true, "", "", "", "Page 2", -1},
        {"QSTP://page 2", true, true, "", "", "", "page 2", -1},
        {"  qstp://G.Item.'Sheet'", true, true, "G", "Item", "", "Sheet", -1},
        {"qstp://Page.2", true, true, "", "Page", "", "2", -1},
        {"qsth://Total", true, false, "", "", "", "Total", -1},
        {"qsth://Total.2", true, false, "", "", "", "Total", 2},
        {"qsth://Group.Item.Total", true, false, "Group", "Item", "", "Total", -1},
        {"qsth://G.I.P?Total.3", true, false, "G", "I", "P", "Total", 3},
        {"qsth://?Total", true, false, "", "", "", "?Total", -1},
        {"qsth://\"a.b\".c", true, false, "", "a.b", "", "c", -1},
        {"qsth://a.b.c.d", false, false, "", "", "", "", -1},
        {"qsth://", false, false, "", "", "", "", -1},
        {"qstx://a", false, false, "", "", "", "", -1},
        {"https://example.org", false, false, "", "", "", "", -1},
        {"", false, false, "", "", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TQstHLink link;
        // The result and the Valid field have to agree, so callers may rely on either.
        EXPECT_EQ(link.Parse(QString::fromUtf8(c.text)), c.valid);
        EXPECT_EQ(link.Valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(link.PageLink, c.page);
        EXPECT_EQ(link.Group, QString::fromUtf8(c.group));
        EXPECT_EQ(link.Item, QString::fromUtf8(c.item));
        EXPECT_EQ(link.Pattern, QString::fromUtf8(c.pattern));
        EXPECT_EQ(link.Target, QString::fromUtf8(c.target));
        EXPECT_EQ(link.Index, c.index);
        // The flags must match the parts: HasGroup is set just when the group is not empty,
        // HasIndex just when an index of 0 or more was read.
        EXPECT_EQ(bool(link.Flags & TQstHLink::HasGroup), *c.group != 0);
        EXPECT_EQ(bool(link.Flags & TQstHLink::HasIndex), c.index >= 0);
    }
}

TEST(QstHLink, OnlyWebAndMailAddressesLeave)
{
    struct Case {
        const char* text;
        const char* opened; // null: refused
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"HTTP://Example.org", "http://example.org"},
        {"https://host/@user", "https://host/@user"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"mailto:a@b?subject=x", "mailto:a@b?subject=x"},
        {"javascript:alert(1)", nullptr},
        {"JavaScript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"smb://server/share", nullptr},
        {"data:text/html,<b>x</b>", nullptr},
        {"vbscript:msgbox", nullptr},
        {"C:\\Windows\\system32\\calc.exe", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"www.example.org", nullptr},
        {"someone@example.org", nullptr}, // the resolution adds "mailto:", not the check
        {"https://", nullptr},
        {"https://exa mple.org", nullptr},
        {"https://example.org/\nfile:///etc/passwd", nullptr},
        {"https://example.org/\r", nullptr},
        {"mailto:/etc/passwd", nullptr},
        {"mailto:", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QUrl url;
        QString reason;
        const bool allowed = CheckExternalLink(QString::fromUtf8(c.text), url, reason);
        EXPECT_EQ(allowed, c.opened != nullptr);
        if (allowed) {
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.opened));
            EXPECT_TRUE(reason.isEmpty());
        } else {
            // A refusal must give a reason, and on a single line, even for the row whose address
            // itself holds a line break.
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
        }
    }
}

// A mail address reaches the desktop with its recipients, subject and body
// alone: nothing it could attach, copy to or add as a header.
TEST(QstHLink, MailAddressesKeepRecipientsSubjectAndBody)
{
    struct Case {
        const char* text;
        const char* opened; // null: refused
        // The fields left out, in lower case and in the order they appear, joined with ", ". A
        // fragment is listed last with its "#".
        const char* dropped;
    };
    const Case cases[] = {
        {"mailto:a@b.example?attach=/etc/passwd&attachment=file:///home/user/.ssh/id_rsa", "mailto:a@b.example",
         "attach, attachment"},
        {"mailto:a@b.example?subject=Hi&bcc=spy@evil.example&cc=x@evil.example&to=y@evil.example",
         "mailto:a@b.example?subject=Hi", "bcc, cc, to"},
        // A line break in a body stays text; in a subject it becomes a blank.
        {"mailto:a@b.example?body=Hello%0D%0ABcc:%20spy@evil.example", "mailto:a@b.example?body=Hello%0D%0ABcc%3A%20spy%40evil.example", ""},
        {"mailto:a@b.example?subject=Hi%0D%0ABcc:%20spy@evil.example&body=x", "mailto:a@b.example?subject=Hi%20%20Bcc%3A%20spy%40evil.example&body=x", ""},
        {"mailto:a@b.example?Subject=1&subject=2&BODY=x&body=y", "mailto:a@b.example?subject=1&body=x", "subject, body"},
        {"mailto:a@b.example?In-Reply-To=%3C1@x%3E&X-Mailer=z#frag", "mailto:a@b.example", "in-reply-to, x-mailer, #frag"},
        {"mailto:a@b.example,c@d.example?subject=%C3%A9t%C3%A9", "mailto:a@b.example,c@d.example?subject=%C3%A9t%C3%A9", ""},
        {"mailto:jos%C3%A9@b.example", "mailto:jos%C3%A9@b.example", ""},
        {"mailto:a@b.example,/etc/passwd", nullptr, ""},
        {"mailto:a@b@c.example", nullptr, ""},
        {"mailto:?to=a@b.example", nullptr, ""},
        {"mailto:a@-b.example", nullptr, ""},
        {"mailto:a..b@c.example", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QUrl url;
        QString reason;
        QStringList dropped;
        EXPECT_EQ(CheckExternalLink(QString::fromUtf8(c.text), url, reason, &dropped), c.opened != nullptr);
        // For a refused row c.opened is null and fromUtf8 gives an empty string, so this line also
        // demands that the url stays empty after a refusal.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.opened));
        EXPECT_EQ(dropped.join(QStringLiteral(", ")), QString::fromUtf8(c.dropped));
    }
}

// A questionnaire in Answer mode with two empty pages. Links under test sit on page1, where
// Resolve looks for them; their targets may be on either page.
class QstHyperlinks : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // The operator table is shared by the whole process, so it is set up just once however
        // many tests run.
        if (!TOperatorCharTable::IsInitialized())
            TOperatorCharTable::Initialize();
        page1 = q.Workbook().AddQstSheet(QStringLiteral("Page 1"));
        page2 = q.Workbook().AddQstSheet(QStringLiteral("Page 2"));
    }
    // A hyperlink component at (col, row) of `sheet` whose link formula is `formula`.
    void Link(TQstSheet* sheet, int col, int row, const QString& formula)
    {
        // The cell gets its hyperlink component first and the link itself afterwards. The name is
        // built from the position, so (1, 2) gives "Link1_2"; the same position on two sheets
        // would give the same name twice.
        auto* component = new TQstComponentHyperlink(&q);
        component->SetName(QStringLiteral("Link%1_%2").arg(col).arg(row));
        q.SetCellComponent(*sheet, ssPoint(col, row), component);
        const TssCell anchor(sheet, col, row);
        auto link = std::make_unique<TssHyperlink>(anchor);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with a
        // cell that has no link. The message shows the formula that was not accepted.
        ASSERT_TRUE(link->SetFormulaText(formula, q.Workbook().FormatSettings(), flEN)) << formula.toStdString();
        // The sheet takes over the link object here; the cell is given what AddHyperlink returns,
        // so `link` must not be used after this line.
        TssCell(sheet, col, row).SetHyperlink(sheet->AddHyperlink(std::move(link)));
    }
    void Text(TQstSheet* sheet, int col, int row, const QString& text)
    {
        // Turns plain text into a formula with a string constant. Quotes are doubled as formulas
        // require, so a"b becomes ="a""b", and an empty text becomes ="". The copy is needed
        // because replace changes the string in place.
        Link(sheet, col, row, QStringLiteral("=\"%1\"").arg(QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    }
    // Puts an edit component called `name` into a cell, which makes it a possible target for qsth
    // links.
    TQstComponentEdit* Bind(TQstSheet* sheet, int col, int row, const QString& name)
    {
        auto* c = new TQstComponentEdit(&q);
        c->SetName(name);
        q.SetCellComponent(*sheet, ssPoint(col, row), c);
        return c;
    }
    void Pattern(const QString& xml)
    {
        // The UTF-8 bytes are a temporary that lives until the end of this statement. That is
        // enough because the element is used inside the callback; it must not be kept beyond it.
        WithElement(xml.toUtf8().constData(), [&](TSAXElement& e) { TQstPatternBuilder::LoadFromXml(q, e); });
    }
    int Resolve(int col, int row, QString& external, TQstLinkTarget& target, TQstComponentDefinition** component = nullptr)
    {
        // Starts as null, so a caller sees null whenever the resolution names no component.
        TQstComponentDefinition* found = nullptr;
        // Note the order: here the component comes before the target, in this helper after it.
        const int kind = ResolveHyperlink(*page1, col, row, external, found, target);
        if (component)
            *component = found;
        return kind;
    }

    // The order of these members matters. The log is built from the folder's path, so the folder
    // comes first, and as members are destroyed in reverse, the log is gone before the folder is
    // removed.
    QTemporaryDir folder;
    TQstLogCapture log{folder.path()};
    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* page1 = nullptr;
    TQstSheet* page2 = nullptr;
};

TEST_F(QstHyperlinks, PagesAndPlainComponentCells)
{
    // Each row of column 1 holds one link, and the row number picks its expectation below. Row 2
    // shows that scheme and page name match in any letter case.
    Text(page1, 1, 1, QStringLiteral("qstp://'Page 2'"));
    Text(page1, 1, 2, QStringLiteral("QSTP://page 2"));
    Text(page1, 1, 3, QStringLiteral("qstp://Nowhere"));
    Text(page1, 1, 4, QStringLiteral("qsth://Age"));
    Text(page1, 1, 5, QStringLiteral("qsth://Group.Item.Total"));
    Text(page1, 1, 6, QStringLiteral("qsth://Nothing"));
    Text(page1, 1, 7, QString());
    Bind(page2, 3, 4, QStringLiteral("Age"));
    struct Case {
        int row;
        int kind;
        TQstSheet* sheet;
        int col;
        int targetRow;
    };
    // A page link leads to cell (1, 1) of that page. "Age" is found on page2 although its link is
    // on page1. Unknown names and the empty text give qlkNone and leave the target untouched at
    // null, 0, 0.
    for (const Case& c : {Case{1, qlkPage, page2, 1, 1}, Case{2, qlkPage, page2, 1, 1}, Case{3, qlkNone, nullptr, 0, 0},
                          Case{4, qlkComponent, page2, 3, 4}, Case{5, qlkNone, nullptr, 0, 0},
                          Case{6, qlkNone, nullptr, 0, 0}, Case{7, qlkNone, nullptr, 0, 0}}) {
        SCOPED_TRACE(c.row);
        QString external;
        TQstLinkTarget target;
        TQstComponentDefinition* component = nullptr;
        EXPECT_EQ(Resolve(1, c.row, external, target, &component), c.kind);
        EXPECT_EQ(target.Sheet, c.sheet);
        EXPECT_EQ(target.Col, c.col);
        EXPECT_EQ(target.Row, c.targetRow);
        EXPECT_EQ(component != nullptr, c.kind == qlkComponent);
        EXPECT_TRUE(external.isEmpty());
    }
    // The log is not cleared between the rows, so the line written for row 6 can still be found
    // after the loop.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("4 Invalid hyperlink: qsth://Nothing"))) << log.lines.join('\n').toStdString();
    // A cell without a hyperlink leads nowhere.
    QString external;
    TQstLinkTarget target;
    EXPECT_EQ(Resolve(5, 5, external, target), qlkNone);
}

TEST_F(QstHyperlinks, RepeatedComponentsByIndexAndPattern)
{
    Bind(page1, 3, 10, QStringLiteral("Total"));
    // C10 is column 3, row 10, the cell just bound to Total, so that component becomes part of the
    // pattern.
    Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"C10:C10\"/>"));
    // Two further items follow the first, so Total now stands in rows 10, 11 and 12.
    page1->GetPattern(0)->AppendItems(2);
    Text(page1, 1, 1, QStringLiteral("qsth://Total.2"));
    Text(page1, 1, 2, QStringLiteral("qsth://Total.9"));
    Text(page1, 1, 3, QStringLiteral("qsth://Total"));
    QString external;
    TQstLinkTarget target;
    TQstComponentDefinition* component = nullptr;
    EXPECT_EQ(Resolve(1, 1, external, target, &component), qlkComponent);
    // The index counts from 1: item 2 is at row 10 + 2 - 1 = 11.
    EXPECT_EQ(target.Row, 11);
    // For this repeated item the kind is still qlkComponent but no component is returned; the
    // target cell alone says where to go.
    EXPECT_EQ(component, nullptr);
    EXPECT_EQ(Resolve(1, 2, external, target), qlkComponent);
    EXPECT_EQ(target.Row, 12); // beyond the end: the last
    EXPECT_EQ(Resolve(1, 3, external, target), qlkComponent);
    EXPECT_EQ(target.Row, 10);

    // Total in a second pattern: ambiguous without the pattern's name.
    Bind(page1, 5, 20, QStringLiteral("Total"));
    Pattern(QStringLiteral("<p s=\"0\" name=\"Q\" range=\"E20:E20\"/>"));
    Text(page1, 1, 4, QStringLiteral("qsth://q?Total"));
    // Cleared so that the line looked for below must come from the next resolution.
    log.lines.clear();
    // The same cell led to row 11 above. A second Total is enough to make its link ambiguous, and
    // nothing is chosen on a guess.
    EXPECT_EQ(Resolve(1, 1, external, target), qlkNone);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("1 Invalid hyperlink: qsth://Total.2, ambiguous target. Use pattern name.")))
        << log.lines.join('\n').toStdString();
    // The pattern's name settles it, in any letter case: "q" finds Q, whose Total is at E20,
    // column 5, row 20.
    EXPECT_EQ(Resolve(1, 4, external, target), qlkComponent);
    EXPECT_EQ(target.Col, 5);
    EXPECT_EQ(target.Row, 20);
}

TEST_F(QstHyperlinks, FollowingOpensOnlyWhatTheCheckLetsThrough)
{
    // The formula is written out in full, quotes included, because these rows go to Link directly
    // and not through Text.
    struct Case {
        const char* formula;
        const char* opened; // what the desktop's log shows; null: refused with a box and a log line
    };
    const Case cases[] = {
        {"=\"https://example.org/form\"", "open https://example.org/form"},
        {"=\"someone@example.org\"", "open mailto:someone@example.org"},
        {"=\" someone@example.org \"", "open mailto:someone@example.org"},
        {"=\"https://host/@user\"", "open https://host/@user"},
        {"=\"javascript:alert(1)\"", nullptr},
        {"=\"file:///etc/passwd\"", nullptr},
        {"=\"smb://server/share\"", nullptr},
        {"=\"data:text/html,x\"", nullptr},
        // A plain address is one address, nothing after it.
        {"=\"evil@example.org:javascript\"", nullptr},
        {"=\"a@b.example?cc=x@evil.example\"", nullptr},
        {"=\"a@b.example&attach=/etc/passwd\"", nullptr},
        {"=\"notes.txt\"", nullptr},
        {"=\"mailto:a@b.example?attach=/etc/passwd&subject=Hi\"", "open mailto:a@b.example?subject=Hi"},
        // Marks a plain address may hold are the address's, not the link's.
        {"=\"a#b@x.example\"", "open mailto:a%23b@x.example"},
        {"=\"a{b}~c@x.example\"", "open mailto:a%7Bb%7D~c@x.example"},
        {"=\"jos\u00E9@x.example\"", "open mailto:jos%C3%A9@x.example"},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // A new scope for each row, so its desktop log and message boxes hold what this row caused
        // and nothing else.
        TQstDesktopScope desktop;
        Link(page1, 1, row, QString::fromUtf8(c.formula));
        log.lines.clear();
        // Each case keeps its own row on page1; the links stay there after the loop.
        FollowHyperlink(*page1, 1, row++);
        if (c.opened) {
            EXPECT_EQ(desktop.desktop->log, QStringList{QString::fromUtf8(c.opened)});
            EXPECT_TRUE(desktop.boxes->Texts.isEmpty());
            // What a mail address lost is in the log.
            EXPECT_EQ(log.lines.filter(QStringLiteral("Mail link fields dropped: ")),
                      QString::fromUtf8(c.opened).contains(QLatin1String("subject"))
                          ? QStringList{QStringLiteral("1 Mail link fields dropped: attach")}
                          : QStringList());
        } else {
            EXPECT_TRUE(desktop.desktop->log.isEmpty()) << desktop.desktop->log.join('\n').toStdString();
            // ASSERT rather than EXPECT, because front() below must not be called on an empty
            // list.
            ASSERT_EQ(desktop.boxes->Texts.size(), 1);
            EXPECT_TRUE(desktop.boxes->Texts.front().startsWith(QStringLiteral("Ce lien n'est pas une adresse web")));
            EXPECT_EQ(log.lines.filter(QStringLiteral("1 Hyperlink refused: ")).size(), 1) << log.lines.join('\n').toStdString();
        }
    }
    // The refusal in English.
    Language(lgEnglish);
    TQstDesktopScope desktop;
    // Row 5 is the fifth entry of the table above. Adding or moving entries before it means
    // changing this number.
    FollowHyperlink(*page1, 1, 5); // javascript:
    ASSERT_EQ(desktop.boxes->Texts.size(), 1);
    // The box shows the message, a carriage return, then the refused link as written in the cell.
    EXPECT_EQ(desktop.boxes->Texts.front(), "This link is no web or mail address; it is not opened:\rjavascript:alert(1)");
}

TEST_F(QstHyperlinks, DesignModeFollowsNothing)
{
    // The fixture's questionnaire is in Answer mode, so this test builds its own, and sets the
    // link by hand because Link works on `q`.
    TQuestionnaire design(TQuestionnaire::Design);
    auto* sheet = design.Workbook().AddQstSheet(QStringLiteral("S"));
    auto* component = new TQstComponentHyperlink(&design);
    design.SetCellComponent(*sheet, ssPoint(1, 1), component);
    auto link = std::make_unique<TssHyperlink>(TssCell(sheet, 1, 1));
    link->SetFormulaText(QStringLiteral("=\"https://example.org\""), design.Workbook().FormatSettings(), flEN);
    TssCell(sheet, 1, 1).SetHyperlink(sheet->AddHyperlink(std::move(link)));
    TQstDesktopScope desktop;
    FollowHyperlink(*sheet, 1, 1);
    // A web address of this kind is opened in Answer mode, so the empty log comes down to the
    // mode.
    EXPECT_TRUE(desktop.desktop->log.isEmpty());
}

} // namespace
