#pragma once
// What a questionnaire keeps of its printing: the page setup (paper, margins,
// scaling, page header and footer) and the options of its PDF export, as the
// printing part of the archive stores them. Lengths are thousandths of a
// millimetre. The printing itself (src/qst/print) applies them to the print
// engine and reads them back.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

class TSAXElement;

// A page header or footer: three blocks of lines, each with its vertical
// alignment in the band (0 top, 1 centre, 2 bottom).
class TQstPrinterPageHeader {
public:
    TQstPrinterPageHeader() { Reset(); }
    // Tahoma 8 points, black, centred, no text.
    void Reset();
    // Defaults first; a missing alignment reads 0.
    void LoadFromXml(const TSAXElement& element);

    QFont Font;
    QColor FontColor = Qt::black;
    uint8_t CenterTextAlignY = 1;
    uint8_t LeftTextAlignY = 1;
    uint8_t RightTextAlignY = 1;
    QStringList CenterText;
    QStringList LeftText;
    QStringList RightText;
};

class TQstPrinterPageSetup {
public:
    TQstPrinterPageSetup() { Reset(); }
    // A4, 12.7 mm margins, 100 %, the page number and count at the top right,
    // the date printed at the bottom right (texts in the current language).
    void Reset();
    // Defaults, then, when the element is given, every attribute read with 0
    // (false) when missing, and the header and footer from their elements
    // (empty when absent).
    void LoadFromXml(const TSAXElement* element);

    bool AutoSwapMargins = true;
    bool CenterOnPageH = true;
    bool CenterOnPageV = true;
    int32_t DMPaper = 9;
    int32_t FitToPagesByTall = 1;
    int32_t FitToPagesByWide = 1;
    bool GrayShading = false;
    // left, top, right, bottom as stored (QRect's right and bottom are not widths).
    QRect Margins;
    QRect MinMargins;
    uint8_t Orientation = 0;
    uint8_t PageOrder = 0;
    bool ReverseTitlesOnEvenPages = false;
    int32_t ScaleFactor = 100;
    uint8_t ScaleMode = 1;
    int32_t PrintFooter = 6350;
    int32_t PrintHeader = 6350;
    TQstPrinterPageHeader PageHeader;
    TQstPrinterPageHeader PageFooter;
};

// Permission bits of the PDF export options.
enum : uint8_t {
    qpdfAllowPrint = 1,
    qpdfAllowCopy = 2,
    qpdfAllowChange = 4,
    qpdfAllowComment = 8,
    qpdfAllowPrintHighResolution = 16,
    qpdfAllowDocumentAssembly = 32,
    qpdfAllowAll = 63,
};

class TQstPDFExportOptionsSecurity {
public:
    void Reset() { *this = TQstPDFExportOptionsSecurity(); }
    uint8_t Permissions() const;
    void SetPermissions(uint8_t bits);

    bool Enabled = false;
    QString UserPassword;
    QString OwnerPassword;
    // 0 the 40-bit key, 1 the 128-bit key (both written with AES-256 today).
    int32_t KeyLength = 0;
    bool AllowPrint = true;
    bool AllowContentEdit = true;
    bool AllowContentCopy = true;
    bool AllowComment = true;
    bool AllowDocumentAssemble = true;
    bool AllowPrintHighResolution = true;
};

class TQstPDFExportOptions {
public:
    void Reset() { *this = TQstPDFExportOptions(); }
    // Defaults, then every attribute with 0 (false) when missing; the stored
    // passwords are deciphered as enciphered settings are (empty when they
    // cannot be).
    void LoadFromXml(const TSAXElement* element);

    QString Author;
    QString Subject;
    QString Keywords;
    QString Creator;
    bool OpenDocumentAfterExport = true;
    TQstPDFExportOptionsSecurity Security;
    // What the options dialog's page tab chose: 0 all, 1 current page, 2 ranges.
    int PageRangeKind = 0;
    QString PageRanges;
};

// Thousandths of a millimetre to thousandths of an inch and back, each to
// the nearest hundred (what the print engine keeps in inches).
int32_t QstMillimetresToInches(int32_t value);
int32_t QstInchesToMillimetres(int32_t value);
