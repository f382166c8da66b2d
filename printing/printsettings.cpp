/*
 * Turns a document number into a PrintSetup. It reads the document's section and, when that
 * section names printer definition 1..4, takes the port, font, size, control set and character set
 * from that definition. Every failure returns a message naming the section and the key. Selector
 * keys are read strictly and other numbers leniently. upgradePrinterSections converts older
 * Vorp.ini printer sections in PrinterSettings and writes each changed section back into the
 * IniFile image.
 */
#include "printing/printsettings.h"

#include "printing/printresources.h"
#include "settings/inifile.h"

namespace glimra {

namespace {
const QString kPrentari = QStringLiteral("Prentari");
const QString kPort = QStringLiteral("Port");
const QString kStyring = QStringLiteral("Stýring");
const QString kStafir = QStringLiteral("Stafir");

// A selector key (Prentari, Stýring, Stafir): missing counts as 0; a value that is not a
// number is an error rather than a silent 0, which would pick a printer nobody chose.
bool selector(const ValueList &list, const QString &key, int *value)
{
    // A missing or blank key counts as 0 and succeeds; only text that is present but cannot be
    // parsed fails.
    const QString text = list.value(key).trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    qint64 n = 0;
    if (!parseSettingNumber(text, &n))
        return false;
    *value = int(n);
    return true;
}

QString badValue(const QString &section, const QString &key, const QString &value)
{
    return QStringLiteral("Gildið „%1“ á %2 í prentstillingunum „%3“ í Vorp.ini er ekki gilt.")
        .arg(value, key, section);
}

void writeSection(IniFile &ini, const QString &section, const ValueList &list)
{
    // The section is erased first so that keys removed from the list also leave the file;
    // afterwards the section holds exactly the list's items.
    ini.eraseSection(section);
    for (const auto &[key, value] : list.items())
        ini.setValue(section, key, value);
}
} // namespace

QString documentSectionName(int doc)
{
    const auto &names = PrinterSettings::documentSectionNames();
    // Indexes the names by document number; any number outside 0..13 gives an empty name.
    return doc >= 0 && doc < kDocumentSections ? QString::fromUtf8(names[size_t(doc)]) : QString();
}

int lenientNumber(const ValueList &list, const QString &key)
{
    qint64 n = 0;
    return parseSettingNumber(list.value(key), &n) ? int(n) : 0;
}

Result<PrintSetup> resolvePrintSetup(const PrinterSettings &settings, int doc, bool tofile)
{
    // The range is checked before doc is used as an index.
    if (doc < 0 || doc >= kDocumentSections)
        return Result<PrintSetup>::failure(QStringLiteral("Óþekkt útprentun (númer %1).").arg(doc));
    PrintSetup s;
    s.doc = doc;
    // With tofile, the file section is read in place of the document's own section, but s.doc
    // keeps the requested document.
    const int sectionNo = tofile ? int(SkraPrentun) : doc;
    s.section = documentSectionName(sectionNo);
    const ValueList &section = settings.documents[size_t(sectionNo)];
    // An empty screen section is allowed: every key then reads as 0, and no port is needed because
    // its control set is forced to Scr.
    if (section.isEmpty() && sectionNo != SkjaPrentun)
        return Result<PrintSetup>::failure(
            QStringLiteral("Prentstillingarnar „%1“ vantar í Vorp.ini.\r\nVeldu prentara fyrir þessa útprentun í "
                           "stillingunum (Útprentanir).")
                .arg(s.section));

    // Values above 4 are rejected. A negative Prentari passes here and becomes 0 further down, so
    // Prentari=-2 uses the section's own keys.
    if (!selector(section, kPrentari, &s.printer) || s.printer > 4)
        return Result<PrintSetup>::failure(badValue(s.section, kPrentari, section.value(kPrentari)));
    const ValueList *from = &section;
    QString fromName = s.section;
    // The file and screen sections never use a definition, whatever their Prentari says.
    // Definition k is printers[k-1], so Prentari=2 reads the section Prentari_2.
    if (s.printer > 0 && sectionNo != SkraPrentun && sectionNo != SkjaPrentun) {
        from = &settings.printers[size_t(s.printer - 1)];
        fromName = QStringLiteral("Prentari_%1").arg(s.printer);
        if (from->isEmpty())
            return Result<PrintSetup>::failure(
                QStringLiteral("Prentari %1, sem „%2“ prentar á, er ekki skilgreindur í Vorp.ini (hlutinn %3).")
                    .arg(s.printer)
                    .arg(s.section, fromName));
    } else {
        s.printer = s.printer < 0 ? 0 : s.printer;
    }
    // Port, Font, Size, Stýring and Stafir come from the definition when one is used; YOffset,
    // YPad and Línur below always come from the document's own section.
    s.port = from->value(kPort).trimmed();
    s.font = from->value(QStringLiteral("Font")).trimmed();
    s.fontSize = lenientNumber(*from, QStringLiteral("Size"));
    if (!selector(*from, kStyring, &s.controlSet) || s.controlSet < 0 || s.controlSet >= kControlSets)
        return Result<PrintSetup>::failure(badValue(fromName, kStyring, from->value(kStyring)));
    if (!selector(*from, kStafir, &s.charSet) || s.charSet < 0 || s.charSet >= kCharSets)
        return Result<PrintSetup>::failure(badValue(fromName, kStafir, from->value(kStafir)));
    // The control set is forced only after it has been checked, so an invalid Stýring in the file
    // or screen section still fails.
    if (sectionNo == SkraPrentun)
        s.controlSet = int(ControlSet::File);
    else if (sectionNo == SkjaPrentun)
        s.controlSet = int(ControlSet::Scr);

    s.yOffset = lenientNumber(section, QStringLiteral("YOffset"));
    s.yPad = lenientNumber(section, QStringLiteral("YPad"));
    s.lines = lenientNumber(section, QStringLiteral("Línur"));
    // Program always comes from the file section, whatever document is printed.
    s.program = settings.documents[size_t(SkraPrentun)].value(QStringLiteral("Program")).trimmed();

    const auto kind = ControlSet(s.controlSet);
    // Only Win and Scr may run without a port. The file section without a Port fails here, because
    // its control set is File.
    if (s.port.isEmpty() && kind != ControlSet::Win && kind != ControlSet::Scr)
        return Result<PrintSetup>::failure(
            QStringLiteral("Ekkert prentaratengi eða skrá (Port) er gefið í „%1“ í Vorp.ini.").arg(fromName));
    return s;
}

void upgradePrinterSections(PrinterSettings &settings, IniFile &ini)
{
    // These are references, so every change below lands in settings itself.
    ValueList &lista = settings.documents[ListaPrentari];
    ValueList &dagbok = settings.documents[Dagbok];
    ValueList &notu = settings.documents[NotuPrentari];
    bool dagbokChanged = false, listaChanged = false, notuChanged = false;

    // The diary's keys of old versions lay in the list section.
    const std::pair<const char *, const char *> moved[]
        = { { "YOffset-Dagbók", "YOffset" }, { "Inndrag-Dagbók", "Inndrag" } };
    // An old key is copied only when the diary lacks the new key, but it is removed from the list
    // section in both cases.
    for (const auto &[oldKey, newKey] : moved) {
        const QString o = QString::fromUtf8(oldKey), n = QString::fromUtf8(newKey);
        if (!lista.contains(o))
            continue;
        if (!dagbok.contains(n)) {
            dagbok.setValue(n, lista.value(o));
            dagbokChanged = true;
        }
        lista.remove(o);
        listaChanged = true;
    }
    // The diary takes the list's Prentari only when it has none of its own.
    if (!dagbok.contains(kPrentari) && lista.contains(kPrentari)) {
        dagbok.setValue(kPrentari, lista.value(kPrentari));
        dagbokChanged = true;
    }

    bool converted = false;
    if (settings.iniFormat == 2) {
        // The ports of the invoice, insurer-form and list sections become printer definitions
        // 1..3; every document then names the first definition on its port (4 when none is).
        for (int i = 0; i < 3; ++i) {
            ValueList &def = settings.printers[size_t(i)];
            for (const QString &key : { kPort, kStyring, kStafir })
                def.setValue(key, settings.documents[size_t(i)].value(key));
            writeSection(ini, QStringLiteral("Prentari_%1").arg(i + 1), def);
        }
        // The copy is taken before the loop removes the list's Port (the list is document 2, the
        // diary document 12), so the diary can still use that port.
        const ValueList listaBefore = lista;
        for (int d = 0; d < kDocumentSections; ++d) {
            if (d == SkraPrentun || d == SkjaPrentun)
                continue;
            ValueList &doc = settings.documents[size_t(d)];
            // The diary of those versions had no port of its own: it printed on the list printer.
            const ValueList &portOf = d == Dagbok && !doc.contains(kPort) ? listaBefore : doc;
            const QString port = portOf.value(kPort).trimmed();
            int number = 4;
            for (int i = 0; i < 3; ++i)
                if (settings.printers[size_t(i)].value(kPort).trimmed().compare(port, Qt::CaseInsensitive) == 0) {
                    number = i + 1;
                    break;
                }
            doc.setValue(kPrentari, QString::number(number));
            // Once a document names a definition, these keys are dropped, so they can only come
            // from the definition.
            for (const QString &key : { kPort, kStyring, kStafir })
                doc.remove(key);
            writeSection(ini, documentSectionName(d), doc);
        }
        // IniFormat is set both in memory and in the file image, so the conversion runs only once.
        settings.iniFormat = 3;
        ini.setValue(QStringLiteral("Prentarar"), QStringLiteral("IniFormat"), QStringLiteral("3"));
        converted = true;
    }

    const QString lengd = QStringLiteral("Lengd"), form = QStringLiteral("Form");
    if (notu.contains(lengd)) {
        // Form=0 (or a missing or unreadable Form) together with Lengd=1 becomes Form=2. Otherwise
        // a missing Form becomes 0, and an existing Form is kept.
        if (lenientNumber(notu, form) == 0 && lenientNumber(notu, lengd) == 1)
            notu.setValue(form, QStringLiteral("2"));
        else if (!notu.contains(form))
            notu.setValue(form, QStringLiteral("0"));
        notu.remove(lengd);
        notuChanged = true;
    }
    if (!notu.contains(QStringLiteral("YOffset2"))) {
        notu.setValue(QStringLiteral("YOffset2"), QStringLiteral("0"));
        notuChanged = true;
    }

    // A conversion has already written the list and diary sections. The invoice section was also
    // written then, but before the Lengd and YOffset2 changes, so only it is written again.
    if (!converted) {
        if (listaChanged)
            writeSection(ini, documentSectionName(ListaPrentari), lista);
        if (dagbokChanged)
            writeSection(ini, documentSectionName(Dagbok), dagbok);
        if (notuChanged)
            writeSection(ini, documentSectionName(NotuPrentari), notu);
    } else if (notuChanged) {
        writeSection(ini, documentSectionName(NotuPrentari), notu);
    }
}

} // namespace glimra
