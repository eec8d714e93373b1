#pragma once
// What the answers window and the refused-answers window share: the row
// pictures, the load of a campaign's answer table, fetching a document for
// the viewer, the answerer's certificate and the polling request.

#include "common/lang/LanguageStrings.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxEntity.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QBuffer;
class QDialog;
class QWidget;
class THxGridView;
class THxCommandViewAnswer;
class THxSession;
class TfrmHxQstViewerOwner;
struct TCampaignDialogs;

// The texts both windows show.
namespace AnswerTexts {
extern const TLanguageStrings Correspondent, Respondent, Comment, QstSent, AnswerSent, Refresh, Close, Polling,
    ViewQstSent, ViewAnswer, ViewCertif, ExpandAll, CollapseAll;
}

// A real answer: one with an id (a record without is a questionnaire sent
// and not answered).
inline bool IsRealAnswer(const THxAnswer* answer)
{
    return answer && answer->AId > 0;
}

// A column after the axis columns: its caption and value type.
struct TAnswerColumn {
    const TLanguageStrings* Caption;
    const char* ValueType;
};
// Clears the columns and adds one per axis column of `answers` (none: no
// axis), then `fixed`; the number of axis columns.
int CreateAnswerColumns(THxGridView& grid, const THxAnswerList* answers, const std::vector<TAnswerColumn>& fixed);
// The captions of the fixed columns in the current language.
void RefreshAnswerCaptions(THxGridView& grid, int axisCount, const std::vector<TAnswerColumn>& fixed);
// The text of axis `i` of a line, empty past its values: a line may carry
// fewer values than the table has columns.
QString AxisText(const THxAnswer& answer, int i);
// What the grids of both windows share: the row pictures, one row selected
// at a time, group rows in the standard 23-pixel style.
void SetupAnswerGrid(THxGridView& grid);
// Focuses and selects the row of `record` when it is still shown.
void FocusRecord(THxGridView& grid, int record);

// Positions 6 and 7 (refused answer with or without an answer), 12 to 16
// (no answer, pending, validated, invalidated, closed questionnaire).
const QList<QImage>& AnswerRowImages();
// The image of an answer record in the answers window.
int AnswerRecordImage(const THxAnswer& answer);
// The image of an entity row.
int EntityImage(const THxEntity& entity);

// The window's title: "%s" the model name, then the statement date.
QString CampaignTitle(const TLanguageStrings& format, const THxCampagne& campaign);

// ListReponse for the campaign. On success `answers` holds the table and
// `entities` its entities (an empty list when the reply has none); on failure
// both are none and the reason was shown.
bool LoadCampaignAnswers(QWidget* owner, THxSession* session, const THxCampagne& campaign, bool refused,
                         std::unique_ptr<THxAnswerList>& answers, std::unique_ptr<THxEntityList>& entities);

// Runs the view command; the document and its name, or none with the
// reason shown (the command's error, or an invalid reply without document).
std::unique_ptr<QBuffer> FetchDocument(QWidget* owner, THxSession* session, THxCommandViewAnswer& command,
                                       QString& blobName);

// Hands a fetched document to the questionnaire viewer, owned by `owner`.
void OpenInViewer(TfrmHxQstViewerOwner* owner, THxSession* session, THxCommandViewAnswer& command, THxAnswer* answer,
                  std::function<THxAnswer*(std::int64_t)> refresh, const TCampaignDialogs& dialogs);

// The answerer's certificate in the certificate view; an error box when the
// text is not Base64 or not a certificate.
void ShowAnswerCertificate(QWidget* owner, const THxAnswer& answer);

// The modal run of a loaded window. Its first show (layout and paint) runs
// first, with what fails in it kept: the error is then shown and the window
// closes without its run (Cancel, 2), as when the load fails.
int ExecAfterFirstShow(QDialog& window);
// DoPolling, then the wait for the run. True when the run ended by itself:
// the caller reloads and records a change.
bool RequestPollingAndWait(QWidget* owner, THxSession* session, const TCampaignDialogs& dialogs);
