/*
 * Writes and reads the configuration of a campaign launch, adding its own elements after those of
 * the kernel base class. The free functions for the questionnaire name, the publication flags and
 * the three questionnaire children are shared with other actions. Reading converts old
 * questionnaire names and replaces out-of-range flags, so a configuration that is read and written
 * back can differ from its source.
 */
#include "hxclient/actions/HxActionLctCamp.h"

#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <limits>

namespace {

// Takes the text of every child whatever its element name, although AddTexts writes them all as
// "Axis".
QStringList ChildTexts(const THxXmlNode& list)
{
    QStringList texts;
    for (const THxXmlNode& child : list.ChildElements())
        texts.append(NodeText(child));
    return texts;
}

void AddTexts(const THxXmlNode& list, const QStringList& texts)
{
    for (const QString& text : texts)
        list.AddChildText(u"Axis", text);
}

// `lower` must be a lowercase ASCII letter; the subtraction gives its capital, so 'q' (113)
// becomes 'Q' (81). Non-ASCII letters never match.
bool IsAsciiLetter(QChar c, char lower)
{
    return c == QLatin1Char(lower) || c == QLatin1Char(static_cast<char>(lower - 'a' + 'A'));
}

// The first ".qst" ignoring case; -1 when there is none.
qsizetype IndexOfQst(const QString& name)
{
    // The bound keeps name[i + 3] inside the string; a name shorter than four characters skips the
    // loop and gives -1.
    for (qsizetype i = 0; i + 4 <= name.size(); ++i) {
        if (name[i] == QLatin1Char('.') && IsAsciiLetter(name[i + 1], 'q') && IsAsciiLetter(name[i + 2], 's') &&
            IsAsciiLetter(name[i + 3], 't'))
            return i;
    }
    return -1;
}

} // namespace

QString LaunchQstFileName(const QString& storedName)
{
    const qsizetype at = IndexOfQst(storedName);
    // The first ".qst" must also be the end of the name. "a.QST" has it at 1, and 1 + 4 is its
    // size 5, so it becomes "a.qstx". "a.qstx" has size 6 and stays as it is, which makes a second
    // conversion harmless; "a.qst.qst" also stays, since its first match is not at the end.
    if (at < 0 || at + 4 != storedName.size())
        return storedName;
    return storedName.left(storedName.size() - 4) + QStringLiteral(".qstx");
}

std::uint32_t ReadPublicationFlags(const THxXmlNode& element)
{
    // Read as 64 bits so that the range can be tested before narrowing: 4294967295 is accepted,
    // while -1 and 4294967296 give 0 instead of wrapping to other bits.
    const std::int64_t value = ChildInt64(element, u"PublicationFlags", 0);
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return static_cast<std::uint32_t>(value);
}

void WriteQuestionnaireChildren(const THxXmlNode& element, const QString& taggedQstName,
                                std::uint32_t publicationFlags, bool persoErrorAsErrors)
{
    element.AddChildText(u"TaggedQstName", taggedQstName);
    element.AddChildText(u"PublicationFlags", QString::number(publicationFlags));
    element.AddChildText(u"PersoErrorAsErrors", FlagText(persoErrorAsErrors));
}

void THxActionLctCamp::WriteXml(const THxXmlNode& element) const
{
    THxActionWithKernel::WriteXml(element);
    const THxActionLctCampConfig& config = LctConfig();
    WriteQuestionnaireChildren(element, config.TaggedQstName, config.PublicationFlags, config.PersoErrorAsErrors);
    element.AddChildText(u"AuthentMode", QString::number(config.AuthentMode));
    // The parent element is written even when the list is empty.
    AddTexts(element.AddChild(u"AddValidationAxes"), config.AddValidationAxes);
    AddTexts(element.AddChild(u"AddVisualizationAxes"), config.AddVisualizationAxes);
    config.WriteCompartmentsAndSource(element);
}

void THxActionLctCamp::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                     QStringList& warnings) const
{
    THxActionWithKernel::ReadConfigXml(element, config, warnings);
    auto& launch = ConfigAs<THxActionLctCampConfig>(&config);
    launch.TaggedQstName = LaunchQstFileName(ChildText(element, u"TaggedQstName"));
    launch.PublicationFlags = ReadPublicationFlags(element);
    // An absent element reads as false, although a new configuration starts with true.
    launch.PersoErrorAsErrors = ChildBool(element, u"PersoErrorAsErrors", false);
    // Kept as a byte whatever it is: a mode this program does not know goes
    // back to the server as it came unless the user picks another.
    launch.AuthentMode = static_cast<std::uint8_t>(ChildInt(element, u"AuthentMode", hxamNone));
    launch.AddValidationAxes = ChildTexts(element.FindChild(u"AddValidationAxes"));
    launch.AddVisualizationAxes = ChildTexts(element.FindChild(u"AddVisualizationAxes"));
    launch.ReadCompartmentsAndSource(element, launch.Metadata.get(), false, warnings);
}
