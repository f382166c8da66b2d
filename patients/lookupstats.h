#pragma once
// The count of registry queries made from this computer ("Skoða fjölda Þjóðskrárflettinga ..."),
// read from the event log Vorp.log: a line counts when it holds a registry host followed by
// "/tjodarsyn/" and its date lies between the two dates; its caption tells the kind.
#include <QString>
#include <QStringList>

namespace glimra {

struct RegistryQueryCount {
    qint64 kennitala = 0; // "Kennitala "
    qint64 names = 0; // "Nafnalisti"
    qint64 families = 0; // "Fjölskylda"
    bool ok = true;
    QString error; // the file could not be read
};

// The lines of the log between the two day numbers, both included (fromDay 0: no lower bound;
// toDay 0: nothing counts). hosts: "host" or "host:port" of the registry addresses.
RegistryQueryCount Count_registry_queries(const QString &logPath, const QStringList &hosts, int fromDay, int toDay);

struct RegistryQueryReport {
    bool ok = false;
    QString text; // the report, or the refusal's message
    QString focus; // a refusal: "Ffdat" or "Ftdat"
};

// The window's command: the dates as typed checked (a from-date between day 1 and today, a
// to-date no later than 30 days ahead, not before the from-date), the log file found, the lines
// counted and the report made.
RegistryQueryReport Registry_query_report(
    const QString &fromText, const QString &toText, const QString &logPath, const QStringList &hosts);

} // namespace glimra
