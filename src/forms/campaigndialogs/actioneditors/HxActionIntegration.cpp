/*
 * Edits an integration action in place: which answers are exported, which system columns go with
 * them, where attachments are saved and the import settings of the compartment tables. Prepare
 * reads the action's configuration into the controls, and btnOKClick writes it back step by step,
 * stopping at the first refusal with the editor still open. The list of system columns works on
 * the same export parameters through a pointer, so target names reach the configuration as they
 * are validated. The compartment tree applies its part through ApplyToConfig, which has to come
 * before CheckCompartmentTables reads the tables.
 */
#include "forms/campaigndialogs/actioneditors/HxActionIntegration.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/actioneditors/ActionEditorTabs.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DateArreteSourcePanel.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxSelectAxesFromTable.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartmentTree.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <set>

namespace {

const TLanguageStrings kNewCaption{u"Nouvelle action d'intégration", u"New integration action"};
const TLanguageStrings kTabAnswers{u"Réponses", u"Answers"};
const TLanguageStrings kTabData{u"Données", u"Data"};
const TLanguageStrings kTabPj{u"Pièces jointes", u"Attachments"};
const TLanguageStrings kValidationStatus{u"Statut de validation", u"Validation status"};
const TLanguageStrings kSelectResponse{u"Sélection des réponses", u"Answers selection"};
// The position of a text is its meaning: Prepare, cbSelectResponseChange and btnOKClick work with
// the indexes 0 to 2, so the order has to match their cases.
const TLanguageStrings kSelections[3] = {
    {u"Toutes les réponses", u"All answers"},
    {u"Dernières par combinaison d'axes de validation", u"Last by validation axes combination"},
    {u"Dernières par combinaison d'axes personnalisée", u"Last by custom axes combination"},
};
const TLanguageStrings kCustomAxes{u"Axes personnalisés", u"Custom axes"};
const TLanguageStrings kWithoutAnswers{u"Intégrer aussi les questionnaires envoyés sans réponses",
                                       u"Include questionnaires without answers."};
const TLanguageStrings kOmbrelColumns{u"Colonnes à rajouter dans l'export", u"Columns to be added into exported data"};
const TLanguageStrings kColumnName{u"Nom de la colonne", u"Column name"};
const TLanguageStrings kTargetName{u"Nom de la colonne cible", u"Target column name"};
const TLanguageStrings kEnterValue{u"<Entrer une valeur>", u"<Enter a value>"};
const TLanguageStrings kRootPath{u"Répertoire des pièces jointes (serveur)", u"Attachments directory (server)"};
const TLanguageStrings kPurgePath{u"Purger les données de ce répertoire avant intégration",
                                  u"Empty this folder before integration"};
const TLanguageStrings kAddDateArrete{u"Ajouter un sous-répertoire pour la date d'arrêté",
                                      u"Add a subdirectory for statement date"};
const TLanguageStrings kAddActionName{u"Ajouter un sous-répertoire pour le nom de l'action",
                                      u"Add a subdirectory for the action name"};
const TLanguageStrings kGeneratedLbl{u"Les pièces jointes seront sauvegardées dans : ",
                                     u"Attachments will be stored in:"};
const TLanguageStrings kStatementDate{u"Date d'arrêté", u"Statement date"};
const TLanguageStrings kNeedCustomAxes{u"Il faut sélectionner des axes personnalisés.",
                                       u"You must select customized axes."};
const TLanguageStrings kRelativeRoot{u"Le répertoire des pièces jointes ne peut pas être relatif.",
                                     u"The attachment directory can not be a relative path."};
const TLanguageStrings kEmptyTarget{u"Un nom de colonne cible est vide.", u"One of the target column's name is empty."};
const TLanguageStrings kTablePrefix{u"Compartiment \"%s\" table \"%s\" méthode \"%s\":",
                                    u"Compartment \"%s table \"%s\" method \"%s\":"};
const TLanguageStrings kIntermediateTwice{u"La table intermédiaire %s ne peut être utilisée qu'une seule fois.",
                                          u"The intermediate table %s can be used only once."};
const TLanguageStrings kLastAnswerWithAll{
    u"La sélection par dernière réponse est incompatible avec \"Toutes les réponses\".",
    u"\"Last answer axes\" is not compatible with \"All answers\" option."};
const TLanguageStrings kNeedKeyAxes{u"Il faut sélectionner des axes clés.", u"You must select key axes."};
const TLanguageStrings kNeedUpdateAxes{u"Il faut sélectionner des axes à modifier.",
                                       u"You must select axes to be modified."};

// Target names are stored by the server in columns of this length.
constexpr int kMaxTargetLength = 256;

int S(int value)
{
    return ScaleToScreenPPI(value);
}

// Turns the text of the custom-axes field into axis names, trimming each part and dropping blanks:
// "A; B;;" gives A and B.
QStringList SplitAxes(const QString& text)
{
    QStringList axes;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QString axis = part.trimmed();
        if (!axis.isEmpty())
            axes << axis;
    }
    return axes;
}

bool IsSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

} // namespace

// ---------------------------------------------------------------- system columns

TOmbrelColumnsListView::TOmbrelColumnsListView(QWidget* owner) : TPatchedListView(owner)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(3);
    header()->setStretchLastSection(false);
    setColumnWidth(0, ScaleToScreenPPI(26));
    setColumnWidth(1, ScaleToScreenPPI(270));
    setColumnWidth(2, ScaleToScreenPPI(270));
    // System columns count from 1 and rows from 0, so column 1 is the top row; the handlers
    // convert with indexOfTopLevelItem plus 1.
    for (int column = 1; column <= HxActions::THxExportParams::kSysColumnCount; ++column) {
        auto* item = new QTreeWidgetItem(this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // A check changed by the user shows or blanks the row's target cell.
    GuardedConnect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // ShowRow sets texts, which itself raises itemChanged; the flag keeps those changes from
        // calling ShowRow again without end.
        if (!m_filling)
            ShowRow(indexOfTopLevelItem(item) + 1);
    });
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TOmbrelColumnsListView::~TOmbrelColumnsListView()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

// Binds the list to parameters it does not own, null for none. A column's check is not stored as
// such: it is derived from the target name, so a column with an empty name comes up unchecked.
void TOmbrelColumnsListView::SetExportParams(HxActions::THxExportParams* params)
{
    m_params = params;
    // An open edit belongs to the former parameters, so it is closed without being stored before
    // the rows change.
    HideEdit();
    m_filling = true;
    for (int column = 1; column <= HxActions::THxExportParams::kSysColumnCount; ++column)
        Row(column)->setCheckState(0, params && !params->GetSysColumnName(column).isEmpty() ? Qt::Checked
                                                                                            : Qt::Unchecked);
    m_filling = false;
    RefreshLanguage();
}

QString TOmbrelColumnsListView::TargetName(int column) const
{
    return m_params ? m_params->GetSysColumnName(column) : QString();
}

bool TOmbrelColumnsListView::IsChecked(int column) const
{
    return Row(column)->checkState(0) == Qt::Checked;
}

void TOmbrelColumnsListView::SetChecked(int column, bool checked)
{
    Row(column)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// An unchecked row shows nothing, a checked one its name or, without a name, the invitation to
// type one. Unchecking leaves the name in the parameters until btnOKClick clears it, so checking
// the row again brings it back.
QString TOmbrelColumnsListView::TargetCellText(int column) const
{
    if (!IsChecked(column))
        return QString();
    const QString name = TargetName(column);
    return name.isEmpty() ? LangText(kEnterValue) : name;
}

void TOmbrelColumnsListView::ShowRow(int column)
{
    QTreeWidgetItem* item = Row(column);
    const bool filling = m_filling;
    m_filling = true;
    item->setText(1, GetSysColumnText(column));
    const QString text = TargetCellText(column);
    item->setText(2, text);
    item->setToolTip(2, text);
    m_filling = filling;
}

// Opens the edit over the target cell and returns whether it did. Unchecked rows, columns outside
// 1 to kSysColumnCount, a disabled list and missing parameters are refused; an edit open on
// another row is closed by then, its text not stored.
bool TOmbrelColumnsListView::BeginEdit(int column)
{
    HideEdit();
    if (!isEnabled() || !m_params || column < 1 || column > HxActions::THxExportParams::kSysColumnCount ||
        !IsChecked(column))
        return false;
    // Created on first use as a child of the viewport, because the rectangles computed below are
    // in viewport coordinates.
    if (!m_edit) {
        m_edit = new QLineEdit(viewport());
        m_edit->setMaxLength(kMaxTargetLength);
        m_edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        GuardedConnect(m_edit, &QLineEdit::returnPressed, this, [this] { ValidateEdit(); });
    }
    m_editColumn = column;
    setCurrentItem(Row(column));
    // The row's rectangle gives the height and the third column the width. sectionViewportPosition
    // takes horizontal scrolling into account, so the edit opens over its cell in a scrolled list
    // too.
    m_edit->setGeometry(visualItemRect(Row(column)).adjusted(0, 0, 0, 0).intersected(
        QRect(header()->sectionViewportPosition(2), 0, columnWidth(2), viewport()->height())));
    m_edit->setText(TargetName(column));
    m_edit->show();
    m_edit->setFocus();
    return true;
}

void TOmbrelColumnsListView::ValidateEdit()
{
    // Does nothing without an open edit, so btnOKClick may call it unconditionally. isHidden
    // reports only an explicit hide: an edit left open on a tab that is no longer in front still
    // counts as open and is stored.
    if (!m_edit || m_edit->isHidden() || !m_params || m_editColumn == 0)
        return;
    m_params->SetSysColumnName(m_editColumn, m_edit->text());
    ShowRow(m_editColumn);
    HideEdit();
    setFocus();
}

void TOmbrelColumnsListView::HideEdit()
{
    if (m_edit)
        m_edit->hide();
    m_editColumn = 0;
}

void TOmbrelColumnsListView::mousePressEvent(QMouseEvent* event)
{
    // A press in the list drops text not confirmed with Return. The base class then handles
    // selection, and a left press in the target column opens the edit for that row, if BeginEdit
    // accepts it.
    HideEdit();
    TPatchedListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && columnAt(event->position().toPoint().x()) == 2)
        BeginEdit(indexOfTopLevelItem(item) + 1);
}

void TOmbrelColumnsListView::RefreshLanguage()
{
    setHeaderLabels({QString(), LangText(kColumnName), LangText(kTargetName)});
    for (int column = 1; column <= HxActions::THxExportParams::kSysColumnCount; ++column)
        ShowRow(column);
    WidenColumnsToTexts(*this);
}

// ---------------------------------------------------------------- editor

TfrmHxActionIntegration::TfrmHxActionIntegration(QWidget* owner, const TCampaignDialogs& dialogs)
    : THxTabbedActionForm(owner, QSize(680, 560))
{
    // The controls have to exist before the form is registered, since RefreshLanguage writes into
    // them without testing for null.
    CreateTabs(dialogs);
    RegisterLanguage();
}

TfrmHxActionIntegration::~TfrmHxActionIntegration()
{
    // The tree lets go of the action before the action's owner frees it.
    if (tsData)
        tsData->Tree()->SetAction(nullptr);
}

THxActionClass TfrmHxActionIntegration::GetActionClass() const
{
    return HxActionClassOf<THxActionIntCamp>();
}

void TfrmHxActionIntegration::GetNewActionCaption(QString& text) const
{
    text = LangText(kNewCaption);
}

TCompartmentTreeScrollBox* TfrmHxActionIntegration::Tree() const
{
    return tsData->Tree();
}

// Accepts two absolute forms: a drive letter with colon and separator, or two separators followed
// by another character. C:\data and \\srv\share pass; C:data, \data and data do not. Only the form
// is judged, not whether the folder exists.
bool TfrmHxActionIntegration::IsServerRootPath(const QString& path)
{
    if (path.size() >= 3 && path.at(0).isLetter() && path.at(0).unicode() < 128 && path.at(1) == u':' &&
        IsSeparator(path.at(2)))
        return true;
    return path.size() >= 3 && IsSeparator(path.at(0)) && IsSeparator(path.at(1)) && !IsSeparator(path.at(2));
}

void TfrmHxActionIntegration::CreateTabs(const TCampaignDialogs&)
{
    tsLastRep = new QWidget;
    tsData = new TActionDataTab(nullptr);
    tsPj = new QWidget;
    // RefreshLanguage titles the tabs by index 0, 1 and 2, so it depends on this order.
    for (QWidget* page : {tsLastRep, static_cast<QWidget*>(tsData), tsPj})
        PG->addTab(page, QString());
    tsData->Tree()->SetBarManager(this);
    tsData->Tree()->setObjectName(QStringLiteral("CompartmentTree"));

    lblValidationStatus = PanelLabel(tsLastRep, 0, 0, PanelMeasures().LeftControl - PanelMeasures().LeftLabel - PanelMeasures().LabelDrop);
    cbValidationStatus = new QComboBox(tsLastRep);
    lblSelectResponse = PanelLabel(tsLastRep, 0, 0, PanelMeasures().LeftControl - PanelMeasures().LeftLabel - PanelMeasures().LabelDrop);
    cbSelectResponse = new QComboBox(tsLastRep);
    lblCustomAxes = PanelLabel(tsLastRep, 0, 0, PanelMeasures().LeftControl - PanelMeasures().LeftLabel - PanelMeasures().LabelDrop);
    cbtnCustomAxes = new QLineEdit(tsLastRep);
    // The field cannot be typed in; its text comes from Prepare or from the axis dialog, joined
    // with semicolons that SplitAxes takes apart again.
    cbtnCustomAxes->setReadOnly(true);
    // As a child of the field the button is disabled along with it, which cbSelectResponseChange
    // relies on.
    m_customAxesButton = new QToolButton(cbtnCustomAxes);
    m_customAxesButton->setText(QStringLiteral("…"));
    m_customAxesButton->setCursor(Qt::ArrowCursor);
    cbExportQstSentWithoutAnswer = BoldCheck(tsLastRep);
    m_dateSource = new TDateArreteSourcePanel(tsLastRep);
    // The session is fetched at each call, since none is bound yet while the tabs are being built.
    m_dateSource->SetSessionCallback([this] { return GetSession(); });
    lblOmbrelColumns = PanelLabel(tsLastRep, 0, 0, PanelMeasures().PanelWidth);
    m_columns = new TOmbrelColumnsListView(tsLastRep);
    m_columns->setObjectName(QStringLiteral("OmbrelColumns"));
    GuardedConnect(cbSelectResponse, &QComboBox::currentIndexChanged, this, [this] { cbSelectResponseChange(); });
    GuardedConnect(m_customAxesButton, &QToolButton::clicked, this, [this] { cbtnCustomAxesPropertiesButtonClick(); });
    GuardedConnect(cbExportQstSentWithoutAnswer, &QCheckBox::clicked, this, [this] { cbtnRootPathPropertiesChange(); });

    lblPjRootPath = PanelLabel(tsPj, 0, 0, PanelMeasures().LeftControl - PanelMeasures().LeftLabel - PanelMeasures().LabelDrop);
    editRootPath = new QLineEdit(tsPj);
    cbPjPurgePath = BoldCheck(tsPj);
    cbPjAddDateArreteToPath = BoldCheck(tsPj);
    cbPjAddActionNameToPath = BoldCheck(tsPj);
    lblPjGeneratedLbl = PanelLabel(tsPj, 0, 0, PanelMeasures().PanelWidth);
    lblPjGeneratedPath = new QLabel(tsPj);
    // The path contains what the user typed, so it is shown as it stands and not read as markup.
    lblPjGeneratedPath->setTextFormat(Qt::PlainText);
    GuardedConnect(editRootPath, &QLineEdit::textChanged, this, [this] { cbtnRootPathPropertiesChange(); });
    GuardedConnect(GetNameEdit(), &QLineEdit::textChanged, this, [this] { cbtnRootPathPropertiesChange(); });
    // clicked, unlike toggled, is not raised by setChecked, so unchecking the boxes inside
    // cbtnRootPathPropertiesChange does not call it again.
    for (QCheckBox* box : {cbPjPurgePath, cbPjAddDateArreteToPath, cbPjAddActionNameToPath})
        GuardedConnect(box, &QCheckBox::clicked, this, [this] { cbtnRootPathPropertiesChange(); });

}

// Places the rows from top to bottom, each starting from the running top left by the one before,
// so RefreshLanguage runs it again once new captions may have altered a height.
void TfrmHxActionIntegration::LayOutAnswersTab()
{
    // The controls stand in the columns of the statement-date panel below them.
    const TPanelMeasures& m = PanelMeasures();
    const int width = m.RightControl + m.ControlWidth - m.LeftControl;
    int top = m.FirstRowTop;
    const auto row = [&](QLabel* label, QWidget* control) {
        label->move(m.LeftLabel, top + m.LabelDrop);
        control->setGeometry(m.LeftControl, top, width, control->sizeHint().height());
        top += m.RowStep;
    };
    row(lblValidationStatus, cbValidationStatus);
    row(lblSelectResponse, cbSelectResponse);
    row(lblCustomAxes, cbtnCustomAxes);
    const int buttonSide = cbtnCustomAxes->height() - 2;
    // The button is a square 1 pixel inside the field's right edge; the text margin below keeps
    // long axis lists from running under it.
    m_customAxesButton->setGeometry(cbtnCustomAxes->width() - buttonSide - 1, 1, buttonSide, buttonSide);
    cbtnCustomAxes->setTextMargins(0, 0, buttonSide, 0);
    cbExportQstSentWithoutAnswer->setGeometry(m.LeftLabel, top, m.PanelWidth - m.LeftLabel,
                                              cbExportQstSentWithoutAnswer->sizeHint().height());
    top += cbExportQstSentWithoutAnswer->height() + S(4);
    m_dateSource->move(0, top);
    top += m_dateSource->height();
    lblOmbrelColumns->move(m.LeftLabel, top);
    top += lblOmbrelColumns->height() + S(4);
    // The list takes the height left under the rows above it, less the tab bar and a margin of 8,
    // but at least 80 scaled pixels even when the window is low.
    m_columns->setGeometry(m.LeftLabel, top, m.PanelWidth - m.LeftLabel,
                           std::max(S(80), PG->height() - PG->tabBar()->height() - top - S(8)));
    TControlAnchors::Of(tsLastRep).Anchor(m_columns, akAll);
}

void TfrmHxActionIntegration::LayOutAttachmentsTab()
{
    const TPanelMeasures& m = PanelMeasures();
    int top = m.FirstRowTop;
    lblPjRootPath->move(m.LeftLabel, top + m.LabelDrop);
    const int editLeft = m.LeftControl;
    editRootPath->setGeometry(editLeft, top, m.RightControl + m.ControlWidth - editLeft,
                              editRootPath->sizeHint().height());
    top += m.RowStep;
    for (QCheckBox* box : {cbPjPurgePath, cbPjAddDateArreteToPath, cbPjAddActionNameToPath}) {
        box->setGeometry(m.LeftLabel, top, m.PanelWidth - m.LeftLabel, box->sizeHint().height());
        top += box->height() + S(6);
    }
    top += S(10);
    lblPjGeneratedLbl->move(m.LeftLabel, top);
    lblPjGeneratedPath->setGeometry(m.LeftLabel, top + lblPjGeneratedLbl->height() + S(4),
                                    m.PanelWidth - m.LeftLabel, lblPjGeneratedPath->sizeHint().height());
}

// Texts come first, then the layout, which measures the new captions, then the attachment preview,
// which contains a translated caption.
void TfrmHxActionIntegration::RefreshLanguage()
{
    PG->setTabText(0, LangText(kTabAnswers));
    PG->setTabText(1, LangText(kTabData));
    PG->setTabText(2, LangText(kTabPj));
    const auto caption = [](QLabel* label, const TLanguageStrings& text) {
        label->setText(LangText(text));
        FitCaption(label);
    };
    caption(lblValidationStatus, kValidationStatus);
    caption(lblSelectResponse, kSelectResponse);
    caption(lblCustomAxes, kCustomAxes);
    caption(lblOmbrelColumns, kOmbrelColumns);
    caption(lblPjRootPath, kRootPath);
    caption(lblPjGeneratedLbl, kGeneratedLbl);
    // The lists keep their selection across the language switch.
    const int status = cbValidationStatus->currentIndex();
    const int selection = cbSelectResponse->currentIndex();
    // Clearing a list sets its index to -1 and the first item added makes it 0. With the signals
    // through, cbSelectResponseChange would run on those passing values. The saved index is put
    // back while they are still blocked, -1 included.
    const QSignalBlocker blockStatus(cbValidationStatus);
    const QSignalBlocker blockSelection(cbSelectResponse);
    cbValidationStatus->clear();
    // Item position and filter number are the same, so the index can be stored as
    // ValidationStatus.
    for (int filter = 0; filter < 3; ++filter)
        cbValidationStatus->addItem(GetValidationFilterText(filter));
    cbValidationStatus->setCurrentIndex(status);
    cbSelectResponse->clear();
    for (const TLanguageStrings& text : kSelections)
        cbSelectResponse->addItem(LangText(text));
    cbSelectResponse->setCurrentIndex(selection);
    cbExportQstSentWithoutAnswer->setText(LangText(kWithoutAnswers));
    cbPjPurgePath->setText(LangText(kPurgePath));
    cbPjAddDateArreteToPath->setText(LangText(kAddDateArrete));
    cbPjAddActionNameToPath->setText(LangText(kAddActionName));
    LayOutAnswersTab();
    LayOutAttachmentsTab();
    cbtnRootPathPropertiesChange();
    RefreshButtons();
}

// Returns Accepted only for an integration action. The base call comes first because it sets
// ReadOnly, which the tree and the controls below depend on.
int TfrmHxActionIntegration::Prepare(THxSession* session, THxAction* action, bool isNew,
                                     const THxSmallActionList* siblings)
{
    const int result = THxActionForm::LoadAction(session, action, isNew, siblings);
    if (result != QDialog::Accepted)
        return result;
    m_integration = dynamic_cast<THxActionIntCamp*>(action);
    if (!m_integration)
        return QDialog::Rejected;
    TBusyCursorScope busy;
    THxActionIntCampConfig& config = m_integration->IntConfig();
    HxActions::THxExportParams& params = config.ExportParams;

    Tree()->Session = session;
    Tree()->SetReadOnly(ReadOnly);
    Tree()->SetAction(action);

    {
        // With signals blocked the enabling of the custom-axes field does not follow by itself;
        // the explicit cbSelectResponseChange further down does it. The choice is read in the
        // order Mode 1, validation axes, else custom, the reverse of what btnOKClick stores.
        const QSignalBlocker block(cbSelectResponse);
        if (params.Mode == 1)
            cbSelectResponse->setCurrentIndex(0);
        else if (params.UseValidationAxes)
            cbSelectResponse->setCurrentIndex(1);
        else {
            cbSelectResponse->setCurrentIndex(2);
            cbtnCustomAxes->setText(params.Axes.join(u';'));
        }
    }
    cbExportQstSentWithoutAnswer->setChecked(params.ExportQstSentWithoutAnswer);
    // Values of 3 and more have no text in the list and leave it without a choice, in which case
    // btnOKClick stops at once.
    cbValidationStatus->setCurrentIndex(params.ValidationStatus < 3 ? params.ValidationStatus : -1);
    editRootPath->setText(config.PjParams.RootPath);
    cbPjPurgePath->setChecked(config.PjParams.PurgePath);
    cbPjAddDateArreteToPath->setChecked(config.PjParams.AddDateArreteToPath);
    cbPjAddActionNameToPath->setChecked(config.PjParams.AddActionNameToPath);
    m_columns->SetExportParams(&params);
    cbSelectResponseChange();
    // setChecked does not raise clicked, so the preview is brought up to date by hand. With an
    // empty root path the call also unchecks the three boxes, whatever was stored.
    cbtnRootPathPropertiesChange();
    if (ReadOnly) {
        GetNameEdit()->setReadOnly(true);
        m_dateSource->SetReadOnly(true);
        editRootPath->setReadOnly(true);
        m_columns->setEnabled(false);
        m_customAxesButton->setEnabled(false);
        for (QWidget* control : std::initializer_list<QWidget*>{cbValidationStatus, cbSelectResponse,
                                                                cbExportQstSentWithoutAnswer, cbPjPurgePath,
                                                                cbPjAddDateArreteToPath, cbPjAddActionNameToPath})
            control->setEnabled(false);
    }
    m_dateSource->SetAction(action);
    SetupReadOnlyButtons(btnOK, btnCancel);
    RefreshLanguage();
    return QDialog::Accepted;
}

void TfrmHxActionIntegration::cbSelectResponseChange()
{
    // Only the custom choice, index 2, opens the field and its button. The axes already in the
    // field are kept, so switching away and back loses nothing.
    const bool custom = cbSelectResponse->currentIndex() == 2;
    lblCustomAxes->setEnabled(custom);
    cbtnCustomAxes->setEnabled(custom);
}

void TfrmHxActionIntegration::cbtnCustomAxesPropertiesButtonClick()
{
    if (ReadOnly || !m_integration)
        return;
    const THxClientMetadata* metadata = m_integration->IntConfig().Metadata.get();
    QStringList offered;
    // Every compartment of the model's tree, the root's and the nested ones.
    std::set<QString> unique;
    // An explicit stack replaces recursion. The visiting order does not matter, because the set
    // sorts the names and keeps one of each: a root with B and A and a child with A and C offer A,
    // B, C.
    std::vector<const THxCompartmentTreeNode*> pending;
    if (metadata && metadata->Tree && metadata->Tree->Root)
        pending.push_back(metadata->Tree->Root.get());
    while (!pending.empty()) {
        const THxCompartmentTreeNode* node = pending.back();
        pending.pop_back();
        if (node->Compartment)
            unique.insert(node->Compartment->Axes.begin(), node->Compartment->Axes.end());
        for (int i = 0; i < node->ChildCount(); ++i)
            pending.push_back(node->Children->GetItem(i));
    }
    for (const QString& axis : unique)
        offered << axis;
    // The dialog starts from the axes in the field; the field changes only when it is accepted.
    QStringList chosen = SplitAxes(cbtnCustomAxes->text());
    if (TfrmHxSelectAxesFromTable::Execute(this, offered, chosen) == QDialog::Accepted)
        cbtnCustomAxes->setText(chosen.join(u';'));
}

// Recomputes the state of the boxes and the previewed path. With root D:\pj, action name Import
// and both subdirectories checked, the preview reads D:\pj\Import\[[Statement date]] in English;
// the name precedes the date.
void TfrmHxActionIntegration::cbtnRootPathPropertiesChange()
{
    const bool rooted = !editRootPath->text().isEmpty();
    for (QCheckBox* box : {cbPjPurgePath, cbPjAddDateArreteToPath, cbPjAddActionNameToPath}) {
        box->setEnabled(rooted && !ReadOnly);
        // The three options apply to the root path, so clearing it unchecks them, and typing a new
        // one does not check them again.
        if (!rooted)
            box->setChecked(false);
    }
    QString path;
    if (rooted) {
        path = editRootPath->text();
        if (cbPjAddActionNameToPath->isChecked())
            path += u'\\' + GetNameEdit()->text();
        if (cbPjAddDateArreteToPath->isChecked())
            path += QStringLiteral("\\[[") + LangText(kStatementDate) + QStringLiteral("]]");
    }
    lblPjGeneratedPath->setText(path);
    lblPjGeneratedPath->setToolTip(path);
}

// Checks the configuration, not the screen, so the export mode and the tree's settings have to be
// stored first. The first problem found ends the search and is put in message; without one,
// message is left as it was.
bool TfrmHxActionIntegration::CheckCompartmentTables(QString& message) const
{
    const THxActionIntCampConfig& config = m_integration->IntConfig();
    const bool allAnswers = config.ExportParams.Mode == 1;
    // Collected across the compartments, so a repeated intermediate name is refused even between
    // different ones. The comparison is case-sensitive.
    QStringList intermediates;
    const THxCompartmentList& compartments = *config.GetCompartments();
    for (int c = 0; c < compartments.Count(); ++c) {
        const THxCompartment* compartment = compartments.GetItem(c);
        for (int t = 0; t < compartment->Tables.Count(); ++t) {
            const THxCompartmentTable* table = compartment->Tables.GetItem(t);
            const QString& intermediate = table->IntermediateTableName;
            if (!intermediate.isEmpty()) {
                if (intermediates.contains(intermediate)) {
                    message = LangTextFmt(kIntermediateTwice, intermediate);
                    return false;
                }
                intermediates << intermediate;
            }
            if (!table->ImportMethod)
                continue;
            QString reason;
            if (table->ImportMethod->GetType() == hximPivot) {
                // A pivot uses either the last-answer axes or its own list. Its own must not be
                // empty, and the last-answer form is refused when Mode is 1, where all answers are
                // taken.
                if (!table->Pivot.UseLastResponseAxes && table->Pivot.Axes.isEmpty())
                    reason = LangText(kNeedCustomAxes);
                else if (table->Pivot.UseLastResponseAxes && allAnswers)
                    reason = LangText(kLastAnswerWithAll);
            } else if (table->ImportMethod->GetType() == hximKeyFields) {
                if (table->KeyFields.KeyAxes.isEmpty())
                    reason = LangText(kNeedKeyAxes);
                else if (table->KeyFields.UpdateAxes.isEmpty())
                    reason = LangText(kNeedUpdateAxes);
            }
            if (!reason.isEmpty()) {
                message = LangTextFmt(kTablePrefix, compartment->GetDisplayName(false), table->TableName,
                                      table->ImportMethod->GetLabel()) +
                          u'\n' + reason;
                return false;
            }
        }
    }
    return true;
}

void TfrmHxActionIntegration::btnOKClick()
{
    // The steps check and store in turn, each ShowRefusal being handed the tab it concerns, and
    // accept is reached only when none has refused.
    if (!m_integration || cbValidationStatus->currentIndex() < 0 || cbSelectResponse->currentIndex() < 0)
        return;
    if (!CheckHeaderInput())
        return;
    StoreHeaderFields();
    THxActionIntCampConfig& config = m_integration->IntConfig();
    HxActions::THxExportParams& params = config.ExportParams;
    params.ValidationStatus = static_cast<std::uint8_t>(cbValidationStatus->currentIndex());
    // The three fields are reset first so that only the chosen case remains: index 0 gives Mode 1,
    // index 1 sets UseValidationAxes, index 2 leaves both off and fills Axes. Prepare depends on
    // that to find the choice again.
    params.Mode = 0;
    params.UseValidationAxes = false;
    params.Axes.clear();
    switch (cbSelectResponse->currentIndex()) {
    case 0:
        params.Mode = 1;
        break;
    case 1:
        params.UseValidationAxes = true;
        break;
    default:
        if (cbtnCustomAxes->text().isEmpty())
            return void(ShowRefusal(LangText(kNeedCustomAxes), tsLastRep));
        params.Axes = SplitAxes(cbtnCustomAxes->text());
        break;
    }
    params.ExportQstSentWithoutAnswer = cbExportQstSentWithoutAnswer->isChecked();

    const QString root = editRootPath->text();
    // An empty root is allowed; only a filled one has to be absolute.
    if (!root.isEmpty() && !IsServerRootPath(root))
        return void(ShowRefusal(LangText(kRelativeRoot), tsPj));
    config.PjParams.RootPath = root;
    config.PjParams.PurgePath = cbPjPurgePath->isChecked();
    config.PjParams.AddDateArreteToPath = cbPjAddDateArreteToPath->isChecked();
    config.PjParams.AddActionNameToPath = cbPjAddActionNameToPath->isChecked();

    // A name still being typed is taken over first, or the loop below would see the older value.
    m_columns->ValidateEdit();
    for (int column = 1; column <= HxActions::THxExportParams::kSysColumnCount; ++column) {
        // An unchecked column loses its name here, which is how it comes back unchecked in
        // SetExportParams; a checked one has to have a name.
        if (!m_columns->IsChecked(column))
            params.SetSysColumnName(column, QString());
        else if (params.GetSysColumnName(column).isEmpty())
            return void(ShowRefusal(LangText(kEmptyTarget), tsLastRep));
    }
    m_columns->RefreshLanguage();

    QString message;
    if (!m_dateSource->CheckAndStore(message))
        return void(ShowRefusal(message, tsLastRep));
    if (!Tree()->ApplyToConfig(message))
        return void(ShowRefusal(message, tsData));
    if (!CheckCompartmentTables(message))
        return void(ShowRefusal(message, tsData));
    m_integration->CommandTimeout = GetTimeoutSpin()->value() * 60;
    accept();
}

void TfrmHxActionIntegration::keyPressEvent(QKeyEvent* event)
{
    // Escape first leaves the tree's ordering, and only then the editor.
    if (event->key() == Qt::Key_Escape && Tree()->OrderingMode()) {
        Tree()->CancelOrdering();
        event->accept();
        return;
    }
    THxActionForm::keyPressEvent(event);
}

void TfrmHxActionIntegration::changeEvent(QEvent* event)
{
    THxActionForm::changeEvent(event);
    // WindowStateChange covers minimising, maximising and restoring; the tree is repainted after
    // each.
    if (event->type() == QEvent::WindowStateChange)
        Tree()->viewport()->update();
}
