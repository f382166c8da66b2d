/*
 * Converts the window-placement list's texts to and from geometry. restorePlacement reads a stored
 * placement and keeps the window on the screen, and placementText writes the same form back. The
 * grid pair does the same for column widths, and all of them go through the space-separated
 * integers that numbers parses.
 */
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
        // Reading stops at the first part that is not an integer, so "10 20 x 40" gives only 10
        // and 20.
        if (!ok)
            break;
        out << n;
    }
    return out;
}
} // namespace

RestoredPlacement restorePlacement(
    const QString &stored, const QSize &designed, bool resizable, const QSize &screen, const QRect &centreOn)
{
    RestoredPlacement r;
    const int colon = stored.indexOf(QLatin1Char(':'));
    const QString place = (colon < 0 ? stored : stored.left(colon)).trimmed();
    const QString state = colon < 0 ? QString() : stored.mid(colon + 1).trimmed();
    const QList<int> n = numbers(place);
    r.geometry = QRect(QPoint(0, 0), designed);
    // Two numbers are enough to place the window; a stored width and height count only for a
    // resizable window and are cut to the screen size.
    if (n.size() >= 2) {
        r.geometry.moveTo(n[0], n[1]);
        if (resizable && n.size() >= 4) {
            r.geometry.setWidth(qMin(n[2], screen.width()));
            r.geometry.setHeight(qMin(n[3], screen.height()));
        }
        // For example, a window 400 pixels wide at left 800 on a screen 1024 pixels wide moves to
        // left 624.
        if (r.geometry.left() + r.geometry.width() > screen.width())
            r.geometry.moveLeft(screen.width() - r.geometry.width());
        if (r.geometry.top() + r.geometry.height() > screen.height())
            r.geometry.moveTop(screen.height() - r.geometry.height());
        // A window larger than the screen keeps its title bar on it.
        r.geometry.moveTo(qMax(0, r.geometry.left()), qMax(0, r.geometry.top()));
        r.listValue = stored;
    } else {
        r.centred = true;
        const QRect over = centreOn.isValid() ? centreOn : QRect(QPoint(0, 0), screen);
        r.geometry.moveCenter(over.center());
        // The centred corner is clamped so the designed size fits on the screen, and only that
        // corner goes into the list value.
        r.geometry.moveTo(qBound(0, r.geometry.left(), qMax(0, screen.width() - designed.width())),
            qBound(0, r.geometry.top(), qMax(0, screen.height() - designed.height())));
        r.listValue = QStringLiteral("%1 %2").arg(r.geometry.left()).arg(r.geometry.top());
    }
    r.maximised = state.compare(QLatin1String("Max"), Qt::CaseInsensitive) == 0;
    r.minimised = state.compare(QLatin1String("Min"), Qt::CaseInsensitive) == 0;
    return r;
}

QPoint frameCornerOf(const QRect &clientGeometry, const QPoint &clientOffsetInFrame)
{
    return clientGeometry.topLeft() - clientOffsetInFrame;
}

QString placementText(const QPoint &corner, const QSize &size, bool maximised, bool minimised)
{
    QString text = QStringLiteral("%1 %2 %3 %4").arg(corner.x()).arg(corner.y()).arg(size.width()).arg(size.height());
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
    // The 44-pixel floor applies only when the stored text gave a number. Empty or unreadable text
    // leaves the current widths as they are, and stored widths beyond the current columns are
    // ignored.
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
