#pragma once
// The panel that edits one e-mail message template: the recipient rows (a
// mode combo and an address edit each), the reply-to address, the subject and
// the body, with right-click menus that insert a placeholder "[[NAME]]" at
// the caret. Every text is plain: the body is a plain-text editor, and names
// offered in the menus show as they are.

#include "hxclient/objects/HxMessage.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

class TMessagePanel : public QWidget {
public:
    explicit TMessagePanel(QWidget* owner);

    // The panel's measures at the screen's resolution; made once at start-up
    // (and again by tests that change the resolution). Unscaled until then.
    static void InitializeScale();
    static void FinalizeScale();

    // Nothing happens without a message.
    void LoadMessage(const THxMessage* message);
    // Writes the texts (trailing blanks removed), the recipient modes and the
    // custom address (kept only for To mode 3 of types 4 and 5).
    void SaveMessage(THxMessage* message) const;
    void SetMessageType(THxMessageType type);
    // To mode 0, CC mode 0, and BCC mode 1 for the answer receipts.
    void SetDefaultRecipients(THxMessageType type);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    // Rebuilds the two menus: the system variables `type` allows, then the
    // root axes and the kernel columns when given (not owned, read now).
    // A read-only panel has no menus.
    void BuildMenus(THxMessageType type, bool modelFileReplaced, const QStringList* rootAxes,
                    const QStringList* kernelColumns);
    // "[[name]]" in place of the selection of a line or plain-text edit, the
    // caret right after it; any other widget is left alone.
    static void InsertPlaceholder(QWidget* control, const QString& name);

    // The body as typed, with the line breaks of the body loaded last.
    QString BodyText() const;
    // The selected To mode, or -1.
    int ToMode() const;
    bool RecipientRowShown() const { return m_rowShown; }
    QMenu* TextMenu() const { return m_textMenu; }
    QMenu* AddressMenu() const { return m_addressMenu; }
    // The control whose menu opened last.
    QWidget* MenuControl() const { return m_menuControl; }
    // The least size the panel needs.
    static QSize DesignSize();

    QLabel* lblTo;
    QLabel* lblCC;
    QLabel* lblBCC;
    QLabel* lblReplyTo;
    QLabel* lblSubject;
    QLabel* lblMessage;
    QComboBox* cbTo;
    QComboBox* cbCC;
    QComboBox* cbBCC;
    QLineEdit* editTo;
    QLineEdit* editCC;
    QLineEdit* editBCC;
    QLineEdit* editReplyTo;
    QLineEdit* editSubject;
    QPlainTextEdit* memoBody;

    // The right clicks of the edits: the panel's menus, when it has them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WidenRecipientLists();
    void FillToModes(bool toEach);
    void ShowRecipientRow(bool show);
    void MoveAll(int dy);
    void UpdateCustomAddress();
    void UpdateEnabled();
    void FreeMenus();
    void AddAxisSections(QMenu* menu, bool modelFileReplaced, const QStringList* rootAxes,
                         const QStringList* kernelColumns);
    static void AddTitle(QMenu* menu, const QString& title);
    void AddItem(QMenu* menu, const QString& caption, const QString& name);
    bool OpenMenu(QWidget* control, QMenu* menu, const QPoint& globalPos, bool textMenu);

    THxMessageType m_type = mtAnswerARFirst;
    QString m_loadedBody;
    bool m_rowShown = true;
    // What the recipient lists gained over their design width to show their
    // longest entry; the address fields right of them move by as much.
    int m_comboExtra = 0;
    bool m_readOnly = false;
    QMenu* m_textMenu = nullptr;
    QMenu* m_addressMenu = nullptr;
    QWidget* m_menuControl = nullptr;
};
