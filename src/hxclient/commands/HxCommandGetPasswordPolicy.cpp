/*
 * Runs the password policy command and decodes its reply. Fetch executes on a cloned session,
 * shows a failed command to the user, and otherwise leaves the decoding to GetPolicy.
 */
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"

#include "hxclient/commands/HxReplyDecoders.h"

std::unique_ptr<THxPasswordPolicy> THxCommandGetPasswordPolicy::GetPolicy(QString* error) const
{
    if (!Succeeded())
        return nullptr;
    QString payload = GetResponseText();
    if (payload.isEmpty())
        return nullptr;
    const qsizetype tab = payload.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        payload.remove(0, tab + 1);
    try {
        const THxXmlDocumentPtr doc = ParseReplyDocument(payload);
        auto policy = std::make_unique<THxPasswordPolicy>();
        policy->LoadFromXml(doc->DocumentElement());
        return policy;
    } catch (const Exception& e) {
        // Only a decoding failure writes to `error`; the early returns above leave it as it was.
        if (error)
            *error = e.Message();
        return nullptr;
    }
}

std::unique_ptr<THxPasswordPolicy> THxCommandGetPasswordPolicy::Fetch(const THxSession* session)
{
    // A null session gives a null clone: Execute then returns without a response, and the failure
    // branch shows the error box.
    const std::unique_ptr<THxSession> clone = session ? session->Clone() : nullptr;
    THxCommandGetPasswordPolicy command;
    command.Execute(clone.get(), true);
    if (!command.Succeeded()) {
        command.ShowError();
        return nullptr;
    }
    return command.GetPolicy();
}
