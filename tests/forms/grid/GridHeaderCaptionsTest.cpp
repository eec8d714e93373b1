// Captions of a list's header against the filter button each section draws at
// its right end: at their best fit and wider, in both languages' texts.

#include "GridTestSupport.h"
#include "forms/support/GridCaptions.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class TCaptionGrid : public THxGridView {
public:
    TCaptionGrid(QWidget* owner, const QStringList& captions) : THxGridView(owner)
    {
        for (const QString& caption : captions)
            AddColumn(caption, QStringLiteral("Integer"));
        const int record = View()->AppendRecord();
        for (int tag = 0; tag < View()->ColumnCount(); ++tag)
            View()->SetValue(record, tag, tag);
    }
};

TEST(GridHeaderCaptions, CaptionsEndBeforeTheirFilterButtons)
{
    TGridTestEnvironment env;
    const QStringList captions[] = {
        {QStringLiteral("# Lancements"), QStringLiteral("Statut"), QStringLiteral("Date d'arrêté"),
         QStringLiteral("# Envoyés"), QStringLiteral("# Refusées")},
        {QStringLiteral("# Launch"), QStringLiteral("Status"), QStringLiteral("Statement date"),
         QStringLiteral("# Sent"), QStringLiteral("# Refused")},
    };
    for (const QStringList& texts : captions) {
        SCOPED_TRACE(texts.join(u',').toStdString());
        QWidget owner;
        TCaptionGrid grid(&owner, texts);
        // Wide enough for every column; the last one stretches.
        owner.resize(1200, 160);
        owner.show();
        QApplication::processEvents();
        for (const int extra : {0, 30}) {
            SCOPED_TRACE(extra);
            for (int tag = 0; tag < grid.View()->ColumnCount(); ++tag)
                grid.Grid()->setColumnWidth(tag, grid.View()->Column(tag)->BestFitWidth() + extra);
            QApplication::processEvents();
            EXPECT_EQ(CaptionsUnderFilterButtons(owner).join(u'\n').toStdString(), "");
        }
    }
}

} // namespace
