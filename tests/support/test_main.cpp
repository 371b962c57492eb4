// Shared main of every test executable: the locale, a QApplication on the
// offscreen platform, so widget tests run headless, then GoogleTest.
//
// Tests run in C.UTF-8, or in the locale PRAXA_TEST_LOCALE names (scripts/test.sh
// runs the suite once more in ca_ES.UTF-8, the applicants' own). LC_ALL and LANG
// are set before Qt sets the C locale from them, and pass on to every program a
// test starts.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QByteArray pedido = qgetenv("PRAXA_TEST_LOCALE");
    const QByteArray locale = pedido.isEmpty() ? QByteArrayLiteral("C.UTF-8") : pedido;
    qputenv("LC_ALL", locale);
    qputenv("LANG", locale);
    // A locale the machine lacks would leave everything in "C" and prove nothing.
    if (std::setlocale(LC_ALL, "") == nullptr) {
        std::fprintf(stderr, "The locale %s is not installed (scripts/setup.sh generates it).\n",
                     locale.constData());
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Outside a desktop session, so that the system proxy the tests set through
    // the environment is not overruled by the developer's own desktop settings.
    for (const char* v : {"DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"}) {
        qunsetenv(v);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
