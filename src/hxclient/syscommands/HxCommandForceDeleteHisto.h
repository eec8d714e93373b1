#pragma once
// The history deletion that the server runs without token and without the
// usual checks (administrators, from the debug menu).

#include "hxclient/syscommands/HxCommandDeleteHisto.h"

class THxCommandForceDeleteHisto : public THxCommandDeleteHisto {
public:
    qint32 GetCode() const override { return 11; }
    QString BuildRequest(const THxSession&) override { return BuildRequestWithoutToken(); }
};
