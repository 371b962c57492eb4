// TFSolicitud: the window of one open application. It knows nothing of the
// application's pages: it maps the controls of the form that descends from it to
// and from the application file by component name, opens and saves the file,
// tells whether anything changed since the last save, runs the generic
// mandatory-field check and asks to save on close. The main window, the
// application manager, the error list and the output code drive an application
// through its virtual operations.
//
// The shell puts the window into a QMdiSubWindow and calls FormActivate when that
// sub-window becomes active.
#pragma once

#include "form/controls/FocusDispatcher.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "foundation/xml/FicheroDatos.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTabWidget;
class TXMLKVELLS; // the output package, made by the output library

// The controls of a container in tab order; entries may be null.
using VectorControles = std::vector<QWidget*>;

class TFSolicitud : public QWidget {
    Q_OBJECT
public:
    explicit TFSolicitud(QWidget* parent = nullptr);
    ~TFSolicitud() override;

    unsigned char Modo = 0;   // 0 = normal editing
    unsigned char Idioma = 0; // 0 Spanish, 1 or 2 Catalan
    QString Nombre;           // application name (file stem)
    QString Estado;           // copy of the header's estado
    std::unique_ptr<pugi::xml_document> Documento;
    FicheroDatos::TXMLSolicitudType Solicitud;
    bool SinDatos = false; // the opened file held no campo (a new application)
    std::string Hash;      // header hash as opened or last saved

    void EstablecerIdioma(int idioma) { Idioma = static_cast<unsigned char>(idioma); }
    void EstablecerModo(int modo) { Modo = static_cast<unsigned char>(modo); }

    // The application file: applications folder + Nombre + ".mlv".
    std::filesystem::path RutaArchivo() const;
    // The application now has the name `nombre` (the manager moved its file): the
    // window follows it, and so does its hold on the application against other
    // programs.
    void Renombrar(const QString& nombre);

    // Controls into the `campos` of the document (cleared first): every
    // TPBEditEx its text, every TMemoEx its text (CR LF), every check box "S"/"N",
    // every combo box its ItemIndex.
    virtual void EscribirCampos(FicheroDatos::TXMLCamposType Campos);
    // Opens the application file (deciphered in memory) and fills the controls
    // and the grids. A file that cannot be read raises FicheroDatos::ErrorLectura
    // to the caller; an application another program has open raises
    // FicheroDatos::SolicitudOcupada, and while this window has it open no other
    // program opens it. Stored values the controls cannot show as they are (a list
    // value the list does not have) are reported together in one box at the end.
    virtual bool Abrir(const QString& nombre);
    // Rewrites the application file from the controls with a fresh hash. The
    // file is replaced atomically: a failed save raises and leaves it intact. A
    // file deleted or replaced by another program since it was opened is written
    // anew from this window, saying so.
    virtual void Guardar();
    virtual void Validar() {}
    // Moves the focus off the field being edited so its exit rules run; true
    // when it moved. Each form supplies it.
    virtual bool ConfirmarEdicion() { return false; }
    // Reports empty mandatory fields of the vector into the error list.
    virtual void ComprobarObligatorios(const VectorControles& Vector);
    // The container's controls in tab order, nested containers' controls
    // following their container.
    virtual void ListaControles(QWidget* Contenedor, VectorControles& Vector);
    // Shows the pages and windows that hold the control and focuses it.
    virtual void IrAControl(QWidget* Control);
    virtual void IrAControlPorNombre(const QString& nombre);
    // Clears an edit and every edit and memo whose ObligadoSi is that edit.
    virtual void LimpiarCampo(QWidget* Control);
    // True when the controls still give the stored hash, or when the application
    // has a code (state "Presentada" or "PresentadaM").
    virtual bool SinCambios();

    // Output operations; the output code fills them in the application form.
    virtual std::shared_ptr<TXMLKVELLS> GenerarPaquete(bool Borrador, const QString& Codigo);
    virtual std::shared_ptr<TXMLKVELLS> GenerarPaqueteSinBarras(bool Borrador,
                                                                const QString& Codigo);
    virtual void Imprimir(bool Borrador, std::shared_ptr<TXMLKVELLS> Paquete);
    virtual void ImprimirSinBarras() {}

    // Document into the controls and the grids, and grids into the document.
    void LeerCampos(FicheroDatos::TXMLCamposType Campos);
    void LeerTablas(FicheroDatos::TXMLTablasType Tablas);
    void EscribirTablas(FicheroDatos::TXMLTablasType Tablas);

    // The main window's Editar action follows the code field of the active window.
    void FormActivate();
    // Scroll boxes to the top, page controls on their first page.
    void FormShow();

    // The form's page control ("AdvPageControl1", else the first one; null when
    // the form has none). Closing moves the focus there so exit rules run.
    virtual QWidget* ControlPaginas() const;

    praxa::FocusDispatcher& Dispatcher() { return *dispatcher_; }

    // An operation on this window that may wait in a nested event loop (the
    // company lookup, an action of the main window). While one lasts the window
    // is not destroyed: a close asked meanwhile runs `cancelar`, when given, and
    // is carried out once the operation has ended.
    class EnCurso {
    public:
        explicit EnCurso(TFSolicitud& ventana, std::function<void()> cancelar = {});
        ~EnCurso();
        EnCurso(const EnCurso&) = delete;
        EnCurso& operator=(const EnCurso&) = delete;

    private:
        friend class TFSolicitud;
        QPointer<TFSolicitud> ventana_;
        std::function<void()> cancelar_;
    };
    // The program's exit asks every window before closing any: the save question
    // (the save on Yes), remembered for the close that follows. False when the
    // window stays (Esc, or a field whose exit rule keeps the focus); the exit
    // then stops and OlvidarCierre drops what was remembered.
    bool PrepararCierre();
    void OlvidarCierre();
    // True while a field rule or an operation of the window runs.
    bool Ocupada() const;
    // Cancels what the running operations let cancel.
    void CancelarOperaciones();

signals:
    // Its rules and operations have ended (Ocupada is false).
    void Libre();

protected:
    // The named components in component order, the order fields and grids are
    // stored in. Here the child tree as it stands; a form whose page control
    // brings pages to the front (which reorders the tree) gives its creation
    // order instead, or merely looking at a page would change the file and its
    // hash.
    virtual QList<QObject*> ComponentesEnOrden() const;
    // The steps of an opening that a form builds on: the file into the document,
    // then the controls and the grids; all but the last step, recordarApertura, so
    // that a form that does more when it opens takes the snapshot once, after all
    // of it.
    void abrirDatos(const QString& nombre);
    // A stored value the form cannot show as it is, naming its field: one line of
    // the report at the end of the opening.
    void avisarApertura(const QString& aviso) { avisos_ << aviso; }
    // One box with the lines gathered while opening and the handlers' errors
    // (`errores`), when there is any; a file whose content is not what its last
    // save wrote (FicheroDatos::danyIntegritat) leads it, so that the user checks
    // everything before saving over it.
    void informarApertura(const QStringList& errores);
    // How a report names a field: its NombreCampo, else its component name.
    static QString NombreDeCampo(const QObject* control);
    // A stored value as a report quotes it: its beginning when it is long.
    static QString Extracto(const QString& valor);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The controls as an opening left them count as unchanged too, so that an
    // application opened and closed untouched asks nothing (a new one has no
    // stored fields yet). Called once, at the end of every opening.
    void recordarApertura();
    // The document a save writes into: the one in memory while the file is still
    // the one it was read from or last written to; else, when this program wrote
    // it since, the file read again into `leido`, so that header values other
    // operations wrote stay as the file has them. A file that is gone, or that
    // another program put in its place, gets the one in memory (the user is told
    // once the save is done).
    pugi::xml_document& documentoParaGuardar(std::unique_ptr<pugi::xml_document>& leido,
                                             FicheroDatos::TXMLSolicitudType& root);
    // After a save wrote `root`: the stored hash is the one to compare with, and
    // a document read again for it becomes the one in memory. The companion
    // folder and its report are left to the owner alone, as the file is.
    void recordarGuardado(const std::string& hash, std::unique_ptr<pugi::xml_document> leido,
                          FicheroDatos::TXMLSolicitudType root);

private:
    enum class Cierre { Cerrar, Mantener, Minimizar };
    Cierre FormClose();
    // Controls and grids into the document (campos and tablas cleared first).
    void escribirDatos(FicheroDatos::TXMLSolicitudType solicitud);

    // Rebuilds the document's data from the controls and hashes it.
    std::string hashControles();
    // The hold on the application against other programs (null where the folder
    // takes no lock file). Raises FicheroDatos::SolicitudOcupada.
    std::shared_ptr<praxa::FileLock> tomarBloqueo() const;

    // A rule or operation ended: the close asked meanwhile goes on.
    void alTerminar();

    std::vector<EnCurso*> operaciones_;
    // Closed while busy: closed again once free.
    bool cierrePendiente_ = false;
    // What PrepararCierre decided, for the close that follows.
    std::optional<Cierre> cierreDecidido_;
    bool cerrada_ = false;

    praxa::FocusDispatcher* dispatcher_;
    QStringList avisos_;
    std::string danyFitxer_;
    bool mostrado_ = false;
    std::string hashApertura_;
    // The file as Documento was read from it or last written to it.
    std::optional<praxa::FileStamp> fichero_;
    // The save under way writes the file anew (it was deleted or replaced).
    bool deNuevo_ = false;
    std::shared_ptr<praxa::FileLock> bloqueo_;
};
