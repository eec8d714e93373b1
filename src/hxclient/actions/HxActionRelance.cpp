/*
 * Handles the prepare reply and the execute parameters of a follow-up run. The reply supplies the
 * selection entries; the run document then names its targets by automatic criteria, by ids or by
 * the ticked entries, and adds the flags and the message.
 */
#include "hxclient/actions/HxActionRelance.h"

#include "hxclient/xml/HxXmlUtils.h"

// The names are XML element names, and the table order is the order in which WriteActionFlags
// writes them.
const THxActionFlag<THxActionRelanceConfig> THxActionRelanceConfig::kFlags[3] = {
    {u"AttachQst", &THxActionRelanceConfig::AttachQst},
    {u"AttachHisto", &THxActionRelanceConfig::AttachHisto},
    {u"AttachPDF", &THxActionRelanceConfig::AttachPDF},
};

THxActionRelance::THxActionRelance(std::int64_t id)
    : THxMailingAction(id), Selection(std::make_unique<TSelectionAxesValuesList>())
{
}

THxActionRelance::~THxActionRelance() = default;

void THxActionRelance::LoadPrepareDocument(const THxXmlNode& root)
{
    auto selection = std::make_unique<TSelectionAxesValuesList>();
    if (const THxXmlNode list = root.FindChild(u"List")) {
        selection->LoadFromXml(list, true);
        selection->Sort();
    }
    // The old selection stands until the callback runs. It captures the local by reference and
    // moves from it, so it must run before this method returns, and once: a second call would
    // store a null pointer. Without "List" the new selection is empty.
    LoadPrepareParts(root, [&] { Selection = std::move(selection); });
}

void THxActionRelance::AddExecuteParams(THxParameters& params)
{
    const TRunDocument run = BeginRunDocument(params);
    const THxXmlNode& root = run.Root;
    root.AddChildText(u"AutoSelect", FlagText(AutoSelect));
    // One way of targeting is sent, in this precedence. With AutoSelect off, QIds {7, 9} and AIds
    // {3}, "IdList" holds QId 7, QId 9 and AId 3, and the ticked entries are ignored.
    if (AutoSelect) {
        root.AddChildText(u"AutoSelectNoAnswers", FlagText(AutoSelectNoAnswers));
        root.AddChildText(u"AutoSelectPending", FlagText(AutoSelectPending));
        root.AddChildText(u"AutoSelectInvalidated", FlagText(AutoSelectInvalidated));
    } else if (!QIds.empty() || !AIds.empty()) {
        const THxXmlNode ids = root.AddChild(u"IdList");
        for (std::int64_t id : QIds)
            ids.AddChildText(u"QId", QString::number(id));
        for (std::int64_t id : AIds)
            ids.AddChildText(u"AId", QString::number(id));
    } else {
        // With nothing ticked, "List" is still sent, empty.
        const THxXmlNode list = root.AddChild(u"List");
        for (int i = 0; i < Selection->Count(); ++i) {
            const TSelectionAxesValues* entry = Selection->GetItem(i);
            if (entry->Selected)
                entry->SaveToXml(list, QString());
        }
    }
    WriteFlags(root);
    run.Message.AddToXml(root);
    AddDocument(params, *run.Document);
}
