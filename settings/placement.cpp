#include "settings/placement.h"

#include <QStringList>

namespace glimra {

namespace {
QList<int> numbers(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok)
            break;
        out << n;
    }
    return out;
}
} // namespace

RestoredPlacement restorePlacement(const QString &stored, const QRect &designed, bool resizable, const QSize &screen)
{
    RestoredPlacement r;
    const int colon = stored.indexOf(QLatin1Char(':'));
    const QString place = (colon < 0 ? stored : stored.left(colon)).trimmed();
    const QString state = colon < 0 ? QString() : stored.mid(colon + 1).trimmed();
    const QList<int> n = numbers(place);
    r.geometry = designed;
    if (n.size() >= 2) {
        r.geometry.moveTo(n[0], n[1]);
        if (resizable && n.size() >= 4) {
            r.geometry.setWidth(qMin(n[2], screen.width()));
            r.geometry.setHeight(qMin(n[3], screen.height()));
        }
        if (r.geometry.left() + r.geometry.width() > screen.width())
            r.geometry.moveLeft(screen.width() - r.geometry.width());
        if (r.geometry.top() + r.geometry.height() > screen.height())
            r.geometry.moveTop(screen.height() - r.geometry.height());
        // A window larger than the screen keeps its title bar on it.
        r.geometry.moveTo(qMax(0, r.geometry.left()), qMax(0, r.geometry.top()));
        r.listValue = stored;
    } else {
        r.centred = true;
        r.geometry.moveTo(
            qMax(0, (screen.width() - designed.width()) / 2), qMax(0, (screen.height() - designed.height()) / 2));
        r.listValue = QStringLiteral("%1 %2").arg(r.geometry.left()).arg(r.geometry.top());
    }
    r.maximised = state.compare(QLatin1String("Max"), Qt::CaseInsensitive) == 0;
    r.minimised = state.compare(QLatin1String("Min"), Qt::CaseInsensitive) == 0;
    return r;
}

QString placementText(const QRect &g, bool maximised, bool minimised)
{
    QString text = QStringLiteral("%1 %2 %3 %4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height());
    if (maximised)
        text += QStringLiteral(":Max");
    else if (minimised)
        text += QStringLiteral(":Min");
    return text;
}

QList<int> restoreGridColumns(const QString &stored, const QList<int> &current, bool *wasStored)
{
    QList<int> out = current;
    const QList<int> n = numbers(stored);
    if (wasStored)
        *wasStored = !stored.trimmed().isEmpty();
    for (int i = 0; i < n.size() && i < out.size(); ++i)
        out[i] = n[i];
    if (!n.isEmpty() && !out.isEmpty() && out[0] < 44)
        out[0] = 44;
    return out;
}

QString gridColumnsText(const QList<int> &widths)
{
    QString text;
    for (int w : widths)
        text += QString::number(w) + QLatin1Char(' ');
    return text;
}

} // namespace glimra
