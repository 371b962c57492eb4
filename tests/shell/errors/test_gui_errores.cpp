#include "shell/errors/UInfoErrores2.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

#include <QLineEdit>
#include <QTableWidget>

using namespace praxa;
using praxa::test::ShellTest;

namespace {

TEST(ErroresLines, LineasFilaTable) {
    // 400 pixels: N = int(375 / 7.2) = 52, so a line holds 53 characters.
    struct Case {
        QString text;
        int width;
        int lines;
    } cases[] = {
        {QString(), 400, 1},
        {QString(53, u'x'), 400, 1},
        {QString(300, u'x'), 400, 1}, // no break character: one line however long
        {QString(52, u'x') + QStringLiteral(" yyyy"), 400, 2},
        {QString(40, u'x') + QStringLiteral(",") + QString(40, u'y'), 400, 2},
        {QString(40, u'x') + QStringLiteral("-") + QString(40, u'y') + QStringLiteral(".") +
             QString(40, u'z'),
         400, 3},
        {QStringLiteral("a\nb\nc"), 400, 3},
        // Quotation marks wrap as ordinary characters.
        {QStringLiteral("\"") + QString(60, u'x') + QStringLiteral("\" ") + QString(10, u'y'), 400,
         2},
        {QString(20, u'x') + QStringLiteral(" ") + QString(20, u'y'), 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TFErrores::LineasTexto(c.text, c.width), c.lines);
    }
}

TEST(Errores, RowsMarkersAndNames) {
    TFErrores e;
    EXPECT_FALSE(e.HayErrores());
    auto* field = new QLineEdit(&e);
    field->setObjectName(QStringLiteral("solnif"));
    e.AnadirError(QStringLiteral("Empresa"), QStringLiteral("Ha d'introduir un CIF v\u00e0lid"),
                  field);
    EXPECT_EQ(e.grid()->rowCount(), 1); // the first error writes row 0
    e.setIdioma(QStringLiteral("es"));
    e.AnadirError(QStringLiteral("Otra"), QStringLiteral("x"), nullptr);
    EXPECT_EQ(e.grid()->rowCount(), 2);
    EXPECT_EQ(e.grid()->item(0, 0)->text(),
              QStringLiteral("[Error] Ha d'introduir un CIF v\u00e0lid-Sol\u00b7licitud: Empresa"));
    EXPECT_EQ(e.grid()->item(0, 1)->text(), QStringLiteral("solnif"));
    EXPECT_EQ(e.grid()->item(1, 0)->text(), QStringLiteral("[Error] x-Solicitud: Otra"));
    EXPECT_EQ(e.ExtraerNombreSolicitud(e.grid()->item(1, 0)->text()), QStringLiteral("Otra"));
    e.setIdioma(QStringLiteral("cat"));
    EXPECT_EQ(e.ExtraerNombreSolicitud(e.grid()->item(0, 0)->text()), QStringLiteral("Empresa"));
    EXPECT_EQ(e.HintFila(0), QStringLiteral("Faci doble click per anar a l'error."));
    e.setIdioma(QStringLiteral("en"));
    EXPECT_EQ(e.ExtraerNombreSolicitud(QStringLiteral("x")),
              QStringLiteral("Idioma no v\u00e1lido"));
    EXPECT_EQ(e.grid()->item(0, 0)->background().color(), QColor(255, 251, 240));
    EXPECT_EQ(e.grid()->item(1, 0)->background().color(), QColor(Qt::white));
    e.LimpiarErrores();
    EXPECT_FALSE(e.HayErrores());
    EXPECT_EQ(e.grid()->rowCount(), 1);
    EXPECT_TRUE(e.HintFila(0).isEmpty());
    EXPECT_TRUE(e.HintFila(-1).isEmpty());
}

class ErroresTest : public ShellTest {};

TEST_F(ErroresTest, DoubleClickOpensAClosedApplicationAndGoesToTheField) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    TFPrincipal w;
    w.FormActivate();
    TFErrores* e = w.FErrores();
    auto* field = new QLineEdit(&w);
    field->setObjectName(QStringLiteral("solcif"));
    e->AnadirError(QStringLiteral("A"), QStringLiteral("El camp \u00e9s obligatori"), field);
    e->grid()->setCurrentCell(0, 0);
    e->gridDblClick();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->handle->nombre, QStringLiteral("A"));
    EXPECT_EQ(forms[0]->handle->irA, QStringList{QStringLiteral("solcif")});
    e->gridDblClick(); // now open: the same window, no second one
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->handle->irA.size(), 2);
}

TEST_F(ErroresTest, PrintingWritesTheRowsWithoutControlNames) {
    TFErrores e;
    QString printed;
    shellServices().printHtml = [&](const QString& path, QWidget*) { printed = path; };
    auto* field = new QLineEdit(&e);
    field->setObjectName(QStringLiteral("solcif"));
    e.AnadirError(QStringLiteral("A"), QStringLiteral("<dada> & m\u00e9s"), field);
    e.Imprimir1Click();
    ASSERT_FALSE(printed.isEmpty());
    const std::string html = readFileBytes(printed.toStdString());
    EXPECT_NE(html.find("[Error] &lt;dada&gt; &amp; m\u00e9s-Sol\u00b7licitud: A"),
              std::string::npos);
    EXPECT_EQ(html.find("solcif"), std::string::npos);
    EXPECT_EQ(printed.toStdString(), (program / "errores.html").string());
}

} // namespace
