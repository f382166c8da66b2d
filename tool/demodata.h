#pragma once
// The word lists the demo practice is made of: Icelandic first names, the genitive stems of
// patronymics, streets with their towns and post codes, employers, note and warning texts, drugs
// and the practice's phone book.
#include <QList>
#include <QString>
#include <QStringList>

namespace glimra::demo {

const QStringList &maleFirstNames();
const QStringList &femaleFirstNames();
// Genitive forms of fathers' (and a few mothers') names: "Jóns" -> "Jónsson", "Jónsdóttir".
const QStringList &patronymStems();
const QStringList &familyNames(); // the few family names in use ("Thorarensen")
// A street and the post codes of its houses, all of one town (the place postcodes.csv names).
struct Street {
    QString name, town;
    QStringList postcodes;
};
const QList<Street> &streets();
const QStringList &occupations(); // the patient's "job"
const QStringList &patientGroups(); // "Hópur"
const QStringList &referrers(); // "Tilvísun"
const QStringList &warningTexts(); // TEXTI.DB Warn
const QStringList &diagnosisTexts(); // TEXTI.DB Diag
const QStringList &noteTexts(); // TEXTI.DB Text, LTexti notes
const QStringList &bookingTexts(); // dagbok Texti
const QStringList &waitingTexts(); // BidListi Texti
const QStringList &emailDomains();
struct Drug {
    QString name;
    QString use;
};
const QList<Drug> &drugs(); // Lyf.db
struct PhoneBookEntry {
    QString name, tel, text;
};
const QList<PhoneBookEntry> &phoneBook(); // SIMAR.DB

// Letters an e-mail address can hold: "Þórdís" -> "thordis".
QString asciiFold(const QString &text);

} // namespace glimra::demo
