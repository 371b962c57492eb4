// A test with one application form: a temporary program folder holding what the
// form needs at start (settings, message library), a main window stand-in that
// can name an active application window, and scripted message boxes.
#pragma once

#include "form/application/UVDRKCoop.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace praxa::test {

struct PrincipalConSolicitud : PrincipalConstants {
    QWidget* SolicitudActiva() override { return activa; }
    QWidget* activa = nullptr;
};

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.ok());
        setPrincipal(&principal);
        form = std::make_unique<TFVDRKCoop>();
    }
    void TearDown() override {
        form.reset();
        setPrincipal(nullptr);
        AppPaths::setProgramDir({});
    }

    ProgramFolder program;
    PrincipalConSolicitud principal;
    ScriptedUi ui;
    std::unique_ptr<TFVDRKCoop> form;
};

} // namespace praxa::test
