// What a user reads when a questionnaire file cannot be opened: the session's
// language, the part (or sheet) and element in the user's terms, and the true
// reason; never a class name of the program or a library's own words.

#include "QstTestSupport.h"
#include "support/qst/QstxBuilder.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/io/QstSheetReader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <vector>

namespace {

// Nothing of the program's inside reaches the message.
void ExpectNoInternals(const QString& message)
{
    // Matching is case-sensitive and by substring, so the short prefix "TQst" catches TQstReader
    // and TQstSheet alike, and "EQst" any exception class that starts so. The carriage return is
    // in the list because a message assembled from Windows line ends would carry one. EXPECT_FALSE
    // lets the loop go on, so one bad message reports each fragment it contains.
    for (const char* internal : {"Exception", "EQst", "EConvert", "EXml", "TQst", "TSAX", "Tss", "TNumber", "LoadFromXml",
                                 "libxml", "\r"})
        EXPECT_FALSE(message.contains(QLatin1String(internal))) << message.toStdString();
}

// An archive that must be refused, and what the refusal says in each language.
struct TRefusalCase {
    // Used only for the trace, so that a failure in a long table can be tied to its row.
    const char* name;
    // The finished archive bytes. They are packed once, when the table is built, and read again
    // for each language, so both texts are checked against the same input.
    QByteArray archive;
    // Bytes in UTF-8, like the other expected text, because they are compared with
    // QString::toStdString(), which yields UTF-8. The whole message must match, down to the French
    // space before a colon.
    QByteArray french;
    QByteArray english;
};

// Fixture that turns a table of broken archives into checks of the exact message. Its helpers are
// static and keep no state, so lambdas in the tests can call them without capturing anything.
class QstReadMessagesTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, as the language switching of the tests rests on it.
        QstLanguageTest::SetUp();
        // This table belongs to the formula tokenizer. Some cases hold formulas the reader has to
        // take in, such as "1+" in A1, so it is filled before any archive is read.
        TOperatorCharTable::Initialize();
    }
    // Loads the archive into a new questionnaire and returns the message the reader left. The
    // message is produced during the load, so the language must be set before the call. A file
    // that loads after all is reported here, and the text is still returned for the caller to
    // compare.
    static QString Refusal(const QByteArray& archive)
    {
        // A new questionnaire and reader for each call, so that what a refused load leaves half
        // filled cannot affect the next case or the second language.
        TQuestionnaire q(TQuestionnaire::Design);
        TQstReader reader(q, false);
        QString message;
        // EXPECT and not ASSERT: Google Test's fatal assertions return without a value, which a
        // function returning QString does not allow.
        EXPECT_FALSE(reader.LoadFromStream(archive, message));
        return message;
    }
    // Builds an archive from the builder's default contents with a single part set to the given
    // XML, so the fault under test is the only departure from the default. The sheet name "Q1" in
    // the expected messages comes from those defaults when only sheets/sheet0.xml is changed.
    static QByteArray With(const QByteArray& part, const QByteArray& xml)
    {
        QstxBuilder archive;
        // Parts is keyed by entry name, so this takes the place of a part of that name, or adds it
        // if there is none.
        archive.Parts[part] = xml;
        return archive.Pack();
    }
    // Runs each case in both languages and compares the message whole, then looks for internals.
    // None of these checks is fatal, so one wrong text does not hide the cases after it.
    static void ExpectRefusals(const std::vector<TRefusalCase>& cases)
    {
        for (const TRefusalCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The lambda receives the language it runs under and uses it to pick the expected
            // text: English for lgEnglish, French otherwise. The archive is loaded inside the
            // lambda, since a message obtained outside it would be in one language only.
            InBoth([&](int language) {
                const QString message = Refusal(c.archive);
                // Both sides become std::string so that a failure prints readable text and not a
                // dump of a QByteArray or QString.
                EXPECT_EQ(message.toStdString(), (language == lgEnglish ? c.english : c.french).toStdString());
                ExpectNoInternals(message);
            });
        }
    }
};

TEST_F(QstReadMessagesTest, PartFaultsAreToldInTheSessionsLanguage)
{
    QstxBuilder noStyles;
    // The part is taken out, not emptied: an empty part would still be found in the archive, and
    // the missing-part message would not be reached.
    noStyles.Parts.remove("styles.xml");
    QstxBuilder noPicture;
    // The target is relative to the sheets folder, so "../medias/logo.png" leads to the entry
    // "medias/logo.png", which is not packed. The expected message names that resolved entry.
    noPicture.Parts["sheets/sheet0.xml"] =
        "<sheet><pictures><p target=\"../medias/logo.png\"><sizesinfo type=\"2\" topLeft=\"2,3\"/></p></pictures></sheet>";
    QstxBuilder twice;
    // Extra appends an entry beside those of Parts. Setting Parts["props.xml"] would replace the
    // default one, and the archive would hold the name once.
    twice.Extra.push_back({"props.xml", "<props version=\"7\"/>"});
    // Positions in the XML messages point just past the last character read: "<tables><comments>"
    // has 18 characters, giving column 19, and "<rows></row>" on the second line has 12, giving
    // column 13. Cells are named from r and c, both counted from 1, so r=2 with c=3 is C2. The row
    // number 4294967297 is 2^32 + 1, which would turn into row 1 if it were cut to 32 bits. The
    // sheets "Data" and "DATA" clash because names are compared without regard to case.
    const std::vector<TRefusalCase> cases = {
        {"absent part", noStyles.Pack(), "La partie \"styles.xml\" du questionnaire est absente",
         "The questionnaire's part \"styles.xml\" is missing"},
        {"absent picture", noPicture.Pack(),
         "Feuille \"Q1\" invalide : l'image \"medias/logo.png\" est absente du questionnaire",
         "Invalid sheet \"Q1\": the picture \"medias/logo.png\" is missing from the questionnaire"},
        {"duplicate entry", twice.Pack(), "La partie \"props.xml\" figure deux fois dans le questionnaire",
         "The questionnaire's part \"props.xml\" is there twice"},
        {"not a ZIP archive", QByteArray("PK\x03\x04 this is no archive", 24),
         "Ce fichier n'est pas une archive de questionnaire lisible : ce n'est pas une archive ZIP",
         "This file is not a readable questionnaire archive: it is not a ZIP archive"},
        {"props of another root", With("props.xml", "<sheet version=\"7\"/>"),
         "Partie props.xml invalide : <sheet> où <props> est attendu",
         "Invalid part props.xml: <sheet> where <props> is expected"},
        {"sheet of another root", With("sheets/sheet0.xml", "<props><rows/></props>"),
         "Feuille \"Q1\" invalide : <props> où <sheet> est attendu",
         "Invalid sheet \"Q1\": <props> where <sheet> is expected"},
        {"number past 32 bits", With("sheets/sheet0.xml", "<sheet><rows><row r=\"4294967297\"><c c=\"1\"/></row></rows></sheet>"),
         "Feuille \"Q1\" invalide : valeur \"4294967297\" non valable pour l'attribut r",
         "Invalid sheet \"Q1\": invalid value \"4294967297\" of attribute r"},
        {"style value", With("styles.xml", "<styles><styles><s Halign=\"300\"/></styles></styles>"),
         "Partie styles.xml invalide : valeur \"300\" non valable pour l'attribut Halign",
         "Invalid part styles.xml: invalid value \"300\" of attribute Halign"},
        {"XML cut short", With("tables.xml", "<tables><comments>"),
         "Partie tables.xml invalide : XML mal formé à la ligne 1, colonne 19 : le document est tronqué",
         "Invalid part tables.xml: malformed XML at line 1, column 19: the document is cut short"},
        {"XML end tag", With("sheets/sheet0.xml", "<sheet>\n<rows></row></sheet>"),
         "Feuille \"Q1\" invalide : XML mal formé à la ligne 2, colonne 13 : balise de fin </row> au lieu de </rows>",
         "Invalid sheet \"Q1\": malformed XML at line 2, column 13: end tag </row> where </rows> is expected"},
        {"style of no font", With("styles.xml", "<styles><styles><s fontIdx=\"3\"/></styles></styles>"),
         "Partie styles.xml invalide : police n° 3 introuvable",
         "Invalid part styles.xml: Cannot find font index 3"},
        {"component of no kind", With("components.xml", "<components><components><c t=\"zz\"/></components></components>"),
         "Partie components.xml invalide : type de composant \"zz\" inconnu",
         "Invalid part components.xml: Unknown component type zz"},
        {"formula that does not compile",
         With("sheets/sheet0.xml", "<sheet><rows><row r=\"1\"><c c=\"1\"><f>1+</f></c></row></rows></sheet>"),
         "Feuille \"Q1\" invalide : formule invalide en A1 : 1+", "Invalid sheet \"Q1\": Invalid formula at A1: 1+"},
        {"long formula that does not compile, quoted in part",
         With("sheets/sheet0.xml", "<sheet><rows><row r=\"2\"><c c=\"3\"><f>" + QByteArray("1+").repeated(60)
                                       + "</f></c></row></rows></sheet>"),
         "Feuille \"Q1\" invalide : formule invalide en C2 : " + QByteArray("1+").repeated(50) + "\u2026",
         "Invalid sheet \"Q1\": Invalid formula at C2: " + QByteArray("1+").repeated(50) + "\u2026"},
        {"formula longer than any may be",
         With("sheets/sheet0.xml", "<sheet><rows><row r=\"1\"><c c=\"2\"><f>1" + QByteArray("+1").repeated(131072)
                                       + "</f></c></row></rows></sheet>"),
         "Feuille \"Q1\" invalide : la formule de la cellule B1 compte 262145 caractères, plus que les 262144 qu'une "
         "formule peut compter",
         "Invalid sheet \"Q1\": the formula of cell B1 holds 262145 characters, more than the 262144 a formula may "
         "hold"},
        {"two sheets of one name",
         With("workbook.xml", "<workbook><sheets><sheet name=\"Data\"/><sheet name=\"DATA\"/></sheets></workbook>"),
         "Partie workbook.xml invalide : Deux feuilles ne peuvent pas porter le même nom \"DATA\"",
         "Invalid part workbook.xml: Two sheets cannot have the same name \"DATA\""},
        {"empty file", QByteArray(), "Ce fichier est vide : ce n'est pas un questionnaire",
         "This file is empty: it is not a questionnaire"},
        {"pattern of whole columns",
         With("containers.xml", "<containers><patterns><p s=\"0\" name=\"Low\" range=\"A:C\"/></patterns></containers>"),
         "Motif \"Low\" : un motif ne peut pas prendre des colonnes entières",
         "Pattern \"Low\": a pattern cannot take whole columns"},
        {"chart part cut short", [] {
             // A lambda called on the spot, as this case needs two entries and With sets only one.
             QstxBuilder chart;
             // The chart is reached through the sheet, so the message is built in two layers: the
             // chart part's own fault, then the sheet that refers to it.
             chart.Parts["sheets/sheet0.xml"] =
                 "<sheet><charts><chart target=\"../charts/chart1.xml\"><sizesinfo/></chart></charts></sheet>";
             // The text breaks off after two open elements. The root tag takes 26 characters and
             // "<c:chart>" 9, so the fault is told at column 36.
             chart.Extra.push_back({"charts/chart1.xml", "<c:chartSpace xmlns:c=\"x\"><c:chart>"});
             return chart.Pack();
         }(),
         "Feuille \"Q1\" invalide : Partie charts/chart1.xml invalide : XML mal formé à la ligne 1, colonne 36 : "
         "le document est tronqué",
         "Invalid sheet \"Q1\": Invalid part charts/chart1.xml: malformed XML at line 1, column 36: the document is cut "
         "short"},
        {"chart anchored off the sheet", [] {
             QstxBuilder chart;
             chart.Parts["sheets/sheet0.xml"] =
                 "<sheet><charts><chart target=\"../charts/chart1.xml\"><sizesinfo/></chart></charts></sheet>";
             // This chart part is well formed, so reading gets as far as the anchor. Its second
             // number, 99999999, is what puts the cell outside the sheet.
             chart.Extra.push_back({"charts/chart1.xml", "<chartSpace><qst><position editAs=\"oneCell\" "
                                                         "pos=\"5,99999999\"/></qst></chartSpace>"});
             return chart.Pack();
         }(),
         "Feuille \"Q1\" invalide : Partie charts/chart1.xml invalide : cellule d'ancrage \"5,99999999\" illisible "
         "ou hors de la feuille",
         "Invalid sheet \"Q1\": Invalid part charts/chart1.xml: anchor cell \"5,99999999\" unreadable or outside the "
         "sheet"},
        {"group of repeated sheets without sheets",
         With("containers.xml", "<containers><multitabs><g name=\"Sites\"/></multitabs></containers>"),
         "Multi-onglet \"Sites\" sans feuilles", "Multi-tab \"Sites\" has no sheets"},
        {"cell of no component",
         With("sheets/sheet0.xml", "<sheet><rows><row r=\"1\"><c c=\"1\" q=\"4\"/></row></rows></sheet>"),
         "Feuille \"Q1\" invalide : la cellule renvoie au composant n° 4, que la partie components.xml ne définit pas",
         "Invalid sheet \"Q1\": the cell refers to component 4, which the part components.xml does not define"},
        {"merged area off the sheet", With("sheets/sheet0.xml", "<sheet><merges><m r=\"1,1,4096,1\"/></merges></sheet>"),
         "Feuille \"Q1\" invalide : zone fusionnée hors de la feuille : colonne 4096, ligne 1",
         "Invalid sheet \"Q1\": merged area outside the sheet: column 4096, row 1"},
        {"irange past the last row",
         With("containers.xml", "<containers><patterns><p s=\"0\" name=\"Low\" range=\"A1048570:C1048570\" "
                                "irange=\"A1048570:C1048580\"/></patterns></containers>"),
         "Motif \"Low\" : zone initiale \"A1048570:C1048580\" illisible ou au-delà de la dernière ligne de la feuille",
         "Pattern \"Low\": initial range \"A1048570:C1048580\" unreadable or past the sheet's last row"},
        {"too many sheets", With("workbook.xml", "<workbook><sheets>" + QByteArray("<sheet name=\"s\"/>").repeated(TQstReader::MaxSheets + 1) + "</sheets></workbook>"),
         "Partie workbook.xml invalide : Trop de feuilles : 4097 (au plus 4096)",
         "Invalid part workbook.xml: Too many sheets: 4097 (at most 4096)"},
        {"too many fonts", With("styles.xml", "<styles><fonts>" + QByteArray("<font/>").repeated(TQstReader::MaxFonts + 1) + "</fonts></styles>"),
         "Partie styles.xml invalide : Trop de polices : 4097 (au plus 4096)",
         "Invalid part styles.xml: Too many fonts: 4097 (at most 4096)"},
        {"too many pictures",
         With("sheets/sheet0.xml", "<sheet><pictures>" + QByteArray("<p/>").repeated(TSAXQstSheetReader::MaxPictures + 1) + "</pictures></sheet>"),
         "Feuille \"Q1\" invalide : Trop d'images (au plus 4096)",
         "Invalid sheet \"Q1\": Too many pictures (at most 4096)"},
        {"picture of an unsupported type", [] {
             QstxBuilder picture;
             // Apart from the file extension, this is the same reference as in the absent picture
             // case.
             picture.Parts["sheets/sheet0.xml"] =
                 "<sheet><pictures><p target=\"../medias/logo.gif\"><sizesinfo type=\"2\" topLeft=\"2,3\"/></p></pictures></sheet>";
             // The entry is present, so the refusal must come from the type and not from a missing
             // file. The message quotes the extension, ".gif".
             picture.Extra.push_back({"medias/logo.gif", "GIF89a"});
             return picture.Pack();
         }(),
         "Feuille \"Q1\" invalide : type d'image non pris en charge : .gif",
         "Invalid sheet \"Q1\": Unsupported graphic type: .gif"},
    };
    // The limit cases in the table sit one past what is allowed. "1" followed by 131072 times "+1"
    // is 1 + 262144 = 262145 characters, against 262144. The sheet, font and picture lists take
    // their length from the reader's own constants plus one, but the texts spell out 4096 and
    // 4097, so changing a constant means changing the messages here. The repeated sheets all bear
    // the name "s", yet the count is what must be reported, not the duplicate name. The long
    // formula has 120 characters and is quoted up to 100, then an ellipsis.
    ExpectRefusals(cases);
}

// Values, formats, constraints, colours, charts and pictures a file got
// wrong: each refuses the document in the session's language, naming the
// part or sheet, and the cell, component or format, never a class or
// function of the program ("TssValue.LoadFromXml: invalid value type 9",
// "TNumberFormat.LoadFromXml: invalid digit count -5", "'NaN' is not a
// valid floating point value", "taille -1x-1" were said before).
TEST_F(QstReadMessagesTest, ValueFormatAndPictureFaultsNameWhereTheyAre)
{
    // The constraint case reads a component of type "e" and expects its bound to be refused. Were
    // that kind not registered, the reader could stop earlier, at an unknown component type.
    QstComponentRegistry::RegisterStandardKinds();
    // Wraps the body in the sheet element, so each case shows only the rows or data sources that
    // are at fault.
    const auto sheetWith = [](const QByteArray& body) { return With("sheets/sheet0.xml", "<sheet>" + body + "</sheet>"); };
    // Builds a complete bar chart and puts the given XML inside the value axis. Everything around
    // it is meant to read without complaint, so that the refusal is due to the axis content alone.
    const auto chartWith = [](const QByteArray& axis) {
        QstxBuilder chart;
        chart.Parts["sheets/sheet0.xml"] = "<sheet><charts><chart target=\"../charts/chart1.xml\"><sizesinfo type=\"1\" "
                                           "topLeft=\"1,1\" w=\"914400\" h=\"914400\"/></chart></charts></sheet>";
        // The two axes are tied by number: the bar chart lists 1 and 2, the category axis is 1 and
        // crosses 2, the value axis is 2 and crosses 1. Keep these in step when editing, or the
        // chart may be refused for another reason than the one tested.
        chart.Extra.push_back({"charts/chart1.xml",
                               "<chartSpace><chart><plotArea><barChart><barDir val=\"col\"/><axId val=\"1\"/>"
                               "<axId val=\"2\"/></barChart><catAx><axId val=\"1\"/><crossAx val=\"2\"/></catAx>"
                               "<valAx><axId val=\"2\"/>" + axis + "<crossAx val=\"1\"/></valAx></plotArea></chart>"
                               "</chartSpace>"});
        return chart.Pack();
    };
    QstxBuilder undecodable;
    undecodable.Parts["sheets/sheet0.xml"] =
        "<sheet><pictures><p target=\"../medias/logo.png\"><sizesinfo type=\"2\" topLeft=\"2,3\"/></p></pictures></sheet>";
    // The entry exists and its .png extension is a supported one, so reading passes both earlier
    // picture checks and fails on the content, whose first bytes are no PNG header.
    undecodable.Extra.push_back({"medias/logo.png", "this is no picture"});
    // Where a fault sits is told in the terms of its part: a cell for values and list items, a
    // number for formats, a number and name for components. The first format written in the file
    // is reported as number 8, while components count from 0, so the first one is component 0
    // "TAUX". A list item's cell comes from the text "B2" itself, not from row and column numbers.
    // NaN is refused both as a cell value and as a chart bound.
    const std::vector<TRefusalCase> cases = {
        {"value of no type", sheetWith("<rows><row r=\"2\"><c c=\"3\"><v t=\"9\">x</v></c></row></rows>"),
         "Feuille \"Q1\" invalide : cellule C2 : type de valeur 9 inconnu",
         "Invalid sheet \"Q1\": cell C2: unknown value type 9"},
        {"number of no kind", sheetWith("<rows><row r=\"2\"><c c=\"1\"><v f=\"12\">1</v></c></row></rows>"),
         "Feuille \"Q1\" invalide : cellule A2 : genre de nombre 12 inconnu",
         "Invalid sheet \"Q1\": cell A2: unknown number kind 12"},
        {"number that is none", sheetWith("<rows><row r=\"3\"><c c=\"2\"><v>NaN</v></c></row></rows>"),
         "Feuille \"Q1\" invalide : cellule B3 : \"NaN\" n'est pas un nombre",
         "Invalid sheet \"Q1\": cell B3: \"NaN\" is not a number"},
        {"error of no code", sheetWith("<rows><row r=\"1\"><c c=\"1\"><v t=\"4\">abc</v></c></row></rows>"),
         "Feuille \"Q1\" invalide : cellule A1 : code d'erreur \"abc\" inconnu",
         "Invalid sheet \"Q1\": cell A1: unknown error code \"abc\""},
        {"list item of no type", sheetWith("<datasources><d c=\"B2\" t=\"4\"><v t=\"7\">x</v></d></datasources>"),
         "Feuille \"Q1\" invalide : cellule B2 : type de valeur 7 inconnu",
         "Invalid sheet \"Q1\": cell B2: unknown value type 7"},
        {"negative digit count", With("styles.xml", "<styles><formats><f><s nPre=\"-5\"/></f></formats></styles>"),
         "Partie styles.xml invalide : format de nombre n° 8 : nombre de chiffres -5 invalide (de 0 à 1000)",
         "Invalid part styles.xml: number format 8: invalid digit count -5 (0 to 1000)"},
        {"format colour", With("styles.xml", "<styles><formats><f><s color=\"xyz\"/></f></formats></styles>"),
         "Partie styles.xml invalide : format de nombre n° 8 : couleur \"xyz\" invalide : un nombre hexadécimal est "
         "attendu",
         "Invalid part styles.xml: number format 8: invalid colour \"xyz\": a hexadecimal number is expected"},
        {"constraint bound", With("components.xml", "<components><components><c t=\"e\" h=\"TAUX\"><constraint type=\"2\" "
                                                    "min=\"abc\"/></c></components></components>"),
         "Partie components.xml invalide : composant n° 0 \"TAUX\" : contrainte : min \"abc\" n'est pas un nombre",
         "Invalid part components.xml: component 0 \"TAUX\": constraint: min \"abc\" is not a number"},
        {"style colour", With("styles.xml", "<styles><styles><s bkColor=\"zz\"/></styles></styles>"),
         "Partie styles.xml invalide : couleur \"zz\" non valable pour l'attribut bkColor",
         "Invalid part styles.xml: Invalid colour \"zz\" of attribute bkColor"},
        {"chart bound", chartWith("<scaling><min val=\"NaN\"/></scaling>"),
         "Feuille \"Q1\" invalide : Partie charts/chart1.xml invalide : valeur \"NaN\" non valable pour l'attribut val",
         "Invalid sheet \"Q1\": Invalid part charts/chart1.xml: invalid value \"NaN\" of attribute val"},
        {"picture that does not decode", undecodable.Pack(),
         "Feuille \"Q1\" invalide : Image ../medias/logo.png illisible : son en-tête ne se lit pas comme celui d'une "
         "image PNG",
         "Invalid sheet \"Q1\": Invalid picture ../medias/logo.png: its header does not read as that of a PNG "
         "picture"},
    };
    ExpectRefusals(cases);
}

// A zoom of 0 or below drew the sheet as a speck: it is taken into the
// view's range as any zoom is.
TEST_F(QstReadMessagesTest, ZoomOutsideTheViewsRangeIsClamped)
{
    // Two values below the range, zero and a negative one, and one far above it, so both ends are
    // exercised.
    for (const char* zoom : {"0", "-50", "100000"}) {
        SCOPED_TRACE(zoom);
        TQuestionnaire q(TQuestionnaire::Design);
        TQstReader reader(q, false);
        QString message;
        // Here the load must succeed, unlike in the other tests. ASSERT stops the test if it does
        // not, because the sheet looked up next might not exist; the reader's message is printed
        // to tell why.
        ASSERT_TRUE(reader.LoadFromStream(With("sheets/sheet0.xml", "<sheet><view zoom=\"" + QByteArray(zoom) + "\"/></sheet>"),
                                          message))
            << message.toStdString();
        const int shown = q.Workbook().GetSheet(0)->GetZoom();
        // The check is on the range, 25 to 400, and not on an exact result: 0 and -50 have to be
        // raised to at least 25, and 100000 brought down to at most 400.
        EXPECT_GE(shown, 25);
        EXPECT_LE(shown, 400);
    }
}

} // namespace
