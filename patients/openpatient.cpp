/*
 * Holds the one open patient of the process and reads its values from the store. setOpened stores
 * the values and, when asked, runs the onOpened hooks in order of registration before the opened
 * signal. setClosed resets to the no-patient values, clears both change flags and runs the
 * onClosed hooks. readOpenPatientValues locks a unit of work, finds the Patient.DB row and passes
 * it to readOpenPatientValuesAt, which maps the columns, finds the next booking in dagbok.DB and
 * looks up the post code's place.
 */
#include "patients/openpatient.h"

#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "patients/unitofwork.h"

#include <limits>

namespace glimra {

// The number keeps its default -1, so isOpen() is false until setOpened.
OpenPatient::OpenPatient() { m_values.name = QStringLiteral("Enginn sjúklingur inni!"); }

void OpenPatient::setStofnModified(bool on)
{
    // The signal is sent only on a real change.
    if (m_stofnModified == on)
        return;
    m_stofnModified = on;
    emit stofnModifiedChanged(on);
}

void OpenPatient::setOpened(const OpenPatientValues &values, bool runHooks)
{
    m_values = values;
    // When runHooks is false, as after a save, the values change without any hook or signal.
    if (!runHooks)
        return;
    for (const auto &hook : m_hooks.onOpened)
        if (hook)
            hook(m_values);
    emit opened(m_values.number);
}

void OpenPatient::setClosed()
{
    const bool wasOpen = isOpen();
    m_values = OpenPatientValues();
    m_values.name = QStringLiteral("Enginn sjúklingur inni!");
    m_stofnModified = false;
    m_nameChanged = false;
    // This signal is sent even when the flag was already false, unlike setStofnModified.
    emit stofnModifiedChanged(false);
    for (const auto &hook : m_hooks.onClosed)
        if (hook)
            hook();
    // The closing hooks run every time, but closed is sent only if a patient was open.
    if (wasOpen)
        emit closed();
}

QString OpenPatient::phoneSummary(const QString &gsm, const QString &hphone, const QString &wphone)
{
    // simplified() removes the gaps left by empty numbers: gsm "", hphone "555" and wphone " 12 "
    // give "555 12".
    return (gsm.trimmed() + u' ' + hphone.trimmed() + u' ' + wphone.trimmed()).simplified();
}

QString OpenPatient::header(const OpenPatientValues &v, bool showKennitala, bool showPhones)
{
    // Example: number 42, name "aa" and age 30 give "42 - aa (30) ", followed by the kennitala
    // when asked for.
    QString h = QString::number(v.number) + QStringLiteral(" - ") + v.name + QStringLiteral(" (")
        + QString::number(v.age) + QStringLiteral(") ");
    if (showKennitala)
        h += v.kennitala;
    const QString summary = showPhones ? v.phoneSummary : QString();
    if (!summary.isEmpty())
        h += QStringLiteral(" [") + summary + u']';
    return h;
}

OpenPatient &openPatient()
{
    // The object is never deleted, so it stays valid during shutdown. The local static is
    // initialised once even with concurrent first calls.
    static OpenPatient *p = new OpenPatient; // lives for the whole run
    return *p;
}

void readOpenPatientValuesAt(TDataForm &data, Table &pat, int punique, OpenPatientValues *out)
{
    OpenPatientValues v;
    v.number = punique;
    v.name = pat.text(QStringLiteral("name"));
    v.kennitala = Kt_display(pat.text(QStringLiteral("id")));
    v.age = Kt_age(v.kennitala);
    v.address = pat.text(QStringLiteral("address0"));
    v.postcode = pat.text(QStringLiteral("postcode"));
    v.hphone = pat.text(QStringLiteral("hphone"));
    v.wphone = pat.text(QStringLiteral("wphone"));
    v.gsm = pat.text(QStringLiteral("gsm"));
    v.phoneSummary = OpenPatient::phoneSummary(v.gsm, v.hphone, v.wphone);
    v.guardian = pat.text(QStringLiteral("guardian"));
    v.guardianId = pat.text(QStringLiteral("guardian_id"));
    v.recallDay = pat.integer(QStringLiteral("rec_date"));
    v.recallInterval = pat.integer(QStringLiteral("rec_repeat"));
    v.recallDuration = pat.integer(QStringLiteral("rec_duration"));
    v.recallText = pat.text(QStringLiteral("rec_text"));
    // type is read as text and clamped to 0..3. Text that is not a number becomes 0 (FeeAlmennt),
    // and "7" becomes 3.
    v.feeClass = qBound(0, pat.text(QStringLiteral("type")).toInt(), 3);
    v.flags = pat.integer(QStringLiteral("warn_flag"));
    v.insurerShare = pat.integer(QStringLiteral("trpros"));
    v.siStatus = pat.text(QStringLiteral("address4"));
    v.email = pat.text(QStringLiteral("email"));
    const QByteArray g = pat.bytes(QStringLiteral("gender"));
    // gender is the first byte of the field, or 0 when the field is empty.
    v.gender = g.isEmpty() ? 0 : int(quint8(g[0]));
    v.lastVisit = pat.integer(QStringLiteral("last_date"));

    // The next appointment: the earliest booking not before today.
    auto dag = patientsTable(data, QStringLiteral("dagbok.DB"));
    // Without dagbok.DB or its uniq2x index, nextAppointment stays 0.
    if (dag && dag->setIndexName(QStringLiteral("uniq2x"))) {
        dag->setRange({ punique, Day_today() }, { punique, std::numeric_limits<int>::max() });
        dag->setPageSizes(1, 1);
        if (dag->open() && dag->first())
            v.nextAppointment = dag->integer(QStringLiteral("Dags"));
        dag->close();
    }
    const QString pno = v.postcode.trimmed();
    // A blank post code gives an empty place without a look-up.
    v.place = pno.isEmpty() ? QString() : data.lookupsveit(pno);
    *out = v;
}

bool readOpenPatientValues(TDataForm &data, int punique, OpenPatientValues *out, QString *error)
{
    UnitOfWork unit(data);
    if (!unit.locked()) {
        if (error)
            *error = QStringLiteral("Gagnagrunnurinn er læstur.");
        return false;
    }
    auto pat = patientsTable(data, QStringLiteral("Patient.DB"));
    // A table that cannot be opened returns false before any commit; only a missing row gets the
    // "not found" text.
    if (!pat || !pat->open(error))
        return false;
    if (!pat->findKey({ punique })) {
        if (error)
            *error = QString::number(punique) + QStringLiteral(": Sjúklingur fannst ekki!");
        return false;
    }
    readOpenPatientValuesAt(data, *pat, punique, out);
    pat->close();
    unit.commit();
    return true;
}

} // namespace glimra
