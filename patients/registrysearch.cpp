/*
 * Runs the registry search window's commands on plain values. Leita checks the boxes, then either
 * returns a Local search request or queries RegistryLookups: Get_family for a kennitala or family
 * number, Get_name_list for a name. It turns the reply into a Fill or NameList outcome. Fjolskylda
 * rewrites the boxes into a family-number-only search and reuses Leita. Refusals and service
 * failures go through refuse, which shows the message and names the box to focus. SaekjaSjukling
 * and lookupOf turn the boxes into a LastRegistryLookup, with the guardian's name taken from
 * registryMemory()'s last family reply.
 */
#include "patients/registrysearch.h"

#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"

namespace glimra {

namespace {
const QString kKtWrong = QStringLiteral("Kennitalan er röng!");
const QString kNoneWithKt = QStringLiteral("Enginn fannst með þessa kennitölu!");
const QString kNoneMatched = QStringLiteral("Enginn uppfyllti leitarforsendurnar!");

// Hyphenates only a value that is 10 characters after stripping. Anything else, such as a 6-digit
// birth date or an empty text, comes back stripped but without a hyphen.
QString hyphenated(const QString &kt)
{
    const QString s = Kt_strip(kt.trimmed());
    return s.size() == 10 ? Kt_hyphenate(s) : s;
}
} // namespace

// Number_word picks the singular or plural ending for n.
QString nameListCount(int n)
{
    return QStringLiteral("Alls ") + QString::number(n)
        + Number_word(n, QStringLiteral(" aðili"), QStringLiteral(" aðilar"));
}

// Gives an empty text when both parts are blank. Otherwise the post code is padded to at least 4
// characters before the place, which is the layout lookupOf splits with left(3) and mid(4).
QString RegistrySearch::postText(const QString &postcode, const QString &place)
{
    if (postcode.trimmed().isEmpty() && place.trimmed().isEmpty())
        return {};
    return Pad_right_min(postcode.trimmed(), 4) + place.trimmed();
}

RegistryWindowValues RegistrySearch::valuesOf(const Name_info_record &person)
{
    RegistryWindowValues v;
    v.kennitala = hyphenated(person.Natid);
    v.name = person.Name;
    v.address = person.Address;
    v.post = postText(person.Zipcode, person.Zipname);
    v.family = hyphenated(person.Familyid);
    return v;
}

RegistryWindowValues RegistrySearch::valuesOf(const LocalRegistryPerson &person, const QString &place)
{
    RegistryWindowValues v;
    v.kennitala = hyphenated(person.kennitala);
    v.name = person.name;
    v.address = person.address;
    v.post = postText(person.postcode, place);
    v.family = hyphenated(person.family);
    return v;
}

RegistrySearchOutcome RegistrySearch::refuse(const QString &message, const QString &focus)
{
    Show_error(message);
    RegistrySearchOutcome out;
    out.focus = focus;
    return out;
}

// Logs the service code together with the text, then shows only the text.
RegistrySearchOutcome RegistrySearch::failed(const Name_info_record &error, const QString &focus)
{
    if (logLevels().basic)
        Log_event(QStringLiteral("Villa"), QString::number(error.Errcode) + QStringLiteral(" - ") + error.Error);
    return refuse(error.Error, focus);
}

RegistrySearchOutcome RegistrySearch::Leita(const RegistryWindowValues &in, bool online)
{
    const QString kt = in.kennitala.trimmed();
    const QString name = in.name.trimmed();
    const QString family = in.family.trimmed();
    // At least one of the kennitala, name and family boxes must be filled.
    if (kt.isEmpty() && name.isEmpty() && family.isEmpty())
        return refuse(QStringLiteral("Vinsamlega tilgreindu leitarforsendur!"), QStringLiteral("Fkenn"));
    if (!kt.isEmpty()) {
        const QString stripped = Kt_strip(kt);
        // Offline, a 6-digit value is accepted as a ddmmyy birth date for the local copy. Online,
        // or at any other length, the kennitala must be valid.
        if (stripped.size() == 6 && !online) {
            if (!Date_ddmmyy_valid(stripped))
                return refuse(QStringLiteral("Fæðingardagur er ógildur!"), QStringLiteral("Fkenn"));
        } else if (!Kt_valid(kt)) {
            return refuse(kKtWrong, QStringLiteral("Fkenn"));
        }
    } else if (name.isEmpty() && !Kt_valid(family)) {
        return refuse(kKtWrong, QStringLiteral("Ffjsk"));
    }

    RegistrySearchOutcome out;
    // The local search uses one box only, taken in this order: kennitala, then name, then family
    // number.
    if (!online) {
        out.kind = RegistrySearchOutcome::Local;
        if (!kt.isEmpty()) {
            out.field = LocalRegistryField::Kennitala;
            out.text = Kt_strip(kt);
        } else if (!name.isEmpty()) {
            out.field = LocalRegistryField::Name;
            out.text = name;
        } else {
            out.field = LocalRegistryField::Family;
            out.text = Kt_strip(family);
        }
        return out;
    }

    QList<Name_info_record> persons;
    if (!kt.isEmpty()) {
        QString joined;
        int count = 0;
        // A kennitala is found through its family. position is the person's 1-based index, so
        // persons[position - 1] is that person. 0 means the family came back without them, and a
        // negative value means failure with the error in persons[0]. value(0) gives an empty
        // record if the list is empty.
        const int position = m_lookups.Get_family(kt, &joined, &count, &persons);
        if (position < 0)
            return failed(persons.value(0), QStringLiteral("Fkenn"));
        if (position == 0)
            return refuse(kNoneWithKt, QStringLiteral("Fkenn"));
        out.kind = RegistrySearchOutcome::Fill;
        out.values = valuesOf(persons[position - 1]);
        return out;
    }
    if (!name.isEmpty()) {
        // The name list is searched by name alone, with an empty kennitala.
        const int n = m_lookups.Get_name_list(name, QString(), &persons);
        if (n < 0)
            return failed(persons.value(0), QStringLiteral("Fnafn"));
        if (n == 0)
            return refuse(kNoneMatched, QStringLiteral("Fnafn"));
        out.kind = RegistrySearchOutcome::NameList;
        out.caption = QStringLiteral("Niðurstaða leitar: ") + name;
        out.persons = persons;
        return out;
    }
    QString joined;
    int count = 0;
    // A family search fails on a negative result or an empty list. Only a non-empty list opens the
    // name list.
    if (m_lookups.Get_family(family, &joined, &count, &persons) < 0)
        return failed(persons.value(0), QStringLiteral("Ffjsk"));
    if (persons.isEmpty())
        return refuse(kNoneWithKt, QStringLiteral("Ffjsk"));
    out.kind = RegistrySearchOutcome::NameList;
    out.caption = QStringLiteral("Fjölskyldunúmer: ") + Kt_hyphenate(Kt_strip(family));
    out.persons = persons;
    return out;
}

// Falls back to the kennitala box when the family box is blank, then clears every box except the
// family number. Leita checks the kennitala box first, so clearing it makes Leita take the family
// branch. For example, a kennitala with an empty family box becomes a family-number search for
// that kennitala.
RegistrySearchOutcome RegistrySearch::Fjolskylda(RegistryWindowValues *in, bool online)
{
    QString family = in->family.trimmed();
    if (family.isEmpty())
        family = in->kennitala.trimmed();
    if (family.isEmpty())
        return refuse(QStringLiteral("Skráðu fyrst inn kennitölu eða fjölskyldunúmer!"), QStringLiteral("Fkenn"));
    *in = RegistryWindowValues {};
    in->family = family;
    return Leita(*in, online);
}

// Reverses postText: left(3) is the post code and mid(4) the place.
LastRegistryLookup RegistrySearch::lookupOf(const RegistryWindowValues &in)
{
    LastRegistryLookup last;
    last.kennitala = hyphenated(in.kennitala);
    last.name = in.name.trimmed();
    last.address = in.address.trimmed();
    last.postcode = in.post.left(3).trimmed();
    last.place = in.post.mid(4).trimmed();
    last.guardianId = hyphenated(in.family);
    const QString family = Kt_strip(in.family);
    // The guardian is the last member of the stored family reply whose stripped kennitala equals
    // the family number. No match, or no stored reply, leaves the guardian empty.
    if (!family.isEmpty())
        for (const Name_info_record &member : registryMemory().lastFamily)
            if (Kt_strip(member.Natid) == family)
                last.guardian = member.Name;
    return last;
}

// An empty or invalid kennitala is shown as an error and gives no value. focus is written only
// when the caller passes one.
std::optional<LastRegistryLookup> RegistrySearch::SaekjaSjukling(const RegistryWindowValues &in, QString *focus)
{
    const QString kt = in.kennitala.trimmed();
    QString message;
    if (kt.isEmpty())
        message = QStringLiteral("Kennitölu vantar!");
    else if (!Kt_valid(kt))
        message = kKtWrong;
    if (!message.isEmpty()) {
        Show_error(message);
        if (focus)
            *focus = QStringLiteral("Fkenn");
        return std::nullopt;
    }
    return lookupOf(in);
}

} // namespace glimra
