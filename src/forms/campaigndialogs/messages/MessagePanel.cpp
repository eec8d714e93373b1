/*
 * Shows a message's recipients, subject and body and writes them back into a message object.
 * LoadMessage sets the type first, which refills the To list and shows or hides the recipient row,
 * then fills the fields; SaveMessage reads them back and leaves type and name to the caller.
 * BuildMenus prepares two context menus of placeholders, one for subject and body, one for the
 * addresses, which the event filter opens instead of the fields' own. Positions come from a shared
 * table of measures; scale it while no panel exists, as ShowRecipientRow keeps reading it.
 */
#include "forms/campaigndialogs/messages/MessagePanel.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextDocument>
#include <QWidgetAction>

namespace {

const TLanguageStrings kTo{u"A", u"To"};
const TLanguageStrings kReplyTo{u"Réponses à", u"ReplyTo"};
const TLanguageStrings kSubject{u"Sujet", u"Subject"};
const TLanguageStrings kLimited{u"Limité à %d caractères", u"Limited to %d chars"};
const TLanguageStrings kSysVars{u"Variables systèmes", u"System variables"};
const TLanguageStrings kRoot{u"Racine", u"Root"};
const TLanguageStrings kKernel{u"Noyau", u"Kernel"};
const TLanguageStrings kModelChanged{u"(le modèle à changé)", u"(model has changed)"};

constexpr int kAddressLength = 256;
constexpr int kSubjectLength = 512;

// The measures of the panel at 96 pixels per inch, and the same at the
// screen's resolution once InitializeScale has run.
enum TMeasure {
    // Each name is the index of its value in kDesign and g_scaled. A new measure goes before
    // mMeasureCount and at the same place in both arrays; a value left out would silently be 0.
    mWidth, mHeight, mMargin, mLabelTop, mRowPitch, mSubjectGap, mMessageGap, mComboLeft, mComboWidth,
    mAddressLeft, mAddressWidth, mWideWidth, mSubjectDrop, mBodyGap, mBodyWidth, mBodyHeight, mFieldHeight,
    mFieldRaise, mRowShift, mMeasureCount
};
constexpr int kDesign[mMeasureCount] = {541, 506, 6, 10, 28, 33, 54, 92, 231, 333, 200, 441, 23, 52, 527, 227, 21, 3, 28};
int g_scaled[mMeasureCount] = {541, 506, 6, 10, 28, 33, 54, 92, 231, 333, 200, 441, 23, 52, 527, 227, 21, 3, 28};

int M(TMeasure m) { return g_scaled[m]; }

QLineEdit* LimitedEdit(QWidget* parent, const char* name, int limit)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(limit);
    edit->setToolTip(LangTextFmt(kLimited, limit));
    return edit;
}

QComboBox* ModeCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    return combo;
}

// The mode of the selected entry, or -1 without a selection.
int SelectedMode(const QComboBox* combo)
{
    // -1 keeps "nothing selected" apart from mode 0, which is a real entry.
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

bool IsKnownMode(int mode)
{
    return mode >= 0 && mode < kRecipientModeCount;
}

// A mode the server sent that this program has no label for is offered by its
// number, only while that message shows, so that it goes back as it came
// unless the user changes it.
void SelectMode(QComboBox* combo, int mode)
{
    // First drops the entry an earlier message's unknown mode may have left. The loop runs
    // backwards because removing an entry shifts those after it.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (!IsKnownMode(combo->itemData(i).toInt()))
            combo->removeItem(i);
    }
    int index = combo->findData(mode);
    // An unknown mode gets an entry showing its number. A known mode that this list does not offer
    // gets none: the index stays -1 and the combo shows no selection.
    if (index < 0 && !IsKnownMode(mode)) {
        combo->addItem(QString::number(mode), mode);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Drops the blanks, tabs, line breaks and other control characters that end a
// text, so that the message is stored and sent as its author sees it.
QString TrimRight(const QString& text)
{
    // Everything up to U+0020 counts as blank, so "Hi \r\n" becomes "Hi" and a text of blanks
    // becomes empty. A no-break space (U+00A0) is kept.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.left(end);
}

// An item's caption as it reads: "&" is no mnemonic here.
QString LiteralCaption(QString text)
{
    // Qt shows "&&" as one "&": an axis named "R&D" is passed as "R&&D" and reads "R&D".
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void TMessagePanel::InitializeScale()
{
    for (int m = 0; m < mMeasureCount; ++m)
        g_scaled[m] = ScaleToScreenPPI(kDesign[m]);
}

void TMessagePanel::FinalizeScale()
{
    std::copy(std::begin(kDesign), std::end(kDesign), std::begin(g_scaled));
}

QSize TMessagePanel::DesignSize()
{
    return {M(mWidth), M(mHeight)};
}

TMessagePanel::TMessagePanel(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("MessagePanel"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(DesignSize());
    const int left = M(mMargin);
    // `top` runs down the labels: unscaled they stand at 10, 38, 66, 94, 127 and 181. subjectTop
    // is taken before the last step, which puts the subject field at 127 + 23 = 150.
    int top = M(mLabelTop);
    lblTo = BoldLabelAt(this, LangText(kTo), left, top);
    lblCC = BoldLabelAt(this, QStringLiteral("CC"), left, top += M(mRowPitch));
    lblBCC = BoldLabelAt(this, QStringLiteral("BCC"), left, top += M(mRowPitch));
    lblReplyTo = BoldLabelAt(this, LangText(kReplyTo), left, top += M(mRowPitch));
    lblSubject = BoldLabelAt(this, LangText(kSubject), left, top += M(mSubjectGap));
    const int subjectTop = top + M(mSubjectDrop);
    lblMessage = BoldLabelAt(this, QStringLiteral("Message"), left, top += M(mMessageGap));
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblCC->setObjectName(QStringLiteral("lblCC"));
    lblBCC->setObjectName(QStringLiteral("lblBCC"));

    cbTo = ModeCombo(this, "cbTo");
    cbCC = ModeCombo(this, "cbCC");
    cbBCC = ModeCombo(this, "cbBCC");
    editTo = LimitedEdit(this, "editTo", kAddressLength);
    editCC = LimitedEdit(this, "editCC", kAddressLength);
    editBCC = LimitedEdit(this, "editBCC", kAddressLength);
    editReplyTo = LimitedEdit(this, "editReplyTo", kAddressLength);
    editSubject = LimitedEdit(this, "editSubject", kSubjectLength);
    memoBody = new QPlainTextEdit(this);
    memoBody->setObjectName(QStringLiteral("memoBody"));
    memoBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tabs as a plain memo shows them: every eight characters.
    memoBody->setTabStopDistance(memoBody->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);

    QComboBox* combos[] = {cbTo, cbCC, cbBCC};
    QLineEdit* edits[] = {editTo, editCC, editBCC};
    const int height = M(mFieldHeight);
    for (int row = 0; row < 3; ++row) {
        // A field stands 3 above its label so that the texts line up: row 1 gives 10 + 28 - 3 =
        // 35, its label being at 38.
        const int rowTop = M(mLabelTop) + row * M(mRowPitch) - M(mFieldRaise);
        combos[row]->setGeometry(M(mComboLeft), rowTop, M(mComboWidth), height);
        edits[row]->setGeometry(M(mAddressLeft), rowTop, M(mAddressWidth), height);
    }
    editReplyTo->setGeometry(M(mComboLeft), M(mLabelTop) + 3 * M(mRowPitch) - M(mFieldRaise), M(mWideWidth),
                             height);
    editSubject->setGeometry(left, subjectTop, M(mBodyWidth), height);
    memoBody->setGeometry(left, subjectTop + M(mBodyGap), M(mBodyWidth), M(mBodyHeight));
    for (QComboBox* combo : {cbCC, cbBCC}) {
        // Mode 0 is the blank entry; being the first one added, it is also selected from the
        // start.
        combo->addItem(QString(), 0);
        for (int mode = 1; mode < kRecipientModeCount; ++mode)
            combo->addItem(GetRecipientsModeText(mode), mode);
    }
    // The list is still empty, so there is no selection to restore and To starts with none until a
    // message is loaded.
    FillToModes(false);
    // Comes before the anchoring below, so that the fields are anchored at their widened
    // positions.
    WidenRecipientLists();

    TControlAnchors& anchors = TControlAnchors::Of(this);
    for (QLineEdit* edit : {editTo, editCC, editBCC, editReplyTo, editSubject})
        anchors.Anchor(edit, akLeft | akTop | akRight);
    anchors.Anchor(memoBody, akAll);

    // A text edit receives its mouse events on its viewport, so that is watched instead of
    // memoBody itself.
    for (QWidget* watched : {static_cast<QWidget*>(editSubject), memoBody->viewport(),
                             static_cast<QWidget*>(editTo), static_cast<QWidget*>(editCC),
                             static_cast<QWidget*>(editBCC), static_cast<QWidget*>(editReplyTo)})
        watched->installEventFilter(this);
    GuardedConnect(cbTo, &QComboBox::currentIndexChanged, this, [this](int) { UpdateCustomAddress(); });
    // Connecting does not fire the signal, so the first state is set by hand.
    UpdateCustomAddress();
}

void TMessagePanel::WidenRecipientLists()
{
    // Every entry either wording of the To list or the copy lists can show.
    QStringList entries;
    for (int mode = 0; mode < 4; ++mode)
        entries << GetRecipientModeText(mode, false) << GetRecipientModeText(mode, true);
    for (int mode = 1; mode < kRecipientModeCount; ++mode)
        entries << GetRecipientsModeText(mode);
    // If the longest entry needs 271 where the combo has 231, the extra is 40: the panel goes from
    // 541 to 581, the combos to 271, the address fields move from 333 to 373, and the wide fields
    // gain 40. It is kept because ShowRecipientRow has to allow for it later.
    m_comboExtra = std::max(0, ComboBoxWidthFor(*cbTo, entries) - M(mComboWidth));
    if (m_comboExtra == 0)
        return;
    // The panel grows by as much, the fields to the right keep their width.
    resize(width() + m_comboExtra, height());
    for (QComboBox* combo : {cbTo, cbCC, cbBCC})
        combo->resize(combo->width() + m_comboExtra, combo->height());
    for (QLineEdit* edit : {editTo, editCC, editBCC})
        edit->move(edit->x() + m_comboExtra, edit->y());
    for (QWidget* wide : {static_cast<QWidget*>(editReplyTo), static_cast<QWidget*>(editSubject),
                          static_cast<QWidget*>(memoBody)})
        wide->resize(wide->width() + m_comboExtra, wide->height());
}

void TMessagePanel::FillToModes(bool toEach)
{
    // Remembers the mode and not the index, as the entries are rebuilt in another wording. The
    // flag is needed because -1 passed to SelectMode would be taken for an unknown mode and given
    // an entry of its own.
    const bool anySelected = cbTo->currentIndex() >= 0;
    const int selected = SelectedMode(cbTo);
    // clear() and the first addItem change the index; blocked, they do not make the custom address
    // field flicker. Callers run UpdateCustomAddress afterwards.
    const QSignalBlocker block(cbTo);
    cbTo->clear();
    for (int mode = 0; mode < (toEach ? 4 : 3); ++mode)
        cbTo->addItem(GetRecipientModeText(mode, toEach), mode);
    if (anySelected)
        SelectMode(cbTo, selected);
    else
        cbTo->setCurrentIndex(-1);
}

void TMessagePanel::MoveAll(int dy)
{
    TControlAnchors& anchors = TControlAnchors::Of(this);
    // Hidden children move too, so that hiding the row and showing it again brings everything back
    // to where it was.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == memoBody) {
            // The body keeps its bottom edge: moved up by 28 it grows by 28, moved down it shrinks
            // by as much.
            child->setGeometry(child->x(), child->y() + dy, child->width(), child->height() - dy);
            anchors.Anchor(child, akAll);
        } else {
            child->move(child->x(), child->y() + dy);
        }
    }
    // Anchored again because their positions have changed since the last time.
    for (QLineEdit* edit : {editTo, editCC, editBCC, editReplyTo, editSubject})
        anchors.Anchor(edit, akLeft | akTop | akRight);
}

void TMessagePanel::ShowRecipientRow(bool show)
{
    // Without this test a second call with the same value would shift every field once more.
    if (show == m_rowShown)
        return;
    m_rowShown = show;
    // What the panel gained in width since it was laid out stays with the edits
    // (the recipient lists' own gain with the lists).
    const int extra = width() - M(mWidth) - m_comboExtra;
    for (QWidget* w : {static_cast<QWidget*>(lblTo), static_cast<QWidget*>(cbTo), static_cast<QWidget*>(cbCC),
                       static_cast<QWidget*>(cbBCC)})
        w->setVisible(show);
    // Hidden at once here; whether it shows again depends on the To mode, which
    // UpdateCustomAddress checks at the end.
    if (!show)
        editTo->setVisible(false);
    // Both layouts end at the same right edge. Unscaled, in a panel stretched from 541 to 641 with
    // no combo gain, `extra` is 100: shown, a field starts at 333 and is 300 wide; hidden, it
    // starts at 92 and is 541 wide. Both end at 633.
    for (QLineEdit* edit : {editCC, editBCC})
        edit->setGeometry(show ? M(mAddressLeft) + m_comboExtra : M(mComboLeft), edit->y(),
                          (show ? M(mAddressWidth) : M(mWideWidth) + m_comboExtra) + extra, edit->height());
    // Without the To row the CC row moves up into its place: its field goes from 35 to 7.
    MoveAll(show ? M(mRowShift) : -M(mRowShift));
    if (show)
        UpdateCustomAddress();
}

void TMessagePanel::SetMessageType(THxMessageType type)
{
    // Stored first, as UpdateEnabled reads it, and SaveMessage later goes by it and not by the
    // message's own type.
    m_type = type;
    UpdateEnabled();
    if (THxMessage::TypeHasRecipientChoice(type)) {
        // These two types take the "each" wording, which has a fourth entry, mode 3.
        FillToModes(type == mtEndCampaign || type == mtFollowUp);
        ShowRecipientRow(true);
    } else {
        ShowRecipientRow(false);
    }
    // FillToModes blocks the combo's signal and ShowRecipientRow returns early when nothing
    // changes, so the field is brought up to date here.
    UpdateCustomAddress();
}

void TMessagePanel::UpdateCustomAddress()
{
    // The custom address belongs to the "each" wording of types 4 and 5, whose
    // To combo alone offers mode 3.
    editTo->setVisible(m_rowShown && SelectedMode(cbTo) == 3);
}

void TMessagePanel::UpdateEnabled()
{
    // A combo box has no read-only state, so it is disabled, while the edits stay selectable for
    // copying.
    cbTo->setEnabled(!m_readOnly);
    cbCC->setEnabled(!m_readOnly && m_type != mtAnswerRefusedQstClosed);
    cbBCC->setEnabled(!m_readOnly && m_type != mtAnswerRefusedQstClosed);
}

void TMessagePanel::SetDefaultRecipients(THxMessageType type)
{
    // A change of index here reaches UpdateCustomAddress through the constructor's connection, so
    // going back to mode 0 also hides the custom address.
    SelectMode(cbTo, 0);
    SelectMode(cbCC, 0);
    if (type == mtAnswerARFirst || type == mtAnswerARNext)
        SelectMode(cbBCC, 1);
}

void TMessagePanel::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QLineEdit* edit : {editTo, editCC, editBCC, editReplyTo, editSubject})
        edit->setReadOnly(readOnly);
    memoBody->setReadOnly(readOnly);
    UpdateEnabled();
}

int TMessagePanel::ToMode() const
{
    return SelectedMode(cbTo);
}

void TMessagePanel::LoadMessage(const THxMessage* message)
{
    // Null leaves the fields as they are.
    if (!message)
        return;
    // Must precede the selections below: mode 3 is in the To list only after the refill for the
    // "each" types.
    SetMessageType(message->Type);
    editCC->setText(message->CC);
    editBCC->setText(message->BCC);
    editReplyTo->setText(message->ReplyTo);
    editSubject->setText(message->Subject);
    editTo->setText(message->ToOverride);
    memoBody->setPlainText(message->BodyText);
    // Kept with its original line breaks, which the editor drops, for BodyText to compare with.
    m_loadedBody = message->BodyText;
    if (message->HasRecipientChoice()) {
        SelectMode(cbTo, message->AutoTo);
        SelectMode(cbCC, message->AutoCC);
        SelectMode(cbBCC, message->AutoBCC);
    }
    UpdateCustomAddress();
}

void TMessagePanel::SaveMessage(THxMessage* message) const
{
    // A null message is allowed: the default messages dialog passes one before anything has been
    // shown.
    if (!message)
        return;
    message->CC = TrimRight(editCC->text());
    message->BCC = TrimRight(editBCC->text());
    message->ReplyTo = TrimRight(editReplyTo->text());
    message->Subject = TrimRight(editSubject->text());
    // The trimming applies to a body left alone as well, so only its trailing blanks and line
    // breaks can differ from what was loaded.
    message->BodyText = TrimRight(BodyText());
    // Types without a recipient choice store 0 in all three, whatever the hidden combos still hold
    // from an earlier message.
    message->AutoTo = message->AutoCC = message->AutoBCC = 0;
    if (THxMessage::TypeHasRecipientChoice(m_type)) {
        message->AutoTo = cbTo->currentIndex() < 0 ? 0 : SelectedMode(cbTo);
        message->AutoCC = cbCC->currentIndex() < 0 ? 0 : SelectedMode(cbCC);
        message->AutoBCC = cbBCC->currentIndex() < 0 ? 0 : SelectedMode(cbBCC);
    }
    // An address typed before the user moved away from mode 3 stays in the hidden field but is not
    // stored.
    const bool custom = message->AutoTo == 3 && (m_type == mtEndCampaign || m_type == mtFollowUp);
    message->ToOverride = custom ? editTo->text() : QString();
}

QString TMessagePanel::BodyText() const
{
    // The raw text: the plain text would turn no-break spaces into spaces.
    QString text = memoBody->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    // The editor keeps lines apart by "\n" alone: a body that came with
    // "\r\n" or "\r" goes back as it came when it was left as it was, and with
    // "\r\n" line breaks when it came with some.
    QString shown = m_loadedBody;
    // Brings the loaded body to the editor's form for the comparison. "a\r\nb" shows as "a\nb":
    // left alone, it returns as "a\r\nb"; changed to "a\nbc", it returns as "a\r\nbc". An edited
    // body that had no "\r\n" keeps plain "\n".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text == shown)
        return m_loadedBody;
    if (m_loadedBody.contains(QStringLiteral("\r\n")))
        text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// --- menus -------------------------------------------------------------------

void TMessagePanel::FreeMenus()
{
    // Deleting a null menu does nothing, so this also serves the first call. The pointers are
    // cleared because OpenMenu tests them.
    delete m_textMenu;
    delete m_addressMenu;
    m_textMenu = m_addressMenu = nullptr;
    m_menuControl = nullptr;
}

void TMessagePanel::AddTitle(QMenu* menu, const QString& title)
{
    // A titled separator drawn by the panel itself: the styles differ in
    // whether a menu section shows its text at all.
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(menu);
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Mid);
    label->setForegroundRole(QPalette::BrightText);
    label->setContentsMargins(6, 2, 6, 2);
    action->setDefaultWidget(label);
    action->setText(title);
    // Disabled, so that a title cannot be chosen like an entry.
    action->setEnabled(false);
    action->setProperty("title", true);
    menu->addAction(action);
}

void TMessagePanel::AddItem(QMenu* menu, const QString& caption, const QString& name)
{
    QAction* action = menu->addAction(LiteralCaption(caption));
    action->setData(name);
    // The target is read when the entry is chosen, not when the menu is built, which lets one menu
    // serve several fields. `name` is captured apart from the caption, since a system variable
    // shows a translated text but inserts its own name.
    GuardedConnect(action, &QAction::triggered, this, [this, name] { InsertPlaceholder(m_menuControl, name); });
}

void TMessagePanel::AddAxisSections(QMenu* menu, bool modelFileReplaced, const QStringList* rootAxes,
                                    const QStringList* kernelColumns)
{
    // Keeps a column from appearing twice: axes Country and Age with columns Age and Score give
    // Country and Age under Root, and Score alone under Kernel.
    QSet<QString> shown;
    if (rootAxes) {
        AddTitle(menu, LangText(kRoot));
        if (modelFileReplaced) {
            // This entry has no handler and inserts nothing. `shown` stays empty in this case, so
            // every kernel column is listed.
            menu->addAction(LangText(kModelChanged));
        } else {
            for (const QString& axis : *rootAxes) {
                AddItem(menu, axis, axis);
                shown.insert(axis);
            }
        }
    }
    if (kernelColumns) {
        AddTitle(menu, LangText(kKernel));
        for (const QString& column : *kernelColumns)
            if (!shown.contains(column))
                AddItem(menu, column, column);
    }
}

void TMessagePanel::BuildMenus(THxMessageType type, bool modelFileReplaced, const QStringList* rootAxes,
                               const QStringList* kernelColumns)
{
    const TBusyCursorScope busy;
    // The old menus go even in read-only mode, where none replace them; a panel made editable
    // again therefore needs a new call.
    FreeMenus();
    if (m_readOnly)
        return;
    m_textMenu = new QMenu(this);
    m_textMenu->setObjectName(QStringLiteral("TextMenu"));
    m_addressMenu = new QMenu(this);
    m_addressMenu->setObjectName(QStringLiteral("AddressMenu"));
    AddTitle(m_textMenu, LangText(kSysVars));
    // Without the table, or for a type it does not list, the set is empty and the section keeps
    // just its title.
    const THxSysVarSet allowed = SysVarsByMessageType ? SysVarsByMessageType->GetValueDef(type, {}) : THxSysVarSet{};
    for (int v = 0; v < kSysVarCount; ++v)
        if (allowed.Contains(static_cast<THxSysVar>(v)))
            AddItem(m_textMenu, GetSysVarText(v), SysVarName(static_cast<THxSysVar>(v)));
    AddAxisSections(m_textMenu, modelFileReplaced, rootAxes, kernelColumns);
    AddAxisSections(m_addressMenu, modelFileReplaced, rootAxes, kernelColumns);
}

void TMessagePanel::InsertPlaceholder(QWidget* control, const QString& name)
{
    // Replaces the selection or inserts at the cursor. With "Bob" selected in "Hello Bob" (6 to 9)
    // and the name First, the text becomes "Hello [[First]]" and the cursor goes to 6 + 9 = 15,
    // behind the token.
    const QString token = QStringLiteral("[[") + name + QStringLiteral("]]");
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const QString text = edit->text();
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
        edit->setText(text.left(start) + token + text.mid(end));
        // setText puts the cursor at the end, so it is set back behind the token for the user to
        // type on.
        edit->setCursorPosition(start + token.size());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        // textCursor() returns a copy, so the cursor is handed back after the insertion;
        // insertText replaces a selection by itself.
        QTextCursor cursor = memo->textCursor();
        cursor.insertText(token);
        memo->setTextCursor(cursor);
    }
}

bool TMessagePanel::OpenMenu(QWidget* control, QMenu* menu, const QPoint& globalPos, bool textMenu)
{
    // False lets the event go on to the field, so a read-only field still opens its own menu.
    if (!menu || m_readOnly)
        return false;
    // popup() returns at once and the choice comes later, so the target has to be kept in a
    // member.
    m_menuControl = control;
    // The address menu is handled even when empty: the edit's own menu
    // stays closed.
    if (textMenu || !menu->isEmpty())
        menu->popup(globalPos);
    return true;
}

bool TMessagePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QWidget::eventFilter(watched, event);
    const QPoint pos = static_cast<QContextMenuEvent*>(event)->globalPos();
    // Tested before the general line edit case below, which would give the subject the address
    // menu.
    if (watched == editSubject)
        return OpenMenu(editSubject, m_textMenu, pos, true);
    // The event comes from the viewport, but the placeholder has to go into the editor, so
    // memoBody is passed on.
    if (watched == memoBody->viewport())
        return OpenMenu(memoBody, m_textMenu, pos, true);
    if (auto* edit = qobject_cast<QLineEdit*>(watched))
        return OpenMenu(edit, m_addressMenu, pos, false);
    return QWidget::eventFilter(watched, event);
}
