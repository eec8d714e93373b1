#include "forms/campaigndialogs/NewObjectSave.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "hxclient/commands/HxCommand.h"

#include <QDialog>

namespace {

const TLanguageStrings kSavedThoughAnswerLost{
    u"Le serveur n'a pas répondu à temps, mais \"%s\" est bien enregistré : la liste le montre.",
    u"The server did not answer in time, but \"%s\" is saved: the list shows it."};

} // namespace

qint64 TNewObjectSave::Look()
{
    m_steps.Reload();
    for (const QString& name : m_lostNames) {
        const qint64 id = m_steps.Find(name);
        if (id >= 0) {
            m_storedName = name;
            return id;
        }
    }
    return -1;
}

void TNewObjectSave::Saved(const QString& name)
{
    m_steps.Show(m_storedId);
    InfoBox(LangTextFmt(kSavedThoughAnswerLost, name));
}

bool TNewObjectSave::SaveAsEdit()
{
    const QString name = m_steps.Name();
    const std::unique_ptr<THxCommand> edit = m_steps.Edit(m_storedId);
    if (!edit->Succeeded()) {
        // Shown again, the editor's next OK edits the stored object again.
        m_steps.ShowError(*edit);
        return false;
    }
    Saved(name);
    return true;
}

bool TNewObjectSave::Save()
{
    if (m_storedId < 0 && !m_lostNames.isEmpty())
        m_storedId = Look();
    if (m_storedId >= 0)
        return SaveAsEdit();
    const QString name = m_steps.Name();
    qint64 newId = -1;
    const std::unique_ptr<THxCommand> insert = m_steps.Insert(newId);
    if (insert->Succeeded()) {
        m_steps.Show(newId);
        return true;
    }
    if (insert->AnswerLost())
        m_lostNames << name;
    // What a lost try stored: this one (found at once), or an earlier one the
    // server finished meanwhile, whose name this try's refusal may be about.
    if (!m_lostNames.isEmpty() && (m_storedId = Look()) >= 0) {
        if (insert->AnswerLost() && m_storedName == name) {
            Saved(name);
            return true;
        }
        return SaveAsEdit();
    }
    m_steps.ShowError(*insert);
    return false;
}

void TNewObjectSave::GiveUp()
{
    if (m_lostNames.isEmpty())
        return;
    if (m_storedId < 0)
        m_storedId = Look();
    if (m_storedId >= 0)
        Saved(m_storedName);
}

int TNewObjectSave::Run(const std::function<int(const std::function<bool()>& save)>& edit)
{
    const int result = edit([this] { return Save(); });
    if (result != QDialog::Accepted)
        GiveUp();
    return result;
}
