// What a person reads on the application form, its row dialogs and its error
// rows: the words of the form's description, never a component name; and a
// declaration reads as its question with its answers on the same row.
#include "form/controls/CheckBoxEx.h"
#include "form/grid/StringGrid.h"
#include "form/rows/DialogoFila.h"
#include "form/rows/UFmem2_6.h"
#include "form/window/FormDescription.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/support/FormFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using praxa::test::FormFixture;

// A name that cannot be an ordinary word: it holds a digit, an underscore or a
// capital after its first letter ("sol17", "as1_marq", "GridCapital").
bool pareceNombre(const QString& word) {
    return word.contains(QRegularExpression(QStringLiteral("[0-9_]|.[A-Z]")));
}

class Nombres {
public:
    // Every name given to the form's components and to the objects under `root`.
    explicit Nombres(const QObject* root) {
        for (const DescripcionComponente& d : descripcionFormulario()) {
            nombres_.insert(QString::fromStdString(d.nombre));
        }
        anadir(root);
    }
    void anadir(const QObject* root) {
        nombres_.insert(root->objectName());
        for (const QObject* o : root->findChildren<QObject*>()) {
            if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_"))) {
                nombres_.insert(o->objectName());
            }
        }
    }
    // The component name a text shows as it is written: the whole text, or a word
    // of it that only a name could be. ("Plantilla" is a word; "plantilla" shown
    // alone would be the name.)
    QString en(QString text) const {
        text.remove(QChar('&'));
        text = text.trimmed();
        if (text.endsWith(QChar(':'))) {
            text.chop(1);
        }
        if (nombres_.contains(text)) {
            return text;
        }
        for (const QString& word :
             text.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts)) {
            if (pareceNombre(word) && nombres_.contains(word)) {
                return word;
            }
        }
        return {};
    }

private:
    QSet<QString> nombres_;
};

// Every text shown inside `root` (itself included): captions, labels, titles,
// hints, list items and the headings of the grids' visible columns.
QStringList textosVisibles(QWidget* root) {
    QStringList out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w != root && !w->isVisibleTo(root)) {
            continue;
        }
        if (w->isWindow()) {
            out << w->windowTitle();
        }
        out << w->toolTip() << w->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            out << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            out << button->text();
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            out << box->title();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            out << edit->placeholderText() << edit->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) {
                out << combo->itemText(i);
            }
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i)) {
                    out << tabs->tabText(i);
                }
            }
        } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
            for (const QAction* a : bar->actions()) {
                if (a->isVisible()) {
                    out << a->text();
                }
            }
        } else if (auto* grid = qobject_cast<praxa::StringGrid*>(w)) {
            for (int c = 0; c < grid->ColCount(); ++c) {
                if (grid->Datos().ColWidths(c) > 0) {
                    out << grid->Cells(c, 0);
                }
            }
        }
    }
    out.removeAll(QString());
    return out;
}

class FormWords : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        FicheroDatos::createApplicationFile(
            (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString());
        ASSERT_TRUE(form->Abrir("app"));
        // Every page, also those the declarations show and the ones never shown.
        for (const char* page : {"pagina3", "pagina4", "pagina5", "pagina6", "pagina6b"}) {
            form->MostrarPagina(QString::fromLatin1(page), true);
        }
        form->resize(1366, 700);
        form->show();
    }
    template <typename W> W* c(const char* name) const {
        W* w = form->Componente<W>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The label that names a field.
    QString etiquetaDe(const char* name) const {
        QWidget* field = c<QWidget>(name);
        for (const QLabel* l : form->findChildren<QLabel*>()) {
            if (l->buddy() == field) {
                return l->text();
            }
        }
        return QStringLiteral("<no label>");
    }
};

TEST_F(FormWords, NoPageShowsAComponentName) {
    const Nombres nombres(form.get());
    QStringList textos;
    for (QScrollArea* page : form->findChildren<QScrollArea*>()) {
        textos << textosVisibles(page->widget());
    }
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            textos << tabs->tabText(i);
        }
    }
    for (const QString& text : textos) {
        EXPECT_EQ(nombres.en(text).toStdString(), "") << text.toStdString();
    }
    // The mandatory check names every missing field by its words too.
    form->Validar();
    ASSERT_FALSE(principal.errores.rows.empty());
    for (const auto& row : principal.errores.rows) {
        EXPECT_EQ(nombres.en(row.mensaje).toStdString(), "") << row.mensaje.toStdString();
    }
}

TEST_F(FormWords, FieldsBoxesAndButtonsReadTheirWords) {
    const struct {
        const char* control;
        const char* words;
    } labels[] = {
        {"solnif", "NIF de l'empresa"}, // NombreCampo in sentence case
        {"dadesweb", "Adreça web de l'empresa"},
        {"dadesnom", "Nom de l'empresa"}, // a field without NombreCampo
        {"despesatotalanys", "Total despesa subvencionable per anys"},
        {"projdurada", "Durada (anys)"}, // the duration is counted in whole years
        {"total_costsubv", "Total cost subvencionable (€)"},
        {"ruta", "Adjuntar memòria"},
        {"codMELVA_S_7", "Codi de la sol·licitud"},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(etiquetaDe(l.control).toStdString(), l.words) << l.control;
    }
    const struct {
        const char* button;
        const char* caption;
    } captions[] = {
        {"sol2", "Sí"},
        {"sol1", "No"},
        {"solsancionat1", "Sí"},
        {"solsancionat2", "No"},
        {"pj1", "Sí"},
        {"pj2", "No"},
        {"sol4_1", "Sí"},
        {"mesura3", "Mesura 3"},
        {"mesura10", "Altres mesures"},
        {"BitBtn3", "Suprimir arxiu"},
        {"bt_ruta", "Buscar arxiu"},
        {"lopd", ""},
    };
    for (const auto& k : captions) {
        EXPECT_EQ(c<QAbstractButton>(k.button)->text().toStdString(), k.caption) << k.button;
    }
    // A one-box declaration is its statement, which ticks the box when clicked.
    auto* lopd = c<TCheckBoxEx>("lopd");
    const QString statement =
        QString::fromUtf8("He llegit, entenc i accepto la següent Política de Privacitat");
    EXPECT_EQ(lopd->accessibleName().toStdString(), statement.toStdString());
    QLabel* label = nullptr;
    for (QLabel* l : form->findChildren<QLabel*>()) {
        label = l->text() == statement ? l : label;
    }
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(lopd->isChecked());
    // A picker whose field is never shown is not shown either.
    EXPECT_FALSE(c<QWidget>("btnAny")->isVisibleTo(form.get()));
    EXPECT_TRUE(c<QWidget>("BitBtnMes")->isVisibleTo(form.get()));
}

TEST_F(FormWords, ADeclarationIsItsQuestionWithItsAnswersOnOneRow) {
    form->findChild<QTabWidget*>(QStringLiteral("AdvPageControl1"))->setCurrentIndex(0);
    QApplication::processEvents();
    for (const char* group : {"Manifesta", "GContractacio", "GAutoritza", "manifesta_2_1",
                              "vincaltresempreses", "GNosancionat"}) {
        SCOPED_TRACE(group);
        std::vector<const DescripcionComponente*> boxes;
        QString question;
        for (const DescripcionComponente& d : descripcionFormulario()) {
            if (d.nombre == group) {
                question = QString::fromStdString(d.etiqueta);
            } else if (d.grupo == group) {
                boxes.push_back(&d);
            }
        }
        const QLabel* label = nullptr;
        for (const QLabel* l : form->findChildren<QLabel*>()) {
            label = l->text() == question ? l : label;
        }
        ASSERT_NE(label, nullptr) << question.toStdString();
        const QRect row = label->geometry();
        QMap<QString, QRect> answers;
        for (const DescripcionComponente* d : boxes) {
            auto* box = c<QAbstractButton>(d->nombre.c_str());
            EXPECT_EQ(box->parentWidget(), label->parentWidget());
            EXPECT_LT(std::abs(box->geometry().center().y() - row.center().y()), row.height());
            EXPECT_GT(box->geometry().left(), row.right());
            answers[box->text()] = box->geometry();
        }
        ASSERT_EQ(answers.size(), 2);
        EXPECT_LT(answers[QString::fromUtf8("Sí")].left(), answers[QStringLiteral("No")].left());
    }
}

TEST_F(FormWords, RowDialogsShowTheirWordsAndWholeCaptions) {
    Nombres nombres(form.get());
    QStringList abiertos;
    ui.onDialog = [&](QDialog& d) {
        abiertos << d.objectName();
        nombres.anadir(&d);
        d.show();
        for (const QString& text : textosVisibles(&d)) {
            EXPECT_EQ(nombres.en(text).toStdString(), "")
                << d.objectName().toStdString() << ": " << text.toStdString();
        }
        // Room for the whole caption in the title bar, beside its buttons.
        EXPECT_GE(d.width(), d.fontMetrics().horizontalAdvance(d.windowTitle()))
            << d.windowTitle().toStdString();
        d.close();
        return d.result();
    };
    for (const char* action : {"dpc_nuevo", "dcd2_nuevo", "dae_nuevo", "as2_nuevo", "dp_nuevo",
                               "CapitalAfegir", "nuevomateixes", "nuevominimis"}) {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    ui.onDialog = nullptr;
    EXPECT_EQ(abiertos.size(), 8) << abiertos.join(' ').toStdString();
}

} // namespace
