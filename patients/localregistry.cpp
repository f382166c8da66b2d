#include "patients/localregistry.h"

#include "datastore/fields.h"
#include "foundation/kennitala.h"
#include "patients/unitofwork.h"

namespace glimra {

namespace {
namespace tj = db::tjodskra;

struct Found {
    bool ok = false;
    QString error;
    int count = 0;
    QList<LocalRegistryPerson> rows;
};

Found find(TDataForm &data, LocalRegistryField field, const QString &typed, int maxRows)
{
    Found f;
    auto t = patientsTable(data, tj::table.toString());
    if (!t) {
        f.error = QStringLiteral("Staðbundna þjóðskráin (tjodskra.db) er ekki opin.");
        return f;
    }
    QString text = typed.trimmed();
    if (field != LocalRegistryField::Name)
        text = Kt_strip(text);
    const QString index = field == LocalRegistryField::Name ? tj::ix::nafnix.toString()
        : field == LocalRegistryField::Family               ? tj::ix::fnrix.toString()
                                                            : QString();
    if (!t->setIndexName(index, &f.error))
        return f;
    if (!t->open(&f.error))
        return f;
    if (field == LocalRegistryField::Kennitala && text.size() == 10)
        t->setRange({ text }, { text });
    else if (!text.isEmpty()) {
        const PrefixRange r = prefixRange(text);
        t->setRange({ r.start }, { r.end });
    }
    f.count = t->recordCount(&f.error);
    if (f.count < 0) {
        f.count = 0;
        return f;
    }
    for (bool more = f.count > 0 && t->first(); more; more = f.rows.size() < maxRows && t->next())
        f.rows.append({ t->text(tj::Kennitala.toString()), t->text(tj::Fnr.toString()), t->text(tj::Nafn.toString()),
            t->text(tj::Pnr.toString()), t->text(tj::Heimili.toString()) });
    if (t->failed()) {
        f.error = t->lastError();
        f.rows.clear();
        return f;
    }
    t->close();
    f.ok = true;
    return f;
}
} // namespace

LocalRegistryResult searchLocalRegistry(
    TDataForm &data, LocalRegistryField field, const QString &text, LocalRegistryMode mode, int maxRows)
{
    LocalRegistryResult r;
    Found f = find(data, field, text, maxRows);
    if (f.ok && mode == LocalRegistryMode::Guardian && f.count == 1 && !f.rows.first().family.isEmpty()) {
        // The child found: show its family, where the guardian is chosen.
        f = find(data, LocalRegistryField::Family, f.rows.first().family, maxRows);
        r.showsFamily = true;
    }
    r.ok = f.ok;
    r.error = f.error;
    r.count = f.count;
    r.rows = f.rows;
    return r;
}

PatientRecord thjodskrauppl(PatientRecord page, const LocalRegistryPerson &person,
    const std::function<QString(const QString &postcode)> &lookupsveit)
{
    page.kennitala = Kt_hyphenate(person.kennitala);
    page.name = person.name;
    page.address = person.address;
    page.postcode = person.postcode;
    page.place = lookupsveit ? lookupsveit(person.postcode) : QString();
    return page;
}

PatientRecord thjodskraguarduppl(PatientRecord page, const LocalRegistryPerson &person)
{
    page.guardianId = Kt_hyphenate(person.kennitala);
    page.guardian = person.name;
    return page;
}

} // namespace glimra
