/*
 * Records each send as a small key=value text file in the journal folder, one per key, so a later
 * send of the same lines or credit can be recognised. SI_journal_key and SI_journal_credit_key
 * make the keys. open claims a key by creating its file without replacing any existing one. After
 * the answer, complete and leaveOpen rewrite the entry, remove deletes it, and find parses it
 * back. entryText and find share the line format, and SI_journal_question turns a found entry into
 * the question shown before a resend.
 */
#include "insurer/sijournal.h"

#include "foundation/kennitala.h"
#include "foundation/seams.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

const QString kCrLf = QStringLiteral("\r\n");
// Entries above 64 KiB are never read, so find does not load a large file.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

QByteArray entryText(const SI_journal_entry &e)
{
    // CR and LF become spaces so each value stays on one line; find splits on LF and would
    // otherwise cut a value short.
    auto clean = [](QString v) {
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return v;
    };
    QStringList lines;
    // The key line is written, but find takes the key from its argument instead.
    lines << QStringLiteral("key=") + clean(e.key) << QStringLiteral("invoice=") + clean(e.invoice)
          << QStringLiteral("patient=") + clean(e.patientKt) << QStringLiteral("total=") + QString::number(e.total)
          << QStringLiteral("started=") + clean(e.started) << QStringLiteral("workstation=") + clean(e.workstation)
          << QStringLiteral("state=") + (e.completed ? QStringLiteral("accepted") : QStringLiteral("open"))
          << QStringLiteral("document=") + clean(e.documentNumber) << QStringLiteral("note=") + clean(e.note);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool syncedWrite(QFileDevice &f, const QByteArray &bytes)
{
    // A short write or failed flush fails the whole write; outside Windows fsync must also
    // succeed, so the bytes reach the disk before a commit or rename makes the entry visible.
    bool ok = f.write(bytes) == bytes.size() && f.flush();
#ifndef Q_OS_WIN
    ok = ok && ::fsync(f.handle()) == 0;
#endif
    return ok;
}
} // namespace

QString SI_journal_key(const QString &patientKt, const QList<SI_item_record> &items)
{
    // The hash covers the kennitala as given and, for each item in order, idags as a dashed date,
    // igjal, ifjol, itonn, iflot and iverd. The same lines for the same patient therefore give the
    // same key, and any change of value or order gives another.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(patientKt.toUtf8());
    for (const SI_item_record &i : items) {
        const QString item = QStringLiteral("|%1;%2;%3;%4;%5;%6")
                                 .arg(SI_dashed_date(i.idags), i.igjal, QString::number(i.ifjol), i.itonn, i.iflot,
                                     QString::number(i.iverd));
        hash.addData(item.toUtf8());
    }
    QString digits;
    for (QChar c : Kt_strip(patientKt))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    // Example: "010203-4567" gives "0102034567_" followed by the first 20 hex digits of the hash.
    return digits.left(10) + QLatin1Char('_') + QString::fromLatin1(hash.result().toHex().left(20));
}

QString SI_journal_credit_key(const QString &reference)
{
    QString safe;
    for (QChar c : reference)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            safe += c;
    const QByteArray hash = QCryptographicHash::hash(reference.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral("kredit_") + safe.left(30) + QLatin1Char('_') + QString::fromLatin1(hash);
}

QString SI_workstation_name()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? u8("(óþekkt vinnustöð)") : host;
}

QString SI_send_journal::pathOf(const QString &key) const
{
    // Each key has its own file, "SI_sending_<key>.txt", in the journal folder.
    return QDir(m_folder).filePath(QStringLiteral("SI_sending_") + key + QStringLiteral(".txt"));
}

std::optional<SI_journal_entry> SI_send_journal::find(const QString &key) const
{
    const QString path = pathOf(key);
    QFile f(path);
    if (!f.exists())
        return std::nullopt;
    SI_journal_entry e;
    e.key = key;
    if (f.size() > kMaxEntryBytes || !f.open(QIODevice::ReadOnly)) {
        e.note = u8("Færsla sendingarinnar finnst en ekki tókst að lesa hana: ") + QDir::toNativeSeparators(path);
        return e;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" and unknown names are skipped; missing fields keep a
        // default-constructed entry's values.
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        // Only the first "=" splits the line, so a value may itself contain "=".
        const QString value = line.mid(eq + 1);
        if (name == QLatin1String("invoice"))
            e.invoice = value;
        else if (name == QLatin1String("patient"))
            e.patientKt = value;
        else if (name == QLatin1String("total"))
            e.total = value.toLongLong();
        else if (name == QLatin1String("started"))
            e.started = value;
        else if (name == QLatin1String("workstation"))
            e.workstation = value;
        else if (name == QLatin1String("state"))
            e.completed = value == QLatin1String("accepted");
        else if (name == QLatin1String("document"))
            e.documentNumber = value;
        else if (name == QLatin1String("note"))
            e.note = value;
    }
    return e;
}

bool SI_send_journal::write(const SI_journal_entry &entry, bool replace, bool *existed, QString *error)
{
    error->clear();
    *existed = false;
    const QString path = pathOf(entry.key);
    const QString shown = QDir::toNativeSeparators(path);
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        *error = u8("Slóðin finnst ekki: ") + m_folder;
        return false;
    }
    const QByteArray bytes = entryText(entry);
    if (replace) {
        // QSaveFile writes a temporary file and renames it over the old one on commit, so a reader
        // never sees half an entry.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !syncedWrite(f, bytes) || !f.commit()) {
            *error = u8("Ekki tókst að skrifa skrána %1: %2").arg(shown, f.errorString());
            return false;
        }
        return true;
    }
    // Written whole under another name, then given its name; the rename never replaces a file,
    // so of two workstations writing at once only one entry stands.
    const QString temporary
        = QStringLiteral("%1.%2.tmp").arg(path).arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    {
        QFile f(temporary);
        // NewOnly fails if the temporary name already exists; the random suffix makes that
        // unlikely.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !syncedWrite(f, bytes)) {
            *error = u8("Ekki tókst að skrifa skrána %1: %2").arg(shown, f.errorString());
            f.close();
            QFile::remove(temporary);
            return false;
        }
    }
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        // The rename failed but the target is present, so another writer claimed the key first:
        // existed is set and error stays empty.
        if (QFileInfo::exists(path)) {
            *existed = true;
            return false;
        }
        *error = u8("Ekki tókst að skrifa skrána ") + shown;
        return false;
    }
    return true;
}

SI_send_journal::Claim SI_send_journal::open(const SI_journal_entry &entry, bool replace, QString *error)
{
    bool existed = false;
    if (write(entry, replace, &existed, error))
        return Claim::Claimed;
    // A failure other than an existing entry, such as a missing folder, is Failed.
    return existed ? Claim::Exists : Claim::Failed;
}

bool SI_send_journal::complete(const QString &key, const QString &documentNumber, QString *error)
{
    std::optional<SI_journal_entry> e = find(key);
    // A missing entry is rebuilt from the key alone, so the rewrite holds no invoice, patient or
    // total.
    if (!e) {
        e = SI_journal_entry {};
        e->key = key;
    }
    e->completed = true;
    e->documentNumber = documentNumber;
    // The note of an earlier unanswered send is dropped once the send is accepted.
    e->note.clear();
    bool existed = false;
    return write(*e, true, &existed, error);
}

bool SI_send_journal::leaveOpen(const QString &key, const QString &note, QString *error)
{
    std::optional<SI_journal_entry> e = find(key);
    if (!e) {
        e = SI_journal_entry {};
        e->key = key;
    }
    e->completed = false;
    e->note = note;
    bool existed = false;
    return write(*e, true, &existed, error);
}

bool SI_send_journal::remove(const QString &key, QString *error)
{
    error->clear();
    QFile f(pathOf(key));
    // A file that is already gone counts as removed.
    if (!f.exists() || f.remove())
        return true;
    *error = u8("Ekki tókst að eyða skránni %1: %2").arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
    return false;
}

QString SI_journal_question(const SI_journal_entry &e, bool credit)
{
    const QString what = credit ? u8("Þessi bakfærsla") : u8("Þessar línur sjúklingsins");
    const QString where = e.workstation.isEmpty() ? QString() : u8(" frá ") + e.workstation;
    const QString when = e.started.isEmpty() ? QString() : QLatin1Char(' ') + e.started;
    QString text;
    // An accepted entry warns that a resend would be taken twice; an open one asks the user to
    // check with the insurer first.
    if (e.completed) {
        text = what + (credit ? u8(" hefur þegar verið send") : u8(" hafa þegar verið sendar")) + u8(" til SÍ") + when
            + where + u8(" og SÍ tók við:") + kCrLf + kCrLf
            + (e.invoice.isEmpty() ? QString() : u8("Reikningsnúmer: ") + e.invoice + kCrLf) + u8("Skjalnúmer SÍ: ")
            + e.documentNumber + kCrLf + kCrLf + u8("Verði sent aftur tekur SÍ við sama reikningi tvisvar.");
    } else {
        text = what + (credit ? u8(" var send") : u8(" voru sendar")) + u8(" til SÍ") + when + where
            + u8(" en svar barst ekki") + (e.note.isEmpty() ? QString() : u8(":") + kCrLf + e.note) + kCrLf + kCrLf
            + u8("SÍ kann að hafa tekið við sendingunni. Kannaðu hjá SÍ hvort hún barst áður en þú sendir aftur.");
    }
    return text + kCrLf + kCrLf + u8("Viltu samt senda aftur?");
}

} // namespace glimra
