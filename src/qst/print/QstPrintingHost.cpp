/*
 * Holds the one host that the printing calls, in a slot made at its first use with the cancelling
 * host already in it, so a call that comes before the program installs its own finds an object to
 * answer it.
 */
#include "qst/print/QstPrintingHost.h"

#include "common/base/ServiceSlot.h"

namespace {

// The host of a program that installed none: every dialog is cancelled.
class TNoPrintingHost : public IQstPrintingHost {
public:
    bool EditPDFExportOptions(TQstPDFExportOptions&, bool, QWidget*) override { return false; }
    QString ChoosePDFFile(const QString&, const QString&, QWidget*) override { return {}; }
    void OpenExportedDocument(const QString&, QWidget*) override {}
};

TServiceSlot<IQstPrintingHost>& HostSlot()
{
    static TServiceSlot<IQstPrintingHost> slot(std::make_shared<TNoPrintingHost>());
    return slot;
}

} // namespace

std::shared_ptr<IQstPrintingHost> QstPrintingHost() { return HostSlot().Get(); }
void SetQstPrintingHost(std::shared_ptr<IQstPrintingHost> host) { HostSlot().Set(std::move(host)); }
