#pragma once
// The page set-up of a questionnaire's printing: paper, orientation, print
// order and grey shading; margins, header and footer distances and centring,
// the minimum margins (what a smaller margin prints at) and whether the
// margins turn with the page when its orientation changes;
// the page header's and footer's texts (left, centre, right, where the
// printing system's fields such as "[Page #]" may stand), their fonts and
// vertical alignments, reversed on even pages; the scaling, in percent or
// fitted to pages. Its texts are the printing system's (they follow its
// language).

#include "qst/core/document/QstPrintSettings.h"

#include <QDialog>
#include <QPageLayout>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TfrmQstPageSetup : public QDialog {
public:
    // Lengths show in `units` (millimetres or inches, as the printing measures).
    explicit TfrmQstPageSetup(QPageLayout::Unit units = QPageLayout::Millimeter, QWidget* parent = nullptr);

    void LoadSetup(const TQstPrinterPageSetup& setup);
    // Writes every setting the dialog shows; the rest of `setup` stays.
    void SaveSetup(TQstPrinterPageSetup& setup) const;
    // The dialog on `setup` (changed only on OK); false when cancelled.
    static bool Execute(TQstPrinterPageSetup& setup, QPageLayout::Unit units, QWidget* parent);

    // Chooses a header's or footer's font and colour; false when cancelled.
    // Qt's font dialog unless replaced (tests).
    std::function<bool(QFont& font, QColor& color, QWidget* parent)> ChooseFont;

    // One of the header's or footer's blocks.
    struct TTitleControls {
        QGroupBox* Group = nullptr;
        QPlainTextEdit* Left = nullptr;
        QPlainTextEdit* Center = nullptr;
        QPlainTextEdit* Right = nullptr;
        QComboBox* LeftAlignY = nullptr;
        QComboBox* CenterAlignY = nullptr;
        QComboBox* RightAlignY = nullptr;
        QPushButton* FontButton = nullptr;
        QLabel* FontSample = nullptr;
        QFont Font;
        QColor Color;
    };

    // The controls, by what they hold (tests, screenshots).
    QTabWidget* Tabs() const { return m_tabs; }
    QComboBox* Paper() const { return m_paper; }
    QRadioButton* Portrait() const { return m_portrait; }
    QRadioButton* Landscape() const { return m_landscape; }
    QRadioButton* DownThenOver() const { return m_downThenOver; }
    QRadioButton* OverThenDown() const { return m_overThenDown; }
    QCheckBox* GrayShading() const { return m_shading; }
    QDoubleSpinBox* MarginTop() const { return m_top; }
    QDoubleSpinBox* MarginLeft() const { return m_left; }
    QDoubleSpinBox* MarginRight() const { return m_right; }
    QDoubleSpinBox* MarginBottom() const { return m_bottom; }
    QDoubleSpinBox* HeaderDistance() const { return m_header; }
    QDoubleSpinBox* FooterDistance() const { return m_footer; }
    QDoubleSpinBox* MinMarginTop() const { return m_minTop; }
    QDoubleSpinBox* MinMarginLeft() const { return m_minLeft; }
    QDoubleSpinBox* MinMarginRight() const { return m_minRight; }
    QDoubleSpinBox* MinMarginBottom() const { return m_minBottom; }
    QCheckBox* AutoSwapMargins() const { return m_swap; }
    // Shown while a margin is below its minimum.
    QLabel* BelowMinimumHint() const { return m_belowMinimum; }
    QCheckBox* CenterHorizontally() const { return m_centerH; }
    QCheckBox* CenterVertically() const { return m_centerV; }
    const TTitleControls& Header() const { return m_headerControls; }
    const TTitleControls& Footer() const { return m_footerControls; }
    QCheckBox* ReverseOnEvenPages() const { return m_reverse; }
    QRadioButton* AdjustTo() const { return m_adjustTo; }
    QSpinBox* ScalePercent() const { return m_percent; }
    QRadioButton* FitTo() const { return m_fitTo; }
    QSpinBox* PagesWide() const { return m_wide; }
    QSpinBox* PagesTall() const { return m_tall; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QWidget* NewPageTab();
    QWidget* NewMarginsTab();
    QWidget* NewHeaderFooterTab();
    QWidget* NewScalingTab();
    void NewTitleControls(TTitleControls& controls, QWidget* parent);
    void PickFont(TTitleControls& controls);
    void ShowFont(TTitleControls& controls);
    void LoadTitle(const TQstPrinterPageHeader& from, TTitleControls& to);
    void SaveTitle(const TTitleControls& from, TQstPrinterPageHeader& to) const;
    QDoubleSpinBox* NewLengthBox(QWidget* parent) const;
    double ToShown(int32_t stored) const;
    int32_t FromShown(double shown) const;
    void ShowLength(QDoubleSpinBox* box, int32_t stored);
    int32_t LengthOf(const QDoubleSpinBox* box) const;
    void Retranslate();
    void UpdateControls();
    // The orientation chosen: the margins turn with the page when asked to.
    void OrientationChosen();
    QMarginsF ShownMargins(QDoubleSpinBox* left, QDoubleSpinBox* top, QDoubleSpinBox* right,
                           QDoubleSpinBox* bottom) const;
    void ShowMargins(const QMarginsF& margins, QDoubleSpinBox* left, QDoubleSpinBox* top, QDoubleSpinBox* right,
                     QDoubleSpinBox* bottom);

    QPageLayout::Unit m_units;
    QTabWidget* m_tabs = nullptr;
    QGroupBox* m_paperGroup = nullptr;
    QLabel* m_paperLabel = nullptr;
    QComboBox* m_paper = nullptr;
    QGroupBox* m_orientationGroup = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QGroupBox* m_orderGroup = nullptr;
    QRadioButton* m_downThenOver = nullptr;
    QRadioButton* m_overThenDown = nullptr;
    QGroupBox* m_shadingGroup = nullptr;
    QCheckBox* m_shading = nullptr;
    QLabel* m_topLabel = nullptr;
    QLabel* m_leftLabel = nullptr;
    QLabel* m_rightLabel = nullptr;
    QLabel* m_bottomLabel = nullptr;
    QLabel* m_headerLabel = nullptr;
    QLabel* m_footerLabel = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_right = nullptr;
    QDoubleSpinBox* m_bottom = nullptr;
    QDoubleSpinBox* m_header = nullptr;
    QDoubleSpinBox* m_footer = nullptr;
    QGroupBox* m_minGroup = nullptr;
    QLabel* m_minTopLabel = nullptr;
    QLabel* m_minLeftLabel = nullptr;
    QLabel* m_minRightLabel = nullptr;
    QLabel* m_minBottomLabel = nullptr;
    QDoubleSpinBox* m_minTop = nullptr;
    QDoubleSpinBox* m_minLeft = nullptr;
    QDoubleSpinBox* m_minRight = nullptr;
    QDoubleSpinBox* m_minBottom = nullptr;
    QCheckBox* m_swap = nullptr;
    QLabel* m_belowMinimum = nullptr;
    // The orientation the shown margins are for.
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QGroupBox* m_centerGroup = nullptr;
    QCheckBox* m_centerH = nullptr;
    QCheckBox* m_centerV = nullptr;
    TTitleControls m_headerControls;
    TTitleControls m_footerControls;
    QCheckBox* m_reverse = nullptr;
    QRadioButton* m_adjustTo = nullptr;
    QSpinBox* m_percent = nullptr;
    QLabel* m_percentLabel = nullptr;
    QRadioButton* m_fitTo = nullptr;
    QSpinBox* m_wide = nullptr;
    QLabel* m_wideLabel = nullptr;
    QSpinBox* m_tall = nullptr;
    QLabel* m_tallLabel = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
