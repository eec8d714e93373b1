#pragma once
// The desktop as the questionnaire tests see it: what was opened, chosen and
// told is written in a log, the boxes shown are kept, and nothing reaches the
// real desktop. Both are installed while the double lives.

#include "support/gui/RecordedBoxes.h"

#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/interaction/QstDesktop.h"

#include <QStringList>
#include <QUrl>

#include <memory>

class TQstDesktopDouble : public IQstDesktop {
public:
    bool OpenAddress(const QUrl& url) override
    {
        log << QStringLiteral("open %1").arg(url.toString(QUrl::FullyEncoded));
        return true;
    }
    TShellOpenResult OpenDocument(const QString& path) override
    {
        log << QStringLiteral("document %1").arg(path);
        return {};
    }
    QString ChooseFileToOpen(const QString& filter) override
    {
        log << QStringLiteral("choose %1").arg(filter);
        return chosen;
    }
    QString ChooseFileToSave(const QString& proposed, const QString& filter, const QString& suffix) override
    {
        log << QStringLiteral("save %1 | %2 | %3").arg(proposed, filter, suffix);
        return chosen;
    }
    void NotifyMainWindow(int message, int flag) override
    {
        log << QStringLiteral("notify 0x%1 %2").arg(message, 0, 16).arg(flag);
    }

    QStringList log;
    QString chosen;
};

// Installs both doubles for a test's life.
struct TQstDesktopScope {
    TQstDesktopScope()
    {
        SetQstDesktop(desktop);
        SetMessageBoxPresenter(boxes);
    }
    ~TQstDesktopScope()
    {
        SetQstDesktop(nullptr);
        SetMessageBoxPresenter(nullptr);
    }
    std::shared_ptr<TQstDesktopDouble> desktop = std::make_shared<TQstDesktopDouble>();
    std::shared_ptr<TRecordedBoxes> boxes = std::make_shared<TRecordedBoxes>();
};
