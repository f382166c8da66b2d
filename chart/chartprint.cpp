/*
 * Prints the patient's tooth chart. prentskali reads the scale, prentMyndSkjal lays out one page
 * with the patient's details and the teeth drawn into an image at that scale, and prentaMynd sends
 * it to the default printer. prentaMynd stops at the first failure and puts its message in villa
 * when one is given. upplysingaTexti gives the same details as tab-separated CRLF lines.
 */
#include "chart/chartprint.h"

#include "printing/printsettings.h"

#include <QPainter>

namespace glimra {

int prentskali(const PrinterSettings &printers)
{
    bool ok = false;
    const int s = printers.documents[ListaPrentari].value(QStringLiteral("VorpSkali")).trimmed().toInt(&ok);
    // A missing, non-numeric or non-positive VorpSkali gives the scale 6.
    return ok && s > 0 ? s : 6;
}

QString upplysingaTexti(const OpenPatientValues &v)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Nafn:\t") + v.name + crlf + QStringLiteral("Kennitala:\t") + v.kennitala + crlf
        + QStringLiteral("Heimili:\t") + v.address + crlf + QStringLiteral("Póstnúmer:\t") + v.postcode
        + QLatin1Char(' ') + v.place + crlf + QStringLiteral("Símar:\t") + v.phoneSummary + crlf;
}

PrintedDocument prentMyndSkjal(const OpenPatientValues &v, const TVorpGard &gard, int s, const PageMetrics &page)
{
    PrintedDocument doc;
    doc.title = QStringLiteral("Tanngarður - ") + v.name;
    doc.dpi = page.dpi;
    doc.pageSize = page.pageSize;
    doc.font = printFont(QStringLiteral("Arial"), 12, page.dpi);
    PrintedPage p;
    const QStringList lines { v.name, v.kennitala, v.address, v.postcode + QLatin1Char(' ') + v.place, v.phoneSummary };
    for (int i = 0; i < lines.size(); ++i) {
        PrintedItem text;
        // Only x follows the scale: with s = 6 the five lines start at x = 2160, at y = 300, 400 …
        // 700, and the picture goes to (600, 600).
        text.pos = QPoint(360 * s, 300 + 100 * i);
        text.text = lines.at(i);
        p.items.append(text);
    }
    // The teeth alone (no background, numbers or line), drawn from the shapes at the printer's scale.
    QImage teeth(kTanngardsStaerd * s, QImage::Format_ARGB32_Premultiplied);
    teeth.fill(Qt::transparent);
    {
        QPainter painter(&teeth);
        TeikniStillingar st = gard.teikniStillingar(s);
        st.hreinsa = false;
        st.fjordungar = false;
        st.midlina = false;
        smida_allar(painter, gard.tennur(), s, QPointF(), st);
    }
    PrintedItem picture;
    picture.pos = QPoint(100 * s, 100 * s);
    picture.picture = teeth;
    picture.pictureSize = teeth.size();
    p.items.append(picture);
    doc.pages.append(p);
    return doc;
}

bool prentaMynd(const OpenPatientValues &v, const TVorpGard &gard, int s, QString *villa)
{
    PrintTargets &targets = printTargets();
    // An empty default printer name ends the call before any metrics are asked for.
    const QString printer = targets.defaultPrinter();
    if (printer.isEmpty()) {
        if (villa)
            *villa = QStringLiteral("Enginn sjálfgefinn prentari er uppsettur á þessari tölvu.");
        return false;
    }
    const Result<PageMetrics> metrics = targets.printerMetrics(printer);
    if (!metrics) {
        if (villa)
            *villa = metrics.error();
        return false;
    }
    const Status sent = targets.printDocument(printer, prentMyndSkjal(v, gard, s, *metrics));
    if (!sent) {
        if (villa)
            *villa = sent.error();
        return false;
    }
    return true;
}

} // namespace glimra
