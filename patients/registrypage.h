#pragma once
// The look-ups of the master-record page: the registry button "Sækja úr Þjóðskrá" (the name,
// address, guardian and gender of the kennitala in the box) and the phone look-up B_getphones
// (the phone directory's numbers, e-mail and occupation, or its search page in the browser).
// They ask and tell through the prompt seam and log as the page's other commands do; the page
// applies the record they give back.
#include "patients/masterrecord.h"
#include "patients/registrylookup.h"

#include <functional>

namespace glimra {

struct RegistryButtonOutcome {
    enum Kind {
        Stopped, // refused or not wanted (focus tells where the user goes on)
        OpenSearchWindow, // no kennitala, a name and no address: the search window with the name
        Filled, // the page takes `page`
    };
    Kind kind = Stopped;
    QString focus; // a box of the page ("idic")
    QString name; // OpenSearchWindow: the name to search
    PatientRecord page;
    bool nameChanged = false;
    QString notice; // Filled: told once the page shows the new values ("Gjald sett á SÍ")
};

// The page filled from a registry reply (step 3 on success): name, address, post code and
// place; the guardian when one came back; the gender; the fee class "SÍ-almennt" for an age below
// 18 or above 66 (*feeSetToSi then true). guardianBoxFilled: whether the guardian box held text.
PatientRecord fillFromNameInfo(PatientRecord page, const Name_info_record &reply, bool *feeSetToSi);

// "Sækja úr Þjóðskrá": the checks, the question, the query and the fill. busy(true/false)
// brackets the query (the busy cursor).
RegistryButtonOutcome registryButtonClick(
    RegistryLookups &lookups, const PatientRecord &page, const std::function<void(bool)> &busy = {});

struct PhoneButtonOutcome {
    bool changed = false; // the page takes `page`
    PatientRecord page;
    QString focus; // a box to put the keyboard in
};

// B_getphones: with the web service (M_phone_data_ws) the numbers of the kennitala; without
// it, the public directory's search page for the name and address in the browser. phoneDash:
// M_phonedash.
PhoneButtonOutcome phoneButtonClick(RegistryLookups &lookups, const PatientRecord &page, bool webService,
    bool phoneDash, const std::function<void(bool)> &busy = {});

// The directory's search page for a text ("#ID" of Get_phone_URL, UTF-8 and percent-encoded).
QUrl phoneDirectoryPage(const QString &directoryUrl, const QString &text);

} // namespace glimra
