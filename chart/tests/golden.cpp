/*
 * Compares a drawn picture with a reference PNG kept under the source tree. comparePictures counts
 * the pixels whose largest red, green or blue difference exceeds a tolerance. matchesGolden finds
 * the reference by name and, depending on GLIMRA_UPDATE_GOLDEN, either writes the picture as the
 * new reference or compares it and turns the count into a gtest result. On a mismatch it saves the
 * drawn picture to the temp folder and names that file.
 */
#include "golden.h"

#include "testsupport/fakes.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace glimra::test {

PictureDifference comparePictures(const QImage &actual, const QImage &expected, int channelTolerance)
{
    PictureDifference d;
    // A missing or unreadable reference sets only why, and pixels and total stay 0. matchesGolden
    // tests why first, because 0 <= maxShare × 0 would otherwise pass.
    if (expected.isNull()) {
        d.why = QStringLiteral("no reference picture");
        return d;
    }
    if (actual.size() != expected.size()) {
        d.why = QStringLiteral("size %1×%2, reference %3×%4")
                    .arg(actual.width())
                    .arg(actual.height())
                    .arg(expected.width())
                    .arg(expected.height());
        return d;
    }
    // Both images are turned into 32-bit RGB so that each scanline can be read as an array of
    // QRgb, whatever their stored format. Alpha is never compared.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    d.total = a.width() * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pe = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = std::abs(qRed(pa[x]) - qRed(pe[x]));
            const int dg = std::abs(qGreen(pa[x]) - qGreen(pe[x]));
            const int db = std::abs(qBlue(pa[x]) - qBlue(pe[x]));
            // One channel over the tolerance is enough. With 48, a pixel (200, 10, 10) against
            // (255, 0, 0) differs by 55 in red and counts.
            if (qMax(dr, qMax(dg, db)) > channelTolerance)
                ++d.pixels;
        }
    }
    return d;
}

::testing::AssertionResult matchesGolden(
    const QImage &actual, const QString &name, int channelTolerance, double maxShare)
{
    const QString path = QDir(sourceDir()).filePath(QStringLiteral("chart/tests/golden/%1.png").arg(name));
    // The value is 0 when the variable is unset or not a number, so only the value 1 rewrites the
    // references.
    if (qEnvironmentVariableIntValue("GLIMRA_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        if (!actual.save(path))
            return ::testing::AssertionFailure() << "could not write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    const PictureDifference d = comparePictures(actual, QImage(path), channelTolerance);
    // Example: a 250 × 420 picture has 105000 pixels, and the default share 0.004 lets up to 420
    // of them differ.
    if (d.why.isEmpty() && d.pixels <= maxShare * d.total)
        return ::testing::AssertionSuccess();
    // Whether this save succeeds is not checked. The failure message names the path either way.
    const QString seen = QDir::temp().filePath(QStringLiteral("glimra-golden-%1.png").arg(name));
    actual.save(seen);
    auto failure = ::testing::AssertionFailure() << name.toStdString() << ": ";
    if (!d.why.isEmpty())
        failure << d.why.toStdString();
    else
        failure << d.pixels << " of " << d.total << " pixels differ";
    return failure << " (the picture drawn: " << seen.toStdString() << ")";
}

} // namespace glimra::test
