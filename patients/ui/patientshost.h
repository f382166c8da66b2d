#pragma once
// What the patient register needs of the window it lives in: the pages, the status text, the
// busy cursor, the patient header, the menu check marks and the settings it reads. The main
// window gives one (MainformPatientsHost); tests and the page previews use StandalonePatientsHost.
#include "settings/settingkeys.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace glimra {

class PatientsHost {
public:
    virtual ~PatientsHost() = default;

    // The container of a page ("Sækja", "Kort", "Stofn", "Status", "Perio", "Nýr").
    virtual QWidget *page(const QString &name) const = 0;
    virtual void showPage(const QString &name) = 0;
    virtual QString currentPage() const = 0;
    virtual void setPageVisible(const QString &name, bool visible) = 0;

    virtual void setStatusText(const QString &text) = 0;
    virtual QString statusText() const = 0;
    virtual void busy(bool on) = 0;

    // The patient is open (header for Sjuklnafnlabel) / the no-patient state.
    virtual void patientOpened(int punique, const QString &header) = 0;
    virtual void patientClosed() = 0;
    virtual void setStofnModified(bool on) = 0;

    // A menu check mark (M_autosave, M_showssid, M_showtelnums, M_warndebt, M_showwarning,
    // M_phonedash).
    virtual bool option(const QString &menuItem) const = 0;
    // A setting of Vorp.ini (Options/Flex_search, Path/Skjalasafn, Sjúklingur/Afrita, ...), its
    // default when none is held.
    virtual QString setting(SettingKey key) const = 0;
    // A Boolean setting (Options/Flex_search, Options/Card_visible, ...).
    virtual bool flag(SettingKey key) const = 0;
    // The Defaults list (Leitarsvið, OpnaStofnMynd, StofnMyndDir).
    virtual QString defaultValue(const QString &key) const = 0;
    virtual void setDefaultValue(const QString &key, const QString &value) = 0;
    // The program's temporary folder (the picture is written there as "stofnmynd.jpg").
    virtual QString tempDir() const = 0;
    // The window the dialogs belong to.
    virtual QWidget *window() const = 0;
};

} // namespace glimra
