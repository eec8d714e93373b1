#include "program/StartupModules.h"

#include "common/crypto/CertificateViewService.h"
#include "common/crypto/CipherKeys.h"
#include "common/gui/CertificateDialogService.h"
#include "common/gui/GuiServices.h"
#include "common/messages/ServerMessageTable.h"
#include "common/xml/XmlLibrary.h"
#include "common/xml/XmlLog.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/text/LocaleFormats.h"
#include "common/text/LocaleInfo.h"
#include "common/vocab/ChartColorVocabulary.h"
#include "common/vocab/ChartPatternVocabulary.h"
#include "common/vocab/LogLevelColors.h"
#include "common/vocab/OperatorCharTable.h"
#include "common/vocab/QstFormulaLanguage.h"
#include "hxclient/gui/AuthForm.h"
#include "hxclient/gui/StatusImages.h"
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/calc/functions/ssFunctionNameTable.h"
#include "spreadsheet/calc/library/ssFunctionFamilies.h"
#include "spreadsheet/calc/functions/ssFunctionRepository.h"
#include "common/settings/OmbModuleHXClient.h"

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
    t.Add(TModuleRow{1, QStringLiteral("system utilities"),
                     [] {
                         ServerFormatSettings();
                         ApplyLocaleToGlobalFormatSettings(GetDefaultLCID());
                         InstallGuiServices();
                     },
                     UninstallGuiServices});
    t.Add(TModuleRow{2, QStringLiteral("language module"),
                     [] {
                         TLanguageManager::CreateInstance();
                         InstallPrintingTexts(*TLanguageManager::Instance());
                     },
                     [] {
                         UninstallPrintingTexts(*TLanguageManager::Instance());
                         TLanguageManager::FreeInstance();
                     }});
    t.Add(Row(3, "application module"));
    t.Add(TModuleRow{4, QStringLiteral("server message table"), FillServerMessageTable, FreeServerMessageTable});
    t.Add(TModuleRow{5, QStringLiteral("XML helpers of the server objects"), CreateStatusImageList, FreeStatusImageList});
    t.Add(TModuleRow{6, QStringLiteral("Base64"),
                     [] { SetCertificateViewService(std::make_shared<TCertificateDialogService>()); },
                     [] { SetCertificateViewService(nullptr); }});
    t.Add(Row(7, "server objects"));
    t.Add(TModuleRow{8, QStringLiteral("session and commands"),
                     [] {
                         CreateHttpSupport();
                         SetHttpAuthPrompt(std::make_shared<TAuthFormPrompt>());
                     },
                     [] {
                         SetHttpAuthPrompt(nullptr);
                         FreeHttpSupport();
                     }});
    t.Add(TModuleRow{9, QStringLiteral("XML library binding and pull reader"), InitXmlLibrary, {}});
    t.Add(Row(10, "spreadsheet utilities"));
    t.Add(Row(11, "mathematical worksheet functions"));
    t.Add(Row(12, "worksheet value calculator"));
    t.Add(Row(13, "conditional-format resources"));
    t.Add(TModuleRow{14, QStringLiteral("formula tokenizer"), TOperatorCharTable::Initialize, TOperatorCharTable::Finalize});
    t.Add(TModuleRow{15, QStringLiteral("spreadsheet colour vocabularies"), TChartColorVocabulary::Initialize,
                     TChartColorVocabulary::Finalize});
    t.Add(Row(16, "spreadsheet type vocabularies"));
    t.Add(Row(17, "spreadsheet screen measures"));
    t.Add(Row(18, "spreadsheet clipboard"));
    t.Add(Row(19, "sheet view"));
    t.Add(Row(20, "sheet view layout"));
    t.Add(Row(21, "sheet painter"));
    t.Add(TModuleRow{22, QStringLiteral("function repository"),
                     [] {
                         BuildFunctionAliasNames();
                         RegisterFunctionFamilies();
                     },
                     [] {
                         FreeFunctionRepository();
                         ReleaseFunctionNameTable();
                     }});
    t.Add(Row(23, "worksheet values"));
    t.Add(Row(24, "cell comments"));
    t.Add(Row(25, "sheet-tab painter"));
    t.Add(Row(26, "charting"));
    t.Add(TModuleRow{27, QStringLiteral("sheets"),
                     [] {
                         InstallCellModelHooks();
                         InstallFormulaModelHooks();
                         InstallEvaluatorModelHooks();
                     },
                     {}});
    t.Add(TModuleRow{28, QStringLiteral("chart utilities"), TChartPatternVocabulary::Initialize,
                     TChartPatternVocabulary::Finalize});
    t.Add(Row(29, "main-list base"));
    t.Add(Row(30, "questionnaire components"));
    t.Add(Row(31, "printing link"));
    t.Add(TModuleRow{32, QStringLiteral("questionnaire model"), TQstFormulaLanguage::Initialize, {}});
    t.Add(Row(33, "action model"));
    t.Add(Row(34, "message panel, compartment tree, diffusion panel"));
    t.Add(TModuleRow{35, QStringLiteral("log viewer"), TLogLevelColors::Initialize, TLogLevelColors::Finalize});
    t.Add(Row(36, "other commands"));
    t.Add(Row(37, "list view"));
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
    t.Add(Row(39, "group list form"));
    t.Add(Row(40, "main window"));
    return t;
}
