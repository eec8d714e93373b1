#include "forms/campaigndialogs/NewObjectSave.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "hxclient/commands/HxCommand.h"

#include <QDialog>

namespace {

const TLanguageStrings kSavedThoughAnswerLost{
    u"Le serveur n'a pas répondu à temps, mais \"%s\" est bien enregistré : la liste le montre.",
    u"The server did not answer in time, but \"%s\" is saved: the list shows it."};
const TLanguageStrings kNotSavedAnswerLost{
    u"Le serveur n'a pas répondu à temps et \"%s\" n'est pas enregistré : la liste ne montre pas ce que vous avez "
    u"saisi. L'éditeur le garde ; validez à nouveau pour l'enregistrer.",
    u"The server did not answer in time and \"%s\" is not saved: the list does not show what you typed. The editor "
    u"keeps it; press OK again to save it."};

} // namespace

qint64 TNewObjectSave::Look()
{
    m_steps.Reload();
    for (const TLostTry& lost : m_lost) {
        const qint64 id = m_steps.Find(lost.Name);
        // Listed before, or holding something else: another's object of that name.
        if (id < 0 || m_listedBefore.contains(id) || !lost.Holds(id))
            continue;
        m_storedName = lost.Name;
        return id;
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
    if (m_storedId < 0 && !m_lost.empty())
        m_storedId = Look();
    if (m_storedId >= 0)
        return SaveAsEdit();
    const QString name = m_steps.Name();
    if (m_lost.empty())
        m_listedBefore = m_steps.Listed();
    std::function<bool(qint64)> holds = m_steps.Sent();
    qint64 newId = -1;
    const std::unique_ptr<THxCommand> insert = m_steps.Insert(newId);
    if (insert->Succeeded()) {
        m_steps.Show(newId);
        return true;
    }
    if (insert->AnswerLost())
        m_lost.push_back({name, std::move(holds)});
    // What a lost try stored: this one (found at once), or an earlier one the
    // server finished meanwhile, whose name this try's refusal may be about.
    if (!m_lost.empty() && (m_storedId = Look()) >= 0) {
        if (insert->AnswerLost() && m_storedName == name) {
            Saved(name);
            return true;
        }
        return SaveAsEdit();
    }
    if (insert->AnswerLost()) {
        // Whatever the server did, nothing of this try is listed: the truth
        // is that it is not saved, whatever the lost answer would have said.
        ErrorBox(LangTextFmt(kNotSavedAnswerLost, name));
        return false;
    }
    m_steps.ShowError(*insert);
    return false;
}

void TNewObjectSave::GiveUp()
{
    if (m_lost.empty())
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
