#pragma once
// Pictures compared with the reference images of chart/tests/golden/. A picture matches when
// at most a small share of its pixels differs by more than a small amount in any colour channel,
// so that antialiasing and fonts of another machine do not fail the test while a wrong colour or
// a shape out of place does. GLIMRA_UPDATE_GOLDEN=1 writes the references anew (look at them
// before committing); a picture that does not match is written beside the build for a look.
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace glimra::test {

struct PictureDifference {
    int pixels = 0; // pixels that differ beyond the tolerance
    int total = 0;
    QString why; // a size or file problem
};
PictureDifference comparePictures(const QImage &actual, const QImage &expected, int channelTolerance);

// Compares with golden/<name>.png; fails the test with the number of differing pixels.
::testing::AssertionResult matchesGolden(
    const QImage &actual, const QString &name, int channelTolerance = 48, double maxShare = 0.004);

} // namespace glimra::test
