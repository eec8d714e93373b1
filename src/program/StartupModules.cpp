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
#include "qst/QstFormulaLanguage.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/charts/ChartColorVocabulary.h"
#include "spreadsheet/charts/ChartPatternVocabulary.h"
#include "spreadsheet/paint/ssTabControlPainter.h"

namespace {

// A module whose shared tables are made by its own subsystem: its place in the
// order is fixed here, its work is added with it.
TModuleRow Row(int number, const char* name)
{
    return TModuleRow{number, QString::fromUtf8(name), {}, {}};
}

} // namespace

TModuleTable BuildStartupTable(const TStartupEnvironment& environment)
{
    TModuleTable t;
    // The server's value format, the locale's format settings, and the GUI behind the core services.
    t.Add(TModuleRow{1, QStringLiteral("system utilities"),
                     [] {
                         ServerFormatSettings();
                         ApplyLocaleToGlobalFormatSettings(GetDefaultLCID());
                         InstallGuiServices();
                     },
                     UninstallGuiServices});
    // The language manager and the printing texts in the chosen language.
    t.Add(TModuleRow{2, QStringLiteral("language module"),
                     [] {
                         TLanguageManager::CreateInstance();
                         InstallPrintingTexts(*TLanguageManager::Instance());
                     },
                     [] {
                         UninstallPrintingTexts(*TLanguageManager::Instance());
                         TLanguageManager::FreeInstance();
                     }});
    // No work of its own: the program's module is made late, by row 38.
    t.Add(Row(3, "application module"));
    // The table of the server's message texts by number.
    t.Add(TModuleRow{4, QStringLiteral("server message table"), FillServerMessageTable, FreeServerMessageTable});
    // The status images shown beside server objects.
    t.Add(TModuleRow{5, QStringLiteral("XML helpers of the server objects"), CreateStatusImageList, FreeStatusImageList});
    // The certificate dialog as the certificate view service.
    t.Add(TModuleRow{6, QStringLiteral("Base64"),
                     [] { SetCertificateViewService(std::make_shared<TCertificateDialogService>()); },
                     [] { SetCertificateViewService(nullptr); }});
    // The system variables' names and the variables each message type allows.
    t.Add(TModuleRow{7, QStringLiteral("server objects"), InitSysVarTables, FreeSysVarTables});
    // libcurl's global state and the HTTP authentication form as the credential prompt.
    t.Add(TModuleRow{8, QStringLiteral("session and commands"),
                     [] {
                         CreateHttpSupport();
                         SetHttpAuthPrompt(std::make_shared<TAuthFormPrompt>());
                     },
                     [] {
                         SetHttpAuthPrompt(nullptr);
                         FreeHttpSupport();
                     }});
    // No work at start-up: libxml2 is loaded and initialised at its first use (InitXmlLibrary).
    t.Add(Row(9, "XML library binding and pull reader"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(10, "spreadsheet utilities"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(11, "mathematical worksheet functions"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(12, "worksheet value calculator"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(13, "conditional-format resources"));
    // The tokenizer's operator character table.
    t.Add(TModuleRow{14, QStringLiteral("formula tokenizer"), TOperatorCharTable::Initialize, TOperatorCharTable::Finalize});
    // The chart colour reader's transform and preset colour names.
    t.Add(TModuleRow{15, QStringLiteral("spreadsheet colour vocabularies"), TChartColorVocabulary::Initialize,
                     TChartColorVocabulary::Finalize});
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(16, "spreadsheet type vocabularies"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(17, "spreadsheet screen measures"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(18, "spreadsheet clipboard"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(19, "sheet view"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(20, "sheet view layout"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(21, "sheet painter"));
    // The function alias names and every worksheet-function family in the repository.
    t.Add(TModuleRow{22, QStringLiteral("function repository"),
                     [] {
                         BuildFunctionAliasNames();
                         RegisterFunctionFamilies();
                     },
                     [] {
                         FreeFunctionRepository();
                         ReleaseFunctionNameTable();
                     }});
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(23, "worksheet values"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(24, "cell comments"));
    // The slanted sheet-tab style, known by its name and number to the tab bars that ask for it.
    t.Add(TModuleRow{25, QStringLiteral("sheet-tab painter"), RegisterTabControlPainters, UnregisterTabControlPainters});
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(26, "charting"));
    // Keeps its place in the order; no shared tables yet: every workbook
    // carries its own formula engine.
    t.Add(Row(27, "sheets"));
    // The chart fill-pattern names and their hatch styles.
    t.Add(TModuleRow{28, QStringLiteral("chart utilities"), TChartPatternVocabulary::Initialize,
                     TChartPatternVocabulary::Finalize});
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(29, "main-list base"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(30, "questionnaire components"));
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(31, "printing link"));
    // The formula language of new questionnaires, from the user's locale.
    t.Add(TModuleRow{32, QStringLiteral("questionnaire model"), TQstFormulaLanguage::Initialize, {}});
    // The registry of the action classes, read by every action list.
    t.Add(TModuleRow{33, QStringLiteral("action model"), THxActionFactory::CreateInstance,
                     THxActionFactory::FreeInstance});
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(34, "message panel, compartment tree, diffusion panel"));
    // The colours of the server log's levels.
    t.Add(TModuleRow{35, QStringLiteral("log viewer"), TLogLevelColors::Initialize, TLogLevelColors::Finalize});
    // How the table-data command reads the server's dates and numbers.
    t.Add(TModuleRow{36, QStringLiteral("other commands"), InitTableDataFormatSettings, {}});
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(37, "list view"));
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
    // Keeps its place in the order; no shared tables yet.
    t.Add(Row(39, "group list form"));
    // The file icons the lists and the questionnaire engine share.
    t.Add(TModuleRow{40, QStringLiteral("main window"), CreateSharedFileIcons, FreeSharedFileIcons});
    return t;
}
