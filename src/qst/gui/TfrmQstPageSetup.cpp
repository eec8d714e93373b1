/*
 * Runs the page setup dialog: it builds four tabs, shows a TQstPrinterPageSetup in them and writes
 * it back after OK. Lengths are stored as whole thousandths of a millimetre and shown in inches or
 * millimetres. ShowLength and LengthOf convert between the two, and each length box remembers the
 * stored value it was given, so an untouched length comes back exactly. The tab builders create
 * controls without captions, which Retranslate fills in once all tabs exist. m_orientation records
 * the current orientation, so that OrientationChosen can turn the margins from the old one to the
 * new.
 */
#include "qst/gui/TfrmQstPageSetup.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "spreadsheet/print/dxPSCore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr TLanguageStrings SetupOkText{u"OK", u"OK"};
constexpr TLanguageStrings SetupCancelText{u"Annuler", u"Cancel"};
constexpr TLanguageStrings LeftPart{u"Gauche", u"Left"};
constexpr TLanguageStrings CenterPart{u"Centre", u"Center"};
constexpr TLanguageStrings RightPart{u"Droite", u"Right"};
constexpr TLanguageStrings AlignTop{u"En haut", u"Top"};
constexpr TLanguageStrings AlignCenter{u"Au centre", u"Center"};
constexpr TLanguageStrings AlignBottom{u"En bas", u"Bottom"};
constexpr TLanguageStrings MinMarginsCaption{u"Marges minimales", u"Minimum margins"};
constexpr TLanguageStrings SwapMarginsText{u"Permuter les marges automatiquement", u"Swap margins automatically"};
constexpr TLanguageStrings SwapMarginsHint{
    u"Quand l'orientation change, chaque marge reste sur son bord de la feuille.",
    u"When the orientation changes, each margin stays on its edge of the paper."};
constexpr TLanguageStrings BelowMinimumText{
    u"Une ou plusieurs marges sont sous les marges minimales : elles s'imprimeront aux marges minimales.",
    u"One or more margins are below the minimum margins: they will print at the minimum margins."};
constexpr TLanguageStrings FieldsHint{u"Champs : [Page #], [Total Pages], [Date Printed]",
                                      u"Fields: [Page #], [Total Pages], [Date Printed]"};

// The papers offered first (printer paper numbers); a file's other paper is added.
constexpr int OfferedPapers[] = {9, 8, 11, 13, 1, 5, 7};

QString SetupText(TPrintingTextId id) { return PrintingText(id); }
// The printing system's group captions carry spaces around them.
QString Caption(TPrintingTextId id) { return PrintingText(id).trimmed(); }

// Looks the number up as a Windows paper number. One that Qt does not know gives Custom; such a
// number, or one of zero or less, is shown raw, so -1 reads #-1.
QString PaperName(int paper)
{
    const QPageSize::PageSizeId id = QPageSize::id(paper);
    if (paper <= 0 || id == QPageSize::Custom)
        return QStringLiteral("#%1").arg(paper);
    return QPageSize(id).name();
}

// A group of two radio buttons side by side, put in `layout`.
QGroupBox* NewRadioPair(QWidget* tab, QLayout* layout, QRadioButton*& first, QRadioButton*& second)
{
    // Each pair gets a group box of its own as parent, and radio buttons exclude each other only
    // within one parent. Orientation and print order therefore do not disturb each other.
    auto* group = new QGroupBox(tab);
    auto* row = new QHBoxLayout(group);
    first = new QRadioButton(group);
    second = new QRadioButton(group);
    row->addWidget(first);
    row->addWidget(second);
    layout->addWidget(group);
    return group;
}

QComboBox* NewAlignCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // The item's index is the stored alignment: 0 top, 1 center, 2 bottom. Retranslate names the
    // items by index later.
    combo->addItems({QString(), QString(), QString()});
    return combo;
}

} // namespace

// Units other than inches are treated as millimetres, so the rest of the class has two cases to
// handle. The four tabs must all be built before Retranslate and UpdateControls run, as both reach
// controls on several tabs.
TfrmQstPageSetup::TfrmQstPageSetup(QPageLayout::Unit units, QWidget* parent)
    : QDialog(parent), m_units(units == QPageLayout::Inch ? QPageLayout::Inch : QPageLayout::Millimeter)
{
    setObjectName(QStringLiteral("frmQstPageSetup"));
    // Returns false and changes nothing when the font dialog is cancelled. Cancelling only the
    // color dialog that follows keeps the new font with the old color and still counts as a
    // choice. PickFont calls this through the member, so it can be replaced.
    ChooseFont = [](QFont& font, QColor& color, QWidget* owner) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, owner);
        if (!ok)
            return false;
        font = chosen;
        const QColor c = QColorDialog::getColor(color, owner);
        if (c.isValid())
            color = c;
        return true;
    };
    auto* root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs);
    // The order here gives the tab indexes 0 to 3 that Retranslate uses.
    m_tabs->addTab(NewPageTab(), QString());
    m_tabs->addTab(NewMarginsTab(), QString());
    m_tabs->addTab(NewHeaderFooterTab(), QString());
    m_tabs->addTab(NewScalingTab(), QString());
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(m_buttons);
    GuardedConnect(m_buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    GuardedConnect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    Retranslate();
    UpdateControls();
}

QWidget* TfrmQstPageSetup::NewPageTab()
{
    auto* tab = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(tab);
    m_paperGroup = new QGroupBox(tab);
    auto* paperLayout = new QHBoxLayout(m_paperGroup);
    m_paperLabel = new QLabel(m_paperGroup);
    m_paper = new QComboBox(m_paperGroup);
    // The item's data carries the paper number, which LoadSetup searches for and SaveSetup reads
    // back; the name is for display only.
    for (int paper : OfferedPapers)
        m_paper->addItem(PaperName(paper), paper);
    m_paperLabel->setBuddy(m_paper);
    paperLayout->addWidget(m_paperLabel);
    paperLayout->addWidget(m_paper, 1);
    layout->addWidget(m_paperGroup);

    m_orientationGroup = NewRadioPair(tab, layout, m_portrait, m_landscape);
    // Once the pair has a choice, a change of it toggles landscape on or off, so watching one
    // button is enough and avoids a second call.
    GuardedConnect(m_landscape, &QRadioButton::toggled, this, [this] { OrientationChosen(); });
    m_orderGroup = NewRadioPair(tab, layout, m_downThenOver, m_overThenDown);

    m_shadingGroup = new QGroupBox(tab);
    auto* shading = new QHBoxLayout(m_shadingGroup);
    m_shading = new QCheckBox(m_shadingGroup);
    // Room for the longest translation of its text, at the screen's resolution.
    m_shading->setMinimumWidth(int(std::lround(220.0 * TScreenMetrics::PixelsPerInch() / 96.0)));
    shading->addWidget(m_shading);
    shading->addStretch(1);
    layout->addWidget(m_shadingGroup);
    layout->addStretch(1);
    return tab;
}

QDoubleSpinBox* TfrmQstPageSetup::NewLengthBox(QWidget* parent) const
{
    auto* box = new QDoubleSpinBox(parent);
    // Inches get three decimals, up to 20, in steps of a tenth; millimetres two decimals, up to
    // 500, in steps of one. A stored length outside the range is clamped for display only, as
    // LengthOf returns the stored value until the box is changed.
    box->setDecimals(m_units == QPageLayout::Inch ? 3 : 2);
    box->setRange(0, m_units == QPageLayout::Inch ? 20 : 500);
    box->setSingleStep(m_units == QPageLayout::Inch ? 0.1 : 1);
    // The printing system's unit marks: the inch mark sits against its number.
    box->setSuffix(m_units == QPageLayout::Inch ? PrintingText(ptUnitInchSymbol)
                                                : u' ' + PrintingText(ptUnitMillimeterSymbol));
    return box;
}

QWidget* TfrmQstPageSetup::NewMarginsTab()
{
    auto* tab = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(tab);
    // A labelled length box in `grid`, two to a row.
    const auto add = [this](QWidget* parent, QGridLayout* grid, QLabel*& label, QDoubleSpinBox*& box, int row,
                            int col) {
        label = new QLabel(parent);
        box = NewLengthBox(parent);
        label->setBuddy(box);
        // Each logical column takes two grid columns, label then box: col 0 uses 0 and 1, col 1
        // uses 2 and 3.
        grid->addWidget(label, row, col * 2);
        grid->addWidget(box, row, col * 2 + 1);
    };
    auto* grid = new QGridLayout();
    add(tab, grid, m_topLabel, m_top, 0, 0);
    add(tab, grid, m_bottomLabel, m_bottom, 0, 1);
    add(tab, grid, m_leftLabel, m_left, 1, 0);
    add(tab, grid, m_rightLabel, m_right, 1, 1);
    add(tab, grid, m_headerLabel, m_header, 2, 0);
    add(tab, grid, m_footerLabel, m_footer, 2, 1);
    layout->addLayout(grid);
    // The least margins the page prints with, in the same places.
    m_minGroup = new QGroupBox(tab);
    auto* minGrid = new QGridLayout(m_minGroup);
    add(m_minGroup, minGrid, m_minTopLabel, m_minTop, 0, 0);
    add(m_minGroup, minGrid, m_minBottomLabel, m_minBottom, 0, 1);
    add(m_minGroup, minGrid, m_minLeftLabel, m_minLeft, 1, 0);
    add(m_minGroup, minGrid, m_minRightLabel, m_minRight, 1, 1);
    layout->addWidget(m_minGroup);
    m_swap = new QCheckBox(tab);
    layout->addWidget(m_swap);
    m_belowMinimum = new QLabel(tab);
    m_belowMinimum->setWordWrap(true);
    m_belowMinimum->setVisible(false);
    layout->addWidget(m_belowMinimum);
    // These eight are the lengths the warning compares; the header and footer distances take no
    // part in it.
    for (QDoubleSpinBox* box : {m_top, m_left, m_right, m_bottom, m_minTop, m_minLeft, m_minRight, m_minBottom})
        GuardedConnect(box, &QDoubleSpinBox::valueChanged, this, [this] { UpdateControls(); });
    m_centerGroup = new QGroupBox(tab);
    auto* center = new QHBoxLayout(m_centerGroup);
    m_centerH = new QCheckBox(m_centerGroup);
    m_centerV = new QCheckBox(m_centerGroup);
    center->addWidget(m_centerH);
    center->addWidget(m_centerV);
    layout->addWidget(m_centerGroup);
    layout->addStretch(1);
    return tab;
}

// `c` must outlive the button, because the click handler keeps a reference to it. The members
// m_headerControls and m_footerControls passed here do.
void TfrmQstPageSetup::NewTitleControls(TTitleControls& c, QWidget* parent)
{
    c.Group = new QGroupBox(parent);
    auto* grid = new QGridLayout(c.Group);
    const auto part = [&](QPlainTextEdit*& edit, QComboBox*& align, int col) {
        edit = new QPlainTextEdit(c.Group);
        // Tab moves on to the next control and so does not enter a tab character in the text.
        edit->setTabChangesFocus(true);
        // Three lines of text with 12 pixels added: a line spacing of 15 gives 57.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
        align = NewAlignCombo(c.Group);
        grid->addWidget(edit, 1, col);
        grid->addWidget(align, 2, col);
    };
    for (int col = 0; col < 3; ++col) {
        auto* label = new QLabel(c.Group);
        // The labels have no member of their own; Retranslate finds them by these names. Header
        // and footer use the same names, so the search has to start from the group and not from
        // the dialog.
        label->setObjectName(QStringLiteral("part%1").arg(col));
        grid->addWidget(label, 0, col);
    }
    part(c.Left, c.LeftAlignY, 0);
    part(c.Center, c.CenterAlignY, 1);
    part(c.Right, c.RightAlignY, 2);
    auto* fontRow = new QHBoxLayout();
    c.FontButton = new QPushButton(c.Group);
    c.FontSample = new QLabel(c.Group);
    fontRow->addWidget(c.FontButton);
    fontRow->addWidget(c.FontSample, 1);
    grid->addLayout(fontRow, 3, 0, 1, 3);
    GuardedConnect(c.FontButton, &QPushButton::clicked, this, [this, &c] { PickFont(c); });
}

QWidget* TfrmQstPageSetup::NewHeaderFooterTab()
{
    auto* tab = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(tab);
    NewTitleControls(m_headerControls, tab);
    NewTitleControls(m_footerControls, tab);
    layout->addWidget(m_headerControls.Group);
    layout->addWidget(m_footerControls.Group);
    auto* hint = new QLabel(tab);
    hint->setObjectName(QStringLiteral("fieldsHint"));
    layout->addWidget(hint);
    m_reverse = new QCheckBox(tab);
    layout->addWidget(m_reverse);
    layout->addStretch(1);
    return tab;
}

QWidget* TfrmQstPageSetup::NewScalingTab()
{
    auto* tab = new QWidget(m_tabs);
    auto* grid = new QGridLayout(tab);
    m_adjustTo = new QRadioButton(tab);
    m_percent = new QSpinBox(tab);
    // LoadSetup tests a factor against the same limits before setting it, so both places change
    // together.
    m_percent->setRange(10, 500);
    m_percentLabel = new QLabel(tab);
    grid->addWidget(m_adjustTo, 0, 0);
    grid->addWidget(m_percent, 0, 1);
    grid->addWidget(m_percentLabel, 0, 2, 1, 3);
    m_fitTo = new QRadioButton(tab);
    m_wide = new QSpinBox(tab);
    m_wide->setRange(1, 999);
    m_wideLabel = new QLabel(tab);
    m_tall = new QSpinBox(tab);
    m_tall->setRange(1, 999);
    m_tallLabel = new QLabel(tab);
    m_wideLabel->setBuddy(m_wide);
    m_tallLabel->setBuddy(m_tall);
    grid->addWidget(m_fitTo, 1, 0);
    grid->addWidget(m_wide, 1, 1);
    grid->addWidget(m_wideLabel, 1, 2);
    grid->addWidget(m_tall, 1, 3);
    grid->addWidget(m_tallLabel, 1, 4);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(5, 1);
    for (QRadioButton* radio : {m_adjustTo, m_fitTo})
        GuardedConnect(radio, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    return tab;
}

void TfrmQstPageSetup::Retranslate()
{
    setWindowTitle(SetupText(ptPageSetupCaption));
    m_tabs->setTabText(0, SetupText(ptPageSetupPage));
    m_tabs->setTabText(1, SetupText(ptPageSetupMargins));
    m_tabs->setTabText(2, SetupText(ptPageSetupHeaderFooter));
    m_tabs->setTabText(3, SetupText(ptPageSetupScaling));
    m_paperGroup->setTitle(Caption(ptPageSetupPaper));
    m_paperLabel->setText(SetupText(ptPageSetupPaperType));
    m_orientationGroup->setTitle(Caption(ptPageSetupOrientation));
    m_portrait->setText(SetupText(ptPageSetupPortrait));
    m_landscape->setText(SetupText(ptPageSetupLandscape));
    m_orderGroup->setTitle(Caption(ptPageSetupPrintOrder));
    m_downThenOver->setText(SetupText(ptPageSetupDownThenOver));
    m_overThenDown->setText(SetupText(ptPageSetupOverThenDown));
    m_shadingGroup->setTitle(Caption(ptPageSetupShading));
    m_shading->setText(SetupText(ptPageSetupPrintUsingGrayShading));
    m_topLabel->setText(SetupText(ptPageSetupTop));
    m_leftLabel->setText(SetupText(ptPageSetupLeft));
    m_rightLabel->setText(SetupText(ptPageSetupRight));
    m_bottomLabel->setText(SetupText(ptPageSetupBottom));
    m_headerLabel->setText(SetupText(ptPageSetupHeaderMargin));
    m_footerLabel->setText(SetupText(ptPageSetupFooterMargin));
    m_minGroup->setTitle(LangText(MinMarginsCaption));
    // The margins' own boxes keep the access keys.
    const auto plain = [](TPrintingTextId id) { return SetupText(id).remove(QLatin1Char('&')); };
    m_minTopLabel->setText(plain(ptPageSetupTop));
    m_minLeftLabel->setText(plain(ptPageSetupLeft));
    m_minRightLabel->setText(plain(ptPageSetupRight));
    m_minBottomLabel->setText(plain(ptPageSetupBottom));
    m_swap->setText(LangText(SwapMarginsText));
    m_swap->setToolTip(LangText(SwapMarginsHint));
    m_belowMinimum->setText(LangText(BelowMinimumText));
    m_centerGroup->setTitle(Caption(ptPageSetupCenterOnPage));
    m_centerH->setText(SetupText(ptPageSetupHorizontally));
    m_centerV->setText(SetupText(ptPageSetupVertically));
    m_headerControls.Group->setTitle(Caption(ptPageSetupHeader));
    m_footerControls.Group->setTitle(Caption(ptPageSetupFooter));
    m_headerControls.FontButton->setText(SetupText(ptPageSetupHeaderFont));
    m_footerControls.FontButton->setText(SetupText(ptPageSetupFooterFont));
    for (TTitleControls* c : {&m_headerControls, &m_footerControls}) {
        const TLanguageStrings* parts[] = {&LeftPart, &CenterPart, &RightPart};
        for (int i = 0; i < 3; ++i)
            if (auto* label = c->Group->findChild<QLabel*>(QStringLiteral("part%1").arg(i)))
                label->setText(LangText(*parts[i]));
        for (QComboBox* combo : {c->LeftAlignY, c->CenterAlignY, c->RightAlignY}) {
            combo->setToolTip(Caption(ptPageSetupVerticalAlignment));
            combo->setItemText(0, LangText(AlignTop));
            combo->setItemText(1, LangText(AlignCenter));
            combo->setItemText(2, LangText(AlignBottom));
        }
    }
    if (auto* hint = findChild<QLabel*>(QStringLiteral("fieldsHint")))
        hint->setText(LangText(FieldsHint));
    m_reverse->setText(SetupText(ptPageSetupReverseOnEvenPages));
    m_adjustTo->setText(SetupText(ptPageSetupAdjustTo));
    m_percentLabel->setText(SetupText(ptPageSetupPercentOfNormalSize));
    m_fitTo->setText(SetupText(ptPageSetupFitTo));
    m_wideLabel->setText(SetupText(ptPageSetupPagesWideBy));
    m_tallLabel->setText(SetupText(ptPageSetupTall));
    m_buttons->button(QDialogButtonBox::Ok)->setText(LangText(SetupOkText));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(LangText(SetupCancelText));
}

void TfrmQstPageSetup::UpdateControls()
{
    m_percent->setEnabled(m_adjustTo->isChecked());
    m_wide->setEnabled(m_fitTo->isChecked());
    m_tall->setEnabled(m_fitTo->isChecked());
    // Both sets are in stored thousandths of a millimetre, so the comparison does not depend on
    // the unit shown.
    const QMarginsF margins = ShownMargins(m_left, m_top, m_right, m_bottom);
    const QMarginsF minimum = ShownMargins(m_minLeft, m_minTop, m_minRight, m_minBottom);
    // The warning appears when dxPSMarginsAtLeast returns something other than the margins it was
    // given. It only informs: the boxes keep what was typed, and SaveSetup writes it as it is.
    m_belowMinimum->setVisible(dxPSMarginsAtLeast(margins, minimum) != margins);
}

// Gives what the boxes hold in stored units, not in the unit on screen.
QMarginsF TfrmQstPageSetup::ShownMargins(QDoubleSpinBox* left, QDoubleSpinBox* top, QDoubleSpinBox* right,
                                         QDoubleSpinBox* bottom) const
{
    return QMarginsF(LengthOf(left), LengthOf(top), LengthOf(right), LengthOf(bottom));
}

void TfrmQstPageSetup::ShowMargins(const QMarginsF& margins, QDoubleSpinBox* left, QDoubleSpinBox* top,
                                   QDoubleSpinBox* right, QDoubleSpinBox* bottom)
{
    // The margins come as floating-point numbers, so each side is rounded to a whole stored unit
    // again.
    ShowLength(left, int32_t(std::lround(margins.left())));
    ShowLength(top, int32_t(std::lround(margins.top())));
    ShowLength(right, int32_t(std::lround(margins.right())));
    ShowLength(bottom, int32_t(std::lround(margins.bottom())));
}

void TfrmQstPageSetup::OrientationChosen()
{
    const QPageLayout::Orientation chosen = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // A toggle that leaves the orientation as recorded must not turn the margins a second time.
    if (chosen == m_orientation)
        return;
    // The turn works on stored lengths, so a margin that was not edited is turned from its exact
    // value and not from its rounded display. The minimum margins turn with the others, so the two
    // sets stay comparable side by side.
    if (m_swap->isChecked()) {
        ShowMargins(dxPSTurnedMargins(ShownMargins(m_left, m_top, m_right, m_bottom), m_orientation, chosen), m_left,
                    m_top, m_right, m_bottom);
        ShowMargins(dxPSTurnedMargins(ShownMargins(m_minLeft, m_minTop, m_minRight, m_minBottom), m_orientation,
                                      chosen),
                    m_minLeft, m_minTop, m_minRight, m_minBottom);
    }
    // Updated last, since the turns above need the orientation being left. It is recorded with
    // swapping off too, so that a later turn starts from the right one.
    m_orientation = chosen;
}

// A stored 25400 shows as 1 inch or as 25.4 mm.
double TfrmQstPageSetup::ToShown(int32_t stored) const
{
    return m_units == QPageLayout::Inch ? stored / 25400.0 : stored / 1000.0;
}

int32_t TfrmQstPageSetup::FromShown(double shown) const
{
    // Rounded because a product such as 19.05 * 1000 may fall just short of a whole number, and a
    // plain cast would then lose a unit.
    return int32_t(std::lround(m_units == QPageLayout::Inch ? shown * 25400.0 : shown * 1000.0));
}

void TfrmQstPageSetup::ShowLength(QDoubleSpinBox* box, int32_t stored)
{
    box->setValue(ToShown(stored));
    box->setProperty("stored", stored);
    // Read back from the box, which rounds to its decimals and clamps to its range, so that
    // LengthOf compares like with like. A stored 10000 is 0.3937 inches and shows as 0.394.
    box->setProperty("shown", box->value());
}

int32_t TfrmQstPageSetup::LengthOf(const QDoubleSpinBox* box) const
{
    // A length left as it showed keeps its stored value, which the shown
    // digits may not hold exactly.
    const QVariant shown = box->property("shown");
    // For a stored 10000 in inches, an untouched 0.394 returns 10000, while converting the display
    // would give 10008. A box that was never loaded lacks the property and goes on to the
    // conversion, as does an edited one, unless it was edited back to the value first shown.
    if (shown.isValid() && shown.toDouble() == box->value())
        return box->property("stored").toInt();
    return FromShown(box->value());
}

void TfrmQstPageSetup::ShowFont(TTitleControls& c)
{
    // Only the color is applied to the sample; the font is given in words.
    c.FontSample->setText(QStringLiteral("%1, %2 pt").arg(c.Font.family()).arg(c.Font.pointSizeF()));
    QPalette palette = c.FontSample->palette();
    palette.setColor(QPalette::WindowText, c.Color);
    c.FontSample->setPalette(palette);
}

void TfrmQstPageSetup::PickFont(TTitleControls& c)
{
    // Copies are handed to ChooseFont, so a false result leaves the current font and color as they
    // were, whatever it did to them. An empty ChooseFont counts as a cancel.
    QFont font = c.Font;
    QColor color = c.Color;
    if (!ChooseFont || !ChooseFont(font, color, this))
        return;
    c.Font = font;
    c.Color = color;
    ShowFont(c);
}

void TfrmQstPageSetup::LoadTitle(const TQstPrinterPageHeader& from, TTitleControls& to)
{
    to.Left->setPlainText(from.LeftText.join(QLatin1Char('\n')));
    to.Center->setPlainText(from.CenterText.join(QLatin1Char('\n')));
    to.Right->setPlainText(from.RightText.join(QLatin1Char('\n')));
    // An alignment the printing system does not know shows as centred.
    const auto align = [](QComboBox* combo, uint8_t value) { combo->setCurrentIndex(value <= 2 ? value : 1); };
    align(to.LeftAlignY, from.LeftTextAlignY);
    align(to.CenterAlignY, from.CenterTextAlignY);
    align(to.RightAlignY, from.RightTextAlignY);
    // The sample only displays the font and color, so `to` itself keeps them until PickFont
    // replaces them or SaveTitle reads them.
    to.Font = from.Font;
    to.Color = from.FontColor;
    ShowFont(to);
}

void TfrmQstPageSetup::SaveTitle(const TTitleControls& from, TQstPrinterPageHeader& to) const
{
    const auto lines = [](const QPlainTextEdit* edit) {
        const QString text = edit->toPlainText();
        // Splitting an empty string gives a list holding one empty line, so the test is needed for
        // an empty part to come back as an empty list.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    };
    to.LeftText = lines(from.Left);
    to.CenterText = lines(from.Center);
    to.RightText = lines(from.Right);
    to.LeftTextAlignY = uint8_t(from.LeftAlignY->currentIndex());
    to.CenterTextAlignY = uint8_t(from.CenterAlignY->currentIndex());
    to.RightTextAlignY = uint8_t(from.RightAlignY->currentIndex());
    to.Font = from.Font;
    to.FontColor = from.Color;
}

void TfrmQstPageSetup::LoadSetup(const TQstPrinterPageSetup& s)
{
    int paper = m_paper->findData(s.DMPaper);
    if (paper < 0) {
        // An unlisted paper is appended so that opening and accepting the dialog keeps it; loading
        // it again finds this item.
        m_paper->addItem(PaperName(s.DMPaper), s.DMPaper);
        paper = m_paper->count() - 1;
    }
    m_paper->setCurrentIndex(paper);
    // The margins below are the chosen orientation's: nothing turns.
    m_swap->setChecked(false);
    (s.Orientation == 1 ? m_landscape : m_portrait)->setChecked(true);
    (s.PageOrder == 1 ? m_overThenDown : m_downThenOver)->setChecked(true);
    m_shading->setChecked(s.GrayShading);
    ShowLength(m_left, s.Margins.left());
    ShowLength(m_top, s.Margins.top());
    ShowLength(m_right, s.Margins.right());
    ShowLength(m_bottom, s.Margins.bottom());
    ShowMargins(QMarginsF(s.MinMargins.left(), s.MinMargins.top(), s.MinMargins.right(), s.MinMargins.bottom()),
                m_minLeft, m_minTop, m_minRight, m_minBottom);
    // Has to wait until the orientation is set; from here on, a change of orientation turns the
    // margins if this is ticked.
    m_swap->setChecked(s.AutoSwapMargins);
    ShowLength(m_header, s.PrintHeader);
    ShowLength(m_footer, s.PrintFooter);
    m_centerH->setChecked(s.CenterOnPageH);
    m_centerV->setChecked(s.CenterOnPageV);
    LoadTitle(s.PageHeader, m_headerControls);
    LoadTitle(s.PageFooter, m_footerControls);
    m_reverse->setChecked(s.ReverseTitlesOnEvenPages);
    (s.ScaleMode == 0 ? m_adjustTo : m_fitTo)->setChecked(true);
    // A factor out of range (an old file's 0) shows as natural size.
    m_percent->setValue(s.ScaleFactor >= 10 && s.ScaleFactor <= 500 ? s.ScaleFactor : 100);
    // A count of zero or less shows as 1, and one above 999 is held at 999 by the box's range.
    m_wide->setValue(std::max(1, s.FitToPagesByWide));
    m_tall->setValue(std::max(1, s.FitToPagesByTall));
    // While loading, a box's setValue signals before its new stored length is recorded. With all
    // of them in place, the warning is worked out again from the exact values.
    UpdateControls();
}

void TfrmQstPageSetup::SaveSetup(TQstPrinterPageSetup& s) const
{
    s.DMPaper = m_paper->currentData().toInt();
    s.Orientation = m_landscape->isChecked() ? 1 : 0;
    s.PageOrder = m_overThenDown->isChecked() ? 1 : 0;
    s.GrayShading = m_shading->isChecked();
    // The rectangle serves as four separate numbers. It is built from two corner points because
    // right() and bottom() then return what was put in; built from a width and height, left 10000
    // and right 12000 would read back as a right of 21999.
    s.Margins = QRect(QPoint(LengthOf(m_left), LengthOf(m_top)), QPoint(LengthOf(m_right), LengthOf(m_bottom)));
    s.MinMargins = QRect(QPoint(LengthOf(m_minLeft), LengthOf(m_minTop)),
                         QPoint(LengthOf(m_minRight), LengthOf(m_minBottom)));
    s.AutoSwapMargins = m_swap->isChecked();
    s.PrintHeader = LengthOf(m_header);
    s.PrintFooter = LengthOf(m_footer);
    s.CenterOnPageH = m_centerH->isChecked();
    s.CenterOnPageV = m_centerV->isChecked();
    SaveTitle(m_headerControls, s.PageHeader);
    SaveTitle(m_footerControls, s.PageFooter);
    s.ReverseTitlesOnEvenPages = m_reverse->isChecked();
    // A loaded mode other than 0 was shown as fit to pages and is saved as 1.
    s.ScaleMode = m_adjustTo->isChecked() ? 0 : 1;
    // The values of the mode not chosen are saved too, so they are there when the dialog opens
    // again.
    s.ScaleFactor = m_percent->value();
    s.FitToPagesByWide = m_wide->value();
    s.FitToPagesByTall = m_tall->value();
}

// The caller's setup is read once and written once, after OK; cancelling returns false with it
// unchanged. `units` sets the unit shown, not the one stored.
bool TfrmQstPageSetup::Execute(TQstPrinterPageSetup& setup, QPageLayout::Unit units, QWidget* parent)
{
    TfrmQstPageSetup dialog(units, parent);
    dialog.LoadSetup(setup);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.SaveSetup(setup);
    return true;
}
