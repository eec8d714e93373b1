#pragma once
// Writes a workbook as an Office Open XML spreadsheet package (transitional
// SpreadsheetML): the package is built whole in memory and reaches the target
// file only when every part was written, through a temporary file renamed over
// it. The same workbook always gives the same bytes.
//
// The writer composes the part writers: it makes the parts' shared context
// (TssXLSXContext) once the workbook holds what the export adds, then has
// each part written into the package in the package's fixed order.

#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXExportInfos.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TssWorkbook;

class TssXLSXWriter {
public:
    // `calcTarget`: the package is meant for the office suite whose version is probed.
    TssXLSXWriter(TssWorkbook* workbook, bool calcTarget);
    TssXLSXWriter(const TssXLSXWriter&) = delete;
    TssXLSXWriter& operator=(const TssXLSXWriter&) = delete;

    static QString ClassName() { return QStringLiteral("TssXLSXWriter"); }

    // False with `error` set when the package could not be built or the file
    // not replaced, or with `error` empty when OnProgress stopped it; the
    // previous file is then untouched. Memory refused raises std::bad_alloc,
    // for the caller to say in the user's language.
    bool SaveToFile(const QString& fileName, TssXSLXQstExportInfos* infos, QString& error);
    bool WritePackage(QByteArray& out, TssXSLXQstExportInfos* infos, QString& error);

    bool IsCalcVersionAtLeast(int major, int minor) const { return m_target.IsVersionAtLeast(major, minor); }
    // True when the package is meant for the probed office suite and its version is older.
    bool OfficeSuiteVersionBelow(int major, int minor) const { return m_target.IsVersionBelow(major, minor); }
    // What the package could not write as the workbook holds it (names, lists).
    const QStringList& Warnings() const { return m_warnings; }
    // What cells lost: texts cut to what a cell holds, formulas too long
    // written as their values; each names its sheet and cell.
    const QStringList& Losses() const { return m_losses; }
    // Hears of the rows written and the package deflated; false cancels.
    TssXLSXProgressHook OnProgress;
    // Before the rows (the tables the parts share gathered, a sheet's cells
    // listed), OnProgress is asked again where the write stands once it has
    // waited this long, every 1,024 cells looked at.
    int ProgressEveryMs = TssXLSXProgressTicker::DefaultEveryMs;
    int CalcMajor() const { return m_target.major; }
    int CalcMinor() const { return m_target.minor; }
    // Reads "major.minor[.more]" as the probe does; both 0 when unreadable.
    static void ParseCalcVersion(const QString& text, int& major, int& minor);

private:
    void ProbeCalcVersion();
    void WriteParts(TssXLSXPackage& package, TssXSLXQstExportInfos* infos);

    TssWorkbook* m_workbook;
    TssXLSXCalcTarget m_target;
    QStringList m_warnings;
    QStringList m_losses;
};
