#pragma once
// The message boxes a print or a preview shows, recorded in place of shown.

#include "common/messages/MessageBoxPresenter.h"

#include <QStringList>

class TRecordedPrintBoxes : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString&, unsigned) override
    {
        Texts << text;
        return IDOK;
    }
    QStringList Texts;
};
