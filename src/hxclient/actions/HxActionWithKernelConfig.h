#pragma once
// The configuration shared by the actions that mail one document per
// recipient: the address book that gives each recipient's address and the
// assignment relationship that says which axis combinations go to whom.

#include "hxclient/actions/HxActionConfig.h"

#include <QString>
#include <QStringList>

class THxActionWithKernelConfig : public THxActionConfig {
public:
    static constexpr const char* kClassName = "THxActionWithKernelConfig";

    using THxActionConfig::THxActionConfig;

    QString AddressBookTable;
    QString AxeEMail;
    QString AffectationRuleTable;
    QStringList DiffusionAxes;
    QString AxeLinkAddrBook;
    bool AuthEMailRedirecting = true;
};
