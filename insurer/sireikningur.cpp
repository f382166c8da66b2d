/*
 * Builds and handles the insurer's invoice document. Card lines are expanded into items, each item
 * is priced by a query to the insurer, the items are checked against the rules, written as
 * indented XML text, submitted, and kept as copies on disk. SI_collect_lines feeds SI_price_line,
 * which writes the insurer's figures into each item. SI_build_invoice turns the header and items
 * into the text that SI_send_invoice submits. The open card reaches the collection through the one
 * SI_card_source pointer held here. Copies are written whole under a temporary name and then
 * renamed, and SI_find_invoice_file later searches them by invoice number.
 */
#include "insurer/sireikningur.h"

#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "insurer/soapenvelope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

const QString kCrLf = QStringLiteral("\r\n");

// A stored copy is a few hundred kilobytes at most; a larger file is not read as one.
constexpr qint64 kMaxCopyBytes = 16 * 1024 * 1024;

// Collects the document line by line: each element line is indented two spaces per level, and the
// lines are joined with CR LF only in text(), so the last line has no trailing break. Attribute
// text goes in unescaped and must begin with its own space.
class DocumentWriter {
public:
    void open(int level, const char *name, const QString &attributes = QString())
    {
        line(level, u8("<%1%2>").arg(QString::fromLatin1(name), attributes));
    }
    void close(int level, const char *name) { line(level, u8("</%1>").arg(QString::fromLatin1(name))); }
    void value(int level, const char *name, const QString &text)
    {
        const QString n = QString::fromLatin1(name);
        // An empty value becomes a self-closing element such as <flotur/> rather than an open and
        // close pair.
        if (text.isEmpty())
            line(level, u8("<%1/>").arg(n));
        else
            line(level, u8("<%1>%2</%1>").arg(n, SI_xml_escape(text)));
    }
    void value(int level, const char *name, qint64 number) { value(level, name, QString::number(number)); }
    // Raw lines get no indentation; the XML declaration goes in this way.
    void raw(const QString &text) { m_lines << text; }
    QString text() const { return m_lines.join(kCrLf); }

private:
    void line(int level, const QString &text) { m_lines << QString(level * 2, QLatin1Char(' ')) + text; }
    QStringList m_lines;
};

QString folderWithDelimiter(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// NewOnly makes the open fail when the path already exists, so a colliding temporary name is never
// overwritten. The result is true only when every byte was written and flushed and, outside
// Windows, forced to disk by fsync, so the rename that follows never publishes a partial file. A
// failed write leaves the file for the caller to remove.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool ok = f.write(bytes) == bytes.size() && f.flush();
#ifndef Q_OS_WIN
    ok = ok && ::fsync(f.handle()) == 0;
#endif
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}
} // namespace

QString SI_dashed_date(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Escapes the characters that matter in element text after soap::xmlSafeText; quotes stay as they
// are because these values only go into element text here. A CR is written as &#13; because an XML
// parser would otherwise normalise it away at line ends.
QString SI_xml_escape(const QString &text)
{
    QString out;
    const QString safe = soap::xmlSafeText(text);
    out.reserve(safe.size());
    for (QChar c : safe) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '\r':
            out += QStringLiteral("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A C turned into L is the only thing that starts the de-duplication: 'MOC' becomes 'MOL', and
// 'OCL' becomes 'OLL' and then 'OL'. 'MMO' has no C and keeps its repeat. The cut to five
// characters comes after.
QString SI_surfaces(const QString &surfaces, const QString &feeCode)
{
    QString s = surfaces;
    s.replace(QLatin1Char('C'), QLatin1Char('L'));
    if (s != surfaces) {
        QString once;
        for (QChar c : s)
            if (!once.contains(c))
                once += c;
        s = once;
    }
    s = s.left(5);
    // The fee codes are compared as strings: '315' and '3205' lie strictly between '310' and '330'
    // and get no surfaces, while '310' and '330' themselves keep theirs.
    if ((feeCode > QLatin1String("310") && feeCode < QLatin1String("330")) || feeCode == QLatin1String("215"))
        return {};
    return s;
}

// The error text is copied out whatever the result, so a successful query can still carry a
// message, which the collection keeps in iemsg. Only a positive result counts. Then the insurer's
// percentage, reference price and payment replace the estimates, and so does the status code
// unless the item is SUMS.
bool SI_price_line(const SI_data_record &header, SI_item_record &item, QString *error)
{
    const SI_settings_record &s = SI_settings();
    const qint64 start = appClock().ticks();
    SI_line_answer answer;
    const int result = SI_line_participation(s.Userid, s.Passw, header.kenn_sj, item.idags, QString::number(item.ifjol),
        SI_surfaces(item.iflot, item.igjal), item.itonn, QString::number(item.iverd), item.igjal, header.kenn_tl,
        &answer);
    *error = answer.error;
    if (result <= 0)
        return false;
    item.iegrh = answer.percent;
    item.ividm = answer.referencePrice;
    item.iupph = answer.payment;
    if (item.istat != QLatin1String("SUMS"))
        item.istat = answer.status;
    Log_very_detailed(QStringLiteral("SI-line"),
        QStringLiteral("sinr=%1 rate=%2 reim=%3 perc=%4 stat=%5 msec=%6 emsg=%7")
            .arg(result)
            .arg(answer.referencePrice)
            .arg(answer.payment)
            .arg(answer.percent)
            .arg(answer.status)
            .arg(SI_elapsed_ms(start))
            .arg(SI_printable(answer.error)));
    return true;
}

namespace {
// The one registered card, null while no patient's card is open; SI_set_card_source replaces it
// without taking ownership.
SI_card_source *g_cardSource = nullptr;
} // namespace

void SI_set_card_source(SI_card_source *source) { g_cardSource = source; }

SI_card_source *SI_card() { return g_cardSource; }

QList<SI_item_record> SI_collect_lines(SI_data_record &header)
{
    // nolines is reset even when no card is open, so the header never keeps the count of an
    // earlier collection.
    header.nolines = 0;
    if (!g_cardSource) {
        Show_error(u8("Enginn sjúklingur er opinn. Opnið kort sjúklings fyrst."));
        return {};
    }
    return SI_collect_lines(header, g_cardSource->SI_card_lines(), g_cardSource->SI_card_input());
}

QList<SI_item_record> SI_collect_lines(
    SI_data_record &header, const QList<SI_card_line> &card, const SI_collect_input &input, bool *stopped)
{
    // *stopped starts true so every early return reports a stop; only the normal end of the loop
    // sets it false.
    if (stopped)
        *stopped = true;
    const SI_settings_record &s = SI_settings();
    QList<SI_item_record> items;
    header.nolines = 0;
    bool percentOk = false;
    // A percentage text such as '75%' is read as 75 after Remove_percent; text that does not parse
    // leaves percentOk false, and every item then starts at 0%.
    const int percent = Remove_percent(input.trprosic).trimmed().toInt(&percentOk);

    for (const SI_card_line &line : card) {
        if (!line.takesPart())
            continue;
        // The stored quantity is never negative; no quantity means one.
        const int quantity = line.quantity <= 0 ? 1 : line.quantity;
        if (quantity > s.Max_qty) {
            Show_error(u8("Mesta magn á línu má vera ") + QString::number(s.Max_qty));
            header.nolines = int(items.size());
            return items;
        }
        // With Odontic set, fee codes '800' to '899' (compared as strings) become one item that
        // carries the whole quantity and charge. Any other line is split into one item of quantity
        // 1 per unit. The split price uses integer division: a charge of 1000 over 3 gives three
        // items of 333, 999 in all.
        const bool oneItem = s.Odontic && line.number >= QLatin1String("800") && line.number <= QLatin1String("899");
        const int count = oneItem ? 1 : quantity;
        const int itemQuantity = oneItem ? quantity : 1;
        const int price = oneItem ? line.charge : line.charge / quantity;

        bool stop = false;
        for (int i = 0; i < count && !stop; ++i) {
            // The limit is checked before each item, so an invoice that stops here holds exactly
            // kSiMaxItems items.
            if (items.size() >= kSiMaxItems) {
                Show_error(u8("Of margar línur á SÍ-reikningi.  Hámarkið er ") + QString::number(kSiMaxItems));
                stop = true;
                break;
            }
            SI_item_record item;
            item.inumr = int(items.size()) + 1;
            item.idags = Day_to_qdate(line.date);
            item.igjal = line.number;
            item.igjah = line.text;
            item.itonn = line.tooth;
            item.iflot = SI_surfaces(line.surfaces, line.number);
            item.ifjol = itemQuantity;
            item.istat = input.siStatus;
            item.iegrh = percentOk ? percent : 0;
            item.iverd = price;
            item.ividm = price;
            // A first estimate from the card's percentage, computed in 64 bits: 333 at 75% gives
            // 249. SI_price_line replaces it when the insurer answers.
            item.iupph = int(qint64(item.iverd) * item.iegrh / 100);
            item.ident = line.practitioner(input.laeknBits);
            item.ibook = line.posted();
            QString error;
            const bool priced = SI_price_line(header, item, &error);
            // The item is appended even when pricing failed, so the caller sees the item that
            // stopped the collection. The error text is then written into the stored element, not
            // into the local item.
            items.push_back(item);
            header.nolines = int(items.size());
            if (!priced) {
                Show_error(u8("Ekki tókst að sækja upplýsingar um verð gjaldliðs ") + line.number + QStringLiteral(":")
                    + kCrLf + kCrLf + error);
                stop = true;
                break;
            }
            SI_item_record &stored = items.back();
            stored.iemsg = error;
            // Items with fee code 008 are paid at the insurer's reference price.
            if (stored.igjal == QLatin1String("008"))
                stored.iupph = stored.ividm;
        }
        if (stop) {
            header.nolines = int(items.size());
            return items;
        }
    }
    if (stopped)
        *stopped = false;
    header.nolines = int(items.size());
    return items;
}

// The header is not used. Every item must carry the first item's practitioner and a fee code, and
// quantity 1 unless the fee code starts with 8, as the one-item lines of the collection do. An
// empty list breaks no rule.
QString SI_check_lines(const SI_data_record &, const QList<SI_item_record> &items)
{
    for (const SI_item_record &item : items) {
        if (item.ident != items.front().ident)
            return u8("Allar línurnar verða að vera merktar sama tannlækni!");
        if (item.igjal.isEmpty())
            return u8("Gjaldlið vantar!");
        if (item.ifjol != 1 && !item.igjal.startsWith(QLatin1Char('8')))
            return u8("Allar línurnar verða að vera með magn = 1");
    }
    return {};
}

// An empty item list gives a self-closing gjaldlidafaerslur element. The dentist's price element
// takes iverd when SIverd is set and otherwise repeats the insurer's reference price.
QString SI_build_invoice(const SI_data_record &h, const QList<SI_item_record> &items)
{
    const bool dentistPrice = SI_settings().SIverd;
    DocumentWriter w;
    w.raw(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    w.open(0, "TLK_reikningur",
        QStringLiteral(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""));
    w.value(1, "numer_reiknings", h.re_numr);
    w.value(1, "kennitala_vinnustadar", h.kenn_vs);
    w.value(1, "heiti_vinnustadar", h.nafn_vs);
    w.value(1, "kennitala_eiganda_reiknings", h.kenn_er);
    w.value(1, "heiti_eiganda_reiknings", h.nafn_er);
    w.value(1, "kennitala_tannlaeknis", h.kenn_tl);
    w.value(1, "heiti_tannlaeknis", h.nafn_tl);
    w.value(1, "kennitala_sjuklings", h.kenn_sj);
    w.value(1, "nafn_sjuklings", h.nafn_sj);
    w.value(1, "dags_reiknings", h.re_dags);
    w.value(1, "profunarreikningur", h.re_prof);
    if (items.isEmpty()) {
        w.value(1, "gjaldlidafaerslur", QString());
    } else {
        w.open(1, "gjaldlidafaerslur");
        for (const SI_item_record &i : items) {
            w.open(2, "gjaldlidafaersla");
            w.value(3, "numer_gjaldlidafaerslu", i.inumr);
            w.value(3, "dags_verks", SI_dashed_date(i.idags));
            w.value(3, "adgerdarnumer", i.iadge);
            w.value(3, "gjaldlidur", i.igjal);
            w.value(3, "heiti_gjaldlidar", i.igjah);
            w.value(3, "fjoldi", i.ifjol);
            w.value(3, "svaedi", i.itonn);
            w.value(3, "flotur", i.iflot);
            w.value(3, "stada_sjuklings_kodi", i.istat);
            w.value(3, "endurgreidsluhlutfall_si", i.iegrh);
            w.value(3, "gjaldskrarverd_si", i.ividm);
            w.value(3, "endurgreidsla_si", i.iupph);
            w.value(3, "verd_laeknis", dentistPrice ? i.iverd : i.ividm);
            w.close(2, "gjaldlidafaersla");
        }
        w.close(1, "gjaldlidafaerslur");
    }
    w.close(0, "TLK_reikningur");
    return w.text();
}

// The insurer's timing, document number and serial number are copied into the header whatever the
// result code, so after a failure they may be empty.
int SI_send_invoice(SI_data_record &header, const QString &xml, QString *error)
{
    const SI_settings_record &s = SI_settings();
    SI_document_answer answer;
    const int result = SI_send_document(s.Userid, s.Passw, QStringLiteral("201"), xml, &answer);
    header.sirtime = answer.responseMs;
    header.siskjal = answer.documentNumber;
    header.sinumer = answer.serialNumber;
    *error = answer.error;
    return result;
}

// Seventeen digits down to milliseconds, so two copies saved in the same second still get
// different names.
QString SI_copy_stamp() { return appClock().now().toString(QStringLiteral("yyyyMMddHHmmsszzz")); }

// error must not be null; it is cleared first, so an empty text means success. The existence check
// before writing only gives an early message; the rename decides.
bool SI_save_copy(const QString &text, const QString &folder, const QString &name, QString *error)
{
    error->clear();
    const QString n = name.isEmpty() ? SI_copy_stamp() : name;
    const QString path = folderWithDelimiter(folder) + QStringLiteral("SI_reikn_") + n + QStringLiteral(".xml");
    const QString shown = QDir::toNativeSeparators(path);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *error = u8("Slóðin finnst ekki: ") + folder;
        return false;
    }
    // The name comes from the insurer's answer: it must stay a name inside the folder.
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.contains(QStringLiteral(".."))) {
        *error = u8("Ekki tókst að vista skrána: ") + shown;
        return false;
    }
    if (QFileInfo::exists(path)) {
        *error = u8("Skráin er til fyrir: ") + shown;
        return false;
    }
    // The temporary name adds eight random hex digits and .tmp to the final path, for example
    // SI_reikn_123.xml.0a1b2c3d.tmp. It stays in the same folder, so the rename stays within one
    // directory.
    const QString temporary
        = QStringLiteral("%1.%2.tmp").arg(path).arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    if (!writeWhole(temporary, text.toUtf8())) {
        QFile::remove(temporary);
        *error = u8("Ekki tókst að vista skrána: ") + shown;
        return false;
    }
    // QFile::rename never replaces a file that appeared meanwhile.
    if (!QFile::rename(temporary, path)) {
        // The message tells a copy that appeared meanwhile apart from any other failure of the
        // rename.
        QFile::remove(temporary);
        *error = QFileInfo::exists(path) ? u8("Skráin er til fyrir: ") + shown
                                         : u8("Ekki tókst að vista skrána: ") + shown;
        return false;
    }
    return true;
}

// Searches SIpath in file-name order for the first file whose bytes hold the invoice number as the
// exact element text, for example <numer_reiknings>123</numer_reiknings>, so 1234 does not match
// 123. Files larger than kMaxCopyBytes and files that cannot be opened are skipped. No folder or
// no match gives kSiChooseFile.
QString SI_find_invoice_file(const QString &invoiceNumber)
{
    const QString folder = SI_settings().SIpath;
    if (folder.isEmpty())
        return kSiChooseFile;
    const QByteArray needle
        = (QStringLiteral("<numer_reiknings>") + invoiceNumber + QStringLiteral("</numer_reiknings>")).toUtf8();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.size() > kMaxCopyBytes)
            continue;
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (f.readAll().contains(needle))
            return fi.absoluteFilePath();
    }
    return kSiChooseFile;
}

} // namespace glimra
