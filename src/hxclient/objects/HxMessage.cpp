/*
 * Holds the mail messages of a campaign: their texts, recipient modes and type, and the system
 * variables written in their bodies as tokens in double brackets. InitSysVarTables builds two
 * shared tables, the variable names and the variables offered for each message type, which stay
 * allocated until FreeSysVarTables. Messages are read into a copy that replaces the original only
 * when all reads have succeeded, and lists are filled aside in the same way. The checks on the
 * publication address look for its token in the body and prepare a translated text for the user.
 */
#include "hxclient/objects/HxMessage.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <algorithm>
#include <vector>

namespace {

// Indexed by message type in GetMessageTypeText, so the order of the lines must follow the numbers
// of the types.
const TLanguageStrings kMessageTypeLabels[kMessageTypeCount] = {
    {u"Lancement", u"Submission"},
    {u"Première réponse", u"First answer"},
    {u"Réponses suivantes", u"Next answers"},
    {u"Refus réponse, campagne fermée", u"Answer refused, campaign closed"},
    {u"Fin de campagne", u"End campaign"},
    {u"Relance", u"Followup"},
    {u"Restitution", u"Reporting"},
    {u"Refus réponse, questionnaire fermé", u"Answer refused, questionnaire closed"},
};

// Indexed by THxSysVar, so the order must match that enumeration. The names also make up the
// tokens searched for in message bodies: changing one means that existing bodies using it are no
// longer recognised.
const char* const kSysVarNames[kSysVarCount] = {
    "MODEL_NAME",  "MODEL_FILE",    "DATE_LAUNCH",   "DATE_ANSWER",   "DATE_RECEPTION", "DATE_REFUSED",
    "DATE_ARRETE", "ANSWER_STATUS", "PUBLISH_URL",   "VALID_COMMENT", "VALID_VALIDATOR", "VALID_TIME",
};

const TLanguageStrings kNoPublishUrl = {u"Le corps du message ne contient pas %s",
                                        u"The message body does not contain %s"};
const TLanguageStrings kPublishUrlNotApart = {
    u"La variable système %s doit être délimitée par un espace ou une nouvelle ligne.",
    u"System variable %s must be delimited by a space or new line character."};

THxSysVarSet SetOf(std::initializer_list<THxSysVar> variables)
{
    THxSysVarSet set;
    for (THxSysVar v : variables)
        set.Include(v);
    return set;
}

// MODEL_NAME, for example, gives [[MODEL_NAME]], 14 characters long.
QString Token(THxSysVar variable)
{
    return QStringLiteral("[[") + SysVarName(variable) + QStringLiteral("]]");
}

bool IsBlankOrBreak(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// Punctuation that can end or divide a sentence is accepted after a token but not before it, where
// IsBlankOrBreak alone applies.
bool MayFollowToken(QChar c)
{
    return IsBlankOrBreak(c) || c == u'!' || c == u',' || c == u'.' || c == u';' || c == u'?';
}

// Any integer is kept: a mode this program does not know shows as its number.
std::int32_t ReadRecipientMode(const THxXmlNode& autoNode, QStringView item)
{
    return ReadRequiredInt(autoNode.Attribute(item), autoNode.Name(), item);
}

void ReadAuto(const THxXmlNode& node, THxMessage& message)
{
    const THxXmlNode autoNode = node.FindChild(u"Auto");
    // Without an Auto child the three modes keep the values the message already had. Once the
    // child is there, To, CC and BCC are all required.
    if (autoNode.IsNull())
        return;
    message.AutoTo = ReadRecipientMode(autoNode, u"To");
    message.AutoCC = ReadRecipientMode(autoNode, u"CC");
    message.AutoBCC = ReadRecipientMode(autoNode, u"BCC");
}

// The part common to both message formats. ToOverride is left out because only
// THxMessage::LoadFromXml reads it.
void ReadTexts(const THxXmlNode& node, THxMessage& message)
{
    message.Subject = ChildText(node, u"Subject");
    message.BodyText = ChildText(node, u"BodyText");
    message.CC = ChildText(node, u"CC");
    message.BCC = ChildText(node, u"BCC");
    message.ReplyTo = ChildText(node, u"ReplyTo");
}

// Every child element of `node` read as one item, appended to `list`.
template <typename Item, typename List>
void ReadEveryChild(const THxXmlNode& node, List& list)
{
    for (const THxXmlNode& child : node.ChildElements()) {
        auto item = std::make_unique<Item>();
        item->LoadFromXml(child);
        list.Add(std::move(item));
    }
}

} // namespace

// Null until InitSysVarTables has run and again after FreeSysVarTables. These two functions own
// the table; other code must not delete it or keep the pointer across a call to either.
const TCustomDictionary<THxSysVar, QString>* SysVarNames = nullptr;
// Same lifetime and ownership as SysVarNames.
const TCustomDictionary<THxMessageType, THxSysVarSet>* SysVarsByMessageType = nullptr;

void InitSysVarTables()
{
    // Makes a repeated call possible without a leak; the tables of the previous call are
    // destroyed, so pointers to them become invalid.
    FreeSysVarTables();
    auto names = std::make_unique<TCustomDictionary<THxSysVar, QString>>();
    for (int v = 0; v < kSysVarCount; ++v)
        names->Add(static_cast<THxSysVar>(v), QString::fromLatin1(kSysVarNames[v]));

    // Shared by the four types that respond to an answer, whether it is accepted or refused.
    const THxSysVarSet answer = SetOf({svModelName, svModelFile, svDateLaunch, svDateAnswer, svDateReception,
                                       svDateRefus, svDateArrete});
    // Compared with the answer set, the refusal date is gone and the answer status and the three
    // validation variables are added.
    const THxSysVarSet campaignEnd =
        SetOf({svModelName, svModelFile, svDateLaunch, svDateAnswer, svDateReception, svDateArrete, svAnswerStatus,
               svValidationComment, svValidationValidator, svValidationTime});
    auto byType = std::make_unique<TCustomDictionary<THxMessageType, THxSysVarSet>>();
    // The only type offered the publication address.
    byType->Add(mtQstSend, SetOf({svModelName, svModelFile, svDateLaunch, svDateArrete, svUrlPublication}));
    byType->Add(mtAnswerARFirst, answer);
    byType->Add(mtAnswerARNext, answer);
    byType->Add(mtAnswerRefusedCampClosed, answer);
    byType->Add(mtAnswerRefusedQstClosed, answer);
    byType->Add(mtEndCampaign, campaignEnd);
    byType->Add(mtFollowUp, campaignEnd);
    byType->Add(mtXLSSend, SetOf({svModelName, svModelFile, svDateLaunch}));

    // Released to the globals only when both tables are complete; if filling them raises, the
    // unique pointers free them and the globals stay null.
    SysVarNames = names.release();
    SysVarsByMessageType = byType.release();
}

void FreeSysVarTables()
{
    delete SysVarNames;
    SysVarNames = nullptr;
    delete SysVarsByMessageType;
    SysVarsByMessageType = nullptr;
}

QString SysVarName(THxSysVar variable)
{
    // Reads the constant array and not the SysVarNames table, so it works before InitSysVarTables
    // too. A value from kSysVarCount upwards gives an empty text.
    return variable < kSysVarCount ? QString::fromLatin1(kSysVarNames[variable]) : QString();
}

QString GetMessageTypeText(int type)
{
    // The parameter is an int because loading keeps any number as a type; one outside the labels,
    // such as -1, is shown as "-1".
    if (type < 0 || type >= kMessageTypeCount)
        return QString::number(type);
    return LangText(kMessageTypeLabels[type]);
}

// --- THxMessage ---------------------------------------------------------------

void THxMessage::Assign(const THxMessage& source)
{
    if (&source == this)
        return;
    // Clone and THxMessage::LoadFromXml rely on this list of fields: a new field has to be added
    // here and in SameAs, or it is dropped on load and ignored in comparisons.
    Id = source.Id;
    Name = source.Name;
    Type = source.Type;
    Subject = source.Subject;
    BodyText = source.BodyText;
    CC = source.CC;
    BCC = source.BCC;
    ReplyTo = source.ReplyTo;
    AutoTo = source.AutoTo;
    AutoCC = source.AutoCC;
    AutoBCC = source.AutoBCC;
    ToOverride = source.ToOverride;
}

std::unique_ptr<THxMessage> THxMessage::Clone() const
{
    auto message = std::make_unique<THxMessage>(Id);
    message->Assign(*this);
    return message;
}

bool THxMessage::SameAs(const THxMessage& other) const
{
    return Id == other.Id && Type == other.Type && Name == other.Name && Subject == other.Subject &&
           BodyText == other.BodyText && CC == other.CC && BCC == other.BCC && ReplyTo == other.ReplyTo &&
           AutoTo == other.AutoTo && AutoCC == other.AutoCC && AutoBCC == other.AutoBCC &&
           ToOverride == other.ToOverride;
}

bool THxMessage::TypeHasRecipientChoice(THxMessageType type)
{
    // Written as exclusions, so any type other than these two has the choice of recipients.
    return type != mtQstSend && type != mtXLSSend;
}

bool THxMessage::ContainsSysVar(THxSysVar variable) const
{
    // Searched without case in the body itself, so that positions stay those
    // of the body even where upper-casing would change a text's length.
    return BodyText.contains(Token(variable), Qt::CaseInsensitive);
}

bool THxMessage::IsSysVarDelimited(THxSysVar variable) const
{
    const QString token = Token(variable);
    // Only the first occurrence is examined. In "See [[MODEL_NAME]]." it starts at 4, after a
    // space, and ends at 18, where the full stop is accepted, so the result is true;
    // "See:[[MODEL_NAME]]" gives false because of the colon before it.
    const qsizetype pos = BodyText.indexOf(token, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return false;
    if (pos > 0 && !IsBlankOrBreak(BodyText[pos - 1]))
        return false;
    const qsizetype end = pos + token.size();
    // A token that closes the body needs nothing after it.
    if (end >= BodyText.size())
        return true;
    return MayFollowToken(BodyText[end]);
}

bool THxMessage::HasPublishUrl(QString& message) const
{
    // The text is set whether or not the token is found, so callers should use it only when the
    // result is false.
    message = LangTextFmt(kNoPublishUrl, SysVarName(svUrlPublication));
    return ContainsSysVar(svUrlPublication);
}

bool THxMessage::CheckPublishUrlSeparated(QString& message) const
{
    // A body without the token passes, since its absence is reported by HasPublishUrl. Here the
    // message is set only on failure.
    if (!ContainsSysVar(svUrlPublication) || IsSysVarDelimited(svUrlPublication))
        return true;
    message = LangTextFmt(kPublishUrlNotApart, SysVarName(svUrlPublication));
    return false;
}

void THxMessage::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    // Starts from a copy of this message, so that recipient modes absent from the XML keep their
    // present values; the original changes only in the final Assign.
    THxMessage read(*this);
    read.Id = ReadOptionalInt64(node.Attribute(u"Id"), element, u"Id", 0);
    read.Name = VariantText(node.Attribute(u"Name"));
    // Required, unlike the identifier, which falls back to 0; the number is not checked against
    // the known types.
    read.Type = ReadRequiredInt(node.Attribute(u"Type"), element, u"Type");
    ReadTexts(node, read);
    read.ToOverride = ChildText(node, u"ToOverride");
    ReadAuto(node, read);
    Assign(read);
}

void THxMessage::SaveToXml(const THxXmlNode& node, bool full) const
{
    node.SetAttribute(u"Id", QString::number(Id));
    node.SetAttribute(u"Type", QString::number(Type));
    node.SetAttribute(u"Name", Name);
    // The short form stops at identifier, type and name; the attributes are the same in both
    // forms.
    if (!full)
        return;
    node.AddChildText(u"Subject", Subject);
    node.AddChildText(u"BodyText", BodyText);
    node.AddChildText(u"CC", CC);
    node.AddChildText(u"BCC", BCC);
    node.AddChildText(u"ReplyTo", ReplyTo);
    node.AddChildText(u"ToOverride", ToOverride);
    const THxXmlNode autoNode = node.AddChild(u"Auto");
    autoNode.SetAttribute(u"To", QString::number(AutoTo));
    autoNode.SetAttribute(u"CC", QString::number(AutoCC));
    autoNode.SetAttribute(u"BCC", QString::number(AutoBCC));
}

void THxMessage::AddToXml(const THxXmlNode& parent) const
{
    SaveToXml(parent.AddChild(u"Message"), true);
}

// --- THxMessageList -----------------------------------------------------------

std::unique_ptr<THxMessageList> THxMessageList::Clone() const
{
    auto list = std::make_unique<THxMessageList>();
    list->Assign(*this);
    return list;
}

void THxMessageList::Assign(const THxMessageList& source)
{
    // Clearing the list first would destroy the messages to copy if the source were this very
    // list.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add(source.GetItem(i)->Clone());
}

int THxMessageList::CountOfType(THxMessageType type) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->Type == type ? 1 : 0;
    return n;
}

bool THxMessageList::SameAs(const THxMessageList& other) const
{
    if (Count() != other.Count())
        return false;
    // Sorts clones, so that both lists keep their order, unlike THxModelFilterList::SameAs.
    const auto sorted = [](const THxMessageList& list) {
        std::vector<std::unique_ptr<THxMessage>> v;
        for (int i = 0; i < list.Count(); ++i)
            v.push_back(list.GetItem(i)->Clone());
        std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
            // The name separates messages that share an identifier, such as several with 0: (0,
            // "b"), (0, "a") and (0, "a"), (0, "b") compare as equal lists. Messages alike in both
            // keep their list order, so their order then matters.
            if (a->Id != b->Id)
                return a->Id < b->Id;
            return QString::compare(a->Name, b->Name, Qt::CaseSensitive) < 0;
        });
        return v;
    };
    const auto mine = sorted(*this);
    const auto theirs = sorted(other);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i]->SameAs(*theirs[i]))
            return false;
    }
    return true;
}

void THxMessageList::SaveToXml(const THxXmlNode& parent) const
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->AddToXml(parent);
}

void THxMessageList::LoadFromXml(const THxXmlNode& node)
{
    THxMessageList read;
    ReadEveryChild<THxMessage>(node, read);
    // Reached only when every child has been read; the former messages go into the local list and
    // are destroyed with it.
    Swap(read);
}

void THxMessageList::Swap(THxMessageList& other)
{
    // A third list holds this one's messages while the other's move in; the messages themselves
    // are moved, not cloned.
    THxMessageList held;
    MoveListItems(*this, held);
    MoveListItems(other, *this);
    MoveListItems(held, other);
}

// --- THxMessageWithModel ------------------------------------------------------

void THxMessageWithModel::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    // Also a working copy, but here the values come from child elements instead of attributes.
    // ToOverride is not read and keeps its value. The copy is taken over by plain assignment
    // because Assign knows nothing of the model fields.
    THxMessageWithModel read(*this);
    read.Id = ReadOptionalInt64(node.ChildValue(u"Id"), element, u"Id", 0);
    read.Name = ChildText(node, u"Name");
    // An unreadable type counts as none given; one outside the table is refused.
    read.Type = ChildInt(node, u"Type", 0);
    ReadTexts(node, read);
    read.ModelId = ReadOptionalInt64(node.ChildValue(u"ModelId"), element, u"ModelId", 0);
    read.ModelName = ChildText(node, u"ModelName");
    read.ModelType = ChildInt(node, u"ModelType", 0);
    read.Project = ChildText(node, u"Project");
    ReadAuto(node, read);
    *this = read;
}

void THxMessageWithModelList::LoadFromXml(const THxXmlNode& node)
{
    THxMessageWithModelList read;
    ReadEveryChild<THxMessageWithModel>(node, read);
    // The old items are removed only after the whole reply has been read, so a failure leaves the
    // list intact.
    Clear();
    MoveListItems(read, *this);
}
