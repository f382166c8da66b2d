// The main of every test program: a QApplication (offscreen unless a platform is set),
// the Icelandic test seams' defaults, then GoogleTest. A fault of the program (a table, field or
// index name the catalogue does not know) fails the test that meets it.
#include "foundation/programfault.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VellanTest"));
    QApplication::setApplicationName(QStringLiteral("GlimraTests"));
    testing::InitGoogleMock(&argc, argv);
    glimra::setFaultHandler([](const QString &caption, const QString &text) {
        ADD_FAILURE() << "program fault: " << caption.toStdString() << ": " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
