/*
 * Loads a questionnaire from its archive into a TQuestionnaire. LoadFromStream surrounds the
 * reading: it opens the archive, turns exceptions into the user's message, cleans up, has the
 * formulas calculated and picks the sheet to show, while Load takes the parts in an order on which
 * the later ones depend. ReadPart can count a part's raw bytes before it builds the element tree,
 * and the readers fill lists of styles, comments, locks and formats that other parts name by
 * position. What is read is charged to the budget of the TQstLoading that lives in LoadFromStream.
 * Pictures are charged from their headers and decoded later.
 */
#include "qst/core/io/QstReader.h"

#include "common/base/HxFormat.h"
#include "common/progress/WorkTurns.h"
#include "common/progress/WorkTurnsDevice.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/LogWriter.h"
#include "common/system/ExecutableFiles.h"
#include "common/xml/SAXElement.h"
#include "common/xml/XmlElementCount.h"
#include "common/xml/SimpleXmlReader.h"
#include "qst/core/document/QstMetafile.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/io/QstCountedReader.h"
#include "qst/core/io/QstLoading.h"
#include "qst/core/io/QstStructureReaders.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "common/text/NumberText.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"

#include <QImageReader>
#include <QScopeGuard>

#include <algorithm>

namespace {

const TLanguageStrings kSheetName{u"Feuil", u"Sheet"};
// Parts name a picture by its path relative to their own folder. ReadMedias builds its keys with
// the same prefix, so that a key taken from a part matches once folded.
const QString kMediaPrefix = QStringLiteral("../medias/");
const QString kSheetPart = QStringLiteral("sheets/sheet");
const QString kAnswerSheetPart = QStringLiteral("answers/sheets/sheet");
const TLanguageStrings& kNotQuestionnaire = QstText::NotQuestionnaire;
const TLanguageStrings kPictureUnreadable{u"Image %s illisible : %s", u"Invalid picture %s: %s"};
const TLanguageStrings kPictureHeader{u"Image %s illisible : son en-tête ne se lit pas comme celui d'une image %s",
                                      u"Invalid picture %s: its header does not read as that of a %s picture"};
const TLanguageStrings kPictureTooLarge{u"Image %s trop grande : %dx%d pixels (au plus %d)",
                                        u"Picture %s too large: %dx%d pixels (at most %d)"};
const TLanguageStrings kPicturesTooLarge{
    u"Image %s : %dx%d pixels de %d octets de plus dépassent le total des images du document (au plus %d octets "
    u"décodés)",
    u"Picture %s: %dx%d more pixels of %d bytes exceed the document's total for pictures (at most %d bytes "
    u"decoded)"};
// The budget passed by a picture after others filled it: what filled it first.
const TLanguageStrings kPicturesFilled{
    u"Images trop lourdes : %d images prennent déjà %d des %d octets décodés que le document admet, la plus grande "
    u"%s (%dx%d pixels) ; %s (%dx%d pixels de %d octets) n'y tient plus",
    u"Pictures too large: %d pictures take %d of the %d decoded bytes a document admits already, the largest %s "
    u"(%dx%d pixels); %s (%dx%d pixels of %d bytes) does not fit"};
// The part's own formats follow these, so its first one has index 8. ReadNumberFormats asserts
// that the formatter holds this many after a reset.
constexpr int kBuiltinFormats = 8;

const TLanguageStrings kMediaMissing{u"l'image \"%s\" est absente du questionnaire",
                                     u"the picture \"%s\" is missing from the questionnaire"};
const TLanguageStrings kStyleMissing{u"<%s> renvoie au style n° %d, que la partie styles.xml ne définit pas",
                                     u"<%s> refers to style %d, which the part styles.xml does not define"};
const TLanguageStrings kTableItemMissing{u"renvoi au n° %d de <%s> que la partie tables.xml ne définit pas",
                                         u"reference to item %d of <%s>, which the part tables.xml does not define"};
const TLanguageStrings kNumberFormatFault{u"format de nombre n° %d : %s", u"number format %d: %s"};
const TLanguageStrings kInvalidColour{u"couleur \"%s\" non valable pour l'attribut %s",
                                     u"Invalid colour \"%s\" of attribute %s"};
const TLanguageStrings kInvalidRectangle{u"rectangle \"%s\" non valable", u"Invalid rectangle \"%s\""};
const TLanguageStrings kInvalidEdge{u"bordure \"%s\" non valable", u"Invalid edge \"%s\""};
const TLanguageStrings kNumberFormatMissing{u"format de nombre n° %d introuvable",
                                            u"Number format index out of bounds: %d"};
const TLanguageStrings kDifferentialStyleMissing{u"style de mise en forme conditionnelle n° %s introuvable",
                                                 u"Cannot find differential style index %s"};
const TLanguageStrings kMediaTwice{u"le fichier \"%s\" figure deux fois", u"Duplicate key: %s"};
const TLanguageStrings kTamperedMedia{u"le fichier \"%s\" est un programme, pas une image",
                                      u"the file \"%s\" is a program, not a picture"};

// What the reader names the answers' folder while it reads them.
const QString kAnswersPart = QStringLiteral("answers");

// The part's structure is broken: the reader's error, in the user's language.
[[noreturn]] void RaiseMalformed(const char* part, const QString& detail)
{
    throw Exception(LangTextFmt(QstText::MalformedPart, QLatin1String(part), detail));
}

// Checks one child of a list against the name expected there, and refuses the part with both the
// child's and the parent's names in the message.
void RequireName(const char* part, const TSAXElement& element, const TSAXElement& parent, const char* name)
{
    if (element.LocalName() != QLatin1String(name))
        RaiseMalformed(part, LangTextFmt(QstText::UnexpectedChild, element.LocalName(), parent.LocalName(),
                                         QLatin1String(name)));
}

// A part whose root is another element is another document, not this part.
void RequireRoot(const TSAXElement* root, const char* name)
{
    // A null root passes: the handlers decide for themselves what an absent root means.
    if (root && root->LocalName() != QLatin1String(name))
        throw Exception(LangTextFmt(QstText::UnexpectedElement, root->LocalName(), QLatin1String(name)));
}

// Exception carries its message as a QString, which is taken as it is. The text of another
// exception is read as UTF-8.
QString ExceptionText(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&e))
        return ours->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The structure-only request holds only in Answer mode and is dropped silently in the others. The
// source language taken here is replaced by what TQstLoading::Begin answers at each load.
TQstReader::TQstReader(TQuestionnaire& questionnaire, bool structureOnly, const TQstArchiveLimits& limits)
    : m_questionnaire(questionnaire),
      m_structureOnly(structureOnly && questionnaire.Mode() == TQuestionnaire::Answer),
      m_limits(limits), m_settings(InvariantFormulaSettings()),
      m_sourceLanguage(questionnaire.Workbook().GetFormulaLanguage())
{
}

TQstReader::~TQstReader() = default;

// Gives a part's entry name: "styles" becomes "styles.xml", while "styles.xml" or "STYLES.XML" is
// left as it is.
QString TQstReader::PartEntry(const QString& part)
{
    return part.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? part : part + QStringLiteral(".xml");
}

// Turns a part's relative key into the archive's name for messages: "../medias/a.png" becomes
// "medias/a.png".
QString TQstReader::MediaName(const QString& key)
{
    return key.startsWith(QStringLiteral("../")) ? key.mid(3) : key;
}

// Adds to an error the place it comes from, using m_part and m_partSheet as the readers last set
// them. A text that already names its place is returned unchanged, so an error worded by an inner
// reader is not wrapped twice. Whoever starts a part must therefore set both members before
// reading, or the message names the part before.
QString TQstReader::InPart(const QString& text) const
{
    if (m_part.isEmpty() || text.contains(m_part))
        return text;
    // The answers are told as the user knows them, not by the archive's folder.
    if (m_part == kAnswersPart)
        return text.startsWith(LangTextFmt(QstText::AnswersInvalid, QString())) ? text
                                                                                : LangTextFmt(QstText::AnswersInvalid, text);
    // A sheet is told by its name, not by its entry. The name is looked for between quotes, so
    // that a sheet called "A" is not taken as named by a text that merely has that letter.
    if (!m_partSheet.isEmpty())
        return text.contains(QLatin1Char('"') + m_partSheet + QLatin1Char('"'))
                   ? text
                   : LangTextFmt(QstText::MalformedSheet, m_partSheet, text);
    return LangTextFmt(QstText::MalformedPart, m_part, text);
}

// Loads from bytes in memory through m_bytes, a member because the archive made on it outlives
// this call.
bool TQstReader::LoadFromStream(const QByteArray& archive, QString& message)
{
    // The former archive goes before the buffer it may still read from. The buffer is then closed,
    // since QBuffer ignores setData while it is open.
    m_archive.reset();
    m_bytes.close();
    m_bytes.setData(archive);
    m_bytes.open(QIODevice::ReadOnly);
    return LoadFromStream(m_bytes, message);
}

// Runs a whole load and answers whether it succeeded; on failure `message` says why, and on a
// cancel it is empty. Exceptions raised by the reading end here. After them come the same closing
// steps, in this order: clean-up, the computed texts' budget, calculation, choice of the sheet
// shown, end of loading.
bool TQstReader::LoadFromStream(QIODevice& file, QString& message)
{
    m_archive.reset();
    // Its constructor locks the workbook, so every path below has to reach Finish, which unlocks
    // it.
    TQstLoading loading(m_questionnaire, m_limits.MaxDocumentBytes);
    m_budget = &loading.Budget();
    // The budget is a member of the local `loading`; the guard drops the pointer on every way out,
    // so that none is left to a destroyed object.
    const auto forgetBudget = qScopeGuard([this] { m_budget = nullptr; });
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    // Taken as failed until Load returns, so that an exception or a refusal by the server
    // information needs no assignment of its own.
    bool failed = true;
    m_part.clear();
    m_partSheet.clear();
    m_textLength = 0;
    try {
        m_sourceLanguage = loading.Begin();
        m_activeSheet = 0;
        m_answerComment.clear();
        m_questionnaire.Progress().Start(m_questionnaire.Mode() == TQuestionnaire::Answer ? 4 : 3);
        // Kept before the parts are read, since CleanUp puts this mode back when the load fails.
        m_comparisonMode = workbook.TextComparisonMode();
        // Nothing in an empty file: said before it is taken for an archive.
        if (file.size() - file.pos() <= 0)
            throw EQstArchiveError(LangText(QstText::EmptyFile));
        m_archive = std::make_unique<TQstArchive>(file, m_limits);
        // An empty file opens as an archive without entries: it is no questionnaire, not one missing a part.
        if (!m_archive->Contains(PartEntry(QStringLiteral("props"))))
            throw EQstArchiveError(LangText(kNotQuestionnaire), EQstArchiveError::NotFound);
        m_questionnaire.Preview = m_archive->Contains(QStringLiteral("preview"))
                                  || m_archive->Contains(QStringLiteral("preview.xml"));
        ReadPart(QStringLiteral("props"), [this](TSAXElement* root) {
            RequireRoot(root, "props");
            m_questionnaire.Properties().LoadFromXml(root);
        });
        bool proceed = true;
        // OnServerInfo may refuse the document through `proceed` and give the reason in `message`.
        // That is a failed load without an exception: the reason is logged and no part of the
        // content is read.
        if (m_questionnaire.Mode() == TQuestionnaire::Answer)
            ReadServerInfo(proceed, message);
        if (proceed) {
            Load();
            failed = false;
        } else {
            workbook.Log(llError, message);
        }
    } catch (const EWorkCancelled&) {
    } catch (const EQstOpenError& e) {
        // These errors are worded for the whole document, so they are shown as they are. This
        // handler has to stay before the one for std::exception, which adds the name of the part
        // being read.
        message = e.Message();
    } catch (const std::bad_alloc&) {
        message = LangText(QstText::LoadOutOfMemory);
    } catch (const std::exception& e) {
        message = InPart(ExceptionText(e));
    }
    // What the document keeps of the archive is the questionnaire without its
    // answers, made from the file when it is asked for.
    if (!failed && m_questionnaire.Mode() == TQuestionnaire::Answer && m_archive->HasFolder(QStringLiteral("answers")))
        m_questionnaire.SetArchiveCopyFilter(
            [](QIODevice& archive) { return TQstArchive::WithoutEntries(archive, QStringLiteral("answers")); });
    // Runs on success and failure alike, and before Finish: the calculation then finds at least
    // one sheet, the user's formula language restored and the validation indexes rebuilt.
    CleanUp(failed);
    // The texts the formulas compute share the document's bound with those it read.
    workbook.SetComputedTextBudget(MaxDocumentTextLength - m_textLength);
    // Nothing calculated while the parts were read: every formula is now,
    // unless the user cancelled the load.
    bool unlocked = false;
    // Cancellation is tested twice. A cancel during the reading skips the calculation here; one
    // that comes during Finish is seen by the second test, with `unlocked` already set.
    if (!WorkCancelled()) {
        unlocked = true;
        try {
            loading.Finish();
        } catch (const EWorkCancelled&) {
            // The workbook is unlocked, its calculation left midway.
        }
    }
    if (WorkCancelled()) {
        // Cancelled, whatever a reader made of the stop it met: nothing is
        // said, and the document is left empty, its clean-up run to its end.
        message.clear();
        const TWorkTurnsHeld held;
        m_questionnaire.Clear();
        CleanUp(true);
        // Finish runs once per load: here only when the cancel came before the calculation. The
        // questionnaire has been emptied by then, so there is little left to calculate.
        if (!unlocked)
            loading.Finish();
        workbook.EndLoading();
        m_questionnaire.Progress().Hide();
        return false;
    }
    // Every sheet added while loading was selected in its turn: the one shown
    // is the sheet the answers keep as active, else the first; when the
    // conditions just evaluated hide it, the next visible one (none visible:
    // the view says so).
    if (workbook.GetSheetCount() > 0) {
        // An index that is out of range falls back to the first sheet: with three sheets, a stored
        // 5 shows sheet 0. Visibility is asked after Finish, because it can depend on calculated
        // conditions.
        TssSheet* shown =
            workbook.GetSheet(m_activeSheet > 0 && m_activeSheet < workbook.GetSheetCount() ? m_activeSheet : 0);
        if (!shown->IsVisible())
            shown = workbook.AdjacentVisibleSheet(shown, 1);
        // The search for a visible sheet may have answered null, in which case no tab is
        // activated.
        if (shown)
            workbook.ActivateTab(workbook.IndexOfSheet(shown));
    }
    m_questionnaire.AnswerComment = m_answerComment;
    // The filters are applied once the formulas have been calculated and while the workbook still
    // counts as loading.
    if (!failed && m_questionnaire.Mode() == TQuestionnaire::Answer)
        ApplyPatternFilters(workbook);
    workbook.EndLoading();
    m_questionnaire.Progress().Hide();
    return !failed;
}

// Reads the parts in the order their references need. The workbook part creates the sheets; styles
// come before tables, whose legacy formats name differential styles; styles, tables, components
// and medias come before the sheets that use them; containers come after the sheets, and the
// answers after the containers. Moving a part earlier makes its references fail or point into
// lists still empty.
void TQstReader::Load()
{
    TProgressBarManager& progress = m_questionnaire.Progress();
    progress.StepIt();
    // The totals for the whole document start again, so that a reader used for a second load does
    // not count the first one's content.
    m_mergedCells = 0;
    m_chartElements = 0;
    m_sheetCharges.clear();
    m_listItems = 0;
    m_spanEntries = 0;
    ReadPart(QStringLiteral("workbook"), [this](TSAXElement* root) { ReadWorkbook(root); });
    // These parts' readers come with their issues; each must be present and well formed.
    ReadPart(QStringLiteral("styles"), [this](TSAXElement* root) { ReadStyles(root); },
             [this](const QByteArray& part) { CountStyles(part); });
    ReadPart(QStringLiteral("tables"), [this](TSAXElement* root) { ReadTables(root); },
             [this](const QByteArray& part) { CountTables(part); });
    // Set by hand because this part does not go through ReadPart; InPart would otherwise blame the
    // tables for an error in the components.
    m_part = PartEntry(QStringLiteral("components"));
    ReadComponentsPart(*this, m_archive->Extract(m_part));
    ReadMedias();
    progress.StepIt();
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        ReadSheetPart(i, false);
    // The bodies kept for sharing go once the sheets are read: a body shared
    // by nothing but the table would be copied by the first rewrite of its formula.
    m_cellFormulas.Clear();
    // Pictures shown by the sheets were only charged while these were read. They are decoded here,
    // when the base sheets' content has been counted, so a document too large for its budget is
    // refused before that memory is taken.
    DecodeShownPictures();
    m_part = PartEntry(QStringLiteral("containers"));
    m_partSheet.clear();
    ReadContainersPart(*this, m_archive->Extract(m_part));
    try {
        ReadPart(QStringLiteral("printing"), [this](TSAXElement* root) {
            if (root)
                m_questionnaire.Printing().LoadFromXml(*root);
        });
    } catch (const EQstArchiveError& e) {
        // Only an absent entry means no printing settings; any other archive error is one.
        if (e.Code != EQstArchiveError::NotFound)
            throw;
    }
    if (m_questionnaire.Mode() == TQuestionnaire::Answer) {
        // The index is built when the containers have been read and before the answers are, in the
        // one mode that reads answers.
        m_questionnaire.BuildPatternNameIndex();
        m_part = kAnswersPart;
        m_partSheet.clear();
        ReadAnswers(*m_archive);
        progress.StepIt();
        // The answered copy's own view of each sheet (zoom, frozen panes, grid,
        // print area...), in the tab order the answers left: their group items
        // have sheets of their own by now.
        for (int i = 0; i < workbook.GetSheetCount(); ++i)
            if (m_archive->Contains(PartEntry(kAnswerSheetPart + QString::number(i))))
                ReadSheetPart(i, true);
        m_cellFormulas.Clear();
    }
    // Last, because the answers may have added sheets, with charts of their own.
    CheckChartPoints();
}

// Applies two limits: the chart elements' own bound for the document, then the shared budget. The
// test subtracts instead of adding, so a huge `elements` cannot overflow the sum. With 10 left, 10
// pass and 11 are refused. The running count moves only when both limits have accepted.
void TQstReader::ChargeChartElements(int64_t elements)
{
    if (elements > MaxDocumentChartElements - m_chartElements)
        throw Exception(LangTextFmt(QstText::ChartElementsTooMany, MaxDocumentChartElements));
    Budget().Charge(TQstDocumentBudget::ChartElements, elements);
    m_chartElements += elements;
}

void TQstReader::RaiseListItemsOverBudget(const TLanguageStrings& list)
{
    throw Exception(LangTextFmt(QstText::TooManyInDocument, LangText(list), MaxDocumentListItems));
}

// Same pattern as ChargeChartElements, but a span entry costs 0 bytes in the budget: the charge
// there only counts it, and the bound tested here is what limits it.
void TQstReader::ChargeSpanEntries(int64_t entries)
{
    if (entries > MaxDocumentSpanEntries - m_spanEntries)
        throw Exception(LangTextFmt(QstText::SpansTooLong, MaxDocumentSpanEntries));
    Budget().Charge(TQstDocumentBudget::SpanEntries, entries);
    m_spanEntries += entries;
}

// Adds up the cells read by the charts of every sheet and refuses the document at the sheet where
// the sum passes the bound. With a bound of 60 and sheets of 40 and 30, the second is named, with
// 70 points. The part names are cleared first, so that InPart does not blame the last part read.
void TQstReader::CheckChartPoints()
{
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    int64_t points = 0;
    m_part.clear();
    m_partSheet.clear();
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        TssSheet* sheet = workbook.GetSheet(i);
        int64_t here = 0;
        for (const auto& chart : sheet->Charts())
            here += chart->DataCells();
        points += here;
        if (points > MaxDocumentChartPoints)
            throw Exception(LangTextFmt(QstText::ChartPointsTooMany, sheet->Name(), points, MaxDocumentChartPoints));
        // Laid out and drawn at each paint, print and export of their charts.
        Budget().Charge(TQstDocumentBudget::ChartPoints, here);
    }
}

// Reads one sheet's part, the base one or the answered copy's view of it, and notes what the base
// one was charged. `index` must be that of an existing sheet, since the entry's name is built from
// it: sheet 2 is read from "sheets/sheet2.xml".
void TQstReader::ReadSheetPart(int index, bool answersOnly)
{
    auto* sheet = m_questionnaire.Workbook().QstSheet(index);
    HX_ASSERT(sheet != nullptr, QStringLiteral("Qst/UQst"), __LINE__);
    m_part = PartEntry((answersOnly ? kAnswerSheetPart : kSheetPart) + QString::number(index));
    m_partSheet = sheet->Name();
    // Parsed as it is inflated: a sheet of long texts is never held whole
    // beside the texts read from it.
    const std::unique_ptr<TQstArchive::TEntryStream> stream = m_archive->Open(m_part);
    // Copies, not references: Counts and AllBytes refer to the live arrays, which the reading
    // below changes.
    const TQstDocumentBudget::TCounts before = Budget().Counts();
    const TQstDocumentBudget::TCounts bytesBefore = Budget().AllBytes();
    try {
        sheet->LoadSheetPart(*this, *stream, answersOnly);
    } catch (const std::exception&) {
        // The archive's own fault, not the parser's word for a read that ended.
        stream->RaiseFailure();
        throw;
    }
    if (!answersOnly) {
        // Added to what the sheet's own names were charged.
        TSheetCharges& charged = m_sheetCharges[sheet];
        // What this sheet added is the difference between the two states: 100 cells before and 350
        // after make 250 of its own. ChargeSheetCopies multiplies these figures for each copy.
        for (size_t i = 0; i < charged.Counts.size(); ++i) {
            charged.Counts[i] += Budget().Counts()[i] - before[i];
            charged.Bytes[i] += Budget().AllBytes()[i] - bytesBefore[i];
        }
    }
}

// Charges `copies` more of an already loaded sheet before they are made. It relies on the figures
// that ReadSheetPart and ChargeDefinedName kept for the master.
void TQstReader::ChargeSheetCopies(const TQstSheet& master, int64_t copies)
{
    // The shares a copy holds again: TssSheet::Assign copies the stores (the
    // cells' values, formulas, information, styles and marks) and the
    // sheet's lists and names, clones its charts, its headers' items and
    // spans; the copy clones the master's patterns besides (read with the
    // containers). Each is charged the bytes the master's were, a long
    // formula as long.
    static constexpr TQstDocumentBudget::TShare kCopied[] = {
        TQstDocumentBudget::Cells,        TQstDocumentBudget::Formulas,           TQstDocumentBudget::MergedAreas,
        TQstDocumentBudget::MergedCells,  TQstDocumentBudget::Validations,        TQstDocumentBudget::Hyperlinks,
        TQstDocumentBudget::DataSources,  TQstDocumentBudget::ConditionalFormats, TQstDocumentBudget::Spans,
        TQstDocumentBudget::SpanEntries,  TQstDocumentBudget::ChartElements,      TQstDocumentBudget::CellInfos,
        TQstDocumentBudget::CellMarks,    TQstDocumentBudget::DefinedNames,       TQstDocumentBudget::HeaderItems,
    };
    TQstDocumentBudget& budget = Budget();
    budget.Charge(TQstDocumentBudget::Sheets, copies);
    if (master.GetPatternCount() > 0)
        budget.Charge(TQstDocumentBudget::Containers, int64_t(master.GetPatternCount()) * copies);
    // A master without kept figures is charged as bare sheets, with their patterns.
    const auto it = m_sheetCharges.find(&master);
    if (it == m_sheetCharges.end())
        return;
    // A master whose cells took 12,000 bytes for 500 values adds 1,500 values and 36,000 bytes for
    // three copies. The bytes are multiplied, not worked out again from the count, because long
    // formulas and names hold more than the unit cost.
    for (const TQstDocumentBudget::TShare share : kCopied)
        if (it->second.Bytes[share] > 0)
            budget.ChargeBytes(share, it->second.Counts[share] * copies, it->second.Bytes[share] * copies);
}

// Extracts a part whole, lets `count` refuse it from its raw bytes, then parses it and hands the
// root to `handler`. The part's name is set before the extraction, so that an absent or damaged
// entry is told by name as well.
void TQstReader::ReadPart(const QString& part, const std::function<void(TSAXElement*)>& handler,
                          const std::function<void(const QByteArray&)>& count)
{
    m_part = PartEntry(part);
    m_partSheet.clear();
    const QByteArray bytes = m_archive->Extract(m_part);
    // Has to come before the parse: past that point the tree of an oversized part would already be
    // in memory.
    if (count)
        count(bytes);
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    // The counted reader checks each text against the document's budget while it grows, before the
    // tree holds it.
    TQstCountedReader<TSimpleXmlReader> reader(*this, [&handler](TSAXElement* root) { handler(root); });
    // The parts need no document type declaration, and one could define entities that expand far
    // beyond the size of the part.
    reader.SetRefuseDocumentType(true);
    reader.Parse(&stream);
}

// Reads the server's stamp and lets the application's callback decide whether to go on.
void TQstReader::ReadServerInfo(bool& proceed, QString& message)
{
    THXServerSentQstInfo& info = m_questionnaire.ServerInfo();
    try {
        ReadPart(QStringLiteral("hxserverinfo"), [&info](TSAXElement* root) {
            if (root)
                info.LoadFromXml(*root);
        });
        if (m_questionnaire.OnServerInfo)
            m_questionnaire.OnServerInfo(info, proceed, message);
    } catch (const std::exception&) {
        // A stamp that cannot be read is no stamp: the document still opens.
        info.Reset();
        // Set again because the callback may have cleared it before it threw.
        proceed = true;
    }
}

// Creates the sheets in the part's order, which fixes the index that sheet entries, localSheetId
// and the answers use. Without a <sheets> list nothing is added, and CleanUp later gives the
// workbook its one empty sheet.
void TQstReader::ReadWorkbook(TSAXElement* root)
{
    const TSAXElement* sheets = root ? root->FindChild(QStringLiteral("sheets")) : nullptr;
    if (!sheets)
        return;
    if (sheets->GetChildCount() > MaxSheets)
        throw Exception(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListSheets), int64_t(sheets->GetChildCount()),
                               int64_t(MaxSheets)));
    // The whole list is charged before the first sheet is built: 10 sheets at 14 KB each take
    // 143,360 bytes of the budget.
    Budget().Charge(TQstDocumentBudget::Sheets, sheets->GetChildCount());
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    QStringList sheetNames;
    for (int i = 0; i < sheets->GetChildCount(); ++i) {
        const TSAXElement* sheet = sheets->GetChild(i);
        const QString name = sheet->GetAttr(QStringLiteral("name"), QString());
        RequireName("workbook.xml", *sheet, *sheets, "sheet");
        if (name.isEmpty())
            RaiseMalformed("workbook.xml", LangTextFmt(QstText::SheetWithoutName, int64_t(i + 1)));
        workbook.AddSheet(name);
        sheetNames << name;
    }
    // The names come after all the sheets, since they may refer to a sheet listed later.
    ReadDefinedNames(root->FindChild(QStringLiteral("definedNames")), sheetNames);
}

// Adds the workbook's names and each sheet's own. A name that cannot be placed is skipped, with a
// warning when its sheet is missing or its index is out of range, so that it does not stop the
// document from opening.
void TQstReader::ReadDefinedNames(const TSAXElement* names, const QStringList& sheetNames)
{
    if (!names)
        return;
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    for (int i = 0; i < names->GetChildCount(); ++i) {
        const TSAXElement* element = names->GetChild(i);
        RequireName("workbook.xml", *element, *names, "definedName");
        std::unique_ptr<TssDefinedName> name = TssDefinedName::LoadFromXml(&workbook, *element, &sheetNames);
        if (!name)
            continue;
        const QString& target = name->Reference().SheetName;
        // Only a plain reference is tested for its sheet; a name that holds a formula passes on.
        if (!name->IsFormula() && !target.isEmpty() && !workbook.FindSheet(target)) {
            workbook.Log(llWarn, QStringLiteral("Skipped invalid defined name \"%s\": %s missing sheet %s"), name->Name(),
                         element->Text(), target);
            continue;
        }
        // Without localSheetId the name belongs to the workbook; with a valid one, to that sheet.
        // In both cases it is charged before it is moved into its dictionary, as the pointer is
        // empty afterwards.
        if (!element->HasAttribute(QStringLiteral("localSheetId"))) {
            ChargeDefinedName(*name, nullptr);
            workbook.DefinedNames().Add(std::move(name));
        } else if (name->LocalSheetId() >= 0 && name->LocalSheetId() < workbook.GetSheetCount()) {
            TssSheet* sheet = workbook.GetSheet(name->LocalSheetId());
            ChargeDefinedName(*name, QstSheetOf(sheet));
            sheet->DefinedNames().Add(std::move(name));
        } else {
            workbook.Log(llWarn, QStringLiteral("Skipped invalid defined name \"%s\": %s, localId out of bounds"),
                         name->Name(), element->Text());
        }
    }
}

// Charges a name its unit cost, two bytes a character and the formula words past those a formula's
// own cost covers. "Total" with a formula of 20 words is charged 200 + 10 + 16 * 12 = 402 bytes.
// `sheet` is null for a name of the workbook.
void TQstReader::ChargeDefinedName(const TssDefinedName& name, const TQstSheet* sheet)
{
    const int64_t bytes = TQstDocumentBudget::UnitBytes(TQstDocumentBudget::DefinedNames)
                          + 2 * int64_t(name.Name().size())
                          + (name.Formula() ? TQstDocumentBudget::FormulaBytes(name.Formula()->CodeCount())
                                                  - TQstDocumentBudget::UnitBytes(TQstDocumentBudget::Formulas)
                                            : 0);
    Budget().ChargeBytes(TQstDocumentBudget::DefinedNames, 1, bytes);
    // A sheet's own names are copied with it, as its cells are.
    if (sheet) {
        TSheetCharges& charged = m_sheetCharges[sheet];
        charged.Counts[TQstDocumentBudget::DefinedNames] += 1;
        charged.Bytes[TQstDocumentBudget::DefinedNames] += bytes;
    }
}

// Charges what a long formula holds beyond the unit cost: 30 words make 16 * 22 = 352 bytes, 8
// words or fewer nothing. The count given is 0, because only bytes are added here and the formula
// must not be counted a second time.
void TQstReader::ChargeFormulaWords(const TssFormula& formula)
{
    const int64_t bytes = TQstDocumentBudget::FormulaBytes(formula.CodeCount())
                          - TQstDocumentBudget::UnitBytes(TQstDocumentBudget::Formulas);
    if (bytes > 0)
        Budget().ChargeBytes(TQstDocumentBudget::Formulas, 0, bytes);
}

namespace {

// A colour written in hexadecimal (at most 16 digits); another text refuses
// the part, naming the attribute.
int64_t HexColour(const QString& text, const QString& name)
{
    // The low-level error is replaced by one in the user's language. The text is cut to 40
    // characters, so a long attribute does not fill the message.
    try {
        return QstHexToInt64(text, name);
    } catch (const Exception&) {
        throw Exception(LangTextFmt(kInvalidColour, text.left(40), name));
    }
}

// An absent attribute gives the default, while a present one must fit in 32 bits: "FFFFFFFF"
// passes and "100000000" is refused. Testing the sign matters too, since 16 hexadecimal digits can
// reach the sign bit.
TssColor ColorAttribute(const TSAXElement& element, const QString& name, TssColor defaultValue)
{
    const TSAXAttribute* a = element.FindAttribute(name);
    if (!a)
        return defaultValue;
    const int64_t value = HexColour(a->Value(), name);
    if (value < 0 || value > 0xFFFFFFFFLL)
        throw Exception(LangTextFmt(kInvalidColour, a->Value().left(40), name));
    return TssColor(value);
}

// Reads four integers separated by commas, with spaces allowed around each: "1, 2, 3, 4" passes.
// "1,2,3" and an empty text are refused, as they do not split into four parts.
TRect RectAttribute(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    int v[4] = {0, 0, 0, 0};
    if (parts.size() != 4)
        throw Exception(LangTextFmt(kInvalidRectangle, text.left(40)));
    for (int i = 0; i < 4; ++i) {
        if (!TryStrToInt(parts[i].trimmed(), v[i]))
            throw Exception(LangTextFmt(kInvalidRectangle, text.left(40)));
    }
    return TRect{v[0], v[1], v[2], v[3]};
}

bool BoolAttribute(const TSAXElement& element, const char* name)
{
    return element.GetAttrBool(QLatin1String(name), false);
}

} // namespace

namespace {

// A list of a part read whole into a tree: its element, its name for the
// user, its bound and its share of the document's budget.
struct TCountedList {
    // The view and the reference below own nothing: they must point to literals or constants that
    // outlive the call to CountLists.
    QByteArrayView Name;
    const TLanguageStrings& What;
    int64_t Bound;
    TQstDocumentBudget::TShare Share;
};

// The lists of `part` under its root `root`, counted in its text before any
// tree is built, each refused past its bound and charged to `budget`.
TXmlElementCounts CountLists(const QByteArray& part, QByteArrayView root, std::initializer_list<TCountedList> lists,
                             TQstDocumentBudget& budget)
{
    // The paths are built in the order of `lists`, and counts.Children comes back in that order.
    // The two loops below rely on it to match a count with its list.
    std::vector<TXmlListPath> paths;
    for (const TCountedList& list : lists)
        paths.push_back({root, list.Name});
    const TXmlElementCounts counts = CountXmlElements(part, paths);
    size_t i = 0;
    // Every bound is tested before the first charge, so a list past its own bound is refused by
    // its name and not by the budget's general message.
    for (const TCountedList& list : lists) {
        if (counts.Children[i] > list.Bound)
            throw Exception(LangTextFmt(QstText::TooManyOf, LangText(list.What), counts.Children[i], list.Bound));
        ++i;
    }
    i = 0;
    for (const TCountedList& list : lists)
        budget.Charge(list.Share, counts.Children[i++]);
    // Returned for the total of elements, which CountStyles tests as well.
    return counts;
}

} // namespace

// Counts the four lists of the styles part. "styles" and "dstyles" each have the full bound but
// share one budget entry: 100 of the first and 50 of the second are charged 150 * 400 = 60,000
// bytes.
void TQstReader::CountStyles(const QByteArray& part)
{
    // A part of a million styles once took 380 MB to be refused, one of a
    // million fonts 575 MB.
    const TXmlElementCounts counts =
        CountLists(part, "styles",
                   {{"formats", QstText::ListNumberFormats, MaxStyles, TQstDocumentBudget::NumberFormats},
                    {"fonts", QstText::ListFonts, MaxFonts, TQstDocumentBudget::Fonts},
                    {"styles", QstText::ListStyles, MaxStyles, TQstDocumentBudget::Styles},
                    {"dstyles", QstText::ListStyles, MaxStyles, TQstDocumentBudget::Styles}},
                   Budget());
    // The bounds above see only the lists' own children. This one covers the rest, such as
    // elements nested deeper, which would take up the tree just the same.
    if (counts.Elements > MaxStylesPartElements)
        throw Exception(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListElements), counts.Elements,
                                    MaxStylesPartElements));
}

// Locks, legacy formats and transpositions share one entry of the budget: 10 locks and 4 legacy
// formats are charged 14 * 500 = 7,000 bytes. Comments have a unit cost of 0, so they are counted
// here without bytes.
void TQstReader::CountTables(const QByteArray& part)
{
    // The comments are charged their texts as each is read.
    CountLists(part, "tables",
               {{"comments", QstText::ListComments, MaxTableItems, TQstDocumentBudget::Comments},
                {"locks", QstText::ListLocks, MaxTableItems, TQstDocumentBudget::TableItems},
                {"mfcs", QstText::ListLegacyFormats, MaxTableItems, TQstDocumentBudget::TableItems},
                {"transpos", QstText::ListTranspositions, MaxTableItems, TQstDocumentBudget::TableItems}},
               Budget());
}

void TQstReader::ReadNumberFormats(const TSAXElement* list)
{
    // Cells name formats by their index in the workbook's table: the eight
    // built-in ones first, then the part's in its order.
    TNumberFormatter& formatter = m_questionnaire.Workbook().NumberFormatter();
    // Done even when the part lists no format: the table then goes back to the built-in ones, and
    // the index by pointer is rebuilt to match.
    formatter.ResetFormats();
    QHash<const TNumberFormat*, int>& index = m_questionnaire.NumberFormatIndex();
    index.clear();
    HX_ASSERT(formatter.Formats().Count() == kBuiltinFormats, QStringLiteral("Qst/UQst"), __LINE__);
    for (int i = 0; i < kBuiltinFormats; ++i)
        index.insert(formatter.Formats().GetItem(i), i);
    if (!list)
        return;
    if (list->GetChildCount() > MaxStyles)
        throw Exception(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListNumberFormats),
                               int64_t(list->GetChildCount()), int64_t(MaxStyles)));
    for (int i = 0; i < list->GetChildCount(); ++i) {
        auto format = std::make_unique<TNumberFormat>(formatter);
        // Named by the index the cells give it.
        try {
            format->LoadFromXml(*list->GetChild(i));
        } catch (const Exception& e) {
            // The format is not in the table yet, so Count() is the index it would have had: the
            // first bad one after the built-in formats is told as number 8.
            throw Exception(LangTextFmt(kNumberFormatFault, int64_t(formatter.Formats().Count()), e.Message()));
        }
        // The order of these two statements matters: Count() is the new format's index only until
        // Add, and release() leaves `format` empty.
        index.insert(format.get(), formatter.Formats().Count());
        formatter.Formats().Add(format.release());
    }
}

// Stricter than the pattern filter's reader, which logs a missing format and goes on: here it
// refuses the document.
TNumberFormat* TQstReader::GetNumberFormat(int index)
{
    TNumberFormat* format = m_questionnaire.Workbook().NumberFormatter().Formats().GetItem(index);
    if (!format)
        throw Exception(LangTextFmt(kNumberFormatMissing, int64_t(index)));
    return format;
}

// The font of a style that names none: the default style's, so that it looks
// like the unformatted cells; for the default style itself the part's first
// font, or the workbook's Arial 10 when the part lists none. Every record
// then has a font, as everything that draws or writes a cell expects.
PssFontRec TQstReader::DefaultStyleFont(TssStyleCache& cache, const std::vector<PssFontRec>& fonts) const
{
    // m_styles is filled as ReadStyles goes, so while the first style is read it is still empty
    // and the next choice applies. Later styles without a font take that first one's.
    if (!m_styles.empty() && m_styles.front().Font)
        return m_styles.front().Font;
    if (!fonts.empty())
        return fonts.front();
    return cache.FindOrAddFont(QStringLiteral("Arial"), 0, ssBlack, 0, 10, ssDefaultCharset);
}

// Fills m_styles and m_mfcStyles in the part's order, as cells and legacy formats name their
// entries by position. Fonts are read first because each style resolves its font index at once.
// The records reach the cache together at the end, when the list is complete.
void TQstReader::ReadStyles(TSAXElement* root)
{
    m_styles.clear();
    m_internedStyles.clear();
    m_mfcStyles.clear();
    // Called even without a root, so that the formats are reset in every case.
    ReadNumberFormats(root ? root->FindChild(QStringLiteral("formats")) : nullptr);
    if (!root)
        return;
    TssStyleCache& cache = m_questionnaire.Workbook().StyleCache();
    std::vector<PssFontRec> fonts;
    if (const TSAXElement* list = root->FindChild(QStringLiteral("fonts"))) {
        if (list->GetChildCount() > MaxFonts)
            throw Exception(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListFonts), int64_t(list->GetChildCount()),
                                   int64_t(MaxFonts)));
        // Happens only when the part has a <fonts> list; without one the cache keeps the fonts it
        // holds. The styles still in the cache may then lack a font, which the end of this method
        // sees to.
        cache.ClearFonts();
        for (int i = 0; i < list->GetChildCount(); ++i) {
            const TSAXElement& font = *list->GetChild(i);
            RequireName("styles.xml", font, *list, "font");
            uint8_t style = 0;
            if (BoolAttribute(font, "b"))
                style |= fsBold;
            if (BoolAttribute(font, "i"))
                style |= fsItalic;
            if (BoolAttribute(font, "u"))
                style |= fsUnderline;
            if (BoolAttribute(font, "s"))
                style |= fsStrikeOut;
            // The limits passed for each attribute fit the type it is cast to: a size of 127 is
            // the most an int8_t holds, and a rotation of 360 needs the int16_t. Widening a limit
            // without the type would cut values silently.
            fonts.push_back(cache.FindOrAddFont(
                font.GetAttr(QStringLiteral("name"), QString()), style, ColorAttribute(font, QStringLiteral("color"), 0),
                int16_t(QstIntAttribute(font, QStringLiteral("rot"), 0, -360, 360)),
                int8_t(QstIntAttribute(font, QStringLiteral("sz"), 0, 0, 127)),
                uint8_t(QstIntAttribute(font, QStringLiteral("charset"), 0, 0, 255))));
        }
    }
    if (const TSAXElement* list = root->FindChild(QStringLiteral("styles"))) {
        if (list->GetChildCount() > MaxStyles)
            throw Exception(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListStyles), int64_t(list->GetChildCount()),
                                   int64_t(MaxStyles)));
        // The order is that of Borders.Edges: the position of a name here is the index of the edge
        // it fills.
        static const char* const kEdges[4] = {"bLeft", "bTop", "bRight", "bBottom"};
        for (int i = 0; i < list->GetChildCount(); ++i) {
            const TSAXElement& element = *list->GetChild(i);
            TssCellStyleRec rec;
            if (const TSAXAttribute* index = element.FindAttribute(QStringLiteral("fontIdx"))) {
                int position = -1;
                // An index that is given must be valid: with two fonts, 0 and 1 pass and 2 is
                // refused. Only a missing attribute leads to the default font.
                if (!TryStrToInt(index->Value(), position) || position < 0 || position >= int(fonts.size()))
                    throw Exception(LangTextFmt(QstText::FontIndexMissing, int64_t(position)));
                rec.Font = fonts[size_t(position)];
            } else {
                rec.Font = DefaultStyleFont(cache, fonts);
            }
            rec.HorzAlign = uint8_t(QstIntAttribute(element, QStringLiteral("Halign"), 0, 0, haJustify));
            rec.VertAlign = uint8_t(QstIntAttribute(element, QStringLiteral("Valign"), 0, 0, vaJustify));
            rec.WrapText = BoolAttribute(element, "wb") ? 1 : 0;
            rec.Indent = uint8_t(QstIntAttribute(element, QStringLiteral("indent"), 0, 0, 250));
            rec.FillPattern = uint8_t(QstIntAttribute(element, QStringLiteral("brush"), 0, 0, fsLightTrellis));
            rec.PatternColor = ColorAttribute(element, QStringLiteral("fgColor"), ssAutoColor);
            rec.BackgroundColor = ColorAttribute(element, QStringLiteral("bkColor"), ssAutoColor);
            for (int edge = 0; edge < 4; ++edge) {
                const TSAXAttribute* a = element.FindAttribute(QLatin1String(kEdges[edge]));
                if (!a)
                    continue;
                const int comma = a->Value().indexOf(QLatin1Char(','));
                if (comma < 0)
                    RaiseMalformed("styles.xml", LangTextFmt(QstText::MissingAttribute, element.LocalName(),
                                                             QLatin1String(kEdges[edge])));
                int line = 0;
                if (!TryStrToInt(a->Value().left(comma), line) || line < 0 || line > lsNone)
                    throw Exception(LangTextFmt(kInvalidEdge, a->Value().left(40)));
                const int64_t color = HexColour(a->Value().mid(comma + 1), QLatin1String(kEdges[edge]));
                rec.Borders.Edges[size_t(edge)] = {uint8_t(line), TssColor(color & 0xFFFFFFFF)};
            }
            m_styles.push_back(rec);
        }
    }
    if (const TSAXElement* list = root->FindChild(QStringLiteral("dstyles"))) {
        if (list->GetChildCount() > MaxStyles)
            throw Exception(LangTextFmt(QstText::TooManyOf, LangText(QstText::ListStyles), int64_t(list->GetChildCount()),
                                   int64_t(MaxStyles)));
        for (int i = 0; i < list->GetChildCount(); ++i)
            m_mfcStyles.push_back(ReadDifferentialStyle(*list->GetChild(i)));
    }
    if (!m_styles.empty()) {
        // GetStyle later looks these same records up in the cache, so they have to be loaded
        // before the first sheet is read.
        cache.LoadStyleRecords(m_styles);
    } else if (!cache.GetDefaultRec()->Font) {
        // The part's fonts replaced the workbook's and no style came with
        // them: the default style takes the part's first font.
        TssCellStyleRec rec = *cache.GetDefaultRec();
        rec.Font = DefaultStyleFont(cache, fonts);
        cache.LoadStyleRecords({rec});
    }
}

// Sets only what the element states, so that a style can change the background and leave the font
// alone. Hence the HasAttribute tests: a default value passed to a setter would count as a choice
// made by the file.
TssMFCStyle TQstReader::ReadDifferentialStyle(const TSAXElement& element)
{
    TssMFCStyle style;
    if (element.HasAttribute(QStringLiteral("fc")))
        style.SetFontColor(ColorAttribute(element, QStringLiteral("fc"), 0));
    if (element.HasAttribute(QStringLiteral("fs"))) {
        const int bits = QstIntAttribute(element, QStringLiteral("fs"), 0, 0, 255);
        // One attribute carries two settings, each made only if one of its bits is on. With fs="0"
        // neither setter is called.
        if (bits & (fsBold | fsItalic))
            style.SetBoldItalic(uint8_t(bits));
        if (bits & (fsUnderline | fsStrikeOut))
            style.SetUnderlineStrike(uint8_t(bits));
    }
    if (element.HasAttribute(QStringLiteral("brush")))
        style.SetPatternType(uint8_t(QstIntAttribute(element, QStringLiteral("brush"), 0, 0, fsLightTrellis)));
    if (element.HasAttribute(QStringLiteral("fgColor")))
        style.SetPatternColor(ColorAttribute(element, QStringLiteral("fgColor"), 0));
    if (element.HasAttribute(QStringLiteral("bkColor")))
        style.SetBackColor(ColorAttribute(element, QStringLiteral("bkColor"), 0));
    return style;
}

namespace {

// The beginning of a formula's text, for a message.
QString FormulaExcerpt(const QString& text)
{
    return text.size() <= TQstReader::FormulaExcerptLength
               ? text
               : text.left(TQstReader::FormulaExcerptLength) + QStringLiteral("\u2026");
}

// Refuses a formula longer than any may be before anything is made of it.
void CheckFormulaLength(const QString& text, const TssSheet* sheet, const TssPoint& cell)
{
    if (text.size() <= TQstReader::MaxFormulaLength)
        return;
    if (sheet)
        throw Exception(LangTextFmt(QstText::FormulaTooLong, CellRefToStr(cell.GetCol(), cell.GetRow(), false, false),
                                    int64_t(text.size()), int64_t(TQstReader::MaxFormulaLength)));
    throw Exception(LangTextFmt(QstText::FormulaTooLongNoCell, int64_t(text.size()),
                                int64_t(TQstReader::MaxFormulaLength)));
}

} // namespace

// Compiles a formula of its own, bound to a cell when `sheet` is given and to the workbook alone
// otherwise, as conditions need. It throws instead of answering null; without a sheet the message
// names no cell.
std::unique_ptr<TssFormula> TQstReader::ParseFormula(const QString& text, TssSheet* sheet, const TssPoint& cell)
{
    CheckFormulaLength(text, sheet, cell);
    // The parts store formulas without the equals sign: "A1+1" is parsed as "=A1+1". The member
    // buffer is emptied and filled again, so that its memory can serve from one formula to the
    // next.
    m_formulaText.resize(0);
    m_formulaText.append(u'=').append(text);
    TssWorkbook& workbook = m_questionnaire.Workbook();
    auto formula = sheet ? std::make_unique<TssFormula>(&workbook, sheet, cell) : std::make_unique<TssFormula>(&workbook);
    // Parse tokenizes into the thread's kept token list and compiles only a
    // valid list: a load reads formulas by the hundred thousand.
    formula->Parse(m_formulaText, m_settings, flEN);
    if (!formula->IsCompiled())
        throw Exception(sheet ? LangTextFmt(QstText::InvalidCellFormula,
                                            CellRefToStr(cell.GetCol(), cell.GetRow(), false, false),
                                            FormulaExcerpt(text))
                              : LangTextFmt(QstText::InvalidFormula, FormulaExcerpt(text)));
    return formula;
}

// Same checks and messages as ParseFormula, but the text goes through m_cellFormulas, which keeps
// bodies for sharing between cells until Load clears it. For cells only, as both the sheet and the
// cell are required.
std::unique_ptr<TssFormula> TQstReader::ParseCellFormula(const QString& text, TssSheet& sheet, const TssPoint& cell)
{
    CheckFormulaLength(text, &sheet, cell);
    m_formulaText.resize(0);
    m_formulaText.append(u'=').append(text);
    std::unique_ptr<TssFormula> formula = m_cellFormulas.Parse(m_formulaText, sheet, cell, m_settings, flEN);
    if (!formula)
        throw Exception(LangTextFmt(QstText::InvalidCellFormula, CellRefToStr(cell.GetCol(), cell.GetRow(), false, false),
                                    FormulaExcerpt(text)));
    return formula;
}

TssValuePtr TQstReader::ReadValue(const TSAXElement& element)
{
    TssValuePtr value = TssValue::Create();
    value->LoadFromXml(element, m_settings);
    return value;
}

// Gives the value itself where ReadValue allocates one, for callers that store it directly. Both
// read with m_settings, so a number means the same whatever the user's own settings are.
TssValue TQstReader::ReadCellValue(const TSAXElement& element)
{
    TssValue value;
    value.LoadFromXml(element, m_settings);
    return value;
}

// Fills the tables that cells refer to by number. The position in each vector is that number, so
// every entry read must be appended, in order, and none skipped.
void TQstReader::ReadTables(TSAXElement* root)
{
    m_comments.clear();
    m_locks.clear();
    m_oldMFCs.clear();
    if (!root)
        return;
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    if (const TSAXElement* list = root->FindChild(QStringLiteral("comments"))) {
        if (list->GetChildCount() > MaxTableItems)
            throw Exception(LangTextFmt(QstText::TooManyCount, LangText(QstText::ListComments), int64_t(list->GetChildCount())));
        for (int i = 0; i < list->GetChildCount(); ++i) {
            const TSAXElement& element = *list->GetChild(i);
            TssComment comment;
            comment.FillColor = ColorAttribute(element, QStringLiteral("color"), 0);
            // A note whose file gives no opacity is opaque, as a new note is.
            comment.Opacity = QstIntAttribute(element, QStringLiteral("a"), 255, 0, 255);
            if (const TSAXAttribute* r = element.FindAttribute(QStringLiteral("r")))
                comment.Box = RectAttribute(r->Value());
            if (const TSAXAttribute* m = element.FindAttribute(QStringLiteral("m")))
                comment.Insets = RectAttribute(m->Value());
            // A comment's text is an entry of its own, numbered as the comment is: the third one
            // is read from "comments/2.rtf".
            comment.Content = m_archive->Extract(QStringLiteral("comments/%1.rtf").arg(i));
            // The count is 0 because CountTables has already counted the comments; only the size
            // of the text is new.
            Budget().ChargeBytes(TQstDocumentBudget::Comments, 0, comment.Content.size());
            m_comments.push_back(workbook.CommentTable().Intern(comment));
        }
    }
    if (const TSAXElement* list = root->FindChild(QStringLiteral("locks"))) {
        if (list->GetChildCount() > MaxTableItems)
            throw Exception(LangTextFmt(QstText::TooManyCount, LangText(QstText::ListLocks), int64_t(list->GetChildCount())));
        for (int i = 0; i < list->GetChildCount(); ++i) {
            std::unique_ptr<TssConditionalLock> lock = workbook.LockTable().CreateLock();
            ReadCondition(*list->GetChild(i), *lock);
            // The lock just read serves as a model: what is kept is the pointer that the
            // workbook's table answers.
            m_locks.push_back(workbook.LockTable().Intern(*lock));
        }
    }
    if (const TSAXElement* list = root->FindChild(QStringLiteral("mfcs"))) {
        if (list->GetChildCount() > MaxTableItems)
            throw Exception(LangTextFmt(QstText::TooManyCount, LangText(QstText::ListLegacyFormats),
                                   int64_t(list->GetChildCount())));
        for (int i = 0; i < list->GetChildCount(); ++i)
            m_oldMFCs.push_back(ReadOldMFC(*list->GetChild(i)));
    }
    if (const TSAXElement* list = root->FindChild(QStringLiteral("transpos"))) {
        if (list->GetChildCount() > MaxTableItems)
            throw Exception(LangTextFmt(QstText::TooManyCount, LangText(QstText::ListTranspositions), int64_t(list->GetChildCount())));
        for (int i = 0; i < list->GetChildCount(); ++i) {
            TQstTransposition transposition;
            transposition.LoadFromXml(*list->GetChild(i));
            m_questionnaire.Transpositions().push_back(std::move(transposition));
        }
    }
}

// Builds one legacy format from its conditions, in the file's order. The style is copied out of
// m_mfcStyles, so the styles part must have been read. A condition without "s" keeps the item's
// initial style, and one without "stop" ends the evaluation when it is true.
std::unique_ptr<TssOldMFC> TQstReader::ReadOldMFC(const TSAXElement& element)
{
    auto format = std::make_unique<TssOldMFC>();
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const TSAXElement& child = *element.GetChild(i);
        auto item = std::make_unique<TssOldMFCItem>(&m_questionnaire.Workbook());
        if (const TSAXAttribute* s = child.FindAttribute(QStringLiteral("s"))) {
            int position = -1;
            if (!TryStrToInt(s->Value(), position) || position < 0 || position >= int(m_mfcStyles.size()))
                throw Exception(LangTextFmt(kDifferentialStyleMissing, s->Value().left(40)));
            item->Style = m_mfcStyles[size_t(position)];
        }
        item->StopIfTrue = child.GetAttrBool(QStringLiteral("stop"), true);
        ReadCondition(child, *item->Condition);
        format->Items.push_back(std::move(item));
    }
    return format;
}

// The reference points into m_oldMFCs and holds until the tables are read again. The getters of
// comments and locks make the same range check, so a bad number refuses the document instead of
// being ignored.
const TssOldMFC& TQstReader::GetOldMFC(int id) const
{
    if (id < 0 || id >= int(m_oldMFCs.size()))
        throw Exception(LangTextFmt(kTableItemMissing, int64_t(id), QStringLiteral("mfcs")));
    return *m_oldMFCs[size_t(id)];
}

// Reads a condition into `condition`, shared by locks and legacy formats. The operator is read
// only for a comparison of the cell's value; for another kind it is set to equality, whatever the
// file says.
void TQstReader::ReadCondition(const TSAXElement& element, TssConditionalFormula& condition)
{
    const int kind = QstIntAttribute(element, QStringLiteral("t"), 0, 0, ckExpression);
    const int op = kind == ckCellValue ? QstIntAttribute(element, QStringLiteral("op"), coEqual, coBetween, coLessOrEqual)
                                       : int(coEqual);
    TssConditionOperand first, second;
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const TSAXElement& child = *element.GetChild(i);
        const QString& name = child.LocalName();
        // <f> and <v> give the first operand, <f2> and <v2> the second: <v>5</v><f2>A1</f2>
        // compares with the value 5 and the formula A1. Children of other names are passed over.
        TssConditionOperand* operand = name == QStringLiteral("f") || name == QStringLiteral("v") ? &first
                                       : name == QStringLiteral("f2") || name == QStringLiteral("v2") ? &second
                                                                                                  : nullptr;
        if (!operand)
            continue;
        // If an operand is given twice, the last one wins whole; without the clearing it could
        // keep both a formula and a value.
        operand->Clear();
        if (name.startsWith(QLatin1Char('f')))
            operand->Formula = ParseFormula(child.Text());
        else
            operand->Value = ReadValue(child);
    }
    // An operand the element does not give is passed on empty.
    condition.SetOperands(uint8_t(kind), uint8_t(op), std::move(first), std::move(second));
}

TssComment* TQstReader::GetComment(int id) const
{
    if (id < 0 || id >= int(m_comments.size()))
        throw Exception(LangTextFmt(kTableItemMissing, int64_t(id), QStringLiteral("comments")));
    return m_comments[size_t(id)];
}

TssConditionalLock* TQstReader::GetLock(int id) const
{
    // Besides the range, a null entry is refused, so the caller can use the answer without a test.
    if (id < 0 || id >= int(m_locks.size()) || !m_locks[size_t(id)])
        throw Exception(LangTextFmt(kTableItemMissing, int64_t(id), QStringLiteral("locks")));
    return m_locks[size_t(id)];
}

PssCellStyleRec TQstReader::GetStyle(int index)
{
    if (index < 0 || index >= int(m_styles.size()))
        throw Exception(LangTextFmt(kStyleMissing, QStringLiteral("c"), int64_t(index)));
    // Every styled cell asks: the record is looked up once per index. It
    // stays interned for the whole load (the cache holds it from
    // LoadStyleRecords on, and each cell takes a reference of its own).
    if (m_internedStyles.size() != m_styles.size())
        m_internedStyles.assign(m_styles.size(), nullptr);
    PssCellStyleRec& interned = m_internedStyles[size_t(index)];
    if (!interned)
        interned = m_questionnaire.Workbook().StyleCache().GetStyle(m_styles[size_t(index)]);
    return interned;
}

// Lists the picture files without reading them whole, and resets what pictures were charged.
// Comparing the names without case makes "Logo.png" and "logo.PNG" the same key, which is refused:
// a part naming either could not tell which is meant.
void TQstReader::ReadMedias()
{
    m_medias.clear();
    m_mediaEntries.clear();
    m_pictures.clear();
    m_shownPictures.clear();
    m_decodedBytes = 0;
    m_chargedPictures = 0;
    m_largestPicture = {};
    for (const QString& name : m_archive->FilesIn(QStringLiteral("medias"))) {
        // Only the file's name is kept of its path: "medias/Logo.PNG" gets the key
        // "../medias/logo.png".
        const QString key = (kMediaPrefix + name.mid(name.lastIndexOf(QLatin1Char('/')) + 1)).toCaseFolded();
        if (m_mediaEntries.contains(key))
            throw Exception(LangTextFmt(kMediaTwice, key));
        m_mediaEntries.insert(key, name);
        m_part = name;
        m_partSheet.clear();
        // Only an entry that starts as an executable image does is read in full
        // now; the others wait for a part to show them.
        const QByteArray head = m_archive->ExtractHead(name, 2);
        // Called for its check, not its result: it reads the whole entry and throws if it is a
        // program. "MZ" alone does not decide, since another file could begin with these two
        // letters.
        if (head.startsWith("MZ"))
            MediaStream(key);
    }
}

// Extracts an entry at its first use and keeps it, so that later requests share the buffer.
// `folded` must be a key of m_mediaEntries, which GetMediaStream checks for names that come from a
// part.
QBuffer& TQstReader::MediaStream(const QString& folded)
{
    if (const auto kept = m_medias.constFind(folded); kept != m_medias.constEnd())
        return **kept;
    auto stream = std::make_shared<QBuffer>();
    stream->setData(m_archive->Extract(m_mediaEntries.value(folded)));
    stream->open(QIODevice::ReadOnly);
    // Tested before the buffer is kept, so a refused file does not enter m_medias.
    if (IsPEImageStream(*stream))
        throw Exception(LangTextFmt(kTamperedMedia, m_mediaEntries.value(folded)));
    m_medias.insert(folded, stream);
    return *stream;
}

QBuffer& TQstReader::GetMediaStream(const QString& key)
{
    const QString folded = key.toCaseFolded();
    if (!m_mediaEntries.contains(folded) || !m_archive)
        throw Exception(LangTextFmt(kMediaMissing, MediaName(key)));
    return MediaStream(folded);
}

// Charges and decodes at once, for a caller that needs the image now; ShowGraphic puts the
// decoding off. The two outputs are written only when the encoded file was kept, so the caller has
// to set them beforehand.
QImage TQstReader::LoadGraphic(const QString& key, QByteArray* encoded, QString* extensionOut)
{
    TDecodedPicture& picture = ChargePicture(key);
    DecodePicture(key, picture);
    if (encoded && extensionOut && !picture.Encoded.isEmpty()) {
        *encoded = picture.Encoded;
        *extensionOut = picture.Extension;
    }
    return picture.Image;
}

void TQstReader::ShowGraphic(const QString& key, const ISheetPicturePtr& picture)
{
    ChargePicture(key);
    // The part and sheet are stored with the picture because its decoding comes later, when m_part
    // names something else.
    m_shownPictures.push_back({key, picture, m_part, m_partSheet});
}

void TQstReader::DecodeShownPictures()
{
    // Taken out first: a refusal below leaves nothing half-done for a later load.
    const std::vector<TShownPicture> shown = std::move(m_shownPictures);
    m_shownPictures.clear();
    for (const TShownPicture& item : shown) {
        // Puts back the place that asked for the picture, so that InPart names that sheet if the
        // decoding fails.
        m_part = item.Part;
        m_partSheet = item.Sheet;
        const QString key = item.Key.toCaseFolded();
        // The entry exists since ShowGraphic charged it. When several places show the same file,
        // the first one here decodes it and the others find the image ready.
        TDecodedPicture& picture = m_pictures[key];
        DecodePicture(item.Key, picture);
        item.Picture->SetGraphic(picture.Image);
        if (auto* own = dynamic_cast<TQstPicture*>(item.Picture.get()); own && !picture.Encoded.isEmpty())
            own->SetEncodedGraphic(picture.Encoded, picture.Extension);
    }
}

// Checks a picture and charges its decoded size from the header alone, once per file however often
// it is shown. The entry it adds has its Format set, which marks it as still to be decoded. The
// reference points into m_pictures, so it must not be kept across the addition of another picture.
TQstReader::TDecodedPicture& TQstReader::ChargePicture(const QString& key)
{
    const QString folded = key.toCaseFolded();
    if (const auto known = m_pictures.find(folded); known != m_pictures.end())
        return *known;
    QBuffer& media = GetMediaStream(key);
    // Taken after the last dot, in lower case: "../medias/a.b.PNG" gives "png". The decoder is
    // chosen by this extension.
    const QString extension = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    static const QHash<QString, QByteArray> kFormats = {{QStringLiteral("png"), "png"},  {QStringLiteral("jpg"), "jpeg"},
                                                        {QStringLiteral("jpeg"), "jpeg"}, {QStringLiteral("bmp"), "bmp"},
                                                        {QStringLiteral("tif"), "tiff"}, {QStringLiteral("tiff"), "tiff"}};
    TDecodedPicture picture;
    if (const auto metafile = TQstMetafile::KindOf(extension)) {
        // A metafile that fails its check becomes a placeholder, with no pixels charged, where an
        // unreadable picture of another kind refuses the document.
        TQstMetafile check(media.data(), *metafile, MetafileLimits());
        if (!check.Check())
            return *m_pictures.insert(folded, MetafilePlaceholder(key, check.Refusal()));
        ChargePixels(key, check.Size(), 4);
        picture.Format = extension.toLatin1();
        picture.Extension = extension;
        return *m_pictures.insert(folded, picture);
    }
    const auto format = kFormats.constFind(extension);
    if (format == kFormats.constEnd())
        throw Exception(LangTextFmt(QstText::UnsupportedGraphic, QLatin1Char('.') + extension));
    // A copy: the media stream's position stays where the caller left it.
    QBuffer stream;
    stream.setData(media.data());
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, *format);
    // Only the header is read here: the size and the pixel format.
    const QSize size = reader.size();
    if (!size.isValid())
        throw Exception(LangTextFmt(kPictureHeader, key, QString::fromLatin1(*format).toUpper()));
    // What the decoder will make, not what the file holds: an unknown format
    // counts as the widest a decoder of ours makes.
    const QImage::Format decoded = reader.imageFormat();
    // A picture of 1000 by 800 at 32 bits is charged 4 bytes a pixel, 3,200,000 in all. At one bit
    // a pixel the division gives 0, which the lower limit of 1 keeps from being charged as
    // nothing.
    ChargePixels(key, size, decoded == QImage::Format_Invalid
                                ? 16
                                : std::max<int64_t>(1, QImage::toPixelFormat(decoded).bitsPerPixel() / 8));
    picture.Format = *format;
    picture.Extension = extension;
    return *m_pictures.insert(folded, picture);
}

void TQstReader::ChargePixels(const QString& key, const QSize& size, int64_t pixelBytes)
{
    // Widened before the multiplication: 50,000 by 50,000 makes 2,500,000,000 pixels, more than an
    // int holds, and a product that wrapped could pass the test below.
    const int64_t pixels = int64_t(size.width()) * size.height();
    if (pixels > MaxPicturePixels)
        throw Exception(LangTextFmt(kPictureTooLarge, key, int64_t(size.width()), int64_t(size.height()),
                                    MaxPicturePixels));
    const int64_t bytes = pixels * pixelBytes;
    if (m_decodedBytes + bytes > MaxDocumentPictureBytes) {
        // With nothing charged before, the picture is too large by itself and the message says so.
        // Otherwise the message tells what the earlier ones took and which was the largest, as
        // that one may be the picture to reduce.
        if (m_chargedPictures == 0)
            throw Exception(LangTextFmt(kPicturesTooLarge, key, int64_t(size.width()), int64_t(size.height()),
                                        pixelBytes, MaxDocumentPictureBytes));
        throw Exception(LangTextFmt(kPicturesFilled, int64_t(m_chargedPictures), m_decodedBytes,
                                    MaxDocumentPictureBytes, m_largestPicture.Key,
                                    int64_t(m_largestPicture.Size.width()), int64_t(m_largestPicture.Size.height()),
                                    key, int64_t(size.width()), int64_t(size.height()), pixelBytes));
    }
    // The charge may throw, so the picture totals below move only after it. They then count the
    // pictures that were accepted.
    Budget().ChargeBytes(TQstDocumentBudget::Pictures, 1, bytes);
    m_decodedBytes += bytes;
    ++m_chargedPictures;
    if (bytes > m_largestPicture.Bytes)
        m_largestPicture = {key, size, bytes};
}

TQstMetafile::TLimits TQstReader::MetafileLimits()
{
    TQstMetafile::TLimits limits;
    limits.MaxPixels = MaxPicturePixels;
    // The SVG lives while the picture is drawn: it fits in what the document has left.
    limits.MaxSvgBytes = std::min(limits.MaxSvgBytes, std::max<int64_t>(0, Budget().Capacity() - Budget().Charged()));
    return limits;
}

// Makes a small grey image in place of a metafile that cannot be drawn, and logs why. Its Format
// is empty, so DecodePicture leaves it as it is, and its Encoded is empty, so there is no original
// file to hand on.
TQstReader::TDecodedPicture TQstReader::MetafilePlaceholder(const QString& key, const QString& why)
{
    m_questionnaire.Workbook().Log(llWarn, QStringLiteral("The metafile %s cannot be shown (%s): a placeholder is shown"),
                                   key, why);
    TDecodedPicture picture;
    picture.Image = QImage(32, 32, QImage::Format_RGB32);
    picture.Image.fill(Qt::lightGray);
    return picture;
}

// Turns a charged picture into an image, once: an empty Format means it is done or is a
// placeholder. The caller must have charged it through ChargePicture, as the size is not checked
// again here.
void TQstReader::DecodePicture(const QString& key, TDecodedPicture& picture)
{
    if (picture.Format.isEmpty())
        return;
    QBuffer& media = GetMediaStream(key);
    if (const auto metafile = TQstMetafile::KindOf(picture.Extension)) {
        ++m_decodes;
        TQstMetafile decoder(media.data(), *metafile, MetafileLimits());
        picture.Format.clear();
        picture.Image = decoder.Render();
        if (picture.Image.isNull()) {
            // A metafile can pass its check and still fail to render. It then gets the same
            // placeholder as one refused at the check, though its pixels stay charged.
            picture = MetafilePlaceholder(key, decoder.Refusal());
            return;
        }
        // Exported as it came, so that other programs draw it themselves.
        picture.Encoded = media.data();
        return;
    }
    // Read as it is decoded, with the load's turns: a large picture takes
    // seconds, and Cancel is heard within them.
    TWorkTurnsDevice stream(media.data());
    QImageReader reader(&stream, picture.Format);
    // The decoder's own limit is ours: the largest picture admitted, at the
    // widest pixels a decoder makes (64 bits), so that it never refuses what
    // the checks let through, nor takes more.
    reader.setAllocationLimit(int((MaxPicturePixels * 8) >> 20));
    ++m_decodes;
    QImage image;
    const bool read = reader.read(&image);
    // Before the verdict: a cancel ends the reads as a cut file would.
    stream.RaiseStop();
    if (!read)
        throw Exception(LangTextFmt(kPictureUnreadable, key, reader.errorString()));
    picture.Image = std::move(image);
    // PNG and JPEG files are kept as they came, beside the image. For the other formats the
    // extension is cleared, so that it does not stand without its bytes; LoadGraphic and
    // DecodeShownPictures test Encoded before they use either.
    if (picture.Format == "png" || picture.Format == "jpeg")
        picture.Encoded = media.data();
    else
        picture.Extension.clear();
    // Cleared last on this path: if the decoding throws, the entry still counts as not decoded.
    picture.Format.clear();
}

void TQstReader::RaiseMergedCellsOverBudget()
{
    throw Exception(LangTextFmt(QstText::MergedCellsTooMany, MaxMergedCells));
}

void TQstReader::RaiseTextOverBudget(const QString& what) const
{
    throw Exception(LangTextFmt(QstText::TextOverBudget, what, int64_t(MaxDocumentTextLength)));
}

QByteArray TQstReader::ExtractEntry(const QString& name)
{
    return m_archive->Extract(name.startsWith(QStringLiteral("../")) ? name.mid(3) : name);
}

// Leaves the workbook usable after a load, whatever its result. It also runs a second time when a
// cancelled load has emptied the questionnaire, so its steps must bear repeating.
void TQstReader::CleanUp(bool failed)
{
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    // The workbook is left with at least one sheet; a failed load or a part without a sheet list
    // may have made none.
    if (workbook.GetSheetCount() == 0)
        workbook.AddSheet(LangText(kSheetName) + QLatin1Char('1'));
    // On success the mode set during the load stays; on failure the one noted at the start of the
    // load comes back.
    if (failed)
        workbook.SetTextComparisonMode(m_comparisonMode);
    // Loading switched the formulas to English; this gives back the language that Begin answered.
    workbook.SetFormulaLanguage(m_sourceLanguage);
    workbook.RebuildValidationIndexes();
}

// The reader lives for this one call. What the questionnaire needs must therefore have been handed
// over or copied by the end of the load, as the reader's lists and buffers go with it.
bool TQstDocumentReaders::LoadArchive(TQuestionnaire& questionnaire, QIODevice& archive, bool structureOnly,
                                      QString& message)
{
    TQstReader reader(questionnaire, structureOnly, Limits);
    return reader.LoadFromStream(archive, message);
}

bool TQstDocumentReaders::LoadBlockFile(TQuestionnaire&, QIODevice&, QString& message)
{
    message = QStringLiteral("No reader for questionnaire block files");
    return false;
}
