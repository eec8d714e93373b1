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

class QBuffer;
class QWidget;
class THxCommandViewAnswer;
class THxSession;
class TfrmHxQstViewerOwner;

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
                  std::function<THxAnswer*(std::int64_t)> refresh);

// The answerer's certificate in the certificate view; an error box when the
// text is not Base64 or not a certificate.
void ShowAnswerCertificate(QWidget* owner, const THxAnswer& answer);

// DoPolling, then the wait for the run. True when the run ended by itself:
// the caller reloads and records a change.
bool RequestPollingAndWait(QWidget* owner, THxSession* session);
