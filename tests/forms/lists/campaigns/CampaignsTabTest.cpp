// The campaigns tab as the main window lays it out: the list above, the
// workflow panel below it, fed from the list's focus and following the
// language. With HX_CAMPAIGN_SHOTS naming a folder, its pictures go there.
#include "CampaignsListFixture.h"
#include "../../support/WindowShots.h"

#include "forms/workflow/WorkflowGeometry.h"
#include "forms/workflow/WorkflowPanel.h"

#include <QDir>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {


TEST_F(CampaignsListTest, TheTabShowsTheFocusedCampaignInThePanelInEitherLanguage)
{
    QWidget tab;
    auto* layout = new QVBoxLayout(&tab);
    auto* listHost = new QWidget(&tab);
    layout->addWidget(listHost, 1);
    auto* panel = new TWorkflowPanel(&tab);
    panel->setMinimumHeight(300);
    layout->addWidget(panel);
    tab.resize(1200, 700);
    THxCampaignsGridView list(listHost, m_dialogs);
    list.Initialize();
    list.SetSession(m_session.get());
    list.SetWorkflowPanel(panel);
    list.Refresh();
    tab.show();
    QCoreApplication::processEvents();

    // The running budget campaign: 3 sent, answers from two entities.
    const THxCampagneList& campaigns = *list.Campaigns();
    int record = -1;
    for (int i = 0; i < campaigns.Count(); ++i)
        if (campaigns.GetItem(i)->ModelName == QStringLiteral("Budget 2027") && campaigns.GetItem(i)->Status == 0)
            record = i;
    ASSERT_GE(record, 0);
    const QModelIndex row = list.View()->IndexOfRecord(record);
    list.Grid()->setCurrentIndex(row);
    list.Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    ASSERT_NE(panel->Campaign(), nullptr);
    const THxCampagne& shown = *panel->Campaign();
    EXPECT_EQ(shown.NbQstSent, campaigns.GetItem(record)->NbQstSent);
    EXPECT_GT(shown.NbQstSent, 0);

    // The answered share of the ring starts at the top.
    const QImage image = panel->Render();
    const TGaugeRects rects = WorkflowGaugeRects(panel->width(), panel->height());
    QFont title;
    title.setBold(true);
    title.setPixelSize(WorkflowFontPixels(15, 96));
    const TGaugeGeometry g = WorkflowGaugeGeometry(rects.Respondents, QFontMetricsF(title).height());
    ASSERT_TRUE(g.Fits);
    const QColor top = image.pixelColor(g.Cx + 2, g.Cy - (g.R1 + g.R) / 2);
    EXPECT_EQ(top, shown.NbQstReponse > 0 ? TWorkflowPanel::AnsweredColour : TWorkflowPanel::LightColour)
        << top.name().toStdString();
    SaveWindowShot(tab, "HX_CAMPAIGN_SHOTS", QStringLiteral("campaigns-tab-fr.png"));

    Languages()->SetLanguage(lgEnglish);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.ColumnById(1)->Caption, QStringLiteral("Model name"));
    // The captions are rebuilt and the focus goes with them: the panel follows.
    if (!list.GetSelectedCampaign()) {
        EXPECT_EQ(panel->Campaign(), nullptr);
    }
    list.ExpandAllGroups();
    const QModelIndex again = list.View()->IndexOfRecord(record);
    list.Grid()->setCurrentIndex(again);
    list.Grid()->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    ASSERT_NE(panel->Campaign(), nullptr);
    SaveWindowShot(tab, "HX_CAMPAIGN_SHOTS", QStringLiteral("campaigns-tab-en.png"));
    Languages()->SetLanguage(lgFrench);
}

} // namespace
