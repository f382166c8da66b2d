#pragma once
// The count of registry queries TThjodstat_options ("Skoða samtölur þjóðskrárflettinga"): the
// dates "Dagsetning frá:" (Ffdat) and "Dagsetning til:" (Ftdat), first "01.01.2014" and
// "31.12.2014" and then as last used (the component-state section "Thjodstat_options"); "&Skoða"
// counts the lines of the event log and shows the totals.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;

namespace glimra {

class ComponentStore;

class TThjodstat_options : public QDialog {
    Q_OBJECT
public:
    // store: the component-state store (may be null: nothing is remembered).
    TThjodstat_options(ComponentStore *store, QWidget *parent = nullptr);

    // The event log file and the registry's hosts, asked when counting.
    std::function<QString()> logFile;
    std::function<QStringList()> hosts;

    // Shows it (modal) with the remembered dates.
    int opna();
    // "&Skoða": true when the totals were shown.
    bool Skoda();

    QLineEdit *Ffdat() const { return m_from; }
    QLineEdit *Ftdat() const { return m_to; }

private:
    ComponentStore *m_store;
    QLineEdit *m_from, *m_to;
};

} // namespace glimra
