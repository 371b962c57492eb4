// The main window tells the output code which application window is active.
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

using praxa::test::ShellTest;

namespace {

class SolicitudActivaTest : public ShellTest {};

TEST_F(SolicitudActivaTest, IsTheLastOpenedApplicationWindow) {
    TFPrincipal w;
    EXPECT_EQ(w.SolicitudActiva(), nullptr);
    for (const char* name : {"a", "b"}) {
        writeStored(name, header("PRAXA18", "31/05/2018"));
        w.AbrirSolicitud(QString::fromLatin1(name));
        EXPECT_EQ(w.SolicitudActiva(), forms.back());
    }
}

} // namespace
