#pragma once
// The main window as the start-up needs it: titled, restoring its placement and
// active tab at its first showing (which also frees the splash window), and
// storing them when it closes. The lists and menus come with the real one.

#include <QMainWindow>

class TPlainMainWindow : public QMainWindow {
public:
    explicit TPlainMainWindow(QWidget* parent = nullptr);

    int ActiveTabIndex() const { return m_activeTabIndex; }
    // The five main lists' tabs.
    static constexpr int kTabCount = 5;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyStoredLanguage();
    void FirstShow();
    void StoreState();

    bool m_shown = false;
    int m_activeTabIndex = 0;
};
