#pragma once
// The print preview window: Qt's preview widget inside our own window, with
// the printing system's commands (print, page setup, page navigation, zoom
// presets, close) in the current language's texts.

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;
class TdxComponentPrinter;
class TToolBarGroups;

class TdxPSPreviewWindow : public QDialog {
public:
    TdxPSPreviewWindow(TdxComponentPrinter& printer, QWidget* parent = nullptr);
    ~TdxPSPreviewWindow() override;

    // False, after the nothing-to-print message, when there are no pages
    // (after the out-of-memory message when memory was refused to them).
    bool Prepare();

    int PageCount() const;
    int CurrentPage() const;
    double ZoomFactor() const;
    QPrintPreviewWidget* PreviewWidget() const { return m_preview; }
    // Commands by name: "print", "pageSetup", "exportToPdf" (when the
    // printer exports), "first", "previous", "next",
    // "last", "zoom100", "pageWidth", "wholePage", "twoPages", "fourPages",
    // "zoomIn", "zoomOut", "close".
    QAction* Command(const QString& name) const;
    QString StatusText() const;

private:
    void Retranslate();
    void UpdateStatus();
    void PrintNow();
    void SetupPage();
    // True, once the out-of-memory message is shown, when memory was refused
    // to the pages painted since the last call.
    bool MemoryRefused();

    TdxComponentPrinter& m_printer;
    std::unique_ptr<QPrinter> m_device;
    TToolBarGroups* m_toolBars = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_status = nullptr;
    bool m_memoryRefused = false;
};
