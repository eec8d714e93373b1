#pragma once
// The message boxes the code under test shows, recorded in place of shown:
// each box's text, in order, every box answered with OK.

#include "common/messages/MessageBoxPresenter.h"

#include <QStringList>

class TRecordedBoxes : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString&, unsigned) override
    {
        Texts << text;
        return IDOK;
    }
    QStringList Texts;
};
