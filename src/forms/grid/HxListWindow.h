#pragma once
// The skeleton the server's list windows share (the session history, the
// users, the polling history): a tool bar over the grid with Close at its
// right, actions that update the others' states after they run, the line
// count combo, the grid's saved layout, the fit of the columns and the window
// on the first show, Escape as Cancel (2), and the language registration.

#include "common/lang/LocalizedComponent.h"
#include "forms/grid/HxGridView.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QToolBar;
class QVBoxLayout;
struct TLanguageStrings;

class THxListWindow : public QDialog, public ILocalizedComponent {
public:
    ~THxListWindow() override;

    QComboBox* CountCombo() const { return m_countCombo; }

protected:
    enum class TFirstFit { Now, OnceShown };
    // `width` x `height` at 96 pixels per inch; `fit` says when the first
    // show fits the columns to their texts and the window to its tool bar and
    // columns (the row images count in the first column's width only once
    // the grid shows).
    THxListWindow(QWidget* owner, int width, int height, TFirstFit fit);

    // The grid in its host, its columns made and its saved layout read; kept
    // until the window goes, its layout saved then.
    template <typename G>
    G* MakeGrid()
    {
        auto grid = std::make_unique<G>(m_gridHost);
        G* made = grid.get();
        m_listGrid = std::move(grid);
        made->CreateColumns();
        made->LoadLayout();
        return made;
    }
    // An action of the window (its shortcut works while the window has the
    // focus) that runs `handler`, then UpdateActions.
    QAction* AddListAction(std::function<void()> handler);
    // The line count: a caption and an editable combo of 100 to 1000, on the tool bar.
    void AddCountCombo();
    // The tool bar, filled, goes above the grid with `close` at its right.
    void FinishToolBar(QAction* close);
    // The captions that follow the language: the count's.
    void RefreshCountCaption(const TLanguageStrings& caption);
    // Registered once the derived window's texts exist; their first setting.
    void RegisterLanguage();
    // The count typed in the combo; false when it is not a number.
    bool TypedCount(int& count) const;

    virtual void UpdateActions() {}

    // Escape: Cancel (2).
    void reject() override { done(2); }
    void showEvent(QShowEvent* event) override;

    QToolBar* m_bar;
    QWidget* m_gridHost;

private:
    void FitToContents();

    QVBoxLayout* m_layout;
    QWidget* m_barRow = nullptr;
    QComboBox* m_countCombo = nullptr;
    TFirstFit m_fit;
    bool m_fitted = false;
    std::unique_ptr<THxGridView> m_listGrid;
};
