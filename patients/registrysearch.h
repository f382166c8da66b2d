#pragma once
// The registry search window's commands without the window: "   &Leita" on the service or on the
// local copy, "Fjölskylda", "&Sækja sjúkling" and the name list's "&Velja". Refusals and the
// services' errors are shown through the prompt seam; the window applies what comes back.
#include "foundation/result.h"
#include "patients/localregistry.h"
#include "patients/registrylookup.h"

#include <QList>
#include <QString>

namespace glimra {

// The window's boxes.
struct RegistryWindowValues {
    QString kennitala; // Fkenn
    QString name; // Fnafn
    QString address; // "Heimili" (read-only)
    QString post; // "Póstnúmer" (read-only): the post code padded to 4 characters, then the place
    QString family; // Ffjsk
};

struct RegistrySearchOutcome {
    enum Kind {
        Refused, // a message was shown; focus names the box
        Fill, // the window takes `values`
        NameList, // the name list opens with `caption` and `persons`
        Local, // the local copy is searched by `field` and `text` (search-window mode)
    };
    Kind kind = Refused;
    QString focus; // "Fkenn", "Fnafn", "Ffjsk"
    RegistryWindowValues values;
    QString caption;
    QList<Name_info_record> persons;
    LocalRegistryField field = LocalRegistryField::Kennitala;
    QString text;
};

class RegistrySearch {
public:
    explicit RegistrySearch(RegistryLookups &lookups) : m_lookups(lookups) {}

    // "   &Leita": online on the service ("Á netinu"), else on the local copy ("Á diski").
    RegistrySearchOutcome Leita(const RegistryWindowValues &in, bool online);
    // "Fjölskylda": the family number, or the kennitala when it is empty, as the family number
    // alone (*in changes so), then the search.
    RegistrySearchOutcome Fjolskylda(RegistryWindowValues *in, bool online);

    // "&Sækja sjúkling": the window's values as the last look-up (the guardian's name from the
    // last family reply); a refusal is shown and gives the box to focus in *focus.
    static std::optional<LastRegistryLookup> SaekjaSjukling(const RegistryWindowValues &in, QString *focus = nullptr);
    // The last look-up of the values (without checks).
    static LastRegistryLookup lookupOf(const RegistryWindowValues &in);

    // A person as the window shows it.
    static RegistryWindowValues valuesOf(const Name_info_record &person);
    static RegistryWindowValues valuesOf(const LocalRegistryPerson &person, const QString &place);
    // The post box: the post code padded to 4 characters, then the place.
    static QString postText(const QString &postcode, const QString &place);

private:
    RegistrySearchOutcome refuse(const QString &message, const QString &focus);
    RegistrySearchOutcome failed(const Name_info_record &error, const QString &focus);
    RegistryLookups &m_lookups;
};

// The name list's status line: "Alls " + n + " aðili" / " aðilar".
QString nameListCount(int n);

} // namespace glimra
