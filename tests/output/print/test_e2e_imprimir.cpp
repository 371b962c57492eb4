// Printing through the program folder's PDF pipeline: the shipped page templates
// filled from a form become one PDF, the draft without code, the final with it;
// the printed pages read as the screens do, and the draft's watermark lies under
// what is written on the page.
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/rows/DialogoFila.h"
#include "form/window/FormDescription.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/package/UTXMLKVELLS.h"
#include "output/package/UVDRKCoopSalida.h"
#include "output/print/UPipelinePDF.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "tests/support/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// The output of a poppler tool.
QByteArray poppler(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    return p.readAllStandardOutput();
}

// The text of a PDF with every run of blanks and line breaks made one blank.
QString textoPdf(const QString& pdf) {
    return QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}))
        .simplified();
}

// The text of each sheet of the PDF.
QStringList hojasDe(const QString& pdf) {
    return QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}))
        .split(QChar('\f'));
}

// The sheet (from 1) on which each word first appears.
std::map<QString, int> hojaDeCadaPalabra(const QStringList& hojas) {
    std::map<QString, int> out;
    for (int f = 0; f < hojas.size(); ++f) {
        for (const QString& w : hojas[f].split(QRegularExpression(QStringLiteral("\\s+")))) {
            out.emplace(w, f + 1);
        }
    }
    return out;
}

// No row is drawn taller than its lines: under the last line of a sheet, down
// to the foot of what the sheet prints (28 mm above the paper's edge), the paper
// is blank, where a row stretched to the foot draws its borders. Each sheet
// carries some text that `texto` matches. The sheets are read in grey at 36 dpi,
// half a pixel a point.
void sinFilasHastaElPie(const QString& pdf, const QRegularExpression& texto) {
    QTemporaryDir grises;
    poppler(QStringLiteral("pdftoppm"), {"-r", "36", "-gray", pdf, grises.filePath("h")});
    const QStringList pgms = QDir(grises.path()).entryList({"h-*.pgm"}, QDir::Files, QDir::Name);
    const QStringList cajas =
        QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}))
            .split(QStringLiteral("<page "))
            .mid(1);
    ASSERT_EQ(pgms.size(), cajas.size());
    const double pie = 842 - 28 / 25.4 * 72;
    for (int f = 0; f < cajas.size(); ++f) {
        EXPECT_TRUE(cajas[f].contains(texto)) << "sheet " << f + 1;
        double ultima = 0; // the foot of the sheet's last line
        static const QRegularExpression yMax(QStringLiteral("yMax=\"([0-9.]+)\""));
        for (auto it = yMax.globalMatch(cajas[f]); it.hasNext();) {
            const double y = it.next().captured(1).toDouble();
            ultima = y < pie ? std::max(ultima, y) : ultima;
        }
        QFile file(grises.filePath(pgms[f]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pgm = file.readAll();
        const QList<QByteArray> size = pgm.left(40).split('\n').value(1).split(' ');
        const int w = size.value(0).toInt();
        const int h = size.value(1).toInt();
        const qsizetype start = pgm.size() - static_cast<qsizetype>(w) * h;
        int oscuro = 255;
        for (int y = static_cast<int>((ultima + 12) / 2);
             y < std::min(h, static_cast<int>(pie / 2)); ++y) {
            for (int x = 0; x < w; ++x) {
                oscuro = std::min(oscuro, static_cast<int>(static_cast<unsigned char>(
                                              pgm.at(start + y * w + x))));
            }
        }
        EXPECT_GT(oscuro, 240) << "sheet " << f + 1 << ", last line at " << ultima << " pt";
    }
}

class Impresion : public ::testing::Test {
protected:
    void SetUp() override {
        const QString shipped = QStringLiteral(PRAXA_PROGRAM_DIR "/");
        for (const char* f : {"praxa.ini", "libTervola.so"}) {
            ASSERT_TRUE(QFile::copy(shipped + f, program.filePath(f)));
        }
        for (const char* dir :
             {"Plantillas", "java", "java/temporals", "PDF", "Sol\u00b7licituds"}) {
            ASSERT_TRUE(QDir(program.path()).mkpath(QString::fromUtf8(dir)));
        }
        for (const char* dir : {"Plantillas", "java"}) {
            for (const QString& f : QDir(shipped + dir).entryList(QDir::Files)) {
                ASSERT_TRUE(
                    QFile::copy(shipped + dir + "/" + f, program.filePath(dir + ("/" + f))));
            }
        }
        praxa::AppPaths::setProgramDir(program.path().toStdString());
        praxa::setPrincipal(&principal);
        FicheroDatos::createApplicationFile(
            (principal.ObtenerRutaSolicitudes() + "Nova.mlv").toStdString());
        ServiciosImpresion s;
        s.comprobarAcrobat = [](QString& ruta, QString&) {
            ruta = QStringLiteral("acrobat");
            return 0;
        };
        s.buscarJava = [] { return java(); };
        s.abrirPDF = [this](const QString&, const QString& pdf, const std::function<void()>&) {
            opened.push_back(pdf);
        };
        InstalarSalidaFormulario(std::move(s));
    }
    void TearDown() override {
        EstablecerOperacionesSalida({});
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    static QString java() { return QStringLiteral(PRAXA_PROGRAM_DIR "/jre/bin/java"); }
    void expectNoMessages() const {
        for (const praxa::test::ShownMessage& m : ui.shown) {
            ADD_FAILURE() << m.text.toStdString();
        }
    }

    QTemporaryDir program;
    praxa::PrincipalConstants principal;
    praxa::test::ScriptedUi ui;
    std::vector<QString> opened;
};

TEST_F(Impresion, DraftAndFinalPdfFromTheShippedTemplates) {
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        form.Solicitud.Get_cabecera().Set_codigoMELVA("18AB1234");
        form.Componente<TPBEditEx>("solemp")->setText("Cooperativa L'Olivera & Fills");
        form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
        form.Imprimir(true, nullptr);
        form.Imprimir(false, nullptr);
    }
    expectNoMessages();
    const QString pdfs = program.filePath("PDF/");
    ASSERT_EQ(opened, (std::vector<QString>{pdfs + "Esborrany_Nova.pdf", pdfs + "Nova.pdf"}));
    for (const QString& pdf : opened) {
        EXPECT_EQ(praxa::readFileBytes(pdf.toStdString()).substr(0, 5), "%PDF-");
    }
    EXPECT_TRUE(QDir(program.filePath("java/temporals")).isEmpty());
    EXPECT_TRUE(QDir(program.filePath("Plantillas")).entryList({"*.xml"}).isEmpty());
    // The final print also wrote the submission document into its first page.
    EXPECT_TRUE(QFile::exists(program.filePath("xml_envio.xml")));
    const QString final = textoPdf(opened[1]);
    EXPECT_TRUE(final.contains(QStringLiteral("PRAXA 18AB1234"))) << final.toStdString();
    EXPECT_TRUE(final.contains(QStringLiteral("Cooperativa L'Olivera & Fills")));
    // A draft has no code, and the style that hides the print button holds.
    const QString draft = textoPdf(opened[0]);
    EXPECT_FALSE(draft.contains(QStringLiteral("PRAXA 18AB1234")));
    const QString printButton = QStringLiteral("Imprimiu aquest formulari");
    EXPECT_TRUE(final.contains(printButton));
    EXPECT_FALSE(draft.contains(printButton));
    // The pages share their fonts: each is embedded at most twice (the converter
    // draws the first and the second half of the pages of an application of this
    // size at once), however many pages use it.
    for (const QString& pdf : opened) {
        const QStringList fonts =
            QString::fromUtf8(poppler(QStringLiteral("pdffonts"), {pdf})).split('\n').mid(2);
        QStringList names;
        for (const QString& font : fonts) {
            names << font.section(' ', 0, 0);
        }
        names.removeAll(QString());
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            EXPECT_LE(names.count(name), 2) << names.join(' ').toStdString();
        }
    }
}

TEST_F(Impresion, ADamagedTemplateIsNamed) {
    const std::string plantilla =
        program.filePath("Plantillas/PRAXA18_formulari_pag2-4.bd").toStdString();
    const std::string sana = praxa::readFileBytes(plantilla);
    const std::string casos[] = {
        sana.substr(0, sana.size() / 2),                         // cut short
        sana.substr(0, 24) + std::string(sana.size() - 24, 'x'), // overwritten
    };
    for (const std::string& malmesa : casos) {
        praxa::writeFileAtomic(plantilla, malmesa);
        ui.shown.clear();
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        form.Imprimir(true, nullptr);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.lastText().contains(QString::fromStdString(plantilla) +
                                           QStringLiteral("\" est\u00e0 malmesa")))
            << ui.lastText().toStdString();
    }
    EXPECT_TRUE(opened.empty());
}

// Every section title, field label and declaration of the printed pages is
// there, in the screens' words; no component name, placeholder or hidden field.
TEST_F(Impresion, TheDraftReadsAsTheForm) {
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        // Both annex sheets are printed; a hidden field's value must not be.
        form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
        form.Componente<TCheckBoxEx>("sol4_1")->setChecked(true);
        form.Componente<TPBEditEx>("dadesfax")->setText("ValorAmagat");
        form.Imprimir(true, nullptr);
    }
    expectNoMessages();
    ASSERT_EQ(opened.size(), 1u);
    const QString text = textoPdf(opened[0]);
    QStringList expected;
    for (const char* page :
         {"sc1", "sc2", "sc10", "sc9", "ScrollBox10", "ScrollBox1", "sc8", "sc7", "sc5", "sc6b"}) {
        for (const SeccionPagina& s : disposicionPagina(page)) {
            if (!s.seccion) {
                continue;
            }
            expected << QString::fromStdString(s.seccion->titulo);
            for (const ElementoPagina& e : s.elementos) {
                const bool una = e.componentes.size() == 1;
                if (e.tipo == ElementoPagina::Tipo::Campo ||
                    e.tipo == ElementoPagina::Tipo::Declaracion) {
                    expected << QString::fromStdString(una ? e.componentes[0]->etiqueta
                                                           : e.componente->etiqueta);
                }
            }
        }
    }
    for (const QString& words : expected) {
        EXPECT_TRUE(text.contains(QString(words).simplified())) << words.toStdString();
    }
    EXPECT_TRUE(QString(text).remove(QChar(' ')).contains(QStringLiteral("ESBORRANY")));
    EXPECT_FALSE(text.contains(QStringLiteral("ValorAmagat")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tipus empresa"))); // the hidden C_150 to C_153
    // The block of the other assistants is left out while their grid is empty.
    EXPECT_FALSE(text.contains(QStringLiteral("Dades altres assistents")));
    const QRegularExpression placeholder(QStringLiteral("#\\w+#"));
    EXPECT_FALSE(text.contains(placeholder)) << text.toStdString();
    QSet<QString> names;
    for (const DescripcionComponente& d : descripcionFormulario()) {
        names.insert(QString::fromStdString(d.nombre));
    }
    // A name that cannot be an ordinary word: a digit, an underscore or a capital
    // after its first letter ("sol17", "as1_marq", "GridCapital").
    const QRegularExpression nameLike(QStringLiteral("[0-9_]|.[A-Z]"));
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts)) {
        EXPECT_FALSE(word.contains(nameLike) && names.contains(word)) << word.toStdString();
    }
}

// The number of sheets of a PDF.
int paginas(const QString& pdf) {
    const QString info = QString::fromUtf8(poppler(QStringLiteral("pdfinfo"), {pdf}));
    return info.section(QStringLiteral("Pages:"), 1).simplified().section(' ', 0, 0).toInt();
}

// The number of the PDF's page that holds the words (0: none).
int paginaDe(const QString& pdf, const QString& words) {
    const int pages = paginas(pdf);
    for (int p = 1; p <= pages; ++p) {
        const QString n = QString::number(p);
        if (QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {"-f", n, "-l", n, pdf, "-"}))
                .simplified()
                .contains(words)) {
            return p;
        }
    }
    return 0;
}

// A Catalan company's application as an applicant fills it: long texts, other aid
// in several rows, both annex sheets.
void omplir(TFVDRKCoop& form) {
    const std::pair<const char*, const char*> edits[] = {
        {"solemp", "Construccions Met\u00e0l\u00b7liques del Vall\u00e8s, SL"},
        {"solnif", "B12345674"},
        {"soldni", "38123456Z"},
        {"dadesreplegalnom", "Montserrat"},
        {"dadesreplegalcognom1", "Puigdom\u00e8nech"},
        {"dadesreplegalcognom2", "i Ferrer"},
        {"dadescarrec", "Gerent"},
        {"solmunif", "Sabadell"},
        {"soldiaf", "15"},
        {"solmesf", "Juny "},
        {"solproject_2", "Comunitat QUIREL de fabricaci\u00f3 avan\u00e7ada del Vall\u00e8s"},
        {"comunidad", "Comunidad QUIREL de fabricaci\u00f3n avanzada del Vall\u00e9s"},
    };
    for (const auto& [name, text] : edits) {
        form.Componente<TPBEditEx>(name)->setText(QString::fromUtf8(text));
    }
    form.Componente<TMemoEx>("dadgmem")->setText(QString::fromUtf8(
        "Digitalitzaci\u00f3 de la l\u00ednia de soldadura robotitzada per reduir "
        "rebuigs i consum energ\u00e8tic.\r\nInclou sensors, an\u00e0lisi de dades "
        "i formaci\u00f3 del personal de planta."));
    form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
    form.Componente<TCheckBoxEx>("sol4_1")->setChecked(true);
    auto files = [&](const char* grid, const std::vector<QStringList>& rows) {
        auto* g = form.Componente<praxa::StringGrid>(grid);
        g->setRowCount(static_cast<int>(rows.size()) + 1);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c) {
                g->setCells(c, r + 1, rows[static_cast<std::size_t>(r)][c]);
            }
        }
    };
    std::vector<QStringList> ajuts;
    for (int i = 0; i < 4; ++i) {
        ajuts.push_back(
            {QStringLiteral("Ajuntament de Sabadell"), QStringLiteral("IDI-2018034%1").arg(i),
             QString::fromUtf8("Digitalitzaci\u00f3 de la l\u00ednia de soldadura"),
             QStringLiteral("12/03/2018"), QStringLiteral("1.250.000,00"),
             QStringLiteral("28/05/2018"), QStringLiteral("980.000,00"),
             QStringLiteral("245.000,00"), QStringLiteral("0,00"), QStringLiteral("0,00"),
             QString::fromUtf8("Pendent de justificaci\u00f3")});
    }
    ajuts.push_back({QString::fromUtf8("Ag\u00e8ncia per a la Competitivitat de l'Empresa"),
                     QStringLiteral("ACE-2017-PR-00871"), QStringLiteral("Sensors de qualitat"),
                     QStringLiteral("05/10/2017"), QStringLiteral("320.000,00"),
                     QStringLiteral("15/12/2017"), QStringLiteral("300.000,00"),
                     QStringLiteral("90.000,00"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                     QStringLiteral("Concedit")});
    files("mem2_5", ajuts);
    files("as2", {{QStringLiteral("Marta Soler"), QString::fromUtf8("Directora t\u00e8cnica")},
                  {QStringLiteral("Jordi Vila"), QString::fromUtf8("Cap de producci\u00f3")}});
}

// What the applicant reads on paper: cells that keep dates, amounts and codes
// whole, every memo line once, the signature's year and a place to sign with the
// signer's name and NIF, the annexes in the screens' order, Catalan words, and the
// block of the other assistants.
TEST_F(Impresion, ARealApplicationReadsWholeOnPaper) {
    QStringList liniesResum;
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        // Memo lines are those the memos show at the screen's size.
        form.resize(1366, 768);
        form.show();
        omplir(form);
        liniesResum = form.Componente<TMemoEx>("dadgmem")->Lineas();
        form.Imprimir(true, nullptr);
    }
    expectNoMessages();
    ASSERT_EQ(opened.size(), 1u);
    const QString text = textoPdf(opened[0]);
    // Each line the summary shows on the screen is one printed line, never
    // wrapped again on paper.
    QStringList impreses;
    for (const QString& l :
         QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {opened[0], QStringLiteral("-")}))
             .split(QChar('\n'))) {
        impreses << l.simplified();
    }
    ASSERT_GE(liniesResum.size(), 2);
    for (const QString& linia : liniesResum) {
        EXPECT_TRUE(impreses.contains(linia.simplified())) << linia.toStdString();
    }
    const QStringList words = text.split(QChar(' '));
    // Each value of the five rows whole, as often as it was written.
    for (const auto& [whole, times] : {std::pair{"12/03/2018", 4},
                                       {"28/05/2018", 4},
                                       {"1.250.000,00", 4},
                                       {"980.000,00", 4},
                                       {"IDI-20180340", 1},
                                       {"IDI-20180343", 1},
                                       {"ACE-2017-PR-00871", 1},
                                       {"Ajuntament", 4},
                                       {"Sabadell", 5},
                                       {"Competitivitat", 1},
                                       {"Digitalitzaci\u00f3", 5}}) {
        EXPECT_EQ(words.count(QString::fromUtf8(whole)), times) << whole;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Juny de 2018"))) << text.toStdString();
    const qsizetype signatura = text.indexOf(QStringLiteral("Signatura del representant legal"));
    EXPECT_GE(signatura, 0);
    EXPECT_GT(text.indexOf(QString::fromUtf8("Montserrat Puigdom\u00e8nech i Ferrer"), signatura),
              signatura);
    EXPECT_GT(text.indexOf(QStringLiteral("38123456Z"), signatura), signatura);
    // Decl. altres ajuts, Assetjament sexual, Memòria: the screens' order, once each.
    const qsizetype ajuts =
        text.indexOf(QString::fromUtf8("Full adjunt de la declaraci\u00f3 de les ajudes rebudes"));
    const qsizetype assetjament =
        text.indexOf(QString::fromUtf8("Full adjunt de la declaraci\u00f3 dels mitjans adoptats"));
    const qsizetype memoria = text.indexOf(QString::fromUtf8("Adjuntar mem\u00f2ria"));
    EXPECT_LT(ajuts, assetjament);
    EXPECT_LT(assetjament, memoria);
    EXPECT_EQ(text.count(QString::fromUtf8("Adjuntar mem\u00f2ria")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Nombre de la comunidad")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Nom de la comunitat en castell\u00e0")));
    // A short page continues the sheet before it: QUIREL's table under the financing
    // plan, not on a sheet of its own.
    EXPECT_EQ(paginaDe(opened[0], QStringLiteral("Relaci\u00f3 de projectes del pla")),
              paginaDe(opened[0], QStringLiteral("Despesa subvencionable per anys")));
    for (const char* assistent :
         {"Marta Soler", "Directora t\u00e8cnica", "Jordi Vila", "Cap de producci\u00f3"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(assistent))) << assistent;
    }
}

// Every campo of a stored application by name, and every grid cell as
// "grid[row,column]".
std::map<std::string, std::string> valoresGuardats(const QString& file) {
    pugi::xml_document doc;
    const FicheroDatos::TXMLSolicitudType root =
        FicheroDatos::readApplicationFile(doc, file.toStdString());
    std::map<std::string, std::string> out;
    auto campos = root.Get_datos().Get_campos();
    for (int i = 0; i < campos.Count(); ++i) {
        out[campos.Get_campo(i).Get_nombre()] = campos.Get_campo(i).Get_valor();
    }
    auto tablas = root.Get_datos().Get_tablas();
    for (int t = 0; t < tablas.Count(); ++t) {
        auto filas = tablas.Get_tabla(t).Get_filas();
        for (int f = 0; f < filas.Count(); ++f) {
            for (int col = 0; col < filas.Get_fila(f).Count(); ++col) {
                out[tablas.Get_tabla(t).Get_id() + "[" + std::to_string(f) + "," +
                    std::to_string(col) + "]"] = filas.Get_fila(f).Get_columna(col);
            }
        }
    }
    return out;
}

// Where the words of a PDF stand: each word with the top of its box.
std::vector<std::pair<QString, double>> palabrasConAltura(const QString& pdf) {
    std::vector<std::pair<QString, double>> out;
    const QString html =
        QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="[^"]*" yMin="([^"]*)"[^>]*>([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.emplace_back(m.captured(2), m.captured(1).toDouble());
    }
    return out;
}

// What an applicant pastes into an edit, a memo and a grid row reads the same on
// the screen, in the stored file, in the package and on the printed page:
// characters the stored form cannot hold as their stand-ins, never dropped; and a
// memo's empty line between paragraphs is printed.
TEST_F(Impresion, PastedSymbolsAndEmptyLinesReadAlikeEverywhere) {
    const QString frase = QString::fromUtf8("Plantilla \u2265 25 persones \u2192 creixement; cost "
                                            "\u2264 3.000 \u20ac \u2713 \U0001F600");
    const QString desada =
        QString::fromUtf8("Plantilla >= 25 persones -> creixement; cost <= 3.000 \u20ac OK ?");
    const QString resum = QString::fromUtf8("Introducci\u00f3: ") + frase +
                          QStringLiteral("\nDesenvolupament.\n\nConclusions \u2190 fi.");
    const QString resumDesat = QString::fromUtf8("Introducci\u00f3: ") + desada +
                               QStringLiteral("\r\nDesenvolupament.\r\n\r\nConclusions <- fi.");
    const auto enganxar = [](QWidget* field, const QString& text) {
        field->setFocus();
        QApplication::clipboard()->setText(text);
        QMetaObject::invokeMethod(field, "paste");
    };
    std::map<std::string, std::string> guardat;
    std::string paquet;
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        form.resize(1366, 768);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto* solemp = form.Componente<TPBEditEx>("solemp");
        form.IrAControl(solemp);
        enganxar(solemp, frase);
        auto* memo = form.Componente<TMemoEx>("dadgmem");
        form.IrAControl(memo);
        enganxar(memo, resum);
        // A row of other expenses, through its dialog.
        ui.onDialog = [&](QDialog& d) {
            auto& fila = static_cast<praxa::DialogoFila&>(d);
            d.show();
            QApplication::setActiveWindow(&d);
            fila.MoverFoco(fila.Edit("Descripcio"));
            enganxar(fila.Edit("Descripcio"), frase);
            fila.MoverFoco(fila.Edit("Importenoiva"));
            fila.Edit("Importenoiva")->setText("100");
            fila.MoverFoco(fila.Edit("Importe"));
            fila.Edit("Importe")->setText("121");
            fila.Aceptar->trigger();
            fila.Cancelar->trigger();
            return d.result();
        };
        form.findChild<QAction*>(QStringLiteral("dae_nuevo"))->trigger();
        // The screen.
        EXPECT_EQ(solemp->text(), desada);
        EXPECT_EQ(memo->Text(), resumDesat);
        EXPECT_EQ(form.Componente<praxa::StringGrid>("dae")->Cells(0, 1), desada);
        form.Guardar();
        guardat =
            valoresGuardats(program.filePath(QString::fromUtf8("Sol\u00b7licituds/Nova.mlv")));
        form.Solicitud.Get_cabecera().Set_codigoMELVA("18AB1234");
        paquet = form.GenerarPaquete(false, QString())->ObtenerXML();
        form.Imprimir(true, nullptr);
    }
    expectNoMessages();
    // Each field said once what it replaced.
    ASSERT_EQ(ui.notices.size(), 3u);
    for (const auto& [field, said] : {std::pair{"solemp", ui.notices[0].text},
                                      {"dadgmem", ui.notices[1].text},
                                      {"Descripcio", ui.notices[2].text}}) {
        EXPECT_EQ(said, QString::fromUtf8("Aquests car\u00e0cters no es poden desar i s'han "
                                          "substitu\u00eft: \u00ab\u2265\u00bb per \u00ab>=\u00bb, "
                                          "\u00ab\u2192\u00bb per \u00ab->\u00bb, "
                                          "\u00ab\u2264\u00bb per \u00ab<=\u00bb, "
                                          "\u00ab\u2713\u00bb per \u00abOK\u00bb, "
                                          "\u00ab\U0001F600\u00bb per \u00ab?\u00bb") +
                            (field == std::string("dadgmem")
                                 ? QString::fromUtf8(", \u00ab\u2190\u00bb per \u00ab<-\u00bb.")
                                 : QStringLiteral(".")))
            << field;
    }
    // The stored file.
    EXPECT_EQ(guardat.at("solemp"), desada.toStdString());
    EXPECT_EQ(guardat.at("dadgmem"), resumDesat.toStdString());
    EXPECT_EQ(guardat.at("dae[0,0]"), desada.toStdString());
    // The package (Windows-1252, escaped): at least once for each field (a rule
    // copies the company's name into the company data), and as often printed.
    const std::string escapada = praxa::Cp1252::encode(std::string_view(
        "Plantilla &gt;= 25 persones -&gt; creixement; cost &lt;= 3.000 \u20ac OK ?"));
    size_t vegades = 0;
    for (size_t p = paquet.find(escapada); p != std::string::npos;
         p = paquet.find(escapada, p + 1)) {
        ++vegades;
    }
    EXPECT_GE(vegades, 3u);
    // The printed page, read back.
    ASSERT_EQ(opened.size(), 1u);
    const QString text = textoPdf(opened[0]);
    EXPECT_EQ(static_cast<size_t>(text.count(desada)), vegades) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Conclusions <- fi."))) << text.toStdString();
    // The empty line keeps its place: the last paragraph stands two lines below
    // the one before, as on the screen.
    const auto words = palabrasConAltura(opened[0]);
    const auto top = [&](const char* w) {
        const QString word = QString::fromUtf8(w);
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const auto& p) { return p.first == word; });
        EXPECT_NE(it, words.end()) << w;
        return it == words.end() ? 0.0 : it->second;
    };
    const double linia = top("Desenvolupament.") - top("Introducci\u00f3:");
    EXPECT_GT(linia, 0.0);
    EXPECT_GT(top("Conclusions") - top("Desenvolupament."), 1.5 * linia);
}

// The final page's barcode carries the whole code and a standard reader decodes
// it from the page printed at 300 dpi, for a code that fits the first picture and
// for a longer one.
TEST_F(Impresion, TheBarcodeDecodesOnThePrintedPage) {
    for (const char* codigo : {"2018000000001234", "20180000000012345"}) {
        opened.clear();
        {
            TFVDRKCoop form;
            ASSERT_TRUE(form.Abrir("Nova"));
            form.Solicitud.Get_cabecera().Set_codigoMELVA(codigo);
            form.Imprimir(false, nullptr);
        }
        expectNoMessages();
        ASSERT_EQ(opened.size(), 1u);
        const QString png = program.filePath("pagina1");
        poppler(QStringLiteral("pdftoppm"),
                {"-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", opened[0], png});
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {"--raw", "-q", png + ".png"});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
                  QStringLiteral("PRAXA18-") + codigo);
    }
}

// A paragraph that runs over a page break is read once: each page's text holds
// only the lines drawn on it.
TEST_F(Impresion, AParagraphOverAPageBreakReadsOnce) {
    std::vector<std::string> paginas;
    // Rows enough to bring a paragraph of the memo cell, taller than a sheet (a row
    // that fits on one goes whole to the next), across the first break.
    for (int filas : {30, 36, 38, 44}) {
        std::string html = "\r\n<kvell><html><body><table width=\"100%\" border=\"1\">";
        for (int i = 0; i < filas; ++i) {
            html += "<tr><td>Camp</td><td>valor</td></tr>";
        }
        html += "<tr><td>Resum</td><td>";
        for (int i = 1; i <= 40; ++i) {
            html += "<p style=\"margin:0px\">Frase " + std::to_string(100 + i) +
                    " del resum del projecte amb un text prou llarg per ocupar dues linies a la "
                    "cella impresa del formulari de la sollicitud</p>";
        }
        paginas.push_back(html + "</td></tr></table></body></html></kvell>\r\n");
    }
    const QString pdf = program.filePath("PDF/Esborrany_Salt.pdf");
    GenerarPDF(paginas, java().toStdString(), program.filePath("java").toStdString(),
               pdf.toStdString(), "");
    const QString text = textoPdf(pdf);
    for (int i = 1; i <= 40; ++i) {
        EXPECT_EQ(text.count(QStringLiteral("Frase %1 ").arg(100 + i)), 4) << i;
    }
}

// What is read together is on one sheet: a row's label and its value (one line or
// two), a memo's label and its first line, a section's title and its first row.
// Each page puts its sections a little lower, so that some sheet ends within each
// of them.
TEST_F(Impresion, WhatIsReadTogetherStaysOnOneSheet) {
    std::vector<std::string> paginas;
    for (int v = 0; v < 40; ++v) {
        const std::string p = "v" + std::to_string(v) + "s";
        std::string html = "\r\n<kvell><html><head><style>"
                           ".apartat{font-size:10pt;font-weight:bold;-qt-user-state:1;}"
                           ".etiqueta{font-size:8pt;}.valor{font-size:9pt;}</style></head><body>"
                           "<p style=\"margin:0px;font-size:" +
                           std::to_string(2 + 3 * v) + "px\">.</p>";
        for (int s = 0; s < 9; ++s) {
            const std::string n = p + std::to_string(s);
            html += "<p class=\"apartat\">H" + n + "</p><table width=\"100%\" border=\"1\" " +
                    "cellspacing=\"0\" cellpadding=\"2\">"
                    "<tr><td class=\"etiqueta\" width=\"40%\">E" +
                    n + "a</td><td class=\"valor\">V" + n +
                    "a</td></tr><tr><td class=\"etiqueta\">E" + n + "b</td><td class=\"valor\">V" +
                    n + "b<br/>W" + n +
                    "b</td></tr><tr><td class=\"etiqueta\" colspan=\"2\" "
                    "style=\"-qt-user-state:1\">M" +
                    n + "</td></tr><tr><td class=\"valor\" colspan=\"2\">";
            for (int l = 0; l < 3; ++l) {
                html +=
                    "<p style=\"margin:0px\">L" + n + "l" + std::to_string(l) + " del resum</p>";
            }
            html += "</td></tr></table>";
        }
        paginas.push_back(html + "</body></html></kvell>\r\n");
    }
    // Rows of one line each, the table a fraction of a row lower on each page: the
    // label's line (8 pt) fits at the foot of some sheet where the value's (9 pt)
    // does not.
    for (int v = 0; v < 50; ++v) {
        std::string html = "\r\n<kvell><html><head><style>.etiqueta{font-size:8pt;}"
                           ".valor{font-size:9pt;}</style></head><body>"
                           "<p style=\"margin:0px;font-size:" +
                           std::to_string(8 + 4 * v / 10) + "." + std::to_string(4 * v % 10) +
                           "pt\">.</p><table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                           "cellpadding=\"2\">";
        for (int r = 0; r < 60; ++r) {
            const std::string n = "u" + std::to_string(v) + "r" + std::to_string(r);
            html += "<tr><td class=\"etiqueta\" width=\"40%\">E" + n +
                    "</td><td class=\"valor\">V" + n + "</td></tr>";
        }
        paginas.push_back(html + "</table></body></html></kvell>\r\n");
    }
    const QString pdf = program.filePath("PDF/Esborrany_Juntes.pdf");
    GenerarPDF(paginas, java().toStdString(), program.filePath("java").toStdString(),
               pdf.toStdString(), "");
    const QStringList fulls = hojasDe(pdf);
    std::map<QString, int> full = hojaDeCadaPalabra(fulls);
    for (int v = 0; v < 40; ++v) {
        for (int s = 0; s < 9; ++s) {
            const QString n = QStringLiteral("v%1s%2").arg(v).arg(s);
            auto at = [&](const char* pattern) {
                const QString w = QString::fromLatin1(pattern).arg(n);
                EXPECT_TRUE(full.contains(w)) << w.toStdString();
                return std::pair{w.toStdString(), full[w]};
            };
            for (const auto& [first, second] : {std::pair{"E%1a", "V%1a"},
                                                {"E%1b", "V%1b"},
                                                {"V%1b", "W%1b"},
                                                {"M%1", "L%1l0"},
                                                {"H%1", "E%1a"}}) {
                EXPECT_EQ(at(first).second, at(second).second)
                    << at(first).first << " " << at(second).first;
            }
        }
    }
    for (int v = 0; v < 50; ++v) {
        for (int r = 0; r < 60; ++r) {
            const QString n = QStringLiteral("u%1r%2").arg(v).arg(r);
            EXPECT_EQ(full["E" + n], full["V" + n]) << n.toStdString();
            EXPECT_GT(full["E" + n], 0) << n.toStdString();
        }
    }
    // Every page ran over the end of a sheet.
    EXPECT_GE(fulls.size(), 2 * 90);
    static const QRegularExpression texto(QStringLiteral(">[EVWHML][uv][0-9]+"));
    sinFilasHastaElPie(pdf, texto);
}

// A long table with a header row goes on sheet after sheet, each sheet's part of
// it a table of its own that opens with the header row: each row on one sheet,
// none drawn down to the foot. The tables are of several lengths, so that their
// last sheets end at different rows; some begin with taller rows.
TEST_F(Impresion, ALongTableIsCutWholeOnEverySheet) {
    std::vector<std::string> paginas;
    for (int v = 0; v < 12; ++v) {
        std::string html =
            "\r\n<kvell><html><head><style>.cap{font-family:Arial;font-size:7pt;}"
            ".val{font-family:Arial;font-size:8pt;}</style></head><body><table width=\"100%\" "
            "border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><td class=\"cap\">Camp"
            "</td><td class=\"cap\">Valor</td></tr></thead>";
        for (int r = 0; r < 180 + 2 * v; ++r) {
            const std::string n = "t" + std::to_string(v) + "r" + std::to_string(r);
            // On odd pages the first rows are three lines tall: the sheets after
            // them hold more rows than the one before.
            const std::string mas = v % 2 == 1 && r < 70 ? "<br/>W" + n + "<br/>X" + n : "";
            html += "<tr><td class=\"val\" width=\"40%\">E" + n + "</td><td class=\"val\">V" + n +
                    mas + "</td></tr>";
        }
        paginas.push_back(html + "</table></body></html></kvell>\r\n");
    }
    const QString pdf = program.filePath("PDF/Esborrany_Taula.pdf");
    GenerarPDF(paginas, java().toStdString(), program.filePath("java").toStdString(),
               pdf.toStdString(), "");
    const QStringList fulls = hojasDe(pdf);
    std::map<QString, int> full = hojaDeCadaPalabra(fulls);
    std::map<QString, int> veces; // no row printed twice
    for (const QString& w : fulls.join(' ').split(QRegularExpression(QStringLiteral("\\s+")))) {
        ++veces[w];
    }
    for (int v = 0; v < 12; ++v) {
        for (int r = 0; r < 180 + 2 * v; ++r) {
            const QString n = QStringLiteral("t%1r%2").arg(v).arg(r);
            EXPECT_EQ(veces["E" + n], 1) << n.toStdString();
            EXPECT_EQ(full["E" + n], full["V" + n]) << n.toStdString();
            if (v % 2 == 1 && r < 70) {
                EXPECT_EQ(full["V" + n], full["X" + n]) << n.toStdString();
            }
        }
    }
    static const QRegularExpression texto(QStringLiteral(">[EV]t[0-9]+"));
    sinFilasHastaElPie(pdf, texto);
}

// A long table keeps the columns it has with fewer rows: values further down
// that are wider in a column that does not wrap them (longer amounts) wrap in
// it, and do not squeeze the other columns to a letter. Its first sheet reads
// as that of the same table with 500 rows, whether or not it has header rows.
TEST_F(Impresion, ALongTableKeepsItsColumnsWhateverItsLength) {
    auto pagina = [](int filas, bool cabecera) {
        std::string html = "\r\n<kvell><html><body><table width=\"100%\" border=\"1\" "
                           "cellspacing=\"0\" cellpadding=\"2\">";
        html += cabecera ? "<thead><tr><td>Organisme</td>" : "<tr><td>Organisme</td>";
        for (int c = 0; c < 6; ++c) {
            html += "<td width=\"12%\">Import " + std::to_string(c) + "</td>";
        }
        html += cabecera ? "</tr></thead>" : "</tr>";
        for (int r = 1; r <= filas; ++r) {
            const std::string import = r <= 500 ? "1.234,56" : "1.234.567.890,12 euros";
            html += "<tr><td>Organisme atorgant de la fila r" + std::to_string(r) + "</td>";
            for (int c = 0; c < 6; ++c) {
                html += "<td style=\"white-space:nowrap\">" + import + "</td>";
            }
            html += "</tr>";
        }
        return html + "</table></body></html></kvell>\r\n";
    };
    const QString pdf = program.filePath("PDF/Esborrany_Llarga.pdf");
    for (const bool cabecera : {true, false}) {
        QStringList primeras;
        for (const int filas : {500, 540}) {
            GenerarPDF({pagina(filas, cabecera)}, java().toStdString(),
                       program.filePath("java").toStdString(), pdf.toStdString(), "");
            // The sheet as laid out, without the footer that counts the sheets.
            static const QRegularExpression pie(QStringLiteral("P\u00e0gina \\d+ de \\d+"));
            primeras.push_back(QString::fromUtf8(poppler(QStringLiteral("pdftotext"),
                                                         {"-layout", "-l", "1", pdf, "-"}))
                                   .remove(pie));
            // Every row printed once.
            EXPECT_EQ(textoPdf(pdf).count(QStringLiteral("r%1 ").arg(filas)), 1)
                << filas << cabecera;
        }
        EXPECT_EQ(primeras[0], primeras[1]) << cabecera;
    }
}

// A long table whose values further down are wider than its columns, with a
// column that has room to spare: that column gives the room, and the values are
// read whole on one line instead of wrapping in their cells.
TEST_F(Impresion, ALongTableMakesRoomForWiderValuesFurtherDown) {
    std::string html = "\r\n<kvell><html><head><style>td{font-family:Arial;font-size:8pt;}"
                       "</style></head><body><table width=\"100%\" border=\"1\" "
                       "cellspacing=\"0\" cellpadding=\"2\"><thead><tr><td>Despesa</td>";
    for (int c = 0; c < 3; ++c) {
        html += "<td width=\"20%\">Import " + std::to_string(c) + "</td>";
    }
    html += "</tr></thead>";
    for (int r = 1; r <= 540; ++r) {
        const std::string import = r <= 500 ? "1.234,56" : "1.234.567.890.123.456.789,01";
        html += "<tr><td>Despesa r" + std::to_string(r) + "</td>";
        for (int c = 0; c < 3; ++c) {
            html += "<td style=\"white-space:nowrap\">" + import + "</td>";
        }
        html += "</tr>";
    }
    const QString pdf = program.filePath("PDF/Esborrany_Ampla.pdf");
    GenerarPDF({html + "</table></body></html></kvell>\r\n"}, java().toStdString(),
               program.filePath("java").toStdString(), pdf.toStdString(), "");
    const QString text = textoPdf(pdf);
    EXPECT_EQ(text.count(QStringLiteral("1.234.567.890.123.456.789,01")), 3 * 40);
    EXPECT_EQ(text.count(QStringLiteral("Despesa r540")), 1);
}

// A long table too wide for its values kept whole on one line (as the grid of
// other aid), whose values grow wider past its first rows (a longer row number,
// a longer amount): every value, near the top or far down, wraps between its
// words, and no word or amount is broken over two lines.
TEST_F(Impresion, ALongTableWrapsItsValuesBetweenWords) {
    constexpr int kFiles = 1100;
    constexpr int kEnteras = 5;
    std::string html = "\r\n<kvell><html><head><style>td{font-family:Arial;font-size:8pt;}"
                       "</style></head><body><table width=\"100%\" border=\"1\" "
                       "cellspacing=\"0\" cellpadding=\"2\"><thead><tr><td>Organisme atorgant</td>";
    for (int c = 0; c < kEnteras; ++c) {
        html += "<td width=\"12%\">Dada " + std::to_string(c) + "</td>";
    }
    html += "<td width=\"10%\">Import</td><td>Observacions</td></tr></thead>";
    for (int r = 1; r <= kFiles; ++r) {
        const std::string n = std::to_string(r);
        html += "<tr><td>Entitat atorgant</td>";
        for (int c = 0; c < kEnteras; ++c) {
            html += "<td style=\"white-space:nowrap\">cel&#183;la " + std::to_string(c) + ", " + n +
                    " amb text</td>";
        }
        html += std::string("<td style=\"white-space:nowrap\">") +
                (r <= 1000 ? "999,99" : "1.234.567,89") + "</td><td>Sense observacions</td></tr>";
    }
    const QString pdf = program.filePath("PDF/Esborrany_Paraules.pdf");
    GenerarPDF({html + "</table></body></html></kvell>\r\n"}, java().toStdString(),
               program.filePath("java").toStdString(), pdf.toStdString(), "");
    static const QRegularExpression paraula(QStringLiteral(
        "^(Organisme|atorgant|Dada|Import|Observacions|Entitat|Sense|observacions|cel\u00b7la|amb|"
        "text|\\d+,?|999,99|1\\.234\\.567,89|P\u00e0gina|de|[ABENORSY]+)$")); // and the watermark
    QStringList trencades;
    const QString text = textoPdf(pdf);
    for (const QString& w : text.split(QChar(' '), Qt::SkipEmptyParts)) {
        if (!paraula.match(w).hasMatch() && trencades.size() < 10) {
            trencades << w;
        }
    }
    EXPECT_TRUE(trencades.isEmpty()) << trencades.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(text.count(QStringLiteral("text")), kEnteras * kFiles);
    EXPECT_EQ(text.count(QStringLiteral("1.234.567,89")), kFiles - 1000);
    EXPECT_EQ(text.count(QStringLiteral("Sense observacions")), kFiles);
}

// A very long page: a long table of tall rows, a sheet each cut of it, then
// many blocks, each a table that opens with its heading row (a grid's rows shown
// one block each). However many sheets it takes, no sheet ends with a heading
// and no row is cut at the foot and drawn again.
TEST_F(Impresion, NoHeadingEndsASheetOfAVeryLongPage) {
    constexpr int kBlocs = 300;
    std::string html = "\r\n<kvell><html><body><table width=\"100%\" border=\"1\" "
                       "cellspacing=\"0\" cellpadding=\"2\"><thead><tr><td>Camp</td></tr></thead>";
    std::string alta; // a row a third of a sheet tall
    for (int l = 0; l < 14; ++l) {
        alta += "<br/>.";
    }
    for (int r = 0; r < 1800; ++r) {
        html += "<tr><td>F" + std::to_string(r) + alta + "</td></tr>";
    }
    html += "</table>";
    for (int i = 0; i < kBlocs; ++i) {
        const std::string n = std::to_string(i);
        html += "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr><td "
                "colspan=\"2\" style=\"-qt-user-state:1\">H" +
                n + "</td></tr><tr><td>Nom</td><td>N" + n + "</td></tr><tr><td>Carrec</td><td>C" +
                n + "<br/>.<br/>.<br/>.<br/>.<br/>.<br/>.<br/>D" + n + "</td></tr></table>";
    }
    const QString pdf = program.filePath("PDF/Esborrany_Blocs.pdf");
    GenerarPDF({html + "</body></html></kvell>\r\n"}, java().toStdString(),
               program.filePath("java").toStdString(), pdf.toStdString(), "");
    const QStringList fulls = hojasDe(pdf);
    std::map<QString, int> full = hojaDeCadaPalabra(fulls);
    std::map<QString, int> veces;
    for (const QString& w : fulls.join(' ').split(QRegularExpression(QStringLiteral("\\s+")))) {
        ++veces[w];
    }
    for (int i = 0; i < kBlocs; ++i) {
        const QString n = QString::number(i);
        EXPECT_EQ(full["H" + n], full["N" + n]) << i;
        EXPECT_EQ(full["C" + n], full["D" + n]) << i;
        EXPECT_EQ(veces["C" + n], 1) << i;
    }
}

// A long page across the sheet, a long table of tall rows, a sheet each cut of
// it: every sheet's header row lies where the first sheet's does, however far
// down the page the sheet is (the sheets do not creep up by a fraction of a
// pixel each), and every row is printed once.
TEST_F(Impresion, TheLastSheetOfALongPageLiesAsTheFirst) {
    std::string html = "\r\n<kvell><html><head><style>@page{size:A4 landscape;}</style></head>"
                       "<body><table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                       "cellpadding=\"2\"><thead><tr><td>Camp</td></tr></thead>";
    constexpr int kFiles = 1200;
    for (int r = 0; r < kFiles; ++r) {
        html += "<tr><td>F" + std::to_string(r) + "<br/>.<br/>.<br/>.<br/>.<br/>.</td></tr>";
    }
    const QString pdf = program.filePath("PDF/Esborrany_Apaisada.pdf");
    GenerarPDF({html + "</table></body></html></kvell>\r\n"}, java().toStdString(),
               program.filePath("java").toStdString(), pdf.toStdString(), "");
    const QStringList cajas =
        QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}))
            .split(QStringLiteral("<page "))
            .mid(1);
    ASSERT_GT(cajas.size(), 180);
    static const QRegularExpression cabecera(
        QStringLiteral(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">Camp<)re"));
    // Qt puts what opens a sheet at a whole pixel: within half a pixel (3/8 pt).
    const double primera = cabecera.match(cajas.front()).captured(1).toDouble();
    ASSERT_GT(primera, 0);
    for (int f = 0; f < cajas.size(); ++f) {
        EXPECT_NEAR(cabecera.match(cajas[f]).captured(1).toDouble(), primera, 0.4)
            << "sheet " << f + 1;
    }
    const QString text = textoPdf(pdf);
    for (int r = 0; r < kFiles; ++r) {
        EXPECT_EQ(text.count(QStringLiteral("F%1 ").arg(r)), 1) << r;
    }
}

// A page that would leave two rows alone on a sheet is laid out a little smaller
// and keeps them; one that runs well over goes on as it is.
TEST_F(Impresion, NoSheetCarriesOnlyAFewRows) {
    auto pagina = [](int filas) {
        std::string html = "\r\n<kvell><html><body><table width=\"100%\" border=\"1\">";
        for (int i = 1; i <= filas; ++i) {
            html += "<tr><td>Camp " + std::to_string(i) + "</td><td>valor</td></tr>";
        }
        return html + "</table></body></html></kvell>\r\n";
    };
    const QString pdf = program.filePath("PDF/Esborrany_Files.pdf");
    for (const auto& [filas, fulls] : {std::pair{52, 1}, {60, 2}}) {
        GenerarPDF({pagina(filas)}, java().toStdString(), program.filePath("java").toStdString(),
                   pdf.toStdString(), "");
        EXPECT_EQ(paginas(pdf), fulls) << filas;
        const QString text = textoPdf(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Camp %1 ").arg(filas))) << filas;
        EXPECT_EQ(text.count(QStringLiteral("Camp 1 ")), 1) << filas;
    }
}

// The PDF folder the user removed is made again, the user's alone from its
// making, whatever the umask.
TEST_F(Impresion, PrintingMakesThePdfFolderAgain) {
    ASSERT_TRUE(QDir(program.filePath("PDF")).removeRecursively());
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        const mode_t before = ::umask(0);
        form.Imprimir(true, nullptr);
        ::umask(before);
    }
    expectNoMessages();
    ASSERT_EQ(opened, std::vector<QString>{program.filePath("PDF/Esborrany_Nova.pdf")});
    EXPECT_EQ(praxa::readFileBytes(opened[0].toStdString()).substr(0, 5), "%PDF-");
    struct stat st {};
    ASSERT_EQ(::stat(program.filePath("PDF").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A printed PDF holds what the application holds: the owner's alone, as the
// application file is, the draft and the final alike, whatever the umask.
TEST_F(Impresion, PrintedPdfsAreTheOwnersAlone) {
    const std::string pagina = "\r\n<kvell><html><body><p>x</p></body></html></kvell>\r\n";
    const struct Umask {
        mode_t abans = ::umask(0);
        ~Umask() { ::umask(abans); }
    } umask;
    for (const auto& [nom, codi] : {std::pair{"PDF/Esborrany_Privada.pdf", ""},
                                    std::pair{"PDF/Privada.pdf", "PRAXA 18AB1234"}}) {
        const std::string pdf = program.filePath(nom).toStdString();
        GenerarPDF({pagina}, java().toStdString(), program.filePath("java").toStdString(), pdf,
                   codi);
        struct stat st {};
        ASSERT_EQ(::stat(pdf.c_str(), &st), 0) << nom;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << nom;
    }
}

// The watermark is drawn before the page: a cell painted black all over the
// middle of the page hides it, the bare page shows it.
TEST_F(Impresion, TheWatermarkLiesUnderThePage) {
    std::string lineas;
    for (int i = 0; i < 70; ++i) {
        lineas += "x<br/>";
    }
    const std::string negra = "\r\n<kvell><html><body><table width=\"100%\"><tr>"
                              "<td bgcolor=\"#000000\">" +
                              lineas + "</td></tr></table></body></html></kvell>\r\n";
    const std::string vacia = "\r\n<kvell><html><body><p>x</p></body></html></kvell>\r\n";
    const QString pdf = program.filePath("PDF/Esborrany_Marca.pdf");
    GenerarPDF({negra, vacia}, java().toStdString(), program.filePath("java").toStdString(),
               pdf.toStdString(), "");
    // The darkest and the lightest point of the middle of a page, rendered in grey
    // at 20 dpi.
    auto extremos = [&](int page) {
        const QByteArray pgm =
            poppler(QStringLiteral("pdftoppm"), {"-r", "20", "-gray", "-f", QString::number(page),
                                                 "-l", QString::number(page), "-singlefile", pdf});
        const QList<QByteArray> head = pgm.left(40).split('\n');
        const QList<QByteArray> size = head.value(1).split(' ');
        const int w = size.value(0).toInt();
        const int h = size.value(1).toInt();
        const qsizetype start = pgm.size() - static_cast<qsizetype>(w) * h;
        std::pair<int, int> out{255, 0};
        for (int y = h / 2 - 20; y < h / 2 + 20; ++y) {
            for (int x = w / 2 - 20; x < w / 2 + 20; ++x) {
                const int v = static_cast<unsigned char>(pgm.at(start + y * w + x));
                out = {std::min(out.first, v), std::max(out.second, v)};
            }
        }
        return out;
    };
    EXPECT_LT(extremos(2).first, 250); // the watermark is there
    EXPECT_LT(extremos(1).second, 10); // and the black cell hides it
}

} // namespace
