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
                         const auto languages = std::make_shared<TLanguageManager>();
                         SetLanguages(languages);
                         InstallPrintingTexts(*languages);
                     },
                     [] {
                         if (const auto languages = Languages())
                             UninstallPrintingTexts(*languages);
                         SetLanguages(nullptr);
                     }});
    // The table of the server's message texts by number.
    t.Add(TModuleRow{3, QStringLiteral("server message table"), FillServerMessageTable, FreeServerMessageTable});
    // The status images shown beside server objects.
    t.Add(TModuleRow{4, QStringLiteral("status images of the server objects"), CreateStatusImageList, FreeStatusImageList});
    // The certificate dialog as the certificate view service.
    t.Add(TModuleRow{5, QStringLiteral("certificate dialog as the certificate view"),
                     [] { SetCertificateViewService(std::make_shared<TCertificateDialogService>()); },
                     [] { SetCertificateViewService(nullptr); }});
    // The system variables' names and the variables each message type allows.
    t.Add(TModuleRow{6, QStringLiteral("system variables of the messages"), InitSysVarTables, FreeSysVarTables});
    // libcurl's global state and the HTTP authentication form as the credential prompt.
    t.Add(TModuleRow{7, QStringLiteral("HTTP support and authentication prompt"),
                     [] {
                         CreateHttpSupport();
                         SetHttpAuthPrompt(std::make_shared<TAuthFormPrompt>());
                     },
                     [] {
                         SetHttpAuthPrompt(nullptr);
                         FreeHttpSupport();
                     }});
    // The tokenizer's operator character table.
    t.Add(TModuleRow{8, QStringLiteral("operator characters of the formula tokenizer"), TOperatorCharTable::Initialize, TOperatorCharTable::Finalize});
    // The chart colour reader's transform and preset colour names.
    t.Add(TModuleRow{9, QStringLiteral("colour transform and preset colour names"), TChartColorVocabulary::Initialize,
                     TChartColorVocabulary::Finalize});
    // The function alias names and every worksheet-function family in the repository.
    t.Add(TModuleRow{10, QStringLiteral("worksheet functions and their alias names"),
                     [] {
                         BuildFunctionAliasNames();
                         RegisterFunctionFamilies();
                     },
                     [] {
                         FreeFunctionRepository();
                         ReleaseFunctionNameTable();
                     }});
    // The slanted sheet-tab style, known by its name and number to the tab bars that ask for it.
    t.Add(TModuleRow{11, QStringLiteral("slanted sheet-tab style"), RegisterTabControlPainters, UnregisterTabControlPainters});
    // The one chart-group factory: the chart-type element names and the group classes they make.
    t.Add(TModuleRow{12, QStringLiteral("charting, the chart-group factory"), InstallChartGraphics,
                     RemoveChartGraphics});
    // The chart fill-pattern names and their hatch styles.
    t.Add(TModuleRow{13, QStringLiteral("chart fill-pattern names"), TChartPatternVocabulary::Initialize,
                     TChartPatternVocabulary::Finalize});
    // The ten component kinds the document readers make by their type codes, and the attachment
    // cells' icons. With them, the readers every questionnaire the program makes is handed: the
    // archive's, and the older block file's for a questionnaire in design mode.
    t.Add(TModuleRow{14, QStringLiteral("questionnaire components, attachment icons and archive reader"),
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
    // The formula language of new questionnaires, from the user's locale.
    t.Add(TModuleRow{15, QStringLiteral("formula language of new questionnaires"), TQstFormulaLanguage::Initialize, {}});
    // The panels' measures, scaled once to the screen.
    t.Add(TModuleRow{16, QStringLiteral("scaled measures of the message panel, compartment tree and diffusion panel"),
                     [] {
                         TMessagePanel::InitializeScale();
                         InitActionEditorPanels();
                     },
                     [] {
                         FreeActionEditorPanels();
                         TMessagePanel::FinalizeScale();
                     }});
    // The colours of the server log's levels.
    t.Add(TModuleRow{17, QStringLiteral("log level colours"), TLogLevelColors::Initialize, TLogLevelColors::Finalize});
    // How the table-data command reads the server's dates and numbers.
    t.Add(TModuleRow{18, QStringLiteral("table-data date and number formats"), InitTableDataFormatSettings, {}});
    // The program's module and settings, then what reads them: staging leftovers, key overrides, XML warnings.
    t.Add(TModuleRow{19, QStringLiteral("program settings"),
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
    // The file icons the lists and the questionnaire engine share.
    t.Add(TModuleRow{20, QStringLiteral("file icons the lists share"), CreateSharedFileIcons, FreeSharedFileIcons});
    return t;
}
