/*
 * Checks what the message box functions hand to the screen, using presenters that record instead
 * of opening windows. A call resolves its text in the current language, adds the icon and button
 * flags and passes the result to the installed IMessageBoxPresenter, whose answer goes back to the
 * caller. Errors with details take a second route, to an IErrorDialogPresenter or, without one, to
 * the log of the program module. Presenters, module and language manager are global, so the tests
 * install them and remove them again.
 */
#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include "MessagesFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

struct TShownBox {
    QString Text;
    QString Caption;
    unsigned Flags;
};

// Stands in for the user: keeps the boxes in the order shown and returns Answer at once, so a test
// sets Answer before asking its question.
class TRecordingPresenter : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString& caption, unsigned flags) override
    {
        Boxes.push_back({text, caption, flags});
        return Answer;
    }
    std::vector<TShownBox> Boxes;
    int Answer = IDOK;
};

const TLanguageStrings kQuestion = {u"Supprimer « %s » ?", u"Delete \"%s\"?"};
const TLanguageStrings kFrenchOnly = {u"Seulement en français", u""};

// Builds on the language fixture and takes things down in reverse: the presenter goes first, then
// the module, then the language manager. The temporary folder is a member and so outlives the
// module that was given its path.
class MessageBoxes : public LanguageFixture {
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        SetMessageBoxPresenter(presenter);
    }
    void TearDown() override
    {
        SetMessageBoxPresenter(nullptr);
        FreeProgramModule();
        LanguageFixture::TearDown();
    }
    // Called just by the tests that need a module, since its existence changes the caption.
    // Settings stay in memory and the folders point into the temporary directory.
    void CreateModule()
    {
        folders.RuntimeDir = root.path();
        folders.ConfigHome = root.path() + "/config";
        CreateProgramModule(folders, std::make_shared<TMemorySettingsStore>());
    }
    // Needs at least one recorded box; back() on an empty vector is undefined.
    const TShownBox& Last() const { return presenter->Boxes.back(); }

    std::shared_ptr<TRecordingPresenter> presenter = std::make_shared<TRecordingPresenter>();
    QTemporaryDir root;
    TPlatformFolders folders;
};

// The caption is worked out at each call: "Hexwell " with its trailing space before the module
// exists, "Hexwell HXClient" afterwards. A caption passed to ShowMessageBox replaces it.
TEST_F(MessageBoxes, CaptionNamesTheModuleOnceItExists)
{
    EXPECT_EQ(GetMessageBoxCaption(), "Hexwell ");
    ErrorBox("early");
    EXPECT_EQ(Last().Caption, "Hexwell ");
    CreateModule();
    EXPECT_EQ(GetMessageBoxCaption(), "Hexwell HXClient");
    UseLanguage(lgEnglish);   // the caption is not translated
    InfoBox("later");
    EXPECT_EQ(Last().Caption, "Hexwell HXClient");
    EXPECT_EQ(ShowMessageBox("own", "Own caption", MB_OK), IDOK);
    EXPECT_EQ(Last().Caption, "Own caption");
}

// Expected flags are written as numbers, icon plus buttons plus default button, so that a wrong
// constant shows up too. Icons are 16 for error, 48 for warning and 64 for information; buttons
// are 1 for OK/Cancel, 3 for Yes/No/Cancel and 4 for Yes/No. A warning with Yes/No/Cancel and No
// as default gives 48 + 3 + 256 = 307.
TEST_F(MessageBoxes, EachVariantFixesIconButtonsAndText)
{
    UseLanguage(lgEnglish);
    const QString name = "Model 1";
    const struct {
        const char* Name;
        std::function<void()> Show;
        unsigned Flags;
        QString Text;
    } cases[] = {
        {"OkCancelBox", [] { OkCancelBox("t", MB_ICONWARNING); }, 48 + 1, "t"},
        {"OkCancelBoxFmt", [] { OkCancelBoxFmt("%d items", MB_ICONINFORMATION, 3); }, 64 + 1, "3 items"},
        {"YesNoBox", [] { YesNoBox("t", MB_ICONERROR); }, 16 + 4, "t"},
        {"YesNoBoxFmt", [] { YesNoBoxFmt("%s?", MB_ICONWARNING, QString("go")); }, 48 + 4, "go?"},
        {"YesNoCancelBox", [] { YesNoCancelBox("t", MB_ICONINFORMATION); }, 64 + 3, "t"},
        {"ErrorBox", [] { ErrorBox("t"); }, 16, "t"},
        {"ErrorBoxFmt", [] { ErrorBoxFmt("%s %d", QString("Error"), 42); }, 16, "Error 42"},
        {"ErrorBoxLang", [] { ErrorBoxLang(kFrenchOnly); }, 16, "Seulement en français"},
        {"ErrorBoxLangFmt", [&] { ErrorBoxLangFmt(kQuestion, name); }, 16, "Delete \"Model 1\"?"},
        {"WarningBox", [] { WarningBox("t"); }, 48, "t"},
        {"WarningBoxFmt", [] { WarningBoxFmt("%.2f", 1.5); }, 48, "1.50"},
        {"WarningBoxLang", [] { WarningBoxLang(kFrenchOnly); }, 48, "Seulement en français"},
        {"WarningBoxLangFmt", [&] { WarningBoxLangFmt(kQuestion, name); }, 48, "Delete \"Model 1\"?"},
        {"WarningOkCancelFmt", [] { WarningOkCancelFmt("%d", 7); }, 48 + 1, "7"},
        {"WarningOkCancelLangFmt", [&] { WarningOkCancelLangFmt(kQuestion, name); }, 48 + 1, "Delete \"Model 1\"?"},
        {"WarningYesNo", [] { WarningYesNo("t"); }, 48 + 4, "t"},
        {"WarningYesNoFmt", [] { WarningYesNoFmt("%s", QString("x")); }, 48 + 4, "x"},
        {"WarningYesNoLang", [] { WarningYesNoLang(kFrenchOnly); }, 48 + 4, "Seulement en français"},
        {"WarningYesNoLangFmt", [&] { WarningYesNoLangFmt(kQuestion, name); }, 48 + 4, "Delete \"Model 1\"?"},
        {"WarningYesNoCancel", [] { WarningYesNoCancel("t"); }, 48 + 3, "t"},
        {"WarningYesNoCancelLang", [] { WarningYesNoCancelLang(kFrenchOnly); }, 48 + 3, "Seulement en français"},
        {"WarningYesNoCancel, No by default", [] { WarningYesNoCancel("t", MB_DEFBUTTON2); }, 48 + 3 + 256, "t"},
        {"WarningYesNoCancelLang, Cancel by default", [] { WarningYesNoCancelLang(kFrenchOnly, MB_DEFBUTTON3); },
         48 + 3 + 512, "Seulement en français"},
        {"InfoBox", [] { InfoBox("t"); }, 64, "t"},
        {"InfoBoxLang", [] { InfoBoxLang(kFrenchOnly); }, 64, "Seulement en français"},
        {"InfoYesNo", [] { InfoYesNo("t"); }, 64 + 4, "t"},
        {"InfoYesNoLang", [] { InfoYesNoLang(kFrenchOnly); }, 64 + 4, "Seulement en français"},
        {"InfoYesNoCancel", [] { InfoYesNoCancel("t"); }, 64 + 3, "t"},
        {"InfoYesNoCancelLang", [] { InfoYesNoCancelLang(kFrenchOnly); }, 64 + 3, "Seulement en français"},
    };
    for (const auto& c : cases) {
        c.Show();
        EXPECT_EQ(Last().Flags, c.Flags) << c.Name;
        EXPECT_EQ(Last().Text, c.Text) << c.Name;
        EXPECT_EQ(Last().Caption, "Hexwell ") << c.Name;
    }
    // One box per case; a variant that showed two would pass the checks on the last box but fail
    // here.
    EXPECT_EQ(presenter->Boxes.size(), std::size(cases));
}

TEST_F(MessageBoxes, QuestionsReturnTheButtonPressed)
{
    for (int answer : {IDYES, IDNO}) {
        presenter->Answer = answer;
        EXPECT_EQ(WarningYesNoLang(kFrenchOnly), answer);
        EXPECT_EQ(InfoYesNo("q"), answer);
    }
    presenter->Answer = IDCANCEL;
    EXPECT_EQ(WarningYesNoCancel("q"), IDCANCEL);
    EXPECT_EQ(OkCancelBoxFmt("%s", MB_ICONWARNING, QString("q")), IDCANCEL);
    // Texts are shown as given: no period or prefix added.
    WarningBox("no period");
    EXPECT_EQ(Last().Text, "no period");
}

// The 0 returned is no button's id, so a test for IDYES does not go ahead. It differs from IDNO
// and IDCANCEL as well: callers should compare with the button that permits the action.
TEST_F(MessageBoxes, WithoutAPresenterNothingBlocksAndNoButtonIsPressed)
{
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(WarningYesNo("headless"), 0);
    EXPECT_NE(WarningYesNo("headless"), IDYES);
}

class TRecordingErrorDialog : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString& caption, QObject* owner) override
    {
        Message = message;
        Details = details;
        Caption = caption;
        Owner = owner;
    }
    QString Message, Details, Caption;
    // Starts as a non-null marker that is not dereferenced, so finding nullptr later proves that
    // ShowError was called with no owner.
    QObject* Owner = reinterpret_cast<QObject*>(1);
};

// Runs without the fixture, hence with no program module. The last call must get through with
// neither dialog nor module, and the removed dialog must keep its earlier message.
TEST(ErrorDialogPresenter, ReachesTheInstalledDialogAndLogsWithoutOne)
{
    auto dialog = std::make_shared<TRecordingErrorDialog>();
    SetErrorDialogPresenter(dialog);
    ShowErrorWithLogDetails("Error 3013", "ERR\t3013\tbad file");
    EXPECT_EQ(dialog->Message, "Error 3013");
    EXPECT_EQ(dialog->Details, "ERR\t3013\tbad file");
    EXPECT_EQ(dialog->Caption, "");
    EXPECT_EQ(dialog->Owner, nullptr);
    SetErrorDialogPresenter(nullptr);
    ShowErrorWithLogDetails("not recorded", "");
    EXPECT_EQ(dialog->Message, "Error 3013");
}

// The module has to exist first, as it supplies the log file's name. The message ends its own line
// after the [ERR] mark, and the details stand on another line behind two tabs, both lines ending
// in CR LF.
TEST_F(MessageBoxes, ErrorWithoutADialogIsLoggedOnALineOfItsOwnAndItsDetailsBelow)
{
    CreateModule();
    ShowErrorWithLogDetails("Erreur 3001", "Wrong login or password");
    QFile log(ProgramModule()->GetLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("[ERR]\tErreur 3001\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("]\t\tWrong login or password\r\n")) << text.toStdString();
}

} // namespace
