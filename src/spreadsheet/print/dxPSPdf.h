#pragma once
// The finishing of an exported PDF document: its information (author,
// subject, keywords, creator) and, when asked, its encryption with a user
// and an owner password and six permissions. Encryption is written by qpdf in
// one pass over the bytes the engine rendered (qpdf is loaded at the first
// such export); the information alone is added at the end of those bytes.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include <cstdint>

class TOnDemandLibrary;

// Permission bits.
enum : uint8_t {
    dxPdfAllowPrint = 1,
    dxPdfAllowCopy = 2,
    dxPdfAllowChange = 4,
    dxPdfAllowComment = 8,
    dxPdfAllowPrintHighResolution = 16,
    dxPdfAllowDocumentAssembly = 32,
};

struct TdxPSPDFSecurityOptions {
    bool Enabled = false;
    QString UserPassword;
    QString OwnerPassword;
    // 0 and 1 name the 40- and 128-bit keys of older files: both are written
    // with AES-256 (RC4 protects nothing). With 0 the two permissions a
    // 40-bit file cannot refuse follow the ones that held them there:
    // high-resolution printing follows printing, assembly follows changing.
    int KeyLength = 0;
    uint8_t Permissions = 63;
};

struct TdxPSPDFExportOptions {
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString Creator;
    bool OpenDocumentAfterExport = true;
    TdxPSPDFSecurityOptions Security;
    // The pages written (numbers across the composition, from 1); none: every page.
    QList<int> Pages;
};

// The pages "1,3-5" names among `total`, in order and once each; false
// (nothing) when the text is no list of ranges or names a page past them.
bool dxPSParsePageRanges(const QString& text, int total, QList<int>& pages);

// The permissions a document is written with for `security`.
uint8_t dxPSEffectivePermissions(const TdxPSPDFSecurityOptions& security);

// `pdf` with the options written in; Exception (the library missing, a
// document it cannot read) with its reason.
QByteArray dxPSFinishPDF(const QByteArray& pdf, const TdxPSPDFExportOptions& options);

// The same from the file `source` to the file `target` (a path qpdf opens,
// such as /proc/self/fd/N): a long document is never held whole. With
// `working` (the progress window's turn), the pass runs on a thread of its
// own while `working` is called every few hundredths of a second, also while
// a pass stopped before it still ends; what it raises stops the pass and
// ends the call at once, the target left half written for its owner to drop
// (the pass goes on alone, through descriptors of its own, to its next stop).
void dxPSFinishPDFFile(const QString& source, const QString& target, const TdxPSPDFExportOptions& options,
                       const std::function<void()>& working = {});
// Stops the pass under way, if any, and waits for the finishing thread to
// end: the program calls it before it ends. A later export starts it again.
void dxPSJoinStoppedFinishingPasses();

TOnDemandLibrary& Libqpdf();
