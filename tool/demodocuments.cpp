// The demo practice's documents (FylgiSkj.DB): health histories, the patient's picture,
// certificates, referrals and older chart statuses.
#include "foundation/ansi.h"
#include "tool/demosections.h"

#include "chart/tooth/toothstore.h"
#include "foundation/dates.h"
#include "tool/demodata.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace glimra::demo {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Draws a 96×120 portrait on a pale background of random hue: a skin-toned oval at the top and a
// coloured oval below it that runs past the bottom edge.
QByteArray patientPicture(Rng &rng)
{
    QImage img(96, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(rng.between(0, 359), 40, 230));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(rng.between(10, 30), rng.between(60, 140), rng.between(150, 230)));
        p.drawEllipse(QRect(26, 18, 44, 54));
        p.setBrush(QColor::fromHsv(rng.between(0, 359), 120, 160));
        p.drawEllipse(QRect(8, 76, 80, 70));
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // If JPEG writing fails, the buffer is emptied and rewound and a PNG is written instead. The
    // document name stays "Stofnmynd.jpg".
    if (!img.save(&buf, "JPG", 80)) {
        bytes.clear();
        buf.seek(0);
        img.save(&buf, "PNG");
    }
    return bytes;
}

// The chart's status kept now and then at a visit, as the chart's "older statuses" keep it.
void PatientMaker::statusDocument(Patient &p, const Visit &v, const History &h)
{
    Rng &r = m_rng;
    const int day = v.day;
    // Only visits whose history takes a status can give one, and then with probability 0.3; the
    // chart text is converted with toAnsi.
    if (h.takesStatus && r.chance(0.3))
        p.documents << QVariantList { p.uniq, kSkjalTegundStatus, 0, day, 0, 0, toAnsi(eldriStatusTexti(p.teeth)),
            tr8("Status ") + Day_text(day), QStringLiteral("Status_") + Day_text_ddmmyyyy(day) };
}

// Documents taken in: a health history, now and then a picture or a certificate.
void PatientMaker::takeDocuments(Patient &p)
{
    Rng &r = m_rng;
    // About 15 % of patients aged 16 or more get a health history, stored as UTF-8 key=value lines
    // with CRLF endings, of type 8 and dated at registration. Every answer is drawn on its own,
    // except pregnancy, which is always "Nei".
    if (p.ageNow >= 16 && r.chance(0.15)) {
        const QString lines
            = tr8("Hjartasjúkdómar=%1\r\nHár blóðþrýstingur=%2\r\nSykursýki=%3\r\nOfnæmi=%4\r\nLyf=%5\r\n"
                  "Reykir=%6\r\nÞungun=Nei\r\n")
                  .arg(r.chance(0.08) ? tr8("Já") : tr8("Nei"), r.chance(0.15) ? tr8("Já") : tr8("Nei"),
                      r.chance(0.06) ? tr8("Já") : tr8("Nei"), r.chance(0.1) ? tr8("Pensilín") : QString(),
                      r.chance(0.2) ? r.pick(drugs()).name : QString(), r.chance(0.15) ? tr8("Já") : tr8("Nei"));
        p.documents << QVariantList { p.uniq, 8, 0, p.reg, 0, 0, lines.toUtf8(), tr8("Heisufarssaga"), QString() };
    }
    // 2 % get a picture of type 3; it is the only document here whose sixth field is 1.
    if (r.chance(0.02))
        p.documents << QVariantList { p.uniq, 3, 0, p.reg, 0, 1, patientPicture(r), QStringLiteral("Stofnmynd.jpg"),
            QString() };
    // 1 % of adults get a certificate of type 5, dated at their last visit.
    if (p.ageNow >= 18 && r.chance(0.01))
        p.documents << QVariantList { p.uniq, 5, 0, p.lastVisit, 0, 0,
            tr8("Efni=Vottorð vegna tannmeðferðar\r\nDags=%1\r\n").arg(Day_text(p.lastVisit)).toUtf8(), tr8("Vottorð"),
            QString() };
}

} // namespace glimra::demo
