#pragma once
// What the answers windows' tests share: the stateful fake over the demo
// data (from the lists' fixture), the campaigns of the demo, and doubles of
// the questionnaire viewer, the shell and the certificate view.

#include "../lists/ListOpsFixture.h"

#include "common/base/DateTime.h"
#include "common/crypto/CertificateContext.h"
#include "common/crypto/CertificateViewService.h"
#include "fakeserver/FakeModuleCampaignShared.h"
#include "forms/answers/QstViewerOwner.h"
#include "forms/support/DesktopServices.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>

namespace answers {

using TCodes = std::vector<qint32>;

// The budget model's campaigns: closed in June, running in December.
inline THxCampagne BudgetCampaign(bool running)
{
    THxCampagne campaign;
    campaign.ModelId = 101;
    campaign.ModelName = QStringLiteral("Budget");
    campaign.DateArrete = running ? EncodeDate(2026, 12, 31) : EncodeDate(2026, 6, 30);
    campaign.Status = running ? 0 : 1;
    return campaign;
}

// A viewer that registers with its owner as the real one does and stays open
// until the test closes it; it keeps what it was given.
class TViewerDouble : public IQstViewerDialog {
public:
    bool ShowAnswer(TfrmHxQstViewerOwner* owner, THxSession*, THxAnswer* answer, TAnswerRefresh refresh,
                    const QString& caption, std::unique_ptr<QIODevice> document) override
    {
        ++Calls;
        AnswerId = answer ? answer->AId : -1;
        Refresh = std::move(refresh);
        Caption = caption;
        document->seek(0);
        Bytes = document->readAll();
        Viewer = std::make_unique<QWidget>();
        owner->AddViewer(Viewer.get());
        return true;
    }
    int Calls = 0;
    qint64 AnswerId = -1;
    TAnswerRefresh Refresh;
    QString Caption;
    QByteArray Bytes;
    std::unique_ptr<QWidget> Viewer;
};

// Records what the shell is asked to open, with the file's bytes and
// permissions at that moment.
class TShellDouble : public IShellOpenService {
public:
    bool Open(const QUrl& url, QWidget*) override
    {
        Urls << url;
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            Bytes = file.readAll();
        Permissions = QFile::permissions(url.toLocalFile());
        return Result.Opened();
    }
    TShellOpenResult OpenDocument(const QString& path, QWidget* parent) override
    {
        Open(QUrl::fromLocalFile(path), parent);
        return Result;
    }
    QList<QUrl> Urls;
    QByteArray Bytes;
    QFileDevice::Permissions Permissions;
    TShellOpenResult Result;
};

class TCertificateViewDouble : public ICertificateViewService {
public:
    void ShowCertificate(QWidget*, const TCertificateContext& certificate) override
    {
        Subjects << certificate.SubjectName();
    }
    QStringList Subjects;
};

class AnswersTest : public listops::ListOpsTest {
protected:
    AnswersTest() { m_dialogs->QstViewer = m_viewer; }
    void SetUp() override
    {
        ListOpsTest::SetUp();
        SetShellOpenService(m_shell);
        SetCertificateViewService(m_certificates);
    }
    void TearDown() override
    {
        SetCertificateViewService(nullptr);
        SetShellOpenService(nullptr);
        ListOpsTest::TearDown();
        EXPECT_EQ(m_oracle.Complaints().join(u'\n').toStdString(), "");
    }

    // The stored answer's document as the server sends it.
    QByteArray StoredDocument(const QString& kind, qint64 id)
    {
        return m_oracle.WithState([&](TFakeHxState& s) {
            return QByteArray::fromBase64(s.Find(kind, id)->value(QStringLiteral("Data")).toString().toLatin1());
        });
    }
    QStringList Fields(qint32 code) const { return RequestSinceMark(code).Fields; }

    std::shared_ptr<TViewerDouble> m_viewer = std::make_shared<TViewerDouble>();
    std::shared_ptr<TShellDouble> m_shell = std::make_shared<TShellDouble>();
    std::shared_ptr<TCertificateViewDouble> m_certificates = std::make_shared<TCertificateViewDouble>();
};

// The record of `grid` whose column `column` shows `text`, or -1.
inline int RecordShowing(const THxGridView& grid, int column, const QString& text)
{
    for (int record = 0; record < grid.View()->RecordCount(); ++record)
        if (grid.View()->DisplayText(record, column) == text)
            return record;
    return -1;
}

// Focuses and selects the row of `record`.
inline void Focus(THxGridView& grid, int record)
{
    ASSERT_GE(record, 0);
    const QModelIndex row = grid.View()->IndexOfRecord(record);
    grid.Grid()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
}

// Grouped by column `tag` on screen, every group row stands 23 pixels high
// on a band of the buttons' colour, to the viewport's right edge.
inline void ExpectStandardGroupRows(THxGridView& grid, int tag)
{
    grid.GroupByColumn(tag);
    grid.Grid()->clearSelection();
    QCoreApplication::processEvents();
    const std::vector<QModelIndex> groups = grid.View()->GroupRows();
    ASSERT_FALSE(groups.empty());
    const QImage shot = grid.Grid()->viewport()->grab().toImage();
    const QColor band = grid.Grid()->palette().color(QPalette::Button);
    ASSERT_NE(band, grid.Grid()->palette().color(QPalette::Base));
    for (const QModelIndex& group : groups) {
        const QRect row = grid.Grid()->visualRect(group.siblingAtColumn(grid.View()->GroupCaptionColumn()));
        if (row.top() >= shot.height())
            continue;
        EXPECT_EQ(row.height(), 23);
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, row.center().y()), band);
    }
}

} // namespace answers
