#include "program/StartupModules.h"

#include "common/crypto/CertificateViewService.h"
#include "common/crypto/CipherKeys.h"
#include "common/gui/CertificateDialogService.h"
#include "common/gui/GuiServices.h"
#include "common/messages/ServerMessageTable.h"
#include "common/xml/XmlLog.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/text/LocaleFormats.h"
#include "common/text/LocaleInfo.h"
#include "forms/campaigndialogs/messages/MessagePanel.h"
#include "forms/campaigndialogs/actioneditors/ActionEditors.h"
#include "forms/connection/AuthForm.h"
#include "forms/grid/HxMainGridView.h"
#include "forms/logviewer/LogLevelColors.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/commands/HxViewTableData.h"
#include "hxclient/gui/StatusImages.h"
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstFormulaLanguage.h"
#include "qst/core/io/QstReader.h"
#include "qst/v2/QstV2DocumentReaders.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartColorVocabulary.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/paint/ssTabControlPainter.h"

namespace {

// A row with no work at start-up: it keeps its place in the order, and its
// label says where its work happens instead (at first use, or on which row or
// in which subsystem); a subsystem that comes to need shared tables made at
// start-up adds its two calls here.
TModuleRow Row(int number, const char* label)
{
    return TModuleRow{number, QString::fromUtf8(label), {}, {}};
}

} // namespace

TModuleTable BuildStartupTable(const TStartupEnvironment& environment)
{
    TModuleTable t;
    // The server's value format, the locale's format settings, and the GUI behind the core services.
    t.Add(TModuleRow{1, QStringLiteral("format settings and GUI services"),
                     [] {
                         ServerFormatSettings();
                         ApplyLocaleToGlobalFormatSettings(GetDefaultLCID());
                         InstallGuiServices();
                     },
                     UninstallGuiServices});
    // The language manager and the printing texts in the chosen language.
    t.Add(TModuleRow{2, QStringLiteral("language manager and printing texts"),
                     [] {
                         TLanguageManager::CreateInstance();
                         InstallPrintingTexts(*TLanguageManager::Instance());
                     },
                     [] {
                         UninstallPrintingTexts(*TLanguageManager::Instance());
                         TLanguageManager::FreeInstance();
                     }});
    t.Add(Row(3, "application module: made by row 38, program settings"));
    // The table of the server's message texts by number.
    t.Add(TModuleRow{4, QStringLiteral("server message table"), FillServerMessageTable, FreeServerMessageTable});
    // The status images shown beside server objects.
    t.Add(TModuleRow{5, QStringLiteral("status images of the server objects"), CreateStatusImageList, FreeStatusImageList});
    // The certificate dialog as the certificate view service.
    t.Add(TModuleRow{6, QStringLiteral("certificate dialog as the certificate view"),
                     [] { SetCertificateViewService(std::make_shared<TCertificateDialogService>()); },
                     [] { SetCertificateViewService(nullptr); }});
    // The system variables' names and the variables each message type allows.
    t.Add(TModuleRow{7, QStringLiteral("system variables of the messages"), InitSysVarTables, FreeSysVarTables});
    // libcurl's global state and the HTTP authentication form as the credential prompt.
    t.Add(TModuleRow{8, QStringLiteral("HTTP support and authentication prompt"),
                     [] {
                         CreateHttpSupport();
                         SetHttpAuthPrompt(std::make_shared<TAuthFormPrompt>());
                     },
                     [] {
                         SetHttpAuthPrompt(nullptr);
                         FreeHttpSupport();
                     }});
    // libxml2 is loaded and initialised by InitXmlLibrary.
    t.Add(Row(9, "XML library: loaded at first use"));
    // The cell controls ask the widget style for their measures when they are laid out.
    t.Add(Row(10, "spreadsheet utilities: style measures read at first use"));
    // The random generator is seeded when the mathematical family is registered.
    t.Add(Row(11, "mathematical worksheet functions: seeded by row 22, worksheet functions"));
    // TssValue::SharedEmptyValue makes it at its first call.
    t.Add(Row(12, "worksheet value calculator: shared empty value made at first use"));
    // The icon sets are drawn in code when a cell shows one.
    t.Add(Row(13, "conditional-format resources: icon pictures drawn at first use"));
    // The tokenizer's operator character table.
    t.Add(TModuleRow{14, QStringLiteral("operator characters of the formula tokenizer"), TOperatorCharTable::Initialize, TOperatorCharTable::Finalize});
    // The chart colour reader's transform and preset colour names.
    t.Add(TModuleRow{15, QStringLiteral("colour transform and preset colour names"), TChartColorVocabulary::Initialize,
                     TChartColorVocabulary::Finalize});
    // GetUSFormatSettings, called by the number formatter and the XLSX writer.
    t.Add(Row(16, "spreadsheet type vocabularies: US-English formats made where used"));
    // InstallGuiServices reads the screen's resolution for every scaling helper.
    t.Add(Row(17, "spreadsheet screen measures: pixels per inch read by row 1"));
    // A private MIME type needs no registration.
    t.Add(Row(18, "spreadsheet clipboard: its format named with each copy"));
    // The view asks the widget style when it lays itself out.
    t.Add(Row(19, "sheet view: scroll-bar sizes read at first use"));
    // The layout scales its measures when it is rebuilt.
    t.Add(Row(20, "sheet view layout: measures scaled at first use"));
    // The painter reads the palette and the widget style as it paints.
    t.Add(Row(21, "sheet painter: colours and styles read at first paint"));
    // The function alias names and every worksheet-function family in the repository.
    t.Add(TModuleRow{22, QStringLiteral("worksheet functions and their alias names"),
                     [] {
                         BuildFunctionAliasNames();
                         RegisterFunctionFamilies();
                     },
                     [] {
                         FreeFunctionRepository();
                         ReleaseFunctionNameTable();
                     }});
    // TssValue::SharedValueError makes it at its first call.
    t.Add(Row(23, "worksheet values: shared error value made at first use"));
    // Qt's translucent tool windows need nothing resolved beforehand.
    t.Add(Row(24, "cell comments: pop-up windows made at first show"));
    // The slanted sheet-tab style, known by its name and number to the tab bars that ask for it.
    t.Add(TModuleRow{25, QStringLiteral("slanted sheet-tab style"), RegisterTabControlPainters, UnregisterTabControlPainters});
    // The one chart-group factory: the chart-type element names and the group classes they make.
    t.Add(TModuleRow{26, QStringLiteral("charting, the chart-group factory"), TssChartGraphicFactory::Create,
                     TssChartGraphicFactory::Free});
    // Doubles are computed at double precision on every platform built for,
    // and every workbook carries its own formula engine.
    t.Add(Row(27, "sheets: nothing to set"));
    // The chart fill-pattern names and their hatch styles.
    t.Add(TModuleRow{28, QStringLiteral("chart fill-pattern names"), TChartPatternVocabulary::Initialize,
                     TChartPatternVocabulary::Finalize});
    // The file icons the lists share stay on the main window's row.
    t.Add(Row(29, "main-list base: its file icons made by row 40"));
    // The ten component kinds the document readers make by their type codes, and the attachment
    // cells' icons. With them, the readers every questionnaire the program makes is handed: the
    // archive's, and the older block file's for a questionnaire in design mode.
    t.Add(TModuleRow{30, QStringLiteral("questionnaire components, attachment icons and archive reader"),
                     [] {
                         QstComponentRegistry::RegisterStandardKinds();
                         LoadAttachmentBitmaps();
                         TQuestionnaire::SetDefaultReaders(std::make_shared<TQstV2DocumentReaders>());
                     },
                     [] {
                         TQuestionnaire::SetDefaultReaders(nullptr);
                         FreeAttachmentBitmaps();
                         QstComponentRegistry::Clear();
                     }});
    // The sheet's report link is made by the print engine (spreadsheet/print) for each print.
    t.Add(Row(31, "printing link: report link made with each print"));
    // The formula language of new questionnaires, from the user's locale.
    t.Add(TModuleRow{32, QStringLiteral("formula language of new questionnaires"), TQstFormulaLanguage::Initialize, {}});
    // The registry of the action classes, read by every action list.
    t.Add(TModuleRow{33, QStringLiteral("action class registry"), THxActionFactory::CreateInstance,
                     THxActionFactory::FreeInstance});
    // The panels' measures, scaled once to the screen.
    t.Add(TModuleRow{34, QStringLiteral("scaled measures of the message panel, compartment tree and diffusion panel"),
                     [] {
                         TMessagePanel::InitializeScale();
                         InitActionEditorPanels();
                     },
                     [] {
                         FreeActionEditorPanels();
                         TMessagePanel::FinalizeScale();
                     }});
    // The colours of the server log's levels.
    t.Add(TModuleRow{35, QStringLiteral("log level colours"), TLogLevelColors::Initialize, TLogLevelColors::Finalize});
    // How the table-data command reads the server's dates and numbers.
    t.Add(TModuleRow{36, QStringLiteral("table-data date and number formats"), InitTableDataFormatSettings, {}});
    // The list view's header draws its marks with the widget style.
    t.Add(Row(37, "list view: sort marks drawn at first paint"));
    // The program's module and settings, then what reads them: staging leftovers, key overrides, XML warnings.
    t.Add(TModuleRow{38, QStringLiteral("program settings"),
                     [environment] {
                         TOmbModuleHXClient* module = CreateProgramModule(environment.Folders, environment.Store);
                         // Profile saves cut short in an earlier run left their copies.
                         THxInstanceList::RemoveStagingFiles();
                         // Built-in keys and pass phrases may be replaced machine-wide.
                         SetCipherKeyOverrideSource(
                             [module](const QString& name) { return module->MachineWideText(name); });
                         SetXmlWarningLog([module](const QString& text) { module->Log(1, text); });
                     },
                     [] {
                         SetXmlWarningLog({});
                         SetCipherKeyOverrideSource({});
                         FreeProgramModule();
                     }});
    // The group list form's right labels are a constant table, read where the
    // rights grid is filled: nothing to make at start-up.
    t.Add(Row(39, "group list form: its right labels a constant table (HxRightLabels)"));
    // The file icons the lists and the questionnaire engine share.
    t.Add(TModuleRow{40, QStringLiteral("file icons the lists share"), CreateSharedFileIcons, FreeSharedFileIcons});
    return t;
}
