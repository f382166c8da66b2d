#pragma once
// The local copy of the national registry, tjodskra.db in the local folder (Kennitala, Fnr the
// family number, Nafn, Pnr, Heimili; kennitölur without hyphen): the search by kennitala, name or
// family number for the master-record page (mode 0, thjodskrauppl), the registry search window
// (mode 1) and the guardian (mode 2, thjodskraguarduppl).
#include "patients/masterrecord.h"

#include <QList>
#include <QString>
#include <functional>

namespace glimra {

class TDataForm;

enum class LocalRegistryMode { Page = 0, SearchWindow = 1, Guardian = 2 };
enum class LocalRegistryField { Kennitala = 0, Name = 1, Family = 2 };

struct LocalRegistryPerson {
    QString kennitala; // ten digits
    QString family; // the family number, ten digits
    QString name;
    QString postcode;
    QString address;
};

struct LocalRegistryResult {
    bool ok = false;
    QString error; // the table could not be read
    int count = 0; // every match
    QList<LocalRegistryPerson> rows; // the first maxRows of them, in the index's order
    // Guardian mode: the one match's family shown in its place.
    bool showsFamily = false;
};

// The search: a kennitala or family number without hyphens and spaces; an empty text selects the
// whole table; a kennitala of 10 characters is found exactly, any other text by the range from it
// to it + "öö". In guardian mode one match is searched again by its family number.
LocalRegistryResult searchLocalRegistry(
    TDataForm &data, LocalRegistryField field, const QString &text, LocalRegistryMode mode, int maxRows = 1000);

// thjodskrauppl: the person's kennitala (with hyphen), name, address, post code and its place into
// the page (the kennitala box's Enter rule is the page's to apply afterwards).
PatientRecord thjodskrauppl(PatientRecord page, const LocalRegistryPerson &person,
    const std::function<QString(const QString &postcode)> &lookupsveit);
// thjodskraguarduppl: the guardian's kennitala (with hyphen) and name.
PatientRecord thjodskraguarduppl(PatientRecord page, const LocalRegistryPerson &person);

} // namespace glimra
