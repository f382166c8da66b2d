#pragma once
// Templates: texts the practice configures (an SMS text, the address of a message to SÍ, the
// clipboard summary, the debt-collection program's command line) whose "#" words are replaced by
// the open patient's, the practice's and the open card's data (Replace_variables). Every
// occurrence is replaced, case-sensitively, in a fixed order in which a longer variable comes
// before any variable its name begins with ("#ID00" before "#ID").
#include <QString>
#include <QStringList>
#include <optional>

namespace glimra {

// What the variables are made of: the open patient as loaded, the master page's boxes, the open
// card's totals and the practice's settings. Money in whole krónur.
struct TemplateSources {
    bool patientOpen = true;
    QString name;
    QString kennitala; // as shown (hyphen after the sixth character)
    QString address;
    QString postcode;
    QString town;
    QString hphone, wphone, gsm;
    QString guardian; // the guardian's name
    QString guardianId; // the guardian's kennitala
    QString email; // emailEdit
    QString job; // jobic
    QString group; // pgroupic
    int genderIndex = 0; // CB_gender: 0 "Óskilgr.", 1 "Maður", 2 "Kona", 3 "Ekki vitað"
    QStringList genderItems { QStringLiteral("Óskilgr."), QStringLiteral("Maður"), QStringLiteral("Kona"),
        QStringLiteral("Ekki vitað") };
    qint64 charges = 0; // summaK
    qint64 payments = 0; // summaG
    std::optional<int> nextBookingDay; // the earliest booking on or after today
    QString nextBookingTime; // "HH:MM"
    // The practice.
    QString practiceName, practiceKennitala;
    QString stofa, heimili1, heimili2, simi, bankareikn; // section Stofa
    QString dataFolder; // Path/DB
    QString programFolder;
};

// The template with every variable replaced; idText is what "#ID" stands for.
QString Replace_variables(const QString &templ, const QString &idText, const TemplateSources &s);

// The debt-collection program's arguments: the parameter template split into arguments as a
// command line is (blanks between, double quotes around one with blanks), and only then each
// argument filled, so nothing in a patient's data can add, split or end an argument.
QStringList claimArguments(const QString &parameterTemplate, const QString &idText, const TemplateSources &s);

// The address of an e-mail to a recipient: the first "#MAIL" of the template replaced by the
// address percent-encoded (a "?" or "&" in an address typed on the master page cannot add
// headers, a body or another recipient to the message).
QString mailtoAddress(const QString &mailtoTemplate, const QString &recipient);

} // namespace glimra
