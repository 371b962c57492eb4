/*
 * Feeds the PDF library documents built in memory by the fixture's helpers and checks what it
 * reads and writes. Damaged and hostile input must throw exceptions whose text holds the reader's
 * messages, with no crash; too-large numbers in fields and images are read as absent. Writing
 * renumbers objects into one cross-reference section, drops /ID and /Prev, and reads back to the
 * same bytes. Other cases cover incremental updates, a Qt-made PDF rendered by pdftoppm,
 * collection of fields, images and signature placeholders, appending one document to another, and
 * coding literal strings.
 */
#include "output/pdf/ULibPDF.h"
#include "tests/output/pdf/PdfFixture.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace pdftest;

namespace {

// Returns the exception's text, or "(opened)" when the data opens, so one comparison covers both
// refusal and success.
std::string error(const std::string& datos) {
    try {
        TLibPDF::CreateDesdeFlujo(datos);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(opened)";
}

// Opens the data from memory and returns what the library writes back.
std::string escribir(const std::string& datos) {
    return TLibPDF::CreateDesdeFlujo(datos)->Imprimir();
}

} // namespace

TEST(LibPdf, RefusesDamagedFilesWithTheReadersTexts) {
    const std::string bueno = construir(documento(1));
    // A stream that declares 5000 bytes but holds only three.
    std::string corto =
        construir({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                   "<< /Length 5000 >>\nstream\nabc\nendstream"});
    struct Caso {
        std::string datos;
        std::string texto;
    } casos[] = {
        {"1 0 obj\n" + bueno, "Error en desplazamiento: 0. No se encuentra la version del PDF."},
        {"%PDF-x\nno numbers here\n",
         "Deberia estar el desplazamiento a la tabla de referencia final."},
        {bueno.substr(0, bueno.find("xref")) + "startxref\n9\n%%EOF\n", "Se esperaba un \"xref\"."},
        {corto, "No se han podido leer 5000 bytes del Stream."},
        {construir({"<< /Type /Catalog >>"}), "Error: No hay paginas en el documento."},
        {construir({"[1 2]"}), "El objeto \"Root\" no es un diccionario."},
    };
    // Matched with find, since the reader may put context around its text, as with the
    // stream-length prefix in the next test.
    for (const auto& c : casos) {
        EXPECT_NE(error(c.datos).find(c.texto), std::string::npos) << error(c.datos);
    }
    // The undamaged document must open.
    EXPECT_EQ(error(bueno), "(opened)");
}

TEST(LibPdf, HostileFilesGiveTheReadersTextsInsteadOfACrash) {
    // A stream whose length leads back to its own object, directly or in a loop, a
    // long chain of lengths, values nested deeper than any document needs.
    std::vector<std::string> cadena = documento(0);
    // Each added stream's length refers to object i + 1, giving a chain some twenty thousand
    // references long, closed by the plain number 0 pushed last.
    for (int i = 3; i < 20000; ++i) {
        cadena.push_back("<< /Length " + std::to_string(i + 1) + " 0 R >>\nstream\n\nendstream");
    }
    cadena.push_back("0");
    const std::string longitud = "Error obteniendo objeto de longitud de stream: ";
    const std::string ref = " 0 R >>\nstream\nabc\nendstream";
    // PDF numbers have no exponent: many digits make a huge one.
    const std::string enorme(40, '9');
    struct Caso {
        std::string datos;
        std::string texto;
    } casos[] = {
        {construir({"<< /Type /Catalog /Length 1" + ref}),
         longitud + "La longitud del stream no es un numero."},
        {construir(
             {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Length 3" + ref, "<< /Length 2" + ref}),
         longitud},
        {construir(cadena), "Objeto no válido."},
        {construir({std::string(100000, '[')}), "Objeto no válido."},
        // The table's capacity has the hash table's limit.
        {construir(documento(1), " /Size 300000000"), "Invalid capacity"},
        // Numbers no object number, generation or offset can hold.
        {construir({"<< /Type /Catalog /Pages " + enorme + " 0 R >>"}), "Se esperaba un nombre."},
        {construir(documento(1), " /Prev " + enorme),
         "Se esperaba el desplazamiento a la siguiente tabla de referencias."},
        {"%PDF-1.4\nxref\n" + enorme +
             " 1\n0000000000 00000 n \ntrailer\n<<>>\nstartxref\n9\n%%EOF",
         "Se esperaba un \"numero de seccion primero\"."},
        {"%PDF-1.4\nxref\n0 1\n" + enorme + " 00000 n \ntrailer\n<<>>\nstartxref\n9\n%%EOF",
         "Se esperaba un \"numero de desplazamiento de referencia a objeto\"."},
        {"%PDF-1.4\nxref\n2147483647 2\n", "Se esperaba un \"numero de seccion segundo\"."},
        {"%PDF-1.4\n" + std::string(400, '9'),
         "Deberia estar el desplazamiento a la tabla de referencia final."},
    };
    // Case 9 ends after its section header; a startxref to offset 9, the length of "%PDF-1.4\n",
    // points back at its xref keyword.
    casos[9].datos += "startxref\n9\n%%EOF";
    for (const auto& c : casos) {
        EXPECT_NE(error(c.datos).find(c.texto), std::string::npos) << error(c.datos) << "\n"
                                                                   << c.datos.substr(0, 200);
    }
    // Fields and pictures whose numbers no integer holds are read as absent.
    std::vector<std::string> objs = documento(1, " /AcroForm 4 0 R");
    objs.push_back("<< /Fields [5 0 R] >>");
    // An /Ff too large for an integer is read as absent, so the button is classed as Check.
    objs.push_back("<< /T (x) /FT /Btn /Ff " + enorme + " >>");
    objs.push_back("<< /Type /XObject /Subtype /Image /Width " + enorme + " /Height -" +
                   std::string(400, '9') + " /Length 0 >>\nstream\n\nendstream");
    auto lib = TLibPDF::CreateDesdeFlujo(construir(objs));
    EXPECT_EQ(lib->Documento().Campos().Obtener(0)->Clase, "Check");
    // A /Width too large for an integer is read as absent and gives -1.
    EXPECT_EQ(lib->Documento().Imagenes().Obtener(0)->Ancho, -1);
}

TEST(LibPdf, AStreamLengthBeyondTheFileIsNeverAllocated) {
    QTemporaryDir dir;
    const std::string ruta = dir.filePath("llarg.pdf").toStdString();
    const std::string datos =
        construir({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Length 9000000000000000 >>\nstream\n"
                                                        "abc\nendstream"});
    // Written to a file because this constructor opens a path.
    std::ofstream(ruta, std::ios::binary) << datos;
    try {
        // Opening must throw; reaching FAIL means a length of 9000000000000000 bytes was accepted.
        TLibPDF lib(ruta);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(
            std::string(e.what()).find("No se han podido leer 9000000000000000 bytes del Stream."),
            std::string::npos)
            << e.what();
    }
    // The same file makes PDFLegible answer false instead of throwing.
    EXPECT_FALSE(PDFLegible(ruta));
}

TEST(LibPdf, WritesRenumberedObjectsOneSectionAndCleanTrailer) {
    // Objects numbered 10.. in the file, a stream whose length is an indirect object,
    // a number 0.5 and an ID that the writer drops.
    std::vector<std::string> objs = documento(1);
    objs[2] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /UserUnit 0.5 /Contents 4 0 R >>";
    objs.push_back("<< /Length 5 0 R >>\nstream\nBT ET\nendstream");
    objs.push_back("5");
    std::string datos = construir(objs, " /ID [<01> <01>]");
    // Under a German numeric locale the decimal sign is a comma, yet 0.5 must be written with a
    // dot.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string out = escribir(datos);
    // Restores the C locale so later tests read and write numbers as usual.
    setlocale(LC_NUMERIC, "C");
    EXPECT_NE(out.find("/UserUnit\n0.5\n"), std::string::npos);
    // One section from object 0: entry 0 is the free head with generation 65535, and six entries
    // cover objects 0 to 5.
    EXPECT_NE(out.find("xref\n0 6\n0000000000 65535 f \n"), std::string::npos);
    EXPECT_NE(out.find("/Length\n5 0 R\n"), std::string::npos);
    EXPECT_NE(out.find("5 0 obj\n5\nendobj\n"), std::string::npos);
    EXPECT_NE(out.find("/Size\n6\n"), std::string::npos);
    // Neither the document's /ID nor any /Prev survives the writing.
    EXPECT_EQ(out.find("/ID"), std::string::npos);
    EXPECT_EQ(out.find("/Prev"), std::string::npos);
    // What the library writes it reads back the same.
    EXPECT_EQ(escribir(out), out);
}

TEST(LibPdf, IncrementalUpdateKeepsTheNewerObject) {
    std::string base = construir(documento(1));
    // The number after the last "startxref\n", 10 characters, is the old table's offset and
    // becomes /Prev of the appended section.
    const std::size_t prev = std::stoul(base.substr(base.rfind("startxref\n") + 10));
    const std::size_t off = base.size();
    // Object 3 again, now with /Rotate 90, listed by a one-entry section at off.
    base += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Rotate 90 >>\nendobj\n";
    const std::size_t xref = base.size();
    base += "xref\n3 1\n" + pad(off, 10) + " 00000 n \ntrailer\n<< /Size 4 /Root 1 0 R /Prev " +
            std::to_string(prev) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // The newer object wins and both sections merge into one from 0 with four entries.
    const std::string out = escribir(base);
    EXPECT_NE(out.find("/Rotate\n90"), std::string::npos);
    EXPECT_NE(out.find("xref\n0 4\n"), std::string::npos);
}

TEST(LibPdf, OpensAndRewritesAQtPdf) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("qt.pdf");
    {
        QPdfWriter w(ruta);
        w.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&w);
        p.drawText(100, 100, "Hola");
        w.newPage();
        p.drawText(100, 100, "Adeu");
    }
    TLibPDF lib(ruta.toStdString());
    // The header that the writer keeps starts with %PDF-1.
    EXPECT_EQ(lib.Documento().Cabecera().rfind("%PDF-1.", 0), 0u);
    const std::string copia = dir.filePath("copia.pdf").toStdString();
    lib.GuardarArchivo(copia);
    TLibPDF relectura(copia);
    // The rewritten copy still counts both pages Qt drew.
    EXPECT_EQ(relectura.Documento().Paginas()->NumeroDe("Count"), 2);
    // pdftoppm must render the rewritten copy and exit with status 0.
    EXPECT_EQ(std::system(("pdftoppm -r 10 -png " + copia + " " + dir.filePath("p").toStdString() +
                           " 2>/dev/null")
                              .c_str()),
              0);
}

TEST(LibPdf, FieldsImagesAndSignaturesAreCollected) {
    std::vector<std::string> objs = documento(1, " /AcroForm 4 0 R");
    objs.push_back("<< /Fields [5 0 R 6 0 R 7 0 R] >>");
    // /Ff 4096 is the PDF multiline flag for text fields and gives class Memo; the escaped
    // parentheses in /T are decoded.
    objs.push_back("<< /T (nom\\(1\\)) /FT /Tx /Ff 4096 /Rect [0 0 10 10] >>");
    objs.push_back("<< /T (icona) /FT /Btn /Ff 65536 /MK << /I 8 0 R >> >>");
    objs.push_back("<< /T (signa) /FT /Sig >>");
    objs.push_back("<< /Type /XObject /Subtype /Form /Length 0 >>\nstream\n\nendstream");
    objs.push_back(
        "<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /Length 1 >>\nstream\nx\nendstream");
    // A dictionary with /Firma /Libre and a /Nombre is collected as a signature placeholder named
    // primera.
    objs.push_back("<< /Firma /Libre /Nombre (primera) >>");
    auto lib = TLibPDF::CreateDesdeFlujo(construir(objs));
    const TPDF& pdf = lib->Documento();
    ASSERT_EQ(pdf.Campos().Cuenta(), 3u);
    EXPECT_EQ(pdf.Campos().Obtener(0)->Nombre, "nom(1)");
    EXPECT_EQ(pdf.Campos().Obtener(0)->Clase, "Memo");
    EXPECT_EQ(pdf.Campos().Obtener(0)->Rect[2], 10);
    EXPECT_EQ(pdf.Campos().Obtener(1)->Clase, "BotonSoloIcono");
    EXPECT_EQ(pdf.Campos().Obtener(2)->Clase, "Firma");
    ASSERT_EQ(pdf.Imagenes().Cuenta(), 1u);
    EXPECT_EQ(pdf.Imagenes().Obtener(0)->Nombre, "im0");
    EXPECT_EQ(pdf.Imagenes().Obtener(0)->Ancho, 3);
    EXPECT_EQ(pdf.Firmas().Obtener(0)->Nombre, "primera");
    // The written output carries /NeedAppearances true.
    EXPECT_NE(lib->Imprimir().find("/NeedAppearances\ntrue"), std::string::npos);

    // A second placeholder named primera makes opening fail with the duplicate-name text.
    objs.push_back("<< /Firma /Libre /Nombre (primera) >>");
    EXPECT_EQ(error(construir(objs)), "El nombre de firma ya existe.");
}

TEST(LibPdf, AppendingCopiesPagesFieldsAndEmptySignatures) {
    auto host = TLibPDF::CreateDesdeFlujo(construir(documento(1)));
    std::vector<std::string> otro = documento(2, " /AcroForm 5 0 R");
    otro.push_back("<< /Fields [6 0 R] >>");
    otro.push_back("<< /T (firma) /FT /Sig >>");
    auto adjunto = TLibPDF::CreateDesdeFlujo(construir(otro));

    // One host page plus two copies of a two-page document gives Count 5; each copy's field takes
    // a suffix, firma_1 and firma_2.
    host->Adjuntar(*adjunto, 2, false);
    TPDF& pdf = host->Documento();
    EXPECT_EQ(pdf.Paginas()->NumeroDe("Count"), 5);
    ASSERT_EQ(pdf.Campos().Cuenta(), 2u);
    EXPECT_EQ(pdf.Campos().Obtener(0)->Nombre, "firma_1");
    EXPECT_EQ(pdf.Campos().Obtener(1)->Nombre, "firma_2");
    // The host's 4 table entries plus 6 for each of the 2 copies: 16.
    EXPECT_EQ(pdf.Tabla().Cuenta(), 4u + 2 * 6);

    // The written result reads back with the same pages and fields.
    const std::string out = host->Imprimir();
    auto relectura = TLibPDF::CreateDesdeFlujo(out);
    EXPECT_EQ(relectura->Documento().Paginas()->NumeroDe("Count"), 5);
    EXPECT_EQ(relectura->Documento().Campos().Cuenta(), 2u);
    EXPECT_NE(out.find("/T\n(firma_2)"), std::string::npos);

    // At the front: the appended pages come first and point at the host's tree.
    auto delante = TLibPDF::CreateDesdeFlujo(construir(documento(1)));
    delante->Adjuntar(*TLibPDF::CreateDesdeFlujo(construir(documento(2))), 1, true);
    auto* kids = dynamic_cast<TVector*>(delante->Documento().Paginas()->Valor("Kids"));
    ASSERT_EQ(kids->Items.Cuenta(), 3u);
    // The copied pages are numbered above the host's (over 3) yet stand first in Kids; the host's
    // own page 3 comes last.
    EXPECT_GT(dynamic_cast<TRef*>(kids->Items.Obtener(0))->Entrada->Numero, 3);
    EXPECT_EQ(dynamic_cast<TRef*>(kids->Items.Obtener(2))->Entrada->Numero, 3);
    auto* primera = DiccionarioReferido(kids->Items.Obtener(0));
    // The copied page's /Parent is rewritten to the host's Pages object, number 2.
    EXPECT_EQ(dynamic_cast<TRef*>(primera->Valor("Parent"))->Entrada->Numero, 2);
}

TEST(LibPdf, AppendingADocumentThatNamesAMissingObject) {
    std::vector<std::string> otro = documento(1);
    // /Annots names object 99, which the document does not hold.
    otro[2] = "<< /Type /Page /Parent 2 0 R /Annots [99 0 R] >>";
    auto adjunto = TLibPDF::CreateDesdeFlujo(construir(otro));
    auto host = TLibPDF::CreateDesdeFlujo(construir(documento(1)));
    host->Adjuntar(*adjunto, 2, false);
    // The missing object stays a reference to the free entry 0 of the result.
    const std::string out = host->Imprimir();
    // Despite the dangling reference, the written result still opens with 3 pages.
    EXPECT_NE(out.find("/Annots\n[\n0 65535 R\n]"), std::string::npos) << out;
    EXPECT_EQ(TLibPDF::CreateDesdeFlujo(out)->Documento().Paginas()->NumeroDe("Count"), 3);
}

TEST(LibPdf, AppendingTakesOnlyEmptyPlaceholdersAndRefusesTwoOfOneName) {
    std::vector<std::string> otro = documento(1);
    otro.push_back("<< /Firma /Libre /Nombre (f) >>");
    // A placeholder with /Contenido is filled, so only the empty f is copied.
    otro.push_back("<< /Firma /Libre /Nombre (plena) /Contenido (x) >>");
    auto host = TLibPDF::CreateDesdeFlujo(construir(documento(1)));
    auto adjunto = TLibPDF::CreateDesdeFlujo(construir(otro));
    host->Adjuntar(*adjunto, 1, false);
    ASSERT_EQ(host->Documento().Firmas().Cuenta(), 1u);
    EXPECT_EQ(host->Documento().Firmas().Obtener(0)->Nombre, "f");
    // Appending again brings f a second time, refused with the appending prefix before the
    // duplicate-name text.
    try {
        host->Adjuntar(*adjunto, 2, false);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Error adjuntando firmas vacias: El nombre de firma ya existe.");
    }
}

TEST(LibPdf, LiteralStringsBothWays) {
    // Parentheses and the backslash are escaped and the tab is written as \t.
    EXPECT_EQ(UUtilPDF::CadenaLiteral("a(b)\\\n\t\x80\xA0\xFF"), "(a\\(b\\)\\\\\\t\xA0 -)");
    // Octal \101 decodes to A, and \r and \n to their control characters.
    EXPECT_EQ(UUtilPDF::DecodificarCadena("(a\\(b\\)\\101\\r\\n)"), "a(b)A\r\n");
    // A hex string is returned as written, not decoded.
    EXPECT_EQ(UUtilPDF::DecodificarCadena("<4142>"), "<4142>");
    // An unknown escape and the digit 8, which is not octal, both throw.
    EXPECT_THROW(UUtilPDF::DecodificarCadena("(\\q)"), std::exception);
    EXPECT_THROW(UUtilPDF::DecodificarCadena("(\\8)"), std::exception);
}
