/*
 * Gives the two answers windows their grid set-up, their row pictures and their exchanges with the
 * server. Columns are laid out as axis columns first and fixed ones after, so a fixed column is
 * addressed by the axis count plus its position. For the server, a command is executed on the
 * caller's session, Succeeded is tested, and a refusal is shown by the command itself before null
 * or false goes back. A fetched document or certificate is checked for presence before it is
 * handed to its viewer.
 */
#include "forms/answers/AnswerWindowSupport.h"

#include "common/base/HxException.h"
#include "common/crypto/Base64.h"
#include "common/crypto/CertificateContext.h"
#include "common/crypto/CertificateViewService.h"
#include "common/gui/FirstShow.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "common/text/FormatDateTime.h"
#include "forms/answers/QstViewerOwner.h"
#include "forms/grid/HxGridView.h"
#include "forms/polling/PollerStatus.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/syscommands/HxCommandDoPolling.h"

#include <QBuffer>
#include <QDialog>
#include <QItemSelectionModel>
#include <QPainter>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

const TLanguageStrings kInvalidReply{u"Réponse du serveur HX invalide.", u"Invalid response from HXServer."};
const TLanguageStrings kBadCertificate{u"Le certificat du répondant est illisible.",
                                       u"The answerer certificate cannot be read."};

// Demangles a type name for an error message. __cxa_demangle returns a malloc'd buffer, hence
// std::free as the deleter; when it fails, the raw name is used.
QString ClassNameOf(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
}

QImage Picture(const std::function<void(QPainter&)>& draw)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared first; whatever the callback
    // leaves uncovered stays transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage Disc(const QColor& fill)
{
    return Picture([&](QPainter& p) {
        p.setPen(fill.darker(150));
        p.setBrush(fill);
        // The half-pixel offsets centre the one-pixel outline on pixel centres, so it covers whole
        // pixels: 2.5 to 13.5 leaves a margin of two pixels all round.
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    });
}

// A sheet of paper, with lines when it holds an answer.
QImage Sheet(bool written)
{
    return Picture([&](QPainter& p) {
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        if (written) {
            p.setPen(QColor(0x30, 0x60, 0xb0));
            // Gives three lines, at y = 5, 8 and 11, inside the sheet that spans 1.5 to 14.5.
            for (int y = 5; y <= 11; y += 3)
                p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
        }
    });
}

QImage ClosedDisc()
{
    return Picture([](QPainter& p) {
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.setBrush(QColor(0xa0, 0xa0, 0xa0));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
    });
}

} // namespace

namespace AnswerTexts {
const TLanguageStrings Correspondent{u"Correspondant", u"Correspondent"};
const TLanguageStrings Respondent{u"Répondant", u"Respondent"};
const TLanguageStrings Comment{u"Commentaire", u"Comment"};
const TLanguageStrings QstSent{u"Date d'envoi questionnaire", u"Questionnaire's sending date"};
const TLanguageStrings AnswerSent{u"Date d'envoi réponse", u"Answer's sent date"};
const TLanguageStrings Refresh{u"Rafraîchir", u"Refresh"};
const TLanguageStrings Close{u"Fermer", u"Close"};
const TLanguageStrings Polling{u"Demande de polling", u"Polling request"};
const TLanguageStrings ViewQstSent{u"Visualiser le questionnaire envoyé", u"View sent questionnaire"};
const TLanguageStrings ViewAnswer{u"Visualiser la réponse", u"View answer"};
const TLanguageStrings ViewCertif{u"Afficher le certificat du répondant...", u"Display answerer certificate..."};
const TLanguageStrings ExpandAll{u"Ouvrir tous les noeuds", u"Expand all"};
const TLanguageStrings CollapseAll{u"Fermer tous les noeuds", u"Collapse all"};
} // namespace AnswerTexts

int CreateAnswerColumns(THxGridView& grid, const THxAnswerList* answers, const std::vector<TAnswerColumn>& fixed)
{
    grid.ClearColumns();
    const int axes = answers ? answers->Axes.Count() : 0;
    for (int i = 0; i < axes; ++i)
        grid.AddColumn(answers->Axes.GetItem(i)->Name, QStringLiteral("String"));
    for (const TAnswerColumn& column : fixed)
        grid.AddColumn(LangText(*column.Caption), QString::fromLatin1(column.ValueType));
    return axes;
}

void RefreshAnswerCaptions(THxGridView& grid, int axisCount, const std::vector<TAnswerColumn>& fixed)
{
    for (size_t i = 0; i < fixed.size(); ++i) {
        // With 3 axis columns, fixed column 1 is grid column 4. The test below lets this run
        // before the columns exist, as when a window registers for language changes in its
        // constructor.
        const int id = axisCount + static_cast<int>(i);
        if (id < grid.View()->ColumnCount())
            grid.View()->Column(id)->Caption = LangText(*fixed[i].Caption);
    }
}

QString AxisText(const THxAnswer& answer, int i)
{
    return i >= 0 && i < static_cast<int>(answer.AxisTexts.size()) ? answer.AxisTexts[static_cast<size_t>(i)].Text
                                                                     : QString();
}

void FocusRecord(THxGridView& grid, int record)
{
    // The record may be -1 when nothing was focused, or past the end when a reload brought back
    // fewer rows; the focus is then left as it is.
    if (record < 0 || record >= grid.View()->RecordCount())
        return;
    const QModelIndex row = grid.View()->IndexOfRecord(record);
    // Moves the current index and the selection together: the entities grid is read through the
    // current index, while the answers window listens to selection changes in the other grid.
    if (row.isValid())
        grid.Grid()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
}

const QList<QImage>& AnswerRowImages()
{
    // Built on first use and kept until the program ends, so the grids can hold its address. The
    // 17 positions are the image indexes themselves; unassigned ones stay null images so that the
    // numbering does not shift.
    static const QList<QImage> images = [] {
        QList<QImage> list(17, QImage());
        list[6] = Sheet(true);
        list[7] = Sheet(false);
        list[12] = Disc(QColor(0xc8, 0xc8, 0xc8));
        list[13] = Disc(QColor(0xf0, 0xb0, 0x20));
        list[14] = Disc(QColor(0x30, 0xa0, 0x40));
        list[15] = Disc(QColor(0xd0, 0x30, 0x30));
        list[16] = ClosedDisc();
        return list;
    }();
    return images;
}

void SetupAnswerGrid(THxGridView& grid)
{
    grid.SetImages(&AnswerRowImages());
    grid.Grid()->setSelectionMode(QAbstractItemView::SingleSelection);
    grid.SetGroupRowStyle(TGridGroupRowStyle::Standard);
}

int AnswerRecordImage(const THxAnswer& answer)
{
    // An id of 0 marks a questionnaire without an answer, where only closed or not matters and the
    // validation status is not looked at.
    if (answer.AId == 0)
        return answer.QstClosed ? 16 : 12;
    // Status 0, 1 and 2 map to pictures 13, 14 and 15; any other value gives -1 rather than an
    // index outside the intended pictures.
    return answer.ValidationStatus >= 0 && answer.ValidationStatus <= 2 ? 13 + answer.ValidationStatus : -1;
}

int EntityImage(const THxEntity& entity)
{
    // Unlike a record, an entity without answers gets picture 12 even if its questionnaire is
    // closed.
    if (!entity.HasAnswers)
        return 12;
    return entity.ValidationStatus >= 0 && entity.ValidationStatus <= 2 ? 13 + entity.ValidationStatus : -1;
}

QString CampaignTitle(const TLanguageStrings& format, const THxCampagne& campaign)
{
    return LangTextFmt(format, campaign.ModelName, DateToStr(campaign.DateArrete));
}

bool LoadCampaignAnswers(QWidget* owner, THxSession* session, const THxCampagne& campaign, bool refused,
                         std::unique_ptr<THxAnswerList>& answers, std::unique_ptr<THxEntityList>& entities)
{
    // Both results are emptied before anything can fail, so an early return leaves no old list
    // behind. Callers whose grids point into these lists must detach them before the call.
    entities.reset();
    answers.reset();
    const TBusyCursorScope busy;
    THxCommandListReponse command;
    command.ModelId = campaign.ModelId;
    command.DateArrete = campaign.DateArrete;
    command.Refused = refused ? 1 : 0;
    try {
        command.Execute(session, false);
        if (!command.Succeeded()) {
            command.ShowError(owner);
            return false;
        }
        std::unique_ptr<THxEntityList> read;
        // One call yields both lists: the answers as its result, the entities through `read`,
        // which stays local until the answers are known to be there.
        answers = command.GetAnswers(read);
        if (!answers) {
            ErrorBox(refused ? QStringLiteral("Error: FList = nil") : QStringLiteral("Error: FAnswers = nil"));
            return false;
        }
        // A reply without entities becomes an empty list, so after success the caller can use
        // `entities` without testing it.
        entities = read ? std::move(read) : std::make_unique<THxEntityList>();
    } catch (const Exception& e) {
        // The exception may come after `answers` was assigned, so both are dropped again to keep
        // the promise that a failure leaves neither.
        entities.reset();
        answers.reset();
        ErrorBox(refused ? QStringLiteral("Error: ") + e.Message()
                         : QStringLiteral("Internal error: %1\r%2").arg(ClassNameOf(typeid(e)), e.Message()));
        return false;
    }
    return true;
}

std::unique_ptr<QBuffer> FetchDocument(QWidget* owner, THxSession* session, THxCommandViewAnswer& command,
                                       QString& blobName)
{
    blobName.clear();
    {
        // The inner block ends the busy cursor before an error box can open, so the user does not
        // answer it under a wait cursor.
        const TBusyCursorScope busy;
        command.Execute(session, false);
    }
    if (!command.Succeeded()) {
        command.ShowError(owner);
        return nullptr;
    }
    // A command can succeed and still carry no document; that is reported as an invalid reply, and
    // the caller sees the same null as for a refusal.
    std::unique_ptr<QBuffer> document = command.GetDocument(blobName);
    if (!document)
        ErrorBoxLang(kInvalidReply);
    return document;
}

void OpenInViewer(TfrmHxQstViewerOwner* owner, THxSession* session, THxCommandViewAnswer& command, THxAnswer* answer,
                  std::function<THxAnswer*(std::int64_t)> refresh, const TCampaignDialogs& dialogs)
{
    QString blobName;
    std::unique_ptr<QBuffer> document = FetchDocument(owner, session, command, blobName);
    if (!document)
        return;
    // The buffer is moved into the viewer call, so `document` is empty from here on. `refresh` may
    // be an empty function, as it is for questionnaires that were only sent.
    dialogs.QstViewer.Require().ShowAnswer(owner, session, answer, std::move(refresh), blobName, std::move(document));
}

void ShowAnswerCertificate(QWidget* owner, const THxAnswer& answer)
{
    QByteArray bytes;
    std::unique_ptr<TCertificateContext> certificate;
    // Surrounding white space is trimmed before decoding. Bad Base64, an empty result and bytes
    // that are no certificate all leave `certificate` null and meet in the one error below.
    if (Base64Decode(answer.Rep_Certif.trimmed().toLatin1(), bytes) && !bytes.isEmpty())
        certificate = TCertificateContext::FromEncoded(bytes);
    if (!certificate) {
        ErrorBoxLang(kBadCertificate);
        return;
    }
    // Without a registered view service nothing is shown. The shared pointer keeps the service
    // alive for the length of the call.
    if (const std::shared_ptr<ICertificateViewService> view = GetCertificateViewService())
        view->ShowCertificate(owner, *certificate);
}

bool RequestPollingAndWait(QWidget* owner, THxSession* session, const TCampaignDialogs& dialogs)
{
    THxCommandDoPolling polling;
    polling.Execute(session, false);
    if (!polling.Succeeded()) {
        polling.ShowError(owner);
        return false;
    }
    // The id in the server's reply names the run to wait for, so it is read only after Succeeded.
    return TfrmHxPollerStatus::WaitForPolling(owner, session, polling.GetPollingId(), dialogs);
}

int ExecAfterFirstShow(QDialog& window)
{
    // Modal from its first show: a window shown before it is made modal stays modeless.
    window.setWindowModality(Qt::ApplicationModal);
    TExceptionText failure;
    if (!ShowFirstTime(window, failure)) {
        // The window is hidden before the error appears, and the message belongs to its parent,
        // since the window itself will not run.
        window.hide();
        ShowKeptError(failure, window.parentWidget());
        return 2;
    }
    return window.exec();
}
