#pragma once
// The look-ups in a window, as a receptionist meets them: the register's pages in a standalone
// window with the look-up controller, the stand-in services on 127.0.0.1, the event log in a
// temporary file with every level on, and every status text kept.
#include "foundation/eventlog.h"
#include "patientfixture.h"
#include "patients/ui/lookupcontroller.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/standalonewindow.h"
#include "settings/componentstore.h"
#include "testsupport/fakelookups.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

namespace glimra::test {

// Keeps every status text it is given.
class RecordingPatientsWindow : public StandalonePatientsWindow {
public:
    void setStatusText(const QString &text) override
    {
        statuses << text;
        StandalonePatientsWindow::setStatusText(text);
    }
    QStringList statuses;
};

// Types text as key presses (Icelandic letters included).
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class LookupWindowTest : public PatientStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    LookupConfig config() const;
    // The page's box, its text typed anew.
    void setBox(const char *name, const QString &text);
    QString box(const char *name) const;
    QString eventLog() const;
    // A person into the local registry copy.
    void addLocal(
        const QString &kt, const QString &family, const QString &name, const QString &pnr, const QString &address);

    FakeLookupServices fake;
    QString accessCode;
    bool localRegistry = false;
    QList<QList<QStringList>> printed;
    std::unique_ptr<RecordingPatientsWindow> m_window;
    std::unique_ptr<OpenPatient> m_patient;
    std::unique_ptr<PatientsController> m_ctl;
    std::unique_ptr<ComponentStore> m_store;
    std::unique_ptr<LookupController> m_lookups;
    QString m_log;
    LogLevels m_levels;
};

} // namespace glimra::test
