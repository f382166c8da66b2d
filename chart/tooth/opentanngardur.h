#pragma once
// The open patient's teeth in memory: the one status that the chart page shows and changes and
// that the card's stored lines change (updatetanngard), from opening the patient to closing.
// Its writes never lose a change and never write over another workstation's change unasked:
//   - a tooth another workstation wrote since it was read here is asked about (keep the change
//     made here, or take theirs) before anything is written;
//   - a write that fails keeps the changes in memory and in a file of this workstation (the
//     pending folder), and the next opening of the patient writes them (asking again about any
//     tooth changed elsewhere meanwhile).
//
// The card writes a stored line's effect in the line's own unit of work and then calls
// opinnTanngardur().lesaAftur(tenging, punique), so the chart shows it; for "saga tannar" it
// registers setSagaTannar() (the chart's button calls it).
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothmodel.h"
#include "chart/tooth/toothstore.h"

#include <QString>
#include <functional>
#include <map>

namespace glimra {

class OpinnTanngardur {
public:
    OpinnTanngardur() = default;
    OpinnTanngardur(const OpinnTanngardur &) = delete;
    OpinnTanngardur &operator=(const OpinnTanngardur &) = delete;

    // The folder of this workstation where changes that could not be written are kept (one file
    // per patient). Empty: they are kept in memory only.
    void setBidmappa(const QString &folder) { m_bidmappa = folder; }
    QString bidmappa() const { return m_bidmappa; }
    // The file of a patient's kept changes.
    QString bidskra(int punique) const;

    // The patient whose teeth are held (-1 none); opinn() only when they were read.
    int punique() const { return m_punique; }
    bool opinn() const { return m_punique >= 0 && m_lesid; }
    Tanngardur &tennur() { return m_gardur; }
    const Tanngardur &tennur() const { return m_gardur; }

    // Reads the patient's teeth (the read of NyrSjuk). Changes kept from a write that failed
    // are put back and written at once. False with *villa when the teeth could not be read:
    // then nothing is held and nothing will be written for the patient.
    bool opna(const GagnaTenging &t, int punique, QString *villa = nullptr);
    // Writes what changed (the write of LokaSjuk); the patient stays open. A tooth changed
    // elsewhere meanwhile is asked about. False with *villa when the write failed: the changes
    // stay here and in the pending file.
    bool skrifa(const GagnaTenging &t, QString *villa = nullptr);
    // Writes and lets the patient go (closing). The changes of a failed write stay in the
    // pending file; false with *villa then.
    bool loka(const GagnaTenging &t, QString *villa = nullptr);
    // Lets the patient go without writing (the status read failed, or the program tests).
    void gleyma();
    // The status of patient punique was written elsewhere in this program (the card's stored
    // lines): when that patient is held, read anew (NyrSjuk, writing first what was changed
    // here) and tell every listener. A read that fails is logged; the teeth are then let go.
    void lesaAftur(const GagnaTenging &t, int punique);

    // Listeners: told after a change that did not come from them (tooth, or -1 for all: read
    // anew, or closed). Each gets a number to stop listening with.
    using Hlustandi = std::function<void(int tooth)>;
    int hlusta(Hlustandi h);
    void haettaAdHlusta(int id);
    void breytt(int tooth);

private:
    bool skrifaMedSpurningum(const GagnaTenging &t, QString *villa);
    bool geymaBid(QString *villa) const;
    void eydaBid() const;
    void lesaBid();

    QString m_bidmappa;
    int m_punique = -1;
    bool m_lesid = false;
    Tanngardur m_gardur;
    std::map<int, Hlustandi> m_hlustendur;
    int m_naestiHlustandi = 1;
};

// The open patient's teeth of the running program.
OpinnTanngardur &opinnTanngardur();

// "saga tannar": how the card marks the lines of one tooth (all marks cleared first, then every
// line whose tooth text equals the text). Registered by the card; empty until then.
using SagaTannar = std::function<void(const QString &tannTexti)>;
void setSagaTannar(SagaTannar hook);
const SagaTannar &sagaTannar();

} // namespace glimra
